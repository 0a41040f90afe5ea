#include "platform/GridFit.h"

#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QPointer>
#include <QRegularExpression>
#include <QStyle>
#include <QTableView>
#include <QTextLayout>

#include <algorithm>

namespace GridFit {

namespace {

// Lines the style draws around a cell's or a caption's text, beyond its margins.
constexpr int kGridLine = 2;

QFont CaptionFont(const QTableView* grid)
{
    // The caption of the current column is drawn bold.
    QFont font = grid->horizontalHeader()->font();
    font.setBold(true);
    return font;
}

int HeaderMargin(const QTableView* grid)
{
    return grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, grid->horizontalHeader());
}

// What a grid's columns need: each shown column's caption (its longest word) and each of
// its cells on one line; 0 for a hidden column, an empty cell or no caption.
struct Measures {
    QList<int> captions;
    QList<QList<int>> cells;  // by column, then row
    QList<int> words;         // by column: its longest word, caption or cell (wrapping columns only)

    int Need(int col) const
    {
        int need = captions.at(col);
        for (const int cell : cells.at(col))
            need = std::max(need, cell);
        return need;
    }
    QList<int> Needs() const
    {
        QList<int> needs(captions.size(), 0);
        for (qsizetype col = 0; col < needs.size(); ++col)
            needs[col] = Need(static_cast<int>(col));
        return needs;
    }
};

// Measures a grid's cells; rows repeat their texts (a constituent's name on each of its
// standards), and each distinct text of the grid's font is measured once.
class CellMeasure {
public:
    explicit CellMeasure(const QTableView* grid)
        : margin_(grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1),
          metrics_(grid->font())
    {
    }

    int Need(const QModelIndex& index)
    {
        const QString text = index.data().toString();
        if (text.isEmpty())
            return 0;
        const QVariant font = index.data(Qt::FontRole);
        int width = 0;
        if (font.isValid()) {
            width = QFontMetrics(font.value<QFont>()).horizontalAdvance(text);
        } else {
            auto known = measured_.constFind(text);
            if (known == measured_.constEnd())
                known = measured_.insert(text, metrics_.horizontalAdvance(text));
            width = *known;
        }
        return width + 2 * margin_ + kGridLine;
    }

private:
    const int margin_;
    const QFontMetrics metrics_;
    QHash<QString, int> measured_;
};

// The longest word of a column's cells, with the cell's margins.
int LongestCellWord(const QTableView* grid, int col)
{
    static const QRegularExpression breaks(QStringLiteral("\\s+|(?<=-)"));
    const QAbstractItemModel* model = grid->model();
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    int longest = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, col);
        const QVariant font = index.data(Qt::FontRole);
        const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : grid->font());
        // The text engine breaks at blanks and after hyphens.
        for (const QString& word : index.data().toString().split(breaks, Qt::SkipEmptyParts))
            longest = std::max(longest, metrics.horizontalAdvance(word) + 2 * margin + kGridLine);
    }
    return longest;
}

Measures Measure(const QTableView* grid, const QList<int>& wrapping = {})
{
    const QAbstractItemModel* model = grid->model();
    Measures measures;
    const int columns = model ? model->columnCount() : 0;
    measures.captions.fill(0, columns);
    measures.cells.resize(columns);
    if (!model)
        return measures;
    const int headerMargin = HeaderMargin(grid);
    const QFontMetrics captionMetrics(CaptionFont(grid));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const bool captionsShown = !grid->horizontalHeader()->isHidden();
    for (int col = 0; col < columns; ++col) {
        if (grid->isColumnHidden(col))
            continue;
        if (captionsShown) {
            const QString caption = model->headerData(col, Qt::Horizontal).toString();
            int room = 0;
            for (const QString& word : caption.split(blanks, Qt::SkipEmptyParts))
                room = std::max(room, captionMetrics.horizontalAdvance(word));
            // Wider than its longest word where the caption would break inside a word there
            // ("Ka (/mol/" over "yr)"), bold or plain.
            const int oneLine = captionMetrics.horizontalAdvance(caption);
            while (room > 0 && room < oneLine &&
                   !(BreaksAtBlanks(CaptionFont(grid), caption, room) &&
                     BreaksAtBlanks(grid->horizontalHeader()->font(), caption, room)))
                ++room;
            if (room > 0)
                measures.captions[col] = room + 2 * headerMargin + kGridLine;
        }
        CellMeasure cells(grid);
        QList<int>& column = measures.cells[col];
        column.reserve(model->rowCount());
        for (int row = 0; row < model->rowCount(); ++row)
            column.append(cells.Need(model->index(row, col)));
    }
    measures.words.fill(0, columns);
    for (const int col : wrapping)
        if (col >= 0 && col < columns && !grid->isColumnHidden(col))
            measures.words[col] = std::max(measures.captions.at(col), LongestCellWord(grid, col));
    return measures;
}

// The width each column needs to show its caption's longest word and its widest cell on
// one line; 0 for a hidden column.
QList<int> MeasureNeeds(const QTableView* grid)
{
    return Measure(grid).Needs();
}

// Widths of at least the needs that fill the view: the spare room goes by the weights,
// a column whose share would fall below its need keeps its need.
QList<int> ShareWidth(const QList<int>& needs, const QList<int>& weights, const QList<int>& shown, int available)
{
    QList<int> widths = needs;
    int total = 0;
    for (const int col : shown)
        total += needs.at(col);
    if (total >= available || shown.isEmpty())
        return widths;
    if (weights.isEmpty()) {
        const int spare = available - total;
        for (qsizetype i = 0; i < shown.size(); ++i)
            widths[shown.at(i)] += spare / static_cast<int>(shown.size());
    } else {
        QList<int> open = shown;
        int room = available;
        bool settled = false;
        while (!settled && !open.isEmpty()) {
            settled = true;
            qint64 weightSum = 0;
            for (const int col : open)
                weightSum += std::max(weights.value(col), 1);
            for (qsizetype i = 0; i < open.size(); ++i) {
                const int col = open.at(i);
                const int share = static_cast<int>(room * std::max(weights.value(col), 1) / weightSum);
                if (share < needs.at(col)) {
                    room -= needs.at(col);
                    open.removeAt(i);
                    settled = false;
                    break;
                }
            }
            if (settled)
                for (const int col : open)
                    widths[col] = static_cast<int>(room * std::max(weights.value(col), 1) / weightSum);
        }
    }
    // The last column takes what rounding left, so the columns end at the view's edge.
    int used = 0;
    for (const int col : shown)
        used += widths.at(col);
    widths[shown.last()] += available - used;
    return widths;
}

// Narrows the wrapping columns of a grid too narrow for its columns on one line, each
// towards its longest word, in proportion to what it can give, until the columns fit.
void NarrowWrapping(QList<int>& widths, const QList<int>& words, const QList<int>& wrapping, int available,
                    const QList<int>& shown)
{
    int total = 0;
    for (const int col : shown)
        total += widths.at(col);
    int excess = total - available;
    int slack = 0;
    for (const int col : wrapping)
        if (shown.contains(col))
            slack += std::max(widths.at(col) - words.value(col), 0);
    if (excess <= 0 || slack <= 0)
        return;
    const int taken = std::min(excess, slack);
    int given = 0;
    for (const int col : wrapping) {
        if (!shown.contains(col))
            continue;
        const int can = std::max(widths.at(col) - words.value(col), 0);
        const int give = std::min(can, static_cast<int>((static_cast<qint64>(taken) * can + slack - 1) / slack));
        const int share = std::min(give, taken - given);
        widths[col] -= share;
        given += share;
    }
}

} // namespace

bool BreaksAtBlanks(const QFont& font, const QString& caption, int width)
{
    QTextLayout layout(caption, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    bool blanks = true;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        const int end = line.textStart() + line.textLength();
        if (end >= caption.size())
            continue;
        if (!caption.at(end - 1).isSpace() && !caption.at(end).isSpace())
            blanks = false;
        // A unit in parentheses reads whole: "(standard" over "units)" splits it.
        if (caption.lastIndexOf(QLatin1Char('('), end - 1) > caption.lastIndexOf(QLatin1Char(')'), end - 1))
            blanks = false;
    }
    layout.endLayout();
    return blanks;
}

namespace {

// Widens the columns whose captions would break inside a word until they break at blanks,
// taking the room from the columns with the most to spare beyond their needs. A caption
// shows bold in the current column and plain in the others: both must break well.
void KeepCaptionWordsWhole(const QTableView* grid, QList<int>& widths, const QList<int>& needs,
                           const QList<int>& shown)
{
    const QFont bold = CaptionFont(grid);
    const QFont plain = grid->horizontalHeader()->font();
    const auto breaksWell = [&](const QString& caption, int room) {
        return BreaksAtBlanks(bold, caption, room) && BreaksAtBlanks(plain, caption, room);
    };
    const int margins = 2 * HeaderMargin(grid);
    // A column whose caption was mended gives nothing back to a later one.
    QList<int> mended;
    for (const int col : shown) {
        const QString caption = grid->model()->headerData(col, Qt::Horizontal).toString();
        const int room = widths.at(col) - margins;
        if (room <= 0 || breaksWell(caption, room))
            continue;
        mended.append(col);
        // Narrower first ("Ka" over "(/mol/yr)" rather than "Ka (/mol/" over "yr)"), as far
        // as the cells allow; the room freed goes to the column after it, or before it.
        int narrower = room - 1;
        while (narrower + margins >= needs.at(col) && !breaksWell(caption, narrower))
            --narrower;
        if (narrower + margins >= needs.at(col)) {
            const qsizetype at = shown.indexOf(col);
            const int taker = at + 1 < shown.size() ? shown.at(at + 1) : shown.value(at - 1, col);
            widths[taker] += room - narrower;
            widths[col] -= room - narrower;
            continue;
        }
        const int oneLine = QFontMetrics(CaptionFont(grid)).horizontalAdvance(caption);
        int wanted = room + 1;
        while (wanted < oneLine + 8 && !breaksWell(caption, wanted))
            ++wanted;
        int extra = wanted - room;
        widths[col] += extra;
        QList<int> donors;
        for (const int donor : shown)
            if (!mended.contains(donor))
                donors.append(donor);
        std::sort(donors.begin(), donors.end(), [&](int a, int b) {
            return widths.at(a) - needs.at(a) > widths.at(b) - needs.at(b);
        });
        for (const int donor : donors) {
            const int given = std::min(extra, std::max(widths.at(donor) - needs.at(donor), 0));
            widths[donor] -= given;
            extra -= given;
        }
    }
}

class Fitter : public QObject {
public:
    Fitter(QTableView* grid, const QList<int>& weights) : QObject(grid), grid_(grid), weights_(weights)
    {
        setObjectName(QStringLiteral("GridFitter"));
        QHeaderView* header = grid->horizontalHeader();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::Interactive);
        header->setDefaultAlignment(Qt::Alignment::fromInt(header->defaultAlignment().toInt() | Qt::TextWordWrap));
        grid->viewport()->installEventFilter(this);
        Watch();
    }

    void SetWeights(const QList<int>& weights) { weights_ = weights; }
    void SetRowsInView(int rows) { rowsInView_ = rows; }
    void SetWrapping(const QList<int>& columns)
    {
        wrapping_ = columns;
        grid_->setWordWrap(true);
        Fit();
    }
    int RowsInView() const { return rowsInView_; }

    void Fit()
    {
        pending_ = false;
        changedCells_.clear();
        allChanged_ = false;
        measures_ = Measure(grid_, wrapping_);
        needs_ = measures_.Needs();
        Share();
    }

    void Share()
    {
        if (needs_.size() != grid_->model()->columnCount()) {
            measures_ = Measure(grid_, wrapping_);
            needs_ = measures_.Needs();
        }
        QList<int> shown;
        for (int col = 0; col < needs_.size(); ++col)
            if (!grid_->isColumnHidden(col))
                shown.append(col);
        const int available = grid_->viewport()->width();
        if (shown.isEmpty() || available <= 0)
            return;
        QList<int> widths = ShareWidth(needs_, weights_, shown, available);
        NarrowWrapping(widths, measures_.words, wrapping_, available, shown);
        KeepCaptionWordsWhole(grid_, widths, needs_, shown);
        // A caption widened to break at its blanks takes its room from the wrapping columns.
        NarrowWrapping(widths, measures_.words, wrapping_, available, shown);
        sharing_ = true;
        for (const int col : shown)
            if (grid_->columnWidth(col) != widths.at(col))
                grid_->setColumnWidth(col, widths.at(col));
        sharing_ = false;
        FitHeader(grid_);
        FitRows(widths, shown);
    }

    // Rows take the lines of their wrapped cells, and one line again once nothing wraps.
    void FitRows(const QList<int>& widths, const QList<int>& shown)
    {
        if (wrapping_.isEmpty())
            return;
        bool wrapped = false;
        for (const int col : shown)
            wrapped = wrapped || (wrapping_.contains(col) && widths.at(col) < needs_.at(col));
        if (!wrapped && !rowsWrapped_)
            return;
        rowsWrapped_ = wrapped;
        const int line = grid_->verticalHeader()->defaultSectionSize();
        for (int row = 0; row < grid_->model()->rowCount(); ++row)
            grid_->setRowHeight(row, wrapped ? std::max(line, static_cast<const QAbstractItemView*>(grid_)->sizeHintForRow(row)) : line);
    }

    const QList<int>& Needs()
    {
        if (pending_ || needs_.size() != grid_->model()->columnCount())
            Fit();
        return needs_;
    }

    // The grid changed: measure once the change is complete, on the next turn of the event loop.
    void Changed()
    {
        allChanged_ = true;
        Queue();
    }

    // Cells changed their texts: measure those cells alone, unless there are many.
    void CellsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
    {
        constexpr qsizetype kCells = 64;
        const qsizetype count = qsizetype(bottomRight.row() - topLeft.row() + 1) *
                                (bottomRight.column() - topLeft.column() + 1);
        if (allChanged_ || count <= 0 || changedCells_.size() + count > kCells) {
            Changed();
            return;
        }
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
            for (int col = topLeft.column(); col <= bottomRight.column(); ++col)
                changedCells_.append({row, col});
        Queue();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && !sharing_)
            Share();
        return QObject::eventFilter(watched, event);
    }

private:
    void Watch()
    {
        QAbstractItemModel* model = grid_->model();
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                    // A change of colours or alignment leaves the widths as they are.
                    if (roles.isEmpty() || roles.contains(Qt::DisplayRole) || roles.contains(Qt::EditRole) ||
                        roles.contains(Qt::FontRole))
                        CellsChanged(topLeft, bottomRight);
                });
        connect(model, &QAbstractItemModel::rowsInserted, this, &Fitter::Changed);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &Fitter::Changed);
        connect(model, &QAbstractItemModel::columnsInserted, this, &Fitter::Changed);
        connect(model, &QAbstractItemModel::columnsRemoved, this, &Fitter::Changed);
        connect(model, &QAbstractItemModel::modelReset, this, &Fitter::Changed);
        connect(model, &QAbstractItemModel::headerDataChanged, this, &Fitter::Changed);
        // Showing or hiding a column changes which columns share the width.
        connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int, int old, int now) {
            if (!sharing_ && (old == 0) != (now == 0))
                Changed();
        });
    }

    void Queue()
    {
        if (pending_)
            return;
        pending_ = true;
        QMetaObject::invokeMethod(
            this, [this] { if (pending_) allChanged_ ? Fit() : FitCells(); }, Qt::QueuedConnection);
    }

    // Measures the changed cells again; the other cells' measures still hold.
    void FitCells()
    {
        const QAbstractItemModel* model = grid_->model();
        if (measures_.cells.size() != model->columnCount()) {
            Fit();
            return;
        }
        pending_ = false;
        CellMeasure measure(grid_);
        QList<int> columns;
        for (const auto& [row, col] : std::as_const(changedCells_)) {
            QList<int>& cells = measures_.cells[col];
            if (grid_->isColumnHidden(col))
                continue;
            if (cells.size() != model->rowCount()) {
                Fit();
                return;
            }
            cells[row] = measure.Need(model->index(row, col));
            if (!columns.contains(col))
                columns.append(col);
        }
        changedCells_.clear();
        for (const int col : std::as_const(columns))
            needs_[col] = measures_.Need(col);
        Share();
    }

    QTableView* grid_;
    QList<int> weights_;
    Measures measures_;
    QList<int> needs_;
    QList<QPair<int, int>> changedCells_;
    bool allChanged_ = false;
    bool pending_ = false;
    bool sharing_ = false;
    int rowsInView_ = kRowsInView;
    QList<int> wrapping_;
    bool rowsWrapped_ = false;
};

Fitter* FitterOf(const QTableView* grid)
{
    return grid ? grid->findChild<Fitter*>(QStringLiteral("GridFitter"), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

void Attach(QTableView* grid, const QList<int>& weights)
{
    if (!grid)
        return;
    Fitter* fitter = FitterOf(grid);
    if (fitter)
        fitter->SetWeights(weights);
    else
        fitter = new Fitter(grid, weights);
    fitter->Fit();
}

void WrapWhenNarrow(QTableView* grid, const QList<int>& columns)
{
    if (Fitter* fitter = FitterOf(grid))
        fitter->SetWrapping(columns);
}

void SetRowsInView(QTableView* grid, int rows)
{
    if (Fitter* fitter = FitterOf(grid))
        fitter->SetRowsInView(rows);
}

bool IsAttached(const QTableView* grid)
{
    return FitterOf(grid) != nullptr;
}

void Fit(QTableView* grid)
{
    if (Fitter* fitter = FitterOf(grid))
        fitter->Fit();
}

void WidenToContents(QTableView* grid, int col)
{
    const QList<int> needs = MeasureNeeds(grid);
    if (col >= 0 && col < needs.size() && needs.at(col) > grid->columnWidth(col))
        grid->setColumnWidth(col, needs.at(col));
}

void FitHeader(QTableView* grid, int minLines)
{
    QHeaderView* header = grid->horizontalHeader();
    const QFontMetrics metrics(CaptionFont(grid));
    const int margin = HeaderMargin(grid);
    int height = metrics.lineSpacing() * std::max(minLines, 1);
    for (int col = 0; col < grid->model()->columnCount(); ++col) {
        if (grid->isColumnHidden(col))
            continue;
        const QString caption = grid->model()->headerData(col, Qt::Horizontal).toString();
        const QRect room(0, 0, std::max(grid->columnWidth(col) - 2 * margin, 1), 100000);
        height = std::max(height, metrics.boundingRect(room, Qt::TextWordWrap, caption).height());
    }
    header->setFixedHeight(height + 2 * margin + kGridLine);
}

QSize Shortfall(const QTableView* grid)
{
    Fitter* fitter = FitterOf(grid);
    if (!fitter || !grid->isVisible())
        return {};
    int total = 0;
    const QList<int>& needs = fitter->Needs();
    for (const int need : needs)
        total += need;
    int rows = 0;
    int rowsHeight = 0;
    for (int row = 0; row < grid->model()->rowCount() && rows < fitter->RowsInView(); ++row) {
        if (!grid->isRowHidden(row)) {
            ++rows;
            rowsHeight += grid->rowHeight(row);
        }
    }
    return {std::max(total - grid->viewport()->width(), 0), std::max(rowsHeight - grid->viewport()->height(), 0)};
}

} // namespace GridFit
