#include "core/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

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
// writer would block an open for ever. What is not a plain file says what it is.
TEST(TextFile, AFileThatCannotBeReadWholeIsNotRead)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString full = dir.filePath("full.txt");
    ASSERT_TRUE(TextFile::WriteLines(full, {"0123456789"}));   // 12 bytes
    const QString link = dir.filePath("link.txt");
    ASSERT_TRUE(QFile::link(full, link));
    const struct {
        QString path;
        qint64 bound;
        const char* error;
        TextFile::Links links = TextFile::Links::Followed;
    } cases[] = {
        {"/nonexistent/zelk/file.txt", 64, "it does not exist."},
        {pipe, 64, "it is a fifo, not a file."},
        {dir.path(), 64, "it is a folder, not a file."},
        {link, 64, "it is a link, not a file.", TextFile::Links::NotFollowed},
        {link, 64, ""},
        {full, 11, "it is larger than 11 bytes."},
        {full, 12, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " " + std::to_string(c.bound));
        bool ok = !*c.error;
        QString error;
        const QStringList lines = TextFile::ReadLines(c.path, c.bound, &ok, &error, c.links);
        EXPECT_EQ(ok, !*c.error);
        EXPECT_EQ(error, QString::fromLatin1(c.error));
        EXPECT_EQ(lines, ok ? QStringList({"0123456789"}) : QStringList());
    }
    EXPECT_FALSE(TextFile::WriteLines("/nonexistent/zelk/file.txt", {"x"}));
}

// A file written whole is a plain file: a fifo that a program reads, or a device, is never
// written, even through a link, and the write says what is there.
TEST(TextFile, OnlyAPlainFileIsWritten)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // A reader, so that the fifo takes what is written to it.
    const int reader = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(QFile::link(pipe, dir.filePath("to-pipe.txt")));
    // A device of the test's own, never one of the system's; only where devices may be made.
    const QString device = dir.filePath("null");
    const bool deviceMade = ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    const struct {
        QString path;
        const char* error;
    } cases[] = {
        {pipe, "it is a fifo, not a file"},
        {dir.filePath("to-pipe.txt"), "it is a fifo, not a file"},
        {dir.path(), "it is a folder, not a file"},
        {device, "it is a device, not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        if (c.path == device && !deviceMade)
            continue;
        QString error;
        EXPECT_FALSE(TextFile::WriteLines(c.path, {"x"}, &error, true));
        EXPECT_EQ(error, QString::fromLatin1(c.error));
    }
    char got = 0;
    EXPECT_LE(::read(reader, &got, 1), 0) << "nothing reached the fifo";
    ::close(reader);
}

TEST(TextFile, UnmappableCharactersBecomeQuestionMarks)
{
    EXPECT_EQ(TextFile::ToCodePage(QStringLiteral("\u4e2d\u00fc")), QByteArray("?\xfc"));
    EXPECT_TRUE(TextFile::CanEncode(QStringLiteral("/home/j\u00fcrgen/\u20ac.zlk")));
    EXPECT_FALSE(TextFile::CanEncode(QStringLiteral("/home/\u4e2d/a.zlk")));
}

} // namespace
