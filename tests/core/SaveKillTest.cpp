#include "AnalysisFolderFixture.h"
#include "KillTrials.h"

#include "core/AnalysisState.h"
#include "core/Database.h"
#include "core/SavedAnalysis.h"
#include "support/HangGuard.h"
#include "support/LockFileCases.h"
#include "support/TestProgramFolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSysInfo>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Saves killed at random moments and at the moments around the two renames must
// always leave one complete save at the target: the previous one or the new one.
// ZELK_KILL_TRIALS sets the number of trials (100 by default).
class SaveKill : public AnalysisFolderTest {
protected:
    QString Target() const { return Path(QStringLiteral("site.zlk")); }

    // Every file beside a target that belongs to it: the pair and any temporary file.
    QStringList SaveFiles(const QString& stem = QStringLiteral("site")) const
    {
        QStringList names =
            QDir(folder_->Path()).entryList({stem + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    }

    static QByteArray Bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The bytes of every file that SaveFiles lists, by name.
    QHash<QString, QByteArray> SaveFilesBytes() const
    {
        QHash<QString, QByteArray> files;
        for (const QString& name : SaveFiles())
            files.insert(name, Bytes(Path(name)));
        return files;
    }

    // The facility name in the companion, as the save wrote it.
    static QString CompanionMark(const QString& companion)
    {
        QString mark;
        {
            const QSqlDatabase db = Db::OpenFile(companion, QStringLiteral("kill_check"));
            mark = Db::Scalar(db, QStringLiteral("SELECT [Value] FROM [Facility] WHERE [Facility_Info] = 'Facility Name'"))
                       .toString();
        }
        Db::CloseFile(QStringLiteral("kill_check"));
        return mark;
    }

    // Removes every file of the target's pair and saves it anew as "save 0" from state.
    void SaveAnew(AnalysisState& state) const
    {
        for (const QString& name : SaveFiles())
            QFile::remove(Path(name));
        state.climateCenterName = QStringLiteral("save 0");
        Db::Exec(QStringLiteral("UPDATE [Facility] SET [Value] = 'save 0' WHERE [Facility_Info] = 'Facility Name'"));
        ASSERT_TRUE(Analysis::WriteSavedAnalysis(Target(), state, {}).saved);
    }

    // Starts zelk_save_loop saving target and kills it: at step of save number `save`, or with
    // no step at a random moment within twice the time until it printed `after`.
    static void KillSaveLoop(const QString& target, const char* step, int save, const QByteArray& after,
                             QRandomGenerator& random)
    {
        QProcess helper;
        QStringList arguments = {target};
        if (*step)
            arguments << QString::fromLatin1(step) << QString::number(save);
        helper.start(QStringLiteral(ZELK_SAVE_LOOP), arguments);
        // It says "ready" once it has opened its database, before its first save.
        if (after != "ready") {
            ASSERT_TRUE(KillTrials::WaitFor(helper, "ready")) << helper.readAllStandardError().toStdString();
        }
        if (*step) {
            ASSERT_TRUE(KillTrials::WaitFor(helper, QByteArray("at ") + step))
                << helper.readAllStandardError().toStdString();
        } else {
            ASSERT_TRUE(KillTrials::WaitIntoALaterOperation(helper, after, random))
                << helper.readAllStandardError().toStdString();
        }
        helper.kill();
        helper.waitForFinished(10000);
    }

};

TEST_F(SaveKill, EveryKilledSaveLeavesOneCompleteSave)
{
    const int trials = KillTrials::Count();
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE("seed " + std::to_string(seed));
    QRandomGenerator random(seed);
    const char* const steps[] = {"", "before", "between", "after"};

    for (int trial = 0; trial < trials; ++trial) {
        const char* step = steps[trial % 4];
        SCOPED_TRACE("trial " + std::to_string(trial) + (*step ? std::string(" at ") + step : " at random"));
        // After the first operation, a random kill comes anywhere within the next two operations' time.
        KillSaveLoop(Target(), step, 1 + random.bounded(3), "saved 1", random);
        ASSERT_FALSE(HasFatalFailure());

        if (trial % 2 == 0) {
            // Open: one complete save, the ".zlk" and its companion written together.
            Analysis::SavedFile file = Analysis::ReadSavedFile(Target());
            if (!QFile::exists(Target())) {
                // Killed before its first save put its ".zlk" in place: nothing was there before
                // either, and nothing of that save stays.
                EXPECT_EQ(file.problem, Analysis::OpenProblem::CompanionMissing);
                file.lock.reset();
                EXPECT_EQ(SaveFiles(), QStringList()) << "the open removed what the kill left";
                continue;
            }
            ASSERT_EQ(file.problem, Analysis::OpenProblem::None) << SaveFiles().join(' ').toStdString();
            EXPECT_EQ(CompanionMark(file.companion), file.fields.climateCenterName);
            EXPECT_TRUE(Analysis::LoadCompanion(file.companion));
            file.lock.reset();
            EXPECT_EQ(SaveFiles(), QStringList({"site.mdb", "site.zlk"})) << "the open removed what the kill left";
        } else {
            // The next save starts from what the kill left and clears it.
            AnalysisState state;
            state.climateCenterName = QStringLiteral("checked");
            Db::Exec(QStringLiteral("UPDATE [Facility] SET [Value] = 'checked' WHERE [Facility_Info] = 'Facility Name'"));
            const Analysis::SaveResult saved = Analysis::WriteSavedAnalysis(Target(), state, {});
            ASSERT_TRUE(saved.saved) << saved.reason.toStdString();
            EXPECT_EQ(SaveFiles(), QStringList({"site.mdb", "site.zlk"})) << "no temporary file of the kill is left";
            const Analysis::SavedFile file = Analysis::ReadSavedFile(Target());
            ASSERT_EQ(file.problem, Analysis::OpenProblem::None);
            EXPECT_EQ(CompanionMark(file.companion), QStringLiteral("checked"));
        }
    }
}

// With no ".zlk" there before, the ".zlk" goes in place first: the kill leaves a file that
// can be opened, and opening it puts its companion beside it.
TEST_F(SaveKill, AFirstSaveKilledBetweenItsRenamesOpensAsTheCompletePair)
{
    const QString first = Path(QStringLiteral("first.zlk"));
    QProcess helper;
    helper.start(QStringLiteral(ZELK_SAVE_LOOP), {first, QStringLiteral("between"), QStringLiteral("1")});
    ASSERT_TRUE(KillTrials::WaitFor(helper, "ready")) << helper.readAllStandardError().toStdString();
    ASSERT_TRUE(KillTrials::WaitFor(helper, "at between")) << helper.readAllStandardError().toStdString();
    helper.kill();
    helper.waitForFinished(10000);

    const QStringList left = SaveFiles(QStringLiteral("first"));
    ASSERT_EQ(left.size(), 4) << left.join(' ').toStdString();
    EXPECT_EQ(left.at(0), "first.mdb.lock") << "the killed program's locks, which the open takes over";
    EXPECT_TRUE(left.at(1).startsWith("first.mdb.zelk-new-")) << "the new companion, under its temporary name";
    EXPECT_EQ(left.at(2), "first.zlk");
    EXPECT_EQ(left.at(3), "first.zlk.lock");

    Analysis::SavedFile file = Analysis::ReadSavedFile(first);
    ASSERT_EQ(file.problem, Analysis::OpenProblem::None);
    EXPECT_EQ(file.fields.climateCenterName, "save 1");
    EXPECT_EQ(CompanionMark(file.companion), "save 1");
    EXPECT_TRUE(Analysis::LoadCompanion(file.companion));
    file.lock.reset();
    EXPECT_EQ(SaveFiles(QStringLiteral("first")), QStringList({"first.mdb", "first.zlk"}));
}

// A first save killed before its renames leaves its ".zlk" and companion under temporary names,
// which nothing can complete: the next open of that name removes them.
TEST_F(SaveKill, AFirstSaveKilledBeforeItsRenamesLeavesNothingOnceItsNameIsOpened)
{
    QRandomGenerator random;
    KillSaveLoop(Target(), "before", 1, "ready", random);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(SaveFiles().filter(QStringLiteral(".zelk-new-")).size(), 2) << SaveFiles().join(' ').toStdString();

    Analysis::SavedFile file = Analysis::ReadSavedFile(Target());
    EXPECT_EQ(file.problem, Analysis::OpenProblem::CompanionMissing);
    file.lock.reset();
    EXPECT_EQ(SaveFiles(), QStringList()) << SaveFiles().join(' ').toStdString();
}

// A save of site.zlk killed between its renames: a first save (nothing there before, or over
// another name's pair that it was saving over), whose ".zlk" is in place and companion not, or a
// later one, whose companion is in place and ".zlk" not. A save of another name that shares the
// companion (site.ZLK) asks before it replaces it, as for a finished save, and never deletes
// what the next open of site.zlk completes that save from (a first save's companion is put in
// place at once, as that open would). Saved over, site.ZLK opens and nothing of the kill is left.
TEST_F(SaveKill, ASaveOfAnotherNameAsksAboutASaveKilledBetweenItsRenamesAndKeepsWhatCompletesIt)
{
    const QString copy = Path(QStringLiteral("site.ZLK"));
    QRandomGenerator random;
    const struct {
        const char* what;
        bool otherPairBefore;
        bool laterSave;
    } cases[] = {
        {"a first save", false, false},
        {"a first save over site.ZLK's pair", true, false},
        {"a later save", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& name : SaveFiles())
            QFile::remove(Path(name));
        AnalysisState other;
        other.climateCenterName = QStringLiteral("site.ZLK");
        if (c.otherPairBefore) {
            ASSERT_TRUE(Analysis::WriteSavedAnalysis(copy, other, {}).saved);
        }
        if (c.laterSave) {
            AnalysisState state;
            SaveAnew(state);
            ASSERT_FALSE(HasFatalFailure());
        }
        KillSaveLoop(Target(), "between", 1, "ready", random);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NE(QFile::exists(Path("site.mdb")), !c.laterSave) << SaveFiles().join(' ').toStdString();

        const Analysis::SaveResult asked = Analysis::WriteSavedAnalysis(copy, other, {});
        EXPECT_FALSE(asked.saved);
        EXPECT_TRUE(asked.changedOnDisk);
        EXPECT_EQ(asked.companionOf, Target());
        {
            Analysis::SavedFile file = Analysis::ReadSavedFile(Target());
            ASSERT_EQ(file.problem, Analysis::OpenProblem::None) << SaveFiles().join(' ').toStdString();
            EXPECT_EQ(file.fields.climateCenterName, "save 1");
            EXPECT_EQ(CompanionMark(file.companion), "save 1");
        }

        const Analysis::SaveResult over = Analysis::WriteSavedAnalysis(copy, other, {}, asked.version);
        ASSERT_TRUE(over.saved) << over.reason.toStdString();
        EXPECT_EQ(Analysis::ReadSavedFile(copy).problem, Analysis::OpenProblem::None);
        EXPECT_EQ(Analysis::ReadSavedFile(Target()).problem, Analysis::OpenProblem::CompanionMismatch);
        EXPECT_EQ(SaveFiles(), QStringList({"site.ZLK", "site.mdb", "site.zlk"}));
    }
}

// Two programs on one analysis: while one is saving (stopped between its renames), the
// other's open and save wait for its lock and then give up, changing no byte; the save
// then finishes as one complete pair. A save started while this program holds the lock
// for an open fails in the same way.
TEST_F(SaveKill, AnotherProgramsSaveUnderWayKeepsOpensAndSavesOffThePair)
{
    QProcess helper;
    helper.start(QStringLiteral(ZELK_SAVE_LOOP), {Target(), QStringLiteral("between"), QStringLiteral("2")});
    ASSERT_TRUE(KillTrials::WaitFor(helper, "at between")) << helper.readAllStandardError().toStdString();
    const QHash<QString, QByteArray> files = SaveFilesBytes();
    const QString inUse = "Another program is using the analysis. If you are sure that no such program is running, "
                          "try again once you have removed its lock file:\n" +
                          Target() + ".lock";

    const Analysis::SavedFile opened = Analysis::ReadSavedFile(Target());
    EXPECT_EQ(opened.problem, Analysis::OpenProblem::CannotReadNow);
    EXPECT_EQ(opened.reason, inUse);
    AnalysisState state;
    state.climateCenterName = QStringLiteral("second program");
    const Analysis::SaveResult saved = Analysis::WriteSavedAnalysis(Target(), state, {});
    EXPECT_FALSE(saved.saved);
    EXPECT_EQ(saved.reason, inUse);
    EXPECT_TRUE(saved.previousUnchanged);
    EXPECT_TRUE(SaveFilesBytes() == files);

    helper.write("go\n");
    ASSERT_TRUE(KillTrials::WaitFor(helper, "saved 2")) << helper.readAllStandardError().toStdString();
    ASSERT_TRUE(helper.waitForFinished(10000));
    EXPECT_EQ(helper.exitCode(), 0);
    EXPECT_EQ(SaveFiles(), QStringList({"site.mdb", "site.zlk"}));
    {
        const Analysis::SavedFile file = Analysis::ReadSavedFile(Target());
        ASSERT_EQ(file.problem, Analysis::OpenProblem::None);
        EXPECT_EQ(file.fields.climateCenterName, "save 2");
        EXPECT_EQ(CompanionMark(file.companion), "save 2");

        // This program holds the lock until it has loaded the companion.
        QProcess second;
        second.start(QStringLiteral(ZELK_SAVE_LOOP), {Target()});
        ASSERT_TRUE(second.waitForFinished(10000));
        EXPECT_EQ(second.exitCode(), 1);
        EXPECT_EQ(second.readAllStandardError().trimmed().toStdString(), "save 1 failed: " + inUse.toStdString());
        EXPECT_TRUE(Analysis::LoadCompanion(file.companion));
    }
    EXPECT_EQ(CompanionMark(Path("site.mdb")), "save 2");
}

// Another program saves the analysis after this program read it: a save that expects the
// save it read writes nothing and names the save it found, which a save may then expect to
// replace. The open reads, under the lock, the results and the save that a save wrote.
TEST_F(SaveKill, ASaveExpectingTheSaveItReadReplacesNoLaterSaveOfAnotherProgram)
{
    ASSERT_TRUE(Db::Exec(QStringLiteral("INSERT INTO [LocChems] ([CAS]) VALUES (50000)")));
    AnalysisState state;
    state.climateCenterName = QStringLiteral("first program");
    const QStringList ours = {Analysis::FormatSavedResultLine(QStringLiteral("50000_SINL.sat"), {1, 1, 1})};
    const Analysis::SaveResult written = Analysis::WriteSavedAnalysis(Target(), state, ours);
    ASSERT_TRUE(written.saved) << written.reason.toStdString();
    EXPECT_EQ(written.resultLines, ours);
    Analysis::SavedFile read = Analysis::ReadSavedFile(Target());
    ASSERT_EQ(read.problem, Analysis::OpenProblem::None);
    read.lock.reset();
    EXPECT_EQ(read.version, written.version);
    EXPECT_EQ(read.resultLines, ours);

    QProcess other;
    other.start(QStringLiteral(ZELK_SAVE_LOOP), {Target(), QStringLiteral("after"), QStringLiteral("1")});
    ASSERT_TRUE(KillTrials::WaitFor(other, "at after")) << other.readAllStandardError().toStdString();
    other.write("go\n");
    ASSERT_TRUE(KillTrials::WaitFor(other, "saved 1")) << other.readAllStandardError().toStdString();
    ASSERT_TRUE(other.waitForFinished(10000));
    const QByteArray theirText = Bytes(Target());
    const QByteArray theirCompanion = Bytes(Path(QStringLiteral("site.mdb")));

    const Analysis::SaveResult refused = Analysis::WriteSavedAnalysis(Target(), state, ours, read.version);
    EXPECT_FALSE(refused.saved);
    EXPECT_TRUE(refused.changedOnDisk);
    EXPECT_EQ(Bytes(Target()), theirText);
    EXPECT_EQ(Bytes(Path(QStringLiteral("site.mdb"))), theirCompanion);
    EXPECT_EQ(SaveFiles(), QStringList({"site.mdb", "site.zlk"}));
    const Analysis::SaveResult checked = Analysis::CheckExpectedSave(Target(), read.version);
    EXPECT_TRUE(checked.changedOnDisk);
    EXPECT_EQ(checked.version, refused.version);

    const Analysis::SaveResult over = Analysis::WriteSavedAnalysis(Target(), state, ours, refused.version);
    ASSERT_TRUE(over.saved) << over.reason.toStdString();
    Analysis::SavedFile mine = Analysis::ReadSavedFile(Target());
    ASSERT_EQ(mine.problem, Analysis::OpenProblem::None);
    mine.lock.reset();
    EXPECT_EQ(mine.fields.climateCenterName, "first program");
    EXPECT_EQ(mine.resultLines, ours);
    EXPECT_EQ(mine.version, over.version);
    EXPECT_TRUE(Analysis::CheckExpectedSave(Target(), over.version).saved) << "its own save is the one expected";
}

// A lock file that names no program (its program killed as it made the file) is taken over
// by the next open, as is one that names a program of this computer that holds no system
// lock on it (its number taken by a running program since); one that names a program of
// another computer holds the analysis until it is older than any open or save takes.
TEST_F(SaveKill, ALockFileOfNoProgramHereIsTakenOver)
{
    AnalysisState state;
    ASSERT_TRUE(Analysis::WriteSavedAnalysis(Target(), state, {}).saved);
    QFile lock(Target() + ".lock");
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    EXPECT_EQ(Analysis::ReadSavedFile(Target()).problem, Analysis::OpenProblem::None);
    EXPECT_FALSE(QFile::exists(Target() + ".lock"));

    const QByteArray running = QByteArray::number(QCoreApplication::applicationPid()) + "\n" +
                               QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + "\n" +
                               QSysInfo::machineHostName().toUtf8() + "\n";
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly) && lock.write(running) == running.size());
    lock.close();
    EXPECT_EQ(Analysis::ReadSavedFile(Target()).problem, Analysis::OpenProblem::None);
    EXPECT_FALSE(QFile::exists(Target() + ".lock"));

    const QByteArray another("4242\nzelk\nanother-computer\n");
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly) && lock.write(another) == another.size());
    lock.close();
    EXPECT_EQ(Analysis::ReadSavedFile(Target()).problem, Analysis::OpenProblem::CannotReadNow);
    ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
    ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-600), QFileDevice::FileModificationTime));
    lock.close();
    EXPECT_EQ(Analysis::ReadSavedFile(Target()).problem, Analysis::OpenProblem::None);
    EXPECT_FALSE(QFile::exists(Target() + ".lock"));
}

// A save over a companion with journals of unfinished changes beside it (left by another
// SQLite program) moves them, one by one, to the previous companion's name. Killed before its
// companion goes in place, also between two journals (a log and its index), the journals come
// back beside the companion they belong to, together, as the save found them; killed after,
// the new pair is completed and the journals go with the previous companion.
TEST_F(SaveKill, ASaveKilledOverACompanionWithAJournalLeavesTheJournalWithItsCompanion)
{
    const QByteArray journal("unfinished changes of another program");
    const struct {
        const char* step;
        QStringList suffixes;
    } cases[] = {
        {"before", {"-journal"}},
        {"journals", {"-wal", "-shm"}},
        {"between", {"-journal"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        AnalysisState state;
        SaveAnew(state);
        ASSERT_FALSE(HasFatalFailure());
        const QByteArray companion = Bytes(Path("site.mdb"));
        for (const QString& suffix : c.suffixes) {
            QFile file(Path("site.mdb") + suffix);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(journal + suffix.toLatin1()) > 0);
        }

        QProcess helper;
        helper.start(QStringLiteral(ZELK_SAVE_LOOP), {Target(), QString::fromLatin1(c.step), QStringLiteral("1")});
        ASSERT_TRUE(KillTrials::WaitFor(helper, QByteArray("at ") + c.step))
            << helper.readAllStandardError().toStdString();
        helper.kill();
        helper.waitForFinished(10000);

        Analysis::SavedFile opened = Analysis::ReadSavedFile(Target());
        if (std::string(c.step) != "between") {
            EXPECT_EQ(opened.problem, Analysis::OpenProblem::CompanionUnreadable);
            for (const QString& suffix : c.suffixes)
                EXPECT_EQ(Bytes(Path("site.mdb") + suffix), journal + suffix.toLatin1()) << suffix.toStdString();
            EXPECT_EQ(Bytes(Path("site.mdb")), companion);
            opened.lock.reset();
            // A save there then replaces the companion and its journals.
            state.climateCenterName = QStringLiteral("save 2");
            Db::Exec(QStringLiteral("UPDATE [Facility] SET [Value] = 'save 2' WHERE [Facility_Info] = 'Facility Name'"));
            ASSERT_TRUE(Analysis::WriteSavedAnalysis(Target(), state, {}).saved);
            opened = Analysis::ReadSavedFile(Target());
        }
        ASSERT_EQ(opened.problem, Analysis::OpenProblem::None);
        EXPECT_EQ(CompanionMark(opened.companion), opened.fields.climateCenterName);
        opened.lock.reset();
        EXPECT_EQ(SaveFiles(), QStringList({"site.mdb", "site.zlk"}));
    }
}

// Anything at a lock's path that is not a plain file is never read: the open and the save
// answer at once that it is no lock file, and change nothing.
TEST_F(SaveKill, ALockPathThatIsNoLockFileIsRefusedWithItsReason)
{
    AnalysisState state;
    ASSERT_TRUE(Analysis::WriteSavedAnalysis(Target(), state, {}).saved);
    const QString targetLock = Target() + ".lock";
    const QString companionLock = Path("site.mdb.lock");
    const struct {
        const char* what;
        QString path;
        const char* kind;
        std::function<bool(const QByteArray&)> make;
    } cases[] = {
        {"a fifo", targetLock, "a fifo", [](const QByteArray& path) { return ::mkfifo(path, 0600) == 0; }},
        {"a link to a device that reads for ever", targetLock, "a link",
         [](const QByteArray& path) { return ::symlink("/dev/zero", path) == 0; }},
        {"a link to nothing", targetLock, "a link",
         [](const QByteArray& path) { return ::symlink("nowhere", path) == 0; }},
        {"a folder", targetLock, "a folder", [](const QByteArray& path) { return ::mkdir(path, 0700) == 0; }},
        {"a folder at the companion's lock", companionLock, "a folder",
         [](const QByteArray& path) { return ::mkdir(path, 0700) == 0; }},
        // Some other program's file, which taking the lock over would delete.
        {"a file of other text", targetLock, "a file that names no program",
         [](const QByteArray& path) {
             QFile file(QFile::decodeName(path));
             return file.open(QIODevice::WriteOnly) && file.write("notes\n") == 6;
         }},
    };
    const HangGuard guard(std::chrono::seconds(60), "Opening and saving beside what is no lock file");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.make(QFile::encodeName(c.path)));
        // The pair's files, not what lies at the lock's path.
        const auto pairFiles = [&] {
            QHash<QString, QByteArray> files;
            for (const QString& name : SaveFiles())
                if (Path(name) != c.path)
                    files.insert(name, Bytes(Path(name)));
            return files;
        };
        const QHash<QString, QByteArray> files = pairFiles();
        const QString reason = c.path + " is " + c.kind + ", not a lock file.";

        QElapsedTimer timer;
        timer.start();
        const Analysis::SavedFile opened = Analysis::ReadSavedFile(Target());
        EXPECT_EQ(opened.problem, Analysis::OpenProblem::CannotReadNow);
        EXPECT_EQ(opened.reason, reason);
        const Analysis::SaveResult saved = Analysis::WriteSavedAnalysis(Target(), state, {});
        EXPECT_FALSE(saved.saved);
        EXPECT_EQ(saved.reason, reason);
        EXPECT_LT(timer.elapsed(), 5000);
        EXPECT_TRUE(pairFiles() == files);
        ASSERT_TRUE(QFile::remove(c.path) || QDir().rmdir(c.path));
    }
}

// Nothing at "<lock>.rmlock" (where a QLockFile marks the removal of a stale lock) is looked
// at: beside a lock left by a program that has ended, the open and the save take the lock
// over at once, whatever a fifo there would wait for or a link to a device would read.
TEST_F(SaveKill, WhatLiesBesideADeadProgramsLockHoldsNoOpenOrSave)
{
    AnalysisState state;
    ASSERT_TRUE(Analysis::WriteSavedAnalysis(Target(), state, {}).saved);
    const QString lock = Target() + ".lock";
    const QString rmlock = lock + ".rmlock";
    const HangGuard guard(std::chrono::seconds(60), "Opening and saving beside a dead program's lock");
    for (const NoPlainFile& c : kNoPlainFiles) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.make(QFile::encodeName(rmlock).constData()), 0);
        QElapsedTimer timer;
        timer.start();
        ASSERT_FALSE(LeaveDeadProgramsLock(lock).isEmpty());
        Analysis::SavedFile opened = Analysis::ReadSavedFile(Target());
        EXPECT_EQ(opened.problem, Analysis::OpenProblem::None) << opened.reason.toStdString();
        opened.lock.reset();
        ASSERT_FALSE(LeaveDeadProgramsLock(lock).isEmpty());
        const Analysis::SaveResult saved = Analysis::WriteSavedAnalysis(Target(), state, {});
        EXPECT_TRUE(saved.saved) << saved.reason.toStdString();
        EXPECT_LT(timer.elapsed(), 5000);
        EXPECT_FALSE(QFile::exists(lock));
        ASSERT_TRUE(QFile::remove(rmlock) || QDir().rmdir(rmlock)) << "what lay there is left as it was";
    }
}

// A lock file that the folder takes but that cannot be written (here: beyond the largest file
// the process may write) stops the save with that reason rather than letting it go on unlocked.
TEST_F(SaveKill, ALockFileThatCannotBeWrittenStopsTheSave)
{
    AnalysisState state;
    ASSERT_TRUE(Analysis::WriteSavedAnalysis(Target(), state, {}).saved);
    const QByteArray text = Bytes(Target());
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit none = before;
    none.rlim_cur = 0;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
    state.climateCenterName = QStringLiteral("unlocked");
    const Analysis::SaveResult saved = Analysis::WriteSavedAnalysis(Target(), state, {});
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousSignal);

    EXPECT_FALSE(saved.saved);
    EXPECT_EQ(saved.reason, "The lock file " + Target() + ".lock cannot be made: " +
                                QString::fromLocal8Bit(std::strerror(EFBIG)) + ".");
    EXPECT_EQ(Bytes(Target()), text);
    EXPECT_EQ(SaveFiles(), QStringList({"site.mdb", "site.zlk"}));
}

// "site.zlk" and "site.ZLK" are two files with one companion, site.mdb: while one program
// saves the first, another's save of the second waits and gives up, deleting none of the
// first's files.
TEST_F(SaveKill, TwoNamesThatShareACompanionAreSavedOneAtATime)
{
    QProcess helper;
    helper.start(QStringLiteral(ZELK_SAVE_LOOP), {Target(), QStringLiteral("between"), QStringLiteral("2")});
    ASSERT_TRUE(KillTrials::WaitFor(helper, "at between")) << helper.readAllStandardError().toStdString();
    const QHash<QString, QByteArray> files = SaveFilesBytes();
    ASSERT_FALSE(QDir(folder_->Path()).entryList({"site.mdb.zelk-old-*"}, QDir::Files).isEmpty());

    AnalysisState state;
    state.climateCenterName = QStringLiteral("other name");
    for (const char* other : {"site.ZLK", "site"}) {
        SCOPED_TRACE(other);
        const Analysis::SaveResult saved = Analysis::WriteSavedAnalysis(Path(other), state, {});
        EXPECT_FALSE(saved.saved);
        EXPECT_EQ(saved.reason, "Another program is using the analysis. If you are sure that no such program is "
                                "running, try again once you have removed its lock file:\n" +
                                    Path("site.mdb.lock"));
        EXPECT_TRUE(SaveFilesBytes() == files);
    }

    helper.write("go\n");
    ASSERT_TRUE(KillTrials::WaitFor(helper, "saved 2")) << helper.readAllStandardError().toStdString();
    ASSERT_TRUE(helper.waitForFinished(10000));
    const Analysis::SavedFile file = Analysis::ReadSavedFile(Target());
    ASSERT_EQ(file.problem, Analysis::OpenProblem::None);
    EXPECT_EQ(file.fields.climateCenterName, "save 2");
    EXPECT_EQ(CompanionMark(file.companion), "save 2");
}

// Each name that shares site.mdb, "site" among them, holds its two locks through every save of
// it, beside the other names: another program finds them held between the renames, and save
// after save goes through. Where a lock the saver reads lets go (NFS) or keeps it out (CIFS), a
// lock counted among the names sharing the companion would show here.
TEST_F(SaveKill, EveryNameSharingACompanionHoldsItsLocksThroughEachSave)
{
    const HangGuard guard(std::chrono::seconds(120), "Saving the names that share a companion");
    AnalysisState state;
    const auto saveOver = [&](const QString& path) {
        Analysis::SaveResult result = Analysis::WriteSavedAnalysis(path, state, {});
        // Another name goes with the companion: saved over, as Save Over answers.
        if (!result.saved && result.changedOnDisk)
            result = Analysis::WriteSavedAnalysis(path, state, {}, result.version);
        return result;
    };
    const auto takenBy = [](const QString& lock) {
        QProcess other;
        other.start(QStringLiteral(ZELK_LOCK_HOLDER), {QStringLiteral("take"), lock});
        const bool answered = other.waitForReadyRead(10000);
        const QByteArray outcome = answered ? other.readLine().trimmed() : QByteArray("no answer");
        other.kill();
        other.waitForFinished(10000);
        return outcome;
    };
    for (const char* name : {"site.zlk", "site.ZLK", "site"}) {
        SCOPED_TRACE(name);
        QHash<QString, QByteArray> outcomes;
        Analysis::Testing::SetSaveStepHook([&](Analysis::Testing::SaveStep step) {
            if (step != Analysis::Testing::SaveStep::BetweenRenames)
                return;
            for (const QString& lock : {Path(name) + ".lock", Path("site.mdb.lock")})
                outcomes.insert(QFileInfo(lock).fileName(), takenBy(lock));
        });
        for (int save = 1; save <= 3; ++save) {
            SCOPED_TRACE("save " + std::to_string(save));
            state.climateCenterName = QStringLiteral("%1 save %2").arg(name).arg(save);
            outcomes.clear();
            const Analysis::SaveResult saved = saveOver(Path(name));
            EXPECT_TRUE(saved.saved) << saved.reason.toStdString();
            EXPECT_EQ(outcomes.value(QString(name) + ".lock"), "held");
            EXPECT_EQ(outcomes.value("site.mdb.lock"), "held");
        }
        Analysis::Testing::SetSaveStepHook({});
        const Analysis::SavedFile file = Analysis::ReadSavedFile(Path(name));
        EXPECT_EQ(file.problem, Analysis::OpenProblem::None);
        EXPECT_EQ(file.fields.climateCenterName, QStringLiteral("%1 save 3").arg(name));
    }
}

// A lock left by a program that has ended, in a folder that this program cannot write: no
// program can save there, so an open goes on (the lock cannot be taken over).
TEST_F(SaveKill, ADeadProgramsLockInAFolderThatCannotBeWrittenHoldsNoOpen)
{
    AnalysisState state;
    state.climateCenterName = QStringLiteral("read-only");
    ASSERT_TRUE(Analysis::WriteSavedAnalysis(Target(), state, {}).saved);
    const QByteArray names = LeaveDeadProgramsLock(Target() + ".lock");
    ASSERT_FALSE(names.isEmpty());

    // Root writes anywhere: it reads as another user instead.
    const QByteArray folder = QFile::encodeName(folder_->Path());
    ASSERT_EQ(::chmod(folder, 0555), 0);
    const bool root = ::geteuid() == 0;
    ASSERT_TRUE(!root || ::seteuid(65534) == 0);
    Analysis::SavedFile opened = Analysis::ReadSavedFile(Target());
    const QString heldBy = opened.reason;
    opened.lock.reset();
    ASSERT_TRUE(!root || ::seteuid(0) == 0);
    ::chmod(folder, 0700);

    EXPECT_EQ(opened.problem, Analysis::OpenProblem::None) << heldBy.toStdString();
    EXPECT_EQ(opened.fields.climateCenterName, "read-only");
    EXPECT_EQ(Bytes(Target() + ".lock"), names);
}

// "site.zlk" and its copy "site.ZLK" share site.mdb. A program saves site.zlk over it (as its
// Save Over answers) and is killed at each moment of that save, or at a random one; another
// program then opens site.ZLK. That open never undoes a finished save of site.zlk: site.zlk
// opens afterwards as one complete save, the new one once both renames were done, and what
// the kill left is gone as soon as a complete pair stands.
TEST_F(SaveKill, AnOpenOfAnotherNameNeverUndoesAFinishedSaveThatSharedItsCompanion)
{
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE("seed " + std::to_string(seed));
    QRandomGenerator random(seed);
    const QString copy = Path(QStringLiteral("site.ZLK"));
    const auto temporaries = [&] { return SaveFiles().filter(QStringLiteral(".zelk-")); };
    const char* const steps[] = {"before", "between", "after", "", "", "", "", ""};
    for (const char* step : steps) {
        SCOPED_TRACE(*step ? std::string("at ") + step : std::string("at random"));
        AnalysisState state;
        SaveAnew(state);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(QFile::copy(Target(), copy));

        KillSaveLoop(Target(), step, 1, "ready", random);
        ASSERT_FALSE(HasFatalFailure());

        Analysis::SavedFile other = Analysis::ReadSavedFile(copy);
        other.lock.reset();
        if (std::string(step) == "after") {
            EXPECT_EQ(other.problem, Analysis::OpenProblem::CompanionMismatch) << "site.zlk's save was finished";
        }
        // A kill at a random moment may stop a later save of site.zlk, which only its own open completes.
        if (*step) {
            EXPECT_EQ(temporaries(), QStringList()) << "a complete pair stands: the kill's files are gone";
        }

        Analysis::SavedFile file = Analysis::ReadSavedFile(Target());
        ASSERT_EQ(file.problem, Analysis::OpenProblem::None) << SaveFiles().join(' ').toStdString();
        EXPECT_EQ(CompanionMark(file.companion), file.fields.climateCenterName);
        if (std::string(step) == "after") {
            EXPECT_EQ(file.fields.climateCenterName, "save 1");
        }
        file.lock.reset();
        EXPECT_EQ(SaveFiles(), QStringList({"site.ZLK", "site.mdb", "site.zlk"}));
    }
}

// A save through a symbolic link writes the file at the link's end and keeps the link, and its
// companion is the one beside that file; so does an open. A chain of links is followed to its
// end, a link to a file not there yet saves that file, and a loop of links is refused naming
// the link. A program saving through the link holds the lock of the file it names: another
// program's open of that file waits for it.
TEST_F(SaveKill, ASaveThroughALinkWritesTheFileItNamesKeepsTheLinkAndTakesItsLock)
{
    AnalysisState state;
    state.climateCenterName = QStringLiteral("first");
    ASSERT_TRUE(Analysis::WriteSavedAnalysis(Target(), state, {}).saved);
    const auto link = [&](const char* name, const char* to) {
        return ::symlink(to, QFile::encodeName(Path(QString::fromLatin1(name))).constData()) == 0;
    };
    ASSERT_TRUE(link("lnk.zlk", "site.zlk") && link("lnk.mdb", "site.mdb"));
    ASSERT_TRUE(link("chain.zlk", "lnk.zlk"));
    ASSERT_TRUE(QDir(folder_->Path()).mkdir(QStringLiteral("sub")));
    ASSERT_TRUE(link("ahead.zlk", "sub/later.zlk"));
    ASSERT_TRUE(link("loop.zlk", "round.zlk") && link("round.zlk", "loop.zlk"));

    const struct {
        const char* link;
        QString file;         // the file the link names
        const char* linkTo;   // what the link holds
    } cases[] = {
        {"lnk.zlk", Target(), "site.zlk"},
        {"chain.zlk", Target(), "lnk.zlk"},
        {"ahead.zlk", Path("sub/later.zlk"), "sub/later.zlk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        const QString through = Path(QString::fromLatin1(c.link));
        state.climateCenterName = QString::fromLatin1(c.link);
        Db::Exec(QStringLiteral("UPDATE [Facility] SET [Value] = ? WHERE [Facility_Info] = 'Facility Name'"),
                 {state.climateCenterName});
        const Analysis::SaveResult saved = Analysis::WriteSavedAnalysis(through, state, {});
        ASSERT_TRUE(saved.saved) << saved.reason.toStdString();
        EXPECT_EQ(QFileInfo(through).isSymLink(), true) << "the link is kept";
        char held[4096] = {};
        ASSERT_GT(::readlink(QFile::encodeName(through).constData(), held, sizeof held - 1), 0);
        EXPECT_EQ(QString::fromLocal8Bit(held), c.linkTo);
        EXPECT_FALSE(QFileInfo(c.file).isSymLink());
        for (const QString& opened : {through, c.file}) {
            Analysis::SavedFile file = Analysis::ReadSavedFile(opened);
            ASSERT_EQ(file.problem, Analysis::OpenProblem::None) << opened.toStdString();
            file.lock.reset();
            EXPECT_EQ(file.fields.climateCenterName, c.link);
            EXPECT_EQ(file.companion, Analysis::CompanionPath(c.file));
            EXPECT_EQ(CompanionMark(file.companion), c.link);
        }
    }
    EXPECT_TRUE(QFileInfo(Path("lnk.mdb")).isSymLink());
    EXPECT_EQ(QDir(folder_->Path()).entryList({"*.zelk-*"}, QDir::Files | QDir::System), QStringList());

    const QString loop = Path("loop.zlk");
    const Analysis::SaveResult refused = Analysis::WriteSavedAnalysis(loop, state, {});
    EXPECT_FALSE(refused.saved);
    EXPECT_EQ(refused.reason, "The file " + loop + " is a link that leads to no file: " +
                                  QString::fromLocal8Bit(std::strerror(ELOOP)) + ".");
    const Analysis::SavedFile unopened = Analysis::ReadSavedFile(loop);
    EXPECT_EQ(unopened.problem, Analysis::OpenProblem::FileUnreadable);
    EXPECT_EQ(unopened.unreadable, loop);

    QProcess helper;
    helper.start(QStringLiteral(ZELK_SAVE_LOOP), {Path("lnk.zlk"), QStringLiteral("between"), QStringLiteral("1")});
    ASSERT_TRUE(KillTrials::WaitFor(helper, "at between")) << helper.readAllStandardError().toStdString();
    const Analysis::SavedFile held = Analysis::ReadSavedFile(Target());
    EXPECT_EQ(held.problem, Analysis::OpenProblem::CannotReadNow);
    EXPECT_EQ(held.reason, "Another program is using the analysis. If you are sure that no such program is running, "
                           "try again once you have removed its lock file:\n" +
                               Target() + ".lock");
    helper.write("go\n");
    ASSERT_TRUE(KillTrials::WaitFor(helper, "saved 1")) << helper.readAllStandardError().toStdString();
    ASSERT_TRUE(helper.waitForFinished(10000));
    Analysis::SavedFile file = Analysis::ReadSavedFile(Target());
    ASSERT_EQ(file.problem, Analysis::OpenProblem::None);
    file.lock.reset();
    EXPECT_EQ(file.fields.climateCenterName, "save 1");
    EXPECT_TRUE(QFileInfo(Path("lnk.zlk")).isSymLink());
}

} // namespace
