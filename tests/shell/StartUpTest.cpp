#include "shell/AnalysisFixture.h"
#include "shell/StartUp.h"

#include "core/Database.h"
#include "platform/MessageBox.h"
#include "support/HangGuard.h"
#include "support/LockFileCases.h"
#include "support/TestProgramFolder.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every file of a folder with a digest of its bytes.
std::map<QString, QByteArray> FolderBytes(const QString& folder)
{
    std::map<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        QFile file(dir.filePath(name));
        files[name] = file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1)
                                                     : QByteArray("unreadable");
    }
    return files;
}

// A program with an analysis open in a program folder, in a process of its own; a start
// beside it, from the same folder, must leave every file of the folder as it was.
class SecondProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateAnalysisFixture(folder_);
        Db::Close();
        first_.start(QStringLiteral(ZELK_FIRST_PROGRAM), {});
        ASSERT_TRUE(WaitForReady()) << first_.readAllStandardError().toStdString();
    }

    void TearDown() override
    {
        first_.kill();
        first_.waitForFinished(10000);
        Db::Close();
    }

    bool WaitForReady()
    {
        const QDeadlineTimer deadline(30000);
        QByteArray output;
        while (!output.contains("ready") && first_.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            first_.waitForReadyRead(100);
            output += first_.readAllStandardOutput();
        }
        return output.contains("ready");
    }

    // Starts beside the first program; true when the start went on.
    bool StartBeside(bool refusalExpected)
    {
        MessageBox::Testing::Clear();
        if (refusalExpected)
            MessageBox::Testing::QueueAnswer(MessageBox::Answer::Ok);
        return OpenProgramFolder();
    }

    TestProgramFolder folder_;
    QProcess first_;
};

TEST_F(SecondProgram, StopsSayingZelkIsRunningAndChangesNothing)
{
    const auto before = FolderBytes(folder_.Path());
    EXPECT_FALSE(StartBeside(true));
    ASSERT_EQ(MessageBox::Testing::ShownBoxes().size(), 1);
    // Naming the lock file, for the user who knows that no program runs there.
    EXPECT_EQ(MessageBox::Testing::ShownBoxes().first().text,
              "ZELK is already running from this folder (" + folder_.Path() +
                  ").\nGo on working in that program, or close it before starting ZELK again.\nIf you are sure that "
                  "no such program is running, try again once you have removed its lock file:\n" +
                  folder_.File(QStringLiteral("zelk.lock")));
    EXPECT_FALSE(Db::IsOpen());
    EXPECT_EQ(FolderBytes(folder_.Path()), before);

    // However long the first program has run.
    const QString lock = folder_.File(QStringLiteral("zelk.lock"));
    QFile lockFile(lock);
    ASSERT_TRUE(lockFile.open(QIODevice::ReadWrite));
    ASSERT_TRUE(lockFile.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    lockFile.close();
    EXPECT_FALSE(StartBeside(true));
    EXPECT_EQ(FolderBytes(folder_.Path()), before);
}

// A program that was killed leaves its lock behind; the next start takes it over.
TEST_F(SecondProgram, StartsOnceTheFirstWasKilled)
{
    first_.kill();
    ASSERT_TRUE(first_.waitForFinished(10000));
    ASSERT_TRUE(QFile::exists(folder_.File(QStringLiteral("zelk.lock"))));
    first_.start(QStringLiteral(ZELK_FIRST_PROGRAM), {});
    ASSERT_TRUE(WaitForReady()) << first_.readAllStandardError().toStdString();
    EXPECT_FALSE(StartBeside(true));
}

// A program killed as it made its lock file leaves a file that names no program; the next
// start takes it over.
TEST_F(SecondProgram, StartsOverALockFileThatNamesNoProgram)
{
    first_.kill();
    ASSERT_TRUE(first_.waitForFinished(10000));
    QFile lock(folder_.File(QStringLiteral("zelk.lock")));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
    lock.close();
    EXPECT_TRUE(StartBeside(false));
    EXPECT_TRUE(MessageBox::Testing::ShownBoxes().isEmpty());
}

} // namespace

namespace {

// Anything at zelk.lock that is not a plain file is never read: the start says at once that
// it is no lock file, instead of waiting for ever on a fifo or calling a folder a running
// program.
TEST(StartUpLock, AProgramFolderLockThatIsNoFileIsRefusedWithItsReason)
{
    const HangGuard guard(std::chrono::seconds(60), "A start beside what is no lock file");
    for (const NoPlainFile& c : kNoPlainFiles) {
        SCOPED_TRACE(c.what);
        TestProgramFolder folder;
        CreateAnalysisFixture(folder);
        Db::Close();
        const QString lock = folder.File(QStringLiteral("zelk.lock"));
        ASSERT_EQ(c.make(QFile::encodeName(lock).constData()), 0);
        MessageBox::Testing::Clear();
        MessageBox::Testing::QueueAnswer(MessageBox::Answer::Ok);
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(OpenProgramFolder());
        EXPECT_LT(timer.elapsed(), 5000);
        ASSERT_EQ(MessageBox::Testing::ShownBoxes().size(), 1);
        EXPECT_EQ(MessageBox::Testing::ShownBoxes().first().text,
                  "ZELK cannot start: " + lock + " is " + c.kind + ", not a lock file.");
        EXPECT_FALSE(Db::IsOpen());
    }
}

// While the build's update of the program database holds the folder, a start names it rather
// than a running ZELK, where the lock can be read while it is held (not where the lock keeps
// out readers, as on CIFS).
TEST(StartUpLock, AStartWhileTheBuildsUpdateHoldsTheFolderNamesTheUpdate)
{
    TestProgramFolder folder;
    CreateAnalysisFixture(folder);
    Db::Close();
    // The holder under the update's name, as the lock names a program: by its file's name.
    QTemporaryDir bin;
    const QString update = bin.filePath(QStringLiteral("zelk_update_database"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZELK_LOCK_HOLDER), update));
    LockHolder holder;
    ASSERT_EQ(holder.Start("take", folder.File(QStringLiteral("zelk.lock")), update),
              QByteArrayList({"taken", "held", "ready"}));
    MessageBox::Testing::Clear();
    MessageBox::Testing::QueueAnswer(MessageBox::Answer::Ok);
    EXPECT_FALSE(OpenProgramFolder());
    ASSERT_EQ(MessageBox::Testing::ShownBoxes().size(), 1);
    const bool readable = qEnvironmentVariable("ZELK_FS_RULES") != QLatin1String("cifs");
    const QString remove =
        "\nIf you are sure that no such program is running, try again once you have removed its lock file:\n" +
        folder.File(QStringLiteral("zelk.lock"));
    EXPECT_EQ(MessageBox::Testing::ShownBoxes().first().text,
              (readable ? "ZELK cannot start yet: the build is updating the program database in this folder (" +
                              folder.Path() + "), with zelk_update_database.\nStart ZELK again once the build has ended."
                        : "ZELK is already running from this folder (" + folder.Path() +
                              ").\nGo on working in that program, or close it before starting ZELK again.") +
                  remove);
    EXPECT_FALSE(Db::IsOpen());
}

// Nothing at zelk.lock.rmlock (where a QLockFile marks the removal of a stale lock) is looked
// at: beside the lock of a program that has ended, the start takes the folder at once,
// whatever a fifo there would wait for or a link to a device would read.
TEST(StartUpLock, AStartBesideADeadProgramsLockLooksAtNothingElse)
{
    const HangGuard guard(std::chrono::seconds(60), "A start beside a dead program's lock");
    for (const NoPlainFile& c : kNoPlainFiles) {
        SCOPED_TRACE(c.what);
        TestProgramFolder folder;
        CreateAnalysisFixture(folder);
        Db::Close();
        const QString lock = folder.File(QStringLiteral("zelk.lock"));
        ASSERT_FALSE(LeaveDeadProgramsLock(lock).isEmpty());
        ASSERT_EQ(c.make(QFile::encodeName(lock + ".rmlock").constData()), 0);
        MessageBox::Testing::Clear();
        QElapsedTimer timer;
        timer.start();
        EXPECT_TRUE(OpenProgramFolder());
        EXPECT_LT(timer.elapsed(), 5000);
        EXPECT_TRUE(MessageBox::Testing::ShownBoxes().isEmpty());
        Db::Close();
    }
}

} // namespace
