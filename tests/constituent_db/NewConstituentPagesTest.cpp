/*
 * Drives the new-constituent forms through the main window. These are the identity dialog, the
 * data page with its physical and chemical grids and source drop-down, and the dialog for adding a
 * source. The fixture registers a ChemListStandIn under the list form's name before opening the
 * main window, so tests can watch the page hide and re-show the list and check what it writes into
 * chemGrid and lstMaster. Message boxes go through MessageBox::Testing: an answer must be queued
 * before any click that may raise a box, and the boxes shown are read back afterwards. Each test
 * starts from a freshly built program folder.
 */
#include "constituent_db/NewConstituentRules.h"
#include "constituent_db/frmNewChem2.h"
#include "constituent_db/frmSelSource.h"
#include "constituent_db/ChemListStandIn.h"
#include "core/AnalysisState.h"
#include "core/Database.h"
#include "platform/DataGrid.h"
#include "platform/Forms.h"
#include "platform/GridDropDown.h"
#include "platform/GridFit.h"
#include "platform/MessageBox.h"
#include "support/MainWindowFixture.h"
#include "support/TestProgramFolder.h"
#include "support/UnreadableRows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

using MessageBox::Answer;
namespace Boxes = MessageBox::Testing;

namespace {

// Shipped sources by their drop-down position.
constexpr int kCrc = 2;
// Position 9 is the source with reference number 8 ("Drinking-water MCL"), and position 10 is
// reference 9 ("Toxicity assessments"), because a position is one above its source's reference
// number.
constexpr int kMcl = 9;
constexpr int kToxicity = 10;

class NewConstituent : public MainWindowFixture {
protected:
    void SetUp() override
    {
        Forms::Register(QStringLiteral("frmLAEChemList"), [] { return new ChemListStandIn; });
        OpenMainWindow();
        list_ = qobject_cast<ChemListStandIn*>(Forms::Show(QStringLiteral("frmLAEChemList")));
        ASSERT_NE(list_, nullptr);
    }

    ChildForm* OpenIdentityCheck() { return Forms::Show(QStringLiteral("frmValidateConstituent")); }
    // Returns null when the form is not open; callers that dereference the result rely on the form
    // being open.
    template <typename T> T* Child(const char* form, const char* name)
    {
        ChildForm* window = Forms::Find(QString::fromLatin1(form));
        return window ? window->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    void Validate(const QString& cas, const QString& name)
    {
        Child<QLineEdit>("frmValidateConstituent", "txtCAS")->setText(cas);
        Child<QLineEdit>("frmValidateConstituent", "txtConstituentName")->setText(name);
        Child<QPushButton>("frmValidateConstituent", "cmdValidate")->click();
    }
    // page_ stays null when the identity check refuses the entry, because no data page is then
    // open.
    frmNewChem2* OpenDataPage(const QString& cas = "50000", const QString& name = "Testium")
    {
        OpenIdentityCheck();
        Validate(cas, name);
        page_ = Forms::Find<frmNewChem2>("frmNewChem2");
        return page_;
    }
    DataGrid* Physical() { return Child<DataGrid>("frmNewChem2", "NewChemGrid_Physical"); }
    DataGrid* Chemical() { return Child<DataGrid>("frmNewChem2", "NewChemGrid_Chemical"); }
    GridDropDown* Sources() { return Child<GridDropDown>("frmNewChem2", "selSourceDDown"); }

    // Sends the focus-in event straight to the grid, so no window needs to be active as it would
    // for setFocus.
    static void Focus(DataGrid* grid)
    {
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(grid, &in);
    }
    void ChooseSource(DataGrid* grid, int row, int position)
    {
        Focus(grid);
        ASSERT_TRUE(Sources()->Choose(grid, row, position));
    }
    // Types into the value cell as a user would; returns what the editor took.
    QString Type(DataGrid* grid, int row, const QString& keys)
    {
        // processEvents after each step lets the grid's delegate create and show its editor before
        // the test looks for it.
        grid->setCurrentCell(row, 1);
        QCoreApplication::processEvents();
        grid->editItem(grid->item(row, 1));
        QCoreApplication::processEvents();
        QLineEdit* editor = nullptr;
        // The last visible line edit in the viewport is the open editor; rows that cannot be
        // edited leave none, hence "<no editor>".
        for (QLineEdit* open : grid->viewport()->findChildren<QLineEdit*>())
            if (!open->isHidden())
                editor = open;
        if (!editor)
            return QStringLiteral("<no editor>");
        // Keys are typed one at a time, so anything that filters keystrokes would show in the
        // returned text.
        QTest::keyClicks(editor, keys);
        const QString typed = editor->text();
        // Ending the edit is where the row's value is checked, and a refusal there raises the box
        // whose answer the caller queued.
        grid->CommitPendingEdit();
        QCoreApplication::processEvents();
        return typed;
    }
    void Enter(DataGrid* grid, int row, const QString& value, int sourcePosition)
    {
        // EditCell returns false when the value is refused, as the paste check in the bounds test
        // shows.
        ASSERT_TRUE(grid->EditCell(row, 1, value));
        ChooseSource(grid, row, sourcePosition);
    }
    // Answers are queued in the order the boxes will appear, and all of them before the click that
    // raises them.
    void Add(std::initializer_list<Answer> answers = {})
    {
        for (Answer answer : answers)
            Boxes::QueueAnswer(answer);
        Child<QPushButton>("frmNewChem2", "cmdAdd")->click();
    }
    QString LastText() { return Boxes::ShownBoxes().isEmpty() ? QString() : Boxes::ShownBoxes().last().text; }
    QString LastTitle() { return Boxes::ShownBoxes().isEmpty() ? QString() : Boxes::ShownBoxes().last().title; }
    static int Count(const QString& sql) { return Db::Scalar(sql).toInt(); }
    bool ListShown() const { return list_ && list_->FrameWindow()->isVisible(); }

    TestProgramFolder folder_{TestProgramFolder::Database::Built};
    ChemListStandIn* list_ = nullptr;
    frmNewChem2* page_ = nullptr;
};

} // namespace

// ---- Identity check ----------------------------------------------------------------------

TEST_F(NewConstituent, IdentityCheckRefusesInOrder)
{
    // The text begins with a blank, and the test compares it exactly as written.
    const QString range = " The CASID should be between 50000 and 999999999";
    const struct {
        const char* cas;
        const char* name;
        QString message;
        const char* title;
        const char* casAfter;
        const char* focus;
    } cases[] = {
        {"", "", "Please enter a valid CASID", "Missing Data", "", "txtCAS"},
        {"49999", "X", range, "Allowable CASID", "", "txtCAS"},
        {"1000000000", "X", range, "Allowable CASID", "", "txtCAS"},
        {"99999999999", "X", range, "Allowable CASID", "", "txtCAS"},
        {"999999999", "X", "The CASID 999999-99-9 is not a valid CAS registry number.", "Allowable CASID",
         "999999999", "txtCAS"},
        {"71433", "", "The CASID 71-43-3 is not a valid CAS registry number.", "Allowable CASID", "71433", "txtCAS"},
        {"50000", "", "Please enter a valid name for the constituent", "Missing Data", "50000",
         "txtConstituentName"},
        {"0071432", "BENZENE",
         "A Constituent with CASID of 0071432 is already present in the database.\r\nPlease enter a new CASID.", "ZELK",
         "0071432", nullptr},
        {"50000", "BENZENE",
         "The constituent name you entered: BENZENE is already present in the database.\r\nPlease enter a name so "
         "that it is unique.",
         "ZELK", "50000", nullptr},
    };
    ChildForm* dialog = OpenIdentityCheck();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Caption(), "Enter New Constituent Data (20a)");
    for (const auto& c : cases) {
        // Boxes are cleared before each case so that ShownBoxes holds only the one box the case
        // raises.
        Boxes::Clear();
        Boxes::QueueAnswer(Answer::Ok);
        Validate(c.cas, c.name);
        ASSERT_EQ(Boxes::ShownBoxes().size(), 1) << c.cas;
        EXPECT_EQ(LastText(), c.message) << c.cas;
        EXPECT_EQ(LastTitle(), c.title) << c.cas;
        // Out-of-range refusals clear the CAS box; every later refusal leaves the text in place.
        EXPECT_EQ(Child<QLineEdit>("frmValidateConstituent", "txtCAS")->text(), c.casAfter) << c.cas;
        if (c.focus) {
            EXPECT_EQ(dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString(), c.focus) << c.cas;
        }
    }
    EXPECT_EQ(Forms::Find("frmValidateConstituent"), dialog) << "a refused entry keeps the dialog open";
    EXPECT_EQ(Forms::Find("frmNewChem2"), nullptr);
}

TEST_F(NewConstituent, CasBoxTakesDigitsOnlyTypedOrPasted)
{
    OpenIdentityCheck();
    auto* cas = Child<QLineEdit>("frmValidateConstituent", "txtCAS");
    // Only the digits reach the box; letters, hyphen, dot and blank are dropped key by key.
    QTest::keyClicks(cas, "12a-3. 4");
    EXPECT_EQ(cas->text(), "1234");
    QTest::keyClick(cas, Qt::Key_Backspace);
    EXPECT_EQ(cas->text(), "123");
    cas->clear();
    QApplication::clipboard()->setText("71-43-2");
    // A paste that holds any character other than a digit is refused as a whole, not filtered down
    // to its digits.
    cas->paste();
    EXPECT_EQ(cas->text(), "");

    QTest::keyClicks(cas, "49999");
    Boxes::QueueAnswer(Answer::Ok);
    // Return in the CAS box starts the same check as the Validate button.
    QTest::keyClick(cas, Qt::Key_Return);
    EXPECT_EQ(LastTitle(), "Allowable CASID") << "Enter is OK";
}

TEST_F(NewConstituent, AcceptedIdentityOpensTheDataPageAndHidesTheList)
{
    // Leading zeros reach the page as typed; blanks around the name do not.
    frmNewChem2* page = OpenDataPage("0050000", " Testium ");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Forms::Find("frmValidateConstituent"), nullptr);
    EXPECT_FALSE(ListShown());
    EXPECT_NE(Forms::Find("frmLAEChemList"), nullptr) << "the list stays loaded";
    EXPECT_EQ(page->Caption(), "Add New Constituent (20b) ");
    EXPECT_EQ(page->HelpContextId(), 110);
    EXPECT_EQ(page->currentGridName, "");
    // The CAS number is shown and written to the scratch row exactly as typed, leading zeros
    // included.
    EXPECT_EQ(Physical()->CellText(0, 1), "0050000");
    EXPECT_EQ(Physical()->CellText(1, 1), "Testium");
    EXPECT_EQ(Physical()->CellText(4, 0), "Log(Koc) (L/kg)");
    // The CAS row already holds a value, so its empty source cell is marked as missing from the
    // start.
    EXPECT_EQ(Physical()->CellStyle(0, 2), "Missing") << "a value without a source";
    EXPECT_EQ(Physical()->CellStyle(3, 0), "Parameter");
    for (int row = 2; row < Physical()->Rows(); ++row)
        EXPECT_EQ(Physical()->CellText(row, 1) + Physical()->CellText(row, 2), "") << row;
    EXPECT_EQ(Chemical()->Rows(), 9);
    EXPECT_EQ(Chemical()->CellText(8, 0), "RfC (mg/m3)");
    EXPECT_EQ(Db::Scalar("Select vals from [NewChem_PhysicalData] order by rowid").toString(), "0050000");
    EXPECT_EQ(Count("Select count(*) from [NewChem_ChemicalData] where vals is not null"), 0);
    // Thirteen rows: the two fixed entries followed by the eleven stored sources.
    ASSERT_EQ(Sources()->Rows(), 13);
    EXPECT_EQ(Sources()->CellText(0, 1), "(No Source)");
    EXPECT_EQ(Sources()->CellText(1, 0), "New Source");
    EXPECT_EQ(Sources()->CellText(2, 0), "CRC Handbook 2014");
    // -1 in a slot means no source has been chosen for that row; opening the page resets every
    // slot.
    for (int slot = 0; slot < 14; ++slot)
        EXPECT_EQ(SourceChoices::Get().physicalSourceIndex[slot], -1);
}

// ---- Data page -----------------------------------------------------------------------------

// Each property's label breaks at its blanks with its unit whole ("Ka (/mol/yr)", never "Ka (/"
// over "mol/yr)"), at every width the window takes on the 1024x600 screen.
TEST_F(NewConstituent, PropertyLabelsKeepTheirUnitsWhole)
{
    // 572 pixels high: the 600-pixel screen less room for the window frame.
    main_->resize(1024, 572);
    frmNewChem2* page = OpenDataPage();
    ASSERT_NE(page, nullptr);
    QWidget* frame = page->FrameWindow();
    for (int width = 500; width <= 1000; width += 10) {
        frame->resize(width, frame->height());
        QApplication::processEvents();
        for (DataGrid* grid : {Physical(), Chemical()}) {
            // The cell's text area is narrower than the column by the focus-frame margin plus one
            // pixel on each side.
            const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
            for (int row = 0; row < grid->Rows(); ++row) {
                const QString label = grid->CellText(row, 0);
                ASSERT_TRUE(GridFit::BreaksAtBlanks(grid->font(), label, grid->columnWidth(0) - margins))
                    << width << ": " << label.toStdString();
            }
        }
        // Pictures for a look by eye: ZELK_SHOTS names the folder.
        if (!qEnvironmentVariableIsEmpty("ZELK_SHOTS") && width % 100 == 0) {
            // Scrolls to row 7 so the picture shows the lower physical rows; the folder comes from
            // an environment variable, and pictures are saved only at every hundredth width.
            Physical()->scrollTo(Physical()->model()->index(7, 0));
            main_->grab().save(qEnvironmentVariable("ZELK_SHOTS") + QStringLiteral("/newchem2-%1.png").arg(width));
        }
    }
}

// Every character typed into a value cell reaches it; a text that is no value of its row is
// refused when the edit ends, and the editor keeps it to be corrected or given up by Esc.
TEST_F(NewConstituent, KeyRulesPerRow)
{
    OpenDataPage();
    const struct {
        bool physical;
        int row;
        const char* keys;
        const char* taken;
        bool refused;
    } cases[] = {
        {true, 0, "12", "<no editor>", false},   // the CAS number is settled
        {true, 1, "ab", "<no editor>", false},   // and so is the name
        {true, 2, "1a2.5x", "1a2.5x", true},
        {true, 2, "1/2", "1/2", true},
        {true, 2, "12.5", "12.5", false},
        {true, 3, "1.5E-02", "1.5E-02", false},
        {true, 4, "-1a.5", "-1a.5", true},
        {true, 10, "2.5e+3", "2.5e+3", false},
        {false, 0, "abc", "abc", true},
        {false, 2, "5.55E-03", "5.55E-03", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + " " + c.keys);
        DataGrid* grid = c.physical ? Physical() : Chemical();
        Boxes::Clear();
        // Only refused texts raise a box, so only they get an answer queued.
        if (c.refused)
            Boxes::QueueAnswer(Answer::Ok);
        EXPECT_EQ(Type(grid, c.row, c.keys).toStdString(), c.taken);
        if (!c.refused)
            continue;
        EXPECT_EQ(LastTitle(), "Invalid Data");
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(editor && grid->isAncestorOf(editor));
        EXPECT_EQ(editor->text().toStdString(), c.keys);
        // Esc drops the refused text and the cell shows what it held before, which was empty here.
        QTest::keyClick(editor, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_EQ(grid->CellText(c.row, 1), "");
    }

    Physical()->setFocus();
    Physical()->setCurrentCell(3, 2);
    // Typing into the source column changes nothing; sources come only from the drop-down.
    QTest::keyClicks(Physical(), "abc");
    EXPECT_EQ(Physical()->CellText(3, 2), "") << "a source cannot be typed";
    EXPECT_EQ(Db::Scalar("Select vals from [NewChem_PhysicalData] where Parameter = 'Molecular Weight'").toString(),
              "12.5")
        << "a committed cell is written back to its scratch row";
    // What was typed is the number the constituent gets, not 1.502 or 5.55E+03.
    EXPECT_EQ(NewConstituentRules::AcceptedValue(Physical()->CellText(3, 1), false), 0.015);
    EXPECT_EQ(NewConstituentRules::AcceptedValue(Chemical()->CellText(2, 1), false), 0.00555);
}

// A value beyond its row's bounds is refused as its edit ends, never at a key on the way there:
// the cell keeps the value it held, the editor the refused text, and Esc gives the value back.
TEST_F(NewConstituent, BoundsAreCheckedAsTheEditEnds)
{
    OpenDataPage();
    const struct {
        bool physical;
        int row;
        const char* text;
        const char* message;   // null: accepted
    } cases[] = {
        {true, 2, "78", nullptr},
        {true, 2, "1000000001", "You cannot enter a value greater than 1E+9 for the parameter Molecular Weight"},
        {true, 2, "2E10", "You cannot enter a value greater than 1E+9 for the parameter Molecular Weight"},
        {true, 2, "1000000000", nullptr},
        {true, 4, "-1000", nullptr},
        {true, 4, "-1000.5", "You cannot enter a value smaller than -1000 for the parameter Log(Koc)"},
        {false, 0, "2e9", "You cannot enter a value greater than 1E+9 for the parameter MCL (mg/L)"},
        {false, 3, "-2000", "You cannot enter a value smaller than -1000 for the parameter HBN [NC-Ingest.] (mg/L)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DataGrid* grid = c.physical ? Physical() : Chemical();
        // The text shown before typing begins, which the cell, the scratch table and Esc must all
        // give back after a refusal.
        const QString held = grid->CellText(c.row, 1);
        Boxes::Clear();
        if (c.message)
            Boxes::QueueAnswer(Answer::Ok);
        EXPECT_EQ(Type(grid, c.row, c.text), c.text) << "every key reaches the editor";
        if (!c.message) {
            EXPECT_TRUE(Boxes::ShownBoxes().isEmpty());
            EXPECT_EQ(grid->CellText(c.row, 1).toStdString(), c.text);
            continue;
        }
        ASSERT_EQ(Boxes::ShownBoxes().size(), 1);
        EXPECT_EQ(LastText(), c.message);
        EXPECT_EQ(LastTitle(), "Invalid Input");
        EXPECT_EQ(grid->CellText(c.row, 1), held) << "the cell keeps its value";
        QLineEdit* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(editor && grid->isAncestorOf(editor)) << "the refused text keeps the keyboard";
        EXPECT_EQ(editor->text().toStdString(), c.text);
        QTest::keyClick(editor, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_EQ(grid->CellText(c.row, 1), held);
        // The scratch row for grid row n is the (n+1)th by rowid, found with "limit 1 offset n".
        EXPECT_EQ(Db::Scalar(QStringLiteral("Select vals from %1 where rowid = (Select rowid from %1 order by rowid "
                                            "limit 1 offset %2)")
                                 .arg(c.physical ? "[NewChem_PhysicalData]" : "[NewChem_ChemicalData]")
                                 .arg(c.row))
                      .toString(),
                  held)
            << "nor does the table take the refused text";
    }
    // A value set without typing (a paste into a committed cell) meets the same check.
    Boxes::Clear();
    Boxes::QueueAnswer(Answer::Ok);
    // EditCell sets a value without typing, yet it meets the same bound check and reports the
    // refusal by returning false.
    EXPECT_FALSE(Chemical()->EditCell(1, 1, "-2000"));
    EXPECT_EQ(LastText(), "You cannot enter a value smaller than -1000 for the parameter HBN [C-Inges.] (mg/L)");
    EXPECT_EQ(Chemical()->CellText(1, 1), "");
}

TEST_F(NewConstituent, SourceListSetsTheCellAndTheKeptPosition)
{
    frmNewChem2* page = OpenDataPage();
    // Choosing a source fills the cell with the source's full citation, not its short name, and
    // records the position in the row's slot.
    ChooseSource(Physical(), 3, kCrc);
    EXPECT_EQ(page->currentGridName, "Physical");
    EXPECT_TRUE(Physical()->CellText(3, 2).startsWith("Haynes, W.M."));
    EXPECT_EQ(SourceChoices::Get().physicalSourceIndex[3], kCrc);
    // The scratch Justification column keeps at most the first 255 characters of the citation.
    EXPECT_EQ(Db::Scalar("Select Justification from [NewChem_PhysicalData] where Parameter = 'Solubility Value'")
                  .toString()
                  .size(),
              Physical()->CellText(3, 2).left(255).size());

    ChooseSource(Chemical(), 4, kToxicity);
    EXPECT_EQ(page->currentGridName, "Chemical");
    EXPECT_EQ(SourceChoices::Get().chemicalSourceIndex[4], kToxicity);
    // Position 0, "(No Source)", shows its own text in the cell and clears the slot back to -1.
    ChooseSource(Chemical(), 4, 0);
    EXPECT_EQ(Chemical()->CellText(4, 2), "(No Source)");
    EXPECT_EQ(SourceChoices::Get().chemicalSourceIndex[4], -1);
}

// ---- Add -----------------------------------------------------------------------------------

TEST_F(NewConstituent, AddReportsEachMissingPieceInOrderThenStores)
{
    OpenDataPage();
    // Rows 0 and 1 of the physical grid, the CAS number and the name, have values but no source
    // yet. The first Add therefore fails on the physical grid, and the unsourced chemical row is
    // not marked.
    Enter(Chemical(), 1, "0.5", 0);   // "(No Source)": an unsourced value in the lower grid too
    Focus(Physical());

    Add({Answer::Ok});
    EXPECT_EQ(LastText(), "You must supply a justification for all values you entered.");
    EXPECT_EQ(LastTitle(), "Missing Information");
    EXPECT_EQ(Physical()->CellStyle(1, 2), "Missing");
    EXPECT_EQ(Chemical()->CellStyle(1, 2), "") << "only the first grid that fails is marked";
    EXPECT_EQ(Physical()->currentRow(), 0);

    ChooseSource(Physical(), 0, kCrc);
    ChooseSource(Physical(), 1, kCrc);
    // Emptying the only chemical value leaves no reference concentration at all, which is the next
    // check Add makes.
    Chemical()->EditCell(1, 1, "");
    Add({Answer::Ok});
    EXPECT_EQ(LastTitle(), "Insufficient Data Provided");
    EXPECT_EQ(LastText(), NewConstituentRules::ReferenceConcentrationMessage());
    EXPECT_TRUE(LastText().startsWith("You must enter at least one of the following Reference Ground-water "
                                      "Concentration (RGC) values:\r\n\r\nMCL,\r\nHBN [C-Ingest],"));

    const struct {
        int hbnRow;
        int factorRow;
        const char* message;
    } factors[] = {
        {3, 4, "You must enter the Reference Dose (RfD) upon which the NC -Ingestion HBN is based."},
        {7, 8, "You must enter the Reference Concentration (RfC) upon which the NC -Inhalation HBN is based."},
        {1, 2, "You must enter the Oral Slope Factor (CSFo) upon which the C -Ingestion HBN is based."},
        {5, 6, "You must enter the Inhalation Slope Factor (CSFi) upon which the C -Inhalation HBN is based."},
    };
    // All four HBN values are entered first. Add then asks for the missing factors one at a time
    // in the table's order, and each factor entered clears that refusal for the next Add.
    for (const auto& f : factors)
        Enter(Chemical(), f.hbnRow, "0.1", kMcl);
    for (const auto& f : factors) {
        Add({Answer::Ok});
        EXPECT_EQ(LastText(), f.message);
        EXPECT_EQ(LastTitle(), "ZELK");
        Enter(Chemical(), f.factorRow, "0.2", kToxicity);
    }

    // A typed value that is none is refused as its cell is left; one that reached a cell
    // otherwise meets Add's own check.
    Chemical()->SetCellText(0, 1, "abc");
    ChooseSource(Chemical(), 0, kMcl);
    Physical()->SetCellText(3, 1, "1.2.3");
    ChooseSource(Physical(), 3, kCrc);
    Add({Answer::Ok});
    EXPECT_EQ(LastText(), "One of the entries in the Value Column is not a valid entry.\r\nPlease enter a valid number.");
    EXPECT_EQ(LastTitle(), "Invalid Data");
    EXPECT_EQ(Chemical()->CellStyle(0, 1), "Missing");
    EXPECT_EQ(Physical()->CellStyle(3, 1), "Missing");
    EXPECT_EQ(Count("Select count(*) from [Chemical Data] where CAS = 50000"), 0);
    EXPECT_EQ(Count("Select count(*) from [SourceBridge] where CAS = 50000"), 0);

    Chemical()->EditCell(0, 1, "0.005");
    Physical()->EditCell(3, 1, "1.2");
    list_->chemGrid = QStringList{"71-43-2\tBenzene\t0.1"};
    Add({Answer::Yes});
    EXPECT_EQ(LastText(), "Do you want to include this constituent in the current analysis? ");
    EXPECT_EQ(Boxes::ShownBoxes().last().buttons, MessageBox::Buttons::YesNo);
    EXPECT_EQ(Count("Select count(*) from [Chemical Data] where CAS = 50000 and NewChem = 'TRUE'"), 1);
    // Ten bridge rows have numbers: MCL, the four HBN values and the four factors, plus Solubility
    // on physical row 3. The sources chosen for the CAS and name rows produce no bridge rows with
    // numbers.
    EXPECT_EQ(Count("Select count(*) from [SourceBridge] where CAS = 50000 and RefNumber is not null"), 10);
    EXPECT_EQ(list_->chemGrid, (QStringList{"71-43-2\tBenzene\t0.1", "50-00-0\tTestium\t"}));
    // 76 shipped constituents plus the new one. 50000 is the lowest CAS number, so the new
    // constituent comes first in the list.
    ASSERT_EQ(list_->lstMaster.size(), 77);
    EXPECT_EQ(list_->lstMaster.first(), "50-00-0 Testium") << "all constituents by CAS number";
    EXPECT_EQ(Forms::Find("frmNewChem2"), nullptr);
    EXPECT_TRUE(ListShown());
    EXPECT_FALSE(AnalysisState::Get().analysisFile.modified) << "adding never marks the analysis changed";
}

TEST_F(NewConstituent, AnsweringNoStoresOnlyWhatCountsAndLeavesTheGrid)
{
    // 18540299 is a valid CAS number that the shipped metals list holds, though the constituent
    // table does not.
    OpenDataPage("18540299", "Chromium (VI)");
    ChooseSource(Physical(), 0, kCrc);
    ChooseSource(Physical(), 1, kCrc);
    Enter(Physical(), 2, "52", kCrc);
    // A minus sign alone is refused as its cell is left; set without that check, Add refuses it.
    Physical()->SetCellText(4, 1, "-");
    ChooseSource(Physical(), 4, kCrc);
    Enter(Chemical(), 0, "0.1", kMcl);
    Add({Answer::Ok});
    EXPECT_EQ(LastTitle(), "Invalid Data") << "a minus sign alone is no number";

    Physical()->EditCell(4, 1, "-1.5");
    Enter(Chemical(), 4, "0.003", kToxicity);   // an RfD without its HBN is dropped
    Add({Answer::No});
    const auto row = Db::Rows("Select * from [Chemical Data] where CAS = 18540299");
    ASSERT_EQ(row.size(), 1);
    // The type comes from the metals list, not from anything entered on the page.
    EXPECT_EQ(Db::Text(row[0], "ChemicalType"), "M") << "the shipped metals list names it";
    EXPECT_EQ(Db::Text(row[0], "CAS_Str"), "18540-29-9");
    EXPECT_DOUBLE_EQ(Db::Number(row[0], "MWt_Value"), 52);
    EXPECT_DOUBLE_EQ(Db::Number(row[0], "Log Koc"), -1.5);
    EXPECT_TRUE(Db::IsNull(row[0], "RfD"));
    EXPECT_EQ(Count("Select count(*) from [SourceBridge] where CAS = 18540299"), 17);
    EXPECT_EQ(Count("Select count(*) from [SourceBridge] where CAS = 18540299 and SourceRef = 'Molwt_Source'"), 0);
    // Position 2 (kCrc) is reference number 1.
    EXPECT_EQ(Db::Scalar("Select RefNumber from [SourceBridge] where CAS = 18540299 and SourceRef = 'Log Koc_Source'")
                  .toInt(),
              1);
    EXPECT_TRUE(
        Db::Scalar("Select RefNumber from [SourceBridge] where CAS = 18540299 and SourceRef = 'Rfd_Source'").isNull());
    EXPECT_TRUE(list_->chemGrid.isEmpty());
    EXPECT_EQ(list_->lstMaster.size(), 77);
    EXPECT_TRUE(ListShown());
}

// Cancel and the close box ask before what was entered is discarded, and keep the page unless
// the answer is to discard it (the question's Enter and Esc keep it); closed, the page shows the
// list again and stores nothing.
TEST_F(NewConstituent, CancelAndTheCloseBoxAskBeforeDiscardingAndStoreNothing)
{
    OpenDataPage();
    // Nothing has been entered, so no question is asked and no answer needs to be queued.
    page_->FrameWindow()->close();
    EXPECT_EQ(Forms::Find("frmNewChem2"), nullptr) << "nothing entered, nothing asked";
    EXPECT_TRUE(ListShown());

    OpenDataPage();
    Enter(Chemical(), 0, "0.1", kMcl);
    QString keeps;
    // The callback runs while the question is shown modally. It checks that No is the default
    // button, so Enter keeps the page, and that Esc also selects No.
    Boxes::QueueAnswer(Answer::No, [&keeps] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        const QAbstractButton* no = box->button(QMessageBox::No);
        const bool enterKeeps = box->defaultButton() == no;
        QTest::keyClick(box, Qt::Key_Escape);
        keeps = enterKeeps && box->clickedButton() == no ? no->text() : QStringLiteral("not both");
    });
    Child<QPushButton>("frmNewChem2", "cmdCancel")->click();
    EXPECT_EQ(LastTitle(), "Discard New Constituent?");
    EXPECT_EQ(keeps, "&Keep Editing") << "Esc and Enter in the question keep the page";
    ASSERT_EQ(Forms::Find("frmNewChem2"), page_);
    EXPECT_EQ(Chemical()->CellText(0, 1), "0.1");
    Boxes::QueueAnswer(Answer::Yes);
    Child<QPushButton>("frmNewChem2", "cmdCancel")->click();
    EXPECT_EQ(Forms::Find("frmNewChem2"), nullptr);
    EXPECT_TRUE(ListShown());

    OpenDataPage();
    EXPECT_FALSE(ListShown());
    EXPECT_EQ(Chemical()->CellText(0, 1), "") << "each opening empties the entries";
    // Choosing a source without any value still counts as an entry, so closing asks first.
    ChooseSource(Physical(), 0, kMcl);
    Boxes::QueueAnswer(Answer::Yes);
    page_->FrameWindow()->close();
    EXPECT_EQ(Forms::Find("frmNewChem2"), nullptr) << "a source chosen is an entry too";
    EXPECT_TRUE(ListShown());
    EXPECT_EQ(Count("Select count(*) from [Chemical Data]"), 76);
    EXPECT_EQ(list_->lstMaster, QStringList{"as the page left it"});
}

TEST_F(NewConstituent, AddedSourceIsUsedAtOnce)
{
    frmNewChem2* page = OpenDataPage();
    ChooseSource(Physical(), 0, kCrc);
    ChooseSource(Physical(), 1, kCrc);
    Chemical()->EditCell(0, 1, "0.01");
    // Position 1, "New Source", opens the source dialog and hides the page while the dialog is
    // open.
    ChooseSource(Chemical(), 0, 1);   // "New Source"
    auto* dialog = Forms::Find<frmSelSource>("frmSelSource");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Caption(), "Add New Data Source (20d)");
    EXPECT_EQ(dialog->refType, "New");
    EXPECT_FALSE(page->FrameWindow()->isVisible());
    auto* grid = Child<DataGrid>("frmSelSource", "sourceGrid");
    auto* update = Child<QPushButton>("frmSelSource", "cmdUpdate");

    const struct {
        const char* source;
        const char* full;
        const char* message;
        const char* sourceStyle;
        const char* fullStyle;
    } refusals[] = {
        {"", "", "The 'Data Source' is Missing", "Missing", ""},
        {"Mine 2024", "", "The 'Data Source (Full entry)' is missing", "", "Missing"},
        {"Sander 2015", "Another", "Reference already present in database.\r\nMake a new entry.", "Missing", "Missing"},
    };
    for (const auto& r : refusals) {
        grid->SetCellText(0, 0, r.source);
        grid->SetCellText(0, 1, r.full);
        Boxes::QueueAnswer(Answer::Ok);
        update->click();
        EXPECT_EQ(LastText(), r.message);
        EXPECT_EQ(LastTitle(), "ZELK");
        EXPECT_EQ(grid->CellStyle(0, 0), r.sourceStyle) << r.message;
        EXPECT_EQ(grid->CellStyle(0, 1), r.fullStyle) << r.message;
    }
    EXPECT_EQ(Count("Select count(*) from [Source_Ref]"), 11);

    // Short names are compared exactly, so a name differing only in case is a new source.
    grid->SetCellText(0, 0, "sander 2015");   // differs in case only: a source of its own
    grid->SetCellText(0, 1, "Sander, lower case.");
    update->click();
    EXPECT_EQ(Forms::Find("frmSelSource"), nullptr);
    EXPECT_TRUE(page->FrameWindow()->isVisible());
    EXPECT_EQ(Chemical()->CellText(0, 2), "Sander, lower case.");
    // The new source lands at position 13 with reference number 12, which is the number the MCL
    // bridge row gets when the constituent is stored.
    EXPECT_EQ(SourceChoices::Get().chemicalSourceIndex[0], 13);
    ASSERT_EQ(Sources()->Rows(), 14);
    EXPECT_EQ(Sources()->CellText(13, 0), "sander 2015") << "its position in the list is its Index";

    Add({Answer::No});
    EXPECT_EQ(Db::Scalar("Select RefNumber from [SourceBridge] where CAS = 50000 and SourceRef = 'MCL_Source'").toInt(),
              12);
}

TEST_F(NewConstituent, ASourceThatCannotBeLookedForIsNotAdded)
{
    OpenDataPage();
    ChooseSource(Chemical(), 0, 1);   // "New Source"
    auto* grid = Child<DataGrid>("frmSelSource", "sourceGrid");
    ASSERT_NE(grid, nullptr);
    grid->SetCellText(0, 0, "Sander 2015");
    grid->SetCellText(0, 1, "Another");
    {
        // The stored "Sander 2015" cannot be read: the check cannot tell that it is there.
        UnreadableRows broken("Source_Ref", "Source", "[Source] = 'Sander 2015'");
        Boxes::QueueAnswer(Answer::Ok);
        Child<QPushButton>("frmSelSource", "cmdUpdate")->click();
        EXPECT_TRUE(LastText().startsWith("The constituent database could not be read; nothing was changed.\r\n\r\n"))
            << LastText().toStdString();
        EXPECT_NE(Forms::Find("frmSelSource"), nullptr);
        EXPECT_EQ(Count("Select count(*) from [Source_Ref Stored]"), 11);
        EXPECT_EQ(Sources()->Rows(), 13);
    }
    // With the rows readable again, the same entry meets the duplicate refusal.
    Boxes::QueueAnswer(Answer::Ok);
    Child<QPushButton>("frmSelSource", "cmdUpdate")->click();
    EXPECT_EQ(LastText(), "Reference already present in database.\r\nMake a new entry.");
    EXPECT_EQ(Count("Select count(*) from [Source_Ref]"), 11);
}

TEST_F(NewConstituent, LeavingTheSourceDialogOtherwiseLeavesNoSource)
{
    OpenDataPage();
    ChooseSource(Physical(), 0, kCrc);
    ChooseSource(Physical(), 1, kCrc);
    Enter(Chemical(), 0, "0.01", kMcl);

    // Cancel, and the close box: the asking row gets no source, its kept position stays.
    for (int ending = 0; ending < 2; ++ending) {
        ChooseSource(Chemical(), 0, 1);
        ChildForm* dialog = Forms::Find("frmSelSource");
        ASSERT_NE(dialog, nullptr);
        if (ending == 0)
            Child<QPushButton>("frmSelSource", "cmdCancel")->click();
        else
            dialog->FrameWindow()->close();
        EXPECT_EQ(Forms::Find("frmSelSource"), nullptr);
        EXPECT_TRUE(page_->FrameWindow()->isVisible());
        EXPECT_EQ(Chemical()->CellText(0, 2), "");
        EXPECT_EQ(SourceChoices::Get().chemicalSourceIndex[0], kMcl);
    }

    // A double-click hands back the short name typed, but stores no source.
    ChooseSource(Chemical(), 0, 1);
    auto* grid = Child<DataGrid>("frmSelSource", "sourceGrid");
    grid->SetCellText(0, 0, "Someone 2001");
    // A double-click returns the typed short name to the cell without storing the source, so the
    // cell names no stored source.
    emit grid->cellDoubleClicked(0, 0);
    EXPECT_EQ(Forms::Find("frmSelSource"), nullptr);
    EXPECT_EQ(Chemical()->CellText(0, 2), "Someone 2001");
    Add({Answer::Ok});
    EXPECT_EQ(LastTitle(), "Missing Information") << "the cell names no stored source";
    EXPECT_EQ(Chemical()->CellStyle(0, 2), "Missing");

    // A kept position that no source holds counts as none either.
    ChooseSource(Chemical(), 0, kMcl);
    // Position 40 lies past the drop-down's thirteen rows, so Add finds no source there either.
    SourceChoices::Get().chemicalSourceIndex[0] = 40;
    Add({Answer::Ok});
    EXPECT_EQ(LastTitle(), "Missing Information");
    EXPECT_EQ(Count("Select count(*) from [Chemical Data]"), 76);
}

TEST_F(NewConstituent, EmptyConstituentTableStillOpensTheDataPage)
{
    // With no stored constituents the duplicate checks find nothing and the page opens even for
    // benzene's number and name.
    ASSERT_TRUE(Db::Exec("Delete from [Chemical Data]"));
    EXPECT_NE(OpenDataPage("71432", "Benzene"), nullptr);
    EXPECT_EQ(Physical()->CellText(1, 1), "Benzene");
}

TEST_F(NewConstituent, StoringThatFailsLeavesNothingAndKeepsThePageOpen)
{
    OpenDataPage();
    ChooseSource(Physical(), 0, kCrc);
    ChooseSource(Physical(), 1, kCrc);
    Enter(Chemical(), 0, "0.01", kMcl);

    // Stored meanwhile under the same number, or under the same name in other letters.
    folder_.ExecuteSql("Insert into [Chemical Data] (CAS, ChemicalName) values (50000, 'Other');\n");
    Add({Answer::Ok});
    EXPECT_EQ(LastText(),
              "A Constituent with CASID of 50000 is already present in the database.\r\nPlease enter a new CASID.");
    // The row moves to another number with the name in capitals, so only the case-ignoring name
    // check can catch it.
    folder_.ExecuteSql("Update [Chemical Data] set CAS = 50011, ChemicalName = 'TESTIUM' where CAS = 50000;\n");
    Add({Answer::Ok});
    EXPECT_TRUE(LastText().startsWith("The constituent name you entered: Testium is already present"));
    folder_.ExecuteSql("Delete from [Chemical Data] where CAS = 50011;\n"
                       "Create trigger [refuse] before insert on [SourceBridge] when new.SourceRef = 'HLC_Source' "
                       "begin select raise(abort, 'disk full'); end;\n");
    Add({Answer::Ok});
    EXPECT_TRUE(LastText().contains("disk full"));
    EXPECT_EQ(Count("Select count(*) from [Chemical Data] where CAS = 50000"), 0);
    EXPECT_EQ(Count("Select count(*) from [SourceBridge] where CAS = 50000"), 0);
    // After the failure the page stays open with its entries, and the list stays hidden and
    // unchanged.
    EXPECT_NE(Forms::Find("frmNewChem2"), nullptr);
    EXPECT_EQ(Chemical()->CellText(0, 1), "0.01");
    EXPECT_FALSE(ListShown());
    EXPECT_EQ(list_->lstMaster, QStringList{"as the page left it"});
}
