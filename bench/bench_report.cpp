#include "LargeAnalysis.h"
#include "final/ReportSetup.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportEngine.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

namespace {

// The large landfill analysis with the built templates in its program folder's Reports.
Bench::LargeAnalysis& AnalysisWithTemplates()
{
    Bench::LargeAnalysis& analysis = Bench::LargeAnalysis::Get();
    const QDir built(QStringLiteral(ZELK_BUILT_PROGRAM_DIR "/Reports"));
    QDir().mkpath(analysis.FolderFile(QStringLiteral("Reports")));
    for (const QString& name : built.entryList(QDir::Files))
        QFile::copy(built.filePath(name), analysis.FolderFile(QStringLiteral("Reports/") + name));
    return analysis;
}

const Final::ReportInputs kInputs{0, 0, QStringLiteral("Composite Liner"), QString()};

// What the report prints, read once from the analysis.
const std::vector<Report::Block>& Blocks()
{
    static const std::vector<Report::Block> blocks = [] {
        AnalysisWithTemplates();
        ReportEngine engine;
        QString error;
        std::vector<Report::Block> read;
        if (!Final::SetUpTier2Report(engine, kInputs, &error) || !engine.Read(&read))
            qFatal("the report could not be read");
        return read;
    }();
    return blocks;
}

const QString kTitle = QStringLiteral("Tier 2 Evaluation Results");

// One line of the laid-out report: where it is and what it says.
struct Line {
    int page = 0;
    QPointF baseline;
    QFont font;
    QString text;
};

// The lines the report shows on each page, as Qt laid them out.
std::vector<Line> LinesOf(const Report::Document& document)
{
    const QTextDocument& text = document.Text();
    const qreal pageHeight = text.pageSize().height();
    const QRectF area = Report::TextArea();
    std::vector<Line> lines;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        const QPointF corner = text.documentLayout()->blockBoundingRect(block).topLeft();
        const QTextLayout* layout = block.layout();
        const QFont font = block.charFormat().font();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const QPointF top = corner + line.position();
            const int page = int(top.y() / pageHeight);
            const QString shown = block.text().mid(line.textStart(), line.textLength()).trimmed();
            if (!shown.isEmpty())
                lines.push_back(
                    {page, area.topLeft() + QPointF(top.x(), top.y() - page * pageHeight + line.ascent()), font, shown});
        }
    }
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.page < b.page; });
    return lines;
}

// Letter paper without margins, in points, as the report's.
void SetUpPages(QPdfWriter& writer)
{
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(72);
}

// The bare baseline: each line drawn by one drawText at its place on its page of a PDF
// writer of the same paper, with the page title and "Page n of m" of every page; the same
// text on the same pages, without a text document. (Column titles that the report repeats
// on the pages a table runs over are drawn once here, so the baseline errs on the fast side.)
void DrawBare(const std::vector<Line>& lines, int pages, const QString& pdf)
{
    QPdfWriter writer(pdf);
    SetUpPages(writer);
    QPainter painter(&writer);
    const QFont titleFont = Report::FontFor(Report::PageTitleFont);
    const QFont footerFont = Report::FontFor(Report::FooterFont);
    std::size_t next = 0;
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            writer.newPage();
        painter.setFont(titleFont);
        painter.drawText(QPointF(230, 36), kTitle);
        for (; next < lines.size() && lines[next].page <= p; ++next) {
            painter.setFont(lines[next].font);
            painter.drawText(lines[next].baseline, lines[next].text);
        }
        painter.setFont(footerFont);
        painter.drawText(QPointF(280, 766), QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages));
    }
    painter.end();
}

double Milliseconds(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// The floor of Qt's table engine for this report: the same cells in the plainest text
// document Qt allows, one QTextTable per report table with its column titles as the header
// row and no format on any cell, paragraph or heading, on pages of the same text area.
std::unique_ptr<QTextDocument> PlainTables(const std::vector<Report::Block>& blocks)
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->setDocumentMargin(0);
    document->setUseDesignMetrics(true);
    document->setDefaultFont(Report::FontFor(Report::TableFont));
    QTextOption option = document->defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    document->setDefaultTextOption(option);
    document->setPageSize(Report::TextArea().size());
    document->documentLayout();
    QTextCursor cursor(document.get());
    cursor.beginEditBlock();
    for (std::size_t i = 0; i < blocks.size();) {
        if (blocks[i].kind != Report::Block::Kind::TableHead) {
            cursor.insertBlock();
            cursor.insertText(blocks[i++].cells.value(0));
            continue;
        }
        std::size_t end = i + 1;
        while (end < blocks.size() && blocks[end].kind == Report::Block::Kind::TableRow)
            ++end;
        QTextTableFormat format;
        format.setBorder(0);
        format.setCellSpacing(0);
        format.setCellPadding(1.5);
        format.setHeaderRowCount(1);
        QList<QTextLength> widths;
        for (const Report::Column& column : blocks[i].columns)
            widths << QTextLength(QTextLength::PercentageLength, column.width);
        format.setColumnWidthConstraints(widths);
        QTextTable* table = cursor.insertTable(int(end - i), int(widths.size()), format);
        for (std::size_t row = i; row < end; ++row) {
            for (int c = 0; c < widths.size(); ++c) {
                if (!blocks[row].cells.value(c).isEmpty())
                    table->cellAt(int(row - i), c).firstCursorPosition().insertText(blocks[row].cells.value(c));
            }
        }
        cursor.movePosition(QTextCursor::End);
        i = end;
    }
    cursor.endEditBlock();
    return document;
}

// Each page as the report draws it: the title, the page's text, "Page n of m".
void DrawPlain(QTextDocument& document, const QString& pdf)
{
    QPdfWriter writer(pdf);
    SetUpPages(writer);
    QPainter painter(&writer);
    const QRectF area = Report::TextArea();
    const int pages = document.pageCount();
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            writer.newPage();
        painter.setFont(Report::FontFor(Report::PageTitleFont));
        painter.drawText(QPointF(230, 36), kTitle);
        painter.save();
        painter.translate(area.left(), area.top() - p * area.height());
        document.drawContents(&painter, QRectF(-area.left(), p * area.height(), Report::PaperSize().width(), area.height()));
        painter.restore();
        painter.setFont(Report::FontFor(Report::FooterFont));
        painter.drawText(QPointF(280, 766), QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages));
    }
    painter.end();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// In each iteration: (a) the Tier 2 report from its first formula to the closed PDF file
// (data read, laid out, drawn); (b) the same from the data already read; (c) the bare
// baseline of (b); (d) the floor of Qt's table engine for the same cells (PlainTables). (b),
// (c) and (d) read no data and take turns in an order that shifts each iteration, so that
// whatever else the machine does falls on all alike. (b) and (d) are split into their laying
// out (b1, d1: the text document built and paginated) and their drawing (b2, d2). The
// counters are medians over the iterations; b_over_c, d_over_c and b_over_d are the medians
// of each iteration's quotients.
void Tier2ReportAgainstBareDrawing(benchmark::State& state)
{
    Bench::LargeAnalysis& analysis = AnalysisWithTemplates();
    const std::vector<Report::Block>& blocks = Blocks();
    const std::unique_ptr<Report::Document> laidOut = Report::Layout(kTitle, blocks);
    const std::vector<Line> lines = LinesOf(*laidOut);
    const int pages = laidOut->PageCount();
    std::map<std::string, std::vector<double>> times;
    int plainPages = 0;
    bool failed = false;
    const std::function<void()> sides[] = {
        [&] {
            QElapsedTimer timer;
            timer.start();
            const std::unique_ptr<Report::Document> document = Report::Layout(kTitle, blocks);
            document->PageCount();
            const double laidOutMs = Milliseconds(timer);
            QString error;
            failed = failed || !Report::WritePdf(*document, analysis.FolderFile(QStringLiteral("layout.pdf")), &error);
            times["b"].push_back(Milliseconds(timer));
            times["b1"].push_back(laidOutMs);
        },
        [&] {
            QElapsedTimer timer;
            timer.start();
            DrawBare(lines, pages, analysis.FolderFile(QStringLiteral("baseline.pdf")));
            times["c"].push_back(Milliseconds(timer));
        },
        [&] {
            QElapsedTimer timer;
            timer.start();
            const std::unique_ptr<QTextDocument> plainTables = PlainTables(blocks);
            plainPages = plainTables->pageCount();
            const double laidOutMs = Milliseconds(timer);
            DrawPlain(*plainTables, analysis.FolderFile(QStringLiteral("plain.pdf")));
            times["d"].push_back(Milliseconds(timer));
            times["d1"].push_back(laidOutMs);
        },
    };
    int turn = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        ReportEngine engine;
        QString error;
        if (!Final::SetUpTier2Report(engine, kInputs, &error)
            || !engine.ExportPdf(analysis.FolderFile(QStringLiteral("report.pdf"))) || engine.PageCount() != pages) {
            state.SkipWithError("the report could not be produced");
            break;
        }
        times["a"].push_back(Milliseconds(timer));
        for (int i = 0; i < 3; ++i)
            sides[(turn + i) % 3]();
        ++turn;
        if (failed) {
            state.SkipWithError("the report could not be written");
            break;
        }
        times["b_over_c"].push_back(times["b"].back() / times["c"].back());
        times["d_over_c"].push_back(times["d"].back() / times["c"].back());
        times["b_over_d"].push_back(times["b"].back() / times["d"].back());
    }
    state.counters["a_report_ms"] = Median(times["a"]);
    state.counters["b_layout_pdf_ms"] = Median(times["b"]);
    state.counters["b1_laid_out_ms"] = Median(times["b1"]);
    state.counters["c_bare_ms"] = Median(times["c"]);
    state.counters["d_plain_tables_ms"] = Median(times["d"]);
    state.counters["d1_laid_out_ms"] = Median(times["d1"]);
    state.counters["b_over_c"] = Median(times["b_over_c"]);
    state.counters["d_over_c"] = Median(times["d_over_c"]);
    state.counters["b_over_d"] = Median(times["b_over_d"]);
    // The two files' sizes show that both sides write about as much.
    state.counters["b_pdf_kb"] = QFileInfo(analysis.FolderFile(QStringLiteral("layout.pdf"))).size() / 1024.0;
    state.counters["c_pdf_kb"] = QFileInfo(analysis.FolderFile(QStringLiteral("baseline.pdf"))).size() / 1024.0;
    state.counters["pages"] = pages;
    state.counters["d_pages"] = plainPages;
    state.counters["lines"] = double(lines.size());
}
BENCHMARK(Tier2ReportAgainstBareDrawing)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// One long value, in words and as one run without a blank, of half the longest a report may
// print, that length and ten times it: laid out (every page counted) and drawn into a PDF
// file. Time per character that stays the same from one length to the next is linear.
void LongValue(benchmark::State& state)
{
    const int length = int(state.range(0));
    const QString value = state.range(1) ? QStringLiteral("Harbour's Edge Works ").repeated(length / 21 + 1).left(length)
                                         : QStringLiteral("x").repeated(length);
    const std::vector<Report::Block> blocks = {{Report::Block::Kind::Heading, {QStringLiteral("Report")}, {}},
                                               {Report::Block::Kind::Text, {value}, {}}};
    const QString pdf = QDir::temp().filePath(QStringLiteral("zelk-bench-long-value.pdf"));
    int pages = 0;
    std::vector<double> laidOut, drawn;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const std::unique_ptr<Report::Document> document = Report::Layout(kTitle, blocks);
        pages = document->PageCount();
        laidOut.push_back(Milliseconds(timer));
        QString error;
        if (!Report::WritePdf(*document, pdf, &error)) {
            state.SkipWithError("the report could not be written");
            break;
        }
        drawn.push_back(Milliseconds(timer) - laidOut.back());
    }
    QFile::remove(pdf);
    state.counters["pages"] = pages;
    state.counters["laid_out_ms"] = Median(laidOut);
    state.counters["drawn_ms"] = Median(drawn);
    state.counters["us_per_1000_characters"] = (Median(laidOut) + Median(drawn)) * 1e6 / length;
}
BENCHMARK(LongValue)
    ->ArgsProduct({{50000, 100000, 1000000}, {1, 0}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
