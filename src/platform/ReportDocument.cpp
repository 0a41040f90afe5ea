#include "platform/ReportDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QDeadlineTimer>
#include <QDir>
#include <QFontMetricsF>
#include <QIODevice>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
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
// How much goes into the text between two looks at the clock, some hundredths of a second of
// layout: a table goes in whole, so this is at least the table.
constexpr std::size_t kBlocksPerLayout = 500;
constexpr qsizetype kCharactersPerLayout = 20000;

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

QString Breakable(const QString& text)
{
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
    for (qsizetype at = breaks.toNextBoundary(); at > 0 && at < text.size(); at = breaks.toNextBoundary()) {
        if (BreaksAfter(text.at(at - 1)))
            continue;
        flush(at);
        result += kWordJoiner;
    }
    if (result.isNull())
        result = text;
    else
        flush(text.size());
    if (result.size() <= kLongestUnbrokenRun)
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

// Turns the blocks into the text document: paragraphs, and tables whose header rows Qt
// repeats on every page a table runs over. Qt keeps a table's header rows on the page of
// the first line of its first row, and so a heading joins the header rows of what follows
// it: the table it titles, or a table of one column that holds the next paragraph.
class Builder {
public:
    explicit Builder(QTextDocument* document) : cursor_(document)
    {
        // Inside one edit block the document is laid out once, after the last insertion.
        cursor_.beginEditBlock();
        SetSeparator();
    }
    ~Builder()
    {
        for (QTextBlock block = cursor_.document()->begin(); block.isValid(); block = block.next())
            if (block.length() > kLongParagraph)
                block.layout()->setCacheEnabled(true);
        cursor_.endEditBlock();
    }

    // False when the deadline passes first: the rest is left out.
    bool Add(const std::vector<Block>& blocks, const QDeadlineTimer& deadline)
    {
        std::size_t i = 0;
        std::size_t laidOut = 0;     // the blocks before this are laid out
        qsizetype characters = 0;    // in the blocks since then
        while (i < blocks.size()) {
            // Qt lays out what an edit block added when it ends, in one go: so the text goes in
            // a little at a time, and no more once its time is over.
            if (i - laidOut >= kBlocksPerLayout || characters >= kCharactersPerLayout) {
                cursor_.endEditBlock();
                cursor_.beginEditBlock();
                if (deadline.hasExpired())
                    return false;
                laidOut = i;
                characters = 0;
            }
            const std::size_t first = i;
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
            for (std::size_t added = first; added < i; ++added)
                for (const QString& cell : blocks[added].cells)
                    characters += cell.size();
        }
        return true;
    }

private:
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
        QTextBlockFormat block;
        if (heading && !atStart_)
            block.setTopMargin(kHeadingSpace);
        const QTextCharFormat format = CharFormat(role);
        if (separator_) {
            cursor_.setBlockFormat(block);
            cursor_.setBlockCharFormat(format);
        } else {
            cursor_.insertBlock(block, format);
        }
        cursor_.insertText(Breakable(text), format);
        separator_ = false;
        atStart_ = false;
    }

    QTextTable* StartTable(int rows, int columns, const QTextTableFormat& format)
    {
        if (!separator_) {
            cursor_.insertBlock();
            SetSeparator();
        }
        return cursor_.insertTable(rows, columns, format);
    }

    void EndTable()
    {
        cursor_.movePosition(QTextCursor::End);
        SetSeparator();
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

    // (A cell's first block keeps the cell's own format, its span and padding, in the place
    // of a block's character format, so that is left alone.)
    void Fill(QTextTable* table, int row, int column, const QString& text, const QTextCharFormat& format)
    {
        table->cellAt(row, column).firstCursorPosition().insertText(Breakable(text), format);
    }

    // A cell in the document's own font, the table font: no format of its own to look up.
    void Fill(QTextTable* table, int row, int column, const QString& text)
    {
        table->cellAt(row, column).firstCursorPosition().insertText(Breakable(text));
    }

    void HeadingRows(QTextTable* table, const std::vector<const Block*>& headings, int columns)
    {
        const QTextCharFormat format = CharFormat(HeadingFont);
        for (int r = 0; r < int(headings.size()); ++r) {
            if (columns > 1)
                table->mergeCells(r, 0, 1, columns);
            QTextTableCellFormat cell;
            cell.setPadding(0);
            if (r > 0 || !atStart_)
                cell.setTopPadding(kHeadingSpace);
            cell.setBottomPadding(kCellPadding);
            table->cellAt(r, 0).setFormat(cell);
            Fill(table, r, 0, headings[r]->cells.value(0), format);
        }
    }

    // A table from its column titles at blocks[head] and the rows after them, with the
    // headings before it among its header rows. Gives the index after its last row.
    std::size_t Table(const std::vector<const Block*>& headings, const std::vector<Block>& blocks, std::size_t head)
    {
        std::size_t end = head + 1;
        while (end < blocks.size() && blocks[end].kind == Block::Kind::TableRow)
            ++end;
        const QList<Column>& columns = blocks[head].columns;
        const int columnCount = int(columns.size());
        const int headingRows = int(headings.size());
        if (columnCount == 0) {
            for (const Block* heading : headings)
                Paragraph(heading->cells.value(0), HeadingFont, true);
            return end;
        }
        QTextTableFormat format = TableFormat(headingRows + 1);
        const auto width = [](const Column& column) {
            return std::isfinite(column.width) && column.width > 0 ? column.width : kMinColumnWidth;
        };
        double total = 0;
        for (const Column& column : columns)
            total += width(column);
        QList<QTextLength> widths;
        for (const Column& column : columns)
            widths << QTextLength(QTextLength::PercentageLength, width(column) * 100 / total);
        format.setWidth(QTextLength(QTextLength::PercentageLength, std::min(total, 100.0)));
        format.setColumnWidthConstraints(widths);
        QTextTable* table = StartTable(headingRows + 1 + int(end - head - 1), columnCount, format);
        HeadingRows(table, headings, columnCount);

        // The column titles, ruled off from the rows.
        QTextTableCellFormat titleCell;
        titleCell.setBottomBorder(kRuleWidth);
        titleCell.setBottomBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        titleCell.setBottomBorderBrush(Qt::black);
        const QTextCharFormat titleFormat = CharFormat(TableHeadFont);
        for (int c = 0; c < columnCount; ++c) {
            table->cellAt(headingRows, c).setFormat(titleCell);
            Fill(table, headingRows, c, blocks[head].cells.value(c), titleFormat);
        }
        for (std::size_t i = head + 1; i < end; ++i) {
            const int row = headingRows + 1 + int(i - head - 1);
            for (int c = 0; c < columnCount; ++c) {
                const QString text = blocks[i].cells.value(c);
                if (!text.isEmpty())
                    Fill(table, row, c, text);
            }
        }
        EndTable();
        return end;
    }

    // Headings with the paragraph that follows them, in a table of one column.
    void Grouped(const std::vector<const Block*>& headings, const Block& text)
    {
        QTextTableFormat format = TableFormat(int(headings.size()));
        format.setCellPadding(0);
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        QTextTable* table = StartTable(int(headings.size()) + 1, 1, format);
        HeadingRows(table, headings, 1);
        Fill(table, int(headings.size()), 0, text.cells.value(0), CharFormat(BodyFont));
        EndTable();
    }

    QTextCursor cursor_;
    bool separator_ = false;   // the cursor's block is an empty separator
    bool atStart_ = true;      // nothing printed yet
};

} // namespace

Document::Document(const QString& title, const std::vector<Block>& blocks, const QDeadlineTimer& deadline)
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
    complete_ = Builder(text_.get()).Add(blocks, deadline);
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
    // A font the program's installation provides, so the text of an exported file can be
    // searched and copied.
    QFont font(QStringLiteral("DejaVu Sans"));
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

std::unique_ptr<Document> Layout(const QString& title, const std::vector<Block>& blocks, const QDeadlineTimer& deadline)
{
    auto document = std::make_unique<Document>(title, blocks, deadline);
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
