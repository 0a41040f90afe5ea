#include "LargeAnalysis.h"
#include "final/ReportSetup.h"
#include "platform/ReportDocument.h"
#include "platform/ReportEngine.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <benchmark/benchmark.h>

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

// From the first formula to the closed PDF file.
void Tier2ReportToPdf(benchmark::State& state)
{
    Bench::LargeAnalysis& analysis = AnalysisWithTemplates();
    const QString pdf = analysis.FolderFile(QStringLiteral("report.pdf"));
    int pages = 0;
    for (auto _ : state) {
        ReportEngine engine;
        QString error;
        if (!Final::SetUpTier2Report(engine, kInputs, &error) || !engine.ExportPdf(pdf)) {
            state.SkipWithError("the report could not be produced");
            break;
        }
        pages = engine.PageCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(Tier2ReportToPdf)->Unit(benchmark::kMillisecond);

// The bare baseline: the same report's plain-text lines, one drawText each, on a PDF
// writer of the same page size.
void PlainLinesToPdf(benchmark::State& state)
{
    Bench::LargeAnalysis& analysis = AnalysisWithTemplates();
    ReportEngine engine;
    QString error;
    if (!Final::SetUpTier2Report(engine, kInputs, &error) || !engine.Build()) {
        state.SkipWithError("the report could not be built");
        return;
    }
    const QStringList lines = engine.PlainText().split(QLatin1Char('\n'));
    const QString pdf = analysis.FolderFile(QStringLiteral("baseline.pdf"));
    for (auto _ : state) {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(72);
        QPainter painter(&writer);
        painter.setFont(Report::FontFor(Report::TableFont));
        qreal y = 66;
        for (const QString& line : lines) {
            if (y > 744) {
                writer.newPage();
                y = 66;
            }
            painter.drawText(QPointF(50, y), line);
            y += 10;
        }
        painter.end();
    }
    state.counters["lines"] = double(lines.size());
}
BENCHMARK(PlainLinesToPdf)->Unit(benchmark::kMillisecond);

} // namespace
