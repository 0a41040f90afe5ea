#include "LargeAnalysis.h"
#include "core/SavedAnalysis.h"
#include "platform/Forms.h"
#include "shell/AnalysisCommands.h"

#include <QPushButton>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

void SaveLargeAnalysis(benchmark::State& state)
{
    Bench::LargeAnalysis& analysis = Bench::LargeAnalysis::Get();
    for (auto _ : state)
        if (!Analysis::SaveAnalysis(analysis.File()))
            state.SkipWithError("save failed");
}
BENCHMARK(SaveLargeAnalysis)->Unit(benchmark::kMillisecond);

void OpenLargeAnalysis(benchmark::State& state)
{
    Bench::LargeAnalysis& analysis = Bench::LargeAnalysis::Get();
    Analysis::SaveAnalysis(analysis.File());
    for (auto _ : state) {
        QTimer::singleShot(0, [] {
            if (ChildForm* dialog = Forms::Find(QStringLiteral("frmOpen")))
                dialog->findChild<QPushButton*>(QStringLiteral("btnOpen"))->click();
        });
        if (!Analysis::OpenAnalysis(analysis.File()))
            state.SkipWithError("open failed");
    }
}
BENCHMARK(OpenLargeAnalysis)->Unit(benchmark::kMillisecond);

} // namespace
