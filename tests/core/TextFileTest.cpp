#include "core/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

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
    EXPECT_EQ(TextFile::ReadLines(path, 64, &ok), QStringList({QStringLiteral("caf\u00e9 \u20ac"), "", "end"}));
    EXPECT_TRUE(ok);

    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("a\nb\r\nc");
    file.close();
    EXPECT_EQ(TextFile::ReadLines(path, 64), QStringList({"a", "b", "c"}));
}

// What cannot be read whole is not read at all, and never waited for: a pipe without a
// writer would block an open for ever.
TEST(TextFile, AFileThatCannotBeReadWholeIsNotRead)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString full = dir.filePath("full.txt");
    ASSERT_TRUE(TextFile::WriteLines(full, {"0123456789"}));   // 12 bytes
    const struct {
        QString path;
        qint64 bound;
        const char* error;
    } cases[] = {
        {"/nonexistent/zelk/file.txt", 64, "it does not exist."},
        {pipe, 64, "it is not a file."},
        {dir.path(), 64, "it is not a file."},
        {full, 11, "it is larger than 11 bytes."},
        {full, 12, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " " + std::to_string(c.bound));
        bool ok = !*c.error;
        QString error;
        const QStringList lines = TextFile::ReadLines(c.path, c.bound, &ok, &error);
        EXPECT_EQ(ok, !*c.error);
        EXPECT_EQ(error, QString::fromLatin1(c.error));
        EXPECT_EQ(lines, ok ? QStringList({"0123456789"}) : QStringList());
    }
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
