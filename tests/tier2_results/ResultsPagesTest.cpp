/*
 * GUI tests of the tier-2 output summary (frmLAEOutSum), the per-liner details (frmLAEOutDetails),
 * and the way both lead to and return from the final screen (frmFinal). The fixture builds a
 * program folder from the shipped tables plus kResultsFixture, opens the main window and sets the
 * analysis to Tier 2 with WMU type "LF". Tests show forms through Forms, find widgets by object
 * name and click them. After each click they let events settle, then compare grid texts and
 * styles, label texts and colours, AnalysisState fields, and database counts.
 */
#include "tier2_results/ResultsFixture.h"

#include "core/AnalysisState.h"
#include "platform/DataGrid.h"
#include "platform/Forms.h"
#include "platform/MessageBox.h"
#include "platform/TabStrip.h"
#include "support/MainWindowFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

class ResultsPages : public MainWindowFixture {
protected:
    // The folder is created before OpenMainWindow so the window works on this database. The state
    // fields are set afterwards, so each test starts at Tier 2 with WMU index 0, "LF".
    void SetUp() override
    {
        folder_ = TestProgramFolder::WithShippedTables(QString::fromUtf8(kResultsFixture));
        OpenMainWindow();
        AnalysisState& state = AnalysisState::Get();
        state.currentTier = "Tier 2";
        state.wmuTypeIndex = 0;
        state.wmuTypeCode = "LF";
    }
    // The base TearDown runs first, so the windows go while the folder they use still exists.
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        folder_.reset();
    }

    // Returns null both when the form is not loaded and when it has no child of that name and
    // type. Click dereferences the result directly, so the form must be showing.
    template <typename T> static T* Child(const char* form, const char* name)
    {
        ChildForm* page = Forms::Find(form);
        return page ? page->findChild<T*>(name) : nullptr;
    }
    // Settle after the click processes the form loads and unloads the click queued before the next
    // check looks for forms.
    static void Click(const char* form, const char* button)
    {
        Child<QPushButton>(form, button)->click();
        Settle();
    }
    // Reads one column's cell texts from top to bottom.
    static QStringList Column(const DataGrid* grid, int col)
    {
        QStringList texts;
        for (int row = 0; row < grid->Rows(); ++row)
            texts << grid->CellText(row, col);
        return texts;
    }
    void Sql(const QString& script) { folder_->ExecuteSql(script); }

    std::unique_ptr<TestProgramFolder> folder_;
};

// Tests compare this against green (0,128,0), red (255,0,0) or the application's default
// WindowText.
QColor TextColour(const QLabel* label)
{
    return label->palette().color(QPalette::WindowText);
}

// The fixture gives four summary rows: the two parents, then the daughter once for each parent.
// The overall label takes the highest protective text: {No Liner, Single Liner, No Liner, Single
// Liner} ranks Single Liner highest, shown in green with the warning hidden.
TEST_F(ResultsPages, SummaryListsEveryConstituentAndStoresTheRecommendation)
{
    ChildForm* page = Forms::Show("frmLAEOutSum");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Caption(), "Tier 2 Output - Output Summary (25)");
    EXPECT_EQ(page->HelpContextId(), 116);
    auto* grid = Child<DataGrid>("frmLAEOutSum", "SummaryGrid");
    EXPECT_EQ(grid->accessibleName(), "Tier 2 Output - Output Summary (25)");
    EXPECT_EQ(Column(grid, 0), QStringList({"71-43-2", "7440-38-2", "108-88-3", "108-88-3"}));
    EXPECT_EQ(Column(grid, 1), QStringList({" Parent A ", "Parent B", "Daughter ", "Daughter "}));
    EXPECT_EQ(Column(grid, 2), QStringList({"No Liner", "Single Liner", "No Liner", "Single Liner"}));
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(grid->CellStyle(row, 2), "Protective") << row;
    auto* result = Child<QLabel>("frmLAEOutSum", "lblMCL");
    EXPECT_EQ(result->text(), "Single Liner");
    EXPECT_EQ(TextColour(result), QColor(0, 128, 0));
    EXPECT_TRUE(Child<QLabel>("frmLAEOutSum", "lblNotProtective")->isHidden());
    EXPECT_EQ(AnalysisState::Get().tier2Recommendation, "Single Liner");
    // The load stored the post-processed columns, and the user changed nothing.
    EXPECT_EQ(Db::Scalar("Select count(*) from [Parent Results] where DAF is not null").toInt(), 3);
    EXPECT_FALSE(AnalysisState::Get().analysisFile.modified);

    // Typing changes no cell.
    grid->setFocus();
    // Typing alone and typing after F2 both leave the cell as it was, which shows the grid is
    // read-only.
    grid->setCurrentCell(1, 2);
    QTest::keyClicks(grid, "x1");
    QTest::keyClick(grid, Qt::Key_F2);
    QTest::keyClicks(grid, "x1");
    EXPECT_EQ(grid->CellText(1, 2), "Single Liner");
}

// CAS 50000 fails on all three liners and gives "Composite Liner Not Protective*". CAS 50328 has
// only a failed no-liner run and gives "Not Completed". The two new parents land at rows 2 and 3,
// ahead of the daughter rows. Not protective outranks not completed, so the label turns red and
// the warning shows under the grid.
TEST_F(ResultsPages, SummaryShowsTheWarningAndUnjudgedConstituents)
{
    // A constituent that no liner protects, and one whose no-liner run failed.
    Sql("INSERT INTO [Chemical Data] ([CAS], [MCL]) VALUES (50000, 0.001), (50328, 0.001);\n"
        "INSERT INTO [LocChems] ([CAS], [ChemicalName], [Leachateconc], [Standard_Name]) VALUES "
        "(50000, 'Nothing protects', 1, 'MCL'), (50328, 'Failed', 1, 'MCL');\n"
        "INSERT INTO [Parent Results] ([CAS], [Liner], [Standard], [result], [Protective]) VALUES "
        "(50000, 0, 'MCL', 1, 'No'), (50000, 1, 'MCL', 0.5, 'No'), (50000, 2, 'MCL', 0.1, 'No'), "
        "(50328, 0, 'MCL', -1, 'N/A');\n");
    Forms::Show("frmLAEOutSum");
    auto* grid = Child<DataGrid>("frmLAEOutSum", "SummaryGrid");
    ASSERT_EQ(grid->Rows(), 6);
    EXPECT_EQ(grid->CellText(2, 0), "50-00-0");
    EXPECT_EQ(grid->CellText(2, 2), "Composite Liner Not Protective*");
    EXPECT_EQ(grid->CellStyle(2, 2), "Not Protective");
    EXPECT_EQ(grid->CellText(3, 2), "Not Completed");
    EXPECT_EQ(grid->CellStyle(3, 2), "");
    auto* result = Child<QLabel>("frmLAEOutSum", "lblMCL");
    EXPECT_EQ(result->text(), "Composite Liner Not Protective*");
    EXPECT_EQ(TextColour(result), QColor(255, 0, 0));
    auto* warning = Child<QLabel>("frmLAEOutSum", "lblNotProtective");
    EXPECT_FALSE(warning->isHidden());
    EXPECT_LT(grid->geometry().bottom(), warning->geometry().top());
    EXPECT_EQ(AnalysisState::Get().tier2Recommendation, "Composite Liner Not Protective*");
    // The form is unloaded and settled so the next Show rebuilds it from the edited tables rather
    // than reusing the old grid.
    Forms::Unload("frmLAEOutSum");
    Settle();

    // Without the not-protective constituent the failed run leaves the analysis not completed.
    Sql("DELETE FROM [LocChems] WHERE CAS = 50000;\n");
    Forms::Show("frmLAEOutSum");
    result = Child<QLabel>("frmLAEOutSum", "lblMCL");
    EXPECT_EQ(result->text(), "Not Completed");
    EXPECT_EQ(TextColour(result), QApplication::palette().color(QPalette::WindowText));
    EXPECT_TRUE(Child<QLabel>("frmLAEOutSum", "lblNotProtective")->isHidden());
    EXPECT_EQ(AnalysisState::Get().tier2Recommendation, "Not Completed");
}

// With runAborted every constituent shows "Not Completed" and no post-processed column is written.
TEST_F(ResultsPages, SummaryAfterAbortedRunsOrAFailingDatabase)
{
    AnalysisState::Get().runAborted = true;
    Forms::Show("frmLAEOutSum");
    auto* grid = Child<DataGrid>("frmLAEOutSum", "SummaryGrid");
    EXPECT_EQ(Column(grid, 2), QStringList(4, "Not Completed"));
    EXPECT_EQ(Child<QLabel>("frmLAEOutSum", "lblMCL")->text(), "Not Completed");
    EXPECT_EQ(Db::Scalar("Select count(*) from [Parent Results] where DAF is not null").toInt(), 0);
    Forms::Unload("frmLAEOutSum");
    Settle();

    AnalysisState::Get().runAborted = false;
    // The trigger makes every UPDATE on Parent Results fail. Post-processing therefore fails, and
    // the test expects exactly one message box carrying the database error. The queued Ok answers
    // that box, and the recommendation falls back to "Not Completed".
    Sql("CREATE TRIGGER [refuse] BEFORE UPDATE ON [Parent Results] BEGIN SELECT RAISE(ABORT, 'disk is full'); END;");
    MessageBox::Testing::QueueAnswer(MessageBox::Answer::Ok);
    Forms::Show("frmLAEOutSum");
    ASSERT_EQ(MessageBox::Testing::ShownBoxes().size(), 1);
    EXPECT_TRUE(MessageBox::Testing::ShownBoxes().at(0).text.contains("disk is full"));
    EXPECT_EQ(Child<QLabel>("frmLAEOutSum", "lblMCL")->text(), "Not Completed");
    EXPECT_EQ(AnalysisState::Get().tier2Recommendation, "Not Completed");
}

TEST_F(ResultsPages, SummaryHeadersAndNavigation)
{
    // Layout sizes are set before Show so the page opens at that size. ResizeTwips later shrinks
    // it to 8000 by 6000, which narrows the recommendation column until its title wraps onto two
    // header lines.
    WindowLayout::Get().formWidth[1] = 16000;
    WindowLayout::Get().formHeight[1] = 9000;
    ChildForm* page = Forms::Show("frmLAEOutSum");
    auto* grid = Child<DataGrid>("frmLAEOutSum", "SummaryGrid");
    const int wide = grid->horizontalHeader()->height();
    page->ResizeTwips(8000, 6000);
    EXPECT_GT(grid->horizontalHeader()->height(), wide) << "a narrow recommendation column takes two header lines";

    // DetailsButton swaps pages: the summary unloads as the details load, and the details' own
    // DetailsButton brings the summary back.
    Click("frmLAEOutSum", "DetailsButton");
    EXPECT_EQ(Forms::Find("frmLAEOutSum"), nullptr);
    ASSERT_NE(Forms::Find("frmLAEOutDetails"), nullptr);
    Click("frmLAEOutDetails", "DetailsButton");
    ASSERT_NE(Forms::Find("frmLAEOutSum"), nullptr);
    AnalysisState::Get().currentTier = "Tier 2";
    // Next records the summary as the form to return to and opens the final screen, whose
    // lblNatRec shows the stored recommendation.
    Click("frmLAEOutSum", "NextButton");
    EXPECT_EQ(AnalysisState::Get().returnFormName, "frmLAEOutSum");
    EXPECT_EQ(AnalysisState::Get().currentTier, "Tier 2");
    ASSERT_NE(Forms::Find("frmFinal"), nullptr);
    EXPECT_EQ(Child<QLabel>("frmFinal", "lblNatRec")->text(), "Single Liner");

    // The final screen's Previous reloads the summary with the same grid and recommendation.
    Click("frmFinal", "btnBack");
    ASSERT_NE(Forms::Find("frmLAEOutSum"), nullptr);
    EXPECT_EQ(Child<DataGrid>("frmLAEOutSum", "SummaryGrid")->Rows(), 4);
    EXPECT_EQ(Child<QLabel>("frmLAEOutSum", "lblMCL")->text(), "Single Liner");
}

// Each case sets infiltration mode and WMU type before showing the details. "LF" in mode 0 has
// three enabled tabs. "LAU" keeps the three captions but disables tabs 1 and 2. Mode 1 has a
// single user-defined tab and empty captions for the rest. With only tab 0 usable, Next already
// reads "&Recommendation >>".
TEST_F(ResultsPages, DetailsModes)
{
    const struct {
        int infiltrationMode;
        int wmuTypeIndex;
        const char* wmuTypeCode;
        QStringList captions;
        bool tabsEnabled;
        const char* next;
    } cases[] = {
        {0, 0, "LF", {"Results - No Liner (26)", "Results - Single Liner (27)", "Results - Composite Liner (28)"},
         true, "&Next >>"},
        {0, 3, "LAU", {"Results - No Liner (26)", "Results - Single Liner (27)", "Results - Composite Liner (28)"},
         false, "&Recommendation >>"},
        {1, 1, "SI", {"Results - User-Defined Liner (28)", "", ""}, false, "&Recommendation >>"},
    };
    for (const auto& c : cases) {
        AnalysisState& state = AnalysisState::Get();
        state.infiltrationMode = c.infiltrationMode;
        state.wmuTypeIndex = c.wmuTypeIndex;
        state.wmuTypeCode = c.wmuTypeCode;
        ChildForm* page = Forms::Show("frmLAEOutDetails");
        EXPECT_EQ(page->HelpContextId(), 117);
        auto* tabs = Child<TabStrip>("frmLAEOutDetails", "SSTab1");
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(tabs->TabCaption(i), c.captions.at(i)) << c.wmuTypeCode;
        EXPECT_EQ(tabs->TabEnabled(1), c.tabsEnabled);
        EXPECT_EQ(tabs->TabEnabled(2), c.tabsEnabled);
        EXPECT_EQ(Child<DataGrid>("frmLAEOutDetails", "ResultsGrid(0)")->accessibleName(), c.captions.at(0));
        EXPECT_EQ(Child<QPushButton>("frmLAEOutDetails", "NextButton")->text(), c.next);
        // With tabs 1 and 2 off, Next goes straight to the final screen. Previous from there
        // returns to tab 0, and Back on tab 0 goes to the summary.
        if (!c.tabsEnabled) {
            // Next leads straight to the final screen; the final screen's Previous comes back to tab 0.
            Click("frmLAEOutDetails", "NextButton");
            EXPECT_EQ(state.returnFormName, "frmLAEOutDetails");
            Click("frmFinal", "btnBack");
            ASSERT_NE(Forms::Find("frmLAEOutDetails"), nullptr);
            EXPECT_EQ(Child<TabStrip>("frmLAEOutDetails", "SSTab1")->CurrentTab(), 0);
            EXPECT_EQ(Child<QPushButton>("frmLAEOutDetails", "NextButton")->text(), "&Recommendation >>");
            Click("frmLAEOutDetails", "BackButton");
            EXPECT_NE(Forms::Find("frmLAEOutSum"), nullptr);
        }
        // Unloading every form between cases makes the next Show build the details afresh under
        // the new state.
        Forms::UnloadAllChildren();
        Settle();
    }
}

// Next steps through the tabs and relabels itself "&Recommendation >>" on the last one. Back steps
// back and restores "&Next >>". A direct click on a tab sets the same caption as stepping there.
TEST_F(ResultsPages, DetailsWalkThroughTheTabs)
{
    Forms::Show("frmLAEOutDetails");
    auto* tabs = Child<TabStrip>("frmLAEOutDetails", "SSTab1");
    auto* next = Child<QPushButton>("frmLAEOutDetails", "NextButton");
    EXPECT_EQ(tabs->CurrentTab(), 0);
    next->click();
    EXPECT_EQ(tabs->CurrentTab(), 1);
    EXPECT_EQ(next->text(), "&Next >>");
    next->click();
    EXPECT_EQ(tabs->CurrentTab(), 2);
    EXPECT_EQ(next->text(), "&Recommendation >>");
    Child<QPushButton>("frmLAEOutDetails", "BackButton")->click();
    EXPECT_EQ(tabs->CurrentTab(), 1);
    EXPECT_EQ(next->text(), "&Next >>");
    // A click on a tab sets the caption as Next does.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(2).center());
    EXPECT_EQ(tabs->CurrentTab(), 2);
    EXPECT_EQ(next->text(), "&Recommendation >>");
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(0).center());
    EXPECT_EQ(next->text(), "&Next >>");

    // "&Summary Results" from tab 2 goes to the summary, not to tab 1.
    tabs->SetCurrentTab(2);
    Click("frmLAEOutDetails", "DetailsButton");
    EXPECT_EQ(Forms::Find("frmLAEOutDetails"), nullptr);
    ASSERT_NE(Forms::Find("frmLAEOutSum"), nullptr);

    // On to the final screen from tab 2, and back to tab 2.
    Click("frmLAEOutSum", "DetailsButton");
    Child<TabStrip>("frmLAEOutDetails", "SSTab1")->SetCurrentTab(2);
    Click("frmLAEOutDetails", "NextButton");
    // The final screen remembers the details as the return form and, on Previous, restores the tab
    // that was open, here tab 2, with its caption.
    EXPECT_EQ(AnalysisState::Get().returnFormName, "frmLAEOutDetails");
    Click("frmFinal", "btnBack");
    EXPECT_EQ(Child<TabStrip>("frmLAEOutDetails", "SSTab1")->CurrentTab(), 2);
    EXPECT_EQ(Child<QPushButton>("frmLAEOutDetails", "NextButton")->text(), "&Recommendation >>");
    // Previous on tab 0 leads to the summary.
    Child<TabStrip>("frmLAEOutDetails", "SSTab1")->SetCurrentTab(0);
    Click("frmLAEOutDetails", "BackButton");
    EXPECT_NE(Forms::Find("frmLAEOutSum"), nullptr);
}

// Showing the summary first lets it write the post-processed columns the details grids display.
// The no-liner grid trims the stored names, unlike the summary. In the details grids, column 3 is
// DAF, 4 LCTV, 6 the standard value, 7 the result and 8 the protective text.
TEST_F(ResultsPages, DetailsGridsShowTheStoredResults)
{
    // The summary stores the post-processed columns the details show.
    Forms::Show("frmLAEOutSum");
    Click("frmLAEOutSum", "DetailsButton");
    auto* noLiner = Child<DataGrid>("frmLAEOutDetails", "ResultsGrid(0)");
    auto* single = Child<DataGrid>("frmLAEOutDetails", "ResultsGrid(1)");
    auto* composite = Child<DataGrid>("frmLAEOutDetails", "ResultsGrid(2)");
    ASSERT_EQ(noLiner->Rows(), 3);
    EXPECT_EQ(Column(noLiner, 1), QStringList({"Parent A", "Parent B", "Daughter"}));
    // Parent A: DAF 100, LCTV 2 after its caps, MCL 0.05, result 0.01.
    EXPECT_EQ(noLiner->CellText(0, 3), "100");
    EXPECT_EQ(noLiner->CellText(0, 4), "2");
    EXPECT_EQ(noLiner->CellText(0, 6), "0.05");
    EXPECT_EQ(noLiner->CellText(0, 7), "0.01");
    EXPECT_EQ(noLiner->CellStyle(0, 8), "Yes");
    EXPECT_EQ(noLiner->CellStyle(1, 8), "No");
    EXPECT_EQ(noLiner->CellStyle(0, 7), "");
    EXPECT_EQ(noLiner->item(0, 2)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(noLiner->item(0, 8)->textAlignment(), int(Qt::AlignCenter));
    EXPECT_EQ(noLiner->currentRow(), 0);
    // Parent A's failed single-liner run refers to its protective no-liner result.
    EXPECT_EQ(Column(single, 8), QStringList({"See No Liner Results", "Yes", "See No Liner Results", "Yes"}));
    EXPECT_EQ(single->CellText(0, 7), "-1");
    EXPECT_EQ(single->CellStyle(0, 8), "Yes");
    // Parent A's unreadable and missing composite results: empty exposure cells.
    EXPECT_EQ(Column(composite, 7).mid(0, 2), QStringList({"", ""}));
    EXPECT_EQ(Column(composite, 8),
              QStringList({"See No Liner Results", "See No Liner Results", "See Single Liner Results",
                           "See No Liner Results", "See Single Liner Results"}));

    // Typing changes no cell; an empty grid has no current row.
    noLiner->setFocus();
    QTest::keyClicks(noLiner, "7a");
    EXPECT_EQ(noLiner->CellText(0, 0), "71-43-2");
    Forms::UnloadAllChildren();
    Settle();
    // With both results tables emptied, the rebuilt grid has no rows and currentRow is -1, where a
    // filled grid starts at row 0.
    Sql("DELETE FROM [Parent Results];\nDELETE FROM [Daughter Results];\n");
    Forms::Show("frmLAEOutDetails");
    EXPECT_EQ(Child<DataGrid>("frmLAEOutDetails", "ResultsGrid(0)")->currentRow(), -1);
}

// A range of results copies to the clipboard as tab-separated lines under the titles, as
// a spreadsheet pastes it.
TEST_F(ResultsPages, DetailsCopyASelectedRangeWithTheColumnTitles)
{
    Forms::Show("frmLAEOutSum");
    Click("frmLAEOutSum", "DetailsButton");
    auto* grid = Child<DataGrid>("frmLAEOutDetails", "ResultsGrid(0)");
    ASSERT_GE(grid->Rows(), 2);
    grid->setFocus();
    const auto centre = [grid](int row, int col) { return grid->visualRect(grid->model()->index(row, col)).center(); };
    // Scrolling to the first cell keeps both click points inside the viewport.
    grid->scrollTo(grid->model()->index(0, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre(0, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, centre(1, 1));
    // Clearing the clipboard first means stale clipboard text cannot satisfy the comparison.
    QApplication::clipboard()->clear();
    QTest::keySequence(grid, QKeySequence::Copy);
    EXPECT_EQ(QApplication::clipboard()->text(), "CAS\tConstituent Name\n" + grid->CellText(0, 0) + "\t" +
                                                     grid->CellText(0, 1) + "\n" + grid->CellText(1, 0) + "\t" +
                                                     grid->CellText(1, 1) + "\n");
    EXPECT_EQ(grid->CellText(0, 1), "Parent A");
}

} // namespace
