/*
 * Checks that a DataGrid with record selectors shows its vertical header without row numbers.
 * Clicks on that header choose whole rows: a plain click picks one row, Shift extends from the
 * last clicked row, and Ctrl toggles one row. SelectedRows reports the rows in ascending order.
 */
#include "platform/DataGrid.h"

#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>

// Rows are chosen whole on the record-selector column: a click, then Shift- and Ctrl-clicks.
TEST(DataGridSelectors, ClicksOnTheSelectorColumnSelectWholeRows)
{
    DataGrid grid;
    grid.SetColumns({"CAS Number", "Constituent Name"});
    grid.SetRecordSelectors(true);
    for (const char* row : {"71-43-2\tBenzene", "108-88-3\tToluene", "7440-38-2\tArsenic", "50-00-0\tFormaldehyde"})
        grid.AddItem(row);
    grid.resize(400, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QHeaderView* selectors = grid.verticalHeader();
    ASSERT_TRUE(selectors->isVisible());
    EXPECT_EQ(grid.verticalHeaderItem(3)->text(), "") << "no row numbers";

    const auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
        // Aims at the middle of the row's section in the header viewport's own coordinates, so the
        // point follows any vertical scroll.
        const QPoint at(selectors->width() / 2, selectors->sectionViewportPosition(row) + selectors->sectionSize(row) / 2);
        QTest::mouseClick(selectors->viewport(), Qt::LeftButton, modifiers, at);
    };
    EXPECT_EQ(grid.SelectedRows(), QList<int>());
    click(1, Qt::NoModifier);
    EXPECT_EQ(grid.SelectedRows(), QList<int>({1}));
    click(3, Qt::ShiftModifier);
    EXPECT_EQ(grid.SelectedRows(), QList<int>({1, 2, 3}));
    click(2, Qt::ControlModifier);
    // Ctrl on row 2 drops it from the range 1 to 3, leaving 1 and 3.
    EXPECT_EQ(grid.SelectedRows(), QList<int>({1, 3}));
    click(0, Qt::NoModifier);
    // A plain click replaces the whole selection.
    EXPECT_EQ(grid.SelectedRows(), QList<int>({0}));

    // A cell chosen in the grid is no row selection.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, grid.visualItemRect(grid.item(2, 1)).center());
    EXPECT_EQ(grid.SelectedRows(), QList<int>());
}
