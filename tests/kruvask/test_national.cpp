// The shipped national factors against the model and the data they are made
// from: a factor file older than its inputs fails here, naming them.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "csv_table.h"
#include "national.h"

using namespace kruvask::national;

namespace {

const std::string kData = std::string(ZELK_SOURCE_DIR) + "/data";
const std::string kModelSource = std::string(ZELK_SOURCE_DIR) + "/tools/kruvask";

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += (text.empty() ? "" : "; ") + n;
  return text;
}

}  // namespace

TEST(NationalFactors, AreAsNewAsTheModelAndTheDataTheyAreMadeFrom) {
  const std::vector<Source> recorded = readMadeFrom(kData + "/inputs/national_daf_inputs.csv");
  const std::vector<Source> current = madeFrom(load(kData), kModelSource);
  const std::vector<std::string> changed = changedInputs(recorded, current);
  EXPECT_TRUE(changed.empty()) << "data/inputs/national_daf*.csv are older than these inputs: " << joined(changed)
                               << ". Regenerate them as tools/kruvask/README.md says (\"National "
                                  "dilution-attenuation factors\"), then LCTV with data/derive_all.py.";
}

TEST(NationalFactors, TheRecordNamesEachChangedInput) {
  const Data data = load(kData);
  const std::vector<Source> before = madeFrom(data, kModelSource);
  Data edited = data;
  for (Row& r : edited.chemicals)
    if (r.at("ChemicalName") == "Pentachlorophenol") r["Log Koc"] = "3.69897";  // Koc 5000 again
  for (Row& r : edited.infil) r["InfilRate"] += "1";
  EXPECT_EQ(changedInputs(before, madeFrom(edited, kModelSource)),
            (std::vector<std::string>{"Infil", "Pentachlorophenol (87865)"}));
  EXPECT_TRUE(changedInputs(before, before).empty());
  std::vector<Source> fewer = before;
  fewer.pop_back();
  EXPECT_EQ(changedInputs(fewer, before), std::vector<std::string>{before.back().name + " (" +
                                                                   std::to_string(before.back().cas) + "), new"});
}

TEST(NationalFactors, ShippedFactorsComeOutOfTheModelAgain) {
  // The landfill's three liners for the mobile constituent, an ionizing
  // organic and a metal, with the tool's own sample: each shipped factor is
  // the recomputed one to two digits (a value on the rounding edge may round
  // either way).
  const Data data = load(kData);
  const kruvask::CsvTable generic = kruvask::readCsv(kData + "/inputs/national_daf.csv");
  const kruvask::CsvTable own = kruvask::readCsv(kData + "/inputs/national_daf_constituents.csv");
  std::map<std::string, double> shipped;
  for (const auto& row : generic.rows)
    shipped["generic " + generic.get(row, "WMUType") + " " + generic.get(row, "Liner")] =
        std::stod(generic.get(row, "DAF"));
  for (const auto& row : own.rows)
    shipped[own.get(row, "CAS") + " " + own.get(row, "WMUType") + " " + own.get(row, "Liner")] =
        std::stod(own.get(row, "DAF"));
  std::vector<const Constituent*> chosen{nullptr};
  for (const Constituent& c : data.constituents)
    if (c.name == "Pentachlorophenol" || c.name == "Lead") chosen.push_back(&c);
  ASSERT_EQ(chosen.size(), 3u);
  for (const Combo& combo : combos(data)) {
    if (combo.unit->index != 0) continue;
    for (const Constituent* c : chosen) {
      const std::string key = std::string(c ? std::to_string(c->cas) : "generic") + " 0 " + std::to_string(combo.liner);
      SCOPED_TRACE(key);
      const auto at = shipped.find(key);
      ASSERT_NE(at, shipped.end());
      const double factor = dilutionFactor(data, combo, c);
      EXPECT_TRUE(std::fabs(twoDigits(factor) / at->second - 1) < 1e-9 || std::fabs(factor / at->second - 1) < 0.01)
          << "recomputed " << factor << ", shipped " << at->second;
    }
  }
}
