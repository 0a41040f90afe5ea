#include "platform/DataGrid.h"

#include "platform/Keyboard.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QChildEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Sends a user's edit through the grid's update events before it is stored.
class UpdateDelegate : public QStyledItemDelegate {
public:
    explicit UpdateDelegate(DataGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line)
            return;
        const bool typing = editor->window()->focusWidget() == editor;
        grid_->EditCell(index.row(), index.column(), line->text());
        // A check may have shown a modal message, and the window becomes active again
        // only after the editor is gone: the keyboard must come back to the grid, not
        // to the first widget of the window.
        if (typing && !editor->hasFocus())
            grid_->setFocus(Qt::OtherFocusReason);
    }

private:
    DataGrid* grid_;
};

} // namespace

DataGrid::DataGrid(QWidget* parent) : QTableWidget(parent)
{
    setItemDelegate(new UpdateDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setStretchLastSection(false);
    AddStyleSet(QStringLiteral("Missing"), QColor(Qt::yellow), QColor(Qt::red));
    AddStyleSet(QStringLiteral("Parameter"), QColor(Qt::white), QColor(128, 128, 128));
    // Cell editors are watched for the step keys, which the delegate would take for Tab.
    viewport()->installEventFilter(this);
}

void DataGrid::SetColumns(const QStringList& captions)
{
    setColumnCount(static_cast<int>(captions.size()));
    setHorizontalHeaderLabels(captions);
    lockedColumns_ = QList<bool>(captions.size(), false);
}

void DataGrid::SetColumnCaption(int col, const QString& caption)
{
    auto* header = horizontalHeaderItem(col);
    if (!header) {
        header = new QTableWidgetItem;
        setHorizontalHeaderItem(col, header);
    }
    header->setText(caption);
}

QString DataGrid::ColumnCaption(int col) const
{
    const auto* header = horizontalHeaderItem(col);
    return header ? header->text() : QString();
}

void DataGrid::SetColumnWidthTwips(int col, int twips)
{
    setColumnWidth(col, Twips::ToPixels(twips));
}

void DataGrid::WidenColumnToContents(int col, int limit)
{
    if (col < 0 || col >= columnCount())
        return;
    int needed = ColumnContentsWidth(col);
    if (limit >= 0)
        needed = std::min(needed, limit);
    if (needed > columnWidth(col))
        setColumnWidth(col, needed);
}

int DataGrid::ColumnContentsWidth(int col) const
{
    return std::max(sizeHintForColumn(col), horizontalHeader()->sectionSizeHint(col));
}

void DataGrid::SetColumnLocked(int col, bool locked)
{
    if (col < 0 || col >= columnCount())
        return;
    while (lockedColumns_.size() < columnCount())
        lockedColumns_.append(false);
    lockedColumns_[col] = locked;
    for (int row = 0; row < rowCount(); ++row) {
        QTableWidgetItem* cell = ItemAt(row, col);
        cell->setFlags(locked ? cell->flags() & ~Qt::ItemIsEditable : cell->flags() | Qt::ItemIsEditable);
    }
}

bool DataGrid::ColumnLocked(int col) const
{
    return col >= 0 && col < lockedColumns_.size() && lockedColumns_.at(col);
}

void DataGrid::SetColumnAlignment(int col, Qt::Alignment alignment)
{
    columnAlignments_.insert(col, alignment);
}

QTableWidgetItem* DataGrid::NewCell(int col, const QString& text) const
{
    auto* cell = new QTableWidgetItem(text);
    if (ColumnLocked(col))
        cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
    if (const auto alignment = columnAlignments_.constFind(col); alignment != columnAlignments_.constEnd())
        cell->setTextAlignment(*alignment);
    return cell;
}

QTableWidgetItem* DataGrid::ItemAt(int row, int col)
{
    QTableWidgetItem* cell = item(row, col);
    if (!cell) {
        cell = NewCell(col, QString());
        setItem(row, col, cell);
    }
    return cell;
}

void DataGrid::AddItem(const QString& tabDelimitedRow)
{
    AddItems({tabDelimitedRow});
}

void DataGrid::AddItems(const QStringList& tabDelimitedRows)
{
    const int first = rowCount();
    setRowCount(first + static_cast<int>(tabDelimitedRows.size()));
    {
        // The insertion of the rows has told the views and the column fitting; a change per
        // cell of rows no one has drawn yet would only repeat it, ten thousand times.
        const QSignalBlocker quiet(model());
        for (int i = 0; i < tabDelimitedRows.size(); ++i) {
            const QStringList fields = tabDelimitedRows.at(i).split('\t');
            for (int col = 0; col < columnCount(); ++col)
                setItem(first + i, col, NewCell(col, fields.value(col)));
        }
    }
    for (int i = 0; i < tabDelimitedRows.size(); ++i)
        emit RowLoaded(first + i);
}

void DataGrid::RemoveAll()
{
    setRowCount(0);
    cellStyles_.clear();
}

QString DataGrid::CellText(int row, int col) const
{
    const QTableWidgetItem* cell = item(row, col);
    return cell ? cell->text() : QString();
}

void DataGrid::SetCellText(int row, int col, const QString& text)
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        return;
    ItemAt(row, col)->setText(text);
}

void DataGrid::SetRecordSelectors(bool shown)
{
    QHeaderView* selectors = verticalHeader();
    selectors->setVisible(shown);
    setSelectionMode(shown ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    if (!shown)
        return;
    // A narrow blank button per row, without the row numbers a header shows.
    selectors->setSectionResizeMode(QHeaderView::Fixed);
    selectors->setFixedWidth(Twips::ToPixels(240));
    const auto blankHeaders = [this](const QModelIndex&, int first, int last) {
        for (int row = first; row <= last; ++row)
            setVerticalHeaderItem(row, new QTableWidgetItem(QString()));
    };
    blankHeaders({}, 0, rowCount() - 1);
    connect(model(), &QAbstractItemModel::rowsInserted, this, blankHeaders);
}

QList<int> DataGrid::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void DataGrid::AddStyleSet(const QString& name, const QColor& foreground, const QColor& background)
{
    styleSets_.insert(name, {foreground, background});
}

void DataGrid::SetCellStyle(int row, int col, const QString& styleSet)
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        return;
    QTableWidgetItem* cell = ItemAt(row, col);
    {
        // A change of colours must not reach an editor open on the cell: the view would
        // put the stored text back into it and lose what the user is typing.
        const QSignalBlocker quiet(model());
        if (styleSet.isEmpty() || !styleSets_.contains(styleSet)) {
            cell->setData(Qt::ForegroundRole, QVariant());
            cell->setData(Qt::BackgroundRole, QVariant());
            cellStyles_.remove({row, col});
        } else {
            const auto& colours = styleSets_.value(styleSet);
            cell->setForeground(colours.first);
            cell->setBackground(colours.second);
            cellStyles_.insert({row, col}, styleSet);
        }
    }
    // Finding the cell's rectangle lays the grid out anew, once per cell while rows are coming
    // in: the cells are found and repainted on the next turn of the event loop, all at once.
    if (restyled_.isEmpty() && !restyledMany_)
        QMetaObject::invokeMethod(this, &DataGrid::RepaintRestyled, Qt::QueuedConnection);
    constexpr qsizetype kRestyledCells = 64;
    if (restyled_.size() < kRestyledCells)
        restyled_.append({row, col});
    else
        restyledMany_ = true;
}

void DataGrid::RepaintRestyled()
{
    // A hidden grid ignores it.
    if (restyledMany_)
        viewport()->update();
    else
        for (const auto& [row, col] : std::as_const(restyled_))
            viewport()->update(visualRect(model()->index(row, col)));
    restyled_.clear();
    restyledMany_ = false;
}

QString DataGrid::CellStyle(int row, int col) const
{
    return cellStyles_.value({row, col});
}

bool DataGrid::EditCell(int row, int col, const QString& text)
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        return false;
    const QString old = CellText(row, col);
    bool cancel = false;
    emit BeforeUpdate(row, col, old, text, &cancel);
    editRefused_ = cancel;
    if (cancel)
        return false;
    ItemAt(row, col)->setText(text);
    emit AfterUpdate(row, col);
    return true;
}

bool DataGrid::IsEditableCell(int row, int col) const
{
    if (isRowHidden(row) || isColumnHidden(col) || ColumnLocked(col))
        return false;
    const QTableWidgetItem* cell = item(row, col);
    return !cell || (cell->flags() & Qt::ItemIsEditable);
}

QModelIndex DataGrid::NextEditableCell(int row, int col, int step) const
{
    const int cols = columnCount();
    // Cells in reading order, up to either end of the grid.
    const int total = rowCount() * cols;
    for (int cell = row * cols + col + step; cell >= 0 && cell < total; cell += step)
        if (IsEditableCell(cell / cols, cell % cols))
            return model()->index(cell / cols, cell % cols);
    return {};
}

QModelIndex DataGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if (cursorAction != MoveNext && cursorAction != MovePrevious)
        return QTableWidget::moveCursor(cursorAction, modifiers);
    // No cell for Ctrl+Tab: it leaves the grid wherever the current cell is.
    if (modifiers & Qt::ControlModifier)
        return {};
    const QModelIndex current = currentIndex();
    // With no current cell yet the grid asks for its first cell.
    if (rowCount() == 0 || columnCount() == 0 || !current.isValid())
        return QTableWidget::moveCursor(cursorAction, modifiers);
    return NextEditableCell(current.row(), current.column(), cursorAction == MoveNext ? 1 : -1);
}

void DataGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    const bool tab = hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem;
    const QModelIndex current = currentIndex();
    const int step = hint == QAbstractItemDelegate::EditNextItem ? 1 : -1;
    if (!tab || !current.isValid() || NextEditableCell(current.row(), current.column(), step).isValid()) {
        QTableWidget::closeEditor(editor, hint);
        return;
    }
    const bool refused = editRefused_;
    editRefused_ = false;
    QTableWidget::closeEditor(editor, QAbstractItemDelegate::NoHint);
    // A refused value keeps the user on its cell; otherwise Tab goes on past the grid.
    if (!refused && hasFocus())
        QAbstractScrollArea::focusNextPrevChild(step > 0);
}

void DataGrid::keyPressEvent(QKeyEvent* event)
{
    // A Tab with no cell to go to is not typed into the current cell either.
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    const bool back = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
    if (Keyboard::IsStepKey(event) ||
        (tab && (!tabKeyNavigation() || !moveCursor(back ? MovePrevious : MoveNext, event->modifiers()).isValid()))) {
        event->ignore();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void DataGrid::focusInEvent(QFocusEvent* event)
{
    const bool hadCurrent = currentIndex().isValid();
    QTableWidget::focusInEvent(event);
    const bool tab = event->reason() == Qt::TabFocusReason;
    const bool backtab = event->reason() == Qt::BacktabFocusReason;
    if ((!tab && !backtab) || !tabKeyNavigation() || rowCount() == 0 || columnCount() == 0)
        return;
    const QModelIndex current = currentIndex();
    if (hadCurrent && current.isValid() && IsEditableCell(current.row(), current.column()))
        return;
    QModelIndex target;
    if (hadCurrent && current.isValid())
        target = NextEditableCell(current.row(), current.column(), backtab ? -1 : 1);
    else if (backtab)
        target = NextEditableCell(rowCount(), 0, -1);
    else
        target = NextEditableCell(0, -1, 1);
    if (!target.isValid() && hadCurrent && current.isValid())
        target = NextEditableCell(current.row(), current.column(), backtab ? 1 : -1);
    if (target.isValid())
        setCurrentCell(target.row(), target.column());
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport() && event->type() == QEvent::ChildPolished) {
        // Polished after the view gave the editor its delegate's filter: this one comes first.
        if (auto* editor = qobject_cast<QLineEdit*>(static_cast<QChildEvent*>(event)->child()))
            editor->installEventFilter(this);
    } else if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched) &&
               Keyboard::IsStepKey(static_cast<QKeyEvent*>(event))) {
        // The edit ends as leaving the cell ends it; the key then goes where it would from the grid.
        const auto* key = static_cast<QKeyEvent*>(event);
        QKeyEvent again(key->type(), key->key(), key->modifiers(), key->text());
        CommitPendingEdit();
        QCoreApplication::sendEvent(this, &again);
        return true;
    }
    return QTableWidget::eventFilter(watched, event);
}

void DataGrid::CommitPendingEdit()
{
    // An open editor is a visible line edit on the grid's viewport.
    const auto editors = viewport()->findChildren<QLineEdit*>();
    for (QLineEdit* editor : editors) {
        if (editor->isHidden())
            continue;
        emit itemDelegate()->commitData(editor);
        emit itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void DataGrid::CommitAllPendingEdits()
{
    const auto widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets)
        if (auto* grid = qobject_cast<DataGrid*>(widget))
            grid->CommitPendingEdit();
}
