/*
 * Tests the Tier 2 constituent list page. They cover loading the rows carried in LocChems, the
 * master list whose filter and sort the page shares with the Tier 1 list through AnalysisState,
 * the search boxes, and Add and Remove. They also cover typed concentrations with their checks,
 * and the Next, Previous and save paths that store the list. The helpers look controls up by page
 * and name on every call, so they keep working after the page is unloaded and shown again. Tests
 * seed rows with Sql or StoreTier2Constituents before Open, queue each MessageBox answer before
 * the action that asks, read shown messages with TakeBoxes and read stored rows with Summary.
 */
#include "Tier2ChemFixture.h"

#include "platform/DataGrid.h"
#include "platform/TabStrip.h"
#include "shell/AnalysisCommands.h"
#include "support/TypeIntoCell.h"
#include "support/UnreadableRows.h"
#include "tier2_constituents/Tier2Store.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTest>
#include <QTextLayout>

namespace {

using MessageBox::Answer;

const QString kPage = QStringLiteral("frmLAEChemList");

class ChemListPage : public Tier2PageTest {
protected:
    // EXPECT_NE records a failure without stopping the test, so callers that use the page still
    // need it to exist.
    ChildForm* Open()
    {
        ChildForm* page = Forms::Show(kPage);
        EXPECT_NE(page, nullptr);
        return page;
    }
    static DataGrid* Grid() { return Child<DataGrid>(kPage, "ChemGrid"); }
    static QListWidget* Master() { return Child<QListWidget>(kPage, "lstMaster"); }
    static QStringList Entries()
    {
        QStringList entries;
        for (int i = 0; i < Master()->count(); ++i)
            entries << Master()->item(i)->text();
        return entries;
    }
    // Each row becomes CAS|name|concentration text, so a whole grid compares as one list and an
    // empty cell shows as nothing between bars.
    static QStringList GridRows()
    {
        QStringList rows;
        for (int row = 0; row < Grid()->Rows(); ++row)
            rows << Grid()->CellText(row, 0) + '|' + Grid()->CellText(row, 1) + '|' + Grid()->CellText(row, 2);
        return rows;
    }
    // Selects exactly the entries whose whole text is in texts, after clearing any earlier
    // selection; texts that match no entry are skipped.
    static void SelectEntries(const QStringList& texts)
    {
        Master()->clearSelection();
        for (int i = 0; i < Master()->count(); ++i)
            if (texts.contains(Master()->item(i)->text()))
                Master()->item(i)->setSelected(true);
    }
    // Selects whole rows through the selection model, as clicks on the row selectors would; Remove
    // acts only on rows selected this way.
    static void SelectGridRows(const QList<int>& rows)
    {
        Grid()->clearSelection();
        for (int row : rows)
            Grid()->selectionModel()->select(Grid()->model()->index(row, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    static void Click(const char* button) { Child<QPushButton>(kPage, button)->click(); }
    // Opens the cell's editor and types text into it, as a user would before leaving.
    static void TypePending(int row, int col, const QString& text)
    {
        Grid()->setCurrentCell(row, col);
        Grid()->editItem(Grid()->item(row, col));
        // Only the visible editor gets the keys, and selectAll makes the typed text replace what
        // the editor held.
        for (QLineEdit* editor : Grid()->viewport()->findChildren<QLineEdit*>())
            if (editor->isVisible()) {
                editor->selectAll();
                QTest::keyClicks(editor, text);
            }
    }
};

TEST_F(ChemListPage, LoadsCarriedOverRowsWithNullsAndEveryDatabaseConstituent)
{
    Sql("INSERT INTO [LocChems] ([CAS], [ChemicalName], [Leachateconc]) VALUES (71432, 'Benzene', 0.00005), "
        "(7440382, NULL, NULL), (127184, 'Tetrachloroethylene', 1234.5)");
    ChildForm* page = Open();
    EXPECT_EQ(page->Caption(), "Tier 2 Input");
    // Concentrations are shown as formatted numbers, so 0.00005 reads 5E-05, and a null name or
    // concentration shows as an empty cell.
    EXPECT_EQ(GridRows(), QStringList({"71-43-2|Benzene|5E-05", "7440-38-2||", "127-18-4|Tetrachloroethylene|1234.5"}));
    // Loading leaves both the grid and the master list without a selection.
    EXPECT_EQ(Grid()->SelectedRows(), QList<int>());
    EXPECT_EQ(Master()->selectedItems().size(), 0);
    EXPECT_TRUE(Entries().contains("99999-99-9 Added By User")) << "constituents the user added are listed";
    // The master list starts with eight entries, the user-added one among them.
    EXPECT_EQ(Entries().size(), 8);
    auto* tabs = Child<TabStrip>(kPage, "SSTab1");
    // Tab 0 is disabled, and the page opens on tab 2, the constituent tab.
    EXPECT_FALSE(tabs->TabEnabled(0));
    EXPECT_EQ(tabs->CurrentTab(), 2);
    EXPECT_EQ(Grid()->accessibleName(), "Selected Constituents");
    EXPECT_EQ(Child<QPushButton>(kPage, "cmdAdd")->accessibleName(), "Add Constituent");
    EXPECT_EQ(Child<QPushButton>(kPage, "cmdRemove")->accessibleName(), "Delete Constituent");
    // Loading rows from the database is not an edit, so the analysis stays unmarked.
    EXPECT_FALSE(AnalysisState::Get().analysisFile.modified);
}

TEST_F(ChemListPage, FilterAndSortAreRestoredAndSharedWithTheTier1List)
{
    // Both choices are read from AnalysisState as the page opens, and the option buttons follow
    // them.
    AnalysisState::Get().constituentFilter = "Metals";
    AnalysisState::Get().constituentSortOrder = "CAS";
    Open();
    EXPECT_TRUE(Child<QRadioButton>(kPage, "optMetal")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(kPage, "optSortCas")->isChecked());
    EXPECT_EQ(Entries(), QStringList({"7440-38-2 Arsenic"}));

    Child<QRadioButton>(kPage, "optOrganic")->click();
    Child<QRadioButton>(kPage, "optSortChem")->click();
    // Sorted by name, the user-added entry comes first among the seven organics.
    EXPECT_EQ(Entries().first(), "99999-99-9 Added By User");
    EXPECT_EQ(Entries().size(), 7);
    EXPECT_EQ(AnalysisState::Get().constituentFilter, "Organics");
    EXPECT_EQ(AnalysisState::Get().constituentSortOrder, "Name");
    // The clicks write the new filter and sort back to AnalysisState without marking the analysis.
    EXPECT_FALSE(AnalysisState::Get().analysisFile.modified);

    Forms::Unload(kPage);
    Settle();
    // The Tier 1 list opens with the choices made on this page, because both pages read the same
    // state.
    Forms::Show("frmNEChemList");
    EXPECT_TRUE(Child<QRadioButton>("frmNEChemList", "optOrganic")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>("frmNEChemList", "optSortChem")->isChecked());
}

TEST_F(ChemListPage, SearchBoxesSelectTheFirstMatchingEntry)
{
    AnalysisState::Get().constituentSortOrder = "CAS";
    Open();
    auto* name = Child<QLineEdit>(kPage, "txtChemical");
    auto* cas = Child<QLineEdit>(kPage, "txtCAS");
    const auto selected = [] {
        const auto items = Master()->selectedItems();
        return items.isEmpty() ? QString() : items.first()->text();
    };
    // keyClicks appends to the box, so tri and then x search for trix, which matches nothing and
    // clears the selection.
    QTest::keyClicks(name, "tri");
    EXPECT_EQ(selected(), "79-01-6 Trichloroethylene");
    QTest::keyClicks(name, "x");
    EXPECT_EQ(selected(), "");
    // The name search takes wildcard patterns; in CAS order the first entry that contains chloro
    // followed by e is Trichloroethylene.
    name->setText("*chloro[e]");
    EXPECT_EQ(selected(), "79-01-6 Trichloroethylene");
    name->setText("[");
    EXPECT_EQ(selected(), "") << "an unclosed bracket selects nothing";
    // A CAS search matches the start of the number as written with its dashes, so 127-18 finds
    // 127-18-4.
    cas->setText("127-18");
    EXPECT_EQ(selected(), "127-18-4 Tetrachloroethylene");
    // Without the dashes the same digits match nothing.
    cas->setText("12718");
    EXPECT_EQ(selected(), "");
    // An emptied CAS box selects the first entry, and setting one box never rewrites the other.
    cas->clear();
    EXPECT_EQ(selected(), Master()->item(0)->text());
    EXPECT_EQ(name->text(), "[") << "the other box is left alone";
}

TEST_F(ChemListPage, AddRemoveAndTheConcentrationCellMarkTheAnalysisAsTheirRulesSay)
{
    Sql("INSERT INTO [LocChems] ([CAS], [ChemicalName], [Leachateconc]) VALUES (71432, 'Benzene', 2)");
    Open();
    bool& modified = AnalysisState::Get().analysisFile.modified;

    Master()->clearSelection();
    // Add with nothing selected adds no row, yet it still marks the analysis.
    Click("cmdAdd");
    EXPECT_EQ(Grid()->Rows(), 1);
    EXPECT_TRUE(modified) << "Add marks even when nothing is added";

    modified = false;
    SelectEntries({"71-43-2 Benzene", "7440-38-2 Arsenic", "67-66-3 Chloroform"});
    Click("cmdAdd");
    // Benzene was already in the grid, so it is not added twice and keeps its concentration of 2;
    // new rows come with empty concentrations.
    EXPECT_EQ(GridRows(), QStringList({"71-43-2|Benzene|2", "7440-38-2|Arsenic|", "67-66-3|Chloroform|"}));
    EXPECT_EQ(Master()->selectedItems().size(), 3) << "the master selection stays";
    EXPECT_TRUE(TakeBoxes().isEmpty());

    // Remove without a row chosen on the selector column: a message and nothing else.
    modified = false;
    // A current cell is not a row selection, so Remove shows its one message and changes nothing.
    Grid()->setCurrentCell(1, 1);
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    Click("cmdRemove");
    ASSERT_EQ(TakeBoxes().size(), 1);
    EXPECT_EQ(Grid()->Rows(), 3);
    EXPECT_FALSE(modified);
    // Rows 0 and 2, Benzene and Chloroform, are removed together, which marks the analysis.
    SelectGridRows({0, 2});
    Click("cmdRemove");
    EXPECT_EQ(GridRows(), QStringList({"7440-38-2|Arsenic|"}));
    EXPECT_TRUE(modified);

    // The concentration cell: refused texts, a changed number, the same number, an emptied cell.
    const struct {
        const char* text;
        bool stored;
        bool marks;
    } edits[] = {
        {"e", false, false}, {"1e", false, false}, {"1.5e2", true, true}, {"1.5e2", true, false},
        {"", true, false},   {".5", true, true},
    };
    // Every edit goes to row 0, Arsenic, the only row left. The second 1.5e2 leaves the number
    // unchanged and does not mark, emptying the cell is stored without marking, and .5 is a new
    // number and marks.
    for (const auto& edit : edits) {
        modified = false;
        const QString before = Grid()->CellText(0, 2);
        if (!edit.stored)
            MessageBox::Testing::QueueAnswer(Answer::Ok);
        Grid()->EditCell(0, 2, edit.text);
        // A refused text leaves the cell as it was before the edit, and its box is the only one
        // shown.
        EXPECT_EQ(Grid()->CellText(0, 2), edit.stored ? QString(edit.text) : before) << edit.text;
        EXPECT_EQ(modified, edit.marks) << edit.text;
        EXPECT_EQ(TakeBoxes(), edit.stored ? QStringList()
                                           : QStringList({"Data Entry Error: Your entry cannot be interpreted as a "
                                                          "number."}))
            << edit.text;
    }
}

TEST_F(ChemListPage, OnlyTheConcentrationIsTypedAndTabOnTheLastRowGoesToAddNew)
{
    Sql("INSERT INTO [LocChems] ([CAS], [ChemicalName], [Leachateconc]) VALUES (71432, 'Benzene', NULL), "
        "(7440382, 'Arsenic', NULL)");
    Open();
    Grid()->setFocus();
    Grid()->setCurrentCell(0, 1);
    // Typing on the name column opens no editor and leaves the cell unchanged.
    QTest::keyClicks(Grid(), "x");
    EXPECT_EQ(Grid()->CellText(0, 1), "Benzene");
    EXPECT_EQ(Grid()->viewport()->findChild<QLineEdit*>(), nullptr) << "no character opened an edit";

    // The focus test below runs only once the main window is active, so that focus can move
    // between widgets.
    main_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
    Grid()->setFocus();
    Grid()->setCurrentCell(1, 2);
    // Tab on the last row's concentration cell leaves the grid for cmdAddNew.
    QTest::keyClick(Grid(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Child<QPushButton>(kPage, "cmdAddNew"));
}

// Each title of the grid shows whole in the font it is drawn in, bold while its column is the
// current one: its lines break only at blanks, never inside "(mg/L)", and the header holds
// them, at every width of the page.
TEST_F(ChemListPage, TheCurrentColumnsBoldTitleBreaksOnlyAtBlanks)
{
    Sql("INSERT INTO [LocChems] ([CAS], [ChemicalName], [Leachateconc]) VALUES (71432, 'Benzene', 2), "
        "(7440382, 'Arsenic', 1)");
    ChildForm* page = Open();
    DataGrid* grid = Grid();
    const QHeaderView* header = grid->horizontalHeader();
    // The header margin is taken off each side of a section: off the column width for the room the
    // lines get, and off the header height for the room they stack in.
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    QFont bold = header->font();
    bold.setBold(true);
    QWidget* frame = page->FrameWindow();
    // Every width from the frame's minimum to 1300 pixels, in steps of 9.
    for (int width = frame->minimumWidth(); width <= 1300; width += 9) {
        frame->resize(width, frame->height());
        for (int col = 0; col < grid->columnCount(); ++col) {
            // A current column's title is drawn bold, so events are processed before the header's
            // height is read.
            grid->setCurrentCell(0, col);
            QCoreApplication::processEvents();
            const QString title = grid->model()->headerData(col, Qt::Horizontal).toString();
            // Lays the title out in the bold font, wrapped at the column's inner width, and
            // collects each line trimmed of blanks.
            QTextLayout layout(title, bold);
            QTextOption wrap;
            wrap.setWrapMode(QTextOption::WordWrap);
            layout.setTextOption(wrap);
            layout.beginLayout();
            QStringList lines;
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(grid->columnWidth(col) - 2 * margin);
                lines << title.mid(line.textStart(), line.textLength()).trimmed();
            }
            layout.endLayout();
            const std::string shown = std::to_string(frame->width()) + ": " + lines.join(" / ").toStdString();
            // For each break, the lines before it must be the start of the title followed by a
            // blank, so no break falls inside a word. They must also close every parenthesis they
            // open. For example, a title Conc (mg/L) broken after the slash gives Conc (mg/ before
            // the break, which the title does not continue with a blank.
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QString before = lines.mid(0, i).join(QLatin1Char(' '));
                ASSERT_TRUE(title.startsWith(before + QLatin1Char(' '))) << shown;
                ASSERT_LE(before.count(QLatin1Char('(')), before.count(QLatin1Char(')'))) << shown;
            }
            // All the lines must fit in the header's height less both margins; for example, three
            // lines at a spacing of 16 pixels need 48.
            ASSERT_LE(lines.size() * QFontMetrics(bold).lineSpacing(), header->height() - 2 * margin) << shown;
        }
    }
}

// What is wrong with a typed value is said as it is stored, every typed character kept in
// view until then.
TEST_F(ChemListPage, ATypedConcentrationIsRefusedWhereItIsTypedWithWhatIsWrongWithIt)
{
    Sql("INSERT INTO [LocChems] ([CAS], [ChemicalName], [Leachateconc]) VALUES (71432, 'Benzene', 2)");
    Open();
    const QString badData = "Bad Data: KRUVASK cannot process contaminants with leachate concentrations greater "
                            "than 1000 mg/L.or less than or equal to 0";
    const QString notANumber = "Data Entry Error: Your entry cannot be interpreted as a number.";
    const struct {
        const char* typed;
        QString box;   // empty: stored
    } cases[] = {
        {"1E400", badData}, {"1000.5", badData}, {"0", badData},    {"-3", badData},
        {"1,5", notANumber}, {"12x", notANumber}, {"5 mg/L", notANumber}, {"1e-3", {}},
    };
    // Values out of range, 1E400 included although it exceeds any double, get the range message.
    // Texts that are not plain numbers, like 1,5 or 5 mg/L, get the number message. Only 1e-3 is
    // stored as typed.
    for (const auto& c : cases) {
        const QString typed = QString::fromLatin1(c.typed);
        const QString before = Grid()->CellText(0, 2);
        MessageBox::Testing::Clear();
        if (!c.box.isEmpty())
            MessageBox::Testing::QueueAnswer(Answer::Ok);
        // TypeIntoCell returns the text the editor held when it was left, so every typed character
        // must still be there.
        EXPECT_EQ(TypeIntoCell(Grid(), 0, 2, typed), typed) << "no character is dropped";
        EXPECT_EQ(TakeBoxes(), c.box.isEmpty() ? QStringList() : QStringList({c.box})) << c.typed;
        EXPECT_EQ(Grid()->CellText(0, 2), c.box.isEmpty() ? typed : before) << c.typed;
    }
}

TEST_F(ChemListPage, AListThatCouldNotBeReadIsNeverStoredOverTheStoredOne)
{
    // A stored list of two rows, which the page will fail to read as it opens.
    ASSERT_TRUE(StoreTier2Constituents({{"71-43-2", "Benzene", "2"}, {"7440-38-2", "Arsenic", "1"}}, true));
    // The read fails while the page loads, and works again afterwards.
    Sql("ALTER TABLE [LocChems] RENAME TO [Away]");
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    Open();
    Sql("ALTER TABLE [Away] RENAME TO [LocChems]");
    const QStringList boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().startsWith("ZELK: The constituent list could not be read from the analysis database."))
        << boxes.first().toStdString();

    // After the failed load, an added row with a valid concentration still gets a box on Next, and
    // the page keeps the stored rows untouched.
    SelectEntries({"127-18-4 Tetrachloroethylene"});
    Click("cmdAdd");
    Grid()->EditCell(0, 2, "3");
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    Click("NextButton");
    ASSERT_EQ(TakeBoxes().size(), 1);
    EXPECT_NE(Forms::Find(kPage), nullptr) << "the page stays";
    EXPECT_EQ(Summary("LocChems"), QStringList({"71432:2", "7440382:1"})) << "nothing of the stored list was dropped";
}

TEST_F(ChemListPage, NextChecksInOrderThenStoresAndOpensTheProperties)
{
    Open();
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    // With an empty grid, Next stops at the no-selection check before any other check.
    Click("NextButton");
    EXPECT_EQ(TakeBoxes(), QStringList({"No Chemicals Selected: You must select at least one constituent before "
                                        "proceeding."}));

    AnalysisState::Get().constituentSortOrder = "CAS";
    Child<QRadioButton>(kPage, "optSortCas")->click();
    SelectEntries({"71-43-2 Benzene", "7440-38-2 Arsenic", "127-18-4 Tetrachloroethylene"});
    Click("cmdAdd");
    // Rows are added in the master list's CAS order, by number: 71432, then 127184, then 7440382.
    ASSERT_EQ(GridRows(), QStringList({"71-43-2|Benzene|", "127-18-4|Tetrachloroethylene|", "7440-38-2|Arsenic|"}));
    Grid()->SetCellText(1, 2, "5");
    // A click on tab 3 is Next: both empty cells are marked before the one message.
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    Child<TabStrip>(kPage, "SSTab1")->SetCurrentTab(3);
    EXPECT_EQ(TakeBoxes(), QStringList({"Missing Data: You must specify the leachate concentration for all the "
                                        "selected chemicals."}));
    // The refused tab change leaves the page on tab 2, with only the two empty cells styled
    // Missing.
    EXPECT_EQ(Child<TabStrip>(kPage, "SSTab1")->CurrentTab(), 2);
    EXPECT_EQ(Grid()->CellStyle(0, 2), "Missing");
    EXPECT_EQ(Grid()->CellStyle(2, 2), "Missing");
    EXPECT_EQ(Grid()->CellStyle(1, 2), "");

    // Range, then solubility (benzene 1750, PCE 200): Yes stays on the row, No goes on.
    const QString badData = "Bad Data: KRUVASK cannot process contaminants with leachate concentrations greater "
                            "than 1000 mg/L.or less than or equal to 0";
    const QString soluble = "ZELK: The leachate concentration specified for Tetrachloroethylene is greater than the "
                            "cited solubility value in the database of 200 mg/l.\r\nDo you want to change the leachate "
                            "concentration ?";
    // Row 0 is just above the range and row 2 at or below zero, yet only one range box shows, and
    // the solubility of row 1 is not asked yet.
    Grid()->SetCellText(0, 2, "1000.0001");
    Grid()->SetCellText(1, 2, "300");
    Grid()->SetCellText(2, 2, "0");
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    Click("NextButton");
    EXPECT_EQ(TakeBoxes(), QStringList({badData}));
    // 1000 itself is inside the range and below Benzene's solubility, so the next Next gets as far
    // as PCE's solubility.
    Grid()->SetCellText(0, 2, "1000");
    MessageBox::Testing::QueueAnswer(Answer::Yes);
    Click("NextButton");
    EXPECT_EQ(TakeBoxes(), QStringList({soluble}));
    // Yes keeps the user on the row, which is styled Missing so it can be changed.
    EXPECT_EQ(Grid()->CellStyle(1, 2), "Missing");
    MessageBox::Testing::QueueAnswer(Answer::No);
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    Click("NextButton");
    // No lets the checks go on, and row 2 at 0 is then refused for its range, so nothing is
    // stored.
    EXPECT_EQ(TakeBoxes(), QStringList({soluble, badData})) << "No goes on to the next row, refused for its range";
    EXPECT_EQ(Summary("LocChems"), QStringList()) << "nothing stored while a check refuses";

    // With every row in range, No to the solubility question lets Next store the list and open the
    // properties page.
    Grid()->SetCellText(2, 2, "0.5");
    AnalysisState::Get().analysisFile.modified = false;
    MessageBox::Testing::QueueAnswer(Answer::No);
    Click("NextButton");
    Settle();
    EXPECT_EQ(Forms::Find(kPage), nullptr);
    EXPECT_NE(Forms::Find("frmLAEChemProps"), nullptr);
    // Stored as CAS:concentration in grid order, with PCE's 300 kept as the user chose.
    EXPECT_EQ(Summary("LocChems"), QStringList({"71432:1000", "127184:300", "7440382:0.5"}));
    EXPECT_EQ(Summary("LocDChems").size(), 2);
    // Arsenic in the stored list makes metalSelected true.
    EXPECT_TRUE(AnalysisState::Get().metalSelected);
    EXPECT_FALSE(AnalysisState::Get().analysisFile.modified) << "leaving stores without marking";
}

TEST_F(ChemListPage, ASolubilityThatCannotBeReadKeepsThePageAndStoresNothing)
{
    Open();
    SelectEntries({"71-43-2 Benzene", "127-18-4 Tetrachloroethylene"});
    Click("cmdAdd");
    Grid()->SetCellText(0, 2, "2");
    Grid()->SetCellText(1, 2, "300");   // above its solubility of 200
    // broken lasts to the end of the test, so the check on Next cannot read PCE's solubility.
    UnreadableRows broken("Chemical Data", "Solubility_Value", "[CAS] = 127184");
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    Click("NextButton");
    Settle();
    const QStringList boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().startsWith("ZELK: The solubility of Tetrachloroethylene could not be read from the "
                                         "constituent database, so the leachate concentrations cannot be checked."))
        << boxes.first().toStdString();
    EXPECT_NE(Forms::Find(kPage), nullptr);
    EXPECT_EQ(Forms::Find("frmLAEChemProps"), nullptr);
    // Nothing is stored, Benzene's row included, and the page stays open.
    EXPECT_EQ(Summary("LocChems"), QStringList());
}

// A refused entry still open keeps the page by Next and by Previous alike; given up by Esc,
// Previous stores the concentration the cell kept.
TEST_F(ChemListPage, ARefusedPendingEditKeepsNextAndPrevious)
{
    Sql("INSERT INTO [LocChems] ([CAS], [ChemicalName], [Leachateconc]) VALUES (71432, 'Benzene', 2)");
    AnalysisState::Get().wmuTypeCode = "LF";
    Open();
    // A lone minus sign stays in the open editor, not yet committed to the cell.
    TypePending(0, 2, "-");
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    Click("NextButton");
    EXPECT_EQ(TakeBoxes(), QStringList({"Data Entry Error: Your entry cannot be interpreted as a number."}));
    EXPECT_EQ(Forms::Find(kPage) != nullptr, true);

    TypePending(0, 2, "e");
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    // The Back button, Previous, runs the same number check on the pending text and keeps the
    // page.
    Click("BackButton");
    Settle();
    EXPECT_EQ(TakeBoxes(), QStringList({"Data Entry Error: Your entry cannot be interpreted as a number."}));
    ASSERT_NE(Forms::Find(kPage), nullptr);
    QLineEdit* editor = nullptr;
    for (QLineEdit* open : Grid()->viewport()->findChildren<QLineEdit*>())
        if (open->isVisible())
            editor = open;
    ASSERT_NE(editor, nullptr) << "the refused text waits in its editor";
    EXPECT_EQ(editor->text(), "e");
    // Esc drops the pending text and leaves the cell's committed 2, which Previous then stores
    // without any check.
    QTest::keyClick(editor, Qt::Key_Escape);
    Click("BackButton");
    Settle();
    EXPECT_EQ(Forms::Find(kPage), nullptr);
    EXPECT_EQ(Summary("LocChems"), QStringList({"71432:2"})) << "Previous stores the kept text";
}

TEST_F(ChemListPage, PreviousStoresWithoutChecksAndReturnsToTheInfiltrationPage)
{
    const struct {
        int mode;
        const char* wmu;
        const char* page;
    } cases[] = {{1, "WP", "frmLAEInfiltUD"}, {0, "WP", "frmLAEInfiltWP"}, {0, "LAU", "frmLAEInfiltLF"}};
    // infiltrationMode 1 leads back to frmLAEInfiltUD whatever the unit; with mode 0, WP goes to
    // frmLAEInfiltWP and LAU to frmLAEInfiltLF.
    for (const auto& c : cases) {
        AnalysisState::Get().infiltrationMode = c.mode;
        AnalysisState::Get().wmuTypeCode = c.wmu;
        Open();
        // AddItem takes tab-separated cells, and the empty third cell leaves no concentration.
        Grid()->AddItem("71-43-2\tBenzene\t");
        // Choosing tab 1 acts as Previous, so the page unloads and the infiltration page opens.
        Child<TabStrip>(kPage, "SSTab1")->SetCurrentTab(1);
        Settle();
        EXPECT_EQ(Forms::Find(kPage), nullptr) << c.page;
        EXPECT_NE(Forms::Find(c.page), nullptr) << c.page;
        EXPECT_EQ(Summary("LocChems"), QStringList({"71432:0"})) << "an empty concentration stores 0";
        // The infiltration page is unloaded so that the next case opens the list page fresh.
        Forms::Unload(c.page);
        Settle();
    }

    // An empty list stores nothing: the rows come back on the next visit.
    Open();
    ASSERT_EQ(Grid()->Rows(), 1);
    SelectGridRows({0});
    Click("cmdRemove");
    // Previous with an empty grid keeps LocChems as it was, so the earlier row is still there.
    Click("BackButton");
    Settle();
    EXPECT_EQ(Summary("LocChems"), QStringList({"71432:0"}));
}

TEST_F(ChemListPage, ASaveWhileThePageIsOpenStoresTheListItShows)
{
    Open();
    SelectEntries({"127-18-4 Tetrachloroethylene"});
    Click("cmdAdd");
    Grid()->EditCell(0, 2, "4");
    // A save stores the list as shown and clears modified, while the page stays open.
    ASSERT_TRUE(Analysis::SaveAnalysis(folder_->File("site.zlk")));
    EXPECT_FALSE(AnalysisState::Get().analysisFile.modified);
    EXPECT_EQ(Summary("LocChems"), QStringList({"127184:4"}));
    // Storing PCE also stores two LocDChems rows that carry its CAS number, 127184.
    EXPECT_EQ(Summary("LocDChems"), QStringList({"79016<127184:2", "75014<127184:0.4"}));
    EXPECT_NE(Forms::Find(kPage), nullptr);
}

TEST_F(ChemListPage, TheNewConstituentWindowsAppendRowsAndRebuildTheMasterList)
{
    AnalysisState::Get().constituentFilter = "Metals";
    ChildForm* page = Open();
    bool added = false;
    // AppendChemGridRow is called by name through the meta-object system; a CAS already in the
    // grid returns false and adds nothing.
    ASSERT_TRUE(QMetaObject::invokeMethod(page, "AppendChemGridRow", Q_RETURN_ARG(bool, added),
                                          Q_ARG(QString, "50-00-0"), Q_ARG(QString, "Formaldehyde")));
    EXPECT_TRUE(added);
    ASSERT_TRUE(QMetaObject::invokeMethod(page, "AppendChemGridRow", Q_RETURN_ARG(bool, added),
                                          Q_ARG(QString, "50-00-0"), Q_ARG(QString, "Formaldehyde")));
    EXPECT_FALSE(added);
    EXPECT_EQ(GridRows(), QStringList({"50-00-0|Formaldehyde|"}));

    // After the rebuild the list holds all eight entries, Carbon tetrachloride first, while the
    // Metals option and the state stay as they were.
    ASSERT_TRUE(QMetaObject::invokeMethod(page, "RebuildMasterList"));
    EXPECT_EQ(Entries().size(), 8);
    EXPECT_EQ(Entries().first(), "56-23-5 Carbon tetrachloride");
    EXPECT_EQ(Entries().last(), "99999-99-9 Added By User");
    EXPECT_TRUE(Child<QRadioButton>(kPage, "optMetal")->isChecked());
    EXPECT_EQ(AnalysisState::Get().constituentFilter, "Metals");

    // Hidden and shown again, the page keeps what it shows.
    page->FrameWindow()->hide();
    // Showing the frame again does not reload the grid, so the appended row is still there.
    page->FrameWindow()->show();
    EXPECT_EQ(GridRows(), QStringList({"50-00-0|Formaldehyde|"}));
}

} // namespace
