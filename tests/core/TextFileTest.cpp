#include "core/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(TextFile, WritesCodePageWithCrLfAndReadsBothLineEnds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.txt");
    ASSERT_TRUE(TextFile::WriteLines(path, {QStringLiteral("caf\u00e9 \u20ac"), QString(), "end"}));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("caf\xe9 \x80\r\n\r\nend\r\n"));
    file.close();

    bool ok = false;
    EXPECT_EQ(TextFile::ReadLines(path, &ok), QStringList({QStringLiteral("caf\u00e9 \u20ac"), "", "end"}));
    EXPECT_TRUE(ok);

    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("a\nb\r\nc");
    file.close();
    EXPECT_EQ(TextFile::ReadLines(path), QStringList({"a", "b", "c"}));
}

TEST(TextFile, MissingFileIsReported)
{
    bool ok = true;
    EXPECT_TRUE(TextFile::ReadLines("/nonexistent/zelk/file.txt", &ok).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_FALSE(TextFile::WriteLines("/nonexistent/zelk/file.txt", {"x"}));
}

TEST(TextFile, UnmappableCharactersBecomeQuestionMarks)
{
    EXPECT_EQ(TextFile::ToCodePage(QStringLiteral("\u4e2d\u00fc")), QByteArray("?\xfc"));
    EXPECT_TRUE(TextFile::CanEncode(QStringLiteral("/home/j\u00fcrgen/\u20ac.zlk")));
    EXPECT_FALSE(TextFile::CanEncode(QStringLiteral("/home/\u4e2d/a.zlk")));
}

// The buffered write succeeds on a full device; the flush must not.
TEST(TextFile, AFullDeviceIsReported)
{
    if (!QFileInfo::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    for (const bool sync : {false, true}) {
        QString error;
        EXPECT_FALSE(TextFile::WriteLines("/dev/full", {"x"}, &error, sync));
        EXPECT_FALSE(error.isEmpty());
    }
}

} // namespace
