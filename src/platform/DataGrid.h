#pragma once

#include "platform/NumberCell.h"

#include <QColor>
#include <QHash>
#include <QPair>
#include <QPersistentModelIndex>
#include <QSet>
#include <QTableWidget>

#include <optional>

class QLineEdit;

// The editable data grid of the wizard pages: rows added as tab-delimited text,
// columns with caption, width, visibility and lock, and named cell style sets.
class DataGrid : public QTableWidget {
    Q_OBJECT

public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void SetColumns(const QStringList& captions);
    int Cols() const { return columnCount(); }
    void SetColumnCaption(int col, const QString& caption);
    QString ColumnCaption(int col) const;
    void SetColumnWidthTwips(int col, int twips);
    // Widens the column until its caption and every cell show whole, up to limit pixels
    // when one is given; never narrows it.
    void WidenColumnToContents(int col, int limit = -1);
    // The width that shows the column's caption and every cell of it on one line.
    int ColumnContentsWidth(int col) const;
    void SetColumnVisible(int col, bool visible) { setColumnHidden(col, !visible); }
    bool ColumnVisible(int col) const { return !isColumnHidden(col); }
    void SetColumnLocked(int col, bool locked);
    bool ColumnLocked(int col) const;
    // A column whose cells are chosen from a list: Tab makes such a cell current without
    // opening its list, which would take the Tab keys that follow.
    void SetListColumn(int col) { listColumns_.insert(col); }
    // A column of numbers, edited in a NumberCell that keeps to the rule.
    void SetNumberColumn(int col, NumberRule rule);
    // The rule's refusal of a text for the number column's cell (none for another column), said
    // to no one: for a page's own check of values that did not come through the cell.
    std::optional<NumberRule::Refusal> NumberRefusal(int row, int col, const QString& text) const;

    // Cells made from now on take the column's alignment.
    void SetColumnAlignment(int col, Qt::Alignment alignment);

    // Appends one row; the text's tab-separated fields fill the columns in order.
    void AddItem(const QString& tabDelimitedRow);
    // Appends the rows at once: the grid lays itself out once for all of them, not once per
    // row. RowLoaded follows for each row after all are in.
    void AddItems(const QStringList& tabDelimitedRows);
    void RemoveAll();
    int Rows() const { return rowCount(); }
    QString CellText(int row, int col) const;
    // Sets the text without running the update events.
    void SetCellText(int row, int col, const QString& text);

    // A record-selector column at the grid's left: a click on it selects the whole row,
    // Shift- and Ctrl-click extend the selection.
    void SetRecordSelectors(bool shown);
    // The rows selected whole through the record selectors, ascending.
    QList<int> SelectedRows() const;

    void AddStyleSet(const QString& name, const QColor& foreground, const QColor& background);
    bool HasStyleSet(const QString& name) const { return styleSets_.contains(name); }
    // An empty name returns the cell to the grid's own colours.
    void SetCellStyle(int row, int col, const QString& styleSet);
    QString CellStyle(int row, int col) const;

    // Edits the cell as a user would: a number column's rule may refuse the text (with its
    // message); else runs BeforeUpdate, stores the text unless cancelled, then runs
    // AfterUpdate. Returns false when refused or cancelled.
    bool EditCell(int row, int col, const QString& text);
    // Stores the text of a cell editor that is still open, as leaving the cell would; false
    // when a check refused it (the editor then stays open on the cell, holding the text, with
    // the keyboard).
    bool CommitPendingEdit();
    // The same for every data grid of the program, before the analysis is saved or discarded;
    // false when an entry was refused.
    static bool CommitAllPendingEdits();

signals:
    // A user's edit is about to be stored; set *cancel to keep the old text.
    void BeforeUpdate(int row, int col, const QString& oldText, const QString& newText, bool* cancel);
    void AfterUpdate(int row, int col);
    void RowLoaded(int row);

protected:
    // Tab and Shift+Tab go from one editable cell to the next, passing locked columns; past
    // the last editable cell (or the first) they go on to the next control (the previous).
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    // The same for Tab and Shift+Tab that end an edit; a new editor opens only where the
    // cursor stays, as a check run when a cell is left may send it back.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    // Ctrl+Tab and the other step keys are the tab strip's or the window's (Keyboard::IsStepKey).
    void keyPressEvent(QKeyEvent* event) override;
    // Tab and Shift+Tab into the grid land on a cell that takes typing (the first, or the
    // last for Shift+Tab), never on a locked one.
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class NumberCell;
    // The editor of every other column: it sends a user's edit through the update events.
    class TextCell;

    // BeforeUpdate, the store and AfterUpdate of an edit that has passed its column's rule.
    bool UpdateCell(int row, int col, const QString& text);
    // Stores what an editor holds in its cell through the update events; a text BeforeUpdate
    // refuses stays in the editor, with the keyboard.
    void StoreEdit(QLineEdit* editor, const QModelIndex& index);
    // An edit refused as it ended, its text kept in its editor; the view may close that editor
    // afterwards, so the cell is opened again, with the text, once it has.
    void EditRefusedAtEnd(const QModelIndex& index, const QString& text);
    // Gives the keyboard back to the cell, in an open editor holding text all selected (the
    // editor's or the cell's own text when none is given), once the edit under way has
    // closed: an entry refused as the cell was left is corrected where it was typed, and
    // the key that left the cell moves nothing.
    void KeepEditingCell(int row, int col, const std::optional<QString>& text = std::nullopt);
    // Whether a BeforeUpdate check is running, its message perhaps up.
    bool CheckRunning() const { return checkedCell_.isValid(); }

    QHash<QString, QPair<QColor, QColor>> styleSets_;
    QList<bool> lockedColumns_;
    QSet<int> listColumns_;
    QHash<int, Qt::Alignment> columnAlignments_;
    QHash<QPair<int, int>, QString> cellStyles_;
    // Cells restyled since the last turn of the event loop, repainted together then; past a
    // few the whole view is.
    QList<QPair<int, int>> restyled_;
    bool restyledMany_ = false;

    void RepaintRestyled();
    bool IsEditableCell(int row, int col) const;
    // The next editable cell after (row, col) in reading order, step 1 forward or -1 back;
    // invalid past either end.
    QModelIndex NextEditableCell(int row, int col, int step) const;

    // Whether the last edit was refused: by a number column's rule, or cancelled for a new text
    // by a BeforeUpdate that left the cell as it was (one that writes the cell itself through
    // SetCellText, a formatted number or an emptied cell, has taken the edit its own way).
    bool editRefused_ = false;
    // CommitPendingEdit is under way: a refused editor stays open, and no view closes it.
    bool committing_ = false;
    // The cell whose BeforeUpdate is running, and whether the check wrote it.
    QPersistentModelIndex checkedCell_;
    bool checkWroteCell_ = false;
    // The cell KeepEditingCell gives the keyboard back to, and the text for its editor.
    QPersistentModelIndex keptCell_;
    std::optional<QString> keptText_;
    void OpenKeptEdit();
    // The cell editor that is open, a line edit on the viewport; null when none is.
    QLineEdit* OpenLineEditor() const;
    void MoveCurrentTo(const QModelIndex& index);

    QTableWidgetItem* ItemAt(int row, int col);
    QTableWidgetItem* NewCell(int col, const QString& text) const;
};
