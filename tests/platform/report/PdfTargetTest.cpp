#include "platform/report/ReportDocument.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A PDF goes in place of a plain file, or of none, at the end of any link: never of a fifo (or a
// device) that a link leads to, which is refused before anything is written, saying what is there.
TEST(PdfTarget, APdfIsWrittenOnlyInPlaceOfAPlainFile)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("pipe", dir.filePath("to-pipe.pdf")));
    ASSERT_TRUE(QFile::link("later.pdf", dir.filePath("ahead.pdf")));
    const std::unique_ptr<Report::Document> document =
        Report::Layout("Title", {{Report::Block::Kind::Text, {"A line"}, {}}});
    ASSERT_TRUE(document);

    QString error;
    EXPECT_FALSE(Report::WritePdf(*document, dir.filePath("to-pipe.pdf"), &error));
    EXPECT_EQ(error, "The file " + dir.filePath("to-pipe.pdf") + " cannot be written: it is a link to " + fifo +
                         ", which is a fifo, not a file.");
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));

    ASSERT_TRUE(Report::WritePdf(*document, dir.filePath("ahead.pdf"), &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(dir.filePath("ahead.pdf")).isSymLink());
    EXPECT_GT(QFileInfo(dir.filePath("later.pdf")).size(), 0);
}

} // namespace
