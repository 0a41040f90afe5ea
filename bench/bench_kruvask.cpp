// One KRUVASK_V2 run (1000 realizations): reading both input files, the Monte
// Carlo and writing the result file. The run manager starts one per
// constituent and liner, so this must stay well under 0.3 s.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "files.h"
#include "template_files.h"

namespace {

struct Case {
  const char* wmu;
  const char* liner;
  const char* type;
};

void runOnce(benchmark::State& state, Case k) {
  const auto folder = kvtest::freshFolder("bench");
  kvtest::ChemSpec c;
  c.wmu = k.wmu;
  c.liner = k.liner;
  c.type = k.type;
  c.metalId = 5;
  c.kn = 0.01;
  c.soilType = 4;
  c.aquifer = 13;
  kvtest::SiteSpec s;
  s.wmu = k.wmu;
  s.soilType = 4;
  s.aquifer = 13;
  const std::string name = std::string("71432_") + k.wmu + k.liner + ".in";
  kvtest::writeCrlf(folder / kruvask::siteFileName(kruvask::Wmu::LF, kruvask::Liner::NL), kvtest::siteLines(s));
  kvtest::writeCrlf(folder / kruvask::siteFileName(kruvask::Wmu::SI, kruvask::Liner::NL), kvtest::siteLines(s));
  kvtest::writeCrlf(folder / name, kvtest::chemLines(c));
  for (auto _ : state) kruvask::runFiles((folder / name).string(), folder.string(), "Benzene");
  std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK_CAPTURE(runOnce, landfill_organic, Case{"LF", "NL", "O"})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runOnce, impoundment_metal_composite, Case{"SI", "GM", "M"})->Unit(benchmark::kMillisecond);
