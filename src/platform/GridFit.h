#pragma once

#include <QList>
#include <QSize>

class QFont;
class QString;

class QTableView;

// Grid columns sized to what they show. Each shown column is at least as wide as its
// widest cell and the longest word of its caption (captions wrap, and the header takes
// the lines they need); what is left of the grid's width is shared among the columns in
// proportion to their weights (a page's design widths), or alike without weights. A grid
// too narrow for its columns scrolls sideways instead of cutting a text.
namespace GridFit {

// Rows a grid should show whole without scrolling when it has them, unless set otherwise.
constexpr int kRowsInView = 3;
constexpr int kAllRows = 1 << 20;

// Fits the grid's columns from now on: at once, after every change of its cells,
// captions or shown columns (measured once per change, after the change is complete),
// and at every change of its width (without measuring the cells again).
void Attach(QTableView* grid, const QList<int>& weights = {});
bool IsAttached(const QTableView* grid);
// Lets the cells of these columns of an attached grid wrap at their blanks where the grid is
// too narrow for its columns on one line: they narrow towards their longest words, and the
// rows take the lines their cells need.
void WrapWhenNarrow(QTableView* grid, const QList<int>& columns);

// Sets the rows an attached grid should show whole (kAllRows for a form of fields that is
// read and filled in from top to bottom); its page grows towards them (Shortfall).
void SetRowsInView(QTableView* grid, int rows);

// Fits an attached grid now, measuring its cells again; a page calls it after filling the
// grid when it needs the widths before the next event.
void Fit(QTableView* grid);

// Whether the text, wrapped to the width, breaks at blanks outside parentheses only: the
// text engine also breaks after a slash, which would show "(mg/" over "L)", and a unit in
// parentheses reads only whole.
bool BreaksAtBlanks(const QFont& font, const QString& text, int width);

// Widens the column, never narrows it, until its caption's longest word and every cell
// show whole: for a grid whose widths are set once and kept.
void WidenToContents(QTableView* grid, int col);

// Gives the header the lines its captions need at the present widths, at least minLines.
void FitHeader(QTableView* grid, int minLines = 1);

// How much wider and higher an attached grid's view would have to be to show every
// column whole and its rows in view (or all it has) without scrolling; zero where it does.
QSize Shortfall(const QTableView* grid);

} // namespace GridFit
