#include "platform/DataGrid.h"

#include "platform/Keyboard.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QChildEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include <algorithm>
#include <utility>

class DataGrid::TextCell : public QStyledItemDelegate {
public:
    explicit TextCell(DataGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            grid_->StoreEdit(line, index);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // The message of a check taking the keyboard ends no edit: the edit being checked
        // waits for the answer, and is neither stored twice nor closed under the check.
        if (event->type() == QEvent::FocusOut && grid_->CheckRunning())
            return true;
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    DataGrid* grid_;
};

DataGrid::DataGrid(QWidget* parent) : QTableWidget(parent)
{
    setItemDelegate(new TextCell(this));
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

DataGrid::~DataGrid()
{
    // An editor still open goes with the viewport, once this is no longer a grid: the cells'
    // checks must not hear of it losing the keyboard then.
    QList<QAbstractItemDelegate*> cells{itemDelegate()};
    for (int col = 0; col < columnCount(); ++col)
        if (QAbstractItemDelegate* cell = itemDelegateForColumn(col))
            cells.append(cell);
    for (QWidget* editor : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        for (QAbstractItemDelegate* cell : std::as_const(cells))
            editor->removeEventFilter(cell);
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
    if (checkedCell_.isValid() && checkedCell_.row() == row && checkedCell_.column() == col)
        checkWroteCell_ = true;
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
    editRefused_ = false;
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        return false;
    // As the number cell ends an edit: a text its rule refuses reaches nothing.
    if (const auto refusal = NumberRefusal(row, col, text)) {
        refusal->Show();
        editRefused_ = true;
        return false;
    }
    return UpdateCell(row, col, text);
}

bool DataGrid::UpdateCell(int row, int col, const QString& text)
{
    const QString old = CellText(row, col);
    bool cancel = false;
    // A check may edit another cell on its way; this one's record comes back after it.
    const QPersistentModelIndex outerCell = std::exchange(checkedCell_, model()->index(row, col));
    const bool outerWrote = std::exchange(checkWroteCell_, false);
    emit BeforeUpdate(row, col, old, text, &cancel);
    editRefused_ = cancel && text != old && !checkWroteCell_;
    checkedCell_ = outerCell;
    checkWroteCell_ = outerWrote;
    if (cancel)
        return false;
    ItemAt(row, col)->setText(text);
    emit AfterUpdate(row, col);
    return true;
}

void DataGrid::StoreEdit(QLineEdit* editor, const QModelIndex& index)
{
    const QPointer<QLineEdit> line = editor;
    const bool typing = editor->window()->focusWidget() == editor;
    const QString text = editor->text();
    editRefused_ = false;
    if (!UpdateCell(index.row(), index.column(), text) && editRefused_)
        EditRefusedAtEnd(index, text);
    // A check may have shown a modal message, and the window becomes active again only after
    // the editor is gone: the keyboard must come back to the grid, not to the first widget of
    // the window.
    if (typing && (!line || !line->hasFocus()))
        setFocus(Qt::OtherFocusReason);
}

void DataGrid::EditRefusedAtEnd(const QModelIndex& index, const QString& text)
{
    editRefused_ = true;
    if (!committing_)
        KeepEditingCell(index.row(), index.column(), text);
}

void DataGrid::SetNumberColumn(int col, NumberRule rule)
{
    setItemDelegateForColumn(col, new NumberCell(this, std::move(rule)));
}

std::optional<NumberRule::Refusal> DataGrid::NumberRefusal(int row, int col, const QString& text) const
{
    const auto* cell = qobject_cast<const NumberCell*>(itemDelegateForColumn(col));
    return cell ? cell->Refusal(row, text) : std::nullopt;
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
    // Esc gives a refused entry up: its cell is not opened again.
    if (hint == QAbstractItemDelegate::RevertModelCache)
        keptCell_ = QPersistentModelIndex();
    // The cell keeps the keyboard (KeepEditingCell): the key that ended the edit goes nowhere,
    // and the cell opens again at once, before another key arrives. A lost focus or a move
    // elsewhere is answered once it has finished.
    if (keptCell_.isValid()) {
        QTableWidget::closeEditor(editor, QAbstractItemDelegate::NoHint);
        if (hint != QAbstractItemDelegate::NoHint && currentIndex() == keptCell_)
            OpenKeptEdit();
        return;
    }
    if (hint != QAbstractItemDelegate::EditNextItem && hint != QAbstractItemDelegate::EditPreviousItem) {
        QTableWidget::closeEditor(editor, hint);
        return;
    }
    // The window's keyboard is in the grid, also while the window is not the active one.
    const QWidget* focus = window()->focusWidget();
    const bool typing = focus && (focus == editor || focus == this);
    QTableWidget::closeEditor(editor, QAbstractItemDelegate::NoHint);
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    const int step = hint == QAbstractItemDelegate::EditNextItem ? 1 : -1;
    const QModelIndex next = NextEditableCell(current.row(), current.column(), step);
    if (!next.isValid()) {
        // Past the last editable cell (or the first) Tab goes on past the grid, from the grid:
        // the window's focus may have gone with the editor.
        if (typing) {
            setFocus(Qt::OtherFocusReason);
            QAbstractScrollArea::focusNextPrevChild(step > 0);
        }
        return;
    }
    MoveCurrentTo(next);
    // A check of the cell left may have refused it and sent the cursor back.
    if (keptCell_.isValid())
        OpenKeptEdit();
    else if (currentIndex() == next && !listColumns_.contains(next.column()))
        edit(next);
}

void DataGrid::MoveCurrentTo(const QModelIndex& index)
{
    // As the view moves for Tab: the cell alone is selected, whatever keys are held.
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::NoUpdate;
    if (selectionMode() != NoSelection) {
        flags = QItemSelectionModel::ClearAndSelect;
        if (selectionBehavior() == SelectRows)
            flags |= QItemSelectionModel::Rows;
        else if (selectionBehavior() == SelectColumns)
            flags |= QItemSelectionModel::Columns;
    }
    selectionModel()->setCurrentIndex(index, flags);
}

void DataGrid::KeepEditingCell(int row, int col, const std::optional<QString>& text)
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        return;
    keptCell_ = model()->index(row, col);
    keptText_ = text;
    // After the view has closed the edit under way, which may be what is running now.
    QMetaObject::invokeMethod(this, &DataGrid::OpenKeptEdit, Qt::QueuedConnection);
}

void DataGrid::OpenKeptEdit()
{
    const QPersistentModelIndex cell = std::exchange(keptCell_, QPersistentModelIndex());
    const std::optional<QString> text = std::exchange(keptText_, std::nullopt);
    // A row removed since, or a page closed or hidden meanwhile, leaves nothing to return to.
    if (!cell.isValid() || !isVisible())
        return;
    if (currentIndex() != cell)
        MoveCurrentTo(cell);
    QLineEdit* editor = OpenLineEditor();
    if (!editor && currentIndex() == cell) {
        edit(cell);
        editor = OpenLineEditor();
    }
    if (!editor)
        return;
    if (text) {
        editor->setText(*text);
        // What the user typed, not what the cell holds: leaving the cell checks it again.
        editor->setModified(true);
    }
    editor->selectAll();
    editor->setFocus(Qt::OtherFocusReason);
}

QLineEdit* DataGrid::OpenLineEditor() const
{
    const auto editors = viewport()->findChildren<QLineEdit*>();
    for (QLineEdit* editor : editors)
        if (!editor->isHidden())
            return editor;
    return nullptr;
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
        // A refused entry keeps the keyboard in its cell.
        if (CommitPendingEdit())
            QCoreApplication::sendEvent(this, &again);
        return true;
    }
    return QTableWidget::eventFilter(watched, event);
}

bool DataGrid::CommitPendingEdit()
{
    bool accepted = true;
    const bool outer = std::exchange(committing_, true);
    // An open editor is a visible line edit on the grid's viewport. Editors closed before go
    // while a check's message is up, so each is held by a guard.
    QList<QPointer<QLineEdit>> editors;
    for (QLineEdit* editor : viewport()->findChildren<QLineEdit*>())
        editors.append(editor);
    for (const QPointer<QLineEdit>& editor : std::as_const(editors)) {
        if (!editor || editor->isHidden())
            continue;
        editRefused_ = false;
        emit itemDelegate()->commitData(editor);
        // A refused entry stays in its editor, with the keyboard, to be corrected or given up.
        if (editRefused_)
            accepted = false;
        else if (editor)
            emit itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    committing_ = outer;
    return accepted;
}

bool DataGrid::CommitAllPendingEdits()
{
    QList<QPointer<DataGrid>> grids;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* grid = qobject_cast<DataGrid*>(widget))
            grids.append(grid);
    // A check's message may close a page, and its grids with it.
    bool accepted = true;
    for (const QPointer<DataGrid>& grid : std::as_const(grids))
        if (grid && !grid->CommitPendingEdit())
            accepted = false;
    return accepted;
}
