#include "keyboard/KeyboardFixture.h"
#include "core/Database.h"
#include "core/Display.h"
#include "platform/DataGrid.h"
#include "platform/FileDialog.h"
#include "platform/GridEditing.h"
#include "platform/MessageBox.h"
#include "shell/AnalysisCommands.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

using MessageBox::Answer;

class RefusedEntries : public KeyboardFixture {
protected:
    // A text box's text after a blank, in brackets when all of it is selected: " [abc]".
    static QString Entry(const QLineEdit* box)
    {
        const bool selected = box->hasSelectedText() && box->selectedText() == box->text();
        return selected ? QStringLiteral(" [%1]").arg(box->text()) : QStringLiteral(" ") + box->text();
    }

    // Where the keyboard is in the grid: the current cell and, while a cell editor has it,
    // the editor's Entry: "(1, 2) [abc]".
    static std::string KeyboardIn(const DataGrid* grid)
    {
        QWidget* focus = Focus();
        if (!focus || (focus != grid && !grid->isAncestorOf(focus)))
            return "outside the grid, on " + NameOf(focus).toStdString();
        QString place = QStringLiteral("(%1, %2)").arg(grid->currentRow()).arg(grid->currentColumn());
        if (const auto* editor = qobject_cast<const QLineEdit*>(focus))
            place += Entry(editor);
        return place.toStdString();
    }

    // The column's texts from the top, " | " between them.
    static std::string Column(const DataGrid* grid, int col)
    {
        QStringList texts;
        for (int row = 0; row < grid->Rows(); ++row)
            texts << grid->CellText(row, col);
        return texts.join(QStringLiteral(" | ")).toStdString();
    }

    // Every cell's text, row after row.
    static QStringList Cells(const DataGrid* grid)
    {
        QStringList texts;
        for (int row = 0; row < grid->Rows(); ++row)
            for (int col = 0; col < grid->Cols(); ++col)
                texts << grid->CellText(row, col);
        return texts;
    }

    static QString LastTitle()
    {
        const auto& shown = MessageBox::Testing::ShownBoxes();
        return shown.isEmpty() ? QString() : shown.last().title;
    }

    // Replaces the text of the box that has the keyboard by typing.
    static void Retype(const QString& text)
    {
        Press(Qt::Key_A, Qt::ControlModifier);
        Press(Qt::Key_Delete);
        Type(text);
    }

    // The new-constituent page as a keyboard user opens it from the constituent list.
    static ChildForm* OpenNewConstituentPage()
    {
        AnalysisState::Get().currentTier = QStringLiteral("Tier 2");
        ChildForm* list = Forms::Show(QStringLiteral("frmLAEChemList"));
        if (!list)
            return nullptr;
        Settle();
        list->findChild<QWidget*>(QStringLiteral("cmdAddNew"))->setFocus(Qt::TabFocusReason);
        Press(Qt::Key_Space);
        Type(QStringLiteral("12345674"));
        Press(Qt::Key_Tab);
        Type(QStringLiteral("Keyboard Test Compound"));
        Press(Qt::Key_Return);
        return Forms::Find(QStringLiteral("frmNewChem2"));
    }

    // The key that leaves a cell, and its name for the trace.
    struct Leave {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* name;
    };
    static constexpr Leave kTab{Qt::Key_Tab, Qt::NoModifier, "Tab"};
    static constexpr Leave kBacktab{Qt::Key_Backtab, Qt::ShiftModifier, "Shift+Tab"};
    static constexpr Leave kEnter{Qt::Key_Return, Qt::NoModifier, "Enter"};

    // Types text into the cell as a user does, leaves it by the key, and answers the refusal.
    static void TypeRefusedAndLeave(DataGrid* grid, int row, int col, const QString& text, const Leave& leave)
    {
        grid->setFocus(Qt::OtherFocusReason);
        grid->setCurrentCell(row, col);
        MessageBox::Testing::Clear();
        Type(text);
        MessageBox::Testing::QueueAnswer(Answer::Ok);
        Press(leave.key, leave.modifiers);
    }
};

// Toluene's concentration refused in the middle row, and Arsenic's in the last, by any key
// that ends the edit, on the Tier 2 constituent list and on the Tier 1 concentrations (whose
// last row's Tab otherwise goes on to "<< Previous"): the keyboard stays in the refused cell
// with what was typed, to be corrected there; no row's concentration changes until then.
TEST_F(RefusedEntries, AConcentrationRefusedInAnyRowKeepsTheKeyboardOnWhatWasTyped)
{
    for (const char* sql : {"DELETE FROM [LocChems]", "DELETE FROM [SelChems]",
                            "INSERT INTO [LocChems] ([CAS], [ChemicalName], [Leachateconc]) VALUES "
                            "(71432, 'Benzene', 0.2), (108883, 'Toluene', NULL), (7440382, 'Arsenic', 2.5)",
                            "INSERT INTO [SelChems] VALUES (71432, '71-43-2', 'Benzene', 0.2), "
                            "(108883, '108-88-3', 'Toluene', NULL), (7440382, '7440-38-2', 'Arsenic', 2.5)"})
        folder_->ExecuteSql(QString::fromLatin1(sql));
    const struct {
        const char* form;
        int row;
        const char* typed;
        const char* title;
        Leave leave;
    } cases[] = {
        {"frmLAEChemList", 1, "abc", "Data Entry Error", kTab},
        {"frmLAEChemList", 1, "1E400", "Bad Data", kTab},
        {"frmLAEChemList", 1, "abc", "Data Entry Error", kBacktab},
        {"frmLAEChemList", 1, "1E400", "Bad Data", kEnter},
        {"frmLAEChemList", 2, "abc", "Data Entry Error", kTab},
        {"frmLAEChemList", 2, "1E400", "Bad Data", kBacktab},
        {"frmNEConc", 1, "abc", "Data Entry Error", kTab},
        {"frmNEConc", 1, "2000", "Invalid Entry", kEnter},
        {"frmNEConc", 2, "abc", "Data Entry Error", kTab},
        {"frmNEConc", 2, "0", "Invalid Entry", kBacktab},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.form) + ": " + c.typed + ", " + c.leave.name + " in row " + std::to_string(c.row));
        ChildForm* page = Forms::Show(QString::fromLatin1(c.form));
        ASSERT_NE(page, nullptr);
        Settle();
        auto* grid = page->findChild<DataGrid*>(QStringLiteral("ChemGrid"));
        ASSERT_EQ(grid->Rows(), 3);
        QStringList before;
        for (int row = 0; row < grid->Rows(); ++row)
            before << grid->CellText(row, 2);

        TypeRefusedAndLeave(grid, c.row, 2, QString::fromLatin1(c.typed), c.leave);
        EXPECT_EQ(LastTitle(), c.title);
        EXPECT_EQ(KeyboardIn(grid), "(" + std::to_string(c.row) + ", 2) [" + c.typed + "]");
        EXPECT_EQ(Column(grid, 2), before.join(" | ").toStdString()) << "a refused text is stored nowhere";

        Type(QStringLiteral("7"));
        Press(Qt::Key_Return);
        QStringList after = before;
        after[c.row] = QStringLiteral("7");
        EXPECT_EQ(Column(grid, 2), after.join(" | ").toStdString()) << "what is typed next corrects the refused cell";
        page->Unload();
        Settle();
    }
}

// A WMU value that is no number, left by Tab for its data source, is refused: the keyboard
// stays in the value cell with the text, and what is typed next replaces the value, never
// the data source. In a middle row as in the last.
TEST_F(RefusedEntries, AWmuValueThatIsNoNumberKeepsTheKeyboardInItsValueCell)
{
    AnalysisState::Get().currentTier = QStringLiteral("Tier 2");
    ASSERT_NE(Forms::Show(QStringLiteral("frmLAEWMUType")), nullptr);
    Settle();
    Alt(Qt::Key_L);
    Alt(Qt::Key_N);
    ChildForm* page = Forms::Find(QStringLiteral("frmLAEWMUParams"));
    ASSERT_NE(page, nullptr);
    auto* grid = page->findChild<DataGrid*>(QStringLiteral("LPGrid"));
    ASSERT_GE(grid->Rows(), 3);
    for (const int row : {1, grid->Rows() - 1}) {
        SCOPED_TRACE(row);
        const QString source = grid->CellText(row, 2);
        TypeRefusedAndLeave(grid, row, 1, QStringLiteral("9.9.9"), kTab);
        ASSERT_FALSE(MessageBox::Testing::ShownBoxes().isEmpty());
        EXPECT_EQ(MessageBox::Testing::ShownBoxes().last().text, "Please enter a valid entry for this item");
        EXPECT_EQ(KeyboardIn(grid), "(" + std::to_string(row) + ", 1) [9.9.9]");

        Type(QStringLiteral("50"));
        Press(Qt::Key_Tab);
        EXPECT_EQ(CellValue(grid, row, 1), 50.0);
        EXPECT_EQ(grid->CellText(row, 2).toStdString(), source.toStdString()) << "the data source is not typed over";
        EXPECT_EQ(grid->currentRow(), row);
        EXPECT_EQ(grid->currentColumn(), 2) << "the corrected value lets Tab go on";
    }
}

// A landfill's area and depth refused by Enter, in the main window of either screen: the box is
// shown once, the refused text stays in its editor, selected, with the keyboard, Esc gives back
// the value the cell held, and a save stores that value, never the refused one.
TEST_F(RefusedEntries, AWmuAreaOrDepthRefusedByEnterKeepsTheHeldValueForTheSave)
{
    AnalysisState& state = AnalysisState::Get();
    state.currentTier = QStringLiteral("Tier 2");
    state.wmuTypeCode = QStringLiteral("LF");
    state.wmuTypeIndex = 0;
    const struct {
        const char* label;
        const char* held;
    } rows[] = {{"Area of landfill (m^2)", "20000"}, {"Depth of landfill (waste thickness) (m)", "4"}};
    const char* const refused[] = {"5", "1E400", "-5", "9.9.9", "2E8"};
    bool named = false;
    for (const QSize size : {QSize(1366, 740), QSize(1024, 572)}) {
        main_->resize(size);
        ChildForm* page = Forms::Show(QStringLiteral("frmLAEWMUParams"));
        ASSERT_NE(page, nullptr);
        Settle();
        auto* grid = page->findChild<DataGrid*>(QStringLiteral("LPGrid"));
        for (const auto& r : rows) {
            int row = 0;
            while (row < grid->Rows() && grid->CellText(row, 0) != QLatin1String(r.label))
                ++row;
            ASSERT_LT(row, grid->Rows()) << r.label;
            grid->setFocus(Qt::OtherFocusReason);
            grid->setCurrentCell(row, 1);
            Type(QString::fromLatin1(r.held));
            Press(Qt::Key_Return);
            grid->setCurrentCell(row, 2);
            Type(QStringLiteral("site survey"));
            Press(Qt::Key_Return);
            const QString held = grid->CellText(row, 1);
            const std::string here = "(" + std::to_string(row) + ", 1)";
            for (const char* text : refused) {
                if (QByteArray(text) == "5" && QByteArray(r.held) == "4")
                    continue;   // a depth of 5 m is a depth
                SCOPED_TRACE(QStringLiteral("%1x%2, %3: %4")
                                 .arg(size.width()).arg(size.height()).arg(QString::fromLatin1(r.label))
                                 .arg(QString::fromLatin1(text)).toStdString());
                grid->setFocus(Qt::OtherFocusReason);
                grid->setCurrentCell(row, 1);
                Type(QString::fromLatin1(text));
                MessageBox::Testing::Clear();
                MessageBox::Testing::QueueAnswer(Answer::Ok);
                Press(Qt::Key_Return);
                ASSERT_EQ(MessageBox::Testing::ShownBoxes().size(), 1);
                const QString said = MessageBox::Testing::ShownBoxes().first().text;
                EXPECT_TRUE(QByteArray(text) == "9.9.9" ? said == "Please enter a valid entry for this item"
                                                        : said.contains(QStringLiteral("should lie between")))
                    << said.toStdString();
                EXPECT_EQ(KeyboardIn(grid), here + " [" + text + "]");
                EXPECT_EQ(grid->CellText(row, 1), held);
                Press(Qt::Key_Escape);
                EXPECT_EQ(KeyboardIn(grid), here);
                EXPECT_EQ(grid->CellText(row, 1), held);
            }
        }
        if (!named)
            FileDialog::Testing::QueueFileName(folder_->File(QStringLiteral("wmu.zlk")));
        named = true;
        MessageBox::Testing::Clear();
        Press(Qt::Key_S, Qt::ControlModifier);
        ASSERT_FALSE(AnalysisState::Get().analysisFile.untitled);
        for (const auto& r : rows)
            EXPECT_EQ(Db::Scalar(QStringLiteral("Select ent_value from [LocationParameters] "
                                                "where Parameter = ? and instr(WMU_Type, 'LF') > 0"),
                                 {QString::fromLatin1(r.label)})
                          .toDouble(),
                      QByteArray(r.held).toDouble())
                << r.label;
        page->Unload();
        Settle();
    }
}

// The new-constituent page opens with the keyboard on the first property that takes typing,
// Molecular Weight, and Tab goes through every property of the grid before it leaves; Shift+Tab
// comes back onto a cell that takes an entry, never the settled name.
TEST_F(RefusedEntries, TheNewConstituentPageTakesTypingWhereItOpensAndTabReachesEveryProperty)
{
    ChildForm* page = OpenNewConstituentPage();
    ASSERT_NE(page, nullptr);
    auto* physical = page->findChild<DataGrid*>(QStringLiteral("NewChemGrid_Physical"));
    auto* chemical = page->findChild<DataGrid*>(QStringLiteral("NewChemGrid_Chemical"));
    ASSERT_EQ(physical->CellText(2, 0), "Molecular Weight");

    EXPECT_EQ(KeyboardIn(physical), "(2, 1)");
    Type(QStringLiteral("78"));
    Press(Qt::Key_Return);
    EXPECT_EQ(physical->CellText(2, 1), "78") << "what is typed where the page opens is taken";

    QStringList values;
    for (int press = 0; press < 40 && Focus() == physical; ++press) {
        Press(Qt::Key_Tab);
        if (Focus() == physical && physical->currentColumn() == 1)
            values << physical->CellText(physical->currentRow(), 0);
    }
    QStringList properties;
    for (int row = 3; row < physical->Rows(); ++row)
        properties << physical->CellText(row, 0);
    EXPECT_EQ(values.join(" | ").toStdString(), properties.join(" | ").toStdString())
        << "Tab reaches every property after Molecular Weight";
    ASSERT_EQ(Focus(), chemical) << "the keyboard is on " << NameOf(Focus()).toStdString();

    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(Focus(), physical) << "the keyboard is on " << NameOf(Focus()).toStdString();
    const QTableWidgetItem* landed = physical->item(physical->currentRow(), physical->currentColumn());
    EXPECT_TRUE(landed && (landed->flags() & Qt::ItemIsEditable))
        << "Shift+Tab lands on the settled cell " << KeyboardIn(physical);
    MessageBox::Testing::QueueAnswer(Answer::Yes);   // discard what was typed
    page->Unload();
    Settle();
}

// A value beyond its bounds is refused as its edit ends, not at a key on the way, and Esc gives
// back the value the cell held; Esc once more asks before the constituent is discarded, and Esc
// in that question keeps it.
TEST_F(RefusedEntries, EscGivesBackTheHeldValueAndAsksBeforeTheConstituentIsDiscarded)
{
    ChildForm* page = OpenNewConstituentPage();
    ASSERT_NE(page, nullptr);
    auto* physical = page->findChild<DataGrid*>(QStringLiteral("NewChemGrid_Physical"));
    ASSERT_EQ(KeyboardIn(physical), "(2, 1)");
    Type(QStringLiteral("78"));
    Press(Qt::Key_Return);
    MessageBox::Testing::Clear();
    Type(QStringLiteral("2E10"));
    EXPECT_TRUE(MessageBox::Testing::ShownBoxes().isEmpty()) << "nothing is said while typing";
    EXPECT_EQ(KeyboardIn(physical), "(2, 1) 2E10");
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    Press(Qt::Key_Tab);
    EXPECT_EQ(LastTitle(), "Invalid Input");
    EXPECT_EQ(KeyboardIn(physical), "(2, 1) [2E10]");
    Press(Qt::Key_Escape);
    EXPECT_EQ(KeyboardIn(physical), "(2, 1)");
    EXPECT_EQ(physical->CellText(2, 1), "78");

    MessageBox::Testing::QueueAnswer(Answer::No, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
    Press(Qt::Key_Escape);
    EXPECT_EQ(LastTitle(), "Discard New Constituent?");
    ASSERT_EQ(Forms::Find(QStringLiteral("frmNewChem2")), page) << "Esc in the question keeps the page";
    EXPECT_EQ(physical->CellText(2, 1), "78");
    EXPECT_EQ(KeyboardIn(physical), "(2, 1)");

    MessageBox::Testing::QueueAnswer(Answer::Yes);
    Press(Qt::Key_Escape);
    EXPECT_EQ(Forms::Find(QStringLiteral("frmNewChem2")), nullptr);
    ChildForm* list = Forms::Find(QStringLiteral("frmLAEChemList"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible()) << "the list shows again";
}

// Tab and Shift+Tab leave a data-source cell as they leave any cell: Tab from a value just typed
// stops on the source without opening its list, and Tab or Shift+Tab in the open list closes it
// choosing nothing (no "New Source", no data-source dialog) and goes on to the next cell.
TEST_F(RefusedEntries, TabLeavesADataSourceListAsItLeavesAnyCell)
{
    ChildForm* page = OpenNewConstituentPage();
    ASSERT_NE(page, nullptr);
    auto* physical = page->findChild<DataGrid*>(QStringLiteral("NewChemGrid_Physical"));
    ASSERT_EQ(KeyboardIn(physical), "(2, 1)");
    Type(QStringLiteral("78"));
    Press(Qt::Key_Tab);
    EXPECT_EQ(KeyboardIn(physical), "(2, 2)");
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "Tab opened the source list";

    const struct {
        Leave leave;
        const char* landing;
    } cases[] = {{kTab, "(3, 1) "}, {kBacktab, "(2, 1) [78]"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.leave.name);
        physical->setFocus(Qt::OtherFocusReason);
        physical->setCurrentCell(2, 2);
        Press(Qt::Key_F2);
        ASSERT_TRUE(WaitFor([] { return QApplication::activePopupWidget() != nullptr; })) << "no list opened";
        Press(c.leave.key, c.leave.modifiers);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << c.leave.name << " stayed in the list";
        EXPECT_EQ(KeyboardIn(physical), c.landing);
        EXPECT_EQ(physical->CellText(2, 2), "") << "nothing was chosen";
        EXPECT_EQ(Forms::Find(QStringLiteral("frmSelSource")), nullptr);
        Press(Qt::Key_Escape);
    }
    MessageBox::Testing::QueueAnswer(Answer::Yes);   // discard what was typed
    page->Unload();
    Settle();
}

// A user-defined standard refused by Apply, pressed by its Alt key from the justification:
// the keyboard goes to the entry that was refused, its text selected to be typed over.
TEST_F(RefusedEntries, ARefusedStandardKeepsTheKeyboardOnTheRefusedEntry)
{
    AnalysisState::Get().currentTier = QStringLiteral("Tier 2");
    folder_->ExecuteSql(QStringLiteral("DELETE FROM [LocChems]"));
    folder_->ExecuteSql(QStringLiteral("INSERT INTO [LocChems] ([CAS], [ChemicalName], [Leachateconc]) VALUES "
                                       "(71432, 'Benzene', 0.2)"));
    ChildForm* page = Forms::Show(QStringLiteral("frmLAEToxStds3"));
    ASSERT_NE(page, nullptr);
    Settle();
    const struct {
        const char* rgc;
        const char* duration;
        const char* justification;
        const char* title;
        const char* refused;   // the entry that has the keyboard, with its text all selected
    } cases[] = {
        {"abc", "30", "Site study", "Incorrect Input", "UDRGCBox [abc]"},
        {"20000", "30", "Site study", "Incorrect Input", "UDRGCBox [20000]"},
        {"0.005", "200", "Site study", "Incorrect Input", "UDDurationBox [200]"},
        {"0.005", "30", "", "Insufficient Input", "UDJustificationBox "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused);
        Alt(Qt::Key_U);
        Press(Qt::Key_Tab);
        Retype(QString::fromLatin1(c.rgc));
        Press(Qt::Key_Tab);
        Retype(QString::fromLatin1(c.duration));
        Press(Qt::Key_Tab);
        Retype(QString::fromLatin1(c.justification));
        MessageBox::Testing::Clear();
        MessageBox::Testing::QueueAnswer(Answer::Ok);
        Alt(Qt::Key_A);
        EXPECT_EQ(LastTitle(), c.title);
        const auto* box = qobject_cast<QLineEdit*>(Focus());
        EXPECT_EQ((NameOf(Focus()) + (box ? Entry(box) : QString())).toStdString(), c.refused);
    }
}

// How an edit is ended.
enum class Ending { Save, New, Enter, Tab, ShiftTab, Click, OtherWindow, Next, Previous, Add, Close };

const char* EndingName(Ending ending)
{
    switch (ending) {
    case Ending::Save: return "Ctrl+S";
    case Ending::New: return "Ctrl+N, which asks about saving";
    case Ending::Enter: return "Enter";
    case Ending::Tab: return "Tab";
    case Ending::ShiftTab: return "Shift+Tab";
    case Ending::Click: return "a click on another cell";
    case Ending::OtherWindow: return "another window taking the keyboard";
    case Ending::Next: return "Next";
    case Ending::Previous: return "Previous";
    case Ending::Add: return "Add";
    case Ending::Close: return "closing the window";
    }
    return "";
}

// One row of a number grid: a value typed and taken first, then a text its rule refuses.
struct NumberRow {
    int row;
    const char* held;
    const char* refused;
    const char* message;   // part of the refusal's text
};

// A number grid of the program and how its page is reached, saved and read back.
struct NumberGrid {
    const char* name;
    const char* form;
    const char* grid;
    int col;
    int sourceCol;   // -1: no data source beside the value, or one chosen from a list
    NumberRow rows[3];   // first, a middle and the last row that take a value
    QList<Ending> endings;
    // What the save stored for the row whose first cell is key: a query with key bound.
    const char* stored;
};

// The grid's name in the test's name and its traces.
void PrintTo(const NumberGrid& grid, std::ostream* out)
{
    *out << grid.name;
}

const QList<Ending> kWizardEndings{Ending::Save,  Ending::New,         Ending::Enter, Ending::Tab,      Ending::ShiftTab,
                                   Ending::Click, Ending::OtherWindow, Ending::Next,  Ending::Previous, Ending::Close};
const QList<Ending> kNewConstituentEndings{Ending::Save,     Ending::New,   Ending::Enter,       Ending::Tab,
                                           Ending::ShiftTab, Ending::Click, Ending::OtherWindow, Ending::Add,
                                           Ending::Close};

const NumberGrid kNumberGrids[] = {
    {"Tier1Concentrations", "frmNEConc", "ChemGrid", 2, -1,
     {{0, "7", "abc", "cannot be interpreted"}, {1, "7", "0", "greater than zero"}, {2, "7", "2000", "greater than 1000"}},
     kWizardEndings, "Select Leachateconc from [SelChems] where CASNumber = ?"},
    {"Tier2Concentrations", "frmLAEChemList", "ChemGrid", 2, -1,
     {{0, "7", "1,5", "cannot be interpreted"}, {1, "7", "1/2", "cannot be interpreted"}, {2, "7", "1E400", "1000 mg/L"}},
     kWizardEndings + QList<Ending>{Ending::Add}, "Select Leachateconc from [LocChems] where CAS = ?"},
    {"WmuParameters", "frmLAEWMUParams", "LPGrid", 1, 2,
     {{0, "20000", "5", "should lie between 10 and 100000000"}, {1, "4", "9.9.9", "valid entry"},
      {-1, "150", "1/2", "valid entry"}},
     kWizardEndings, "Select ent_value from [LocationParameters] where Parameter = ? and instr(WMU_Type, 'LF') > 0"},
    {"Subsurface", "frmLAESubParams", "SubsurfaceGrid", 2, 3,
     {{0, "10", "1E-400", "valid entry"}, {2, "1890", "1/2", "valid entry"}, {-1, "6.5", "1E400", "valid entry"}},
     kWizardEndings, "Select ent_value from [Subsurface Parameters] where Parameter = ?"},
    {"UserDefinedInfiltration", "frmLAEInfiltUD", "InfilGrid", 1, 2,
     {{0, "0.5", "11", "between 0 and 10"}, {0, "0.5", "1/2", "between 0 and 10"}, {0, "0.5", "-1", "between 0 and 10"}},
     kWizardEndings, "Select Value from [SiteSpecific]"},
    {"PropertyOverrides", "frmLAEChemProps", "UDPropsGrid", 1, 2,
     {{0, "5", "abc", "Only numeric values"}, {1, "0.5", "20", "overall decay rate"}, {1, "0.5", "x", "Only numeric"}},
     kWizardEndings, nullptr},
    {"NewConstituentProperties", "frmNewChem2", "NewChemGrid_Physical", 1, -1,
     {{2, "78", "2E10", "greater than 1E+9"}, {5, "2", "-3", "not a valid entry"}, {10, "0.5", "1.2.3", "not a valid entry"}},
     kNewConstituentEndings, "Select vals from [NewChem_PhysicalData] where Parameter = ?"},
    {"NewConstituentToxicity", "frmNewChem2", "NewChemGrid_Chemical", 1, -1,
     {{0, "0.005", "abc", "not a valid entry"}, {4, "0.02", "-2000", "smaller than -1000"},
      {8, "0.3", "1E-400", "not a valid entry"}},
     kNewConstituentEndings, "Select vals from [NewChem_ChemicalData] where Parameter = ?"},
};

class NumberCells : public RefusedEntries, public ::testing::WithParamInterface<NumberGrid> {
protected:
    void SetUp() override
    {
        RefusedEntries::SetUp();
        for (const char* sql : {"DELETE FROM [LocChems]", "DELETE FROM [SelChems]",
                                "INSERT INTO [LocChems] ([CAS], [ChemicalName], [Leachateconc]) VALUES "
                                "(71432, 'Benzene', 0.2), (108883, 'Toluene', 0.3), (7440382, 'Arsenic', 2.5)",
                                "INSERT INTO [SelChems] VALUES (71432, '71-43-2', 'Benzene', 0.2), "
                                "(108883, '108-88-3', 'Toluene', 0.3), (7440382, '7440-38-2', 'Arsenic', 2.5)"})
            folder_->ExecuteSql(QString::fromLatin1(sql));
        AnalysisState& state = AnalysisState::Get();
        state.currentTier = QStringLiteral("Tier 2");
        state.wmuTypeCode = QStringLiteral("LF");
        state.wmuTypeIndex = 0;
        state.aquiferIndex = 3;
    }

    ChildForm* OpenPage(const NumberGrid& g)
    {
        if (QString::fromLatin1(g.form) == QLatin1String("frmNewChem2"))
            return OpenNewConstituentPage();
        ChildForm* page = Forms::Show(QString::fromLatin1(g.form));
        Settle();
        return page;
    }

    // Ends the edit under way as a user would.
    void End(Ending ending, ChildForm* page, DataGrid* grid, int row, int col)
    {
        switch (ending) {
        case Ending::Save: Press(Qt::Key_S, Qt::ControlModifier); break;
        case Ending::New: Press(Qt::Key_N, Qt::ControlModifier); break;
        case Ending::Enter: Press(Qt::Key_Return); break;
        case Ending::Tab: Press(Qt::Key_Tab); break;
        case Ending::ShiftTab: Press(Qt::Key_Backtab, Qt::ShiftModifier); break;
        case Ending::Click: {
            // Another row's value where the grid has one, else the data source beside it.
            const bool oneRow = grid->Rows() == 1;
            const QModelIndex other = grid->model()->index(oneRow ? row : (row > 0 ? row - 1 : row + 1),
                                                           oneRow ? col + 1 : col);
            grid->scrollTo(other);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(other).center());
            Settle();
            break;
        }
        case Ending::OtherWindow: {
            QWidget other;
            other.setWindowTitle(QStringLiteral("Another program"));
            other.resize(200, 100);
            other.show();
            other.activateWindow();
            WaitFor([] { return !MessageBox::Testing::ShownBoxes().isEmpty(); });
            Settle();
            // The refused entry takes the keyboard back to its window.
            EXPECT_TRUE(WaitFor([page] { return page->isActiveWindow(); }));
            break;
        }
        case Ending::Next: Alt(Qt::Key_N); break;
        case Ending::Previous: Alt(Qt::Key_P); break;
        case Ending::Add:
            if (QString::fromLatin1(GetParam().form) == QLatin1String("frmNewChem2")) {
                Alt(Qt::Key_A);
            } else {
                // The list's Add has a picture and no key: a click.
                auto* add = page->findChild<QWidget*>(QStringLiteral("cmdAdd"));
                QTest::mouseClick(add, Qt::LeftButton);
                Settle();
            }
            break;
        case Ending::Close: page->FrameWindow()->close(); Settle(); break;
        }
    }
};

// Every number grid of the program, in its first, a middle and its last row, by every way of
// ending an edit: each key typed reaches the editor; the text its rule refuses is said once, in a
// box shown for real, and stays in its editor, selected, with the keyboard; no cell changes and
// the page stays; Esc gives back the value the cell held, which is what a save stores.
TEST_P(NumberCells, ARefusedEntryStaysInItsCellAndEscGivesBackWhatTheSaveStores)
{
    const NumberGrid& g = GetParam();
    ChildForm* page = OpenPage(g);
    ASSERT_NE(page, nullptr);
    auto* grid = page->findChild<DataGrid*>(QString::fromLatin1(g.grid));
    ASSERT_NE(grid, nullptr);
    bool saved = false;
    for (const NumberRow& r : g.rows) {
        const int row = r.row < 0 ? grid->Rows() - 1 : r.row;
        ASSERT_GT(grid->Rows(), row);
        grid->setFocus(Qt::OtherFocusReason);
        grid->setCurrentCell(row, g.col);
        MessageBox::Testing::Clear();
        Type(QString::fromLatin1(r.held));
        Press(Qt::Key_Return);
        if (g.sourceCol >= 0) {
            grid->setCurrentCell(row, g.sourceCol);
            Type(QStringLiteral("boring log"));
            Press(Qt::Key_Return);
        }
        ASSERT_TRUE(MessageBox::Testing::ShownBoxes().isEmpty()) << MessageBox::Testing::ShownBoxes().first().text.toStdString();
        const QStringList before = Cells(grid);
        const QString held = grid->CellText(row, g.col);
        const std::string here = "(" + std::to_string(row) + ", " + std::to_string(g.col) + ")";

        for (const Ending ending : g.endings) {
            SCOPED_TRACE(std::string(g.name) + " row " + std::to_string(row) + ": " + r.refused + ", ended by " +
                         EndingName(ending));
            grid->setFocus(Qt::OtherFocusReason);
            grid->setCurrentCell(row, g.col);
            Type(QString::fromLatin1(r.refused));
            const QString path = AnalysisState::Get().analysisFile.path;
            const auto dialogs = FileDialog::Testing::ShownDialogs().size();
            MessageBox::Testing::Clear();
            MessageBox::Testing::QueueAnswer(Answer::Ok);
            End(ending, page, grid, row, g.col);
            ASSERT_EQ(MessageBox::Testing::ShownBoxes().size(), 1) << "the refusal is said once";
            // The keyboard gone to another window, a WMU range reads "AND".
            EXPECT_TRUE(MessageBox::Testing::ShownBoxes().first().text.contains(QString::fromLatin1(r.message),
                                                                               Qt::CaseInsensitive))
                << MessageBox::Testing::ShownBoxes().first().text.toStdString();
            ASSERT_EQ(Forms::Find(QString::fromLatin1(g.form)), page) << "the page stays";
            EXPECT_EQ(KeyboardIn(grid), here + " [" + r.refused + "]");
            EXPECT_EQ(Cells(grid).join(" | ").toStdString(), before.join(" | ").toStdString()) << "no cell changes";
            EXPECT_EQ(FileDialog::Testing::ShownDialogs().size(), dialogs) << "nothing goes on past the refusal";
            EXPECT_EQ(AnalysisState::Get().analysisFile.path, path);

            Press(Qt::Key_Escape);
            EXPECT_EQ(KeyboardIn(grid), here) << "Esc gives the refused entry up in its cell";
            EXPECT_EQ(grid->CellText(row, g.col), held);
            EXPECT_NE(grid->CellStyle(row, g.col), "Missing") << "the value given back is no refused one";
        }

        // A save stores the value the cell held, never a refused one.
        if (!saved)
            FileDialog::Testing::QueueFileName(folder_->File(QStringLiteral("refused.zlk")));
        saved = true;
        MessageBox::Testing::Clear();
        Press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(AnalysisState::Get().analysisFile.untitled) << "the analysis was saved";
        if (QString::fromLatin1(g.form) == QLatin1String("frmLAEChemProps")) {
            // The overrides are stored by the page's own button.
            Alt(Qt::Key_S);
            const char* column = row == 0 ? "Kd" : "Decay_Coeff";
            EXPECT_EQ(Db::Scalar(QStringLiteral("Select [%1] from [LocChems] where CAS = 71432").arg(column)).toDouble(),
                      QString::fromLatin1(r.held).toDouble());
        } else {
            const QString key = grid->CellText(row, 0);
            const QVariant bound = key.contains(QLatin1Char('-')) && key.at(0).isDigit()
                                       ? QVariant(zelk::Display::ParseCAS(key))
                                       : QVariant(key);
            const QString sql = QString::fromLatin1(g.stored);
            const Db::Value stored = sql.contains(QLatin1Char('?')) ? Db::Scalar(sql, {bound}) : Db::Scalar(sql);
            EXPECT_EQ(stored.toDouble(), QString::fromLatin1(r.held).toDouble()) << "a save stores the value given back";
        }
    }
    if (QString::fromLatin1(g.form) == QLatin1String("frmNewChem2"))
        MessageBox::Testing::QueueAnswer(Answer::Yes);   // discard what was typed
    page->Unload();
    Settle();
}

INSTANTIATE_TEST_SUITE_P(EveryNumberGrid, NumberCells, ::testing::ValuesIn(kNumberGrids),
                         [](const ::testing::TestParamInfo<NumberGrid>& grid) { return std::string(grid.param.name); });

} // namespace
