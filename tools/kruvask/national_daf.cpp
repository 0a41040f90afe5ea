// National dilution-attenuation factors from the groundwater model.
//
//   kruvask_national_daf <data folder> <generic csv> <constituent csv> <record csv> [threads]
//
// For every WMU type and liner, runs the model over national distributions of
// the site (climate centre, soil, waste class, unit size, aquifer of the
// "Unknown" environment) at 1 mg/L, with the sample of a Tier 2 run, and
// writes DAF = leachate / 90th percentile of the well concentration (one-year
// peak): for a mobile, non-degrading constituent in the layout of
// data/inputs/national_daf.csv, for every shipped constituent whose sorption
// or decay changes a factor by more than kTolerance in the layout of
// data/inputs/national_daf_constituents.csv, and the record of what they were
// made from (data/inputs/national_daf_inputs.csv): the model this program
// was built from, the data, and the two factor files' own values. README.md
// describes the distributions.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "model.h"
#include "national.h"

using namespace kruvask;
using namespace kruvask::national;

namespace {

// A constituent gets factors of its own when one of them differs from the
// generic factor of its WMU type and liner by more than this share.
constexpr double kTolerance = 0.1;

const char* const kLinerNames[] = {"no liner", "single clay liner", "composite liner"};

std::string csvText(const std::string& s) {
  if (s.find_first_of(",\"") == std::string::npos) return s;
  std::string quoted = "\"";
  for (char ch : s) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  return quoted + "\"";
}

std::ofstream create(const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr,
                 "usage: kruvask_national_daf <data folder> <generic csv> <constituent csv> <record csv> [threads]\n");
    return 1;
  }
  try {
    const std::string folder = argv[1];
    const int threads = argc == 6 ? std::max(1, std::stoi(argv[5])) : availableThreads();
    const Data data = load(folder);
    std::vector<Source> record = madeFrom(data);
    const std::vector<Combo> all = combos(data);
    const std::vector<Constituent>& constituents = data.constituents;

    // Every run is independent and deterministic, so the threads only share
    // the index of the next one; the results do not depend on their number.
    const std::size_t perCombo = constituents.size() + 1;  // the generic run first
    const std::size_t tasks = all.size() * perCombo;
    std::vector<double> daf(tasks, 0.0);
    std::atomic<std::size_t> next{0};
    std::string failure;
    std::mutex failureLock;
    auto work = [&] {
      for (std::size_t t = next++; t < tasks; t = next++) {
        const Combo& c = all[t / perCombo];
        const std::size_t k = t % perCombo;
        try {
          daf[t] = dilutionFactor(data, c, k == 0 ? nullptr : &constituents[k - 1]);
        } catch (const std::exception& e) {
          const std::lock_guard<std::mutex> hold(failureLock);
          if (failure.empty())
            failure = std::string(c.unit->code) + " liner " + std::to_string(c.liner) + " " +
                      (k == 0 ? std::string("generic") : constituents[k - 1].name) + ": " + e.what();
        }
      }
    };
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i) pool.emplace_back(work);
    for (std::thread& th : pool) th.join();
    if (!failure.empty()) throw std::runtime_error(failure);

    std::ofstream generic = create(argv[2]);
    generic << "WMUType,WMU,Liner,LinerName,DAF\n";
    for (std::size_t i = 0; i < all.size(); ++i) {
      char line[128];
      std::snprintf(line, sizeof line, "%d,%s,%d,%s,%.10g\n", all[i].unit->index, all[i].unit->code, all[i].liner,
                    kLinerNames[all[i].liner], twoDigits(daf[i * perCombo]));
      generic << line;
    }
    std::ofstream own = create(argv[3]);
    own << "CAS,ChemicalName,WMUType,Liner,DAF\n";
    for (std::size_t k = 1; k < perCombo; ++k) {
      bool differs = false;
      for (std::size_t i = 0; i < all.size(); ++i)
        differs = differs || std::fabs(daf[i * perCombo + k] / daf[i * perCombo] - 1.0) > kTolerance;
      if (!differs) continue;
      const Constituent& chem = constituents[k - 1];
      for (std::size_t i = 0; i < all.size(); ++i) {
        char line[128];
        std::snprintf(line, sizeof line, ",%d,%d,%.10g\n", all[i].unit->index, all[i].liner,
                      twoDigits(daf[i * perCombo + k]));
        own << chem.cas << ',' << csvText(chem.name) << line;
      }
    }
    // The record holds the factor files' own values, as written, so that an
    // edit of either one shows.
    generic.close();
    own.close();
    if (!generic || !own) throw std::runtime_error("cannot write the factor files");
    record.push_back(factorFile(argv[2], kGenericFactors));
    record.push_back(factorFile(argv[3], kConstituentFactors));
    std::ofstream made = create(argv[4]);
    made << "Input,CAS,ChemicalName,Hash\n";
    for (const Source& s : record)
      made << csvText(s.input) << ',' << (s.cas ? std::to_string(s.cas) : std::string()) << ',' << csvText(s.name)
           << ',' << s.hash << '\n';
    made.close();
    if (!made) throw std::runtime_error(std::string("cannot write ") + argv[4]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kruvask_national_daf: %s\n", e.what());
    return 2;
  }
  return 0;
}
