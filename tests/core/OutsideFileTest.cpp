#include "core/OutsideFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileNamedBy : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir_.filePath(name); }
    bool Folder(const char* name) const { return QDir(dir_.path()).mkpath(QString::fromLatin1(name)); }
    bool Link(const char* name, const char* to) const
    {
        return ::symlink(to, QFile::encodeName(Path(QString::fromLatin1(name))).constData()) == 0;
    }
    bool Write(const char* name, const QByteArray& bytes) const
    {
        QFile file(Path(QString::fromLatin1(name)));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    // Writes bytes at path as the system opens it, making the file where it is not yet.
    static bool WriteThrough(const QString& path, const QByteArray& bytes)
    {
        const int descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (descriptor < 0)
            return false;
        const bool written = ::write(descriptor, bytes.constData(), size_t(bytes.size())) == bytes.size();
        return ::close(descriptor) == 0 && written;
    }
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
};

// A path names the file that the system opens at it: a link's ".." is taken in the real folder
// where the link lies, not by cutting the text, and a link to a name not there yet names where
// the system would make it.
TEST_F(FileNamedBy, ThePathNamesTheFileTheSystemOpens)
{
    // T/L leads three folders down; the link there climbs one back, to T/deep/a, not to T.
    ASSERT_TRUE(Folder("T/deep/a/b") && Link("T/L", "deep/a/b") && Link("T/deep/a/b/link.zlk", "../real.zlk"));
    ASSERT_TRUE(Write("T/deep/a/real.zlk", "deep") && Write("T/real.zlk", "decoy"));
    // F/work leads into F/real, and the file's link there to F/real/shared, not F/shared.
    ASSERT_TRUE(Folder("F/real/work") && Folder("F/real/shared") && Folder("F/shared"));
    ASSERT_TRUE(Link("F/work", "real/work") && Link("F/real/work/site.zlk", "../shared/site.zlk"));
    ASSERT_TRUE(Write("F/real/shared/site.zlk", "shared"));
    ASSERT_TRUE(Folder("C/sub") && Link("C/one.zlk", "two.zlk") && Link("C/two.zlk", "sub/end.zlk"));
    ASSERT_TRUE(Link("C/ahead.zlk", "sub/later.zlk"));
    ASSERT_TRUE(Link("C/absolute.zlk", QFile::encodeName(Path("C/sub/end.zlk")).constData()));

    const struct {
        const char* path;
        const char* file;   // the file the system opens
        bool throughLink;
    } cases[] = {
        {"T/L/link.zlk", "T/deep/a/real.zlk", true},
        {"F/work/site.zlk", "F/real/shared/site.zlk", true},
        {"T/L/../up.zlk", "T/deep/a/up.zlk", false},
        {"C/one.zlk", "C/sub/end.zlk", true},
        {"C/absolute.zlk", "C/sub/end.zlk", true},
        {"C/ahead.zlk", "C/sub/later.zlk", true},
        {"C/sub/plain.zlk", "C/sub/plain.zlk", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = Path(QString::fromLatin1(c.path));
        const OutsideFile::Named named = OutsideFile::FileNamedBy(path);
        EXPECT_EQ(named.error, 0);
        EXPECT_EQ(named.file, Path(QString::fromLatin1(c.file)));
        EXPECT_EQ(named.throughLink, c.throughLink);
        ASSERT_TRUE(WriteThrough(path, c.path));
        EXPECT_EQ(Read(named.file), c.path) << "the system wrote there";
    }
    EXPECT_EQ(Read(Path("T/real.zlk")), "decoy");
    EXPECT_FALSE(QFile::exists(Path("F/shared/site.zlk")));
}

// Links that lead round, or into a folder that is not there, name no file; a missing folder
// of a name given as it is leaves the name as given.
TEST_F(FileNamedBy, ALinkThatLeadsNowhereSaysWhy)
{
    ASSERT_TRUE(Link("loop.zlk", "round.zlk") && Link("round.zlk", "loop.zlk"));
    ASSERT_TRUE(Link("away.zlk", "gone/site.zlk"));
    ASSERT_TRUE(Write("site.zlk", "not the file named"));
    const struct {
        const char* path;
        int error;
        bool throughLink;
        const char* file;
    } cases[] = {
        {"loop.zlk", ELOOP, true, nullptr},
        {"away.zlk", ENOENT, true, "gone/site.zlk"},
        {"gone/../site.zlk", ENOENT, false, "gone/../site.zlk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const OutsideFile::Named named = OutsideFile::FileNamedBy(Path(QString::fromLatin1(c.path)));
        EXPECT_EQ(named.error, c.error);
        EXPECT_EQ(named.throughLink, c.throughLink);
        if (c.file) {
            EXPECT_EQ(named.file, dir_.path() + "/" + c.file);
            EXPECT_FALSE(QFile::exists(named.file));
        }
    }
}

} // namespace
