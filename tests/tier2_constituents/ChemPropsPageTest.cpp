/*
 * Tests the constituent-properties page: the fixture stores four constituents and opens the page,
 * then each test drives it through simulated clicks and keys and checks what it shows, the message
 * boxes it raises and the rows written to LocChems and LocDChems. Type, Pick and OpenEditor go
 * through the same paths a user's input takes, so the page's edit-commit and pick handlers run
 * rather than being bypassed. Each test queues its box answers through MessageBox::Testing before
 * the action that raises the boxes, one answer per expected box, in the order the boxes appear.
 * TakeBoxes both returns and clears the texts of the boxes shown so far.
 */
#include "Tier2ChemFixture.h"

#include "core/Display.h"
#include "platform/DataGrid.h"
#include "platform/FlexGrid.h"
#include "platform/GridEditing.h"
#include "platform/TabStrip.h"
#include "tier2_constituents/ConstituentProperties.h"
#include "tier2_constituents/Tier2Store.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using MessageBox::Answer;

// The form name used by every helper lookup and by Forms::Show and Forms::Find.
const QString kPage = QStringLiteral("frmLAEChemProps");

// Each test starts on benzene, the first list entry, as SetUp leaves the page after Show.
class ChemPropsPage : public Tier2PageTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first. The ASSERTs stop a test before it touches the page if storing
        // or showing fails. Tests pick ChemList entries by index: 0 is benzene, 1
        // tetrachloroethylene, 3 arsenic.
        Tier2PageTest::SetUp();
        // PCE forms TCE and vinyl chloride; TCE, also listed, forms vinyl chloride too.
        ASSERT_TRUE(StoreTier2Constituents({{"71-43-2", "Benzene", "2"},
                                            {"127-18-4", "Tetrachloroethylene", "10"},
                                            {"79-01-6", "Trichloroethylene", "4"},
                                            {"7440-38-2", "Arsenic", "1"}},
                                           true));
        ASSERT_NE(Forms::Show(kPage), nullptr);
    }
    static QComboBox* List(const char* name) { return Child<QComboBox>(kPage, name); }
    static DataGrid* User() { return Child<DataGrid>(kPage, "UDPropsGrid"); }
    static FlexGrid* Grid(const char* name) { return Child<FlexGrid>(kPage, name); }
    // Returns the first three columns of a FlexGrid row, so a whole displayed row compares in one
    // EXPECT.
    static QStringList Row(FlexGrid* grid, int row)
    {
        return {grid->TextMatrix(row, 0), grid->TextMatrix(row, 1), grid->TextMatrix(row, 2)};
    }
    // Does the same for the user-defined grid. For an organic, row 0 is Kd and row 1 the overall
    // decay rate; a metal has only row 0.
    static QStringList UserRow(int row)
    {
        return {User()->CellText(row, 0), User()->CellText(row, 1), User()->CellText(row, 2)};
    }
    // A typed edit, as the user makes it: F2 opens the cell's editor, the keys replace
    // what it holds, and the edit is stored as leaving the cell stores it.
    static void Type(int row, int col, const QString& text)
    {
        // The current cell must be set before F2, so the editor opens on the intended cell.
        User()->setCurrentCell(row, col);
        QTest::keyClick(User(), Qt::Key_F2);
        QLineEdit* editor = OpenEditor();
        // This ASSERT returns only from Type, so the calling test records the failure but keeps
        // running.
        ASSERT_NE(editor, nullptr);
        // selectAll makes the typed keys replace the old text. An empty text needs Delete, because
        // keyClicks with nothing to send would leave the old value in place.
        editor->selectAll();
        if (text.isEmpty())
            QTest::keyClick(editor, Qt::Key_Delete);
        else
            QTest::keyClicks(editor, text);
        User()->CommitPendingEdit();
        // The next key comes once what the edit's end started has run.
        QCoreApplication::processEvents();
    }
    static QLineEdit* OpenEditor()
    {
        // Only a visible line edit counts, so nullptr means no cell editor is open now.
        for (QLineEdit* editor : User()->viewport()->findChildren<QLineEdit*>())
            if (editor->isVisible())
                return editor;
        return nullptr;
    }
    // Picks an entry from the open list, as the user does: a pick counts even when the
    // list already names the entry.
    static void Pick(const char* name, int index)
    {
        QComboBox* list = List(name);
        // Clicking the item's centre in the opened popup goes through the view's mouse handling.
        // Setting currentIndex directly would not go that way.
        list->showPopup();
        QAbstractItemView* view = list->view();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(index, 0)).center());
        // Lets the handlers started by the click run before the caller asserts on the page.
        QCoreApplication::processEvents();
    }
    static QStringList Overrides(const char* table)
    {
        QStringList out;
        for (const QSqlRecord& row : Db::Rows(QStringLiteral("SELECT * FROM [%1] ORDER BY rowid").arg(table)))
            out << Db::Text(row, "CAS") + ":" + Db::Text(row, "Kd") + "/" + Db::Text(row, "Kd_Justification") + "/" +
                       Db::Text(row, "Decay_Coeff") + "/" + Db::Text(row, "Decay_Coeff_Justification");
        return out;
    }
};

TEST_F(ChemPropsPage, OrganicMetalAndDaughterLayouts)
{
    EXPECT_EQ(Child<QLabel>(kPage, "ChemLabel")->text(), "71-43-2 Benzene");
    EXPECT_EQ(Row(Grid("StdPropsGrid"), 1), QStringList({"Koc (L/kg)", "6.31E+01", "Survey"}));
    EXPECT_EQ(Row(Grid("DecayGrid"), 2), QStringList({"Neutral hydrolysis - Kn (/yr)", "0.00E+00", "Review"}));
    EXPECT_FALSE(Grid("DecayGrid")->isHidden());
    // An organic gets both user rows, with value and source empty until something is stored.
    EXPECT_EQ(User()->Rows(), 2);
    EXPECT_EQ(UserRow(1), QStringList({"Overall decay rate (/yr)", "", ""}));
    EXPECT_FALSE(List("DChemList")->isEnabled()) << "benzene forms nothing";
    EXPECT_FALSE(Child<QPushButton>(kPage, "SaveButton")->isEnabled());

    // Picking arsenic hides the decay grid and cuts the user grid to its Kd row.
    Pick("ChemList", 3);
    EXPECT_EQ(Row(Grid("StdPropsGrid"), 1),
              QStringList({"Partitioning Coefficient - Kd (L/kg)", "Distribution", "Quennat2"}));
    EXPECT_TRUE(Grid("DecayGrid")->isHidden());
    EXPECT_EQ(User()->Rows(), 1);
    EXPECT_EQ(UserRow(0), QStringList({"Partitioning coefficient - Kd (L/kg)", "", ""}));

    // Tetrachloroethylene has two daughters. The daughter list starts with no selection, so a pick
    // is needed to show one.
    Pick("ChemList", 1);
    ASSERT_TRUE(List("DChemList")->isEnabled());
    ASSERT_EQ(List("DChemList")->count(), 2);
    EXPECT_EQ(List("DChemList")->itemText(1), "75-01-4 Vinyl chloride");
    EXPECT_EQ(List("DChemList")->currentIndex(), -1);
    // Picking a daughter shows the daughter's own properties; its decay cell is empty.
    Pick("DChemList", 1);
    EXPECT_EQ(Child<QLabel>(kPage, "ChemLabel")->text(), "75-01-4 Vinyl chloride");
    EXPECT_EQ(Row(Grid("StdPropsGrid"), 1), QStringList({"Koc (L/kg)", "1.26E+01", "Handbook"}));
    EXPECT_EQ(Row(Grid("DecayGrid"), 1)[1], "");
}

TEST_F(ChemPropsPage, TypedValuesAreCheckedShownFormattedAndKeptWhole)
{
    const struct {
        int row;
        const char* typed;
        const char* shown;
        const char* box;
    } cases[] = {
        {0, "2000", "2.00E+03", ""},
        {0, "1234.5", "1.23E+03", ""},
        {0, "1000004", "1.23E+03", "Outside Allowable Bounds: Values of Kd must be in the range of 0 to 1.0E+06."},
        {0, "-1", "1.23E+03", "Outside Allowable Bounds: Values of Kd must be in the range of 0 to 1.0E+06."},
        // Refused, the cell keeps its value; the text stays in its editor to be corrected.
        {0, "1,000", "1.23E+03", "Invalid Entry: Only numeric values may be entered for user-defined properties."},
        {1, "0.0005", "5.00E-04", ""},
        {1, "10", "10", ""},
        {1, "10.001", "10",
         "Outside Allowable Bounds: Values for the overall decay rate must be in the range of 0 to 10."},
    };
    // The cases run in order on the same cells, so a refused entry leaves the value from the
    // previous accepted case. For example, after 1234.5 shows as 1.23E+03, 1000004 is refused and
    // the cell still shows 1.23E+03.
    for (const auto& c : cases) {
        // An answer is queued only when a box is expected, so each refusal box is answered.
        if (*c.box)
            MessageBox::Testing::QueueAnswer(Answer::Ok);
        Type(c.row, 1, c.typed);
        EXPECT_EQ(User()->CellText(c.row, 1), c.shown) << c.typed;
        // TakeBoxes clears the list, so every case starts with no boxes recorded.
        EXPECT_EQ(TakeBoxes(), *c.box ? QStringList({c.box}) : QStringList()) << c.typed;
        if (!*c.box)
            continue;
        // The refused text waits in its editor; Esc gives it up.
        QLineEdit* editor = OpenEditor();
        ASSERT_NE(editor, nullptr) << c.typed;
        EXPECT_EQ(editor->text(), c.typed);
        QTest::keyClick(editor, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_EQ(OpenEditor(), nullptr) << c.typed;
    }
    // Checks that the number behind row 1 is the last accepted 10, not the refused 10.001.
    EXPECT_EQ(CellValue(User(), 1, 1), 10.0);

    // The save stores the whole number behind 1234.5.
    User()->SetCellText(0, 2, "field test");
    User()->SetCellText(1, 2, "lab");
    Child<QPushButton>(kPage, "SaveButton")->click();
    EXPECT_EQ(Overrides("LocChems").first(), "71432:1234.5/field test/10/lab");
    // Saving an override marks the analysis file as modified.
    EXPECT_TRUE(AnalysisState::Get().analysisFile.modified) << "an override is a change to save";
}

TEST_F(ChemPropsPage, SaveChecksInTheirOrder)
{
    const struct {
        const char* kd;
        const char* kdSource;
        const char* decay;
        const char* decaySource;
        const char* box;
    } cases[] = {
        {"5", "", "", "", "Cannot Save: You must supply a Data Source for any values entered in the grid."},
        {"", "", "1", "", "Cannot Save: You must supply a Data Source for any values entered in the grid."},
        {"-5", "a", "", "", "Invalid Entry: Negative Kd values are not allowed."},
        {"2000000", "a", "", "", "Invalid Entry: Kd values greater than 1.0E+06 are not allowed."},
        {"", "", "-1", "b", "Invalid Entry: Negative values for the overall decay coefficient (lambda) are not "
                            "allowed."},
        {"", "", "11", "b", "Invalid Entry: Values greater than 10 are not allowed for the overall decay "
                            "coefficient (lambda)."},
        {"x", "a", "", "", "Invalid Entry: Only numeric values may be entered for user-defined properties."},
    };
    // CheckSave is called directly, away from the page. Each case breaks one rule, and the
    // expected text is the box title and text joined by ": ".
    for (const auto& c : cases) {
        // Each UserValue holds the typed text, the number ReadTypedNumber reads from it, and the
        // source.
        const ChemProps::UserValue kd{c.kd, zelk::Display::ReadTypedNumber(c.kd).value, c.kdSource};
        const ChemProps::UserValue decay{c.decay, zelk::Display::ReadTypedNumber(c.decay).value, c.decaySource};
        const auto refusal = ChemProps::CheckSave(kd, decay);
        // The ASSERT stops the loop at the first case that CheckSave lets through.
        ASSERT_TRUE(refusal) << c.box;
        EXPECT_EQ(refusal->title + ": " + refusal->text, c.box);
    }
    // A source with no value, and no decay value at all, passes the check.
    EXPECT_FALSE(ChemProps::CheckSave({"", std::nullopt, "source only"}, std::nullopt));
}

TEST_F(ChemPropsPage, AnOverrideLandsOnEveryRowOfItsCasInBothTables)
{
    Pick("ChemList", 1);
    Pick("DChemList", 1);
    // The edit goes to vinyl chloride, the daughter picked from tetrachloroethylene.
    Type(0, 1, "3.5");
    User()->SetCellText(0, 2, "column test");
    Child<QPushButton>(kPage, "SaveButton")->click();
    // Both LocDChems rows for vinyl chloride take the override, since it is a daughter of two
    // parents. The trichloroethylene row stays empty.
    EXPECT_EQ(Overrides("LocDChems"), QStringList({"79016:///", "75014:3.5/column test//", "75014:3.5/column test//"}));

    // Emptying the value stores Null with the source kept as text; a metal keeps its decay columns.
    Type(0, 1, "");
    Child<QPushButton>(kPage, "SaveButton")->click();
    EXPECT_EQ(Overrides("LocDChems")[1], "75014:/column test//");
    // The arsenic decay coefficient is set in the table directly, since the page shows no decay
    // row for a metal. The save below must leave that 0.5 in place.
    Db::Exec("UPDATE [LocChems] SET [Decay_Coeff] = 0.5 WHERE [CAS] = 7440382");
    Pick("ChemList", 3);
    Type(0, 1, "40");
    User()->SetCellText(0, 2, "batch test");
    Child<QPushButton>(kPage, "SaveButton")->click();
    EXPECT_EQ(Overrides("LocChems")[3], "7440382:40/batch test/0.5/");
}

TEST_F(ChemPropsPage, AnswersToTheTwoQuestions)
{
    // "Save Changes?": Cancel keeps benzene shown, and the list shows it again.
    Type(0, 1, "7");
    // Cancel answers the question raised by picking another constituent while benzene has an
    // unsaved edit.
    MessageBox::Testing::QueueAnswer(Answer::Cancel);
    Pick("ChemList", 1);
    EXPECT_EQ(List("ChemList")->currentIndex(), 0);
    EXPECT_EQ(User()->CellText(0, 1), "7");
    // Yes with a save that stops (no source) stays too, with what was typed.
    MessageBox::Testing::QueueAnswer(Answer::Yes);
    // Yes answers the question, and Ok answers the Cannot Save box the save then raises.
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    Pick("ChemList", 1);
    EXPECT_EQ(List("ChemList")->currentIndex(), 0);
    EXPECT_EQ(User()->CellText(0, 1), "7");
    EXPECT_EQ(TakeBoxes().last(), "Cannot Save: You must supply a Data Source for any values entered in the grid.");
    // No shows the other constituent and stores nothing.
    MessageBox::Testing::QueueAnswer(Answer::No);
    Pick("ChemList", 1);
    EXPECT_EQ(Child<QLabel>(kPage, "ChemLabel")->text(), "127-18-4 Tetrachloroethylene");
    // After No, benzene's row still holds no override.
    EXPECT_EQ(Overrides("LocChems").first(), "71432:///");
    // Clears the boxes from the three questions above.
    TakeBoxes();

    // "Save Data?" on leaving: Cancel stays, Yes with a stopped save stays, No leaves unsaved.
    Type(0, 1, "8");
    MessageBox::Testing::QueueAnswer(Answer::Cancel);
    Child<QPushButton>(kPage, "NextButton")->click();
    MessageBox::Testing::QueueAnswer(Answer::Yes);
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    Child<TabStrip>(kPage, "SSTab1")->SetCurrentTab(3);
    // The Yes whose save failed keeps the tab strip on tab 2 instead of moving to tab 3.
    EXPECT_EQ(Child<TabStrip>(kPage, "SSTab1")->CurrentTab(), 2);
    ASSERT_NE(Forms::Find(kPage), nullptr);
    // Three boxes: the question from Next, then the question and the Cannot Save box from the tab
    // change.
    EXPECT_EQ(TakeBoxes().size(), 3);
    MessageBox::Testing::QueueAnswer(Answer::No);
    // No answers the leaving question; Ok answers the duplicate warning that Next shows
    // afterwards.
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    Child<QPushButton>(kPage, "NextButton")->click();
    // Settle lets the form switch finish before the form lookups.
    Settle();
    EXPECT_EQ(Forms::Find(kPage), nullptr);
    EXPECT_NE(Forms::Find("frmLAEToxStds3"), nullptr);
    EXPECT_EQ(Overrides("LocChems")[1], "127184:///");
    // TCE is both a parent and a daughter, vinyl chloride a daughter of two: Next warns and goes on.
    const QStringList boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes.last(), "ZELK: " + ChemProps::DuplicateWarning());
    // The duplicate warning has eight lines separated by CRLF.
    EXPECT_EQ(ChemProps::DuplicateWarning().split("\r\n").size(), 8);
}

TEST_F(ChemPropsPage, PickingTheParentAgainAfterItsDaughterShowsTheParent)
{
    Pick("ChemList", 1);
    // Daughter index 0 is trichloroethylene, as the label check shows.
    Pick("DChemList", 0);
    EXPECT_EQ(Child<QLabel>(kPage, "ChemLabel")->text(), "79-01-6 Trichloroethylene");
    // The list already names tetrachloroethylene; picking it shows it, and a save lands on it.
    Pick("ChemList", 1);
    EXPECT_EQ(Child<QLabel>(kPage, "ChemLabel")->text(), "127-18-4 Tetrachloroethylene");
    EXPECT_EQ(Row(Grid("StdPropsGrid"), 1), QStringList({"Koc (L/kg)", "2.51E+02", ""}));
    // Showing the parent again clears the daughter selection.
    EXPECT_EQ(List("DChemList")->currentIndex(), -1);
    Type(0, 1, "9");
    // The source is typed through the editor this time.
    Type(0, 2, "site test");
    Child<QPushButton>(kPage, "SaveButton")->click();
    EXPECT_EQ(Overrides("LocChems")[1], "127184:9/site test//");
    // The save lands on the parent only; trichloroethylene's row stays empty.
    EXPECT_EQ(Overrides("LocChems")[2], "79016:///");
}

TEST_F(ChemPropsPage, TheDefaultGridsTakeNoTypingAndTabLeavesThemBothWays)
{
    // Focus and key checks need the main window active, so the test waits for it first.
    main_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
    FlexGrid* defaults = Grid("StdPropsGrid");
    const QStringList shown = Row(defaults, 1);
    defaults->setFocus();
    defaults->setCurrentCell(1, 1);
    // Typing into the defaults grid changes neither its text nor its current cell.
    QTest::keyClicks(defaults, "6S");
    EXPECT_EQ(Row(defaults, 1), shown);
    EXPECT_EQ(defaults->currentRow(), 1);
    EXPECT_EQ(defaults->currentColumn(), 1) << "a typed character does not move to a cell that starts with it";
    // Tab moves focus from the defaults grid to the decay grid, then to the user grid.
    QTest::keyClick(defaults, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Grid("DecayGrid"));
    QTest::keyClick(Grid("DecayGrid"), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), User());
    defaults->setFocus();
    // Backtab skips the disabled daughter list and lands on ChemList.
    QTest::keyClick(defaults, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), List("ChemList")) << "the daughter list is disabled for benzene";
}

TEST_F(ChemPropsPage, OnlyAKeyThatChangesACellIsTyping)
{
    main_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
    User()->setFocus();
    User()->setCurrentCell(0, 1);
    // Arrow keys move between cells without changing any value.
    QTest::keyClick(User(), Qt::Key_Down);
    QTest::keyClick(User(), Qt::Key_Up);
    // An editor opened and left as it was is no typing either.
    QTest::keyClick(User(), Qt::Key_F2);
    ASSERT_NE(OpenEditor(), nullptr);
    QTest::keyClick(OpenEditor(), Qt::Key_End);
    User()->CommitPendingEdit();
    // None of these keys changed a cell, so the save button stays disabled.
    EXPECT_FALSE(Child<QPushButton>(kPage, "SaveButton")->isEnabled());

    // Next asks nothing and stores nothing; only its duplicate warning shows.
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    Child<QPushButton>(kPage, "NextButton")->click();
    Settle();
    EXPECT_EQ(TakeBoxes(), QStringList({"ZELK: " + ChemProps::DuplicateWarning()}));
    EXPECT_NE(Forms::Find("frmLAEToxStds3"), nullptr);
    // Nothing was stored, so the analysis file is not marked as modified.
    EXPECT_FALSE(AnalysisState::Get().analysisFile.modified);
}

TEST_F(ChemPropsPage, PreviousReturnsToTheListAndWarnsOfNothing)
{
    // Tab 1 goes back to the list form and raises no boxes.
    Child<TabStrip>(kPage, "SSTab1")->SetCurrentTab(1);
    Settle();
    EXPECT_NE(Forms::Find("frmLAEChemList"), nullptr);
    EXPECT_TRUE(TakeBoxes().isEmpty());
    // Removing trichloroethylene as a listed constituent and as a parent removes both of its
    // double listings.
    ASSERT_TRUE(Db::Exec("DELETE FROM [LocChems] WHERE [CAS] = 79016"));
    ASSERT_TRUE(Db::Exec("DELETE FROM [LocDChems] WHERE [Parent_CAS] = 79016"));
    EXPECT_FALSE(ChemProps::ListedMoreThanOnce());
}

} // namespace

namespace {

// A stored override shows in the "Scientific" form; saved untouched, the stored number stays whole.
TEST_F(ChemPropsPage, ShownTextAgainstStoredValue)
{
    // The stored override for tetrachloroethylene is set in the table directly, with more digits
    // than the grid shows.
    ASSERT_TRUE(Db::Exec("UPDATE [LocChems] SET [Kd] = 1234.5678, [Kd_Justification] = 'field', "
                         "[Decay_Coeff] = 0.000123456, [Decay_Coeff_Justification] = 'lab' WHERE [CAS] = 127184"));
    Pick("ChemList", 1);
    EXPECT_EQ(UserRow(0), QStringList({"Partitioning coefficient - Kd (L/kg)", "1.23E+03", "field"}));
    EXPECT_EQ(UserRow(1), QStringList({"Overall decay rate (/yr)", "1.23E-04", "lab"}));
    // Only the decay source is changed; both value cells keep their stored numbers.
    Type(1, 2, "lab notes");
    Child<QPushButton>(kPage, "SaveButton")->click();
    // Exact double equality: any round trip through the shown 1.23E+03 text would give a different
    // stored number.
    EXPECT_EQ(Db::Scalar("SELECT [Kd] FROM [LocChems] WHERE [CAS] = 127184").toDouble(), 1234.5678);
    EXPECT_EQ(Db::Scalar("SELECT [Decay_Coeff] FROM [LocChems] WHERE [CAS] = 127184").toDouble(), 0.000123456);
    EXPECT_EQ(Db::Scalar("SELECT [Decay_Coeff_Justification] FROM [LocChems] WHERE [CAS] = 127184").toString(),
              "lab notes");
}

} // namespace
