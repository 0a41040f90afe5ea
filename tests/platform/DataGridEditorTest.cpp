#include "platform/DataGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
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
