#include "AnalysisFolderFixture.h"
#include "KillTrials.h"

#include "core/AnalysisState.h"
#include "core/Database.h"
#include "core/SavedAnalysis.h"
#include "support/TestProgramFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <memory>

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
        QProcess helper;
        QStringList arguments = {Target()};
        if (*step)
            arguments << QString::fromLatin1(step) << QString::number(1 + random.bounded(3));
        helper.start(QStringLiteral(ZELK_SAVE_LOOP), arguments);
        ASSERT_TRUE(KillTrials::WaitFor(helper, "ready")) << helper.readAllStandardError().toStdString();
        if (*step) {
            ASSERT_TRUE(KillTrials::WaitFor(helper, QByteArray("at ") + step))
                << helper.readAllStandardError().toStdString();
        } else {
            // After the first operation, a kill anywhere within the next two operations' time.
            ASSERT_TRUE(KillTrials::WaitIntoALaterOperation(helper, "saved 1", random))
                << helper.readAllStandardError().toStdString();
        }
        helper.kill();
        helper.waitForFinished(10000);

        if (trial % 2 == 0) {
            // Open: one complete save, the ".zlk" and its companion written together.
            if (!QFile::exists(Target()))
                continue;   // killed before its first save finished: nothing was there before either
            Analysis::SavedFile file = Analysis::ReadSavedFile(Target());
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
    ASSERT_EQ(left.size(), 3) << left.join(' ').toStdString();
    EXPECT_TRUE(left.at(0).startsWith("first.mdb.zelk-new-")) << "the new companion, under its temporary name";
    EXPECT_EQ(left.at(1), "first.zlk");
    EXPECT_EQ(left.at(2), "first.zlk.lock") << "the killed program's lock, which the open takes over";

    Analysis::SavedFile file = Analysis::ReadSavedFile(first);
    ASSERT_EQ(file.problem, Analysis::OpenProblem::None);
    EXPECT_EQ(file.fields.climateCenterName, "save 1");
    EXPECT_EQ(CompanionMark(file.companion), "save 1");
    EXPECT_TRUE(Analysis::LoadCompanion(file.companion));
    file.lock.reset();
    EXPECT_EQ(SaveFiles(QStringLiteral("first")), QStringList({"first.mdb", "first.zlk"}));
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
    QHash<QString, QByteArray> files;
    for (const QString& name : SaveFiles())
        files.insert(name, Bytes(Path(name)));
    const QString inUse = "Another program is using the analysis (it holds " + Target() + ".lock).";

    const Analysis::SavedFile opened = Analysis::ReadSavedFile(Target());
    EXPECT_EQ(opened.problem, Analysis::OpenProblem::CannotReadNow);
    EXPECT_EQ(opened.reason, inUse);
    AnalysisState state;
    state.climateCenterName = QStringLiteral("second program");
    const Analysis::SaveResult saved = Analysis::WriteSavedAnalysis(Target(), state, {});
    EXPECT_FALSE(saved.saved);
    EXPECT_EQ(saved.reason, inUse);
    EXPECT_TRUE(saved.previousUnchanged);
    for (const QString& name : SaveFiles())
        EXPECT_EQ(Bytes(Path(name)), files.value(name)) << name.toStdString();
    QStringList names = files.keys();
    names.sort();
    EXPECT_EQ(SaveFiles(), names);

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
// by the next open; one that names a program of another computer holds the analysis until it
// is older than any open or save takes.
TEST_F(SaveKill, ALockFileOfNoProgramHereIsTakenOver)
{
    AnalysisState state;
    ASSERT_TRUE(Analysis::WriteSavedAnalysis(Target(), state, {}).saved);
    QFile lock(Target() + ".lock");
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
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

} // namespace
