/*
 * Runs every test under a QApplication, which it creates first, using the offscreen platform
 * unless one is already chosen. It then calls zelk::Display::UsePeriodForCNumbers and loads the
 * shipped fonts from the built program folder; if the fonts fail to load, it exits with 1 before
 * any test runs. ModalHooks arms the message box and file dialog test hooks before each test and
 * disarms them after it.
 */
#include "core/Display.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/ShippedFonts.h"
#include "support/TestProgramFolder.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Every test starts with no queued answers; a box or dialog nobody expected fails the test.
class ModalHooks : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        // The second callback turns any fault text the message box hook reports into a test
        // failure as well.
        MessageBox::Testing::Enable(
            [](const MessageBox::Testing::Shown& shown) {
                ADD_FAILURE() << "Unexpected message box \"" << shown.title.toStdString() << "\": "
                              << shown.text.toStdString();
            },
            [](const QString& fault) { ADD_FAILURE() << fault.toStdString(); });
        FileDialog::Testing::Enable([](const FileDialog::Testing::Shown& shown) {
            ADD_FAILURE() << "Unexpected file dialog \"" << shown.title.toStdString() << "\"";
        });
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        // Both counts are read before the hooks are disabled below, so answers a test queued for
        // boxes or dialogs that never appeared fail that test.
        EXPECT_EQ(MessageBox::Testing::PendingAnswers(), 0) << "queued message box answers left unused";
        EXPECT_EQ(FileDialog::Testing::PendingFileNames(), 0) << "queued file names left unused";
        MessageBox::Testing::Disable();
        FileDialog::Testing::Disable();
    }
};

} // namespace

int main(int argc, char** argv)
{
    // A platform set from outside is kept; otherwise tests need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zelk::Display::UsePeriodForCNumbers();
    // Every test lays out with the fonts the program ships, never with the machine's.
    if (QString error; !ShippedFonts::Load(TestProgramFolder::BuiltProgramFolder(), &error)) {
        fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ModalHooks);
    // The appended ModalHooks is owned by the listener list from here on.
    return RUN_ALL_TESTS();
}
