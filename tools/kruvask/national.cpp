/*
 * Loads the shipped CSV tables and builds the groundwater model's input files from their template
 * rows, writing values into fixed text columns. For each WMU type and liner it draws a stratified
 * sample of national sites, then runs the model once per site to turn the 90th percentile of the
 * peaks into a dilution factor. load must run first: combos reads its Data, and dilutionFactor
 * needs a Combo whose strata and draws combos filled. madeFrom, factorFile and readMadeFrom
 * produce lists of hashed inputs, which changedInputs compares by key.
 */
#include "national.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "csv_table.h"
#include "files.h"

namespace kruvask::national {
namespace {


// Indexed by Combo::liner (0, 1, 2); combos gives the LAU unit only index 0.
const char* const kLinerCodes[] = {"NL", "CL", "GM"};

// Each entry is code, index, and the unit-area bounds that logUniform draws between; index 2 (WP)
// reads infiltration by waste class and index 3 (LAU) gets only the no-liner combo.
const Unit kUnits[] = {{"LF", 0, 1e4, 1e5}, {"SI", 1, 1e3, 1e4}, {"WP", 2, 1e3, 1e4}, {"LAU", 3, 1e4, 1e5}};

// The site draws beyond the model's, stratified with its own: climate centre,
// unit area, landfill waste depth, ponding depth. The climate, which sets the
// infiltration, joins the sample's cells in up to eight slices from dry to wet.
constexpr int kSiteDimensions = 4;
constexpr int kClimateSlices = 8;

// Each cell is stored under its header's column name; a short record leaves columns absent, and a
// later r.at on them throws std::out_of_range.
std::vector<Row> readRows(const std::string& path) {
  const CsvTable table = readCsv(path);
  std::vector<Row> rows;
  for (const auto& record : table.rows) {
    Row row;
    for (std::size_t k = 0; k < table.header.size() && k < record.size(); ++k) row[table.header[k]] = record[k];
    rows.push_back(row);
  }
  return rows;
}

// Right-justifies text in the 1-based inclusive columns first..last, padding the line with spaces
// out to last first; e.g. put("AB", "5", 3, 5) gives "AB  5". Text longer than the field is kept
// whole and shifts the columns after it.
std::string put(std::string line, const std::string& text, int first, int last) {
  const auto width = static_cast<std::size_t>(last - first + 1);
  const std::string field = text.size() < width ? std::string(width - text.size(), ' ') + text : text;
  if (line.size() < static_cast<std::size_t>(last)) line.resize(static_cast<std::size_t>(last), ' ');
  return line.substr(0, static_cast<std::size_t>(first - 1)) + field + line.substr(static_cast<std::size_t>(last));
}

// A cell matches when the code appears anywhere in it, so one template row can serve several WMU
// types, liners or chemical types.
bool contains(const Row& r, const char* column, const std::string& code) {
  return r.at(column).find(code) != std::string::npos;
}

// A number in a ten-column field as the program's writer writes it: four
// decimals, or four-decimal scientific notation outside 0.001 to 1000.
std::string field(double value) {
  // Rounding through float first makes the digits those of a single-precision value; e.g. 12345
  // prints "1.2345E+04" and 0.0005 prints "5.0000E-04".
  const float v = static_cast<float>(value);
  const float magnitude = std::fabs(v);
  char text[32];
  if (v == 0.0f)
    std::snprintf(text, sizeof text, "0.0");
  else if (magnitude < 0.001f || magnitude > 1000.0f)
    std::snprintf(text, sizeof text, "%.4E", static_cast<double>(v));
  else
    std::snprintf(text, sizeof text, "%.4f", static_cast<double>(v));
  return text;
}

// A number of the data tables, read without the C library's locale.
double number(const std::string& text) {
  const std::optional<double> v = decimalValue(text);
  if (!v) throw std::invalid_argument("\"" + text + "\" is not a number");
  return *v;
}

// An empty cell (Null in the database) gives the fallback; any other text that is not a number
// still throws.
double numberOr(const std::string& text, double fallback) { return text.empty() ? fallback : number(text); }

// A site file whose unit values the realizations replace; the aquifer block of
// the "Unknown" environment.
std::vector<std::string> siteLines(const Data& data, const std::string& wmu, const std::string& liner) {
  std::vector<std::pair<int, std::string>> lines;
  for (const Row& r : data.siteTemplates) {
    // The composite liner and any other unit take the no-liner file.
    const bool clayFile = liner == "CL" && (wmu == "LF" || wmu == "WP");  // only these have one
    if (!contains(r, "WMU_Type", wmu) || !contains(r, "Liner", clayFile ? "CL" : "NL")) continue;
    // std::stoi throws when the Sequence cell is not an integer.
    const int seq = std::stoi(r.at("Sequence"));
    std::string item = r.at("Item");
    // Placeholders that the reader accepts; every realization sets its own.
    if (seq == 5) item = put(item, "10000", 11, 20);
    if (seq == 5 && wmu == "LF") item = put(item, "5", 21, 30);
    if (seq == 5 && wmu == "SI") {
      item = put(item, "0.2", 41, 50);
      item = put(item, "360", 61, 70);
      item = put(item, "50", 71, 80);
    }
    // The sample count written in columns 14 to 15 is the number of Sample rows in the type 13
    // aquifer block that is appended below.
    if (seq == 16) {
      int samples = 0;
      for (const Row& a : data.aquifer)
        if (a.at("Aq_Type") == "13" && a.at("Type") == "Sample") ++samples;
      item = put(item, std::to_string(samples), 14, 15);
    }
    lines.emplace_back(seq, item);
  }
  // The aquifer lines are sorted by Sequence, and the stable sort keeps table order among equal
  // ones; the template lines stay in table order and come first.
  std::vector<std::pair<int, std::string>> block;
  for (const Row& a : data.aquifer)
    if (a.at("Aq_Type") == "13") block.emplace_back(std::stoi(a.at("Sequence")), a.at("Item"));
  std::stable_sort(block.begin(), block.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(l.second);
  for (const auto& b : block) out.push_back(b.second);
  return out;
}

// Maps u from 0 to 1 evenly onto the logarithm; e.g. lo 1e3, hi 1e4, u 0.5 gives about 3162. lo
// must be positive.
double logUniform(double lo, double hi, double u) { return lo * std::pow(hi / lo, u); }

// Sixteen uppercase hex digits, zero-padded; e.g. 255 gives "00000000000000FF".
std::string hex(std::uint64_t h) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(h));
  return text;
}

// The text of rows for the record: every field by column name, line ends
// dropped, so that a checkout's line ends do not count.
std::string rowText(const Row& row) {
  std::string text;
  // Row is a std::map, so columns come in name order and the text does not depend on the table's
  // column order; 0x1F separates the fields.
  for (const auto& [column, value] : row) text += column + '=' + value + '\x1f';
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text + '\n';
}

}  // namespace

Data load(const std::string& dataFolder) {
  Data data;
  const std::string tables = dataFolder + "/tables/";
  data.modelLines = readRows(tables + "Model File Lines.csv");
  data.siteTemplates = readRows(tables + "Site File Lines.csv");
  data.aquifer = readRows(tables + "Aquiferal Model Inputs.csv");
  data.infil = readRows(tables + "Infil.csv");
  data.climate = readRows(tables + "Climate.csv");
  data.chemicals = readRows(tables + "Chemical Data.csv");
  data.metals = readRows(tables + "Metals.csv");
  data.subsurface = readRows(tables + "Subsurface Parameters.csv");

  // -1 marks the pH as not found. ent_value is preferred when non-empty, and when several rows
  // have ID 4 the last one wins.
  data.ph = -1;
  for (const Row& r : data.subsurface)
    if (r.at("ID") == "4") data.ph = number(r.at("ent_value").empty() ? r.at("Value") : r.at("ent_value"));
  if (data.ph < 0) throw std::runtime_error("Subsurface Parameters holds no ground-water pH");
  std::map<std::string, int> metalIds;
  // Keyed by the CAS text; when a CAS appears twice, the later MetalID wins.
  for (const Row& r : data.metals) metalIds[r.at("CAS")] = std::stoi(r.at("MetalID"));
  for (const Row& r : data.chemicals) {
    std::string flag = r.at("NewChem");
    // NewChem is compared without regard to case, so "true" and "True" also exclude the chemical.
    for (char& ch : flag) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (flag == "TRUE") continue;
    Constituent c;
    // std::stol throws on a CAS that is not a number.
    c.cas = std::stol(r.at("CAS"));
    c.name = r.at("ChemicalName");
    c.metal = r.at("ChemicalType") == "M";
    c.logKoc = r.at("Log Koc");
    c.ka = r.at("Ka");
    c.kn = r.at("Kn");
    c.kb = r.at("Kb");
    c.dw = r.at("DW");
    c.mw = r.at("MWt_Value");
    if (c.metal) {
      const auto id = metalIds.find(r.at("CAS"));
      if (id == metalIds.end()) throw std::runtime_error("Metals holds no identifier for " + c.name);
      c.metalId = id->second;
    }
    data.constituents.push_back(c);
  }
  // The constituents are ordered by CAS number, so the output does not depend on table order;
  // std::sort keeps no particular order among equal numbers.
  std::sort(data.constituents.begin(), data.constituents.end(),
            [](const Constituent& a, const Constituent& b) { return a.cas < b.cas; });
  return data;
}

std::vector<std::string> constituentLines(const Data& data, const Combo& combo, const Constituent* c) {
  // combo.liner indexes kLinerCodes, so it must be 0 to 2.
  const std::string wmu = combo.unit->code, liner = kLinerCodes[combo.liner];
  std::vector<std::pair<int, std::string>> lines;
  // Without a constituent, the organic ("O") template rows are used.
  const char* type = c && c->metal ? "M" : "O";
  for (const Row& r : data.modelLines) {
    if (!contains(r, "WMU_Type", wmu) || !contains(r, "Liner", liner) || !contains(r, "Chem_Type", type)) continue;
    const int seq = std::stoi(r.at("Sequence"));
    const bool ref = !r.at("Variable_Ref").empty();
    std::string item = r.at("Item");
    if (seq == 47) continue;  // no user-defined standard
    if (seq == 85 && ref) continue;
    if (seq == 17) item = put(item, "1", 16, 25);
    if (seq == 23 && (wmu == "WP" || wmu == "LAU")) item = put(item, wmu == "WP" ? "40.0" : "20.0", 16, 25);
    if (seq == 51) item = put(item, field(data.ph), 16, 25);
    if (seq == 87) item = put(item, "150.0", 16, 25);
    if (!c) {
      if (seq == 36 || seq == 37 || seq == 38 || seq == 39 || seq == 40 || seq == 42) continue;
      if ((seq == 67 || seq == 69 || seq == 90 || seq == 92) && !ref) continue;
      if (seq == 3) item = "   TI    Chemical Name: national mobile constituent";
      if (seq == 67 || seq == 69 || seq == 90 || seq == 92) item = put(item, "0", 16, 25);
    } else {
      if ((seq == 67 || seq == 69 || seq == 90 || seq == 92) && ref) continue;
      if (seq == 3) item = "   TI    Chemical Name: " + c->name;
      if (seq == 38) item = put(item, field(numberOr(c->ka, 0)), 16, 25);
      if (seq == 39) item = put(item, field(numberOr(c->kn, 0)), 16, 25);
      if (seq == 40) item = put(item, field(numberOr(c->kb, 0)), 16, 25);
      // Koc is 10 raised to the log, so log 2 writes "100.0000"; an empty log writes 1.0.
      if (seq == 42) item = put(item, field(c->logKoc.empty() ? 1.0 : std::pow(10.0, number(c->logKoc))), 16, 25);
      if (seq == 43) item = put(item, field(numberOr(c->dw, 0)), 16, 25);
      if (seq == 48) item = put(item, field(numberOr(c->mw, 0)), 16, 25);
      // Organics keep metalId 0.
      if (seq == 50) item = put(item, std::to_string(c->metalId), 16, 25);
    }
    lines.emplace_back(seq, item);
  }
  // Stable, so rows that share a sequence keep their template order.
  std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(l.second);
  return out;
}

std::vector<Combo> combos(const Data& data, int realizations, const std::string& seedText) {
  // Infiltration rate by WMU type, liner, climate centre and soil or waste class.
  std::map<std::string, double> rate;
  // Keyed "WMU|Liner|Centre|Soil"; when a key repeats, the last row wins.
  for (const Row& r : data.infil)
    rate[r.at("WMUType") + "|" + r.at("LinerType") + "|" + r.at("ClimateCenter") + "|" + r.at("SoilType")] =
        number(r.at("InfilRate"));
  auto lookup = [&](const std::string& wmu, const std::string& liner, const std::string& centre,
                    const std::string& key) {
    const auto it = rate.find(wmu + "|" + liner + "|" + centre + "|" + key);
    // -1 marks a combination the table lacks.
    return it == rate.end() ? -1.0 : it->second;
  };
  const char* soils[] = {"SILT LOAM", "SANDY LOAM", "SILTY CLAY LOAM"};
  const char* classes[] = {"LOW", "MED", "HIGH"};
  if (data.climate.empty()) throw std::runtime_error("Climate holds no climate centre");
  // The climate centres from the driest to the wettest (their regional
  // recharge, the landfill's no-liner rates), so that the sample's slices of
  // the climate draw run from dry to wet sites.
  std::vector<std::size_t> byRecharge(data.climate.size());
  // Each centre's recharge is the sum of its landfill no-liner rates over the three soils.
  std::vector<double> recharge(data.climate.size(), 0.0);
  for (std::size_t i = 0; i < data.climate.size(); ++i) {
    byRecharge[i] = i;
    for (const char* soil : soils) recharge[i] += lookup("LF", "NL", data.climate[i].at("ID#"), soil);
  }
  std::stable_sort(byRecharge.begin(), byRecharge.end(),
                   [&](std::size_t a, std::size_t b) { return recharge[a] < recharge[b]; });

  std::vector<Combo> out;
  for (const Unit& u : kUnits) {
    // LAU gets the no-liner combo only, so the four units give ten combos.
    for (int l = 0; l < (u.index == 3 ? 1 : 3); ++l) {
      Combo c;
      c.unit = &u;
      c.liner = l;
      c.site = siteLines(data, u.code, kLinerCodes[l]);
      c.seed = seedFromText(std::string("NATIONAL_") + u.code + seedText);  // the liners share their sites
      // The sample of a Tier 2 run of this unit, with the national site draws
      // stratified alike.
      ModelInput in;
      // The generic input is parsed here only to give makeStrata the model's parameters and
      // default realization count.
      parseConstituentFile(constituentLines(data, c, nullptr), in);
      parseSiteFile(c.site, in);
      const int n = realizations > 0 ? realizations : in.realizations;
      c.strata = makeStrata(in, c.seed, n, kSiteDimensions, kClimateSlices);
      const std::string slotLiner = l == 1 ? "CL" : "NL";  // the composite liner reads the no-liner file
      for (int r = 0; r < n; ++r) {
        // The site dimensions follow the model's own draws: x[0] is the climate, x[1] the area,
        // x[2] the waste depth and x[3] the ponding depth.
        const double* x = c.strata.numbers(r) + kDrawDimensions;
        // The index is floor(x[0] × count), clamped to the last centre; e.g. with 20 centres, x[0]
        // = 0.47 picks index 9 in dry-to-wet order.
        const Row& centre = data.climate[byRecharge[std::min(byRecharge.size() - 1,
                                                              static_cast<std::size_t>(x[0] * byRecharge.size()))]];
        const std::string id = centre.at("ID#");
        SiteDraw d;
        d.temperature = number(centre.at("GW_Temp"));
        d.area = logUniform(u.areaMin, u.areaMax, x[1]);
        d.wasteDepth = logUniform(3, 15, x[2]);
        d.pondingDepth = logUniform(0.5, 3, x[3]);
        for (int k = 0; k < 3; ++k) {
          // WP reads rates by waste class, the others by soil; recharge always uses the landfill
          // no-liner rates by soil.
          d.slots[k] = lookup(u.code, slotLiner, id, u.index == 2 ? classes[k] : soils[k]);
          d.recharge[k] = lookup("LF", "NL", id, soils[k]);
        }
        c.draws.push_back(d);
      }
      out.push_back(std::move(c));
    }
  }
  return out;
}

double dilutionFactor(const Data& data, const Combo& c, const Constituent* constituent) {
  ModelInput in;
  parseConstituentFile(constituentLines(data, c, constituent), in);
  parseSiteFile(c.site, in);
  // The realization count is taken from the strata so that it matches the number of draws.
  in.realizations = c.strata.realizations;
  std::vector<double> peaks;
  peaks.reserve(c.draws.size());
  for (std::size_t r = 0; r < c.draws.size(); ++r) {
    const SiteDraw& s = c.draws[r];
    in.temperature = s.temperature;
    in.area = s.area;
    in.wasteDepth = s.wasteDepth;
    in.pondingDepth = s.pondingDepth;
    in.infiltrationSlots = s.slots;
    in.rechargeSlots = s.recharge;
    validate(in);
    // combos used the same seed, index and strata, so every constituent of a combo runs on the
    // same sites.
    const Draw d = drawRealization(in, c.seed, static_cast<int>(r), &c.strata);
    peaks.push_back(peakMovingAverage(simulate(in, d), in.durations[0], in.horizon));
  }
  // The 0-based rank is ceil(0.9n) − 1; e.g. n = 1000 gives 899 and n = 1 gives 0.
  const auto rank = static_cast<std::size_t>(std::ceil(0.9 * static_cast<double>(peaks.size()))) - 1;
  // nth_element places the value of that rank there without a full sort.
  std::nth_element(peaks.begin(), peaks.begin() + static_cast<long>(rank), peaks.end());
  const double p90 = peaks[rank];
  // Peaks at or below 1/kMaxDaf give kMaxDaf; otherwise p90 = 0.004 gives 250.
  return p90 > 1.0 / kMaxDaf ? 1.0 / p90 : kMaxDaf;
}

double twoDigits(double daf) {
  // Rounds to two significant digits: 1234 has magnitude 10^(3−1) = 100, and round(12.34) gives
  // 1200; 99999 rounds to 100000, which the cap still allows.
  const double magnitude = std::pow(10.0, std::floor(std::log10(daf)) - 1);
  return std::min(kMaxDaf, std::round(daf / magnitude) * magnitude);
}

std::vector<Source> madeFrom(const Data& data) {
  std::vector<Source> out;
  // One row per built source file, plus one row for the build flags.
  for (const BuiltFile& file : builtModelFiles()) out.push_back({"tools/kruvask/" + file.name, 0, "", file.hash});
  out.push_back({"model flags", 0, "", builtModelFlags()});

  // The tables that enter every factor, as far as they do.
  auto table = [&](const char* name, const std::vector<Row>& rows, auto keep) {
    std::string text;
    for (const Row& r : rows)
      if (keep(r)) text += rowText(r);
    out.push_back({name, 0, "", hex(seedFromText(text))});
  };
  auto all = [](const Row&) { return true; };
  table("Model File Lines", data.modelLines, all);
  table("Site File Lines", data.siteTemplates, all);
  table("Aquiferal Model Inputs", data.aquifer, [](const Row& r) { return r.at("Aq_Type") == "13"; });
  table("Climate", data.climate, all);
  table("Infil", data.infil, all);
  table("Subsurface Parameters", data.subsurface, [](const Row& r) { return r.at("ID") == "4"; });

  // Each constituent's own values.
  for (const Constituent& c : data.constituents) {
    std::string text;
    for (const Row& r : data.chemicals)
      if (r.at("CAS") == std::to_string(c.cas)) {
        for (const char* column : {"CAS", "ChemicalName", "ChemicalType", "NewChem", "Log Koc", "Ka", "Kn", "Kb", "DW",
                                   "MWt_Value"})
          text += std::string(column) + '=' + r.at(column) + '\x1f';
      }
    for (const Row& r : data.metals)
      if (r.at("CAS") == std::to_string(c.cas)) text += "Metals " + rowText(r);
    out.push_back({"constituent", c.cas, c.name, hex(seedFromText(text))});
  }
  return out;
}

Source factorFile(const std::string& path, const std::string& name) {
  // The hash covers the header and every cell as read back, with a separator after each cell and a
  // line end after each line.
  const CsvTable table = readCsv(path);
  std::string text;
  auto line = [&](const std::vector<std::string>& cells) {
    for (const std::string& cell : cells) text += cell + '\x1f';
    text += '\n';
  };
  line(table.header);
  for (const auto& row : table.rows) line(row);
  return {name, 0, "", hex(seedFromText(text))};
}

std::vector<Source> readMadeFrom(const std::string& path) {
  const CsvTable table = readCsv(path);
  std::vector<Source> out;
  for (const auto& row : table.rows) {
    const std::string cas = table.get(row, "CAS");
    // An empty CAS gives 0, as in madeFrom's rows that are not constituents.
    out.push_back({table.get(row, "Input"), cas.empty() ? 0 : std::stol(cas), table.get(row, "ChemicalName"),
                   table.get(row, "Hash")});
  }
  return out;
}

std::vector<std::string> changedInputs(const std::vector<Source>& recorded, const std::vector<Source>& current) {
  // Constituents are keyed by CAS, and every other row by its input name.
  auto key = [](const Source& s) { return s.input == "constituent" ? std::to_string(s.cas) : s.input; };
  auto name = [](const Source& s) {
    if (s.input == "constituent") return s.name + " (" + std::to_string(s.cas) + ")";
    if (s.input == "model flags")
      return "the flags that can change the model's arithmetic (built with \"" + std::string(builtModelFlagsText()) +
             "\")";
    return s.input;
  };
  std::map<std::string, const Source*> before;
  // When a key is recorded twice, the later row is the one compared.
  for (const Source& s : recorded) before[key(s)] = &s;
  std::vector<std::string> changed;
  for (const Source& s : current) {
    const auto it = before.find(key(s));
    if (it == before.end())
      changed.push_back(name(s) + ", new");
    else if (it->second->hash != s.hash)
      changed.push_back(name(s));
    // Matched keys are removed, so whatever remains was recorded but is no longer produced; those
    // "gone" lines come last, in key order.
    if (it != before.end()) before.erase(it);
  }
  for (const auto& [k, s] : before) changed.push_back(name(*s) + ", gone");
  return changed;
}

}  // namespace kruvask::national
