#include "platform/DataGrid.h"
#include "platform/GridEditing.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

// A page marks a cell while the user is still typing in it (a check on Enter):
// the typed text must survive the mark and reach the cell when the edit ends.
TEST(DataGridEditor, MarkingTheCellBeingEditedKeepsTheTypedText)
{
    DataGrid grid;
    grid.SetColumns({"Parameter", "Value"});
    grid.AddItem("Depth (m)\t");
    grid.resize(400, 200);
    grid.show();
    grid.setCurrentCell(0, 1);
    grid.editItem(grid.item(0, 1));
    auto* editor = grid.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "1234.5");

    grid.SetCellStyle(0, 1, QStringLiteral("Missing"));
    EXPECT_EQ(editor->text(), "1234.5");
    EXPECT_EQ(grid.CellStyle(0, 1), "Missing");

    grid.CommitPendingEdit();
    EXPECT_EQ(grid.CellText(0, 1), "1234.5");
    EXPECT_EQ(grid.item(0, 1)->background().color(), QColor(Qt::red));
}

// Tab and Shift+Tab move between the editable cells only, with or without an open edit,
// so typed text never lands in a locked label column; past the ends they leave the grid.
TEST(DataGridEditor, TabPassesLockedColumns)
{
    DataGrid grid;
    grid.SetColumns({"Facility_Info", "Value"});
    grid.AddItem("Facility Name\t");
    grid.AddItem("City\t");
    grid.SetColumnLocked(0, true);
    grid.resize(400, 200);
    grid.show();
    grid.setFocus();
    grid.setCurrentCell(0, 1);

    QTest::keyClick(&grid, Qt::Key_Tab);
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(grid.currentColumn(), 1);
    QTest::keyClick(&grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(grid.currentRow(), 0);
    EXPECT_EQ(grid.currentColumn(), 1);
    QTest::keyClick(&grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(grid.currentRow(), 0) << "does not go round to the last editable cell";
    EXPECT_EQ(grid.currentColumn(), 1);

    grid.setCurrentCell(0, 1);
    grid.editItem(grid.item(0, 1));
    auto* editor = grid.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "Acme");
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(grid.CellText(0, 1), "Acme");
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(grid.currentColumn(), 1);
}

// Only a typed text that a check refuses (cancels, leaving the cell as it was) keeps the
// keyboard in its cell, in an editor holding the text. A check that stores the number its
// own way, here as a text equal to the one the cell had, and an unchanged text let Tab go on.
TEST(DataGridEditor, OnlyATypedTextACheckRefusesKeepsTheKeyboardInItsCell)
{
    DataGrid grid;
    grid.SetColumns({"Parameter", "Value"});
    grid.AddItem("Depth (m)\t1");
    grid.AddItem("Area (m2)\t1.23E+03");
    grid.AddItem("Width (m)\t2");
    grid.SetColumnLocked(0, true);
    QObject::connect(&grid, &DataGrid::BeforeUpdate,
                     [&grid](int row, int col, const QString& old, const QString& text, bool* cancel) {
                         if (text == old || text == "x") {
                             *cancel = true;
                         } else if (text == "1234.5") {
                             *cancel = true;
                             grid.SetCellText(row, col, "1.23E+03");
                         }
                     });
    grid.resize(400, 200);
    grid.show();
    const auto openEditor = [&grid]() -> QLineEdit* {
        for (QLineEdit* line : grid.viewport()->findChildren<QLineEdit*>())
            if (line->isVisible())
                return line;
        return nullptr;
    };
    const struct {
        const char* typed;
        const char* stored;
        const char* keyboard;   // the current cell, and the text of the editor open there
    } cases[] = {
        {"x", "1.23E+03", "(1, 1) [x]"},
        {"1234.5", "1.23E+03", "(2, 1) [2]"},
        {"1.23E+03", "1.23E+03", "(2, 1) [2]"},
        {"7", "7", "(2, 1) [2]"},
    };
    for (const auto& c : cases) {
        grid.SetCellText(1, 1, "1.23E+03");
        grid.setFocus();
        grid.setCurrentCell(1, 1);
        grid.editItem(grid.item(1, 1));
        QLineEdit* editor = openEditor();
        ASSERT_NE(editor, nullptr) << c.typed;
        editor->setFocus();
        editor->selectAll();
        QTest::keyClicks(editor, c.typed);
        QTest::keyClick(editor, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(grid.CellText(1, 1), c.stored) << c.typed;
        QString keyboard = QStringLiteral("(%1, %2)").arg(grid.currentRow()).arg(grid.currentColumn());
        if (QLineEdit* open = openEditor()) {
            keyboard += open->selectedText() == open->text() ? QStringLiteral(" [%1]").arg(open->text())
                                                             : QStringLiteral(" ") + open->text();
            QTest::keyClick(open, Qt::Key_Escape);
        }
        EXPECT_EQ(keyboard, c.keyboard) << c.typed;
        ASSERT_EQ(openEditor(), nullptr) << c.typed;
    }
}

// A check that refuses an edit shows a modal message; the main window becomes active
// again only after the editor has gone. The keyboard must then still be in the grid, in
// the cell's editor with the refused text, not on whatever widget comes first in the
// window; Esc gives the entry up.
TEST(DataGridEditor, ARefusedEditLeavesTheFocusInTheGrid)
{
    QWidget window;
    auto* before = new QLineEdit(&window);   // first in the focus chain
    auto* grid = new DataGrid(&window);
    grid->SetColumns({"Constituent", "Concentration"});
    grid->AddItem("Benzene\t0.5");
    grid->move(0, 40);
    grid->resize(400, 200);
    window.resize(420, 260);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QWidget message;
    QObject::connect(grid, &DataGrid::BeforeUpdate,
                     [&](int, int, const QString&, const QString&, bool* cancel) {
                         message.show();
                         message.activateWindow();
                         EXPECT_TRUE(QTest::qWaitForWindowActive(&message));
                         message.hide();
                         *cancel = true;
                     });
    grid->setFocus();
    grid->setCurrentCell(0, 1);
    grid->editItem(grid->item(0, 1));
    auto* editor = grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    QTest::keyClicks(editor, "abc");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();

    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QApplication::processEvents();
    EXPECT_EQ(grid->CellText(0, 1), "0.5");
    auto* reopened = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(reopened && grid->isAncestorOf(reopened));
    EXPECT_EQ(reopened->text(), "abc");
    EXPECT_FALSE(before->hasFocus());

    QTest::keyClick(reopened, Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(grid->CellText(0, 1), "0.5");
}

// A grid with typing rules is destroyed with its edit open, as a page closing does: the
// rules' event filter still sees the viewport's last events then and must not call the
// grid, half destroyed by then (the sanitizer run reports such a call).
TEST(DataGridEditor, AGridWithTypingRulesIsDestroyedWithItsEditOpen)
{
    auto* grid = new DataGrid;
    grid->SetColumns({"Parameter", "Value"});
    grid->AddItem("Depth (m)\t");
    int typed = 0;
    new GridEditing(grid, [&typed](int, QChar c) {
        ++typed;
        return c.isDigit();
    });
    grid->resize(400, 200);
    grid->show();
    grid->setCurrentCell(0, 1);
    grid->editItem(grid->item(0, 1));
    auto* editor = grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "1x2");
    EXPECT_EQ(editor->text(), "12") << "the rules are in force";
    EXPECT_EQ(typed, 3);
    delete grid;
}

// A grid is destroyed, as its page is, while an editor of a text column or of a number column
// holds the keyboard and an entry the number column refuses: the editor goes after the grid has
// stopped being one, and no cell's check may run then (the sanitizer run reports the call) or
// say anything.
TEST(DataGridEditor, AGridIsDestroyedWhileAnEditorHasTheKeyboard)
{
    for (const int col : {0, 1}) {
        SCOPED_TRACE(col);
        QWidget window;
        auto* grid = new DataGrid(&window);
        grid->SetColumns({"Source", "Value"});
        grid->AddItem("boring log\t4");
        grid->SetNumberColumn(1, {[](int, const QString&, bool) {
            return std::optional<NumberRule::Refusal>(NumberRule::Refusal(QStringLiteral("Never.")));
        }});
        grid->setGeometry(0, 0, 300, 100);
        window.resize(320, 120);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        grid->setFocus();
        grid->setCurrentCell(0, col);
        QTest::keyClick(grid, 'x');
        ASSERT_TRUE(grid->isAncestorOf(QApplication::focusWidget()));
        MessageBox::Testing::Clear();
        delete grid;
        EXPECT_TRUE(MessageBox::Testing::ShownBoxes().isEmpty());
    }
}

// The number cell on its own, in a window with a button beside the grid: every way of ending an
// edit that a page's table does not try (the arrows, a click on a button) meets the rule once,
// and a refused text keeps its editor, the keyboard and the cell's value, while the click that
// ended the edit presses nothing. An editor opened and left without typing makes no edit, even
// where a blank is refused.
TEST(DataGridEditor, ANumberCellChecksOnceWhateverEndsTheEdit)
{
    QWidget window;
    auto* grid = new DataGrid(&window);
    grid->SetColumns({"Parameter", "Value"});
    grid->AddItems({"Depth (m)\t4", "Width (m)\t", "Height (m)\t2"});
    grid->SetColumnLocked(0, true);
    grid->setGeometry(0, 0, 400, 200);
    int checked = 0;
    grid->SetNumberColumn(1, {[&checked](int, const QString& text, bool) -> std::optional<NumberRule::Refusal> {
                                  ++checked;
                                  if (text.toDouble() > 0)
                                      return std::nullopt;
                                  return NumberRule::Refusal(QStringLiteral("Enter a positive number."));
                              },
                              false});
    auto* button = new QPushButton(QStringLiteral("Next"), &window);
    button->setGeometry(0, 210, 100, 30);
    int pressed = 0;
    QObject::connect(button, &QPushButton::clicked, [&pressed] { ++pressed; });
    window.resize(420, 260);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    grid->setFocus();
    grid->setCurrentCell(1, 1);
    QTest::keyClick(grid, Qt::Key_F2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(checked, 0) << "an editor left untyped is no edit";
    EXPECT_EQ(grid->currentRow(), 2);

    const struct {
        const char* name;
        std::function<void()> end;
    } endings[] = {
        {"Up", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up); }},
        {"Down", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); }},
        {"PgDn", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown); }},
        {"a click on a button", [button] { QTest::mouseClick(button, Qt::LeftButton); }},
    };
    for (const auto& e : endings) {
        SCOPED_TRACE(e.name);
        grid->setFocus();
        grid->setCurrentCell(1, 1);
        QTest::keyClick(grid, '-');
        QTest::keyClicks(QApplication::focusWidget(), "1x");
        checked = 0;
        MessageBox::Testing::Clear();
        MessageBox::Testing::QueueAnswer(MessageBox::Answer::Ok);
        e.end();
        QCoreApplication::processEvents();
        EXPECT_EQ(checked, 1);
        ASSERT_EQ(MessageBox::Testing::ShownBoxes().size(), 1);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(editor && grid->isAncestorOf(editor));
        EXPECT_EQ(editor->selectedText(), "-1x");
        EXPECT_EQ(grid->currentRow(), 1);
        EXPECT_EQ(grid->CellText(1, 1), "");
        EXPECT_EQ(pressed, 0) << "the click ended the edit and pressed nothing";
        QTest::keyClick(editor, Qt::Key_Escape);
    }
    // Corrected, the same ways go on.
    grid->setFocus();
    grid->setCurrentCell(1, 1);
    QTest::keyClicks(grid, "3");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(grid->CellText(1, 1), "3");
    EXPECT_EQ(grid->currentRow(), 2);
}
