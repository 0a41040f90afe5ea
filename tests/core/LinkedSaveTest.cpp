#include "AnalysisFolderFixture.h"

#include "core/AnalysisState.h"
#include "core/SavedAnalysis.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <gtest/gtest.h>

#include <functional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Saves and opens through symbolic links: a link stands for the file the system opens at its
// end, and is followed only to a plain file, or to a name not there yet in a folder that is.
class LinkedSave : public AnalysisFolderTest {
protected:
    void SetUp() override
    {
        AnalysisFolderTest::SetUp();
        ASSERT_TRUE(QDir(folder_->Path()).mkpath(QStringLiteral("w")));
    }

    QString In(const QString& name) const { return Path(QStringLiteral("w/") + name); }

    bool Link(const QString& name, const QString& to) const
    {
        return ::symlink(QFile::encodeName(to).constData(), QFile::encodeName(In(name)).constData()) == 0;
    }

    // Everything below w, links not followed: each entry's kind and file, a link's text and a
    // plain file's bytes.
    QMap<QString, QString> Entries() const
    {
        QMap<QString, QString> entries;
        const QString top = In(QString());
        QDirIterator it(top, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QByteArray name = QFile::encodeName(path);
            struct stat info {};
            if (::lstat(name.constData(), &info) != 0)
                continue;
            QString what = QStringLiteral("%1 %2").arg(info.st_mode, 0, 8).arg(info.st_ino);
            if (S_ISLNK(info.st_mode)) {
                char to[4096] = {};
                what += QStringLiteral(" -> ") + QFile::decodeName(QByteArray(to, int(::readlink(name, to, sizeof to))));
            } else if (S_ISREG(info.st_mode)) {
                QFile file(path);
                file.open(QIODevice::ReadOnly);
                what += QStringLiteral(" ") + QString::fromLatin1(QCryptographicHash::hash(file.readAll(),
                                                                                           QCryptographicHash::Sha256)
                                                                      .toHex());
            }
            entries.insert(path.mid(top.size()), what);
        }
        return entries;
    }

    static AnalysisState Marked(const char* mark)
    {
        AnalysisState state;
        state.climateCenterName = QString::fromLatin1(mark);
        return state;
    }

    // The mark of the analysis that an open of path shows, its companion in companion; empty,
    // with the problem, when it does not open.
    static QString OpenedMark(const QString& path, QString* companion = nullptr)
    {
        Analysis::SavedFile file = Analysis::ReadSavedFile(path);
        file.lock.reset();
        if (companion)
            *companion = file.companion;
        return file.problem == Analysis::OpenProblem::None
                   ? file.fields.climateCenterName
                   : QStringLiteral("problem %1: %2").arg(int(file.problem)).arg(file.reason);
    }
};

// What a save would put its file in place of, or write, is a plain file or nothing; anything
// else at the end of the name (or of its companion's name) refuses the save, and the open,
// before anything is made or changed there, lock files included, saying what is there.
TEST_F(LinkedSave, ASaveFollowsALinkOnlyToAPlainFile)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(In("pipe")).constData(), 0600), 0);
    {
        const int unix = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(In("sock"));
        ASSERT_LT(size_t(name.size()), sizeof address.sun_path);
        std::copy(name.begin(), name.end(), address.sun_path);
        ASSERT_EQ(::bind(unix, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(unix);
    }
    ASSERT_TRUE(QDir().mkdir(In("dir")));
    // A device of the test's own, never one of the system's; only where devices may be made.
    const bool device = ::mknod(QFile::encodeName(In("null")).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;

    const QString zlk = In("site.zlk");
    const QString mdb = In("site.mdb");
    const auto linkTo = [&](const QString& end, const QString& kind) {
        return QStringLiteral("it is a link to %1, which is %2, not a file.").arg(In(end), kind);
    };
    const struct {
        const char* what;
        std::function<bool()> make;
        QString reason;
        Analysis::OpenProblem open;
        bool isDevice = false;
    } cases[] = {
        {"a link to a fifo", [&] { return Link("site.zlk", In("pipe")); },
         "The file " + zlk + " cannot be written: " + linkTo("pipe", "a fifo"),
         Analysis::OpenProblem::FileUnreadable},
        {"a link to a socket", [&] { return Link("site.zlk", "sock"); },
         "The file " + zlk + " cannot be written: " + linkTo("sock", "a socket"),
         Analysis::OpenProblem::FileUnreadable},
        {"a link to a folder", [&] { return Link("site.zlk", "dir"); },
         "The file " + zlk + " cannot be written: " + linkTo("dir", "a folder"),
         Analysis::OpenProblem::FileUnreadable},
        {"a link to a device", [&] { return Link("site.zlk", "null"); },
         "The file " + zlk + " cannot be written: " + linkTo("null", "a device"), Analysis::OpenProblem::FileUnreadable,
         true},
        {"a link into a folder that is not there", [&] { return Link("site.zlk", "gone/site.zlk"); },
         "The file " + zlk + " cannot be written: it is a link to " + In("gone/site.zlk") +
             ", in a folder that does not exist.",
         Analysis::OpenProblem::CompanionMissing},
        {"a fifo at the name itself", [&] { return ::mkfifo(QFile::encodeName(zlk).constData(), 0600) == 0; },
         "The file " + zlk + " cannot be written: it is a fifo, not a file.", Analysis::OpenProblem::FileUnreadable},
        {"a companion that is a link to a fifo", [&] { return Link("site.mdb", "pipe"); },
         "The database file " + mdb + " cannot be written: " + linkTo("pipe", "a fifo"),
         Analysis::OpenProblem::CompanionUnreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.isDevice && !device)
            continue;
        ASSERT_TRUE(c.make());
        const QMap<QString, QString> before = Entries();
        const Analysis::SaveResult target = Analysis::CheckSaveTarget(zlk);
        EXPECT_FALSE(target.saved);
        EXPECT_EQ(target.reason, c.reason);
        const Analysis::SaveResult saved = Analysis::WriteSavedAnalysis(zlk, Marked("refused"), {});
        EXPECT_FALSE(saved.saved);
        EXPECT_EQ(saved.reason, c.reason);
        EXPECT_TRUE(saved.previousUnchanged);
        EXPECT_EQ(Entries(), before);
        {
            const Analysis::SavedFile opened = Analysis::ReadSavedFile(zlk);
            EXPECT_EQ(opened.problem, c.open);
            // Nothing made beside what was refused, while the open's result is held too.
            EXPECT_EQ(Entries(), before);
        }
        QFile::remove(zlk);
        QFile::remove(mdb);
    }
}

// A companion that is a link is written through, as the ".zlk" is: the file it leads to takes
// the save and the link stays. That file may be another analysis's companion, which a save
// never replaces unasked.
TEST_F(LinkedSave, ACompanionThatIsALinkIsWrittenThrough)
{
    ASSERT_TRUE(QDir().mkdir(In("store")));
    ASSERT_TRUE(Link("site.mdb", "store/kept.mdb"));
    for (const char* mark : {"first", "second"}) {
        SCOPED_TRACE(mark);
        const Analysis::SaveResult saved = Analysis::WriteSavedAnalysis(In("site.zlk"), Marked(mark), {});
        ASSERT_TRUE(saved.saved) << saved.reason.toStdString();
        EXPECT_TRUE(QFileInfo(In("site.mdb")).isSymLink());
        EXPECT_EQ(QFileInfo(In("site.mdb")).symLinkTarget(), In("store/kept.mdb"));
        QString companion;
        EXPECT_EQ(OpenedMark(In("site.zlk"), &companion), mark);
        EXPECT_EQ(companion, In("store/kept.mdb"));
        EXPECT_EQ(QDir(In("store")).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList({"kept.mdb"}));
        EXPECT_EQ(QDir(In(QString())).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList({"site.mdb", "site.zlk"}));
    }

    ASSERT_TRUE(Analysis::WriteSavedAnalysis(In("store/other.zlk"), Marked("other"), {}).saved);
    ASSERT_TRUE(Link("two.mdb", "store/other.mdb"));
    const QMap<QString, QString> before = Entries();
    const Analysis::SaveResult refused = Analysis::WriteSavedAnalysis(In("two.zlk"), Marked("two"), {});
    EXPECT_FALSE(refused.saved);
    EXPECT_TRUE(refused.changedOnDisk);
    EXPECT_EQ(refused.companionOf, In("store/other.zlk"));
    EXPECT_EQ(Entries(), before);
    EXPECT_EQ(OpenedMark(In("store/other.zlk")), "other");
}

// A link is resolved as the system resolves it: its ".." from the real folder it lies in. The
// open shows the analysis in the file the link names and the save writes that file, never
// another one that cutting the text would name.
TEST_F(LinkedSave, LinksAreResolvedAsTheSystemResolvesThem)
{
    const struct {
        const char* what;
        QStringList folders;
        QList<QPair<QString, QString>> links;
        QString named;    // the name opened and saved
        QString file;     // the file that the name leads to
        QString decoy;    // the file that cutting the text would lead to, another analysis
    } cases[] = {
        {"a link's .. below a linked folder", {"T/deep/a/b"},
         {{"T/L", "deep/a/b"}, {"T/deep/a/b/link.zlk", "../real.zlk"}}, "T/L/link.zlk", "T/deep/a/real.zlk",
         "T/real.zlk"},
        {"a folder link into another tree", {"F/real/work", "F/real/shared", "F/shared"},
         {{"F/work", "real/work"}, {"F/real/work/site.zlk", "../shared/site.zlk"}}, "F/work/site.zlk",
         "F/real/shared/site.zlk", "F/shared/decoy.zlk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& folder : c.folders)
            ASSERT_TRUE(QDir().mkpath(In(folder)));
        for (const auto& [name, to] : c.links)
            ASSERT_TRUE(Link(name, to));
        ASSERT_TRUE(Analysis::WriteSavedAnalysis(In(c.file), Marked("named"), {}).saved);
        ASSERT_TRUE(Analysis::WriteSavedAnalysis(In(c.decoy), Marked("decoy"), {}).saved);
        const QString decoyFolder = QFileInfo(In(c.decoy)).absolutePath();
        const QStringList decoys = QDir(decoyFolder).entryList(QDir::Files | QDir::Hidden | QDir::System);

        QString companion;
        EXPECT_EQ(OpenedMark(In(c.named), &companion), "named");
        EXPECT_EQ(companion, Analysis::CompanionPath(In(c.file)));
        const Analysis::SaveResult saved = Analysis::WriteSavedAnalysis(In(c.named), Marked("saved through"), {});
        ASSERT_TRUE(saved.saved) << saved.reason.toStdString();
        EXPECT_EQ(OpenedMark(In(c.file)), "saved through");
        EXPECT_EQ(OpenedMark(In(c.decoy)), "decoy");
        EXPECT_EQ(QDir(decoyFolder).entryList(QDir::Files | QDir::Hidden | QDir::System), decoys);
    }
}

} // namespace
