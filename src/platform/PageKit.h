#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class DataGrid;
class QFont;
class QIcon;
class QObject;
class QLabel;
class QPushButton;
class QRect;
class QSize;
class QWidget;
class TabStrip;

// Small pieces the wizard pages share: their buttons, the strip-and-buttons
// arrangement of a page, grid captions and read-only grids.
namespace PageKit {

QPushButton* MakeButton(QWidget* parent, const QString& objectName, const QString& caption);

// The tab strip fills the page above the buttons, less bottomTwips below it (a
// note line); Previous sits at the strip's left edge, Next at its right edge and
// the middle button, if any, between them. Any of the buttons may be null.
void PlaceStripAndButtons(QWidget* page, TabStrip* strip, QPushButton* back, QPushButton* next,
                          QPushButton* middle = nullptr, int bottomTwips = 0);

// A button that shows only an icon; its tip is also its accessible name.
QPushButton* MakeIconButton(QWidget* parent, const QString& objectName, const QIcon& icon, const QString& tip);

// A click on a tab of the strip leaves the strip showing the tab it showed; a click on the
// tab just before ownTab then calls back, one on the tab just after it calls next. Either
// may be empty.
void StepOnTabClick(QObject* page, TabStrip* strip, int ownTab, std::function<void()> back,
                    std::function<void()> next);

// Top of the button row in pixels, as PlaceStripAndButtons placed it.
int ButtonTop(const QWidget* page);

// Runs relayout whenever the widget (a tab's page) is resized: a tab strip sizes
// its pages only once it is shown, after the page has laid itself out.
void RelayoutOnResize(QWidget* widget, std::function<void()> relayout);

// Enter anywhere in the page presses button, as a default button's Enter would, except
// on another focused button, which it presses instead, and in grid (when given), where
// it ends the edit of a cell.
void EnterPresses(QWidget* page, QPushButton* button, DataGrid* grid = nullptr);

// A title bar above a grid; the grid takes the caption as its accessible name.
QLabel* MakeGridCaption(QWidget* parent, DataGrid* grid, const QString& caption);

// A grid whose cells the user can only read: every column locked, typing ignored; a range
// of cells can be selected and copied.
void MakeReadOnly(DataGrid* grid);

// Column headers on one line, or on two, or on as many lines as a caption needs.
void SetHeaderLines(DataGrid* grid, bool oneLine);

// The narrowest width, at least atLeast, at which every text wraps at its blanks only into
// at most lines lines (or shows on one line).
int WrapWidth(const QFont& font, const QStringList& texts, int lines, int atLeast = 0);

// A lead text and the value it leads to, side by side in area, gap apart: the value reads on
// one line where the area has room, and the lead, aligned against it, wraps first, into lines
// of like length, so that no word ("is:") is left alone on its last line.
void PlaceLeadAndValue(QLabel* lead, QLabel* value, const QRect& area, int gap);

// The size a tab's page (TabStrip::TabPage) needs to show its controls whole: a smaller
// tab scrolls the page, and the page grows towards it when it opens (WizardPage).
void SetContentMinimum(QWidget* page, const QSize& minimum);

} // namespace PageKit
