// KRUVASK_V2 runs on the input files that the Tier 2 writers produce for the
// shipped database (the goldens of tests/tier2_runs): one whole run of the
// program (start, reading, the Monte Carlo on every core, writing) against the
// bare start of the program, and the sampling error of the 90th percentile
// measured over repeated seeds. The run manager starts one run per constituent and
// liner, so one run must stay under 0.3 s wall time and the error under 2 %.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "files.h"
#include "template_files.h"

namespace fs = std::filesystem;

namespace {

struct Golden {
  const char* input;
  const char* site;
};

fs::path goldenFolder() { return fs::path(ZELK_SOURCE_DIR) / "tests" / "tier2_runs" / "golden"; }

// A run folder holding one golden input file and its site file.
fs::path prepare(const Golden& g) {
  const fs::path folder = kvtest::freshFolder("bench");
  fs::copy_file(goldenFolder() / g.input, folder / g.input);
  fs::copy_file(goldenFolder() / g.site, folder / g.site);
  return folder;
}

// One run as the run manager makes it: the program started as a process on
// the input files, until it has written its result and ended.
void WholeRun(benchmark::State& state, Golden g) {
  const fs::path folder = prepare(g);
  for (auto _ : state) {
    const auto r = kvtest::runProgram({"0", (folder / g.input).string(), folder.string(), "Bench"});
    if (r.exitCode != 0) state.SkipWithError(r.stderrText.c_str());
  }
  fs::remove_all(folder);
}

// The bare baseline: starting the program on a command line that it refuses
// at once.
void BaselineStartOnly(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(kvtest::runProgram({"1"}).exitCode);
}

// The relative standard deviation (%) of each measure's percentile over
// `seeds` runs that differ only in their seed; the largest of the four.
void SamplingError(benchmark::State& state, Golden g) {
  kruvask::ModelInput in;
  kruvask::parseConstituentFile(kruvask::readLines((goldenFolder() / g.input).string()), in);
  kruvask::parseSiteFile(kruvask::readLines((goldenFolder() / g.site).string()), in);
  constexpr int seeds = 24;
  double worst = 0;
  for (auto _ : state) {
    std::array<std::vector<double>, kruvask::kMeasures> values;
    for (int s = 0; s < seeds; ++s) {
      const auto result = kruvask::run(in, 1000 + static_cast<std::uint64_t>(s));
      for (int m = 0; m < kruvask::kMeasures; ++m) values[m].push_back(result.percentile[m]);
    }
    worst = 0;
    for (const auto& v : values) {
      double mean = 0, square = 0;
      for (double x : v) mean += x / seeds;
      for (double x : v) square += (x - mean) * (x - mean) / (seeds - 1);
      if (mean > 0) worst = std::max(worst, 100 * std::sqrt(square) / mean);
    }
  }
  state.counters["realizations"] = in.realizations;
  state.counters["p90_error_pct"] = worst;
}

const Golden kLandfill{"71432_LFNL.in", "LFSITE.DAT"};
const Golden kWastePile{"71432_WPNL.in", "WPSITE.DAT"};
const Golden kImpoundment{"7440439_SICL.in", "SISITE.DAT"};
const Golden kLandApplication{"79345_LAUNL.in", "LTSITE.DAT"};

}  // namespace

BENCHMARK(BaselineStartOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(WholeRun, landfill_benzene, kLandfill)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(WholeRun, waste_pile_benzene, kWastePile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(WholeRun, impoundment_cadmium_clay, kImpoundment)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(WholeRun, land_application_tetrachloroethane, kLandApplication)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(SamplingError, landfill_benzene, kLandfill)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(SamplingError, waste_pile_benzene, kWastePile)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(SamplingError, impoundment_cadmium_clay, kImpoundment)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(SamplingError, land_application_tetrachloroethane, kLandApplication)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
