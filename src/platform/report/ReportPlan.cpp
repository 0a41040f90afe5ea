#include "platform/report/ReportPlan.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <numeric>

namespace Report {

namespace {

// Header rows (headings and column titles) repeat on each page of a table only while they
// take at most this share of a page; taller ones go in once, as the text above the table.
constexpr qreal kMostHeader = 0.5;
// A row split over pages names itself on the next in at most this many characters.
constexpr qsizetype kLongestName = 80;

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

// Plans the blocks into a sink. A heading stays on the page of what follows it: the table it
// titles, or a paragraph (which goes into a table of one column under it).
class Planner {
public:
    Planner(PlanSink& sink, const WorkDeadline& deadline, int maxPages)
        : sink_(sink), deadline_(deadline), maxPages_(maxPages)
    {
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
                    const Block& text = blocks[next];
                    if (LeadsIntoATable(blocks, next)) {
                        i = Table({}, blocks, next + 1, [&](qreal keep) { Grouped(headings, text, keep); });
                    } else {
                        Grouped(headings, text);
                        i = next + 1;
                    }
                } else {
                    for (const Block* heading : headings)
                        Paragraph(heading->cells.value(0), HeadingFont, true);
                    i = next;
                }
                break;
            }
            case Block::Kind::Text:
                if (LeadsIntoATable(blocks, i)) {
                    i = Table({}, blocks, i + 1,
                              [&](qreal keep) { Paragraph(block.cells.value(0), BodyFont, false, keep); });
                } else {
                    Paragraph(block.cells.value(0), BodyFont, false);
                    ++i;
                }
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
    // Places a line that leads into a table, given what the table needs on the page it starts on.
    using LeadIn = std::function<void(qreal keep)>;

    // A line of text (one paragraph) just above a table's column titles leads into the table.
    static bool LeadsIntoATable(const std::vector<Block>& blocks, std::size_t text)
    {
        if (text + 1 >= blocks.size() || blocks[text + 1].kind != Block::Kind::TableHead)
            return false;
        const QString line = blocks[text].cells.value(0);
        return !line.isEmpty() && std::none_of(line.cbegin(), line.cend(), EndsParagraph);
    }

    // Hands the sink what went in since the last look; false when the pages have run out or
    // the sink stops.
    bool LookAtTheClock()
    {
        if (flow_.page >= maxPages_) {
            overPages_ = true;
            return false;
        }
        const qsizetype characters = characters_;
        characters_ = 0;
        return sink_.GoOn(flow_.page, characters);
    }

    // A paragraph; one that leads into a table whose start needs keep below it goes to the next
    // page when that does not fit below it here but fits there.
    void Paragraph(const QString& text, int role, bool heading, qreal keep = 0)
    {
        const QString shown = Breakable(text);
        const qreal margin = heading && !atStart_ ? kHeadingSpace : 0;
        const Measured measured = Measure(shown, role, TextArea().width());
        const Flow before = flow_;
        FlowLines(measured, margin);
        bool newPage = false;
        if (keep > 0 && before.y > 0 && flow_.y + keep > kBody) {
            const Flow here = flow_;
            flow_ = before;
            flow_.NextPage();
            FlowLines(measured, margin);
            newPage = flow_.page == before.page + 1 && flow_.y + keep <= kBody;
            if (!newPage)
                flow_ = here;
        }
        characters_ += shown.size();

        sink_.Paragraph({shown, role, margin, newPage});
        atStart_ = false;
    }

    // Each paragraph of a text goes on as Qt lays it out: its space above after another
    // paragraph, a line that does not fit a page on the next. An empty paragraph right after a
    // table takes no room.
    void FlowLines(const Measured& measured, qreal margin)
    {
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
    }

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
    // headings before it, or the line that leads into it. Gives the index after its last row.
    std::size_t Table(const std::vector<const Block*>& headings, const std::vector<Block>& blocks, std::size_t head,
                      const LeadIn& leadIn = {})
    {
        std::size_t end = head + 1;
        while (end < blocks.size() && blocks[end].kind == Block::Kind::TableRow)
            ++end;
        const QList<Column>& columns = blocks[head].columns;
        const int columnCount = int(columns.size());
        if (columnCount == 0) {
            if (leadIn)
                leadIn(0);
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
        // A column narrower than a word of its own is widened, within the text area, and the
        // cells measured again at the widths that every part of the table takes.
        const auto measureAgain = [&] {
            titles = Row(PlannedRow::Kind::Titles, titles.cells, shape, false, 0);
            for (PlannedRow& row : rows)
                row = Row(PlannedRow::Kind::Data, row.cells, shape, false, 0);
        };
        if (Widen(&shape.widths, shape.padding, titles, rows)) {
            measureAgain();
            const QList<qreal> widened = shape.widths;
            if (!FitTextArea(&shape, &titles, &rows))
                return end;
            if (shape.widths != widened)
                measureAgain();
        }
        const bool spaced = !atStart_;
        std::vector<PlannedRow> header;
        for (std::size_t h = 0; h < headings.size(); ++h)
            header.push_back(Row(PlannedRow::Kind::Heading, {Breakable(headings[h]->cells.value(0))}, shape, spaced, int(h)));
        header.push_back(std::move(titles));
        if (leadIn)
            leadIn(FirstStep(header, rows));
        Lay(std::move(shape), std::move(header), std::move(rows));
        return end;
    }

    // A table widened past the text area takes the room back from its columns: first what no
    // line of theirs takes, then down to the widest word of each. Where its widest words are
    // together wider than the text area, each column gets a share of it by its widest word, and
    // a word wider than its column breaks where the column ends. The rows are measured at the
    // widths they have. False when the deadline passes first.
    bool FitTextArea(TableShape* shape, PlannedRow* titles, std::vector<PlannedRow>* rows)
    {
        QList<qreal>& widths = shape->widths;
        const qreal limit = TextArea().width();
        const auto excess = [&] { return std::accumulate(widths.cbegin(), widths.cend(), qreal(0)) - limit; };
        if (excess() <= 0)
            return true;
        const int columns = int(widths.size());
        const qreal padding = shape->padding;
        // Each row in its font, the titles first; false when the deadline passes first.
        const auto eachRow = [&](const std::function<void(PlannedRow&, int role)>& visit) {
            visit(*titles, TableHeadFont);
            for (std::size_t r = 0; r < rows->size(); ++r) {
                visit((*rows)[r], shape->bodyRole);
                if ((r & 63) == 0 && deadline_.hasExpired()) {
                    stopped_ = true;
                    return false;
                }
            }
            return true;
        };
        QList<qreal> lines(columns, 1.0);   // what each column's widest line needs
        const bool lookedAtLines = eachRow([&](PlannedRow& row, int) {
            for (int c = 0; c < columns; ++c)
                lines[c] = std::max(lines.at(c), std::ceil(row.measured.at(std::size_t(c)).widest + 2 * padding + kOneLineSlack));
        });
        if (!lookedAtLines || Narrow(&widths, lines, excess()))
            return lookedAtLines;
        // The room a word needs in a column, as a column is widened for it.
        const auto room = [&](const QString& cell, int role) { return std::ceil(WidestWord(cell, role) + 2 * padding) + 1; };
        QList<qreal> words(columns, 1.0);
        const bool lookedAtWords = eachRow([&](PlannedRow& row, int role) {
            for (int c = 0; c < columns; ++c)
                words[c] = std::max(words.at(c), room(row.cells.at(c), role));
        });
        if (!lookedAtWords || Narrow(&widths, words, excess()))
            return lookedAtWords;
        const qreal wordsTotal = std::accumulate(words.cbegin(), words.cend(), qreal(0));
        for (int c = 0; c < columns; ++c)
            widths[c] = std::max<qreal>(1, std::floor(limit * words.at(c) / wordsTotal));
        return eachRow([&](PlannedRow& row, int role) {
            for (int c = 0; c < columns; ++c)
                if (room(row.cells.at(c), role) > widths.at(c))
                    row.cells[c] = BreakWithin(row.cells.at(c), role, widths.at(c) - 2 * padding - 1);
        });
    }

    // Takes excess from the widths, from each column in proportion to its room above its floor;
    // false when all of that room is less than excess (and then taken).
    static bool Narrow(QList<qreal>* widths, const QList<qreal>& floors, qreal excess)
    {
        qreal room = 0;
        for (int c = 0; c < widths->size(); ++c)
            room += std::max<qreal>(0, widths->at(c) - floors.at(c));
        const qreal taken = room > 0 ? std::min<qreal>(1, excess / room) : 0;
        for (int c = 0; c < widths->size(); ++c)
            (*widths)[c] -= std::ceil(std::max<qreal>(0, widths->at(c) - floors.at(c)) * taken);
        return room >= excess;
    }

    // What a table needs at least below the text above it to begin on the same page: its
    // header with its first row, or with the first lines of a row taller than a page.
    static qreal FirstStep(const std::vector<PlannedRow>& header, const std::vector<PlannedRow>& rows)
    {
        const qreal headerHeight = std::accumulate(header.cbegin(), header.cend(), qreal(0),
                                                   [](qreal sum, const PlannedRow& row) { return sum + row.height; });
        if (headerHeight > kBody * kMostHeader)
            return header.front().height;   // the header goes in as rows
        if (rows.empty())
            return headerHeight;
        const PlannedRow& row = rows.front();
        if (row.height <= kBody - headerHeight)
            return headerHeight + row.height;
        return headerHeight + NextLines(row, std::vector<std::size_t>(row.measured.size(), 0));
    }

    // Headings with the paragraph that follows them, in a table of one column; keep as in
    // Paragraph().
    void Grouped(const std::vector<const Block*>& headings, const Block& text, qreal keep = 0)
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
        Lay(std::move(shape), std::move(header), std::move(rows), keep);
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
    // under a row that names it (a paragraph is named by its headings). A table that leads into
    // another whose start needs keep below it goes to the next page when that does not fit below
    // it here but fits there.
    void Lay(const TableShape& shape, std::vector<PlannedRow> header, std::vector<PlannedRow> rows, qreal keep = 0)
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
            Emit(shape, part, spaced);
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
        if (keep > 0 && !atPageTop()) {
            const qreal below = std::accumulate(rows.cbegin(), rows.cend(), keep,
                                                [](qreal sum, const PlannedRow& row) { return sum + row.height; });
            if (below > room() && headerHeight + below <= kBody)
                nextPage();
        }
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
            Emit(shape, part, spaced);
        } else if (rows.empty()) {
            // A table without rows: its headings and titles alone.
            if (room() < 0 && !atPageTop())
                nextPage();
            flow_.y += PartHeader(part);
            Emit(shape, part, spaced);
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

    void Emit(const TableShape& shape, const PlannedPart& part, bool spaced)
    {
        sink_.Part(shape, part, spaced);
        atStart_ = false;
    }

    void PlaceRow(PlannedPart& part, PlannedRow row)
    {
        if (part.rows.empty())
            flow_.y += PartHeader(part);
        flow_.y += row.height;
        part.rows.push_back(std::move(row));
    }

    PlanSink& sink_;
    WorkDeadline deadline_;
    int maxPages_;
    Flow flow_;
    bool overPages_ = false;
    bool stopped_ = false;         // the text was left unfinished
    qsizetype characters_ = 0;     // measured since the last look at the clock
    bool atStart_ = true;          // nothing printed yet
};

} // namespace

bool PlanPages(const std::vector<Block>& blocks, PlanSink& sink, const WorkDeadline& deadline, int maxPages,
               bool* overPages)
{
    Planner planner(sink, deadline, maxPages);
    const bool whole = planner.Add(blocks);
    *overPages = planner.OverPages();
    return whole;
}

} // namespace Report
