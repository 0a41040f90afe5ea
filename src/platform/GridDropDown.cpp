/*
 * Holds one list model shared by every grid column it is attached to, and a delegate that edits
 * such a column with a combo box over that model, whose popup is a table of rows. Choosing a row
 * closes the editor first, then Choose writes the data column's text through the grid's EditCell
 * and emits CloseUp; leaving without a choice writes nothing, as setModelData is empty. A key
 * filter on the combo and its popup swallows typed characters and turns Tab and Shift+Tab into
 * closing the editor toward the next or previous cell.
 */
#include "platform/GridDropDown.h"

#include "platform/DataGrid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>

namespace {

// Typed characters choose nothing in the list; the arrows, Enter and Esc still work. Tab and
// Shift+Tab leave the open list as they leave any cell, choosing nothing.
class ListKeys : public QObject {
public:
    ListKeys(QComboBox* combo, QAbstractItemDelegate* delegate) : QObject(combo), combo_(combo), delegate_(delegate) {}

protected:
    // Only key presses are filtered; the filter is parented to the combo and dies with it.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            // Backtab, or Tab with Shift held, moves to the previous cell; plain Tab moves to the
            // next.
            const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            combo_->hidePopup();
            emit delegate_->closeEditor(combo_, back ? QAbstractItemDelegate::EditPreviousItem
                                                     : QAbstractItemDelegate::EditNextItem);
            return true;
        }
        // A printable character is swallowed; keys with empty text, such as the arrows, and
        // control characters, such as Enter and Esc, reach the list.
        return !key->text().isEmpty() && key->text().at(0).unicode() >= 0x20;
    }

private:
    QComboBox* combo_;
    QAbstractItemDelegate* delegate_;
};

// The editor of a drop-down column: the list opens at once; only a chosen row reaches the cell.
class DropDownDelegate : public QStyledItemDelegate {
public:
    DropDownDelegate(GridDropDown* dropDown, DataGrid* grid)
        : QStyledItemDelegate(grid), dropDown_(dropDown), grid_(grid)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("GridDropDownEditor"));
        combo->setAccessibleName(grid_->ColumnCaption(index.column()));
        auto* view = new QTableView(combo);
        view->verticalHeader()->setVisible(false);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        combo->setModel(dropDown_->Model());
        combo->setView(view);
        // The first column fits its contents, the second is 560 pixels, and the popup is at least
        // as wide as all columns plus 24 pixels.
        view->resizeColumnToContents(0);
        view->setColumnWidth(1, 560);
        view->setMinimumWidth(view->horizontalHeader()->length() + 24);
        auto* keys = new ListKeys(combo, const_cast<DropDownDelegate*>(this));
        combo->installEventFilter(keys);
        view->installEventFilter(keys);
        const int row = index.row();
        QPointer<QComboBox> guard(combo);
        // Connected to activated, which a user's choice emits, so setEditorData's setCurrentIndex
        // writes nothing. The row is the cell's row at the time the editor opened.
        QObject::connect(combo, &QComboBox::activated, grid_, [this, guard, row](int position) {
            if (!guard)
                return;
            QWidget* editor = guard.data();
            // The editor goes first, so the cell's new text is not written over by it.
            emit const_cast<DropDownDelegate*>(this)->closeEditor(editor, QAbstractItemDelegate::NoHint);
            dropDown_->Choose(grid_, row, position);
        });
        // The popup opens on the next pass of the event loop, once the view has placed the editor;
        // the guard covers an editor closed before then.
        QTimer::singleShot(0, combo, [guard] {
            if (guard)
                guard->showPopup();
        });
        return combo;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* combo = static_cast<QComboBox*>(editor);
        const QString text = index.data().toString();
        // The cell's text is looked up in the data column; the first match becomes current, and no
        // match leaves no current row (-1).
        int current = -1;
        for (int row = 0; row < dropDown_->Rows(); ++row) {
            if (dropDown_->CellText(row, dropDown_->DataColumn()) == text) {
                current = row;
                break;
            }
        }
        combo->setCurrentIndex(current);
    }

    GridDropDown* Owner() const { return dropDown_; }

    // Leaving the list without choosing changes nothing.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

private:
    GridDropDown* dropDown_;
    DataGrid* grid_;
};

} // namespace

GridDropDown::GridDropDown(QObject* parent) : QObject(parent), model_(new QStandardItemModel(this)) {}

void GridDropDown::SetColumns(const QStringList& captions)
{
    model_->setColumnCount(static_cast<int>(captions.size()));
    model_->setHorizontalHeaderLabels(captions);
}

void GridDropDown::AddItem(const QString& tabDelimitedRow)
{
    const QStringList fields = tabDelimitedRow.split(QLatin1Char('\t'));
    QList<QStandardItem*> items;
    // Missing fields leave empty cells and extra ones are dropped: with three columns, "A\tB"
    // gives "A", "B", "" and "A\tB\tC\tD" loses "D".
    for (int col = 0; col < model_->columnCount(); ++col)
        items.append(new QStandardItem(col < fields.size() ? fields.at(col) : QString()));
    model_->appendRow(items);
}

void GridDropDown::RemoveAll()
{
    model_->removeRows(0, model_->rowCount());
}

int GridDropDown::Rows() const
{
    return model_->rowCount();
}

QString GridDropDown::CellText(int row, int col) const
{
    const QStandardItem* cell = model_->item(row, col);
    // A row or column outside the model has no item and reads as empty text.
    return cell ? cell->text() : QString();
}

void GridDropDown::AttachTo(DataGrid* grid, int col)
{
    // The delegate is parented to the grid, so it lives as long as that grid.
    grid->setItemDelegateForColumn(col, new DropDownDelegate(this, grid));
    grid->SetListColumn(col);
}

bool GridDropDown::Choose(DataGrid* grid, int row, int position)
{
    // Out-of-range positions or rows are refused before anything changes.
    if (!grid || position < 0 || position >= Rows() || row < 0 || row >= grid->Rows())
        return false;
    int col = -1;
    // The column is the one whose delegate belongs to this list; if several columns of the grid
    // use it, the last one wins. dynamic_cast is used as the delegate class has no Q_OBJECT.
    for (int c = 0; c < grid->Cols(); ++c)
        if (auto* delegate = dynamic_cast<DropDownDelegate*>(grid->itemDelegateForColumn(c));
            delegate && delegate->Owner() == this)
            col = c;
    if (col < 0)
        return false;
    // The cell becomes current first, so the edit goes through the grid as a user's edit of that
    // cell.
    grid->setCurrentCell(row, col);
    // When the grid's update is cancelled, CloseUp is not emitted.
    if (!grid->EditCell(row, col, CellText(position, dataColumn_)))
        return false;
    emit CloseUp(grid, position);
    return true;
}
