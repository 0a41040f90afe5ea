/*
 * A read-only table filled cell by cell. SetShape sets its size and how many leading rows and
 * columns are fixed, and should come before the cells are written, since a cell's fixed colouring
 * is chosen when SetTextMatrix first creates it. KeepTitlesInView moves a single fixed title row
 * into the horizontal header. After that, every write to row 0 also updates the header.
 */
#include "platform/FlexGrid.h"

#include "platform/GridCopy.h"
#include "platform/Keyboard.h"
#include "platform/Twips.h"

#include <QHeaderView>
#include <QKeyEvent>

FlexGrid::FlexGrid(QWidget* parent) : QTableWidget(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Nothing is typed here: the arrows move between the cells, and Tab goes on to the
    // next control rather than round the cells for ever.
    setTabKeyNavigation(false);
    horizontalHeader()->setVisible(false);
    verticalHeader()->setVisible(false);
}

void FlexGrid::SetShape(int rows, int cols, int fixedRows, int fixedCols)
{
    // Clearing drops every item, so each cell is created afresh and takes its fixed colouring from
    // the new shape.
    clearContents();
    setRowCount(rows);
    setColumnCount(cols);
    fixedRows_ = fixedRows;
    fixedCols_ = fixedCols;
    // Its fixed rows are its titles.
    GridCopy::Enable(this, fixedRows);
}

void FlexGrid::SetTextMatrix(int row, int col, const QString& text)
{
    // Writes outside the grid are dropped silently.
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        return;
    QTableWidgetItem* cell = item(row, col);
    if (!cell) {
        cell = new QTableWidgetItem;
        if (row < fixedRows_ || col < fixedCols_)
            cell->setBackground(palette().button());
        setItem(row, col, cell);
    }
    cell->setText(text);
    if (row == 0 && titlesInHeader_) {
        QTableWidgetItem* title = horizontalHeaderItem(col);
        if (!title) {
            title = new QTableWidgetItem;
            setHorizontalHeaderItem(col, title);
        }
        title->setText(text);
    }
}

void FlexGrid::KeepTitlesInView()
{
    if (fixedRows_ != 1 || rowCount() < 1)
        return;
    titlesInHeader_ = true;
    // Drawn as the fixed row was, plain in every column.
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setVisible(true);
    // Row 0 is hidden, not removed, so row numbers stay the same for callers and TextMatrix(0,
    // col) still reads the titles.
    setRowHidden(0, true);
    for (int col = 0; col < columnCount(); ++col)
        SetTextMatrix(0, col, TextMatrix(0, col));
}

QString FlexGrid::TextMatrix(int row, int col) const
{
    const QTableWidgetItem* cell = item(row, col);
    return cell ? cell->text() : QString();
}

void FlexGrid::SetColumnWidthTwips(int col, int twips)
{
    setColumnWidth(col, Twips::ToPixels(twips));
}

void FlexGrid::keyPressEvent(QKeyEvent* event)
{
    if (Keyboard::IsStepKey(event)) {
        // Ignored, so the key reaches the parent widget.
        event->ignore();
        return;
    }
    QTableWidget::keyPressEvent(event);
}
