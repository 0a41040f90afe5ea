#include "platform/report/ReportDocument.h"

#include "core/OutsideFile.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QIODevice>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <cmath>

namespace Report {

namespace {

// Less than any line is tall: what lies this close to a page's edge is the other page's.
constexpr qreal kPageEdge = 1;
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

QTextCharFormat CharFormat(int role)
{
    QTextCharFormat format;
    format.setFont(FontFor(role), QTextCharFormat::FontPropertiesAll);
    return format;
}

// How much goes into the text between two looks at the clock: Qt lays out what went in since
// the last look in one go.
constexpr int kPagesPerLayout = 40;
constexpr qsizetype kCharactersPerLayout = 200000;
constexpr std::chrono::milliseconds kMeasuringPerLayout{40};

// Builds the text document from the plan: each paragraph as a block, each part of a table as
// a Qt table, and lets Qt lay out what went in once enough has.
class Builder : public PlanSink {
public:
    Builder(QTextDocument* document, const WorkDeadline& deadline) : cursor_(document), deadline_(deadline)
    {
        // Inside one edit block the document is laid out once, after the last insertion.
        cursor_.beginEditBlock();
        SetSeparator();
        sinceLayout_.start();
    }

    // Ends the text: what went in since the last layout is dropped when the plan was left
    // unfinished (it would be laid out when the edit block ends, for a text that is not shown).
    void End(bool whole)
    {
        if (!whole) {
            cursor_.select(QTextCursor::Document);
            cursor_.removeSelectedText();
        } else {
            for (QTextBlock block = cursor_.document()->begin(); block.isValid(); block = block.next())
                if (block.length() > kLongParagraph)
                    block.layout()->setCacheEnabled(true);
        }
        cursor_.endEditBlock();
    }

    // Lets Qt lay out what went in once enough has; false when the deadline has passed.
    bool GoOn(int page, qsizetype characters) override
    {
        characters_ += characters;
        if (page - pageAtLayout_ < kPagesPerLayout && characters_ < kCharactersPerLayout
            && !sinceLayout_.hasExpired(kMeasuringPerLayout.count()))
            return !deadline_.hasExpired();
        cursor_.endEditBlock();
        cursor_.beginEditBlock();
        pageAtLayout_ = page;
        characters_ = 0;
        sinceLayout_.restart();
        return !deadline_.hasExpired();
    }

    void Paragraph(const PlannedParagraph& paragraph) override
    {
        QTextBlockFormat block;
        if (paragraph.topMargin > 0)
            block.setTopMargin(paragraph.topMargin);
        if (paragraph.newPage)
            block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        const QTextCharFormat format = CharFormat(paragraph.role);
        if (separator_) {
            cursor_.setBlockFormat(block);
            cursor_.setBlockCharFormat(format);
        } else {
            cursor_.insertBlock(block, format);
        }
        cursor_.insertText(paragraph.shown, format);
        separator_ = false;
    }

    // Puts a part into the text as a Qt table.
    void Part(const TableShape& shape, const PlannedPart& part, bool spaced) override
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

    QTextTable* StartTable(int rows, int columns, const QTextTableFormat& format)
    {
        if (!separator_) {
            cursor_.insertBlock();
            SetSeparator();
        }
        return cursor_.insertTable(rows, columns, format);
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
    WorkDeadline deadline_;
    int pageAtLayout_ = 0;         // where the text had come to at the last layout
    qsizetype characters_ = 0;     // gone in since then
    QElapsedTimer sinceLayout_;
    bool separator_ = false;   // the cursor's block is an empty separator
};

} // namespace

Document::Document(const QString& title, const std::vector<Block>& blocks, const WorkDeadline& deadline,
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
    Builder builder(text_.get(), deadline);
    complete_ = PlanPages(blocks, builder, deadline, maxPages, &overPages_);
    builder.End(complete_);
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
    // The whole width of the sheet, so that no letter at the edge of the text is cut.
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

std::unique_ptr<Document> Layout(const QString& title, const std::vector<Block>& blocks, const WorkDeadline& deadline,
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
Drawn Paint(const Document& document, QPagedPaintDevice* device, const WorkDeadline& deadline, QString* error,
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
    const WorkDeadline deadline(DrawingTime());
    const QString unwritable = QStringLiteral("The file %1 cannot be written.").arg(QDir::toNativeSeparators(path));
    // Written beside the file and put in its place only whole: in place of a plain file, or of
    // none, never of a device or a fifo that a link leads to.
    const OutsideFile::Named named = OutsideFile::FileNamedBy(path);
    if (const QString refused = OutsideFile::PlainFileRefusal(named); !refused.isEmpty()) {
        *error = QStringLiteral("The file %1 cannot be written: %2").arg(QDir::toNativeSeparators(path), refused);
        return false;
    }
    QSaveFile file(named.file);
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
        if (Paint(document, &writer, WorkDeadline(DrawingTime()), error, span) != Drawn::Whole)
            return false;
    }
    return Paint(document, printer, WorkDeadline(), error, span) == Drawn::Whole;
}

namespace Testing {

void SetDrawingTime(std::chrono::milliseconds time)
{
    DrawingTime() = time;
}

} // namespace Testing

} // namespace Report
