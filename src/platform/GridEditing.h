#pragma once

#include <QLineEdit>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class DataGrid;
class QKeyEvent;

// Marks every empty cell of column col "Missing"; true when there was one.
bool MarkEmptyCells(DataGrid* grid, int col);

// Makes the first cell of column col marked "Missing" current and gives the grid the
// focus, so that what the user types next goes there; false when none is marked.
bool FocusFirstMarkedCell(DataGrid* grid, int col);

// A key pressed with Ctrl, Alt or Meta: a command, not a typed character.
bool IsShortcut(const QKeyEvent* key);

// Characters a data-source cell accepts: anything but the two quote marks.
bool AcceptsSourceChar(QChar c);

// Typing rules for a page's grid: which characters each column accepts and what
// Enter does in a cell.
class GridEditing : public QObject {
    Q_OBJECT

public:
    // Whether column col accepts the typed character. A number column takes every one where
    // it can be edited: its rule says what is wrong with the text when the edit ends.
    using CharRule = std::function<bool(int col, QChar c)>;
    // Enter on a cell with no edit open, with the cell's text; the key goes no further.
    using EnterHandler = std::function<void(int row, int col, const QString& text)>;

    GridEditing(DataGrid* grid, CharRule accepts, EnterHandler onEnter = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool FilterKey(QObject* watched, QKeyEvent* key);

    DataGrid* grid_;
    // Kept from the start: while the grid is destroyed its viewport still sends events,
    // and the grid must not be called then.
    QWidget* viewport_;
    CharRule accepts_;
    EnterHandler onEnter_;
    // Held as a widget: the view's closeEditor and the editor's last events come while it is
    // being destroyed, when it is no longer a line edit.
    QPointer<QWidget> editor_;
};

// The number behind a value cell at full precision, whatever the cell shows.
std::optional<double> CellValue(const DataGrid* grid, int row, int col);
void SetCellValue(DataGrid* grid, int row, int col, std::optional<double> value);
