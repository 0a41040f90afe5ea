#include "core/Display.h"
#include "shell/frmMain.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

void FormatValueTable(benchmark::State& state)
{
    std::vector<float> values;
    for (int i = 0; i < 1000; ++i)
        values.push_back(static_cast<float>((i - 500) * 1.37e-3 * (i % 7 == 0 ? 1e5 : 1.0)));
    for (auto _ : state)
        for (float v : values)
            benchmark::DoNotOptimize(zelk::Display::FormatValue(v));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}
BENCHMARK(FormatValueTable);

void FormatAndParseCAS(benchmark::State& state)
{
    for (auto _ : state)
        for (int32_t cas = 50000; cas < 51000; ++cas)
            benchmark::DoNotOptimize(zelk::Display::ParseCAS(zelk::Display::FormatCAS(cas)));
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(FormatAndParseCAS);

void ShowMainWindow(benchmark::State& state)
{
    for (auto _ : state) {
        frmMain window;
        window.show();
        QApplication::processEvents();
    }
}
BENCHMARK(ShowMainWindow)->Unit(benchmark::kMillisecond);

} // namespace
