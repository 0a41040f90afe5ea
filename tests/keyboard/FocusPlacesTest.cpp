#include "keyboard/KeyboardFixture.h"
#include "platform/DataGrid.h"
#include "platform/MessageBox.h"
#include "support/TabSequence.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPlainTextEdit>
#include <QTest>

namespace {

class FocusPlaces : public KeyboardFixture {
protected:
    // The controls Tab reaches from the one that has the keyboard, that one first.
    static std::string TabWalk(int presses)
    {
        QStringList names{NameOf(QApplication::focusWidget())};
        for (int press = 0; press < presses; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QApplication::processEvents();
            names << NameOf(QApplication::focusWidget());
        }
        return names.join(QStringLiteral(" > ")).toStdString();
    }
};

// Whether the text box draws its caret: the same box drawn with a caret of no width differs.
bool DrawsCaret(QPlainTextEdit* box)
{
    const QImage with = box->viewport()->grab().toImage();
    const int width = box->cursorWidth();
    box->setCursorWidth(0);
    const QImage without = box->viewport()->grab().toImage();
    box->setCursorWidth(width);
    return with != without;
}

// The final screens open with the keyboard in their text, and show it there by the caret.
TEST_F(FocusPlaces, TheFinalScreensShowTheKeyboardInTheirText)
{
    for (const char* tier : {"Tier 1", "Tier 2"}) {
        AnalysisState& state = AnalysisState::Get();
        state.currentTier = QString::fromLatin1(tier);
        state.wmuTypeIndex = 1;
        state.tier1MclRecommendation = QStringLiteral("No Liner");
        state.tier1HbnRecommendation = QStringLiteral("No Liner");
        state.tier2Recommendation = QStringLiteral("Not Completed");
        ChildForm* screen = Forms::Show(QStringLiteral("frmFinal"));
        ASSERT_NE(screen, nullptr);
        Settle();
        auto* text = screen->findChild<QPlainTextEdit*>(QStringLiteral("txtNText"));
        ASSERT_EQ(Focus(), text) << tier << ": the keyboard is on " << NameOf(Focus()).toStdString();
        EXPECT_TRUE(DrawsCaret(text)) << tier << ": no caret shows where the keyboard is";
        screen->Unload();
        Settle();
    }
}

// The WMU parameters page opens on what comes first in reading order: the grid, or the
// surface impoundment's distance to surface water above it.
TEST_F(FocusPlaces, TheWmuParametersPageOpensWhereReadingStarts)
{
    AnalysisState::Get().currentTier = QStringLiteral("Tier 2");
    for (const auto& [key, first] : {std::pair{Qt::Key_L, "LPGrid"}, std::pair{Qt::Key_S, "cboDISW"}}) {
        ASSERT_NE(Forms::Show(QStringLiteral("frmLAEWMUType")), nullptr);
        Settle();
        Alt(key);
        Alt(Qt::Key_N);
        ChildForm* page = Forms::Find(QStringLiteral("frmLAEWMUParams"));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(NameOf(Focus()).toStdString(), first) << AnalysisState::Get().wmuTypeCode.toStdString();
        page->Unload();
        Settle();
    }
}

// Where Cancel stands left of OK, Tab reaches Cancel first, as the eye does.
TEST_F(FocusPlaces, TabReachesCancelBeforeTheOkRightOfIt)
{
    AnalysisState::Get().currentTier = QStringLiteral("Tier 2");
    ChildForm* identity = Forms::Show(QStringLiteral("frmValidateConstituent"));
    ASSERT_NE(identity, nullptr);
    Settle();
    EXPECT_EQ(TabWalk(3), R"(txtCAS > txtConstituentName > cmdCancel "&Cancel" > cmdValidate "O&K")");
    identity->Unload();
    Settle();

    std::string climate;
    InModal(QStringLiteral("frmCities2"), [&climate] {
        climate = TabWalk(3);
        Press(Qt::Key_Escape);
    });
    Forms::Show(QStringLiteral("frmCities2"));
    EXPECT_EQ(climate, R"(ClimateList > CancelButton "&Cancel" > CitySortOption "Sort by City" > OKButton "&OK")");
}

// On the constituent list Tab goes from the grid to "Add New Constituent", and so does the
// eye: the button stands below the grid, clear of the master list left of it.
TEST_F(FocusPlaces, AddNewConstituentStandsAfterTheGridAsTabReachesIt)
{
    AnalysisState::Get().currentTier = QStringLiteral("Tier 2");
    ChildForm* page = Forms::Show(QStringLiteral("frmLAEChemList"));
    ASSERT_NE(page, nullptr);
    Settle();
    const QStringList order = {"lstMaster", "cmdAdd", "cmdRemove", "ChemGrid", "cmdAddNew", "BackButton", "NextButton"};
    EXPECT_EQ(TabSequence(page, order), order);
    const auto place = [page](const char* name) {
        const QWidget* control = page->findChild<QWidget*>(QString::fromLatin1(name));
        return QRect(control->mapTo(page, QPoint(0, 0)), control->size());
    };
    const QRect button = place("cmdAddNew");
    EXPECT_GE(button.top(), place("ChemGrid").bottom());
    EXPECT_GT(button.left(), place("lstMaster").right()) << "the button stands below the master list";
}

// Esc from the new-constituent windows gives the keyboard back to "Add New Constituent",
// which opened them, whether it was pressed with the keyboard on it or by its Alt key.
TEST_F(FocusPlaces, EscFromTheNewConstituentWindowsReturnsToAddNew)
{
    AnalysisState::Get().currentTier = QStringLiteral("Tier 2");
    ChildForm* list = Forms::Show(QStringLiteral("frmLAEChemList"));
    ASSERT_NE(list, nullptr);
    Settle();
    auto* addNew = list->findChild<QWidget*>(QStringLiteral("cmdAddNew"));
    for (const bool byAltKey : {false, true}) {
        for (const bool identityChecked : {false, true}) {
            const std::string path = std::string(byAltKey ? "Alt+A" : "Space") + (identityChecked ? ", 20b" : ", 20a");
            if (byAltKey) {
                list->findChild<QWidget*>(QStringLiteral("txtChemical"))->setFocus(Qt::TabFocusReason);
                Alt(Qt::Key_A);
            } else {
                addNew->setFocus(Qt::TabFocusReason);
                Press(Qt::Key_Space);
            }
            ASSERT_NE(Forms::Find(QStringLiteral("frmValidateConstituent")), nullptr) << path;
            if (identityChecked) {
                Type(QStringLiteral("12345674"));
                Press(Qt::Key_Tab);
                Type(QStringLiteral("Keyboard Test Compound"));
                Press(Qt::Key_Return);
                ASSERT_NE(Forms::Find(QStringLiteral("frmNewChem2")), nullptr) << path;
                ASSERT_FALSE(list->isVisible()) << path;
            }
            Press(Qt::Key_Escape);
            EXPECT_EQ(Forms::Find(QStringLiteral("frmNewChem2")), nullptr) << path;
            EXPECT_TRUE(list->isVisible()) << path;
            EXPECT_EQ(Focus(), addNew) << path << ": the keyboard is on " << NameOf(Focus()).toStdString();
        }
    }
}

// With one constituent or several, Tab goes into the constituent grid on the first
// concentration cell and on from one to the next, then to "Add New Constituent": a value typed
// and Enter is stored, it does not open the new-constituent window. A refused value left by Tab
// keeps the keyboard on its cell, where it shows, and what is typed next goes there.
TEST_F(FocusPlaces, TabReachesEveryConcentrationOfTheConstituentGrid)
{
    AnalysisState::Get().currentTier = QStringLiteral("Tier 2");
    const QStringList constituents = {"(71432, 'Benzene')", "(108883, 'Toluene')", "(7440382, 'Arsenic')"};
    for (const int rows : {1, 3}) {
        SCOPED_TRACE(rows);
        folder_->ExecuteSql(QStringLiteral("DELETE FROM [LocChems]"));
        folder_->ExecuteSql(QStringLiteral("INSERT INTO [LocChems] ([CAS], [ChemicalName]) VALUES ") +
                            constituents.mid(0, rows).join(QStringLiteral(", ")));
        ChildForm* page = Forms::Show(QStringLiteral("frmLAEChemList"));
        ASSERT_NE(page, nullptr);
        Settle();
        auto* grid = page->findChild<DataGrid*>(QStringLiteral("ChemGrid"));
        auto* addNew = page->findChild<QWidget*>(QStringLiteral("cmdAddNew"));
        page->findChild<QWidget*>(QStringLiteral("cmdRemove"))->setFocus(Qt::TabFocusReason);
        Press(Qt::Key_Tab);
        ASSERT_EQ(Focus(), grid) << "the keyboard is on " << NameOf(Focus()).toStdString();
        EXPECT_EQ(std::pair(grid->currentRow(), grid->currentColumn()), std::pair(0, 2));
        Type(QStringLiteral("0.2"));
        Press(Qt::Key_Return);
        EXPECT_EQ(Forms::Find(QStringLiteral("frmValidateConstituent")), nullptr);
        EXPECT_EQ(grid->CellText(0, 2), "0.2");
        for (int row = 1; row < rows; ++row) {
            Press(Qt::Key_Tab);
            EXPECT_EQ(std::pair(grid->currentRow(), grid->currentColumn()), std::pair(row, 2));
            Type(QStringLiteral("1.5"));
        }
        Press(Qt::Key_Tab);
        EXPECT_EQ(Focus(), addNew) << "the keyboard is on " << NameOf(Focus()).toStdString();
        for (int row = 1; row < rows; ++row)
            EXPECT_EQ(grid->CellText(row, 2), "1.5") << row;

        // Back into the grid on its last concentration, a refused text, and Tab.
        Press(Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_EQ(std::pair(grid->currentRow(), grid->currentColumn()), std::pair(rows - 1, 2));
        Type(QStringLiteral("abc"));
        MessageBox::Testing::QueueAnswer(MessageBox::Answer::Ok);
        Press(Qt::Key_Tab);
        EXPECT_EQ(MessageBox::Testing::ShownBoxes().last().title, "Data Entry Error");
        ASSERT_TRUE(Focus() == grid || grid->isAncestorOf(Focus())) << "the keyboard is on " << NameOf(Focus()).toStdString();
        EXPECT_EQ(std::pair(grid->currentRow(), grid->currentColumn()), std::pair(rows - 1, 2));
        Type(QStringLiteral("7"));
        Press(Qt::Key_Return);
        EXPECT_EQ(grid->CellText(rows - 1, 2), "7");
        page->Unload();
        Settle();
    }
}

// The subsurface environments and the daughter products open with an item highlighted, the
// first while none is chosen, so that Down goes on from what one sees.
TEST_F(FocusPlaces, DropDownListsOpenOnTheirFirstItem)
{
    AnalysisState& state = AnalysisState::Get();
    state.currentTier = QStringLiteral("Tier 2");
    state.wmuTypeIndex = 0;
    state.wmuTypeCode = QStringLiteral("LF");
    state.aquiferIndex = -1;
    for (const char* sql : {"DELETE FROM [LocChems]", "DELETE FROM [LocDChems]",
                            "INSERT INTO [LocChems] ([CAS], [ChemicalName], [ChemicalType], [Leachateconc]) VALUES "
                            "(127184, 'Tetrachloroethylene', 'O', 1)",
                            "INSERT INTO [LocDChems] ([CAS], [ChemicalName], [Leachateconc], [Parent_CAS], [Parent_Name]) "
                            "VALUES (79016, 'Trichloroethylene', 0.5, 127184, 'Tetrachloroethylene'), "
                            "(75014, 'Vinyl chloride', 0.1, 127184, 'Tetrachloroethylene')"})
        folder_->ExecuteSql(QString::fromLatin1(sql));
    const struct {
        const char* form;
        const char* list;
    } cases[] = {{"frmLAESubParams", "AqDescList"}, {"frmLAEChemProps", "DChemList"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        ChildForm* page = Forms::Show(QString::fromLatin1(c.form));
        ASSERT_NE(page, nullptr);
        Settle();
        // The daughter products are those of the constituent chosen first.
        if (auto* parents = page->findChild<QComboBox*>(QStringLiteral("ChemList"))) {
            parents->setCurrentIndex(0);
            emit parents->activated(0);
            Settle();
        }
        auto* list = page->findChild<QComboBox*>(QString::fromLatin1(c.list));
        ASSERT_NE(list, nullptr);
        ASSERT_GT(list->count(), 1);
        ASSERT_EQ(list->currentIndex(), -1);
        list->setFocus(Qt::TabFocusReason);
        Press(Qt::Key_Down, Qt::AltModifier);
        QAbstractItemView* view = list->view();
        ASSERT_TRUE(view->isVisible());
        const QModelIndexList lit = view->selectionModel()->selectedIndexes();
        ASSERT_EQ(lit.size(), 1) << "nothing is highlighted";
        EXPECT_EQ(lit.first().row(), 0);
        EXPECT_EQ(view->currentIndex().row(), 0);
        QTest::keyClick(view, Qt::Key_Down);
        EXPECT_EQ(view->currentIndex().row(), 1);
        list->hidePopup();
        page->Unload();
        Settle();
    }
}

} // namespace
