/*
 * Page tests of the three Tier 1 input pages: the WMU type page, the constituent list and the
 * leachate concentrations. Each test drives a page's widgets by name and answers its message boxes
 * from a queue. It then checks what the page shows and what reaches the Facility and SelChems
 * tables and the analysis-modified flag. Several tests make chosen rows unreadable with
 * UnreadableRows, or make updates fail with a trigger. They check that a page that could not read
 * or store its data shows one box, stays where it is and leaves the stored tables as they were.
 */
#include "Tier1Fixture.h"

#include "core/Database.h"
#include "platform/DataGrid.h"
#include "platform/MessageBox.h"
#include "platform/TabStrip.h"
#include "shell/AnalysisCommands.h"
#include "support/TypeIntoCell.h"
#include "support/UnreadableRows.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

using MessageBox::Answer;

// The texts of all items, in list order.
QStringList Entries(const QListWidget* list)
{
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries.append(list->item(i)->text());
    return entries;
}

// The texts in selectedItems() order; the search cases select at most one entry.
QStringList SelectedTexts(const QListWidget* list)
{
    QStringList texts;
    for (const QListWidgetItem* item : list->selectedItems())
        texts.append(item->text());
    return texts;
}

// Gives "title: text" of the last box shown, or an empty string when none was shown, so a case
// that expects no box compares with "".
QString LastBox()
{
    const auto& shown = MessageBox::Testing::ShownBoxes();
    return shown.isEmpty() ? QString() : shown.last().title + QStringLiteral(": ") + shown.last().text;
}

using WmuTypePage = Tier1PageTest;

TEST_F(WmuTypePage, NothingChosenAfterAResetKeepsNextAndTabsDisabled)
{
    // After a reset no type is chosen, so Next and the tabs past the first stay disabled until a
    // type is picked.
    ASSERT_NE(Forms::Show("frmNEWMUType"), nullptr);
    auto* tabs = Child<TabStrip>("frmNEWMUType", "SSTab1");
    for (const char* name : {"optLF", "optSI", "optWP", "optLAU"})
        EXPECT_FALSE(Child<QRadioButton>("frmNEWMUType", name)->isChecked()) << name;
    EXPECT_FALSE(Child<QPushButton>("frmNEWMUType", "NextButton")->isEnabled());
    EXPECT_FALSE(tabs->TabEnabled(1));
    EXPECT_FALSE(tabs->TabEnabled(2));

    // Picking a type enables Next and tab 1, but not tab 2.
    Child<QRadioButton>("frmNEWMUType", "optSI")->click();
    EXPECT_TRUE(Child<QPushButton>("frmNEWMUType", "NextButton")->isEnabled());
    EXPECT_TRUE(tabs->TabEnabled(1));
    EXPECT_FALSE(tabs->TabEnabled(2));
    EXPECT_TRUE(AnalysisState::Get().analysisFile.modified) << "choosing a type after loading is a change";
}

TEST_F(WmuTypePage, StoredTypeIsShownWithoutChangeAndNextSetsIndexAndCode)
{
    // Index 2 and code "LF" disagree. The page follows the index and checks optWP, and Next
    // rewrites the code from it as "WP".
    AnalysisState::Get().wmuTypeIndex = 2;
    AnalysisState::Get().wmuTypeCode = "LF";
    Forms::Show("frmNEWMUType");
    EXPECT_TRUE(Child<QRadioButton>("frmNEWMUType", "optWP")->isChecked());
    EXPECT_TRUE(Child<QPushButton>("frmNEWMUType", "NextButton")->isEnabled());
    EXPECT_FALSE(AnalysisState::Get().analysisFile.modified);

    // A click on the next step's tab does what Next does.
    Child<TabStrip>("frmNEWMUType", "SSTab1")->SetCurrentTab(1);
    // Leaving the page unloads it; the settle lets the deferred deletion run before Find is asked.
    Settle();
    EXPECT_EQ(AnalysisState::Get().wmuTypeIndex, 2);
    EXPECT_EQ(AnalysisState::Get().wmuTypeCode, "WP");
    EXPECT_EQ(Forms::Find("frmNEWMUType"), nullptr);
    EXPECT_NE(Forms::Find("frmNEChemList"), nullptr);
}

TEST_F(WmuTypePage, FacilityGridEditsTheTableAndMarksTheAnalysisChanged)
{
    Forms::Show("frmNEWMUType");
    auto* grid = Child<DataGrid>("frmNEWMUType", "FacInfoGrid");
    // Three rows, one for each Facility row in kTier1Rows. Column 0 is a grey, read-only
    // "Parameter" cell, and column 1 holds the value.
    ASSERT_EQ(grid->Rows(), 3);
    EXPECT_EQ(grid->CellText(1, 0), "Address");
    EXPECT_EQ(grid->CellText(1, 1), "1 Main St");
    EXPECT_EQ(grid->CellStyle(0, 0), "Parameter");
    EXPECT_EQ(grid->item(0, 0)->background().color(), QColor(128, 128, 128));
    EXPECT_FALSE(grid->item(0, 0)->flags() & Qt::ItemIsEditable);

    // An edit is written straight to the Facility table, with no Next needed.
    grid->EditCell(0, 1, "Landfill Co.");
    EXPECT_EQ(Db::Scalar("Select Value from [Facility] where Facility_Info='Facility Name'").toString(), "Landfill Co.");
    EXPECT_TRUE(AnalysisState::Get().analysisFile.modified);

    // The flag is cleared between edits so each check sees only its own edit.
    AnalysisState::Get().analysisFile.modified = false;
    // Clearing the text stores NULL rather than an empty string.
    grid->EditCell(1, 1, "");
    EXPECT_TRUE(Db::Scalar("Select Value from [Facility] where Facility_Info='Address'").isNull());
    EXPECT_TRUE(AnalysisState::Get().analysisFile.modified);
    AnalysisState::Get().analysisFile.modified = false;
    grid->EditCell(1, 1, "");
    EXPECT_FALSE(AnalysisState::Get().analysisFile.modified) << "an unchanged value is no change";
}

using ChemListPage = Tier1PageTest;

TEST_F(ChemListPage, FiltersAndSortOrderOutliveThePageAndSkipUserConstituents)
{
    Forms::Show("frmNEChemList");
    auto* master = Child<QListWidget>("frmNEChemList", "lstMaster");
    // Constituents whose NewChem is 'TRUE' or NULL are left out, and the default order is by name.
    // With CAS order the numeric CAS is used: 71432 Benzene comes before 108883 Toluene, although
    // "108-88-3" sorts first as text.
    EXPECT_EQ(Entries(master), QStringList({"7440-38-2 Arsenic", "71-43-2 Benzene", "7440-43-9 Cadmium",
                                            "108-88-3 Toluene"}));
    Child<QRadioButton>("frmNEChemList", "optMetal")->click();
    Child<QRadioButton>("frmNEChemList", "optSortCas")->click();
    EXPECT_EQ(Entries(master), QStringList({"7440-38-2 Arsenic", "7440-43-9 Cadmium"}));
    // The filter and sort order are kept in AnalysisState, not in the analysis file, so changing
    // them does not mark the analysis modified.
    EXPECT_EQ(AnalysisState::Get().constituentFilter, "Metals");
    EXPECT_EQ(AnalysisState::Get().constituentSortOrder, "CAS");
    Child<QRadioButton>("frmNEChemList", "optOrganic")->click();
    EXPECT_EQ(Entries(master), QStringList({"71-43-2 Benzene", "108-88-3 Toluene"}));
    EXPECT_FALSE(AnalysisState::Get().analysisFile.modified);

    Forms::Unload("frmNEChemList");
    Settle();
    // Only the state is set; the reopened page takes its filter and sort from it.
    AnalysisState::Get().constituentFilter = "Metals";
    Forms::Show("frmNEChemList");
    EXPECT_TRUE(Child<QRadioButton>("frmNEChemList", "optMetal")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>("frmNEChemList", "optSortCas")->isChecked());
    EXPECT_EQ(Entries(Child<QListWidget>("frmNEChemList", "lstMaster")),
              QStringList({"7440-38-2 Arsenic", "7440-43-9 Cadmium"}));
}

TEST_F(ChemListPage, SearchSelectsTheFirstMatchingEntry)
{
    Forms::Show("frmNEChemList");
    auto* master = Child<QListWidget>("frmNEChemList", "lstMaster");
    auto* cas = Child<QLineEdit>("frmNEChemList", "txtCAS");
    auto* name = Child<QLineEdit>("frmNEChemList", "txtChemical");
    const struct {
        QLineEdit* box;
        const char* typed;
        QStringList selected;
    } cases[] = {
        {cas, "7440", {"7440-38-2 Arsenic"}},
        {cas, "7440-4", {"7440-43-9 Cadmium"}},
        {cas, "74404", {}},
        {name, "BENZ", {"71-43-2 Benzene"}},
        {name, "[", {}},
        {name, "", {"7440-38-2 Arsenic"}},
    };
    for (const auto& c : cases) {
        // Setting "x" first makes sure the typed text is a change, so the search runs even when it
        // equals the box's earlier text.
        c.box->setText("x");
        c.box->setText(c.typed);
        EXPECT_EQ(SelectedTexts(master), c.selected) << c.typed;
    }
}

TEST_F(ChemListPage, AddRemoveAndStoringKeepConcentrations)
{
    Sql("INSERT INTO [SelChems] VALUES (71432, '71-43-2', '  Benzene ', 3.5);\n");
    Forms::Show("frmNEChemList");
    auto* master = Child<QListWidget>("frmNEChemList", "lstMaster");
    auto* selected = Child<QListWidget>("frmNEChemList", "lstSelected");
    // The stored name '  Benzene ' shows trimmed, and loading it is no change.
    EXPECT_EQ(Entries(selected), QStringList({"71-43-2 Benzene"})) << "stored names show trimmed";
    EXPECT_FALSE(AnalysisState::Get().analysisFile.modified);

    // Add with nothing selected adds nothing, yet it still marks the analysis modified.
    Child<QPushButton>("frmNEChemList", "cmdAdd")->click();
    EXPECT_EQ(selected->count(), 1);
    EXPECT_TRUE(AnalysisState::Get().analysisFile.modified) << "every Add counts, even one adding nothing";

    master->item(0)->setSelected(true);   // Arsenic
    master->item(1)->setSelected(true);   // Benzene, already chosen
    Child<QPushButton>("frmNEChemList", "cmdAdd")->click();
    // Benzene is already chosen, so only Arsenic is appended, after it.
    EXPECT_EQ(Entries(selected), QStringList({"71-43-2 Benzene", "7440-38-2 Arsenic"}));

    // Removed and added again before Next: the row and its concentration stay.
    selected->item(0)->setSelected(true);
    Child<QPushButton>("frmNEChemList", "cmdRemove")->click();
    Child<QPushButton>("frmNEChemList", "cmdAdd")->click();
    Child<QPushButton>("frmNEChemList", "NextButton")->click();
    Settle();
    EXPECT_NE(Forms::Find("frmNEConc"), nullptr);
    // Benzene was removed and added again, yet it keeps its 3.5. The new Arsenic row gets a NULL
    // concentration and the hyphenated CAS string.
    EXPECT_EQ(Db::Scalar("Select Leachateconc from [SelChems] where CASNumber=71432").toDouble(), 3.5);
    EXPECT_TRUE(Db::Scalar("Select Leachateconc from [SelChems] where CASNumber=7440382").isNull());
    EXPECT_EQ(Db::Scalar("Select CAS_Str from [SelChems] where CASNumber=7440382").toString(), "7440-38-2");
    EXPECT_EQ(Db::Scalar("Select count(*) from [SelChems]").toInt(), 2);
}

TEST_F(ChemListPage, EmptySelectionRefusesNextAndPreviousEmptiesTheTable)
{
    Sql("INSERT INTO [SelChems] VALUES (71432, '71-43-2', 'Benzene', 3.5);\n");
    Forms::Show("frmNEChemList");
    auto* selected = Child<QListWidget>("frmNEChemList", "lstSelected");
    selected->item(0)->setSelected(true);
    Child<QPushButton>("frmNEChemList", "cmdRemove")->click();
    // With no constituent left, Next and the concentration tab are disabled.
    EXPECT_FALSE(Child<QPushButton>("frmNEChemList", "NextButton")->isEnabled());
    EXPECT_FALSE(Child<TabStrip>("frmNEChemList", "SSTab1")->TabEnabled(2));

    MessageBox::Testing::QueueAnswer(Answer::Ok);
    // click() on a disabled button does nothing, so the clicked signal is invoked directly to
    // reach the page's refusal.
    QMetaObject::invokeMethod(Child<QPushButton>("frmNEChemList", "NextButton"), "clicked");
    EXPECT_EQ(LastBox(), "No Constituents Selected: You must select at least one constituent before proceeding.");
    EXPECT_EQ(Db::Scalar("Select count(*) from [SelChems]").toInt(), 1) << "a refused Next stores nothing";

    // Previous with an empty list empties SelChems and returns to the WMU type page.
    Child<QPushButton>("frmNEChemList", "BackButton")->click();
    Settle();
    EXPECT_EQ(Db::Scalar("Select count(*) from [SelChems]").toInt(), 0);
    EXPECT_NE(Forms::Find("frmNEWMUType"), nullptr);
}

TEST_F(ChemListPage, ASelectionThatCannotBeReadIsNotStoredOver)
{
    Sql("INSERT INTO [SelChems] VALUES (71432, '71-43-2', 'Benzene', 3.5), (7440382, '7440-38-2', 'Arsenic', 0.5);\n");
    // Reads the CAS numbers in [SelChems Stored], ascending and joined by commas, for example
    // "71432,7440382".
    const auto stored = [] {
        return Db::Scalar("Select group_concat(CASNumber) from (Select CASNumber from [SelChems Stored] order by 1)")
            .toString();
    };
    const QString both = "71432,7440382";
    // The read breaks off at Arsenic, after Benzene.
    UnreadableRows broken("SelChems", "ChemicalName", "[CASNumber] = 7440382");
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    // The read fails at Arsenic's name. One box is shown and the list stays empty, rather than
    // showing Benzene alone.
    Forms::Show("frmNEChemList");
    EXPECT_EQ(MessageBox::Testing::ShownBoxes().size(), 1);
    EXPECT_TRUE(LastBox().startsWith("ZELK: The constituent selection could not be read from the analysis database."))
        << LastBox().toStdString();
    auto* selected = Child<QListWidget>("frmNEChemList", "lstSelected");
    EXPECT_EQ(selected->count(), 0) << "no part of the selection is shown as all of it";

    // What the user picks now is not the whole selection: storing it is refused.
    auto* master = Child<QListWidget>("frmNEChemList", "lstMaster");
    master->findItems("108-88-3 Toluene", Qt::MatchExactly).first()->setSelected(true);
    Child<QPushButton>("frmNEChemList", "cmdAdd")->click();
    // Next and Previous are both refused with the same message. The page stays loaded and the
    // stored selection keeps both constituents.
    for (const char* button : {"NextButton", "BackButton"}) {
        MessageBox::Testing::QueueAnswer(Answer::Ok);
        Child<QPushButton>("frmNEChemList", button)->click();
        Settle();
        EXPECT_TRUE(LastBox().contains("so it cannot be stored; nothing of it was changed.")) << button;
        EXPECT_NE(Forms::Find("frmNEChemList"), nullptr) << button;
        EXPECT_EQ(stored(), both) << button;
    }
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    // A save that asks the page to store first gets false, so it does not go on with a partial
    // selection.
    EXPECT_FALSE(Forms::Find("frmNEChemList")->StoreBeforeSave());

    // Given nothing, the page goes back without touching the stored selection.
    selected->selectAll();
    Child<QPushButton>("frmNEChemList", "cmdRemove")->click();
    Child<QPushButton>("frmNEChemList", "BackButton")->click();
    Settle();
    EXPECT_NE(Forms::Find("frmNEWMUType"), nullptr);
    EXPECT_EQ(stored(), both);
}

class ConcPage : public Tier1PageTest {
protected:
    void SetUp() override
    {
        Tier1PageTest::SetUp();
        // The grid shows rows in CAS order: Benzene (2000) first, then Toluene (NULL, an empty
        // cell), then Arsenic (0.5).
        Sql("INSERT INTO [SelChems] VALUES (108883, '108-88-3', 'Toluene', NULL), "
            "(71432, '71-43-2', 'Benzene', 2000), (7440382, '7440-38-2', 'Arsenic', 0.5);\n");
        Forms::Show("frmNEConc");
        grid_ = Child<DataGrid>("frmNEConc", "ChemGrid");
    }
    // A NULL reads as 0 here, so tests that expect NULL query for isNull instead.
    double Stored(int cas)
    {
        return Db::Scalar("Select Leachateconc from [SelChems] where CASNumber=?", {cas}).toDouble();
    }
    void ClickNext() { Child<QPushButton>("frmNEConc", "NextButton")->click(); }
    DataGrid* grid_ = nullptr;
};

TEST_F(ConcPage, RowsInCasOrderAndTheCellCheck)
{
    ASSERT_EQ(grid_->Rows(), 3);
    EXPECT_EQ(grid_->CellText(0, 0), "71-43-2");
    EXPECT_EQ(grid_->CellText(0, 1), "Benzene");
    EXPECT_EQ(grid_->CellText(0, 2), "2000");
    EXPECT_EQ(grid_->CellText(1, 2), "");
    EXPECT_EQ(grid_->CellText(2, 0), "7440-38-2");
    // The concentration page disables the WMU type tab.
    EXPECT_FALSE(Child<TabStrip>("frmNEConc", "SSTab1")->TabEnabled(0));
    EXPECT_EQ(Child<TabStrip>("frmNEConc", "SSTab1")->TabCaption(2), "Leachate Concentration (8)     ");

    const struct {
        const char* typed;
        const char* box;   // empty: accepted
    } cases[] = {
        {"1000.0001", "Invalid Entry: You may not enter leachate concentrations less than zero or greater than 1000 mg/L."},
        {"-0.5", "Invalid Entry: You may not enter leachate concentrations less than zero or greater than 1000 mg/L."},
        {"0", "Invalid Entry: You must enter a leachate concentration greater than zero."},
        {"abc", "Data Entry Error: Your entry cannot be interpreted as a number."},
        {"", "Invalid Entry: You must enter a leachate concentration greater than zero."},
        {"1000", ""},
        {"5 mg/L", ""},
    };
    for (const auto& c : cases) {
        const QString before = grid_->CellText(1, 2);
        MessageBox::Testing::Clear();
        // An Ok answer is queued only when a box is expected.
        if (*c.box)
            MessageBox::Testing::QueueAnswer(Answer::Ok);
        const bool accepted = grid_->EditCell(1, 2, c.typed);
        EXPECT_EQ(accepted, !*c.box) << c.typed;
        // A refused entry leaves the cell's earlier text, while an accepted one shows exactly what
        // was typed, unit included.
        EXPECT_EQ(grid_->CellText(1, 2), accepted ? QString(c.typed) : before) << c.typed;
        EXPECT_EQ(LastBox(), QString(c.box)) << c.typed;
    }
    // Row 1 ends holding "5 mg/L", a new value where the cell had been empty.
    EXPECT_TRUE(AnalysisState::Get().analysisFile.modified) << "a new concentration is a change of the analysis";
}

TEST_F(ConcPage, ATypedConcentrationIsRefusedWithWhatIsWrongWithIt)
{
    const QString outOfRange =
        "Invalid Entry: You may not enter leachate concentrations less than zero or greater than 1000 mg/L.";
    const QString notANumber = "Data Entry Error: Your entry cannot be interpreted as a number.";
    const struct {
        const char* typed;
        QString box;   // empty: stored
    } cases[] = {
        {"1E400", outOfRange}, {"-1E400", outOfRange}, {"1E+999999", outOfRange},
        // No double holds these either: they are no zero.
        {"1E-400", outOfRange}, {"1e-324", outOfRange},
        {"x5", notANumber},    {"e3", notANumber},     {".", notANumber},
        // Typed as in a decimal-comma locale, or with a thousands separator: refused, never
        // read as 2, as 1 or as "not above zero".
        {"2,5", notANumber},   {"1,000", notANumber},  {"0,05", notANumber},
        {"12abc", notANumber}, {"1.2.3", notANumber},
        {"0.5", {}},
    };
    // In a middle row and in the last.
    for (const int row : {1, 2}) {
        // TypeIntoCell types through the cell editor rather than setting the text. Both a middle
        // row and the last row are used, because Tab on the last row moves the focus out of the
        // grid.
        for (const auto& c : cases) {
            const QString typed = QString::fromLatin1(c.typed);
            const QString before = grid_->CellText(row, 2);
            MessageBox::Testing::Clear();
            if (!c.box.isEmpty())
                MessageBox::Testing::QueueAnswer(Answer::Ok);
            ASSERT_TRUE(TypeIntoCell(grid_, row, 2, typed)) << c.typed;
            EXPECT_EQ(LastBox(), c.box) << row << ": " << c.typed;
            EXPECT_EQ(grid_->CellText(row, 2), c.box.isEmpty() ? typed : before) << row << ": " << c.typed;
        }
    }
}

TEST_F(ConcPage, TabOnTheLastRowMovesToPrevious)
{
    // The focus is read as the window's focus child: an offscreen window need not be active.
    grid_->setFocus();
    grid_->setCurrentCell(0, 2);
    QTest::keyClick(grid_, Qt::Key_Tab);
    // Tab on an earlier row stays in the grid, and on row 2, the last, it moves to Previous.
    EXPECT_EQ(main_->focusWidget(), grid_) << "Tab before the last row stays in the grid";
    grid_->setCurrentCell(2, 2);
    QTest::keyClick(grid_, Qt::Key_Tab);
    EXPECT_EQ(main_->focusWidget(), Child<QPushButton>("frmNEConc", "BackButton"));
}

TEST_F(ConcPage, MissingValuesAreMarkedAndNothingIsStored)
{
    // Benzene is cleared and Toluene was already NULL. Both are marked Missing, Arsenic is not,
    // and one box reports them.
    grid_->SetCellText(0, 2, "");
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    ClickNext();
    EXPECT_EQ(LastBox(), "Missing Data: You must specify an estimated leachate concentration for all constituents of "
                         "concern.");
    EXPECT_EQ(grid_->CellStyle(0, 2), "Missing");
    EXPECT_EQ(grid_->CellStyle(1, 2), "Missing");
    EXPECT_EQ(grid_->CellStyle(2, 2), "");
    EXPECT_EQ(MessageBox::Testing::ShownBoxes().size(), 1);
    // Nothing is stored while a cell is missing, so Benzene keeps 2000.
    EXPECT_EQ(Stored(71432), 2000.0);
}

TEST_F(ConcPage, AboveTheLimitAsksAndYesStoresTheLimit)
{
    // Benzene's 2000 is above 1000, and Toluene's 600 is above its solubility of 526, so Next must
    // ask about both.
    grid_->EditCell(1, 2, "600");    // Toluene, above its solubility of 526
    MessageBox::Testing::QueueAnswer(Answer::No);
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    // Declining the cap to 1000 stops the model with a second box. Nothing is stored, and
    // Benzene's cell is marked.
    ClickNext();
    EXPECT_EQ(MessageBox::Testing::ShownBoxes().at(1).title, "Stopping Model");
    EXPECT_EQ(Stored(71432), 2000.0) << "No stores nothing";
    EXPECT_EQ(grid_->CellStyle(0, 2), "Missing");

    MessageBox::Testing::Clear();
    // Yes caps Benzene at 1000, and Yes to the solubility question keeps the page open and marks
    // Toluene, still storing nothing.
    MessageBox::Testing::QueueAnswer(Answer::Yes);   // cap to 1000
    MessageBox::Testing::QueueAnswer(Answer::Yes);   // change Toluene: stay
    ClickNext();
    ASSERT_EQ(MessageBox::Testing::ShownBoxes().size(), 2);
    EXPECT_EQ(MessageBox::Testing::ShownBoxes().at(0).text,
              "The model cannot process leachate concentrations greater than 1000 mg/l.  Do you want to change these "
              "concentrations to 1000 mg/l?");
    EXPECT_EQ(MessageBox::Testing::ShownBoxes().at(1).title, "ZELK");
    EXPECT_EQ(MessageBox::Testing::ShownBoxes().at(1).text,
              "The leachate concentration specified for Toluene is greater than the cited solubility value in the "
              "database of 526 mg/l.\nDo you want to change the leachate concentration ?");
    EXPECT_EQ(grid_->CellText(0, 2), "1000");
    EXPECT_EQ(grid_->CellStyle(1, 2), "Missing");
    EXPECT_NE(Forms::Find("frmNEConc"), nullptr);
    EXPECT_EQ(Stored(71432), 2000.0);

    MessageBox::Testing::Clear();
    MessageBox::Testing::QueueAnswer(Answer::No);    // keep Toluene above its solubility
    // The cap is already done, so only the solubility question is asked. No keeps 600, all three
    // are stored, and the summary page opens.
    ClickNext();
    Settle();
    EXPECT_EQ(Stored(71432), 1000.0);
    EXPECT_EQ(Stored(108883), 600.0);
    EXPECT_EQ(Stored(7440382), 0.5);
    EXPECT_EQ(Forms::Find("frmNEConc"), nullptr);
    EXPECT_NE(Forms::Find("frmNEOutSum"), nullptr);
}

TEST_F(ConcPage, EqualToSolubilityPassesAndPreviousStoresFilledCellsOnly)
{
    grid_->EditCell(0, 2, "900");
    // 526 equals the solubility, so no question is asked; only a value strictly above it asks.
    grid_->EditCell(1, 2, "526");    // Toluene at its solubility
    ClickNext();
    Settle();
    EXPECT_EQ(Stored(108883), 526.0);
    EXPECT_NE(Forms::Find("frmNEOutSum"), nullptr);

    Forms::Unload("frmNEOutSum");
    Sql("UPDATE [SelChems] SET Leachateconc = NULL WHERE CASNumber = 108883;\n");
    Forms::Show("frmNEConc");
    grid_ = Child<DataGrid>("frmNEConc", "ChemGrid");
    EXPECT_EQ(grid_->CellStyle(0, 2), "") << "marks do not outlive the page";
    // Previous stores the filled cells only: Arsenic's 0.25 is written, and Toluene's empty cell
    // leaves its NULL.
    grid_->EditCell(2, 2, "0.25");
    Child<QPushButton>("frmNEConc", "BackButton")->click();
    Settle();
    EXPECT_EQ(Stored(7440382), 0.25);
    EXPECT_TRUE(Db::Scalar("Select Leachateconc from [SelChems] where CASNumber=108883").isNull());
    EXPECT_NE(Forms::Find("frmNEChemList"), nullptr);
}

TEST_F(ConcPage, ConcentrationsThatCannotBeReadAreNeitherCheckedNorPassedOn)
{
    // The page is unloaded first, so its next load reads with Arsenic's concentration unreadable.
    Forms::Unload("frmNEConc");
    Settle();
    UnreadableRows broken("SelChems", "Leachateconc", "[CASNumber] = 7440382");
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    Forms::Show("frmNEConc");
    grid_ = Child<DataGrid>("frmNEConc", "ChemGrid");
    ASSERT_EQ(MessageBox::Testing::ShownBoxes().size(), 1);
    EXPECT_TRUE(LastBox().startsWith("ZELK: The leachate concentrations could not be read from the analysis "
                                     "database.\r\n\r\n"))
        << LastBox().toStdString();
    // A failed read shows no rows, and Next refuses, so no evaluation runs on unchecked values;
    // Previous still works.
    EXPECT_EQ(grid_->Rows(), 0);

    MessageBox::Testing::QueueAnswer(Answer::Ok);
    ClickNext();
    Settle();
    EXPECT_TRUE(LastBox().contains("so they cannot be checked")) << LastBox().toStdString();
    EXPECT_NE(Forms::Find("frmNEConc"), nullptr);
    EXPECT_EQ(Forms::Find("frmNEOutSum"), nullptr);

    Child<QPushButton>("frmNEConc", "BackButton")->click();
    Settle();
    EXPECT_NE(Forms::Find("frmNEChemList"), nullptr);
}

TEST_F(ConcPage, ASolubilityThatCannotBeReadOrAStoreThatFailsKeepsThePage)
{
    grid_->EditCell(0, 2, "900");
    grid_->EditCell(1, 2, "600");   // Toluene, above its solubility of 526
    {
        UnreadableRows broken("Chemical Data", "Solubility_Value", "[CAS] = 108883");
        MessageBox::Testing::Clear();
        MessageBox::Testing::QueueAnswer(Answer::Ok);
        ClickNext();
        Settle();
        ASSERT_EQ(MessageBox::Testing::ShownBoxes().size(), 1);
        EXPECT_TRUE(LastBox().startsWith("ZELK: The solubility of Toluene could not be read from the constituent "
                                         "database, so the leachate concentrations cannot be checked."))
            << LastBox().toStdString();
        EXPECT_NE(Forms::Find("frmNEConc"), nullptr);
        EXPECT_EQ(Forms::Find("frmNEOutSum"), nullptr);
    }
    // The trigger aborts every update of SelChems, so the store fails with the message 'refused',
    // and that text appears in the box.
    Sql("CREATE TRIGGER [Refused] BEFORE UPDATE ON [SelChems] BEGIN SELECT RAISE(ABORT, 'refused'); END;\n");
    MessageBox::Testing::Clear();
    // No answers the solubility question, and Ok closes the store-failure box.
    MessageBox::Testing::QueueAnswer(Answer::No);   // keep Toluene above its solubility
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    ClickNext();
    Settle();
    EXPECT_TRUE(LastBox().startsWith("ZELK: The leachate concentrations could not be stored in the analysis database."))
        << LastBox().toStdString();
    EXPECT_TRUE(LastBox().contains("refused"));
    EXPECT_NE(Forms::Find("frmNEConc"), nullptr);
    EXPECT_EQ(Forms::Find("frmNEOutSum"), nullptr) << "the evaluation would read the earlier concentrations";
}

TEST_F(Tier1PageTest, ASaveKeepsTheConstituentListThePageShows)
{
    AnalysisState::Get().wmuTypeIndex = 0;
    AnalysisState::Get().wmuTypeCode = "LF";
    Forms::Show("frmNEChemList");
    auto* master = Child<QListWidget>("frmNEChemList", "lstMaster");
    const auto found = master->findItems("71-43-2 Benzene", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    master->clearSelection();
    found.first()->setSelected(true);
    Child<QPushButton>("frmNEChemList", "cmdAdd")->click();
    // The list has changed on the page but has not been passed on by Next.
    ASSERT_TRUE(AnalysisState::Get().analysisFile.modified);

    // The save writes list.zlk and a companion list.mdb, and the companion's SelChems holds the
    // page's selection.
    ASSERT_TRUE(Analysis::SaveAnalysis(folder_->File("list.zlk")));
    EXPECT_FALSE(AnalysisState::Get().analysisFile.modified);
    {
        // companion goes out of scope at the block's end, before CloseFile closes the connection
        // by name.
        const QSqlDatabase companion = Db::OpenFile(folder_->File("list.mdb"), "companion");
        EXPECT_EQ(Db::Scalar(companion, "Select ChemicalName from [SelChems] where CASNumber = 71432").toString(),
                  "Benzene");
    }
    Db::CloseFile("companion");
}

} // namespace
