/*
 * Tests that ShippedFonts::Load reports a damaged font with one message giving its native path and
 * reason. Each case copies the three shipped fonts from the built program folder into a fresh
 * temporary Fonts folder, then damages only the bold file. A final load of the untouched built
 * folder must succeed.
 */
#include "platform/ShippedFonts.h"
#include "support/TestProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A program folder whose Fonts/ lacks a font, or holds something else under its name, is
// reported with the file and why, and the other fonts are loaded all the same.
TEST(ShippedFonts, AFontThatCannotBeLoadedIsNamedWithItsReason)
{
    const QString shipped = TestProgramFolder::BuiltProgramFolder() + "/Fonts/";
    struct Case {
        const char* name;
        std::function<void(const QString& fonts)> change;
        const char* reason;
    };
    // Every case damages this one file, so each message names it.
    const QString bold = "ZELKSans-Bold.ttf";
    const Case cases[] = {
        {"missing", [&](const QString& fonts) { QFile::remove(fonts + bold); }, "it does not exist"},
        {"a folder",
         [&](const QString& fonts) {
             QFile::remove(fonts + bold);
             QDir().mkpath(fonts + bold);
         },
         "it is a folder, not a file"},
        {"no font",
         [&](const QString& fonts) {
             QFile file(fonts + bold);
             // A few bytes of text under the font's name, which is not a font at all.
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write("Bold\n");
         },
         "it is not the font ZELK Sans"},
        {"another family",
         [&](const QString& fonts) {
             QFile::remove(fonts + bold);
             // A real font of another family under the bold name gets the same reason as the text
             // file.
             ASSERT_TRUE(QFile::copy(shipped + "ZELKSansMono.ttf", fonts + bold));
         },
         "it is not the font ZELK Sans"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new temporary folder per case, removed at the end of each iteration, so cases share no
        // files.
        QTemporaryDir folder;
        const QString fonts = folder.path() + "/Fonts/";
        QDir().mkpath(fonts);
        for (const char* file : {"ZELKSans.ttf", "ZELKSans-Bold.ttf", "ZELKSansMono.ttf"})
            ASSERT_TRUE(QFile::copy(shipped + file, fonts + file));
        c.change(fonts);
        QString error;
        EXPECT_FALSE(ShippedFonts::Load(folder.path(), &error));
        // The path in the message uses native separators, and the case's reason is inserted after
        // the colon.
        EXPECT_EQ(error, QString("The font file %1 cannot be loaded: %2.")
                             .arg(QDir::toNativeSeparators(fonts + bold), c.reason));
    }
    QString error;
    EXPECT_TRUE(ShippedFonts::Load(TestProgramFolder::BuiltProgramFolder(), &error)) << error.toStdString();
}

} // namespace
