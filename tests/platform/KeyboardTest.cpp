#include "platform/DataGrid.h"
#include "platform/FlexGrid.h"
#include "platform/Forms.h"
#include "platform/Keyboard.h"
#include "platform/PageKit.h"
#include "platform/TabStrip.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A window of its own, active, with the keyboard where a person would put it.
class KeyWindow : public ::testing::Test {
protected:
    void Show()
    {
        window_.resize(500, 400);
        window_.show();
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    }
    static void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
    }
    static DataGrid* FacilityLikeGrid(QWidget* parent)
    {
        auto* grid = new DataGrid(parent);
        grid->SetColumns({"Facility_Info", "Value"});
        grid->AddItem("Facility Name\t");
        grid->AddItem("City\t");
        grid->SetColumnLocked(0, true);
        return grid;
    }

    QWidget window_;
};

// Tab and Shift+Tab step through the editable cells and then on past the grid, to the next
// control and the one before; Ctrl+Tab leaves from any cell, an open edit too.
TEST_F(KeyWindow, TabLeavesAGridPastItsLastEditableCell)
{
    auto* form = new ChildForm(QStringLiteral("GridForm"), ChildForm::Kind::MdiChild, &window_);
    (new QVBoxLayout(&window_))->addWidget(form);
    auto* before = new QPushButton("Before", form);
    DataGrid* grid = FacilityLikeGrid(form);
    auto* after = new QPushButton("After", form);
    auto* layout = new QVBoxLayout(form);
    for (QWidget* w : {static_cast<QWidget*>(before), static_cast<QWidget*>(grid), static_cast<QWidget*>(after)})
        layout->addWidget(w);
    Show();
    grid->setFocus();
    grid->setCurrentCell(0, 1);

    Press(Qt::Key_Tab);
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    Press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after) << "Tab at the last cell goes on";
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(grid->currentRow(), 1);
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(grid->currentRow(), 0);
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), before) << "Shift+Tab at the first cell goes back";

    grid->setFocus();
    grid->setCurrentCell(0, 1);
    Press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), after) << "Ctrl+Tab leaves from the first cell";

    // Typing on the last cell and Tab: the value is kept and the keyboard goes on.
    grid->setFocus();
    grid->setCurrentCell(1, 1);
    Press(Qt::Key_A);
    auto* editor = grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "lbany");
    Press(Qt::Key_Tab);
    EXPECT_EQ(grid->CellText(1, 1), "albany");
    EXPECT_EQ(QApplication::focusWidget(), after);
    // Ctrl+Shift+Tab in an edit on the first cell keeps its value and goes back.
    grid->setFocus();
    grid->setCurrentCell(0, 1);
    Press(Qt::Key_X);
    Press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(grid->CellText(0, 1), "x");
    EXPECT_EQ(QApplication::focusWidget(), before);
}

// A grid that can only be read is one Tab stop.
TEST_F(KeyWindow, TabLeavesAReadOnlyGridAtOnce)
{
    DataGrid* grid = FacilityLikeGrid(&window_);
    PageKit::MakeReadOnly(grid);
    auto* after = new QPushButton("After", &window_);
    auto* layout = new QVBoxLayout(&window_);
    layout->addWidget(grid);
    layout->addWidget(after);
    Show();
    grid->setFocus();
    grid->setCurrentCell(0, 0);
    Press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
}

// A grid draws its selection in full while the keyboard is in one of its cell editors, also
// when the keyboard goes straight there from another control (as an editor opened again for
// a refused entry takes it) and the grid itself sees no focus event; pale once it leaves.
TEST_F(KeyWindow, AGridShowsTheKeyboardInItsCellEditor)
{
    auto* box = new QLineEdit(&window_);
    DataGrid* grid = FacilityLikeGrid(&window_);
    auto* layout = new QVBoxLayout(&window_);
    layout->addWidget(box);
    layout->addWidget(grid);
    const QColor full = grid->palette().color(QPalette::Active, QPalette::Highlight);
    Keyboard::SetUpWindow(&window_);
    Show();
    box->setFocus();
    grid->setCurrentCell(0, 1);
    const auto highlight = [grid] { return grid->palette().color(QPalette::Active, QPalette::Highlight); };
    ASSERT_NE(highlight(), full) << "pale while the keyboard is elsewhere";

    grid->editItem(grid->item(0, 1));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor && grid->isAncestorOf(editor));
    EXPECT_EQ(highlight(), full);
    box->setFocus();
    EXPECT_NE(highlight(), full);
}

// Ctrl+Tab and Ctrl+PgDn show the next enabled tab, Ctrl+Shift+Tab and Ctrl+PgUp the one
// before, from a grid on the strip and from a button beside it, without going round.
TEST_F(KeyWindow, StepKeysSwitchTheTabsOfAStrip)
{
    auto* strip = new TabStrip(&window_);
    for (const char* caption : {"One", "Two", "Three", "Four"})
        strip->AddTab(QString::fromLatin1(caption));
    strip->SetTabEnabled(2, false);
    DataGrid* grid = FacilityLikeGrid(strip->TabPage(0));
    grid->resize(300, 150);
    auto* next = new QPushButton("Next", &window_);
    auto* layout = new QVBoxLayout(&window_);
    layout->addWidget(strip);
    layout->addWidget(next);
    QList<int> left;
    QObject::connect(strip, &TabStrip::TabClicked, strip, [&left](int previous) { left << previous; });
    Show();
    grid->setFocus();
    grid->setCurrentCell(0, 1);

    Press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(strip->CurrentTab(), 1) << "Ctrl+Tab from the grid";
    next->setFocus();
    Press(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(strip->CurrentTab(), 3) << "the disabled tab is passed";
    Press(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(strip->CurrentTab(), 3) << "no tab after the last";
    Press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(strip->CurrentTab(), 1);
    Press(Qt::Key_PageUp, Qt::ControlModifier);
    Press(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(strip->CurrentTab(), 0) << "no tab before the first";
    EXPECT_EQ(left, QList<int>({0, 1, 3, 1})) << "each step runs the click handling";
}

// Tab comes to an option group once, on its checked option (the first while none is).
TEST(OptionGroups, TabStopsOnTheCheckedOption)
{
    ChildForm form(QStringLiteral("OptionForm"), ChildForm::Kind::Tool);
    auto* before = new QPushButton("Before", &form);
    auto* yes = new QRadioButton("Yes", &form);
    auto* no = new QRadioButton("No", &form);
    auto* after = new QPushButton("After", &form);
    auto* layout = new QVBoxLayout(&form);
    for (QWidget* w : {static_cast<QWidget*>(before), static_cast<QWidget*>(yes), static_cast<QWidget*>(no),
                       static_cast<QWidget*>(after)})
        layout->addWidget(w);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const auto tabFrom = [](QWidget* from, bool forward = true) {
        from->setFocus();
        QTest::keyClick(from, forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        return QApplication::focusWidget();
    };
    EXPECT_EQ(tabFrom(before), yes) << "none checked: the first";
    no->setChecked(true);
    EXPECT_EQ(tabFrom(before), no);
    EXPECT_EQ(tabFrom(no), after) << "the group is one stop";
    EXPECT_EQ(tabFrom(after, false), no);
    no->setEnabled(false);
    yes->setChecked(false);
    EXPECT_EQ(tabFrom(before), yes);
}

} // namespace
