/*
 * Tests the analysis operations directly, mostly without a main window. These are ResetAnalysis
 * clearing user tables and columns while keeping shipped rows, the save prompt's three answers
 * combined with a save succeeding or failing, the case-insensitive cleaning of the Run folder, and
 * the error message text. Each test starts from the fixture database, default AnalysisState and
 * AppSettings, and an empty message box log.
 */
#include "core/AnalysisState.h"
#include "core/Database.h"
#include "platform/MessageBox.h"
#include "shell/AnalysisCommands.h"
#include "shell/AnalysisFixture.h"
#include "shell/frmMain.h"
#include "support/TestProgramFolder.h"

#include <QDir>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

using Analysis::SaveAnswer;
using MessageBox::Answer;

class AnalysisOpsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateAnalysisFixture(folder_);
        // The singletons are replaced by default values so that state set by earlier tests does
        // not carry over.
        AnalysisState::Get() = AnalysisState{};
        AppSettings::Get() = AppSettings{};
        MessageBox::Testing::Clear();
    }
    // Clears any save action a test installed through Analysis::Testing, so later tests use the
    // normal save.
    void TearDown() override { Analysis::Testing::SetSaveAction(nullptr); }

    static int Count(const QString& table)
    {
        // Quoted because table names contain spaces.
        return Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + Db::Quoted(table)).toInt();
    }
    static QVariant Value(const QString& sql) { return Db::Scalar(sql); }

    TestProgramFolder folder_;
};

TEST_F(AnalysisOpsTest, ResetClearsTheUserColumnsAndKeepsTheShippedRows)
{
    AnalysisState& state = AnalysisState::Get();
    state.wmuTypeIndex = 2;
    state.wmuTypeCode = QStringLiteral("WP");
    state.climateCenterId = 17;
    state.climateCenterName = QStringLiteral("Boise, ID");
    state.currentTier = QStringLiteral("Tier 2");
    // The path, modified flag and untitled flag, in that order.
    state.analysisFile = {QStringLiteral("/data/site.zlk"), true, false, {}, {}};

    // A second round checks that resetting an already reset analysis gives the same state.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first reset" : "second reset leaves the same state");
        Analysis::ResetAnalysis();

        EXPECT_EQ(state.analysisFile.path, QStringLiteral("Untitled.zlk"));
        EXPECT_FALSE(state.analysisFile.modified);
        EXPECT_TRUE(state.analysisFile.untitled);
        EXPECT_EQ(state.currentTier, QStringLiteral("None"));
        EXPECT_EQ(state.wmuTypeIndex, -1);
        EXPECT_TRUE(state.climateCenterName.isEmpty());
        // The reset leaves this page-owned value alone.
        EXPECT_EQ(state.wmuTypeCode, QStringLiteral("WP")) << "left for the page to set again";
        EXPECT_EQ(state.climateCenterId, 17) << "left for the page to set again";

        // These tables are emptied completely, whereas Facility and LocationParameters keep their
        // shipped rows and lose only their user columns.
        for (const char* emptied : {"LocChems", "Snapshot of LocChems", "LocDChems", "Snapshot of LocDChems",
                                    "Parent Results", "Daughter Results", "SelChems",
                                    "Snapshot of Site Specific Infiltration", "Snapshot of Infiltration Controls"})
            EXPECT_EQ(Count(QString::fromLatin1(emptied)), 0) << emptied;
        EXPECT_EQ(Count(QStringLiteral("Facility")), 2);
        EXPECT_EQ(Count(QStringLiteral("LocationParameters")), 2);
        EXPECT_EQ(Count(QStringLiteral("Snapshot of Parent Results")), 1) << "not an analysis table";

        EXPECT_TRUE(Value("SELECT [NoLiner] FROM [CalInfRate]").isNull());
        EXPECT_TRUE(Value("SELECT [Composite Liner] FROM [CalInfRate]").isNull());
        // The recharge rate becomes an empty string rather than NULL, so both checks are needed.
        const QVariant recharge = Value("SELECT [All_Scenarios] FROM [CalRchgRate]");
        EXPECT_FALSE(recharge.isNull());
        EXPECT_EQ(recharge.toString(), QString());
        EXPECT_EQ(Count(QStringLiteral("Facility")), 2);
        EXPECT_TRUE(Value("SELECT [Value] FROM [Facility] WHERE [Facility_Info] = 'Facility Name'").isNull());
        // LocationParameters keeps its shipped Value of 2.0 but loses the user's ent_value and
        // Justification.
        EXPECT_TRUE(Value("SELECT [ent_value] FROM [LocationParameters] WHERE [ID] = 10").isNull());
        EXPECT_TRUE(Value("SELECT [Justification] FROM [LocationParameters] WHERE [ID] = 10").isNull());
        EXPECT_EQ(Value("SELECT [Value] FROM [LocationParameters] WHERE [ID] = 10").toDouble(), 2.0);
        // The snapshot loses ent_value but keeps its Justification "drawings".
        EXPECT_TRUE(Value("SELECT [ent_value] FROM [Snapshot of Location Parameters]").isNull());
        EXPECT_EQ(Value("SELECT [Justification] FROM [Snapshot of Location Parameters]").toString(),
                  QStringLiteral("drawings"));
        EXPECT_TRUE(Value("SELECT [Value] FROM [SiteSpecific]").isNull());
        // SiteSpecific loses its Value but keeps its Default of 0.05.
        EXPECT_EQ(Value("SELECT [Default] FROM [SiteSpecific]").toDouble(), 0.05);
        EXPECT_TRUE(Value("SELECT [Soil_Type_Text] FROM [Infiltration Controls]").isNull());
        EXPECT_TRUE(Value("SELECT [Waste_Cond_Text] FROM [Infiltration Controls]").isNull());
        EXPECT_EQ(Value("SELECT [Aquifer_Selection] FROM [Infiltration Controls]").toInt(), 4);
        EXPECT_TRUE(Value("SELECT [ent_value] FROM [Subsurface Parameters]").isNull());
        EXPECT_EQ(Value("SELECT [Justification] FROM [Snapshot of Subsurface Parameters]").toString(),
                  QStringLiteral("well log"));
    }
}

TEST(AnalysisResetOnShippedDatabase, KeepsEveryShippedRow)
{
    // Runs on the built database with its real shipped rows rather than the fixture.
    TestProgramFolder folder(TestProgramFolder::Database::Built);
    const QStringList kept = {"Facility", "LocationParameters", "Subsurface Parameters", "SiteSpecific",
                              "Infiltration Controls", "CalInfRate", "CalRchgRate"};
    QList<int> before;
    for (const QString& table : kept)
        before << Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + Db::Quoted(table)).toInt();
    Db::Exec(QStringLiteral("UPDATE [LocationParameters] SET [ent_value] = 1, [Justification] = 'mine'"));

    Analysis::ResetAnalysis();

    for (int i = 0; i < kept.size(); ++i)
        EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + Db::Quoted(kept[i])).toInt(), before[i])
            << kept[i].toStdString();
    // Guards against an empty table, which would make the count comparison pass trivially.
    EXPECT_GT(before[0], 0);
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM [LocationParameters] WHERE [ent_value] IS NOT NULL "
                                        "OR [Justification] IS NOT NULL")).toInt(), 0);
    // The recharge column is left as an empty string here too.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT [All_Scenarios] FROM [CalRchgRate]")).toString(), QString());
}

TEST_F(AnalysisOpsTest, ResetShowsTheUntitledCaption)
{
    // Constructing frmMain directly is enough to see that the reset updates its caption.
    frmMain main;
    EXPECT_EQ(main.windowTitle(), QStringLiteral("ZELK"));
    Analysis::ResetAnalysis();
    EXPECT_EQ(main.windowTitle(), QStringLiteral("ZELK - [Untitled.zlk]"));
}

TEST_F(AnalysisOpsTest, PromptWithoutChangesAsksNothing)
{
    // An unmodified analysis returns NothingToSave without showing any box.
    EXPECT_EQ(Analysis::PromptSaveChanges(), SaveAnswer::NothingToSave);
    EXPECT_TRUE(MessageBox::Testing::ShownBoxes().isEmpty());
}

TEST_F(AnalysisOpsTest, PromptAnswers)
{
    struct Case {
        const char* name;
        Answer answer;
        bool untitled;
        bool saveSucceeds;
        SaveAnswer expected;
        bool resetExpected;
        bool savedExpected;
    };
    // A Yes whose save fails, whether Save As was cancelled or the save was refused, is reported
    // as Cancel so the calling command stops.
    const Case cases[] = {
        {"Cancel changes nothing", Answer::Cancel, false, true, SaveAnswer::Cancel, false, false},
        {"No resets the analysis", Answer::No, false, true, SaveAnswer::No, true, false},
        {"Yes saves under the file's path", Answer::Yes, false, true, SaveAnswer::Yes, false, true},
        {"Yes on an untitled analysis saves through Save As", Answer::Yes, true, true, SaveAnswer::Yes, false, true},
        {"Yes with Save As cancelled stops the command", Answer::Yes, true, false, SaveAnswer::Cancel, false, false},
        {"Yes with a refused save stops the command", Answer::Yes, false, false, SaveAnswer::Cancel, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBox::Testing::Clear();
        // Restored each round because the No case empties SelChems.
        Db::Exec(QStringLiteral("DELETE FROM [SelChems]"));
        Db::Exec(QStringLiteral("INSERT INTO [SelChems] VALUES (71432, '71-43-2', 'Benzene', 0.5)"));
        AnalysisState& state = AnalysisState::Get();
        state.analysisFile = {c.untitled ? QStringLiteral("Untitled.zlk") : QStringLiteral("/data/site.zlk"), true,
                              c.untitled, {}, {}};
        state.wmuTypeIndex = 1;
        int saves = 0;
        // Counts saves, and on success leaves the analysis titled, saved and unmodified, as a real
        // save would.
        Analysis::Testing::SetSaveAction([&] {
            ++saves;
            if (c.saveSucceeds)
                state.analysisFile = {QStringLiteral("/data/site.zlk"), false, false, {}, {}};
            return c.saveSucceeds;
        });
        MessageBox::Testing::QueueAnswer(c.answer);

        EXPECT_EQ(Analysis::PromptSaveChanges(), c.expected);

        ASSERT_EQ(MessageBox::Testing::ShownBoxes().size(), 1);
        const MessageBox::Testing::Shown& box = MessageBox::Testing::ShownBoxes().first();
        EXPECT_EQ(box.title, QStringLiteral("Save Changes"));
        // The box names the current path or "Untitled.zlk", followed by "\r\n" and the question.
        EXPECT_EQ(box.text, QStringLiteral("[") + (c.untitled ? QStringLiteral("Untitled.zlk")
                                                              : QStringLiteral("/data/site.zlk"))
                                + QStringLiteral("] has changed.\r\nDo you want to save the changes?"));
        EXPECT_EQ(box.buttons, MessageBox::Buttons::YesNoCancel);
        EXPECT_EQ(saves, c.answer == Answer::Yes ? 1 : 0);
        // Only No resets the analysis: wmuTypeIndex returns to -1 and SelChems is emptied.
        EXPECT_EQ(state.wmuTypeIndex, c.resetExpected ? -1 : 1);
        EXPECT_EQ(Count(QStringLiteral("SelChems")), c.resetExpected ? 0 : 1);
        // Unsaved work stays marked unless it was saved or discarded on purpose.
        EXPECT_EQ(state.analysisFile.modified, !c.resetExpected && !c.savedExpected);
    }
}

TEST_F(AnalysisOpsTest, CleanRunFolderMatchesWithoutLetterCase)
{
    // The work files differ only in letter case. The kept names check that only exact extensions
    // match: ".data", ".inx", ".DAT.bak" and the program survive.
    const QStringList work = {"LFSITE.DAT", "wpsite_cl.dat", "71432_LFNL.in", "71432_LFNL.IN", "x.Out",
                              "71432_LFNL1.sat", "71432_SIGM.SAT"};
    const QStringList kept = {"KRUVASK_V2.EXE", "notes.txt", "site.data", "a.inx", "LFSITE.DAT.bak"};
    for (bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "verbose mode keeps every file" : "normal mode");
        AppSettings::Get().verboseMode = verbose;
        // Rewritten each round because the normal round deleted them.
        for (const QString& name : work + kept)
            folder_.WriteFile(QStringLiteral("Run/") + name, "x");

        Analysis::CleanRunFolder();

        const QStringList left = QDir(folder_.File(QStringLiteral("Run"))).entryList(QDir::Files);
        for (const QString& name : kept)
            EXPECT_TRUE(left.contains(name)) << name.toStdString();
        for (const QString& name : work)
            EXPECT_EQ(left.contains(name), verbose) << name.toStdString();
    }
}

TEST_F(AnalysisOpsTest, ErrorMessageForm)
{
    // Error number 0 shows nothing.
    Analysis::ShowErrorMessage(0, QStringLiteral("ZELK"), QStringLiteral("nothing"));
    EXPECT_TRUE(MessageBox::Testing::ShownBoxes().isEmpty());

    MessageBox::Testing::QueueAnswer(Answer::Ok);
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    Analysis::ShowErrorMessage(62, QStringLiteral("ZELK"), QStringLiteral("Input past end of file"));
    Analysis::ShowErrorMessage(-5, QStringLiteral("Src"), QStringLiteral("Bad"));
    ASSERT_EQ(MessageBox::Testing::ShownBoxes().size(), 2);
    EXPECT_EQ(MessageBox::Testing::ShownBoxes()[0].title, QStringLiteral("Error"));
    // A non-negative number gets an extra leading space where a negative number has its minus
    // sign, giving "#  62" and "# -5". A lone "\r" separates the two parts.
    EXPECT_EQ(MessageBox::Testing::ShownBoxes()[0].text,
              QStringLiteral("Error #  62 was generated by ZELK\rInput past end of file"));
    EXPECT_EQ(MessageBox::Testing::ShownBoxes()[1].text, QStringLiteral("Error # -5 was generated by Src\rBad"));
}

} // namespace
