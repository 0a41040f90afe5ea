// KRUVASK_V2 runs on the input files that the Tier 2 writers produce for the
// shipped database: one realization on one core and on eight threads against
// the bare computation of the same realizations (the step responses of both
// zones at every time of their series, on one core); one whole run of the
// program (start, reading, the Monte Carlo on every processor, writing) beside
// the start of the program alone; the sample of a run (cells of the discrete
// draws in proportion, a Latin hypercube within each) against the previous one
// (a Latin hypercube over all realizations), each timed in the same run and
// measured by the spread of its 90th percentile over seeds; and the same
// spread for every shipped constituent and for the national factors. The run
// manager starts one run per constituent and liner, so one run must stay under
// 0.3 s wall time and the spread under 2 %.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// The model's headers before Qt's, whose keyword macros they would meet.
#include "files.h"
#include "national.h"
#include "template_files.h"

#include "BenchSupport.h"

namespace fs = std::filesystem;
using kruvask::ModelInput;

namespace {

constexpr int kSeeds = 10;

fs::path goldenFolder() { return fs::path(ZELK_SOURCE_DIR) / "tests" / "tier2_runs" / "golden"; }

// A constituent's input file for a Tier 2 run on the golden site of its unit.
struct Case {
  std::string input;  // the constituent file's name: a golden one unless `lines` holds it
  std::string site;
  std::vector<std::string> lines;
};

ModelInput inputOf(const Case& c) {
  ModelInput in;
  kruvask::parseConstituentFile(c.lines.empty() ? kruvask::readLines((goldenFolder() / c.input).string()) : c.lines,
                                in, c.input);
  kruvask::parseSiteFile(kruvask::readLines((goldenFolder() / c.site).string()), in);
  return in;
}

// The previous sample: each random number of every realization in its own one
// of n equal slices of [0, 1), the slices shuffled per number.
kruvask::Strata previousSample(std::uint64_t seed, int n) {
  kruvask::Strata s;
  s.realizations = n;
  s.u.resize(static_cast<std::size_t>(n) * s.dimensions);
  std::uint64_t state = seed ^ 0x2545F4914F6CDD1DULL;
  auto uniform = [&state] {
    state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return static_cast<double>((z ^ (z >> 31)) >> 11) * 0x1.0p-53;
  };
  std::vector<int> order(n);
  for (int k = 0; k < s.dimensions; ++k) {
    for (int i = 0; i < n; ++i) order[i] = i;
    for (int i = n - 1; i > 0; --i) std::swap(order[i], order[std::min(i, static_cast<int>(uniform() * (i + 1)))]);
    for (int r = 0; r < n; ++r) s.u[static_cast<std::size_t>(r) * s.dimensions + k] = (order[r] + uniform()) / n;
  }
  return s;
}

// The relative standard deviation (%) of a run's 90th percentiles over seeds,
// the largest of the four measures, and the mean wall time of a run (ms).
struct Spread {
  double percent = 0, ms = 0;
};

Spread spread(const ModelInput& in, bool previous, int seeds = kSeeds, int threads = 0) {
  std::array<std::vector<double>, kruvask::kMeasures> values;
  double seconds = 0;
  for (int s = 0; s < seeds; ++s) {
    const auto seed = 1000 + static_cast<std::uint64_t>(s);
    const auto start = std::chrono::steady_clock::now();
    const auto result = previous ? kruvask::run(in, previousSample(seed, in.realizations), seed, threads)
                                 : kruvask::run(in, seed, threads);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (int m = 0; m < kruvask::kMeasures; ++m) values[m].push_back(result.percentile[m]);
  }
  Spread out;
  out.ms = 1000 * seconds / seeds;
  for (const auto& v : values) {
    double mean = 0, square = 0;
    for (double x : v) mean += x / seeds;
    for (double x : v) square += (x - mean) * (x - mean) / (seeds - 1);
    if (mean > 0) out.percent = std::max(out.percent, 100 * std::sqrt(square) / mean);
  }
  return out;
}

// The shipped data, with a Tier 2 constituent file for each constituent and
// unit built as the writers build it (1 mg/L, the default pH, soil drawn).
const kruvask::national::Data& shipped() {
  static const kruvask::national::Data data = kruvask::national::load(std::string(ZELK_SOURCE_DIR) + "/data");
  return data;
}
Case shippedCase(const std::string& name, int unit) {
  static const std::vector<kruvask::national::Combo> combos = kruvask::national::combos(shipped(), 1);
  static const char* const sites[] = {"LFSITE.DAT", "SISITE.DAT", "WPSITE.DAT", "LTSITE.DAT"};
  for (const auto& c : shipped().constituents)
    if (c.name == name)
      for (const auto& combo : combos)
        if (combo.unit->index == unit && combo.liner == 0)
          return {std::to_string(c.cas) + "_" + combo.unit->code + "NL.in", sites[unit],
                  kruvask::national::constituentLines(shipped(), combo, &c)};
  throw std::runtime_error("no shipped constituent " + name);
}

// A run folder holding one constituent file and its site file.
fs::path prepare(const Case& c) {
  const fs::path folder = kvtest::freshFolder("bench");
  if (c.lines.empty())
    fs::copy_file(goldenFolder() / c.input, folder / c.input);
  else
    kvtest::writeCrlf(folder / c.input, c.lines);
  fs::copy_file(goldenFolder() / c.site, folder / c.site);
  return folder;
}

// One run as the run manager makes it: the program started as a process on
// the input files, until it has written its result and ended.
void WholeRun(benchmark::State& state, const Case& c) {
  const fs::path folder = prepare(c);
  for (auto _ : state) {
    const auto r = kvtest::runProgram({"0", (folder / c.input).string(), folder.string(), "Bench"});
    if (r.exitCode != 0) state.SkipWithError(r.stderrText.c_str());
  }
  fs::remove_all(folder);
}

// The start of the program alone, on a command line that it refuses at once:
// the share of a whole run that is not the model's.
void StartOnly(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(kvtest::runProgram({"1"}).exitCode);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// The time of one realization (µs, the medians over the iterations): the
// whole run on one core and on eight threads, against the baseline on one
// core, the bare computation of the same realizations: both zones' step
// responses at every time of the realization's series, from the values that
// the run worked out for it, for every realization whose series the model
// computes. No way of making the series avoids evaluating the closed form at
// each of its times; the model adds the draws, the derived values, the
// convolution and the peak search. `ratio` is one core against the baseline,
// `thread_speedup` one core against eight threads.
void Realizations(benchmark::State& state, const Case& c) {
  const ModelInput in = inputOf(c);
  constexpr std::uint64_t kSeed = 1000;
  const int steps = in.timeSteps;
  struct Zones {
    kruvask::StepResponse unsaturated, saturated;
    double dt;
    bool throughUnsaturated;
  };
  std::vector<Zones> zones;
  for (const kruvask::RealizationResult& r : kruvask::run(in, kSeed, 1).realizations) {
    const kruvask::Derived& x = r.derived;
    const kruvask::Transport t = kruvask::transport(in, r.draw, x);
    if (!(t.factor > 0) || (!(t.unsatVelocity > 0) && x.unsatDepth > 0)) continue;  // no series made
    zones.push_back({{x.unsatDepth, t.unsatVelocity, t.unsatDispersion, x.unsatRetardation, x.decayUnsat},
                     {r.draw.wellX, t.satVelocity, t.satDispersion, x.satRetardation, x.decaySat},
                     x.dt,
                     x.unsatDepth > 0});
  }
  std::vector<double> series(steps + 1);
  double checksum = 0;
  const double n = in.realizations;
  auto baseline = [&] {
    return Bench::Seconds([&] {
      for (const Zones& z : zones) {
        if (z.throughUnsaturated) {
          z.unsaturated.series(0, z.dt, steps + 1, series.data());
          checksum += series[steps];
        }
        z.saturated.series(z.throughUnsaturated ? 0.5 : 1, z.dt, steps, series.data());
        checksum += series[steps - 1];
      }
    }) / n;
  };
  auto program = [&](int threads) {
    return Bench::Seconds([&] { benchmark::DoNotOptimize(kruvask::run(in, kSeed, threads).percentile); }) / n;
  };
  std::vector<double> oneCore, eightThreads, bare;
  int turn = 0;
  for (auto _ : state) {
    // Each in turn first, so that the machine's other work falls on all alike.
    for (int i = 0; i < 3; ++i) {
      switch ((turn + i) % 3) {
        case 0: oneCore.push_back(program(1)); break;
        case 1: eightThreads.push_back(program(8)); break;
        default: bare.push_back(baseline()); break;
      }
    }
    ++turn;
    state.SetIterationTime(oneCore.back() * n);
  }
  benchmark::DoNotOptimize(checksum);
  state.counters["program_us"] = 1e6 * median(oneCore);
  state.counters["threads8_us"] = 1e6 * median(eightThreads);
  state.counters["baseline_us"] = 1e6 * median(bare);
  state.counters["ratio"] = median(oneCore) / median(bare);
  state.counters["thread_speedup"] = median(oneCore) / median(eightThreads);
}

// The sample against the previous one on the same input, in the same run:
// the spread of each over kSeeds seeds and the wall time of one run (in the
// process, every processor).
void SampleAgainstPrevious(benchmark::State& state, const Case& c) {
  const ModelInput in = inputOf(c);
  Spread now, before;
  for (auto _ : state) {
    before = spread(in, true);
    now = spread(in, false);
  }
  state.counters["spread_pct"] = now.percent;
  state.counters["previous_spread_pct"] = before.percent;
  state.counters["run_ms"] = now.ms;
  state.counters["previous_run_ms"] = before.ms;
  state.counters["time_ratio"] = now.ms / before.ms;
}

// Every shipped constituent of one class at every unit without liner: the
// median and the largest spread over kSeeds seeds, of the sample and of the
// previous one. Takes minutes.
void ShippedConstituents(benchmark::State& state, char kind) {
  std::vector<double> now, before;
  for (auto _ : state) {
    now.clear();
    before.clear();
    for (const auto& c : shipped().constituents) {
      const bool hydrolyses = !c.ka.empty() || !c.kn.empty() || !c.kb.empty();
      const char k = c.metal ? 'M' : hydrolyses ? 'H' : 'O';
      if (k != kind) continue;
      for (int unit = 0; unit < 4; ++unit) {
        const ModelInput in = inputOf(shippedCase(c.name, unit));
        now.push_back(spread(in, false).percent);
        before.push_back(spread(in, true).percent);
      }
    }
  }
  state.counters["runs"] = static_cast<double>(now.size());
  state.counters["median_pct"] = median(now);
  state.counters["max_pct"] = now.empty() ? 0 : *std::max_element(now.begin(), now.end());
  state.counters["previous_median_pct"] = median(before);
  state.counters["previous_max_pct"] = before.empty() ? 0 : *std::max_element(before.begin(), before.end());
}

// The national factors of the landfill without liner over seeds of the
// national sample: their relative standard deviation (%).
void NationalFactorSpread(benchmark::State& state, const char* name) {
  const auto& data = shipped();
  const kruvask::national::Constituent* chosen = nullptr;
  for (const auto& c : data.constituents)
    if (name == c.name) chosen = &c;
  std::vector<double> factors;
  for (auto _ : state) {
    factors.clear();
    for (int s = 0; s < kSeeds; ++s) {
      const auto combos = kruvask::national::combos(data, 0, "/" + std::to_string(s));
      factors.push_back(kruvask::national::dilutionFactor(data, combos.front(), chosen));
    }
  }
  double mean = 0, square = 0;
  for (double x : factors) mean += x / kSeeds;
  for (double x : factors) square += (x - mean) * (x - mean) / (kSeeds - 1);
  state.counters["daf"] = mean;
  state.counters["spread_pct"] = 100 * std::sqrt(square) / mean;
}

const Case kLandfill{"71432_LFNL.in", "LFSITE.DAT", {}};
const Case kWastePile{"71432_WPNL.in", "WPSITE.DAT", {}};
const Case kImpoundment{"7440439_SICL.in", "SISITE.DAT", {}};
const Case kLandApplication{"79345_LAUNL.in", "LTSITE.DAT", {}};

}  // namespace

BENCHMARK_CAPTURE(Realizations, landfill_benzene, kLandfill)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Realizations, landfill_lead, shippedCase("Lead", 0))
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Realizations, waste_pile_benzene, kWastePile)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Realizations, impoundment_cadmium_clay, kImpoundment)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Realizations, land_application_tetrachloroethane, kLandApplication)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(StartOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(WholeRun, landfill_benzene, kLandfill)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(WholeRun, landfill_lead, shippedCase("Lead", 0))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(WholeRun, waste_pile_benzene, kWastePile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(WholeRun, impoundment_cadmium_clay, kImpoundment)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(WholeRun, land_application_tetrachloroethane, kLandApplication)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(SampleAgainstPrevious, landfill_benzene, kLandfill)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(SampleAgainstPrevious, landfill_lead, shippedCase("Lead", 0))->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(SampleAgainstPrevious, landfill_cadmium, shippedCase("Cadmium", 0))
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(SampleAgainstPrevious, waste_pile_benzene, kWastePile)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(SampleAgainstPrevious, impoundment_cadmium_clay, kImpoundment)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(SampleAgainstPrevious, land_application_tetrachloroethane, kLandApplication)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(NationalFactorSpread, landfill_generic, "")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(NationalFactorSpread, landfill_lead, "Lead")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(NationalFactorSpread, landfill_pentachlorophenol, "Pentachlorophenol")
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(ShippedConstituents, metals, 'M')->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(ShippedConstituents, hydrolysing_organics, 'H')->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(ShippedConstituents, other_organics, 'O')->Iterations(1)->Unit(benchmark::kSecond);
