#include "keyboard/KeyboardFixture.h"
#include "core/Database.h"
#include "platform/DataGrid.h"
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

    static constexpr Leave kClick{Qt::Key_unknown, Qt::NoModifier, "a click on another cell"};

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
    page->Unload();
    Settle();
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
        ASSERT_TRUE(WaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000)) << "no list opened";
        Press(c.leave.key, c.leave.modifiers);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << c.leave.name << " stayed in the list";
        EXPECT_EQ(KeyboardIn(physical), c.landing);
        EXPECT_EQ(physical->CellText(2, 2), "") << "nothing was chosen";
        EXPECT_EQ(Forms::Find(QStringLiteral("frmSelSource")), nullptr);
        Press(Qt::Key_Escape);
    }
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

// Every number grid of the program, in its first, a middle and its last row, by every way of
// leaving a cell: a refused entry keeps the keyboard in its cell with what was typed, no cell
// of the grid changes, Esc gives back the value the cell held, and a save stores that value,
// never the refused one. The cell's earlier value and data source were typed there first.
TEST_F(RefusedEntries, EveryNumberGridKeepsARefusedEntryInItsCellAndEscGivesBackTheStoredValue)
{
    for (const char* sql : {"DELETE FROM [LocChems]", "DELETE FROM [SelChems]",
                            "INSERT INTO [LocChems] ([CAS], [ChemicalName], [Leachateconc]) VALUES "
                            "(71432, 'Benzene', 0.2), (108883, 'Toluene', 0.3), (7440382, 'Arsenic', 2.5)",
                            "INSERT INTO [SelChems] VALUES (71432, '71-43-2', 'Benzene', 0.2), "
                            "(108883, '108-88-3', 'Toluene', 0.3), (7440382, '7440-38-2', 'Arsenic', 2.5)"})
        folder_->ExecuteSql(QString::fromLatin1(sql));
    AnalysisState& state = AnalysisState::Get();
    state.wmuTypeCode = QStringLiteral("LF");
    state.wmuTypeIndex = 0;
    state.aquiferIndex = 3;
    const struct {
        const char* form;
        const char* grid;
        int row;
        int col;
        int sourceCol;       // -1: no data source beside the value
        const char* held;    // typed and taken first
        const char* typed;   // refused
        Leave leave;
        const char* message; // part of the refusal's text
        const char* stored;  // where a save keeps the value; null: only the page's own button stores it
    } cases[] = {
        {"frmNEConc", "ChemGrid", 0, 2, -1, "7", "abc", kClick, "cannot be interpreted",
         "Select Leachateconc from [SelChems] where CASNumber = 71432"},
        {"frmNEConc", "ChemGrid", 2, 2, -1, "7", "2000", kBacktab, "greater than 1000",
         "Select Leachateconc from [SelChems] where CASNumber = 7440382"},
        {"frmLAEChemList", "ChemGrid", 0, 2, -1, "7", "1,5", kEnter, "cannot be interpreted",
         "Select Leachateconc from [LocChems] where CAS = 71432"},
        {"frmLAEChemList", "ChemGrid", 2, 2, -1, "7", "1E400", kClick, "",
         "Select Leachateconc from [LocChems] where CAS = 7440382"},
        {"frmLAEWMUParams", "LPGrid", 0, 1, 2, "20000", "5", kTab, "should lie between 10 and 100000000",
         "Select ent_value from [LocationParameters] where ID = 8 and WMU_Type = 'LF'"},
        {"frmLAEWMUParams", "LPGrid", 1, 1, 2, "4", "9.9.9", kTab, "valid entry",
         "Select ent_value from [LocationParameters] where ID = 9 and WMU_Type = 'LF'"},
        {"frmLAEWMUParams", "LPGrid", 1, 1, 2, "4", "1,5", kBacktab, "valid entry",
         "Select ent_value from [LocationParameters] where ID = 9 and WMU_Type = 'LF'"},
        {"frmLAEWMUParams", "LPGrid", 3, 1, 2, "150", "1E400", kClick, "should lie between",
         "Select ent_value from [LocationParameters] where ID = 7"},
        {"frmLAEWMUParams", "LPGrid", 3, 1, 2, "150", "0", kEnter, "should lie between",
         "Select ent_value from [LocationParameters] where ID = 7"},
        {"frmLAESubParams", "SubsurfaceGrid", 0, 2, 3, "10", "1E-400", kTab, "valid entry",
         "Select ent_value from [Subsurface Parameters] where ID = 15"},
        {"frmLAESubParams", "SubsurfaceGrid", 2, 2, 3, "1890", "1,5", kEnter, "valid entry",
         "Select ent_value from [Subsurface Parameters] where ID = 16"},
        {"frmLAESubParams", "SubsurfaceGrid", 4, 2, 3, "6.5", "1-2", kClick, "valid entry",
         "Select ent_value from [Subsurface Parameters] where ID = 4"},
        {"frmLAEInfiltUD", "InfilGrid", 0, 1, 2, "0.5", "1E-400", kTab, "between 0 and 10",
         "Select Value from [SiteSpecific]"},
        {"frmLAEInfiltUD", "InfilGrid", 0, 1, 2, "0.5", "1E400", kBacktab, "between 0 and 10",
         "Select Value from [SiteSpecific]"},
        {"frmLAEInfiltUD", "InfilGrid", 0, 1, 2, "0.5", "0,5", kEnter, "between 0 and 10",
         "Select Value from [SiteSpecific]"},
        {"frmLAEInfiltUD", "InfilGrid", 0, 1, 2, "0.5", "11", kClick, "between 0 and 10",
         "Select Value from [SiteSpecific]"},
        {"frmLAEChemProps", "UDPropsGrid", 0, 1, 2, "5", "abc", kTab, "Only numeric values", nullptr},
        {"frmLAEChemProps", "UDPropsGrid", 1, 1, 2, "0.5", "20", kEnter, "overall decay rate", nullptr},
        {"frmNewChem2", "NewChemGrid_Physical", 2, 1, -1, "78", "1,5", kTab, "not a valid entry",
         "Select vals from [NewChem_PhysicalData] where Parameter = 'Molecular Weight'"},
        {"frmNewChem2", "NewChemGrid_Physical", 5, 1, -1, "2", "-3", kClick, "not a valid entry",
         "Select vals from [NewChem_PhysicalData] where Parameter like 'Acid-Catalyzed%'"},
        {"frmNewChem2", "NewChemGrid_Physical", 10, 1, -1, "0.5", "1.2.3", kEnter, "not a valid entry",
         "Select vals from [NewChem_PhysicalData] where Parameter like 'Henrys law%'"},
        {"frmNewChem2", "NewChemGrid_Chemical", 0, 1, -1, "0.005", "abc", kBacktab, "not a valid entry",
         "Select vals from [NewChem_ChemicalData] where Parameter = 'MCL (mg/L)'"},
        {"frmNewChem2", "NewChemGrid_Chemical", 8, 1, -1, "0.3", "1E-400", kTab, "not a valid entry",
         "Select vals from [NewChem_ChemicalData] where Parameter = 'RfC (mg/m3)'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " row " + std::to_string(c.row) + ": " + c.typed + ", left by " +
                     c.leave.name);
        ChildForm* page = Forms::Show(QString::fromLatin1(c.form));
        ASSERT_NE(page, nullptr);
        Settle();
        auto* grid = page->findChild<DataGrid*>(QString::fromLatin1(c.grid));
        ASSERT_NE(grid, nullptr);
        ASSERT_GT(grid->Rows(), c.row);
        grid->setFocus(Qt::OtherFocusReason);
        grid->setCurrentCell(c.row, c.col);
        MessageBox::Testing::Clear();
        Type(QString::fromLatin1(c.held));
        Press(Qt::Key_Return);
        if (c.sourceCol >= 0) {
            grid->setCurrentCell(c.row, c.sourceCol);
            Type(QStringLiteral("boring log"));
            Press(Qt::Key_Return);
        }
        ASSERT_TRUE(MessageBox::Testing::ShownBoxes().isEmpty()) << MessageBox::Testing::ShownBoxes().first().text.toStdString();
        const QStringList before = Cells(grid);

        grid->setCurrentCell(c.row, c.col);
        Type(QString::fromLatin1(c.typed));
        MessageBox::Testing::QueueAnswer(Answer::Ok);
        if (c.leave.key == Qt::Key_unknown) {
            const int otherRow = grid->Rows() > 1 ? (c.row + 1) % grid->Rows() : c.row;
            const int otherCol = grid->Rows() > 1 ? c.col : c.col + 1;
            const QRect cell = grid->visualRect(grid->model()->index(otherRow, otherCol));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            QApplication::processEvents();
        } else {
            Press(c.leave.key, c.leave.modifiers);
        }
        ASSERT_FALSE(MessageBox::Testing::ShownBoxes().isEmpty()) << "the entry was not refused";
        EXPECT_TRUE(MessageBox::Testing::ShownBoxes().last().text.contains(QString::fromLatin1(c.message)))
            << MessageBox::Testing::ShownBoxes().last().text.toStdString();
        const std::string here = "(" + std::to_string(c.row) + ", " + std::to_string(c.col) + ")";
        EXPECT_EQ(KeyboardIn(grid), here + " [" + c.typed + "]");
        EXPECT_EQ(Cells(grid).join(" | ").toStdString(), before.join(" | ").toStdString()) << "no cell changes";

        Press(Qt::Key_Escape);
        EXPECT_EQ(KeyboardIn(grid), here) << "Esc gives the refused entry up in its cell";
        EXPECT_EQ(grid->CellText(c.row, c.col), before.at(c.row * grid->Cols() + c.col));
        EXPECT_NE(grid->CellStyle(c.row, c.col), "Missing") << "the value given back is no refused one";
        DataGrid::CommitAllPendingEdits();
        EXPECT_TRUE(Analysis::StoreFormsBeforeSave());
        if (c.stored) {
            EXPECT_EQ(Db::Scalar(QString::fromLatin1(c.stored)).toDouble(), QString::fromLatin1(c.held).toDouble())
                << "a save stores the value given back";
        }
        page->Unload();
        Settle();
    }
}

} // namespace
