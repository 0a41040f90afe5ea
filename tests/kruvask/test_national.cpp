// The shipped national factors against the model and the data they are made
// from: a factor file older than its inputs fails here, naming them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "csv_table.h"
#include "national.h"
#include "template_files.h"

using namespace kruvask::national;

namespace {

const std::string kData = std::string(ZELK_SOURCE_DIR) + "/data";

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += (text.empty() ? "" : "; ") + n;
  return text;
}

// The inputs and factor files of `inputs` (a copy of data/inputs) that differ
// from its record: the model this test was built with, the shipped data and
// the factor files' own values.
std::vector<std::string> changedSinceTheRecord(const Data& data, const std::string& inputs) {
  std::vector<Source> current = madeFrom(data);
  for (const char* file : {kGenericFactors, kConstituentFactors})
    current.push_back(factorFile(inputs + "/" + std::filesystem::path(file).filename().string(), file));
  return changedInputs(readMadeFrom(inputs + "/national_daf_inputs.csv"), current);
}

}  // namespace

TEST(NationalFactors, AreAsNewAsTheModelAndTheDataTheyAreMadeFrom) {
  const std::vector<std::string> changed = changedSinceTheRecord(load(kData), kData + "/inputs");
  EXPECT_TRUE(changed.empty()) << "data/inputs/national_daf*.csv do not match their record (national_daf_inputs.csv); "
                                  "changed since it was made: "
                               << joined(changed)
                               << ". A factor file holds what the tool wrote, not hand edits; after a change of the "
                                  "model or of its data, regenerate them as tools/kruvask/README.md says (\"National "
                                  "dilution-attenuation factors\"), then LCTV with data/derive_all.py.";
}

TEST(NationalFactors, AHandEditOfAFactorFileIsNamed) {
  // A surface impoundment's factor tripled, or one constituent row changed,
  // in a copy of the shipped files.
  const Data data = load(kData);
  const std::filesystem::path folder = kvtest::freshFolder("national_factors");
  for (const char* file : {"national_daf.csv", "national_daf_constituents.csv", "national_daf_inputs.csv"})
    std::filesystem::copy_file(kData + "/inputs/" + file, folder / file);
  ASSERT_TRUE(changedSinceTheRecord(data, folder.string()).empty());

  auto edit = [&](const std::string& file, bool named, auto change) {
    const std::filesystem::path path = folder / file;
    std::ifstream in(path, std::ios::binary);
    const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::string text = original;
    change(text);
    ASSERT_NE(text, original);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    EXPECT_EQ(changedSinceTheRecord(data, folder.string()),
              named ? std::vector<std::string>{"data/inputs/" + file} : std::vector<std::string>{});
    std::ofstream(path, std::ios::binary | std::ios::trunc) << original;
  };
  edit("national_daf.csv", true, [](std::string& text) {
    const kruvask::CsvTable table = kruvask::readCsv(kData + "/inputs/national_daf.csv");
    for (const auto& row : table.rows)
      if (table.get(row, "WMU") == "SI" && table.get(row, "Liner") == "0") {
        const std::string line = "1,SI,0," + table.get(row, "LinerName") + "," + table.get(row, "DAF");
        const auto at = text.find(line);
        ASSERT_NE(at, std::string::npos);
        char tripled[32];
        std::snprintf(tripled, sizeof tripled, "%.10g", 3 * std::stod(table.get(row, "DAF")));
        text.replace(at, line.size(), "1,SI,0," + table.get(row, "LinerName") + "," + tripled);
      }
  });
  edit("national_daf_constituents.csv", true, [](std::string& text) {
    const auto row = text.find("\n7439921,Lead,1,0,");  // the lead factor of a surface impoundment without liner
    ASSERT_NE(row, std::string::npos);
    text.insert(text.find('\n', row + 1), "0");
  });
  // The line ends of a checkout do not count.
  edit("national_daf.csv", false, [](std::string& text) {
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) text.insert(at, "\r");
  });
}

TEST(NationalFactors, TheRecordNamesEachChangedInput) {
  const Data data = load(kData);
  const std::vector<Source> before = madeFrom(data);
  Data edited = data;
  for (Row& r : edited.chemicals)
    if (r.at("ChemicalName") == "Pentachlorophenol") r["Log Koc"] = "3.69897";  // Koc 5000 again
  for (Row& r : edited.infil) r["InfilRate"] += "1";
  EXPECT_EQ(changedInputs(before, madeFrom(edited)), (std::vector<std::string>{"Infil", "Pentachlorophenol (87865)"}));
  EXPECT_TRUE(changedInputs(before, before).empty());
  std::vector<Source> fewer = before;
  fewer.pop_back();
  EXPECT_EQ(changedInputs(fewer, before), std::vector<std::string>{before.back().name + " (" +
                                                                   std::to_string(before.back().cas) + "), new"});
  // The model as built into this program: a record made by a program built
  // from other source or with other arithmetic flags names the file or the
  // flags.
  std::vector<Source> older = before;
  for (Source& s : older)
    if (s.input == "tools/kruvask/model.cpp" || s.input == "model flags") s.hash = "0000000000000000";
  const std::vector<std::string> model = changedInputs(older, before);
  ASSERT_EQ(model.size(), 2u);
  EXPECT_EQ(model[0], "tools/kruvask/model.cpp");
  EXPECT_EQ(model[1].rfind("the flags that can change the model's arithmetic", 0), 0u) << model[1];
  EXPECT_NE(std::string(builtModelFlagsText()).find("-ffp-contract=off"), std::string::npos) << builtModelFlagsText();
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
