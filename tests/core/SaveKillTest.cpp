#include "AnalysisFolderFixture.h"
#include "KillTrials.h"

#include "core/AnalysisState.h"
#include "core/Database.h"
#include "core/SavedAnalysis.h"
#include "support/TestProgramFolder.h"

#include <QDir>
#include <QFile>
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
            const Analysis::SavedFile file = Analysis::ReadSavedFile(Target());
            ASSERT_EQ(file.problem, Analysis::OpenProblem::None) << SaveFiles().join(' ').toStdString();
            EXPECT_EQ(CompanionMark(file.companion), file.fields.climateCenterName);
            EXPECT_TRUE(Analysis::LoadCompanion(file.companion));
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
    ASSERT_EQ(left.size(), 2) << left.join(' ').toStdString();
    EXPECT_TRUE(left.at(0).startsWith("first.mdb.zelk-new-")) << "the new companion, under its temporary name";
    EXPECT_EQ(left.at(1), "first.zlk");

    const Analysis::SavedFile file = Analysis::ReadSavedFile(first);
    ASSERT_EQ(file.problem, Analysis::OpenProblem::None);
    EXPECT_EQ(file.fields.climateCenterName, "save 1");
    EXPECT_EQ(CompanionMark(file.companion), "save 1");
    EXPECT_TRUE(Analysis::LoadCompanion(file.companion));
    EXPECT_EQ(SaveFiles(QStringLiteral("first")), QStringList({"first.mdb", "first.zlk"}));
}

} // namespace
