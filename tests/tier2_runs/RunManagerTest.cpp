// The run manager page: activation, the run list on arrival, and Start with a
// stand-in model program.
#include <gtest/gtest.h>

#include "core/AnalysisOps.h"
#include "core/RunInputs.h"
#include "core/SavedAnalysis.h"
#include "shell/AnalysisCommands.h"
#include "platform/MessageBox.h"
#include "tier2_runs/RunList.h"
#include "tier2_runs/RunManagerFixture.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QMenu>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <sqlite3.h>
#include <unistd.h>

namespace {

// A second child window to switch to and back.
class OtherWindow : public ChildForm {
public:
    OtherWindow() : ChildForm(QStringLiteral("TestOtherWindow")) {}
};
// Registration runs during static initialisation, before any test, so
// Forms::Show("TestOtherWindow") can later make a second child window; the flag only exists to
// give the registering call somewhere to run.
const bool kOtherRegistered =
    Forms::Register(QStringLiteral("TestOtherWindow"), [] { return new OtherWindow(); });

// "name exit mcl noncancer cancer user [seconds]" lines of the stand-in model.
QString FakeRun(const char* name, int exit, const char* mcl, const char* rest = "1.0E+00 1.0E+00 1.0E+00",
             int seconds = 0)
{
    // The two-string arg fills %3 and %4 in one pass. For example, FakeRun("71432_SINL", 0,
    // "1.0E-03") gives "71432_SINL 0 1.0E-03 1.0E+00 1.0E+00 1.0E+00".
    QString line = QStringLiteral("%1 %2 %3 %4").arg(QString::fromLatin1(name)).arg(exit).arg(
        QString::fromLatin1(mcl), QString::fromLatin1(rest));
    // The seconds field is added only when positive, so most lines keep the five fields after the
    // name.
    if (seconds > 0)
        line += QStringLiteral(" %1").arg(seconds);
    return line;
}

// An empty subclass, so these tests are grouped under RunManager while using the fixture's Open,
// Fake, Rows, Results and RunFile helpers.
class RunManager : public RunManagerFixture {};

// Counts, while it lives, the statements run on the analysis database that hold each of
// the texts.
class StatementCount {
public:
    // counts_ holds one zero per text, and each count shares its text's index in texts_.
    explicit StatementCount(const QStringList& texts) : texts_(texts), counts_(texts.size(), 0)
    {
        // With no SQLite handle behind the connection, nothing is traced and Tracing() reports
        // false, so a test can stop before trusting zero counts. SQLITE_TRACE_STMT makes SQLite
        // call Traced as each statement starts to run.
        db_ = Db::SqliteHandle(Db::Connection());
        if (db_)
            sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &Traced, this);
    }
    // A zero mask removes the callback, so SQLite never calls Traced with the address of an object
    // that no longer exists.
    ~StatementCount()
    {
        if (db_)
            sqlite3_trace_v2(db_, 0, nullptr, nullptr);
    }
    // The trace callback holds this object's address, so copies are forbidden: a copy's destructor
    // would unregister tracing the original still relies on.
    StatementCount(const StatementCount&) = delete;
    StatementCount& operator=(const StatementCount&) = delete;

    bool Tracing() const { return db_ != nullptr; }
    // A text that was never passed in has index -1, and QList::value(-1) gives 0 rather than
    // failing.
    int Count(const QString& text) const { return counts_.value(texts_.indexOf(text)); }

private:
    // For SQLITE_TRACE_STMT the third argument is the prepared statement, and sqlite3_sql gives
    // its SQL text. Matching is by substring, so one statement can raise several counters, and one
    // counter can rise many times.
    static int Traced(unsigned, void* context, void* statement, void*)
    {
        auto* self = static_cast<StatementCount*>(context);
        const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
        for (qsizetype i = 0; i < self->texts_.size(); ++i)
            if (sql.contains(self->texts_.at(i)))
                ++self->counts_[i];
        return 0;
    }

    sqlite3* db_ = nullptr;
    QStringList texts_;
    QList<int> counts_;
};

// Each case starts from no site files and a reset state for one unit type and infiltration
// setting. It checks which site files activation writes, the caption, and how many liner columns
// are shown. For example, "LF" without user infiltration writes LFSITE.DAT and LFSITE_CL.DAT and
// shows three liners, while "LF" with it writes only LFSITE.DAT and shows one column headed "User
// Defined Infiltration".
TEST_F(RunManager, ActivationWritesTheSiteFilesAndShowsTheLinersInUse)
{
    AddConstituent(71432, QStringLiteral("Benzene"), QStringLiteral("MCL"), 0.005);
    struct Case {
        const char* wmu;
        int infiltration;
        QStringList siteFiles;
        const char* caption;
        int liners;
        const char* firstLiner;
    };
    const Case cases[] = {
        {"LF", 0, {"LFSITE.DAT", "LFSITE_CL.DAT"}, "KRUVASK Run Status for Landfills", 3, "No Liner"},
        {"SI", 0, {"SISITE.DAT"}, "KRUVASK Run Status for Surface Impoundments", 3, "No Liner"},
        {"LAU", 0, {"LTSITE.DAT"}, "KRUVASK Run Status for Land Treatment Units", 1, "No Liner"},
        {"WP", 1, {"WPSITE.DAT"}, "KRUVASK Run Status for Waste Piles with user defined infiltration", 1,
         "User Defined Infiltration"},
        {"LAU", 1, {"LTSITE.DAT"}, "KRUVASK Run Status for Land Treatment Units with user defined infiltration", 1,
         "No Liner"},
        {"LF", 1, {"LFSITE.DAT"}, "KRUVASK Run Status for Landfills with user defined infiltration", 1,
         "User Defined Infiltration"},
    };
    // Every site file name that any case could produce, so each file is checked both for presence
    // where expected and for absence elsewhere.
    const QStringList all = {"LFSITE.DAT", "LFSITE_CL.DAT", "SISITE.DAT", "WPSITE.DAT", "WPSITE_CL.DAT", "LTSITE.DAT"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.wmu) + " " + std::to_string(c.infiltration));
        for (const QString& file : all)
            QFile::remove(RunFile(file));
        RunsFixture::ResetState(QString::fromLatin1(c.wmu), c.infiltration);
        // Set before opening, so that the check further down proves activation clears the flag.
        AnalysisState::Get().runAborted = true;
        frmLAERunManager* page = Open();
        ASSERT_NE(page, nullptr);
        for (const QString& file : all)
            EXPECT_EQ(QFile::exists(RunFile(file)), c.siteFiles.contains(file)) << file.toStdString();
        EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("VaskRunGridCaption"))->text().toStdString(), c.caption);
        EXPECT_EQ(page->nLiner, c.liners);
        DataGrid* grid = Grid(page);
        // Only the first nLiner of the three liner columns are visible. With one liner, columns
        // FirstLiner+1 and +2 must be hidden.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(grid->ColumnVisible(frmLAERunManager::FirstLiner + i), i < c.liners) << i;
        EXPECT_EQ(grid->ColumnCaption(frmLAERunManager::FirstLiner).toStdString(), c.firstLiner);
        EXPECT_FALSE(grid->ColumnVisible(frmLAERunManager::Cas));
        EXPECT_FALSE(grid->ColumnVisible(frmLAERunManager::ParentCas));
        EXPECT_FALSE(AnalysisState::Get().runAborted);
        // Never run: Start enabled as "&Start KRUVASK", Next disabled, no status shown.
        EXPECT_TRUE(Button(page, "cmd_StartVASK")->isEnabled());
        EXPECT_EQ(Button(page, "cmd_StartVASK")->text(), QStringLiteral("&Start KRUVASK"));
        EXPECT_FALSE(Button(page, "Next_Button")->isEnabled());
        // Rows joins a row's cells with " | ", so an empty status makes the row start with a
        // space, while a status such as "Completed" starts with its first letter.
        EXPECT_EQ(Rows(page).value(0).left(1), QStringLiteral(" "));
        // Unloading and settling before the next case makes the next Open build a new page rather
        // than reuse this one.
        page->Unload();
        Settle();
    }
}

// Ctrl+F4 would close an ordinary MDI child. The page must still be registered afterwards, and its
// frame has neither a close button nor a system menu.
TEST_F(RunManager, AFrameWithoutCloseButtonOrCloseShortcut)
{
    AddConstituent(71432, QStringLiteral("Benzene"), QStringLiteral("MCL"), 0.005);
    frmLAERunManager* page = Open();
    auto* frame = qobject_cast<QMdiSubWindow*>(page->FrameWindow());
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(frame->systemMenu(), nullptr);
    QTest::keyClick(frame, Qt::Key_F4, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_NE(Forms::Find(QStringLiteral("frmLAERunManager")), nullptr);
    EXPECT_EQ(page->HelpContextId(), 114);
}

TEST_F(RunManager, ButtonsFollowWhatEarlierRunsLeft)
{
    AddConstituent(71432, QStringLiteral("Benzene"), QStringLiteral("MCL"), 0.005);
    AddConstituent(75014, QStringLiteral("Vinyl chloride"), QStringLiteral("MCL"), 0.002);
    // Recording the inputs now makes the result files written below match them, so arrival reads
    // them as completed runs rather than asking for a rerun.
    Analysis::SnapshotRunInputs();
    // Protective without liner, and not protective without liner but with the single liner.
    for (const auto& [name, mcl] : {std::pair{"71432_SINL.sat", 0.001}, {"75014_SINL.sat", 0.01},
                                    {"75014_SICL.sat", 0.001}})
        ASSERT_TRUE(TextFile::WriteLines(RunFile(QString::fromLatin1(name)), RunsFixture::SatLines(mcl, 1, 1, 1)));

    frmLAERunManager* page = Open();
    EXPECT_EQ(Rows(page), QStringList({"Completed | Protective | Protective | Protective",
                                       "Completed | Not Protective | Protective | Protective"}));
    EXPECT_FALSE(Button(page, "cmd_StartVASK")->isEnabled());
    EXPECT_EQ(Button(page, "cmd_StartVASK")->text(), QStringLiteral("&Start KRUVASK"));
    EXPECT_TRUE(Button(page, "Next_Button")->isEnabled());
    EXPECT_EQ(Results(), QStringList({"71432 0 MCL 0.001 Yes", "75014 0 MCL 0.01 No", "75014 1 MCL 0.001 Yes"}));
    EXPECT_EQ(Grid(page)->CellStyle(1, frmLAERunManager::FirstLiner), QStringLiteral("Not Protective"));
    EXPECT_EQ(Grid(page)->CellStyle(1, frmLAERunManager::FirstLiner + 1), QStringLiteral("Protective"));
    // The Index column is one-based: row 1 shows "2".
    EXPECT_EQ(Grid(page)->CellText(1, frmLAERunManager::Index), QStringLiteral("2"));
    page->Unload();
    Settle();

    // A site change since the last run: every row needs a rerun.
    ASSERT_TRUE(Db::Exec(QStringLiteral("UPDATE [LocationParameters] SET [ent_value] = 2600 WHERE [ID] = 8 AND "
                                        "[WMU_Type] = 'SI'")));
    page = Open();
    EXPECT_EQ(Rows(page), QStringList({"Rerun Req'd |  |  | ", "Rerun Req'd |  |  | "}));
    EXPECT_TRUE(Button(page, "cmd_StartVASK")->isEnabled());
    EXPECT_EQ(Button(page, "cmd_StartVASK")->text(), QStringLiteral("&Rerun KRUVASK"));
    EXPECT_FALSE(Button(page, "Next_Button")->isEnabled());
    EXPECT_TRUE(Results().isEmpty());
}

// An existing row (benzene, 0.5, No) stands for old results that a failed rebuild must leave
// alone. Each pass installs one refusing trigger: one stops the old rows from being deleted, one
// stops daughter rows, and one refuses only vinyl chloride's parent row, after benzene's could
// already have gone in. The same single old row remaining in every case shows the rebuild is kept
// or dropped as a whole.
TEST_F(RunManager, ResultsTablesThatCannotBeRebuiltLeaveTheRunsNotCompleted)
{
    AddConstituent(71432, QStringLiteral("Benzene"), QStringLiteral("MCL"), 0.005);
    AddConstituent(75014, QStringLiteral("Vinyl chloride"), QStringLiteral("MCL"), 0.002);
    ASSERT_TRUE(Analysis::SnapshotRunInputs());
    for (const auto& [name, mcl] :
         {std::pair{"71432_SINL.sat", 0.001}, {"75014_SINL.sat", 0.001}, {"75014_71432_SINL.sat", 0.001}})
        ASSERT_TRUE(TextFile::WriteLines(RunFile(QString::fromLatin1(name)), RunsFixture::SatLines(mcl, 1, 1, 1)));
    ASSERT_TRUE(Db::Exec(QStringLiteral("INSERT INTO [Parent Results] ([CAS], [Liner], [Standard], [result], "
                                        "[Protective]) VALUES (71432, 0, 'MCL', 0.5, 'No')")));
    for (const char* refused : {"BEFORE DELETE ON [Parent Results]", "BEFORE INSERT ON [Daughter Results]",
                                "BEFORE INSERT ON [Parent Results] WHEN NEW.[CAS] = 75014"}) {
        SCOPED_TRACE(refused);
        ASSERT_TRUE(Db::Exec(
            QStringLiteral("CREATE TRIGGER [Refused] %1 BEGIN SELECT RAISE(ABORT, 'disk is full'); END").arg(refused)));
        // A daughter is added only for the Daughter Results trigger, since without one nothing
        // would be inserted into that table.
        if (QString::fromLatin1(refused).contains("Daughter"))
            AddDaughter(75014, 71432, QStringLiteral("Vinyl chloride"), QStringLiteral("MCL"), 0.002);
        // The queued answer closes the error box that the arrival shows.
        MessageBox::Testing::QueueAnswer(MessageBox::Answer::Ok);
        frmLAERunManager* page = Open();
        ASSERT_EQ(MessageBox::Testing::ShownBoxes().size(), 1);
        EXPECT_TRUE(MessageBox::Testing::ShownBoxes().first().text.startsWith(
            "The results tables could not be rebuilt in the analysis database; the runs are marked Not Completed."));
        MessageBox::Testing::Clear();
        for (const QString& row : Rows(page))
            EXPECT_EQ(row, QStringLiteral("Not Completed |  |  | "));
        EXPECT_TRUE(AnalysisState::Get().runAborted) << "the output summary must not process these tables";
        EXPECT_EQ(Results(), QStringList({"71432 0 MCL 0.5 No"})) << "the tables are as they were";
        EXPECT_FALSE(Button(page, "cmd_StartVASK")->isEnabled());
        EXPECT_TRUE(Button(page, "Next_Button")->isEnabled());
        page->Unload();
        Settle();
        // Each pass creates a trigger with the same name, so it must be dropped first. Clearing
        // LocDChems removes the daughter added for that pass.
        ASSERT_TRUE(Db::Exec(QStringLiteral("DROP TRIGGER [Refused]")));
        ASSERT_TRUE(Db::Exec(QStringLiteral("DELETE FROM [LocDChems]")));
    }
}

// The model run itself succeeds, so its verdicts still appear in the liner cells. Only the status
// says "Not Completed", and nothing is kept in the results table.
TEST_F(RunManager, AStartWhoseResultsCannotBeStoredLeavesItsRunsNotCompleted)
{
    AddConstituent(71432, QStringLiteral("Benzene"), QStringLiteral("MCL"), 0.005);
    Fake({FakeRun("71432_SINL", 0, "1.0E-03")});
    frmLAERunManager* page = Open();
    ASSERT_TRUE(Db::Exec(QStringLiteral(
        "CREATE TRIGGER [Refused] BEFORE INSERT ON [Parent Results] BEGIN SELECT RAISE(ABORT, 'disk is full'); END")));
    MessageBox::Testing::QueueAnswer(MessageBox::Answer::Ok);
    page->cmd_StartVASK_Click();
    EXPECT_EQ(RunsMade(), QStringList({"71432_SINL"}));
    ASSERT_EQ(MessageBox::Testing::ShownBoxes().size(), 1);
    EXPECT_TRUE(MessageBox::Testing::ShownBoxes().first().text.startsWith(
        "The model results could not be stored in the analysis database; the runs are marked Not Completed."));
    // The box includes SQLite's error text from the trigger.
    EXPECT_TRUE(MessageBox::Testing::ShownBoxes().first().text.contains("disk is full"));
    EXPECT_EQ(Rows(page), QStringList({"Not Completed | Protective | Protective | Protective"}));
    EXPECT_TRUE(AnalysisState::Get().runAborted);
    EXPECT_TRUE(Results().isEmpty());
    EXPECT_TRUE(Button(page, "Next_Button")->isEnabled());
}

// The snapshot of inputs is taken before any run. When it fails, no run starts, the row stays
// blank, Start stays available, and no partial snapshot is left behind.
TEST_F(RunManager, AStartWhoseInputsCannotBeRecordedRunsNothing)
{
    AddConstituent(71432, QStringLiteral("Benzene"), QStringLiteral("MCL"), 0.005);
    Fake({FakeRun("71432_SINL", 0, "1.0E-03")});
    frmLAERunManager* page = Open();
    ASSERT_TRUE(Db::Exec(QStringLiteral("CREATE TRIGGER [Refused] BEFORE INSERT ON [Snapshot of LocChems] "
                                        "BEGIN SELECT RAISE(ABORT, 'disk is full'); END")));
    MessageBox::Testing::QueueAnswer(MessageBox::Answer::Ok);
    page->cmd_StartVASK_Click();
    EXPECT_TRUE(RunsMade().isEmpty());
    ASSERT_EQ(MessageBox::Testing::ShownBoxes().size(), 1);
    EXPECT_TRUE(MessageBox::Testing::ShownBoxes().first().text.startsWith(
        "The run inputs could not be recorded in the analysis database; no run was started."));
    EXPECT_EQ(Rows(page), QStringList({" |  |  | "}));
    EXPECT_TRUE(Button(page, "cmd_StartVASK")->isEnabled());
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM [Snapshot of LocChems]")).toInt(), 0);
}

TEST_F(RunManager, ASiteFileThatCannotBeWrittenStopsTheStart)
{
    AddConstituent(71432, QStringLiteral("Benzene"), QStringLiteral("MCL"), 0.005);
    Fake({FakeRun("71432_SINL", 0, "1.0E-03")});
    // A folder in the site file's place: no file can be written there.
    const auto block = [] {
        QFile::remove(RunFile(QStringLiteral("SISITE.DAT")));
        return QDir().mkpath(RunFile(QStringLiteral("SISITE.DAT")));
    };
    // In the second pass, arrival has already written a good site file before the block. The Start
    // still fails, so the Start writes the site files itself rather than relying on the arrival's
    // copy. In the first pass, the arrival's failed write shows no box, since exactly one box is
    // counted after the Start.
    for (const bool beforeArrival : {true, false}) {
        SCOPED_TRACE(beforeArrival ? "blocked before the arrival" : "blocked after it");
        if (beforeArrival) {
            ASSERT_TRUE(block());
        }
        frmLAERunManager* page = Open();
        if (!beforeArrival) {
            ASSERT_TRUE(block());
        }
        MessageBox::Testing::QueueAnswer(MessageBox::Answer::Ok);
        page->cmd_StartVASK_Click();
        EXPECT_TRUE(RunsMade().isEmpty());
        ASSERT_EQ(MessageBox::Testing::ShownBoxes().size(), 1);
        EXPECT_TRUE(MessageBox::Testing::ShownBoxes().first().text.startsWith(
            "The model's site input files could not be written; no run was started."));
        EXPECT_TRUE(MessageBox::Testing::ShownBoxes().first().text.contains("SISITE.DAT"));
        EXPECT_EQ(Rows(page), QStringList({" |  |  | "}));
        EXPECT_TRUE(Button(page, "cmd_StartVASK")->isEnabled());
        EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM [Snapshot of LocChems]")).toInt(), 0);
        MessageBox::Testing::Clear();
        page->Unload();
        Settle();
        // Removing the folder lets the next pass, and later tests, write SISITE.DAT again.
        ASSERT_TRUE(QDir(RunFile(QStringLiteral("SISITE.DAT"))).removeRecursively());
    }
}

TEST_F(RunManager, AnInputFileThatCannotBeWrittenIsARunThatCannotStart)
{
    // A user-defined standard without its exposure duration: the input file cannot be written.
    ASSERT_TRUE(Db::Exec(QStringLiteral("INSERT INTO [LocChems] ([CAS], [ChemicalName], [ChemicalType], "
                                        "[Leachateconc], [Standard_Name], [Standard_Value]) "
                                        "VALUES (71432, 'Benzene', 'O', 1, 'User Defined', 0.005)")));
    // A leftover input file from an earlier run: the Start must not hand it to the model when the
    // new one cannot be written.
    ASSERT_TRUE(TextFile::WriteLines(RunFile(QStringLiteral("71432_SINL.in")), {"an earlier run's input"}));
    Fake({FakeRun("71432_SINL", 0, "1.0E-03"), FakeRun("71432_SICL", 0, "1.0E-03"),
          FakeRun("71432_SIGM", 0, "1.0E-03")});
    frmLAERunManager* page = Open();
    page->cmd_StartVASK_Click();
    EXPECT_TRUE(RunsMade().isEmpty()) << "the model never reads an earlier input file";
    EXPECT_EQ(Rows(page), QStringList({"Not Completed | N/A | N/A | N/A"}));
}

// The marker written into the status cell shows whether the grid was rebuilt. Activation signals
// for the same frame, including a null one in between, leave it. Switching to another child window
// and back clears it and rebuilds a single row.
TEST_F(RunManager, OnlyAChangeOfTheActiveChildWindowRebuilds)
{
    AddConstituent(71432, QStringLiteral("Benzene"), QStringLiteral("MCL"), 0.005);
    frmLAERunManager* page = Open();
    DataGrid* grid = Grid(page);
    grid->SetCellText(0, frmLAERunManager::RunStatus, QStringLiteral("marked"));
    QMdiArea* area = Forms::MdiArea();
    auto* frame = qobject_cast<QMdiSubWindow*>(page->FrameWindow());
    // The main window regaining the focus, or a message box closing.
    emit area->subWindowActivated(nullptr);
    emit area->subWindowActivated(frame);
    EXPECT_EQ(grid->CellText(0, frmLAERunManager::RunStatus), QStringLiteral("marked"));
    // Another child window and back: a new arrival.
    Forms::Show(QStringLiteral("TestOtherWindow"));
    area->setActiveSubWindow(frame);
    QApplication::processEvents();
    EXPECT_EQ(grid->CellText(0, frmLAERunManager::RunStatus), QString());
    EXPECT_EQ(grid->Rows(), 1);
}

// Traced: benzene at 0.001 is under 0.005, so only its no-liner run is made. Vinyl chloride at
// 0.002 equals its 0.002 standard, which is not protective, so the clay liner runs and passes at
// 0.001. Trichloroethylene's no-liner run exits with 3, giving N/A, and then clay (0.01, over
// 0.005) and membrane (0.0001) both run.
TEST_F(RunManager, StartRunsEachRowUpToItsFirstProtectiveLiner)
{
    RunsFixture::ResetState(QStringLiteral("LF"));
    AddConstituent(71432, QStringLiteral("Benzene"), QStringLiteral("MCL"), 0.005);
    AddConstituent(75014, QStringLiteral("Vinyl chloride"), QStringLiteral("MCL"), 0.002);
    AddConstituent(79016, QStringLiteral("Trichloroethylene"), QStringLiteral("MCL"), 0.005);
    Fake({FakeRun("71432_LFNL", 0, "1.0E-03"),
          // Equal to the standard is not protective.
          FakeRun("75014_LFNL", 0, "2.0E-03"), FakeRun("75014_LFCL", 0, "1.0E-03"),
          // A failed run keeps "N/A" and its row; the next liner still runs.
          FakeRun("79016_LFNL", 3, "1.0E-03"), FakeRun("79016_LFCL", 0, "1.0E-02"), FakeRun("79016_LFGM", 0, "1.0E-04")});
    frmLAERunManager* page = Open();
    page->cmd_StartVASK_Click();
    EXPECT_EQ(RunsMade(), QStringList({"71432_LFNL", "75014_LFNL", "75014_LFCL", "79016_LFNL", "79016_LFCL",
                                       "79016_LFGM"}));
    EXPECT_EQ(Rows(page), QStringList({"Completed | Protective | Protective | Protective",
                                       "Completed | Not Protective | Protective | Protective",
                                       "Not Completed | N/A | Not Protective | Protective"}));
    // A failed run is stored with result -1 and "N/A" rather than left out.
    EXPECT_EQ(Results(), QStringList({"71432 0 MCL 0.001 Yes", "75014 0 MCL 0.002 No", "75014 1 MCL 0.001 Yes",
                                      "79016 0 MCL -1 N/A", "79016 1 MCL 0.01 No", "79016 2 MCL 0.0001 Yes"}));
    EXPECT_EQ(Grid(page)->CellStyle(2, frmLAERunManager::FirstLiner), QStringLiteral("Not Protective"));
    EXPECT_EQ(Grid(page)->CellStyle(0, frmLAERunManager::FirstLiner + 2), QStringLiteral("Protective"));
    // The flag is set after this Start, which leaves a row "Not Completed".
    EXPECT_TRUE(AnalysisState::Get().runAborted);
    EXPECT_TRUE(QFile::exists(RunFile(QStringLiteral("71432_LFNL.in"))));
    EXPECT_FALSE(Button(page, "cmd_StartVASK")->isEnabled());
    EXPECT_TRUE(Button(page, "Next_Button")->isEnabled());
    EXPECT_TRUE(Button(page, "Previous_Button")->isEnabled());
    // chemTemp is left holding the last row's constituent name.
    EXPECT_EQ(page->chemTemp, QStringLiteral("Trichloroethylene"));
}

// A Start over many runs reads the input files' templates once per liner, and the site's
// values once, not again for every file.
TEST_F(RunManager, StartReadsTheInputTemplatesAndSiteValuesOnce)
{
    // A standard of 1.0E-9 makes no 1.0E-03 result protective, so every constituent runs all three
    // liners: 4 × 3 = 12 runs.
    RunsFixture::ResetState(QStringLiteral("LF"));
    const QList<int> cas = {71432, 75014, 79016, 67663};
    QStringList fake;
    for (const int c : cas) {
        AddConstituent(c, QStringLiteral("Constituent %1").arg(c), QStringLiteral("MCL"), 1.0E-9);
        for (const char* liner : {"NL", "CL", "GM"})
            fake << FakeRun(qPrintable(QStringLiteral("%1_LF%2").arg(c).arg(QLatin1String(liner))), 0, "1.0E-03");
    }
    Fake(fake);
    frmLAERunManager* page = Open();
    const QString templates = QStringLiteral("FROM [Model File Lines]");
    const QString controls = QStringLiteral("FROM [Infiltration Controls]");
    const QString distance = QStringLiteral("FROM [LocationParameters] WHERE [ID] = 7");
    // Counting starts after Open, so reads made during arrival are excluded and only the Start's
    // are counted.
    const StatementCount reads({templates, controls, distance});
    ASSERT_TRUE(reads.Tracing());
    page->cmd_StartVASK_Click();
    ASSERT_EQ(RunsMade().size(), 12);
    // Three template reads, one for each liner, against twelve input files written.
    EXPECT_EQ(reads.Count(templates), 3);
    EXPECT_EQ(reads.Count(distance), 1);
    // The Start's site files read the controls too.
    EXPECT_LE(reads.Count(controls), 4);
}

// The model runs the next input file while the page shows and stores the run before it:
// when a run's verdict reaches its cell, the next run's input file is already written,
// and a liner that a protective one spares is never written.
TEST_F(RunManager, TheNextRunStartsBeforeTheRunBeforeItIsShown)
{
    // Benzene is protective without liner, so its clay and membrane runs are spared. Vinyl
    // chloride at 0.01 is not, so its clay run follows.
    RunsFixture::ResetState(QStringLiteral("LF"));
    AddConstituent(71432, QStringLiteral("Benzene"), QStringLiteral("MCL"), 0.005);
    AddConstituent(75014, QStringLiteral("Vinyl chloride"), QStringLiteral("MCL"), 0.002);
    Fake({FakeRun("71432_LFNL", 0, "1.0E-03"), FakeRun("75014_LFNL", 0, "1.0E-02"), FakeRun("75014_LFCL", 0, "1.0E-03")});
    frmLAERunManager* page = Open();
    DataGrid* grid = Grid(page);
    QStringList seen;
    // Records, for each verdict that reaches a liner cell, which input files exist at that moment.
    // Cells before the liners, empty cells and the in-progress marker are skipped.
    QObject::connect(grid->model(), &QAbstractItemModel::dataChanged, grid, [&](const QModelIndex& at) {
        const QString text = at.data().toString();
        if (at.column() < frmLAERunManager::FirstLiner || text.isEmpty() || text == RunList::kCurrent)
            return;
        QStringList written;
        for (const char* name : {"71432_LFNL", "71432_LFCL", "75014_LFNL", "75014_LFCL", "75014_LFGM"})
            if (QFile::exists(RunFile(QString::fromLatin1(name) + QStringLiteral(".in"))))
                written << QString::fromLatin1(name);
        seen << QStringLiteral("%1/%2 %3: %4")
                    .arg(at.row())
                    .arg(at.column() - frmLAERunManager::FirstLiner)
                    .arg(text, written.join(QLatin1Char(' ')));
    });
    page->cmd_StartVASK_Click();
    // When benzene's first verdict appears, 75014_LFNL.in already exists, so the next run was
    // prepared first, while 71432_LFCL.in never appears. Spared liners of row 0 are reported too,
    // all before vinyl chloride's verdicts, and 75014_LFGM.in is never written.
    EXPECT_EQ(seen, QStringList({"0/0 Protective: 71432_LFNL 75014_LFNL",
                                 "0/1 Protective: 71432_LFNL 75014_LFNL",
                                 "0/2 Protective: 71432_LFNL 75014_LFNL",
                                 "1/0 Not Protective: 71432_LFNL 75014_LFNL 75014_LFCL",
                                 "1/1 Protective: 71432_LFNL 75014_LFNL 75014_LFCL",
                                 "1/2 Protective: 71432_LFNL 75014_LFNL 75014_LFCL"}));
    EXPECT_EQ(Rows(page), QStringList({"Completed | Protective | Protective | Protective",
                                       "Completed | Not Protective | Protective | Protective"}));
}

// Each run's input file is a new file, not the earlier one written over: another name for
// the earlier file keeps its text.
TEST_F(RunManager, AStartWritesEachInputFileAnew)
{
    AddConstituent(71432, QStringLiteral("Benzene"), QStringLiteral("MCL"), 0.005);
    Fake({FakeRun("71432_SINL", 0, "1.0E-03")});
    const QString input = RunFile(QStringLiteral("71432_SINL.in"));
    const QString other = RunFile(QStringLiteral("earlier.in"));
    ASSERT_TRUE(TextFile::WriteLines(input, {"an earlier run's input"}));
    // A hard link gives the same file data a second name. Writing the input in place would change
    // the text under both names, while a new file leaves "earlier.in" with the old text.
    ASSERT_EQ(::link(QFile::encodeName(input).constData(), QFile::encodeName(other).constData()), 0);
    frmLAERunManager* page = Open();
    page->cmd_StartVASK_Click();
    EXPECT_EQ(RunsMade(), QStringList({"71432_SINL"}));
    EXPECT_EQ(TextFile::ReadLines(other, kTestFileBytes), QStringList({"an earlier run's input"}));
    EXPECT_NE(TextFile::ReadLines(input, kTestFileBytes), QStringList({"an earlier run's input"}));
}

// Benzene passes. Vinyl chloride's unreadable no-liner result counts as neither protective nor a
// failed run, so its clay run follows. Trichloroethylene passes without liner. Chloroform's
// no-liner result file is missing, which shows one error box and an N/A cell, and its clay run
// still follows.
TEST_F(RunManager, AMissingOrUnreadableResultNeverPassesForProtective)
{
    AddConstituent(71432, QStringLiteral("Benzene"), QStringLiteral("MCL"), 0.005);
    AddConstituent(75014, QStringLiteral("Vinyl chloride"), QStringLiteral("MCL"), 0.002);
    AddConstituent(79016, QStringLiteral("Trichloroethylene"), QStringLiteral("MCL"), 0.005);
    AddConstituent(67663, QStringLiteral("Chloroform"), QStringLiteral("MCL"), 0.08);
    Fake({FakeRun("71432_SINL", 0, "1.0E-03"), FakeRun("75014_SINL", 0, "garbage"), FakeRun("75014_SICL", 0, "1.0E-03"),
          FakeRun("79016_SINL", 0, "1.0E-03"), FakeRun("67663_SINL", 0, "nofile"), FakeRun("67663_SICL", 0, "1.0E-03")});
    MessageBox::Testing::Enable([](const MessageBox::Testing::Shown& box) { FAIL() << box.text.toStdString(); });
    MessageBox::Testing::QueueAnswer(MessageBox::Answer::Ok);
    frmLAERunManager* page = Open();
    page->cmd_StartVASK_Click();
    ASSERT_EQ(MessageBox::Testing::ShownBoxes().size(), 1);
    EXPECT_EQ(MessageBox::Testing::ShownBoxes().at(0).text,
              QStringLiteral(" Error : The file ") + RunFile(QStringLiteral("67663_SINL.sat")) +
                  QStringLiteral(" is missing."));
    EXPECT_EQ(MessageBox::Testing::ShownBoxes().at(0).title, QStringLiteral("ZELK"));
    MessageBox::Testing::Disable();
    // The unreadable result in row 2 makes it and every later row "Not Completed".
    EXPECT_EQ(Rows(page), QStringList({"Completed | Protective | Protective | Protective",
                                       "Not Completed | Aborted or Invalid | Protective | Protective",
                                       "Not Completed | Protective | Protective | Protective",
                                       "Not Completed | N/A | Protective | Protective"}));
    EXPECT_EQ(Results(), QStringList({"71432 0 MCL 0.001 Yes", "75014 1 MCL 0.001 Yes", "79016 0 MCL 0.001 Yes",
                                      "67663 0 MCL -1 N/A", "67663 1 MCL 0.001 Yes"}));
    EXPECT_TRUE(AnalysisState::Get().runAborted);
}

TEST_F(RunManager, AllAvailableAndDaughterProducts)
{
    // Deleting first lets the three test chemicals be inserted whatever the table already holds.
    // Alpha gets an MCL and an ingestion non-cancer value, Beta gets none, and Gamma gets an MCL.
    // The DChemicals rows make Gamma a daughter of both Alpha and Beta.
    folder_.ExecuteSql(QStringLiteral(
        "DELETE FROM [Chemical Data] WHERE [CAS] IN (11111, 22222, 33333);\n"
        "INSERT INTO [Chemical Data] ([CAS], [ChemicalName], [MCL], [NC_Ingest_HBN]) VALUES (11111, 'Alpha', 0.1, 2.5);\n"
        "INSERT INTO [Chemical Data] ([CAS], [ChemicalName]) VALUES (22222, 'Beta');\n"
        "INSERT INTO [Chemical Data] ([CAS], [ChemicalName], [MCL]) VALUES (33333, 'Gamma', 0.5);\n"
        "INSERT INTO [DChemicals] VALUES (11111, 33333, 0.5);\n"
        "INSERT INTO [DChemicals] VALUES (22222, 33333, 0.5);\n"));
    // With "All Available", the standard value is left null, and the thresholds come from the
    // chemical's own data.
    AddConstituent(11111, QStringLiteral("Alpha"), QStringLiteral("All Available"), QVariant());
    AddConstituent(22222, QStringLiteral("Beta"), QStringLiteral("All Available"), QVariant());
    AddDaughter(33333, 11111, QStringLiteral("Gamma"), QStringLiteral("MCL"), 0.5);
    AddDaughter(33333, 22222, QStringLiteral("Gamma"), QStringLiteral("User Defined"), 0.001);
    // The three numbers after the MCL result are non-cancer, cancer and user values. Alpha without
    // liner passes MCL (0.01 < 0.1) but fails non-cancer (3 > 2.5), so its clay run follows. Gamma
    // under Beta uses the user value: 1.0E-03 equals its 0.001 standard, which is not protective,
    // and 1.0E-04 passes.
    Fake({// MCL yes, ingestion non-cancer no, then both yes.
          FakeRun("11111_SINL", 0, "1.0E-02", "3.0E+00 1.0E+00 1.0E+00"),
          FakeRun("11111_SICL", 0, "1.0E-02", "1.0E+00 1.0E+00 1.0E+00"),
          FakeRun("33333_11111_SINL", 0, "1.0E-01"),
          // No threshold at all: nothing to judge.
          FakeRun("22222_SINL", 0, "1.0E-02"), FakeRun("22222_SICL", 0, "1.0E-02"), FakeRun("22222_SIGM", 0, "1.0E-02"),
          FakeRun("33333_22222_SINL", 0, "1.0E-03", "1.0E+00 1.0E+00 1.0E-03"),
          FakeRun("33333_22222_SICL", 0, "1.0E-03", "1.0E+00 1.0E+00 1.0E-04")});
    frmLAERunManager* page = Open();
    DataGrid* grid = Grid(page);
    EXPECT_EQ(grid->CellText(0, frmLAERunManager::Type), QStringLiteral("Parent"));
    // A daughter row's type text starts with a space, and its hidden ParentCas cell holds the
    // parent's CAS.
    EXPECT_EQ(grid->CellText(1, frmLAERunManager::Type), QStringLiteral(" Daughter"));
    EXPECT_EQ(grid->CellText(1, frmLAERunManager::ParentCas), QStringLiteral("11111"));
    EXPECT_EQ(grid->CellText(3, frmLAERunManager::Index), QStringLiteral("4"));
    page->cmd_StartVASK_Click();
    EXPECT_EQ(RunsMade(), QStringList({"11111_SINL", "11111_SICL", "33333_11111_SINL", "22222_SINL", "22222_SICL",
                                       "22222_SIGM", "33333_22222_SINL", "33333_22222_SICL"}));
    // Beta has no threshold, so all three liners are "Aborted or Invalid" and its row is "Not
    // Completed". The daughter row after it is also "Not Completed" even though its verdicts are
    // all judged.
    EXPECT_EQ(Rows(page), QStringList({"Completed | Not Protective | Protective | Protective",
                                       "Completed | Protective | Protective | Protective",
                                       "Not Completed | Aborted or Invalid | Aborted or Invalid | Aborted or Invalid",
                                       "Not Completed | Not Protective | Protective | Protective"}));
    // Each judged threshold is a separate results row, and Beta stores nothing. Results(true)
    // names daughters as "daughter/parent".
    EXPECT_EQ(Results(), QStringList({"11111 0 MCL 0.01 Yes", "11111 0 HBN - Ingestion, NonCancer 3 No",
                                      "11111 1 MCL 0.01 Yes", "11111 1 HBN - Ingestion, NonCancer 1 Yes"}));
    // The daughter with "User Defined" equal to its standard is not protective.
    EXPECT_EQ(Results(true), QStringList({"33333/11111 0 MCL 0.1 Yes", "33333/22222 0 User Defined 0.001 No",
                                          "33333/22222 1 User Defined 0.0001 Yes"}));
    EXPECT_TRUE(AnalysisState::Get().runAborted);

    // The next arrival rebuilds the same verdicts and rows from the result files; only the
    // row without any threshold is left to run again.
    const QStringList parents = Results();
    const QStringList daughters = Results(true);
    // Switching to another window and back is a new arrival: the verdicts are rebuilt from the
    // result files on disk. Beta's row has no usable file and asks for a rerun, and the flag is
    // cleared.
    Forms::Show(QStringLiteral("TestOtherWindow"));
    Forms::MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(page->FrameWindow()));
    QApplication::processEvents();
    EXPECT_EQ(Rows(page), QStringList({"Completed | Not Protective | Protective | Protective",
                                       "Completed | Protective | Protective | Protective", "Rerun Req'd |  |  | ",
                                       "Completed | Not Protective | Protective | Protective"}));
    EXPECT_EQ(Results(), parents);
    EXPECT_EQ(Results(true), daughters);
    EXPECT_FALSE(AnalysisState::Get().runAborted);
}

TEST_F(RunManager, UserDefinedInfiltrationRunsOneLinerUnderUD)
{
    // The infiltration flag set to 1 gives one liner, with "UD" in the run names in place of
    // NL/CL/GM.
    RunsFixture::ResetState(QStringLiteral("SI"), 1);
    AddShippedConstituent(71432, 1, QStringLiteral("MCL"), 0.005);
    Fake({FakeRun("71432_SIUD", 0, "1.0E-02")});
    frmLAERunManager* page = Open();
    page->cmd_StartVASK_Click();
    EXPECT_EQ(RunsMade(), QStringList({"71432_SIUD"}));
    EXPECT_EQ(Rows(page), QStringList({"Completed | Not Protective"}));
    EXPECT_EQ(Results(), QStringList({"71432 0 MCL 0.01 No"}));
    // The constituent file carries the user's rate.
    bool ok = false;
    const QStringList input = TextFile::ReadLines(RunFile(QStringLiteral("71432_SIUD.in")), kTestFileBytes, &ok);
    ASSERT_TRUE(ok);
    // The rate sits right-aligned in a ten-character field starting at offset 15 of one input
    // line.
    EXPECT_TRUE(std::any_of(input.begin(), input.end(),
                            [](const QString& line) { return line.mid(15, 10) == QStringLiteral("      0.15"); }));
}

TEST_F(RunManager, CommandsAreDisabledWhileTheModelRuns)
{
    AddConstituent(71432, QStringLiteral("Benzene"), QStringLiteral("MCL"), 0.005);
    // The two-second run keeps the model busy long enough for the checks inside
    // WhenTheModelHasStarted.
    Fake({FakeRun("71432_SINL", 0, "1.0E-03", "1.0E+00 1.0E+00 1.0E+00", 2)});
    // A recent file entry makes at least one mnuMRUFile item visible, so the check on those items
    // has something to test.
    AppSettings::Get().recentFiles[0] = QStringLiteral("/tmp/a.zlk");
    main_->ShowRecentFiles();
    frmLAERunManager* page = Open();
    auto command = [this](const char* name) { return main_->Command(QString::fromLatin1(name)); };
    QStringList during;
    bool sawBusy = false;
    int startsDuring = 0;
    // Each command still enabled while the model runs is collected by name, and an empty list is
    // expected. Exit and Help must stay enabled, and the cursor must be the busy one.
    WhenTheModelHasStarted([&] {
        for (const char* name : {"mnuFileNew", "mnuFileOpen", "mnuFileClose", "mnuFileSave", "mnuFileSaveAs"})
            if (command(name)->isEnabled())
                during << QString::fromLatin1(name);
        for (const char* name : {"mnuEvaluation", "mnuOptions"})
            if (main_->findChild<QMenu*>(QString::fromLatin1(name))->menuAction()->isEnabled())
                during << QString::fromLatin1(name);
        if (main_->findChild<QToolBar*>(QStringLiteral("Toolbar1"))->isEnabled())
            during << QStringLiteral("Toolbar1");
        for (QAction* item : main_->findChildren<QAction*>(QStringLiteral("mnuMRUFile")))
            if (item->isVisible() && item->isEnabled())
                during << QStringLiteral("mnuMRUFile");
        if (!command("mnuFileExit")->isEnabled() || !main_->findChild<QMenu*>(QStringLiteral("mnuHelp"))->isEnabled())
            during << QStringLiteral("exit or help disabled");
        if (Button(page, "Previous_Button")->isEnabled() || Button(page, "cmd_StartVASK")->isEnabled())
            during << QStringLiteral("page buttons");
        sawBusy = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
        EXPECT_EQ(Grid(page)->CellText(0, frmLAERunManager::RunStatus), QStringLiteral("Running"));
        // Neither a second Start nor an arrival disturbs the runs under way.
        QFile::remove(RunFile(QStringLiteral("SISITE.DAT")));
        page->Activate();
        page->cmd_StartVASK_Click();
        startsDuring = RunsMade().size();
    });
    page->cmd_StartVASK_Click();
    EXPECT_TRUE(during.isEmpty()) << during.join(',').toStdString();
    EXPECT_TRUE(sawBusy);
    EXPECT_EQ(startsDuring, 1);
    EXPECT_FALSE(QFile::exists(RunFile(QStringLiteral("SISITE.DAT"))));
    EXPECT_EQ(RunsMade(), QStringList({"71432_SINL"}));
    EXPECT_EQ(Rows(page), QStringList({"Completed | Protective | Protective | Protective"}));
    for (const char* name : {"mnuFileNew", "mnuFileOpen", "mnuFileClose", "mnuFileSave", "mnuFileSaveAs"})
        EXPECT_TRUE(command(name)->isEnabled()) << name;
    EXPECT_TRUE(main_->findChild<QToolBar*>(QStringLiteral("Toolbar1"))->isEnabled());
    for (QAction* item : main_->findChildren<QAction*>(QStringLiteral("mnuMRUFile")))
        EXPECT_TRUE(!item->isVisible() || item->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(RunManager, ExitDuringRunsEndsTheModelAndCloses)
{
    AddConstituent(71432, QStringLiteral("Benzene"), QStringLiteral("MCL"), 0.005);
    AddConstituent(75014, QStringLiteral("Vinyl chloride"), QStringLiteral("MCL"), 0.002);
    Fake({FakeRun("71432_SINL", 0, "1.0E-03", "1.0E+00 1.0E+00 1.0E+00", 20)});
    frmLAERunManager* page = Open();
    QPointer<frmLAERunManager> guard(page);
    QElapsedTimer timer;
    timer.start();
    WhenTheModelHasStarted([this] { main_->Command(QStringLiteral("mnuFileExit"))->trigger(); });
    page->cmd_StartVASK_Click();
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_FALSE(main_->isVisible());
    // The remaining runs were abandoned, and Exit cleaned the run folder.
    EXPECT_EQ(RunsMade(), QStringList({"71432_SINL"}));
    EXPECT_FALSE(QFile::exists(RunFile(QStringLiteral("71432_SINL.in"))));
    EXPECT_TRUE(Results().isEmpty());
    EXPECT_TRUE(main_->Command(QStringLiteral("mnuFileNew"))->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    Settle();
    // The page is deleted only after Settle. The QPointer becomes null once that happens.
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(Forms::Find(QStringLiteral("frmLAERunManager")), nullptr);
}

TEST_F(RunManager, AStartVoidsEarlierResultsOfWhatItRuns)
{
    AddConstituent(71432, QStringLiteral("Benzene"), QStringLiteral("MCL"), 0.005);
    Analysis::SnapshotRunInputs();
    // A saved analysis whose line says protective without liner.
    const QString saved = folder_.File(QStringLiteral("a.zlk"));
    QStringList lines(12, QStringLiteral("header"));
    lines << QStringLiteral("71432_SINL.sat").leftJustified(40) + QStringLiteral("1.0000E-03   1.0000E+00   1.0000E+00");
    ASSERT_TRUE(TextFile::WriteLines(saved, lines));
    AnalysisState::Get().analysisFile.path = saved;
    AnalysisState::Get().analysisFile.untitled = false;
    AnalysisState::Get().analysisFile.savedResults = lines.mid(12);
    // Changing the leachate concentration after the snapshot makes benzene's row stale, so arrival
    // shows "Rerun Req'd" instead of the saved verdict.
    ASSERT_TRUE(Db::Exec(QStringLiteral("UPDATE [LocChems] SET [Leachateconc] = 2")));

    frmLAERunManager* page = Open();
    EXPECT_EQ(Rows(page), QStringList({"Rerun Req'd |  |  | "}));
    // The rerun fails: the older saved line must not come back as this run's result.
    Fake({FakeRun("71432_SINL", 3, "1.0E-03"), FakeRun("71432_SICL", 3, "1.0E-03"), FakeRun("71432_SIGM", 3, "1.0E-03")});
    page->cmd_StartVASK_Click();
    EXPECT_EQ(Rows(page), QStringList({"Not Completed | N/A | N/A | N/A"}));
    Forms::Show(QStringLiteral("TestOtherWindow"));
    Forms::MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(page->FrameWindow()));
    QApplication::processEvents();
    EXPECT_EQ(Rows(page), QStringList({"Rerun Req'd |  |  | "}));
    EXPECT_TRUE(Results().isEmpty());
    // Saving does not carry the voided line over either.
    ASSERT_TRUE(Analysis::SaveAnalysis(saved));
    bool ok = false;
    const QStringList after = TextFile::ReadLines(saved, kTestFileBytes, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(after.size(), 12) << after.join('|').toStdString();
}

TEST_F(RunManager, RealModelRunsAgreeWithTheirResultFiles)
{
    ASSERT_TRUE(QFile::remove(RunFile(QStringLiteral("KRUVASK_V2.EXE"))));
    ASSERT_TRUE(QFile::copy(TestProgramFolder::BuiltProgramFolder() + QStringLiteral("/Run/KRUVASK_V2.EXE"),
                            RunFile(QStringLiteral("KRUVASK_V2.EXE"))));
    RunsFixture::ResetState(QStringLiteral("LF"));
    const double benzeneMcl = Db::Scalar(QStringLiteral("SELECT [MCL] FROM [Chemical Data] WHERE [CAS] = 71432")).toDouble();
    AddShippedConstituent(71432, 0.5, QStringLiteral("MCL"), benzeneMcl);
    AddShippedConstituent(79016, 2.0, QStringLiteral("All Available"), QVariant());
    frmLAERunManager* page = Open();
    page->cmd_StartVASK_Click();

    DataGrid* grid = Grid(page);
    ASSERT_EQ(grid->Rows(), 2);
    const RunList::RunSetup setup = RunList::RunSetup::For(AnalysisState::Get());
    const QList<RunList::Constituent> constituents =
        RunList::LoadConstituents().value.value_or(QList<RunList::Constituent>());
    // Each row is checked liner by liner until the first protective verdict: the cell must match
    // Judge on that liner's own result file. Every later liner must show "Protective" without
    // being judged.
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(grid->CellText(row, frmLAERunManager::RunStatus), QStringLiteral("Completed"));
        const RunList::Constituent& c = constituents.at(row);
        const RunList::Thresholds thresholds = RunList::ThresholdsOf(c);
        bool protectiveBelow = false;
        for (int i = 0; i < 3; ++i) {
            const QString cell = grid->CellText(row, frmLAERunManager::FirstLiner + i);
            if (protectiveBelow) {
                EXPECT_EQ(cell, QStringLiteral("Protective"));
                continue;
            }
            // Each judged liner agrees with its own result file.
            const QString resultFile = RunFile(RunList::ResultFileName(c, setup, i));
            ASSERT_TRUE(QFile::exists(resultFile)) << i;
            const RunList::LinerVerdict verdict = RunList::Judge(c, thresholds, VASKRun::ReadSatResults(resultFile), i);
            EXPECT_EQ(cell, verdict.cellText) << i;
            EXPECT_FALSE(verdict.abortRow);
            protectiveBelow = verdict.protective;
        }
    }
    EXPECT_FALSE(AnalysisState::Get().runAborted);
    EXPECT_FALSE(Results().isEmpty());
}

} // namespace

namespace {

TEST_F(RunManagerFixture, Screenshot)
{
    // Runs only when ZELK_SHOTS names a folder for the images.
    if (qEnvironmentVariableIsEmpty("ZELK_SHOTS"))
        GTEST_SKIP();
    WindowLayout& layout = WindowLayout::Get();
    layout.formWidth[1] = 13000;
    layout.formHeight[1] = 8000;
    RunsFixture::ResetState(QStringLiteral("LF"));
    AddConstituent(71432, QStringLiteral("Benzene"), QStringLiteral("MCL"), 0.005);
    AddConstituent(75014, QStringLiteral("Vinyl chloride"), QStringLiteral("MCL"), 0.002);
    AddDaughter(75014, 71432, QStringLiteral("Vinyl chloride"), QStringLiteral("MCL"), 0.002);
    AddConstituent(79016, QStringLiteral("Trichloroethylene"), QStringLiteral("MCL"), 0.005);
    // Vinyl chloride's no-liner run lasts a second, so the 500 ms timer below fires while runs are
    // under way and the middle image shows the page during the Start.
    Fake({FakeRun("71432_LFNL", 0, "1.0E-03"), FakeRun("75014_LFNL", 0, "2.0E-03", "1.0E+00 1.0E+00 1.0E+00", 1),
          FakeRun("75014_LFCL", 0, "1.0E-03"), FakeRun("75014_71432_LFNL", 3, "1.0E-03"),
          FakeRun("75014_71432_LFCL", 0, "1.0E-04"), FakeRun("79016_LFNL", 0, "1.0E-01"), FakeRun("79016_LFCL", 0, "1.0E-01"),
          FakeRun("79016_LFGM", 0, "1.0E-01")});
    frmLAERunManager* page = Open();
    main_->grab().save(qEnvironmentVariable("ZELK_SHOTS") + QStringLiteral("/runs-arrival.png"));
    QTimer::singleShot(500, [this] {
        main_->grab().save(qEnvironmentVariable("ZELK_SHOTS") + QStringLiteral("/runs-during.png"));
    });
    page->cmd_StartVASK_Click();
    main_->grab().save(qEnvironmentVariable("ZELK_SHOTS") + QStringLiteral("/runs-after.png"));
}

} // namespace

namespace {

// From the toxicity standard page through the input summary and the run manager to the
// output summary, every step by its button.
TEST_F(RunManager, AWalkFromTheStandardsToTheOutputSummary)
{
    // Tier 2 with a surface impoundment and benzene at its shipped MCL. The no-liner result of
    // 0.01 is not protective, and 1.0E-05 with the clay liner is.
    RunsFixture::ResetState(QStringLiteral("SI"));
    AnalysisState::Get().currentTier = QStringLiteral("Tier 2");
    AddShippedConstituent(71432, 1, QStringLiteral("MCL"),
                          Db::Scalar(QStringLiteral("SELECT [MCL] FROM [Chemical Data] WHERE [CAS] = 71432")));
    Fake({FakeRun("71432_SINL", 0, "1.0E-02"), FakeRun("71432_SICL", 0, "1.0E-05")});
    // Each step clicks an enabled button on a registered form, then lets events and deferred
    // deletions finish. An ASSERT inside this lambda ends only the click, not the whole test.
    auto click = [](const char* form, const char* button) {
        ChildForm* page = Forms::Find(QString::fromLatin1(form));
        ASSERT_NE(page, nullptr) << form;
        QPushButton* b = page->findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        ASSERT_TRUE(b->isEnabled()) << form << " " << button;
        b->click();
        QApplication::processEvents();
        Settle();
    };
    ASSERT_NE(Forms::Show(QStringLiteral("frmLAEToxStds3")), nullptr);
    click("frmLAEToxStds3", "NextButton");
    click("frmLAEInSum", "NextButton");
    ChildForm* manager = Forms::Find(QStringLiteral("frmLAERunManager"));
    ASSERT_NE(manager, nullptr);
    // The first arrival from the input summary shows one row that has never run.
    EXPECT_EQ(Rows(manager), QStringList({" |  |  | "}));
    // Going back and forward again must leave the run manager usable and its Start enabled.
    click("frmLAERunManager", "Previous_Button");
    click("frmLAEInSum", "NextButton");
    click("frmLAERunManager", "cmd_StartVASK");
    manager = Forms::Find(QStringLiteral("frmLAERunManager"));
    EXPECT_EQ(Rows(manager), QStringList({"Completed | Not Protective | Protective | Protective"}));
    // Next closes the run manager and opens the output summary, whose results tables hold both
    // judged liners.
    click("frmLAERunManager", "Next_Button");
    EXPECT_EQ(Forms::Find(QStringLiteral("frmLAERunManager")), nullptr);
    EXPECT_NE(Forms::Find(QStringLiteral("frmLAEOutSum")), nullptr);
    EXPECT_EQ(Results(), QStringList({"71432 0 MCL 0.01 No", "71432 1 MCL 1e-05 Yes"}));
}

} // namespace
