// National dilution-attenuation factors from the groundwater model: the
// shipped data they are made from, the sites the realizations draw, the
// factor of one constituent, WMU type and liner, and the record of what the
// factors were made from. The tool kruvask_national_daf writes them all; the
// tests recompute a few factors and the record.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "model.h"

namespace kruvask::national {

using Row = std::map<std::string, std::string>;

// A constituent's properties as the database holds them: the text of each
// column (empty when Null).
struct Constituent {
  long cas = 0;
  std::string name;
  bool metal = false;
  std::string logKoc, ka, kn, kb, dw, mw;
  int metalId = 0;
};

// The tables of data/tables that enter the factors.
struct Data {
  std::vector<Row> modelLines, siteTemplates, aquifer, infil, climate, chemicals, metals, subsurface;
  double ph = 0;                          // the default ground-water pH, as the writer takes it
  std::vector<Constituent> constituents;  // every shipped one, by CAS number
};
Data load(const std::string& dataFolder);

struct Unit {
  const char* code;
  int index;
  double areaMin, areaMax;
};

// One realization's site: what the national distributions draw beyond the
// model's own draws.
struct SiteDraw {
  double temperature = 0, area = 0, wasteDepth = 0, pondingDepth = 0;
  std::array<double, 3> slots{}, recharge{};
};

// A WMU type and liner: its site file and its realizations' sites, shared by
// every constituent so that their factors compare on the same sites.
struct Combo {
  const Unit* unit = nullptr;
  int liner = 0;
  std::vector<std::string> site;
  std::uint64_t seed = 0;
  Strata strata;
  std::vector<SiteDraw> draws;
};

// Every WMU type and liner with the sample a Tier 2 run of it draws: the
// template's number of realizations, or `realizations` when above 0. The seed
// of each WMU type comes from its code and `seedText`.
std::vector<Combo> combos(const Data& data, int realizations = 0, const std::string& seedText = "");

// The constituent file at 1 mg/L, as the writers build it from the templates:
// without a constituent a mobile, non-degrading one (user Kd and decay rate 0).
std::vector<std::string> constituentLines(const Data& data, const Combo& combo, const Constituent* constituent);

// Leachate over the 90th percentile of the one-year peak, at most kMaxDaf.
constexpr double kMaxDaf = 1e5;
double dilutionFactor(const Data& data, const Combo& combo, const Constituent* constituent);
// The factor as shipped: two significant digits, at most kMaxDaf.
double twoDigits(double daf);

// What the factors are made from, one row an input: the model (its source
// and the flags that can change its arithmetic, as built into this program),
// each table that enters every factor, and each constituent's own rows (its
// `Chemical Data` values that enter the model, its `Metals` row). `hash` is
// a hash of the input's text.
struct Source {
  std::string input;  // a model file's or factor file's path, "model flags", a table's name or "constituent"
  long cas = 0;
  std::string name;
  std::string hash;
  bool operator==(const Source&) const = default;
};
std::vector<Source> madeFrom(const Data& data);
// The record's row of a factor file itself: under `name`, a hash of the
// values of the file at `path` (every cell of every line, the header's too).
constexpr const char* kGenericFactors = "data/inputs/national_daf.csv";
constexpr const char* kConstituentFactors = "data/inputs/national_daf_constituents.csv";
Source factorFile(const std::string& path, const std::string& name);
// The model's identity, made when the model library is built
// (model_identity.cmake): a hash of its source, every .cpp and .h file of
// tools/kruvask, of all of them and of each one; a hash of its flags that
// can change its arithmetic, and those flags.
struct BuiltFile {
  std::string name, hash;
};
const char* builtModelSource();
const std::vector<BuiltFile>& builtModelFiles();
const char* builtModelFlags();
const char* builtModelFlagsText();
std::vector<Source> readMadeFrom(const std::string& path);
// The inputs whose record differs, in words ("tools/kruvask/model.cpp",
// "Infil", "Lead (7439921)", "data/inputs/national_daf.csv"): empty when the factors are as new as
// their inputs and each factor file holds the values the record was made with.
std::vector<std::string> changedInputs(const std::vector<Source>& recorded, const std::vector<Source>& current);

}  // namespace kruvask::national
