#include "platform/report/ReportDocument.h"

#include "platform/ShippedFonts.h"

#include <QAbstractTextDocumentLayout>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QIODevice>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRawFont>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>

namespace Report {

namespace {

constexpr qreal kMarginX = 50;
constexpr qreal kContentTop = 66;
constexpr qreal kContentBottom = 792 - 48;
constexpr qreal kTitleBaseline = 36;
constexpr qreal kTitleRule = 44;
constexpr qreal kFooterBaseline = 792 - 26;
constexpr qreal kCellPadding = 1.5;
constexpr qreal kHeadingSpace = 8;
constexpr qreal kRuleWidth = 0.5;
// Less than any line is tall: what lies this close to a page's edge is the other page's.
constexpr qreal kPageEdge = 1;
// Qt finds the page of a position in 64ths of a page, rounded, so a position within a 128th
// of a page above a page's end counts as the next page's. What follows a table that ends
// there, or a page break Qt takes from there, would be laid out against the next page's end
// and run across this one's. Each page of the laid-out text therefore ends in a strip that
// no text takes, wider than that 128th (the text of a page stays as tall as TextArea()).
constexpr qreal kPageFoot = 8;
static_assert(kPageFoot * 128 > kContentBottom - kContentTop + kPageFoot);

// A line breaks only at a blank or after a hyphen, so no word is cut ("cis-1,2-" may end a
// line, "(mg/" may not): every other place where Qt would break gets a word joiner. A run
// without a break that is longer than kLongestUnbrokenRun gets one after every so many
// characters (a zero-width space); otherwise a run of any length would widen its column past
// the page, and Qt's line breaker would scan the rest of the run again for every line it
// makes. Both marks are invisible and reach no exported text.
constexpr qsizetype kLongestUnbrokenRun = 32;
constexpr QChar kWordJoiner(0x2060);
constexpr QChar kZeroWidthSpace(0x200B);
// Qt lets go of a paragraph's shaped text once it has laid it out, and again after each
// time it draws it; a paragraph drawn on many pages is then shaped whole again for each of
// them, a time in the square of its length. A paragraph longer than this keeps its shaped
// text; shorter ones, which cross a page or two at most, do without the memory.
constexpr int kLongParagraph = 1000;
// What drawing a report for a printer or a PDF file may take: far above what the largest
// report the program makes needs (about 160 pages, drawn in one to one and a half seconds on
// a busy machine), so that a slow machine prints it too, yet a report at the bounds of its
// build (up to 1,000 pages) is refused within seconds.
constexpr std::chrono::seconds kDrawingTime{10};

std::chrono::milliseconds& DrawingTime()
{
    static std::chrono::milliseconds time = kDrawingTime;
    return time;
}

bool BreaksAfter(QChar c)
{
    return c.isSpace() || c == QLatin1Char('-') || c == QChar(0x2010);
}

// Whether every font of the report draws the mark: Qt takes a mark that a font lacks from
// another font, whose taller lines the pages were not measured with. The program's own fonts
// draw both marks; a desktop's font standing in for them when they cannot be loaded may not.
bool EveryFontHas(QChar mark)
{
    for (int role = 0; role < FontRoleCount; ++role)
        if (!QRawFont::fromFont(FontFor(role)).supportsCharacter(mark))
            return false;
    return true;
}

QString Breakable(const QString& text)
{
    static const bool joins = EveryFontHas(kWordJoiner);
    static const bool spaces = EveryFontHas(kZeroWidthSpace);
    const QStringView view(text);
    QString result;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qsizetype written = 0;   // text before this is in result
    const auto flush = [&](qsizetype upTo) {
        if (result.isNull())
            result.reserve(text.size() + text.size() / kLongestUnbrokenRun + 16);
        result += view.mid(written, upTo - written);
        written = upTo;
    };
    for (qsizetype at = joins ? breaks.toNextBoundary() : -1; at > 0 && at < text.size(); at = breaks.toNextBoundary()) {
        if (BreaksAfter(text.at(at - 1)))
            continue;
        flush(at);
        result += kWordJoiner;
    }
    if (result.isNull())
        result = text;
    else
        flush(text.size());
    if (result.size() <= kLongestUnbrokenRun || !spaces)
        return result;

    // Runs too long for any line: a zero-width space after every kLongestUnbrokenRun
    // characters that no blank or hyphen breaks.
    QString broken;
    broken.reserve(result.size() + result.size() / kLongestUnbrokenRun);
    qsizetype length = 0;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar c = result.at(i);
        if (length >= kLongestUnbrokenRun && !c.isLowSurrogate() && !c.isMark() && c != kWordJoiner) {
            broken += kZeroWidthSpace;
            length = 0;
        }
        broken += c;
        length = BreaksAfter(c) ? 0 : length + (c == kWordJoiner ? 0 : 1);
    }
    return broken;
}

QTextCharFormat CharFormat(int role)
{
    QTextCharFormat format;
    format.setFont(FontFor(role), QTextCharFormat::FontPropertiesAll);
    return format;
}

// The pages are decided before Qt lays the text out, so that no table row is split across a
// page: each table goes into the text as one Qt table per page it covers, the part on a later
// page beginning that page and carrying the table's headings and column titles again. To
// decide them the text is measured as Qt will lay it out: the same font, width and line breaks
// for each cell and paragraph, each line adding its height rounded up, each row its cells'
// tallest rounded to a point. Qt's layout then only follows.

// The height of a page's text, in points.
constexpr qreal kBody = kContentBottom - kContentTop;
// A line that a plain sum of advances shows to be this much narrower than its room is one
// line, whatever the last letter's overhang; closer ones are laid out to know.
constexpr qreal kOneLineSlack = 2;
// Header rows (headings and column titles) repeat on each page of a table only while they
// take at most this share of a page; taller ones go in once, as the text above the table.
constexpr qreal kMostHeader = 0.5;
// A row split over pages names itself on the next in at most this many characters.
constexpr qsizetype kLongestName = 80;
// How much goes into the text between two looks at the clock: Qt lays out what went in since
// the last look in one go.
constexpr int kPagesPerLayout = 40;
constexpr qsizetype kCharactersPerLayout = 200000;
constexpr std::chrono::milliseconds kMeasuringPerLayout{40};

QTextOption LayoutOption()
{
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    option.setTextDirection(Qt::LeftToRight);
    option.setUseDesignMetrics(true);
    return option;
}

// Qt ends a paragraph at each of these in inserted text.
bool EndsParagraph(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator || c == QChar(0xFDD0)
        || c == QChar(0xFDD1);
}

// The lines of one font: what each adds to the height and what it needs to fit a page, and
// the advance of each Latin-1 letter and of the two invisible break marks, in 64ths of a point.
struct FontLines {
    QFont font;
    qreal step = 0;
    qreal height = 0;
    std::array<qint64, 256> advance{};
    qint64 joinerAdvance = 0;
    qint64 spaceAdvance = 0;   // of the zero-width space
};

qreal NaturalWidth(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.setTextOption(LayoutOption());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    return line.naturalTextWidth();
}

FontLines Lines(int role)
{
    FontLines lines;
    lines.font = FontFor(role);
    QTextLayout layout(QStringLiteral("x"), lines.font);
    layout.setTextOption(LayoutOption());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLeadingIncluded(true);
    line.setLineWidth(1e6);
    layout.endLayout();
    lines.step = std::ceil(line.ascent() + line.descent() + line.leading());
    lines.height = line.height();
    // Between two letters, so that a blank is measured too; advances add up, as nothing is
    // kerned or shaped.
    const qreal pair = NaturalWidth(QStringLiteral("xx"), lines.font);
    const auto advance = [&](QChar c) {
        return qint64(std::llround((NaturalWidth(QStringLiteral("x") + c + QStringLiteral("x"), lines.font) - pair) * 64));
    };
    for (int c = 0; c < 256; ++c)
        lines.advance[std::size_t(c)] = (c >= 0x20 && c < 0x7F) || c >= 0xA0 ? advance(QChar(c)) : -1;
    lines.joinerAdvance = advance(kWordJoiner);
    lines.spaceAdvance = advance(kZeroWidthSpace);
    return lines;
}

const FontLines& LinesOf(int role)
{
    static const std::array<FontLines, FontRoleCount> all = [] {
        std::array<FontLines, FontRoleCount> measured;
        for (int each = 0; each < FontRoleCount; ++each)
            measured[std::size_t(each)] = Lines(each);
        return measured;
    }();
    return all.at(std::size_t(role));
}

// One laid-out line of a measured text: where it lies in the text, and its height.
struct LineSpan {
    qsizetype start = 0;
    qsizetype end = 0;   // its paragraph's end, where it is the paragraph's last
    qreal step = 0;
    qreal height = 0;
};

// A text measured at a width as Qt lays it out.
struct Measured {
    qreal height = 0;     // its lines' steps together
    qreal minWidth = 0;   // its widest unbreakable piece, when it does not fit one line
    qreal natural = 0;    // its widest paragraph on one line; infinite when one takes more
    std::vector<LineSpan> lines;
};

// Measures shown (a text as it goes into the document) in the font of role at the width room:
// a paragraph of Latin-1 letters that is clearly narrower than the room by its advances, else
// by Qt's own line breaking.
Measured Measure(const QString& shown, int role, qreal room)
{
    const FontLines& font = LinesOf(role);
    Measured measured;
    qsizetype start = 0;
    while (true) {
        qsizetype end = start;
        while (end < shown.size() && !EndsParagraph(shown.at(end)))
            ++end;
        // Letters of Latin-1 alone: their advances tell a paragraph of one line.
        qint64 width = 0;
        bool simple = true;
        for (qsizetype i = start; i < end && simple; ++i) {
            const char16_t c = shown.at(i).unicode();
            const qint64 advance = c < 256 ? font.advance[c]
                : c == kWordJoiner.unicode()   ? font.joinerAdvance
                : c == kZeroWidthSpace.unicode() ? font.spaceAdvance
                                                 : -1;
            simple = advance >= 0;
            width += advance;
        }
        if (simple && width / 64.0 + kOneLineSlack <= room) {
            measured.lines.push_back({start, end, font.step, font.height});
            measured.height += font.step;
            measured.natural = std::max(measured.natural, width / 64.0);
        } else {
            QTextLayout layout(shown.mid(start, end - start), font.font);
            layout.setTextOption(LayoutOption());
            layout.beginLayout();
            while (true) {
                QTextLine line = layout.createLine();
                if (!line.isValid())
                    break;
                line.setLeadingIncluded(true);
                line.setLineWidth(room);
                const qreal step = std::ceil(line.ascent() + line.descent() + line.leading());
                measured.lines.push_back({start + line.textStart(), end, step, line.height()});
                measured.height += step;
            }
            layout.endLayout();
            measured.minWidth = std::max(measured.minWidth, layout.minimumWidth());
            measured.natural = std::max(measured.natural, layout.lineCount() == 1 ? layout.lineAt(0).naturalTextWidth()
                                                                                  : std::numeric_limits<qreal>::infinity());
        }
        if (end >= shown.size())
            break;
        start = end + 1;
    }
    return measured;
}

// A row's height as Qt gives it: its tallest cell with the cell's padding, rounded.
qreal RowHeight(qreal content, qreal top, qreal bottom)
{
    return std::floor(content + top + bottom + 0.5);
}

// A table row as it goes in: what it is, its cells' texts and their measures, how its cells
// are padded and how tall it is.
struct PlannedRow {
    enum class Kind { Heading, Titles, Continued, Data };
    Kind kind = Kind::Data;
    QStringList cells;           // as they go into the document
    std::vector<Measured> measured;
    qreal top = kCellPadding;    // the cells' padding above and below
    qreal bottom = kCellPadding;
    qreal height = 0;
};

// One Qt table: the part of a report table on one page.
struct PlannedPart {
    bool newPage = false;
    std::vector<PlannedRow> header;   // the header rows
    std::vector<PlannedRow> rows;
};

// Where the laid-out text has come to: the page, the height used on it, and what the text
// ends in: a paragraph (Qt puts a paragraph's space above only after another) or a table
// (after which Qt gives an empty paragraph no room).
struct Flow {
    int page = 0;
    qreal y = 0;
    bool afterParagraph = false;
    bool afterTable = false;

    void NextPage()
    {
        ++page;
        y = 0;
    }
};

// Turns the blocks into the text document: paragraphs, and tables of a page each, whose
// header rows are the headings just before the table and its column titles. A heading stays
// on the page of what follows it: the table it titles, or a paragraph (which goes into a
// table of one column under it).
class Builder {
public:
    Builder(QTextDocument* document, const QDeadlineTimer& deadline, int maxPages)
        : cursor_(document), deadline_(deadline), maxPages_(maxPages)
    {
        // Inside one edit block the document is laid out once, after the last insertion.
        cursor_.beginEditBlock();
        SetSeparator();
        sinceLayout_.start();
    }
    ~Builder()
    {
        if (stopped_) {
            // What went in since the last layout would be laid out when the edit block ends,
            // for a text that is not shown.
            cursor_.select(QTextCursor::Document);
            cursor_.removeSelectedText();
        } else {
            for (QTextBlock block = cursor_.document()->begin(); block.isValid(); block = block.next())
                if (block.length() > kLongParagraph)
                    block.layout()->setCacheEnabled(true);
        }
        cursor_.endEditBlock();
    }

    // True when the text would run over maxPages pages; it then stops there.
    bool OverPages() const { return overPages_; }

    // False when the deadline passes or the pages run out first: the rest is left out.
    bool Add(const std::vector<Block>& blocks)
    {
        std::size_t i = 0;
        while (i < blocks.size()) {
            const Block& block = blocks[i];
            switch (block.kind) {
            case Block::Kind::Heading: {
                std::size_t next = i;
                std::vector<const Block*> headings;
                while (next < blocks.size() && blocks[next].kind == Block::Kind::Heading)
                    headings.push_back(&blocks[next++]);
                if (next < blocks.size() && blocks[next].kind == Block::Kind::TableHead) {
                    i = Table(headings, blocks, next);
                } else if (next < blocks.size() && blocks[next].kind == Block::Kind::Text) {
                    Grouped(headings, blocks[next]);
                    i = next + 1;
                } else {
                    for (const Block* heading : headings)
                        Paragraph(heading->cells.value(0), HeadingFont, true);
                    i = next;
                }
                break;
            }
            case Block::Kind::Text:
                Paragraph(block.cells.value(0), BodyFont, false);
                ++i;
                break;
            case Block::Kind::Blank:
                Paragraph(QString(), BodyFont, false);
                ++i;
                break;
            case Block::Kind::TableHead:
                i = Table({}, blocks, i);
                break;
            case Block::Kind::TableRow:
                ++i;   // rows come only after their table's column titles
                break;
            }
            if (stopped_ || !LookAtTheClock()) {
                stopped_ = true;
                return false;
            }
        }
        return true;
    }

private:
    // Lets Qt lay out what went in once enough has; false when the deadline has passed or the
    // pages have run out.
    bool LookAtTheClock()
    {
        if (flow_.page >= maxPages_) {
            overPages_ = true;
            return false;
        }
        if (flow_.page - pageAtLayout_ < kPagesPerLayout && characters_ < kCharactersPerLayout
            && !sinceLayout_.hasExpired(kMeasuringPerLayout.count()))
            return !deadline_.hasExpired();
        cursor_.endEditBlock();
        cursor_.beginEditBlock();
        pageAtLayout_ = flow_.page;
        characters_ = 0;
        sinceLayout_.restart();
        return !deadline_.hasExpired();
    }

    // The block the cursor is in stays as a thin separator until a paragraph takes it over.
    void SetSeparator()
    {
        QTextCharFormat thin;
        QFont font = FontFor(BodyFont);
        font.setPixelSize(1);
        thin.setFont(font);
        cursor_.setBlockFormat(QTextBlockFormat());
        cursor_.setBlockCharFormat(thin);
        cursor_.setCharFormat(thin);
        separator_ = true;
    }

    void Paragraph(const QString& text, int role, bool heading)
    {
        const QString shown = Breakable(text);
        const qreal margin = heading && !atStart_ ? kHeadingSpace : 0;
        // Each paragraph of the text goes on as Qt lays it out: its space above after another
        // paragraph, a line that does not fit a page on the next. An empty paragraph right
        // after a table takes no room.
        const Measured measured = Measure(shown, role, TextArea().width());
        qsizetype paragraphEnd = -1;
        for (const LineSpan& line : measured.lines) {
            if (line.end != paragraphEnd) {
                const bool empty = line.start == line.end;
                if (empty && flow_.afterTable) {
                    flow_.afterTable = false;
                    flow_.afterParagraph = true;
                    paragraphEnd = line.end;
                    continue;
                }
                if (flow_.afterParagraph)
                    flow_.y += margin;
                paragraphEnd = line.end;
            }
            if (flow_.y + line.height > kBody)
                flow_.NextPage();
            flow_.y += line.step;
            flow_.afterParagraph = true;
            flow_.afterTable = false;
        }
        characters_ += shown.size();

        QTextBlockFormat block;
        if (margin > 0)
            block.setTopMargin(margin);
        const QTextCharFormat format = CharFormat(role);
        if (separator_) {
            cursor_.setBlockFormat(block);
            cursor_.setBlockCharFormat(format);
        } else {
            cursor_.insertBlock(block, format);
        }
        cursor_.insertText(shown, format);
        separator_ = false;
        atStart_ = false;
    }

    static QTextTableFormat TableFormat(int headerRows)
    {
        QTextTableFormat format;
        format.setBorder(0);
        format.setMargin(0);
        format.setCellSpacing(0);
        format.setCellPadding(kCellPadding);
        format.setHeaderRowCount(headerRows);
        // Collapsed borders would weigh each cell's borders against its neighbours' every
        // time a cell is laid out or drawn; the one rule a table has is drawn as well without.
        format.setBorderCollapse(false);
        return format;
    }

    // What a report table shares between its parts.
    struct TableShape {
        QList<qreal> widths;        // of its columns, in whole points
        qreal padding = kCellPadding;
        int bodyRole = TableFont;
        bool grouped = false;       // a paragraph under its headings, which may run over pages
    };

    PlannedRow Row(PlannedRow::Kind kind, QStringList cells, const TableShape& shape, bool spaced, int index) const
    {
        PlannedRow row;
        row.kind = kind;
        row.cells = std::move(cells);
        int role = shape.bodyRole;
        row.top = row.bottom = shape.padding;
        qreal whole = 0;
        for (const qreal w : shape.widths)
            whole += w;
        switch (kind) {
        case PlannedRow::Kind::Heading:
            role = HeadingFont;
            row.top = index > 0 || spaced ? kHeadingSpace : 0;
            row.bottom = kCellPadding;
            break;
        case PlannedRow::Kind::Titles:
            role = TableHeadFont;
            row.bottom = shape.padding + kRuleWidth;
            break;
        case PlannedRow::Kind::Continued:
            role = TableFont;
            break;
        case PlannedRow::Kind::Data:
            break;
        }
        const bool merged = kind == PlannedRow::Kind::Heading || kind == PlannedRow::Kind::Continued;
        qreal content = 0;
        for (int c = 0; c < row.cells.size(); ++c) {
            const qreal room = merged ? whole - (kind == PlannedRow::Kind::Heading ? 0 : 2 * shape.padding)
                                      : shape.widths.value(c) - 2 * shape.padding;
            row.measured.push_back(Measure(row.cells.at(c), role, room));
            content = std::max(content, row.measured.back().height);
        }
        row.height = RowHeight(content, row.top, row.bottom);
        return row;
    }

    // The widths of a table's columns in whole points: the template's shares of the text
    // width, each carrying the rounding before it, as Qt rounds them.
    static QList<qreal> ColumnWidths(const QList<Column>& columns)
    {
        const auto share = [](const Column& column) {
            return std::isfinite(column.width) && column.width > 0 ? column.width : kMinColumnWidth;
        };
        double total = 0;
        for (const Column& column : columns)
            total += share(column);
        const qreal tableWidth = TextArea().width() * std::min(total, 100.0) / 100;
        QList<qreal> widths;
        qreal error = 0;
        for (const Column& column : columns) {
            const qreal exact = tableWidth * share(column) / total;
            widths << std::max<qreal>(1, std::floor(exact - error + 0.5));
            error = widths.last() - exact;
        }
        return widths;
    }

    // Where a column is narrower than a word of its own (a line breaks only between words),
    // it is widened to the word, taking the room from the columns whose every value fits on
    // one line with room to spare, down to their widest value, or else widening the table.
    // False when every column holds its words.
    bool Widen(QList<qreal>* widths, qreal padding, const PlannedRow& titles, const std::vector<PlannedRow>& rows) const
    {
        const int columns = int(widths->size());
        QList<qreal> needed(columns, 0.0);    // for the widest word, where wider than the column
        QList<qreal> natural(columns, 0.0);   // for the widest value on one line
        bool narrow = false;
        const auto look = [&](const PlannedRow& row) {
            for (int c = 0; c < columns; ++c) {
                const Measured& measured = row.measured.at(std::size_t(c));
                if (measured.minWidth > widths->at(c) - 2 * padding) {
                    needed[c] = std::max(needed.at(c), std::ceil(measured.minWidth + 2 * padding) + 1);
                    narrow = true;
                }
                natural[c] = std::max(natural.at(c), measured.natural + 2 * padding + kOneLineSlack);
            }
        };
        look(titles);
        for (const PlannedRow& row : rows)
            look(row);
        if (!narrow)
            return false;
        qreal deficit = 0;
        qreal spare = 0;
        for (int c = 0; c < columns; ++c) {
            if (needed.at(c) > widths->at(c))
                deficit += needed.at(c) - widths->at(c);
            else
                spare += std::max<qreal>(0, widths->at(c) - std::ceil(natural.at(c)));
        }
        const qreal given = spare > 0 ? std::min<qreal>(1, deficit / spare) : 0;
        for (int c = 0; c < columns; ++c) {
            qreal& width = (*widths)[c];
            if (needed.at(c) > width)
                width = needed.at(c);
            else if (const qreal room = width - std::ceil(natural.at(c)); room > 0)
                width = std::max(std::ceil(natural.at(c)), width - std::floor(room * given));
        }
        return true;
    }

    // A table from its column titles at blocks[head] and the rows after them, with the
    // headings before it. Gives the index after its last row.
    std::size_t Table(const std::vector<const Block*>& headings, const std::vector<Block>& blocks, std::size_t head)
    {
        std::size_t end = head + 1;
        while (end < blocks.size() && blocks[end].kind == Block::Kind::TableRow)
            ++end;
        const QList<Column>& columns = blocks[head].columns;
        const int columnCount = int(columns.size());
        if (columnCount == 0) {
            for (const Block* heading : headings)
                Paragraph(heading->cells.value(0), HeadingFont, true);
            return end;
        }
        TableShape shape;
        shape.widths = ColumnWidths(columns);
        const auto shown = [columnCount](const Block& block) {
            QStringList cells;
            for (int c = 0; c < columnCount; ++c)
                cells << Breakable(block.cells.value(c));
            return cells;
        };
        PlannedRow titles = Row(PlannedRow::Kind::Titles, shown(blocks[head]), shape, false, 0);
        std::vector<PlannedRow> rows;
        rows.reserve(end - head - 1);
        for (std::size_t i = head + 1; i < end; ++i) {
            rows.push_back(Row(PlannedRow::Kind::Data, shown(blocks[i]), shape, false, 0));
            characters_ += std::accumulate(rows.back().cells.cbegin(), rows.back().cells.cend(), qsizetype(0),
                                           [](qsizetype sum, const QString& cell) { return sum + cell.size(); });
            if ((i & 63) == 0 && deadline_.hasExpired()) {
                stopped_ = true;
                return end;
            }
        }
        // A column narrower than a word of its own is widened, and the cells measured again at
        // the widths that every part of the table takes.
        if (Widen(&shape.widths, shape.padding, titles, rows)) {
            titles = Row(PlannedRow::Kind::Titles, titles.cells, shape, false, 0);
            for (PlannedRow& row : rows)
                row = Row(PlannedRow::Kind::Data, row.cells, shape, false, 0);
        }
        const bool spaced = !atStart_;
        std::vector<PlannedRow> header;
        for (std::size_t h = 0; h < headings.size(); ++h)
            header.push_back(Row(PlannedRow::Kind::Heading, {Breakable(headings[h]->cells.value(0))}, shape, spaced, int(h)));
        header.push_back(std::move(titles));
        Lay(std::move(shape), std::move(header), std::move(rows));
        return end;
    }

    // Headings with the paragraph that follows them, in a table of one column.
    void Grouped(const std::vector<const Block*>& headings, const Block& text)
    {
        TableShape shape;
        shape.widths = {TextArea().width()};
        shape.padding = 0;
        shape.bodyRole = BodyFont;
        shape.grouped = true;
        const bool spaced = !atStart_;
        std::vector<PlannedRow> header;
        for (std::size_t h = 0; h < headings.size(); ++h)
            header.push_back(Row(PlannedRow::Kind::Heading, {Breakable(headings[h]->cells.value(0))}, shape, spaced, int(h)));
        std::vector<PlannedRow> rows;
        rows.push_back(Row(PlannedRow::Kind::Data, {Breakable(text.cells.value(0))}, shape, false, 0));
        characters_ += rows.back().cells.value(0).size();
        Lay(std::move(shape), std::move(header), std::move(rows));
    }

    // The name a row split over pages goes by on the next: the texts of its first cells that
    // ended on its first page (two at most), else the start of its first.
    static QString NameOf(const PlannedRow& row, const std::vector<std::size_t>& firstPage)
    {
        const auto plain = [](QString text) {
            text.remove(kWordJoiner).remove(kZeroWidthSpace);
            for (QChar& c : text)
                if (EndsParagraph(c) || c == QChar::LineSeparator)
                    c = QLatin1Char(' ');
            text = text.simplified();
            return text.size() > kLongestName ? text.left(kLongestName - 1) + QChar(0x2026) : text;
        };
        QStringList names;
        for (std::size_t c = 0; c < row.measured.size() && names.size() < 2; ++c) {
            if (firstPage[c] < row.measured[c].lines.size())
                break;
            if (const QString name = plain(row.cells.value(int(c))); !name.isEmpty())
                names << name;
        }
        if (names.isEmpty())
            names << plain(row.cells.value(0));
        return names.join(QStringLiteral(", "));
    }

    // What the next lines of a row (from each cell's line first[c]) need at least: the
    // tallest cell's next line, with the padding.
    static qreal NextLines(const PlannedRow& row, const std::vector<std::size_t>& first)
    {
        qreal content = 0;
        for (std::size_t c = 0; c < row.measured.size(); ++c)
            if (first[c] < row.measured[c].lines.size())
                content = std::max(content, row.measured[c].lines[first[c]].step);
        return RowHeight(content, row.top, row.bottom);
    }

    // The part of row from each cell's line first[c] on that fits room; first[] moves on past
    // it. At least a line of each cell with lines to go, whatever the room. The part is
    // measured again as the text it is: a text cut at a line's start may break otherwise.
    PlannedRow Piece(const PlannedRow& row, std::vector<std::size_t>* first, qreal room, const TableShape& shape) const
    {
        const std::size_t columns = row.measured.size();
        std::vector<std::size_t> until = *first;
        bool any = false;
        for (std::size_t c = 0; c < columns; ++c) {
            const std::vector<LineSpan>& lines = row.measured[c].lines;
            qreal height = 0;
            while (until[c] < lines.size() && RowHeight(height + lines[until[c]].step, row.top, row.bottom) <= room) {
                height += lines[until[c]].step;
                ++until[c];
                any = true;
            }
        }
        if (!any) {
            for (std::size_t c = 0; c < columns; ++c)
                if (until[c] < row.measured[c].lines.size())
                    ++until[c];
        }
        while (true) {
            QStringList texts;
            for (std::size_t c = 0; c < columns; ++c) {
                const std::vector<LineSpan>& lines = row.measured[c].lines;
                const QString& cell = row.cells.at(int(c));
                QString text;
                if (until[c] > (*first)[c]) {
                    const qsizetype start = lines[(*first)[c]].start;
                    const qsizetype stop = until[c] < lines.size() ? lines[until[c]].start : cell.size();
                    text = cell.mid(start, stop - start);
                    // The paragraph end between two pieces belongs to neither.
                    if (!text.isEmpty() && EndsParagraph(text.back()))
                        text.chop(1);
                }
                texts << text;
            }
            PlannedRow piece = Row(row.kind, texts, shape, false, 0);
            piece.top = row.top;
            piece.bottom = row.bottom;
            qreal content = 0;
            std::size_t tallest = 0;
            for (std::size_t c = 0; c < columns; ++c) {
                if (piece.measured[c].height > content) {
                    content = piece.measured[c].height;
                    tallest = c;
                }
            }
            piece.height = RowHeight(content, piece.top, piece.bottom);
            // Where the text breaks into more lines than its part of the row had, the part
            // gives its last line back, keeping one.
            if (piece.height <= room || until[tallest] <= (*first)[tallest] + 1) {
                *first = std::move(until);
                return piece;
            }
            --until[tallest];
        }
    }

    // Lays a table's rows out on pages, a part a page: a row that does not fit what is left of
    // a page goes whole to the next, under the headings and titles again; only a row taller
    // than a page (or a paragraph under headings) runs over pages, its part on each later page
    // under a row that names it (a paragraph is named by its headings).
    void Lay(const TableShape& shape, std::vector<PlannedRow> header, std::vector<PlannedRow> rows)
    {
        const bool spaced = !atStart_;
        qreal headerHeight = 0;
        for (const PlannedRow& row : header)
            headerHeight += row.height;
        // Header rows too tall to repeat go in once, as rows of the first part.
        if (headerHeight > kBody * kMostHeader) {
            rows.insert(rows.begin(), std::make_move_iterator(header.begin()), std::make_move_iterator(header.end()));
            header.clear();
            headerHeight = 0;
        }
        PlannedPart part;
        part.header = header;
        const auto atPageTop = [&] { return flow_.y == 0; };
        // Puts the part in hand into the text; the next one takes nextHeader.
        const auto close = [&](std::vector<PlannedRow> nextHeader) {
            Insert(shape, part, spaced);
            stopped_ = stopped_ || !LookAtTheClock();
            part = PlannedPart();
            part.header = std::move(nextHeader);
        };
        // The room a row has on this page, below the part's header when it is the part's first.
        const auto room = [&] { return kBody - flow_.y - (part.rows.empty() ? PartHeader(part) : 0); };
        const auto nextPage = [&] {
            if (!part.rows.empty())
                close(header);
            part.header = header;
            flow_.NextPage();
            part.newPage = true;
        };
        for (PlannedRow& row : rows) {
            if (stopped_)
                return;
            if (row.height <= room()) {
                PlaceRow(part, std::move(row));
                continue;
            }
            if (!shape.grouped && row.height <= kBody - headerHeight) {
                nextPage();
                PlaceRow(part, std::move(row));
                continue;
            }
            // The row runs over pages from here, or from the next page when not even a line
            // of it fits here.
            std::vector<std::size_t> first(row.measured.size(), 0);
            if (NextLines(row, first) > room() && !(atPageTop() && part.rows.empty()))
                nextPage();
            QString name;
            while (!stopped_) {
                PlaceRow(part, Piece(row, &first, room(), shape));
                bool done = true;
                for (std::size_t c = 0; c < first.size(); ++c)
                    done = done && first[c] >= row.measured[c].lines.size();
                if (done)
                    break;
                if (name.isNull())
                    name = NameOf(row, first);
                std::vector<PlannedRow> named = header;
                if (!shape.grouped && row.kind == PlannedRow::Kind::Data)
                    named.push_back(
                        Row(PlannedRow::Kind::Continued, {Breakable(QStringLiteral("Continued: ") + name)}, shape, false, 0));
                close(std::move(named));
                flow_.NextPage();
                part.newPage = true;
            }
            if (stopped_)
                return;
            // The rows after it join it on its page, under no header of their own.
            if (part.header.size() != header.size())
                close({});
        }
        if (!part.rows.empty()) {
            Insert(shape, part, spaced);
        } else if (rows.empty()) {
            // A table without rows: its headings and titles alone.
            if (room() < 0 && !atPageTop())
                nextPage();
            flow_.y += PartHeader(part);
            Insert(shape, part, spaced);
        }
        flow_.afterParagraph = false;
        flow_.afterTable = true;
    }

    static qreal PartHeader(const PlannedPart& part)
    {
        qreal height = 0;
        for (const PlannedRow& row : part.header)
            height += row.height;
        return height;
    }

    void PlaceRow(PlannedPart& part, PlannedRow row)
    {
        if (part.rows.empty())
            flow_.y += PartHeader(part);
        flow_.y += row.height;
        part.rows.push_back(std::move(row));
    }

    QTextTable* StartTable(int rows, int columns, const QTextTableFormat& format)
    {
        if (!separator_) {
            cursor_.insertBlock();
            SetSeparator();
        }
        return cursor_.insertTable(rows, columns, format);
    }

    // Puts a part into the text as a Qt table.
    void Insert(const TableShape& shape, const PlannedPart& part, bool spaced)
    {
        const int columnCount = int(shape.widths.size());
        QTextTableFormat format = TableFormat(int(part.header.size()));
        format.setCellPadding(shape.padding);
        if (part.newPage)
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QList<QTextLength> widths;
        qreal whole = 0;
        for (const qreal w : shape.widths) {
            widths << QTextLength(QTextLength::FixedLength, w);
            whole += w;
        }
        format.setWidth(QTextLength(QTextLength::FixedLength, whole));
        format.setColumnWidthConstraints(widths);
        QTextTable* table = StartTable(int(part.header.size() + part.rows.size()), columnCount, format);
        int r = 0;
        int heading = 0;
        const auto fill = [&](const PlannedRow& row) {
            switch (row.kind) {
            case PlannedRow::Kind::Heading: {
                if (columnCount > 1)
                    table->mergeCells(r, 0, 1, columnCount);
                QTextTableCellFormat cell;
                cell.setPadding(0);
                if (heading++ > 0 || spaced)
                    cell.setTopPadding(kHeadingSpace);
                cell.setBottomPadding(kCellPadding);
                table->cellAt(r, 0).setFormat(cell);
                Fill(table, r, 0, row.cells.value(0), CharFormat(HeadingFont));
                break;
            }
            case PlannedRow::Kind::Titles: {
                // The column titles, ruled off from the rows.
                QTextTableCellFormat titleCell;
                titleCell.setBottomBorder(kRuleWidth);
                titleCell.setBottomBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                titleCell.setBottomBorderBrush(Qt::black);
                const QTextCharFormat titleFormat = CharFormat(TableHeadFont);
                for (int c = 0; c < columnCount; ++c) {
                    table->cellAt(r, c).setFormat(titleCell);
                    Fill(table, r, c, row.cells.value(c), titleFormat);
                }
                break;
            }
            case PlannedRow::Kind::Continued:
                if (columnCount > 1)
                    table->mergeCells(r, 0, 1, columnCount);
                Fill(table, r, 0, row.cells.value(0));
                break;
            case PlannedRow::Kind::Data:
                for (int c = 0; c < columnCount; ++c) {
                    if (!row.cells.value(c).isEmpty()) {
                        if (shape.bodyRole == TableFont)
                            Fill(table, r, c, row.cells.value(c));
                        else
                            Fill(table, r, c, row.cells.value(c), CharFormat(shape.bodyRole));
                    }
                }
                break;
            }
            ++r;
        };
        for (const PlannedRow& row : part.header)
            fill(row);
        for (const PlannedRow& row : part.rows)
            fill(row);
        cursor_.movePosition(QTextCursor::End);
        SetSeparator();
        atStart_ = false;
    }

    // (A cell's first block keeps the cell's own format, its span and padding, in the place
    // of a block's character format, so that is left alone.)
    static void Fill(QTextTable* table, int row, int column, const QString& shown, const QTextCharFormat& format)
    {
        table->cellAt(row, column).firstCursorPosition().insertText(shown, format);
    }

    // A cell in the document's own font, the table font: no format of its own to look up.
    static void Fill(QTextTable* table, int row, int column, const QString& shown)
    {
        table->cellAt(row, column).firstCursorPosition().insertText(shown);
    }

    QTextCursor cursor_;
    QDeadlineTimer deadline_;
    int maxPages_;
    Flow flow_;
    bool overPages_ = false;
    bool stopped_ = false;         // the text was left unfinished
    int pageAtLayout_ = 0;         // where the text had come to at the last layout
    qsizetype characters_ = 0;     // gone in since then
    QElapsedTimer sinceLayout_;
    bool separator_ = false;   // the cursor's block is an empty separator
    bool atStart_ = true;      // nothing printed yet
};

} // namespace

Document::Document(const QString& title, const std::vector<Block>& blocks, const QDeadlineTimer& deadline,
                   int maxPages)
    : title_(title), text_(std::make_unique<QTextDocument>())
{
    text_->setUndoRedoEnabled(false);
    text_->setDocumentMargin(0);
    QTextFrameFormat root = text_->rootFrame()->frameFormat();
    root.setBottomMargin(kPageFoot);
    text_->rootFrame()->setFrameFormat(root);
    text_->setUseDesignMetrics(true);
    // Most of a report is table rows; every other text carries its font.
    text_->setDefaultFont(FontFor(TableFont));
    QTextOption option = text_->defaultTextOption();
    option.setWrapMode(QTextOption::WordWrap);
    // Reports are written left to right; left to itself, Qt would scan every paragraph for
    // its direction each time it lays it out.
    option.setTextDirection(Qt::LeftToRight);
    text_->setDefaultTextOption(option);
    text_->setPageSize(TextArea().size() + QSizeF(0, kPageFoot));
    // A layout made before the text goes in lays out what each edit block added once, when
    // the edit block ends. One made afterwards lays out in steps, and each step lays out again the whole
    // tables the step before had laid out.
    text_->documentLayout();
    {
        Builder builder(text_.get(), deadline, maxPages);
        complete_ = builder.Add(blocks);
        overPages_ = builder.OverPages();
    }
    plainText_.reserve(qsizetype(blocks.size()));
    for (const Block& block : blocks)
        plainText_ << block.cells.join(QLatin1Char('\t'));
}

Document::~Document() = default;

int Document::PageCount() const
{
    return text_->pageCount();
}

QRectF Document::PageBody(int page) const
{
    return QRectF(0, page * text_->pageSize().height(), TextArea().width(), TextArea().height());
}

int Document::PageOf(const QString& text) const
{
    const QAbstractTextDocumentLayout* layout = text_->documentLayout();
    for (QTextBlock block = text_->begin(); block.isValid(); block = block.next()) {
        if (block.text() == text)
            return int(layout->blockBoundingRect(block).top() / text_->pageSize().height());
    }
    return -1;
}

const std::vector<Document::LinesOnPage>& Document::BlockLinesOnPage(int page) const
{
    if (!blocksOverPagesFound_) {
        blocksOverPagesFound_ = true;
        const int pages = PageCount();
        const qreal height = text_->pageSize().height();
        const QAbstractTextDocumentLayout* layout = text_->documentLayout();
        const auto pageAt = [&](qreal y) { return std::clamp(int(std::floor(y / height)), 0, pages - 1); };
        blocksOverPages_.assign(std::size_t(std::max(pages, 0)), {});
        for (QTextBlock block = text_->begin(); block.isValid() && pages > 0; block = block.next()) {
            // Qt moves a line that would cross a page's end to the next page, so only a block
            // of more than one line runs over pages.
            const QTextLayout* lines = block.layout();
            if (lines->lineCount() < 2)
                continue;
            const QPointF origin = layout->blockBoundingRect(block).topLeft();
            const QRectF extent = lines->boundingRect().translated(origin);
            // Every page whose text Qt would draw some of the block into.
            const int top = pageAt(extent.top() + kPageEdge);
            const int bottom = pageAt(extent.bottom() - kPageEdge);
            if (top == bottom)
                continue;
            int line = 0;
            for (int onPage = top; onPage <= bottom; ++onPage) {
                const int first = line;
                // A line is on the page that holds its middle.
                while (line < lines->lineCount()) {
                    const QTextLine shown = lines->lineAt(line);
                    if (pageAt(origin.y() + shown.y() + shown.height() / 2) > onPage)
                        break;
                    ++line;
                }
                blocksOverPages_[std::size_t(onPage)].push_back({block, origin, first, line});
            }
        }
    }
    static const std::vector<LinesOnPage> none;
    return page >= 0 && std::size_t(page) < blocksOverPages_.size() ? blocksOverPages_[std::size_t(page)] : none;
}

void Document::DrawPage(QPainter* painter, int page) const
{
    const QRectF body = PageBody(page);
    // A table whose words made it wider than the text area shows in the right margin too.
    const QRectF sheet(-TextArea().left(), body.top(), PaperSize().width(), body.height());
    painter->save();
    painter->translate(TextArea().left(), TextArea().top() - body.top());
    painter->setClipRect(sheet, Qt::IntersectClip);
    QAbstractTextDocumentLayout::PaintContext context;
    // Black on the white paper, whatever colours the desktop gives text.
    context.palette.setColor(QPalette::Text, Qt::black);
    // A line that ends where the page starts, or starts where it ends, is another page's.
    context.clip = sheet.adjusted(0, kPageEdge, 0, -kPageEdge);
    const std::vector<LinesOnPage>& own = BlockLinesOnPage(page);
    // Hiding a block only keeps Qt from drawing it; its layout stays as it is.
    const auto show = [&own](bool visible) {
        for (const LinesOnPage& lines : own)
            QTextBlock(lines.block).setVisible(visible);
    };
    show(false);
    text_->documentLayout()->draw(painter, context);
    show(true);
    painter->setPen(context.palette.color(QPalette::Text));
    for (const LinesOnPage& lines : own) {
        for (int i = lines.first; i < lines.end; ++i)
            lines.block.layout()->lineAt(i).draw(painter, lines.origin);
    }
    painter->restore();
}

QFont FontFor(int role)
{
    // The program's own font: the pages are the same on every desktop, and the text of an
    // exported file can be searched and copied.
    QFont font(ShippedFonts::Sans());
    static constexpr std::array<int, FontRoleCount> sizes = {9, 8, 8, 11, 12, 8};
    font.setPixelSize(sizes.at(role));
    font.setBold(role == TableHeadFont || role == HeadingFont || role == PageTitleFont);
    font.setHintingPreference(QFont::PreferNoHinting);
    // Kerning would need Qt's shaping, which also joins "fi" into one glyph that an exported
    // file's text gives as the single letter "ﬁ", so "Landfill" could not be found there.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

QSizeF PaperSize()
{
    return {612, 792};
}

QRectF TextArea()
{
    return QRectF(kMarginX, kContentTop, PaperSize().width() - 2 * kMarginX, kContentBottom - kContentTop);
}

std::unique_ptr<Document> Layout(const QString& title, const std::vector<Block>& blocks, const QDeadlineTimer& deadline,
                                 int maxPages, bool* overPages)
{
    auto document = std::make_unique<Document>(title, blocks, deadline, maxPages);
    if (overPages)
        *overPages = document->OverPages() || document->PageCount() > maxPages;
    if (!document->Complete() || deadline.hasExpired())
        return nullptr;
    return document;
}

void PaintPage(const Document& document, QPainter* painter, int page)
{
    painter->save();
    painter->setPen(QPen(Qt::black, kRuleWidth));
    const QFont titleFont = FontFor(PageTitleFont);
    painter->setFont(titleFont);
    const qreal titleWidth = QFontMetricsF(titleFont).horizontalAdvance(document.Title());
    painter->drawText(QPointF((PaperSize().width() - titleWidth) / 2, kTitleBaseline), document.Title());
    painter->drawLine(QLineF(kMarginX, kTitleRule, PaperSize().width() - kMarginX, kTitleRule));

    document.DrawPage(painter, page);

    const QString footer = QStringLiteral("Page %1 of %2").arg(page + 1).arg(document.PageCount());
    const QFont footerFont = FontFor(FooterFont);
    painter->setFont(footerFont);
    painter->setPen(QPen(Qt::black, kRuleWidth));
    const qreal footerWidth = QFontMetricsF(footerFont).horizontalAdvance(footer);
    painter->drawText(QPointF((PaperSize().width() - footerWidth) / 2, kFooterBaseline), footer);
    painter->restore();
}

namespace {

enum class Drawn { Whole, TooLong, DeviceFailed };

// The pages [first, end) that a print covers: the range chosen in the print dialog, within
// the report, or every page.
struct PageSpan {
    int first = 0;
    int end = 0;
};

PageSpan PagesToPrint(const Document& document, const QPrinter& printer)
{
    const int count = document.PageCount();
    if (printer.printRange() != QPrinter::PageRange || printer.fromPage() < 1)
        return {0, count};
    const int first = std::min(printer.fromPage() - 1, count);
    const int end = std::clamp(printer.toPage(), first, count);
    return {first, end};
}

// Paints the pages [span.first, span.end) on the device (a printer or a PDF writer), and no
// page more once the deadline has passed.
Drawn Paint(const Document& document, QPagedPaintDevice* device, const QDeadlineTimer& deadline, QString* error,
            PageSpan span)
{
    QPainter painter;
    if (!painter.begin(device)) {
        *error = QStringLiteral("The report cannot be printed on this device.");
        return Drawn::DeviceFailed;
    }
    const qreal scaleX = device->logicalDpiX() / 72.0;
    const qreal scaleY = device->logicalDpiY() / 72.0;
    for (int p = span.first; p < span.end; ++p) {
        if (p > span.first && deadline.hasExpired()) {
            *error = QStringLiteral("The report takes longer than %1 s to draw.")
                         .arg(QString::number(std::chrono::duration<double>(DrawingTime()).count()));
            return Drawn::TooLong;
        }
        if (p > span.first && !device->newPage()) {
            *error = QStringLiteral("A new page could not be started.");
            return Drawn::DeviceFailed;
        }
        painter.resetTransform();
        painter.scale(scaleX, scaleY);
        PaintPage(document, &painter, p);
    }
    if (!painter.end()) {
        *error = QStringLiteral("The report could not be finished on this device.");
        return Drawn::DeviceFailed;
    }
    return Drawn::Whole;
}

void SetUpPdf(QPdfWriter* writer, const QString& title)
{
    writer->setPageSize(QPageSize(QPageSize::Letter));
    writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    writer->setResolution(72);
    writer->setTitle(title);
    writer->setCreator(QStringLiteral("ZELK"));
}

// Takes what is written and keeps none of it.
class Discard : public QIODevice {
protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override { return size; }
};

} // namespace

bool WritePdf(const Document& document, const QString& path, QString* error)
{
    const QDeadlineTimer deadline(DrawingTime());
    const QString unwritable = QStringLiteral("The file %1 cannot be written.").arg(QDir::toNativeSeparators(path));
    // Written beside the file and put in its place only whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = unwritable;
        return false;
    }
    QString reason;
    Drawn drawn;
    {
        QPdfWriter writer(&file);
        SetUpPdf(&writer, document.Title());
        drawn = Paint(document, &writer, deadline, &reason, {0, document.PageCount()});
    }
    if (drawn == Drawn::TooLong) {
        *error = reason;
        return false;
    }
    if (drawn != Drawn::Whole || !file.commit()) {
        *error = unwritable;
        return false;
    }
    return true;
}

bool Print(const Document& document, QPrinter* printer, QString* error)
{
    // A print job cannot be taken back here: QPrinter::abort() does nothing in Qt's print
    // engines on Linux, and ending the painter sends what was drawn. So the report is drawn
    // against the clock where nothing keeps it, and goes to the printer only once that
    // drawing has ended in time; the printer's drawing is the same work.
    const PageSpan span = PagesToPrint(document, *printer);
    Discard trial;
    trial.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&trial);
        SetUpPdf(&writer, document.Title());
        if (Paint(document, &writer, QDeadlineTimer(DrawingTime()), error, span) != Drawn::Whole)
            return false;
    }
    return Paint(document, printer, QDeadlineTimer(QDeadlineTimer::Forever), error, span) == Drawn::Whole;
}

namespace Testing {

void SetDrawingTime(std::chrono::milliseconds time)
{
    DrawingTime() = time;
}

} // namespace Testing

} // namespace Report
