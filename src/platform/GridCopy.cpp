/*
 * Answers the copy shortcut on a grid by putting its selection on the clipboard, and builds that
 * text: one line of column titles, then one tab-separated line per selected row, each ending in a
 * newline. Enable installs a single event filter per grid; later calls only change the number of
 * title rows it passes to SelectionText. For example, with cells (2,1), (2,3) and (5,1) selected
 * and no title rows, the text is "T1\tT3\nA\tB\nC\t\n", where T1 and T3 are the header texts.
 */
#include "platform/GridCopy.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSet>
#include <QTableView>

#include <algorithm>

namespace GridCopy {

namespace {

// A cell's text on one line of the copy: its own tabs and line breaks would start new cells.
QString OneCell(const QString& text)
{
    // Tabs and line breaks become spaces and the ends are trimmed: "  12\t5 " gives "12 5".
    QString cell = text;
    cell.replace(QLatin1Char('\t'), QLatin1Char(' '));
    cell.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return cell.trimmed();
}

class CopyKey : public QObject {
public:
    CopyKey(QTableView* grid, int titleRows) : QObject(grid), grid_(grid), titleRows_(titleRows)
    {
        // The object name is how Enable finds this filter again instead of adding a second one.
        setObjectName(QStringLiteral("GridCopy"));
        grid->installEventFilter(this);
    }

    void SetTitleRows(int titleRows) { titleRows_ = titleRows; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Accepting ShortcutOverride keeps a window shortcut on the same keys from firing; the
        // clipboard is written only on the KeyPress that follows, so once per press.
        const bool override = event->type() == QEvent::ShortcutOverride;
        if (watched == grid_ && (override || event->type() == QEvent::KeyPress) &&
            static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
            // Claimed from any shortcut of the window, then handled here alone.
            event->accept();
            if (!override)
                QGuiApplication::clipboard()->setText(SelectionText(grid_, titleRows_));
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTableView* grid_;
    int titleRows_;
};

} // namespace

void Enable(QTableView* grid, int titleRows)
{
    if (!grid)
        return;
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The filter is parented to the grid, so a direct-child search is enough.
    if (auto* key = grid->findChild<CopyKey*>(QStringLiteral("GridCopy"), Qt::FindDirectChildrenOnly))
        key->SetTitleRows(titleRows);
    else
        new CopyKey(grid, titleRows);
}

QString SelectionText(const QTableView* grid, int titleRows)
{
    const QAbstractItemModel* model = grid->model();
    // Without a selection model the list is empty and the result is an empty string.
    const QModelIndexList selected = grid->selectionModel() ? grid->selectionModel()->selectedIndexes()
                                                            : QModelIndexList();
    QSet<int> rowSet;
    QSet<int> colSet;
    for (const QModelIndex& index : selected) {
        // Hidden rows and columns are left out even when selected.
        if (grid->isRowHidden(index.row()) || grid->isColumnHidden(index.column()))
            continue;
        rowSet.insert(index.row());
        colSet.insert(index.column());
    }
    // The sets drop duplicates; sorting by visual index puts rows and columns in screen order
    // after header sections were moved.
    QList<int> rows(rowSet.cbegin(), rowSet.cend());
    QList<int> cols(colSet.cbegin(), colSet.cend());
    if (rows.isEmpty())
        return QString();
    const QHeaderView* vertical = grid->verticalHeader();
    const QHeaderView* horizontal = grid->horizontalHeader();
    std::sort(rows.begin(), rows.end(),
              [vertical](int a, int b) { return vertical->visualIndex(a) < vertical->visualIndex(b); });
    std::sort(cols.begin(), cols.end(),
              [horizontal](int a, int b) { return horizontal->visualIndex(a) < horizontal->visualIndex(b); });

    QStringList lines;
    QStringList titles;
    for (const int col : cols) {
        QStringList parts;
        // With no title rows the header gives the title; otherwise the first titleRows rows are
        // joined: "Mean" over "(mm)" gives "Mean (mm)".
        if (titleRows == 0) {
            parts << model->headerData(col, Qt::Horizontal).toString();
        } else {
            for (int row = 0; row < titleRows && row < model->rowCount(); ++row)
                parts << model->index(row, col).data().toString();
        }
        titles << OneCell(parts.join(QLatin1Char(' ')));
    }
    lines << titles.join(QLatin1Char('\t'));
    for (const int row : rows) {
        // Title rows are on the first line already.
        if (row < titleRows)
            continue;
        QStringList cells;
        for (const int col : cols) {
            const QModelIndex index = model->index(row, col);
            // A cell inside the rows and columns taken but not itself selected stays empty,
            // keeping the columns aligned.
            cells << (grid->selectionModel()->isSelected(index) ? OneCell(index.data().toString()) : QString());
        }
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace GridCopy
