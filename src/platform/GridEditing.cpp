#include "platform/GridEditing.h"

#include "platform/DataGrid.h"

#include <QAbstractItemDelegate>
#include <QChildEvent>
#include <QKeyEvent>
#include <QLineEdit>

bool MarkEmptyCells(DataGrid* grid, int col)
{
    bool any = false;
    for (int row = 0; row < grid->Rows(); ++row) {
        if (grid->CellText(row, col).trimmed().isEmpty()) {
            grid->SetCellStyle(row, col, QStringLiteral("Missing"));
            any = true;
        }
    }
    return any;
}

bool FocusFirstMarkedCell(DataGrid* grid, int col)
{
    for (int row = 0; row < grid->Rows(); ++row) {
        if (grid->CellStyle(row, col) == QLatin1String("Missing")) {
            grid->setCurrentCell(row, col);
            grid->setFocus();
            return true;
        }
    }
    return false;
}

bool IsShortcut(const QKeyEvent* key)
{
    return key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

bool AcceptsSourceChar(QChar c)
{
    return c != QLatin1Char('\'') && c != QLatin1Char('"');
}

GridEditing::GridEditing(DataGrid* grid, CharRule accepts, EnterHandler onEnter)
    : QObject(grid), grid_(grid), viewport_(grid->viewport()), accepts_(std::move(accepts)),
      onEnter_(std::move(onEnter))
{
    grid_->installEventFilter(this);
    viewport_->installEventFilter(this);
    connect(grid_->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this](QWidget* editor) {
        if (editor == editor_)
            editor_ = nullptr;
    });
}

bool GridEditing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport_) {
        // Taken up once polished: the editor is complete then, and the view has added its
        // own filter already, so ours comes first and sees Enter before the view does.
        if (event->type() == QEvent::ChildPolished) {
            if (auto* editor = qobject_cast<QLineEdit*>(static_cast<QChildEvent*>(event)->child())) {
                editor_ = editor;
                editor->installEventFilter(this);
            }
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress && (watched == grid_ || watched == editor_))
        return FilterKey(watched, static_cast<QKeyEvent*>(event));
    return false;
}

bool GridEditing::FilterKey(QObject* watched, QKeyEvent* key)
{
    const int row = grid_->currentRow();
    const int col = grid_->currentColumn();
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Enter in an editor ends the edit, which the grid checks as it stores it.
        if (!onEnter_ || row < 0 || col < 0 || watched == editor_)
            return false;
        // The editor lets Enter through to the grid and the view stores the text only later,
        // as it checks it: the cell still holds the old one.
        if (editor_)
            return true;
        onEnter_(row, col, grid_->CellText(row, col));
        return true;
    }
    const QString text = key->text();
    if (text.isEmpty() || text.at(0).unicode() < 0x20 || col < 0 || IsShortcut(key))
        return false;
    return !accepts_(col, text.at(0));
}

std::optional<double> CellValue(const DataGrid* grid, int row, int col)
{
    const QTableWidgetItem* cell = grid->item(row, col);
    if (!cell)
        return std::nullopt;
    const QVariant value = cell->data(Qt::UserRole);
    if (!value.isValid())
        return std::nullopt;
    return value.toDouble();
}

void SetCellValue(DataGrid* grid, int row, int col, std::optional<double> value)
{
    if (row < 0 || row >= grid->Rows() || col < 0 || col >= grid->Cols())
        return;
    if (!grid->item(row, col))
        grid->SetCellText(row, col, grid->CellText(row, col));
    grid->item(row, col)->setData(Qt::UserRole, value ? QVariant(*value) : QVariant());
}
