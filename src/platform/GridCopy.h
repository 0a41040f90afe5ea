#pragma once

#include <QString>

class QTableView;

// Copying from grids that show results or read-only tables: the user selects a range of
// cells (drag, Shift- or Ctrl-click) and Ctrl+C puts it on the clipboard as lines of
// tab-separated texts under a line of the columns' titles, as a spreadsheet pastes it.
namespace GridCopy {

// titleRows: a grid without a header shows its titles in its first rows.
void Enable(QTableView* grid, int titleRows = 0);

// The selected cells as Ctrl+C copies them: the shown columns and rows that hold a
// selected cell, in screen order, a cell that is not selected left empty.
QString SelectionText(const QTableView* grid, int titleRows = 0);

} // namespace GridCopy
