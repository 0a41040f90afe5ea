/*
 * Drives the Tier 1 summary and details result pages against seeded constituents and checks what
 * they show and store. Each test fills SelChems and the unit type through Select before showing a
 * form. It then reads grids, labels and AnalysisState, where the summary leaves both
 * recommendations for the final form. Navigation tests click Next, Back and Details and call
 * Settle, so that forms closed or opened by a click are gone or present before Forms::Find looks.
 * Read failures come from UnreadableRows, and MessageBox answers are queued before the form that
 * asks is shown.
 */
#include "Tier1Fixture.h"

#include "core/Database.h"
#include "platform/DataGrid.h"
#include "platform/MessageBox.h"
#include "platform/TabStrip.h"
#include "support/UnreadableRows.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace {

using MessageBox::Answer;

// Label colours are set through the palette, so the WindowText role is what the tests compare.
QColor TextColour(const QLabel* label)
{
    return label->palette().color(QPalette::WindowText);
}

// Collects every cell of one row, columns 0 to Cols()-1, so a whole row can be checked in one
// expectation.
QStringList Row(const DataGrid* grid, int row)
{
    QStringList cells;
    for (int col = 0; col < grid->Cols(); ++col)
        cells.append(grid->CellText(row, col));
    return cells;
}

class ResultsPages : public Tier1PageTest {
protected:
    // selChems is spliced into the INSERT as raw SQL, so callers pass whole parenthesised value
    // tuples separated by commas.
    void Select(int wmuTypeIndex, const QString& code, const QString& selChems)
    {
        AnalysisState::Get().wmuTypeIndex = wmuTypeIndex;
        AnalysisState::Get().wmuTypeCode = code;
        Sql("INSERT INTO [SelChems] VALUES " + selChems + ";\n");
    }
    QPushButton* Button(const char* form, const char* name) { return Child<QPushButton>(form, name); }
};

TEST_F(ResultsPages, SummaryShowsRanksStylesAndStoresBothResults)
{
    // Benzene 60: above every MCL threshold (50) and HBN threshold (20);
    // Arsenic 0.5: single liner for MCL, no HBN; Cadmium 0.1: single liner MCL, no liner HBN.
    Select(0, "LF", "(71432, '71-43-2', 'Benzene', 60), (7440382, '7440-38-2', ' Arsenic', 0.5), "
                    "(7440439, '7440-43-9', 'Cadmium', 0.1)");
    Forms::Show("frmNEOutSum");
    auto* mcl = Child<DataGrid>("frmNEOutSum", "MCLGrid");
    auto* hbn = Child<DataGrid>("frmNEOutSum", "HBNGrid");
    ASSERT_EQ(mcl->Rows(), 3);
    // Arsenic was inserted with a leading blank, yet its name cell shows none.
    EXPECT_EQ(Row(mcl, 0), QStringList({"71-43-2", "Benzene", "Composite Liner Not Protective*"}));
    EXPECT_EQ(Row(mcl, 1), QStringList({"7440-38-2", "Arsenic", "Single Liner"}));
    EXPECT_EQ(Row(hbn, 1), QStringList({"7440-38-2", "Arsenic", "HBN Not Available"}));
    EXPECT_EQ(Row(hbn, 2), QStringList({"7440-43-9", "Cadmium", "No Liner"}));
    // CellStyle gives the name of the style a cell was drawn with; an HBN cell with no value has
    // none, the empty string.
    EXPECT_EQ(mcl->CellStyle(0, 2), "Not Protective");
    EXPECT_EQ(mcl->CellStyle(1, 2), "Protective");
    EXPECT_EQ(hbn->CellStyle(1, 2), "");
    // The Protective style shows as green text.
    EXPECT_EQ(mcl->item(1, 2)->foreground().color(), QColor(0, 128, 0));

    auto* lblMcl = Child<QLabel>("frmNEOutSum", "lblMCL");
    // Benzene is not protected even by a composite liner, so the overall MCL label shows that
    // result in red, and the explanatory label is visible.
    EXPECT_EQ(lblMcl->text(), "Composite Liner Not Protective*");
    EXPECT_EQ(TextColour(lblMcl), QColor(255, 0, 0));
    EXPECT_FALSE(Child<QLabel>("frmNEOutSum", "lblMCLNotProtective")->isHidden());
    EXPECT_EQ(AnalysisState::Get().tier1MclRecommendation, "Composite Liner Not Protective*");
    // Both recommendations reach AnalysisState as the summary loads, before any button is pressed.
    EXPECT_EQ(AnalysisState::Get().tier1HbnRecommendation, "Composite Liner Not Protective*");
}

TEST_F(ResultsPages, SummaryOverallColoursAndNotApplicable)
{
    // Arsenic 0.5 needs a single liner (MCL) and has no HBN thresholds; Cadmium 0.01 needs none.
    Select(0, "LF", "(7440382, '7440-38-2', 'Arsenic', 0.5), (7440439, '7440-43-9', 'Cadmium', 0.01)");
    // With every HBN threshold cleared, no constituent has an HBN result, which the summary
    // reports as Not Applicable in black with the not-protective note hidden.
    Sql("UPDATE [LCTV] SET HBNLCTV = NULL;\n");
    Forms::Show("frmNEOutSum");
    auto* lblMcl = Child<QLabel>("frmNEOutSum", "lblMCL");
    auto* lblHbn = Child<QLabel>("frmNEOutSum", "lblHBN");
    EXPECT_EQ(lblMcl->text(), "Single Liner");
    // A Single Liner overall result is blue, while a protective grid cell is green.
    EXPECT_EQ(TextColour(lblMcl), QColor(0, 0, 255));
    EXPECT_TRUE(Child<QLabel>("frmNEOutSum", "lblMCLNotProtective")->isHidden());
    EXPECT_EQ(lblHbn->text(), "Not Applicable");
    EXPECT_EQ(TextColour(lblHbn), QColor(0, 0, 0));
    EXPECT_TRUE(Child<QLabel>("frmNEOutSum", "lblHBNNotProtective")->isHidden());
    EXPECT_EQ(AnalysisState::Get().tier1HbnRecommendation, "Not Applicable");
}

TEST_F(ResultsPages, SummaryNavigation)
{
    Select(0, "LF", "(7440382, '7440-38-2', 'Arsenic', 0.05)");
    Forms::Show("frmNEOutSum");
    auto* tabs = Child<TabStrip>("frmNEOutSum", "SSTab1");
    auto* next = Button("frmNEOutSum", "NextButton");
    // Next moves from tab 0 to tab 1 and there becomes the Recommendation button; Back restores
    // the plain caption, and choosing tab 1 directly sets the same caption a click does.
    EXPECT_EQ(tabs->CurrentTab(), 0);
    next->click();
    EXPECT_EQ(tabs->CurrentTab(), 1);
    EXPECT_EQ(next->text(), "&Recommendation >>");
    Button("frmNEOutSum", "BackButton")->click();
    EXPECT_EQ(tabs->CurrentTab(), 0);
    EXPECT_EQ(next->text(), "&Next >>");
    tabs->SetCurrentTab(1);
    EXPECT_EQ(next->text(), "&Recommendation >>");

    // Details swaps forms: the summary unloads and the details page opens, and Forms::Find sees
    // both changes only after Settle.
    Button("frmNEOutSum", "DetailsButton")->click();
    Settle();
    ASSERT_NE(Forms::Find("frmNEOutDetails"), nullptr);
    EXPECT_EQ(Forms::Find("frmNEOutSum"), nullptr);
    // The details page's own Details button leads back to the summary, which opens again on tab 0.
    Button("frmNEOutDetails", "DetailsButton")->click();
    Settle();
    ASSERT_NE(Forms::Find("frmNEOutSum"), nullptr);
    next = Button("frmNEOutSum", "NextButton");
    // From tab 0 the first click reaches the HBN tab, and the second, now Recommendation, opens
    // the final form and records the summary as the form to return to.
    next->click();
    next->click();
    Settle();
    EXPECT_EQ(AnalysisState::Get().returnFormName, "frmNEOutSum");
    EXPECT_EQ(AnalysisState::Get().currentTier, "Tier 1");
    EXPECT_NE(Forms::Find("frmFinal"), nullptr);
    EXPECT_EQ(Forms::Find("frmNEOutSum"), nullptr);

    // Back from the final screen: the HBN tab, one step from the recommendation.
    Button("frmFinal", "btnBack")->click();
    Settle();
    ASSERT_NE(Forms::Find("frmNEOutSum"), nullptr);
    EXPECT_EQ(Child<TabStrip>("frmNEOutSum", "SSTab1")->CurrentTab(), 1);
    EXPECT_EQ(Button("frmNEOutSum", "NextButton")->text(), "&Recommendation >>");
}

TEST_F(ResultsPages, DetailsRowsPerLinerWithMarkedRows)
{
    // Benzene 5: threshold 5 equals it on the single liner; its composite-liner HBN is capped.
    // Cadmium has no MCL in the constituent table: marked MCL rows, DAF Null shows N/A for a metal.
    Select(0, "LF", "(71432, '71-43-2', 'Benzene', 5), (7440439, '7440-43-9', 'Cadmium', 0.1), "
                    "(999, '0-99-9', 'Nowhere', 1)");
    Forms::Show("frmNEOutDetails");
    auto* tabs = Child<TabStrip>("frmNEOutDetails", "SSTab1");
    EXPECT_TRUE(tabs->TabEnabled(1));
    EXPECT_TRUE(tabs->TabEnabled(2));
    // Three liner tabs, each with one MCL grid and one HBN grid named by index; index 0 belongs to
    // the first tab.
    DataGrid* mcl[3];
    DataGrid* hbn[3];
    for (int i = 0; i < 3; ++i) {
        mcl[i] = Child<DataGrid>("frmNEOutDetails", QStringLiteral("MCLGrid(%1)").arg(i));
        hbn[i] = Child<DataGrid>("frmNEOutDetails", QStringLiteral("HBNGrid(%1)").arg(i));
        ASSERT_NE(mcl[i], nullptr);
        EXPECT_EQ(mcl[i]->Rows(), 2) << "a constituent without thresholds has no row";
        EXPECT_EQ(hbn[i]->accessibleName(), "Results Based on HBN");
    }
    // In both rows the fourth number is the first times the third: 0.005 × 100 = 0.5, below
    // Benzene's 5, gives No; 0.005 × 1000 = 5, equal to it, gives Yes.
    EXPECT_EQ(Row(mcl[0], 0), QStringList({"71-43-2", "Benzene", "0.005", "5", "100", "0.5", "No"}));
    EXPECT_EQ(Row(mcl[1], 0), QStringList({"71-43-2", "Benzene", "0.005", "5", "1000", "5", "Yes"}));
    EXPECT_EQ(mcl[1]->CellStyle(0, 6), "Yes");
    EXPECT_EQ(mcl[0]->CellStyle(0, 6), "No");
    // The capped composite-liner HBN values show as asterisks, and the last column names the
    // pathway the HBN came from.
    EXPECT_EQ(Row(hbn[2], 0),
              QStringList({"71-43-2", "Benzene", "0.1", "5", "*", "*", "Yes", "Inhalation Non-cancer"}));
    // Cadmium's missing MCL shows as an asterisk, and the factor column shows N/A for it.
    EXPECT_EQ(Row(mcl[2], 1), QStringList({"7440-43-9", "Cadmium", "*", "0.1", "N/A", "*", "Yes"}));
    EXPECT_EQ(Row(hbn[0], 1),
              QStringList({"7440-43-9", "Cadmium", "0.02", "0.1", "5", "0.1", "Yes", "Ingestion Non-cancer"}));
    // Compared whole, the doubled blanks included, because the asterisks above refer to this text.
    EXPECT_EQ(Child<QLineEdit>("frmNEOutDetails", "txtDaughterWarn")->text(),
              "* Some LCTVs may be capped.  Details are given in Tier1 Report.  See User's Guide or Help for more "
              "information.");

    // Next walks tabs 0 to 2 and becomes Recommendation on the last one; Back from tab 2 gives tab
    // 1 and the plain caption again.
    auto* next = Button("frmNEOutDetails", "NextButton");
    EXPECT_EQ(next->text(), "&Next >>");
    next->click();
    next->click();
    EXPECT_EQ(tabs->CurrentTab(), 2);
    EXPECT_EQ(next->text(), "&Recommendation >>");
    Button("frmNEOutDetails", "BackButton")->click();
    EXPECT_EQ(tabs->CurrentTab(), 1);
    EXPECT_EQ(next->text(), "&Next >>");
}

TEST_F(ResultsPages, LandApplicationDetailsUseOneTabAndGoStraightOn)
{
    Select(3, "LAU", "(71432, '71-43-2', 'Benzene', 0.6)");
    Forms::Show("frmNEOutDetails");
    auto* tabs = Child<TabStrip>("frmNEOutDetails", "SSTab1");
    // A land application unit, index 3 with code LAU, uses only tab 0: the other two tabs are
    // disabled and their grids stay empty, so Next starts as Recommendation.
    EXPECT_FALSE(tabs->TabEnabled(1));
    EXPECT_FALSE(tabs->TabEnabled(2));
    EXPECT_EQ(Child<DataGrid>("frmNEOutDetails", "MCLGrid(0)")->Rows(), 1);
    EXPECT_EQ(Child<DataGrid>("frmNEOutDetails", "MCLGrid(1)")->Rows(), 0);
    auto* next = Button("frmNEOutDetails", "NextButton");
    EXPECT_EQ(next->text(), "&Recommendation >>");
    next->click();
    Settle();
    // The details page is recorded as the return form, so btnBack on the final form reopens it on
    // its first tab.
    EXPECT_EQ(AnalysisState::Get().returnFormName, "frmNEOutDetails");
    ASSERT_NE(Forms::Find("frmFinal"), nullptr);

    // Back from the final screen: the details page of a land application unit on its first tab.
    Button("frmFinal", "btnBack")->click();
    Settle();
    EXPECT_EQ(Forms::Find("frmFinal"), nullptr);
    ASSERT_NE(Forms::Find("frmNEOutDetails"), nullptr);
    EXPECT_EQ(Child<TabStrip>("frmNEOutDetails", "SSTab1")->CurrentTab(), 0);
    EXPECT_EQ(Button("frmNEOutDetails", "NextButton")->text(), "&Recommendation >>");
}

TEST_F(ResultsPages, AnAnalysisThatCannotBeReadGivesNoResult)
{
    // Benzene needs a single liner and Arsenic a composite one (MCL): without Arsenic the
    // recommendation would be too weak.
    Select(0, "LF", "(71432, '71-43-2', 'Benzene', 1), (7440382, '7440-38-2', 'Arsenic', 2)");
    // summaryFails tells whether the summary reads the broken column at all; the details page
    // reads all three columns, so it fails in every case.
    const struct {
        const char* what;
        const char* table;
        const char* column;
        bool summaryFails;
    } cases[] = {
        {"Arsenic's concentration", "SelChems", "Leachateconc", true},
        {"Arsenic's thresholds, read after Benzene's", "LCTV", "MCLLCTV", true},
        {"Arsenic's standards (details only)", "Chemical Data", "MCL", false},
    };
    // True only when exactly one box was shown and it opens with the unreadable-database text;
    // whatever follows the blank line is not compared.
    const auto unreadable = [] {
        const auto& shown = MessageBox::Testing::ShownBoxes();
        return shown.size() == 1 && shown.first().text.startsWith(
                                        "The Tier 1 evaluation could not be made: the analysis database could not "
                                        "be read.\r\n\r\n");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // SelChems names its CAS column CASNumber and the other tables name it CAS, so the filter
        // picks Arsenic's rows, 7440382, in every case.
        const QString cas = QString::fromLatin1(c.table) == "SelChems" ? "[CASNumber]" : "[CAS]";
        // The rows stay unreadable until broken goes out of scope at the end of each pass, after
        // both forms have been checked.
        UnreadableRows broken(c.table, c.column, cas + " = 7440382");
        // A stale result from an earlier evaluation, so the failing case can show that it is
        // replaced by N/A.
        AnalysisState::Get().tier1MclRecommendation = "Single Liner";
        MessageBox::Testing::Clear();
        // Ok is queued only when a box is expected, since a summary that reads everything shows
        // none.
        if (c.summaryFails)
            MessageBox::Testing::QueueAnswer(Answer::Ok);
        Forms::Show("frmNEOutSum");
        if (c.summaryFails) {
            EXPECT_TRUE(unreadable());
            EXPECT_EQ(Child<DataGrid>("frmNEOutSum", "MCLGrid")->Rows(), 0);
            EXPECT_EQ(Child<DataGrid>("frmNEOutSum", "HBNGrid")->Rows(), 0);
            for (const char* label : {"lblMCL", "lblHBN"})
                EXPECT_EQ(Child<QLabel>("frmNEOutSum", label)->text(), "N/A") << label;
            EXPECT_EQ(AnalysisState::Get().tier1MclRecommendation, "N/A") << "no result of an earlier evaluation stays";
            EXPECT_EQ(AnalysisState::Get().tier1HbnRecommendation, "N/A");
        } else {
            // Unreadable standards do not stop the summary, which still gives the full result with
            // Arsenic counted.
            EXPECT_EQ(Child<QLabel>("frmNEOutSum", "lblMCL")->text(), "Composite Liner");
        }
        Forms::Unload("frmNEOutSum");

        MessageBox::Testing::Clear();
        MessageBox::Testing::QueueAnswer(Answer::Ok);
        Forms::Show("frmNEOutDetails");
        EXPECT_TRUE(unreadable());
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Child<DataGrid>("frmNEOutDetails", QStringLiteral("MCLGrid(%1)").arg(i))->Rows(), 0);
            EXPECT_EQ(Child<DataGrid>("frmNEOutDetails", QStringLiteral("HBNGrid(%1)").arg(i))->Rows(), 0);
        }
        Forms::Unload("frmNEOutDetails");
        // Settle lets both unloads finish before the next case shows the forms again.
        Settle();
    }
    MessageBox::Testing::Clear();
    // After the last case every row is readable again, so the summary shows no box and Arsenic's
    // composite-liner need decides the result.
    Forms::Show("frmNEOutSum");
    EXPECT_TRUE(MessageBox::Testing::ShownBoxes().isEmpty());
    EXPECT_EQ(Child<QLabel>("frmNEOutSum", "lblMCL")->text(), "Composite Liner") << "read whole, Arsenic counts";
}

// One user's road through the whole wizard in the real main window.
TEST_F(ResultsPages, WalkThroughTheWholeWizard)
{
    // Each page is driven through its own controls, and Settle after each Next lets the old form
    // close and the new one open before the following Child lookup.
    ASSERT_NE(Forms::Show("frmNEWMUType"), nullptr);
    Child<QRadioButton>("frmNEWMUType", "optLF")->click();
    Child<DataGrid>("frmNEWMUType", "FacInfoGrid")->EditCell(0, 1, "North Landfill");
    Child<QPushButton>("frmNEWMUType", "NextButton")->click();
    Settle();

    auto* master = Child<QListWidget>("frmNEChemList", "lstMaster");
    ASSERT_NE(master, nullptr);
    // Typing in the name box selects the first match, which cmdAdd adds; the CAS text then selects
    // Arsenic, and a double click on that entry adds it too.
    Child<QLineEdit>("frmNEChemList", "txtChemical")->setText("benz");
    Child<QPushButton>("frmNEChemList", "cmdAdd")->click();
    Child<QLineEdit>("frmNEChemList", "txtCAS")->setText("7440-38");
    emit master->itemDoubleClicked(master->selectedItems().first());
    Child<QPushButton>("frmNEChemList", "NextButton")->click();
    Settle();

    auto* conc = Child<DataGrid>("frmNEConc", "ChemGrid");
    ASSERT_NE(conc, nullptr);
    ASSERT_EQ(conc->Rows(), 2);
    conc->EditCell(0, 2, "1");   // Benzene: single liner for both
    conc->EditCell(1, 2, "2");   // Arsenic: composite liner for MCL, no HBN thresholds
    Child<QPushButton>("frmNEConc", "NextButton")->click();
    Settle();

    ASSERT_NE(Forms::Find("frmNEOutSum"), nullptr);
    EXPECT_EQ(Child<QLabel>("frmNEOutSum", "lblMCL")->text(), "Composite Liner");
    EXPECT_EQ(Child<QLabel>("frmNEOutSum", "lblHBN")->text(), "Single Liner");
    Child<QPushButton>("frmNEOutSum", "DetailsButton")->click();
    Settle();
    // Two clicks reach the last tab, where Next has become Recommendation, and the third opens the
    // final form.
    for (int i = 0; i < 3; ++i)
        Child<QPushButton>("frmNEOutDetails", "NextButton")->click();
    Settle();

    ASSERT_NE(Forms::Find("frmFinal"), nullptr);
    auto* recommendation = Child<QLabel>("frmFinal", "lblNatRec");
    // Here the final form shows the MCL result, Composite Liner, in green.
    EXPECT_EQ(recommendation->text(), "Composite Liner");
    EXPECT_EQ(TextColour(recommendation), QColor(0, 128, 0));
    EXPECT_EQ(Forms::Find("frmFinal")->Caption(), "Tier 1 Evaluation Summary");
    // Walking the wizard edits the analysis, so the file is marked modified and the typed facility
    // name and concentration are in the database.
    EXPECT_TRUE(AnalysisState::Get().analysisFile.modified);
    EXPECT_EQ(Db::Scalar("Select Value from [Facility] where Facility_Info='Facility Name'").toString(),
              "North Landfill");
    EXPECT_EQ(Db::Scalar("Select Leachateconc from [SelChems] where CASNumber=7440382").toDouble(), 2.0);

    // Back to the composite-liner tab of the details page.
    Child<QPushButton>("frmFinal", "btnBack")->click();
    Settle();
    ASSERT_NE(Forms::Find("frmNEOutDetails"), nullptr);
    // The details page was the return form, left on its last tab, so Back reopens it there with
    // the Recommendation caption.
    EXPECT_EQ(Child<TabStrip>("frmNEOutDetails", "SSTab1")->CurrentTab(), 2);
    EXPECT_EQ(Child<QPushButton>("frmNEOutDetails", "NextButton")->text(), "&Recommendation >>");
}

} // namespace
