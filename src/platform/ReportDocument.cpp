#include "platform/ReportDocument.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <array>

namespace Report {

namespace {

constexpr qreal kMarginX = 50;
constexpr qreal kContentTop = 66;
constexpr qreal kContentBottom = 792 - 48;
constexpr qreal kTitleBaseline = 36;
constexpr qreal kTitleRule = 44;
constexpr qreal kFooterBaseline = 792 - 26;
constexpr qreal kCellPadding = 2;
constexpr qreal kHeadingSpace = 8;

qreal ContentWidth()
{
    return PaperSize().width() - 2 * kMarginX;
}

struct Metrics {
    std::array<QFontMetricsF, FontRoleCount> fonts;

    static const Metrics& Get()
    {
        static const Metrics metrics{{QFontMetricsF(FontFor(BodyFont)), QFontMetricsF(FontFor(TableFont)),
                                      QFontMetricsF(FontFor(TableHeadFont)), QFontMetricsF(FontFor(HeadingFont)),
                                      QFontMetricsF(FontFor(PageTitleFont)), QFontMetricsF(FontFor(FooterFont))}};
        return metrics;
    }
};

// Breaks text at blanks into lines no wider than width; a word wider than a line is cut.
// Blanks inside a line stay as typed.
QStringList Wrap(const QString& text, const QFontMetricsF& metrics, qreal width)
{
    QStringList lines;
    for (QString rest : text.split(QLatin1Char('\n'))) {
        while (metrics.horizontalAdvance(rest) > width) {
            qsizetype cut = -1;
            for (qsizetype blank = rest.indexOf(QLatin1Char(' ')); blank > 0;
                 blank = rest.indexOf(QLatin1Char(' '), blank + 1)) {
                if (metrics.horizontalAdvance(rest.left(blank)) > width)
                    break;
                cut = blank;
            }
            if (cut > 0) {
                lines << rest.left(cut);
                rest = rest.mid(cut + 1);
                continue;
            }
            qsizetype fit = 1;
            while (fit < rest.size() && metrics.horizontalAdvance(rest.left(fit + 1)) <= width)
                ++fit;
            lines << rest.left(fit);
            rest = rest.mid(fit);
        }
        lines << rest;
    }
    return lines;
}

class Composer {
public:
    explicit Composer(Document* document) : document_(document) { NewPage(); }

    // next and afterNext are the blocks that follow, or null.
    void Add(const Block& block, const Block* next, const Block* afterNext)
    {
        switch (block.kind) {
        case Block::Kind::Heading: {
            header_ = nullptr;   // a new page after a table's end does not repeat its titles
            const QStringList lines = Wrap(block.cells.value(0), Font(HeadingFont), ContentWidth());
            const qreal height = lines.size() * Font(HeadingFont).lineSpacing();
            // A heading keeps what follows it on its page: at least two lines of text, or a
            // table's column titles with its first row.
            qreal following = 2 * Font(BodyFont).lineSpacing();
            if (next && next->kind == Block::Kind::TableHead)
                following = std::max(following, TableStartHeight(*next, afterNext));
            if (y_ > kContentTop)
                y_ += kHeadingSpace;
            if (y_ + height + following > kContentBottom)
                NewPage();
            Lines(lines, HeadingFont, kMarginX);
            break;
        }
        case Block::Kind::Text:
            header_ = nullptr;
            for (const QString& line : Wrap(block.cells.value(0), Font(BodyFont), ContentWidth())) {
                if (y_ + Font(BodyFont).lineSpacing() > kContentBottom)
                    NewPage();
                Lines({line}, BodyFont, kMarginX);
            }
            break;
        case Block::Kind::Blank:
            y_ += Font(BodyFont).lineSpacing();
            header_ = nullptr;
            break;
        case Block::Kind::TableHead:
            header_ = &block;
            // Column titles never stand alone at the foot of a page.
            if (y_ + std::max(3 * Font(TableFont).lineSpacing(), TableStartHeight(block, next)) > kContentBottom)
                NewPage();
            else
                Row(block, TableHeadFont);
            break;
        case Block::Kind::TableRow:
            Row(block, TableFont);
            break;
        }
    }

private:
    const QFontMetricsF& Font(int role) const { return Metrics::Get().fonts.at(role); }

    void NewPage()
    {
        document_->pages.emplace_back();
        y_ = kContentTop;
        // A table that runs on repeats its column titles at the top of the new page.
        if (header_)
            Row(*header_, TableHeadFont);
    }

    void Lines(const QStringList& lines, int role, qreal x)
    {
        const QFontMetricsF& metrics = Font(role);
        for (const QString& line : lines) {
            document_->pages.back().runs.push_back(
                {float(x), float(y_ + metrics.ascent()), role, line});
            y_ += metrics.lineSpacing();
        }
    }

    // The lines of each cell of a table row.
    std::vector<QStringList> Cells(const Block& row, int role) const
    {
        const QFontMetricsF& metrics = Font(role);
        const QList<Column>& columns = *row.columns;
        std::vector<QStringList> cells;
        cells.reserve(columns.size());
        for (qsizetype c = 0; c < columns.size(); ++c) {
            const qreal width = columns.at(c).width * ContentWidth() / 100.0 - 2 * kCellPadding;
            const QString text = row.cells.value(c);
            cells.push_back(metrics.horizontalAdvance(text) <= width ? QStringList{text} : Wrap(text, metrics, width));
        }
        return cells;
    }

    qreal RowHeight(const std::vector<QStringList>& cells, int role) const
    {
        qsizetype lineCount = 1;
        for (const QStringList& cell : cells)
            lineCount = std::max(lineCount, cell.size());
        return lineCount * Font(role).lineSpacing() + kCellPadding + (role == TableHeadFont ? 1 : 0);
    }

    // The room that a table's column titles and its first row (if any) take together.
    qreal TableStartHeight(const Block& head, const Block* firstRow) const
    {
        qreal height = RowHeight(Cells(head, TableHeadFont), TableHeadFont);
        if (firstRow && firstRow->kind == Block::Kind::TableRow)
            height += RowHeight(Cells(*firstRow, TableFont), TableFont);
        return height;
    }

    void Row(const Block& row, int role)
    {
        const QFontMetricsF& metrics = Font(role);
        const QList<Column>& columns = *row.columns;
        const std::vector<QStringList> cells = Cells(row, role);
        const qreal height = RowHeight(cells, role) - (role == TableHeadFont ? 1 : 0);
        if (y_ + height > kContentBottom) {
            NewPage();
            if (&row == header_)
                return;   // the new page printed it already
        }
        Page& page = document_->pages.back();
        qreal x = kMarginX;
        for (qsizetype c = 0; c < columns.size(); ++c) {
            qreal y = y_ + metrics.ascent();
            for (const QString& line : cells.at(c)) {
                if (!line.isEmpty())
                    page.runs.push_back({float(x + kCellPadding), float(y), role, line});
                y += metrics.lineSpacing();
            }
            x += columns.at(c).width * ContentWidth() / 100.0;
        }
        y_ += height;
        if (role == TableHeadFont) {
            page.rules.emplace_back(kMarginX, y_ - 1, x, y_ - 1);
            y_ += 1;
        }
    }

    Document* document_;
    const Block* header_ = nullptr;
    qreal y_ = kContentTop;
};

} // namespace

QFont FontFor(int role)
{
    // A font the program's installation provides, so the text of an exported file can be
    // searched and copied.
    QFont font(QStringLiteral("DejaVu Sans"));
    static constexpr std::array<int, FontRoleCount> sizes = {9, 8, 8, 11, 12, 8};
    font.setPixelSize(sizes.at(role));
    font.setBold(role == TableHeadFont || role == HeadingFont || role == PageTitleFont);
    font.setHintingPreference(QFont::PreferNoHinting);
    // Without shaping "fi" stays two letters that a search of the exported file finds.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

QSizeF PaperSize()
{
    return {612, 792};
}

Document Layout(const QString& title, const std::vector<Block>& blocks)
{
    Document document;
    document.title = title;
    Composer composer(&document);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const Block* next = i + 1 < blocks.size() ? &blocks[i + 1] : nullptr;
        const Block* afterNext = i + 2 < blocks.size() ? &blocks[i + 2] : nullptr;
        composer.Add(blocks[i], next, afterNext);
        document.plainText << blocks[i].cells.join(QLatin1Char('\t'));
    }
    return document;
}

bool Paint(const Document& document, QPagedPaintDevice* device, QString* error)
{
    QPainter painter;
    if (!painter.begin(device)) {
        *error = QStringLiteral("The report cannot be printed on this device.");
        return false;
    }
    const qreal scaleX = device->logicalDpiX() / 72.0;
    const qreal scaleY = device->logicalDpiY() / 72.0;
    const int pageCount = int(document.pages.size());
    const Metrics& metrics = Metrics::Get();
    for (int p = 0; p < pageCount; ++p) {
        if (p > 0 && !device->newPage()) {
            *error = QStringLiteral("A new page could not be started.");
            return false;
        }
        painter.resetTransform();
        painter.scale(scaleX, scaleY);
        painter.setPen(QPen(Qt::black, 0.5));

        painter.setFont(FontFor(PageTitleFont));
        const qreal titleWidth = metrics.fonts.at(PageTitleFont).horizontalAdvance(document.title);
        painter.drawText(QPointF((PaperSize().width() - titleWidth) / 2, kTitleBaseline), document.title);
        painter.drawLine(QLineF(kMarginX, kTitleRule, PaperSize().width() - kMarginX, kTitleRule));

        const Page& page = document.pages.at(p);
        int font = -1;
        for (const TextRun& run : page.runs) {
            if (run.font != font) {
                font = run.font;
                painter.setFont(FontFor(font));
            }
            painter.drawText(QPointF(run.x, run.y), run.text);
        }
        for (const QLineF& rule : page.rules)
            painter.drawLine(rule);

        const QString footer = QStringLiteral("Page %1 of %2").arg(p + 1).arg(pageCount);
        painter.setFont(FontFor(FooterFont));
        const qreal footerWidth = metrics.fonts.at(FooterFont).horizontalAdvance(footer);
        painter.drawText(QPointF((PaperSize().width() - footerWidth) / 2, kFooterBaseline), footer);
    }
    if (!painter.end()) {
        *error = QStringLiteral("The report could not be finished on this device.");
        return false;
    }
    return true;
}

bool WritePdf(const Document& document, const QString& path, QString* error)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(72);
    writer.setTitle(document.title);
    writer.setCreator(QStringLiteral("ZELK"));
    QString reason;
    if (!Paint(document, &writer, &reason)) {
        *error = QStringLiteral("The file %1 cannot be written.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

} // namespace Report
