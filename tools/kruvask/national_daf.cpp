// National dilution-attenuation factors from the groundwater model.
//
//   kruvask_national_daf <data folder> <generic csv> <constituent csv> [threads]
//
// For every WMU type and liner, runs the model over national distributions of
// the site (climate centre, soil, waste class, unit size, aquifer of the
// "Unknown" environment) at 1 mg/L and writes DAF = leachate / 90th percentile
// of the well concentration (one-year peak): for a mobile, non-degrading
// constituent in the layout of data/inputs/national_daf.csv, and for every
// shipped constituent whose sorption or decay changes a factor by more than
// kTolerance in the layout of data/inputs/national_daf_constituents.csv.
// README.md describes the distributions.
#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "csv_table.h"
#include "files.h"
#include "model.h"

using namespace kruvask;

namespace {

using Row = std::map<std::string, std::string>;

std::vector<Row> readRows(const std::string& path) {
  const CsvTable table = kruvask::readCsv(path);
  std::vector<Row> rows;
  for (const auto& record : table.rows) {
    Row row;
    for (std::size_t k = 0; k < table.header.size() && k < record.size(); ++k) row[table.header[k]] = record[k];
    rows.push_back(row);
  }
  return rows;
}

std::string put(std::string line, const std::string& text, int first, int last) {
  const auto width = static_cast<std::size_t>(last - first + 1);
  const std::string field = text.size() < width ? std::string(width - text.size(), ' ') + text : text;
  if (line.size() < static_cast<std::size_t>(last)) line.resize(static_cast<std::size_t>(last), ' ');
  return line.substr(0, static_cast<std::size_t>(first - 1)) + field + line.substr(static_cast<std::size_t>(last));
}

bool contains(const Row& r, const char* column, const std::string& code) {
  return r.at(column).find(code) != std::string::npos;
}

// A constituent's properties as the database holds them: the text of each
// column (empty when Null), numbers converted by the model's reader.
struct Constituent {
  long cas = 0;
  std::string name;
  bool metal = false;
  std::string logKoc, ka, kn, kb, dw, mw;
  int metalId = 0;
};

// A number in a ten-column field as the program's writer writes it: four
// decimals, or four-decimal scientific notation outside 0.001 to 1000.
std::string field(double value) {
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

double numberOr(const std::string& text, double fallback) { return text.empty() ? fallback : std::stod(text); }

// The constituent file at 1 mg/L, as the writers build it from the templates:
// without a constituent, a mobile, non-degrading one (user Kd and decay rate
// 0); with one, its own Koc, hydrolysis rates, diffusivity, metal identifier
// and the default ground-water pH, the model deriving Kd and decay from them.
std::vector<std::string> constituentLines(const std::vector<Row>& templates, const std::string& wmu,
                                          const std::string& liner, const Constituent* c, double ph) {
  std::vector<std::pair<int, std::string>> lines;
  const char* type = c && c->metal ? "M" : "O";
  for (const Row& r : templates) {
    if (!contains(r, "WMU_Type", wmu) || !contains(r, "Liner", liner) || !contains(r, "Chem_Type", type)) continue;
    const int seq = std::stoi(r.at("Sequence"));
    const bool ref = !r.at("Variable_Ref").empty();
    std::string item = r.at("Item");
    if (seq == 47) continue;  // no user-defined standard
    if (seq == 85 && ref) continue;
    if (seq == 17) item = put(item, "1", 16, 25);
    if (seq == 23 && (wmu == "WP" || wmu == "LAU")) item = put(item, wmu == "WP" ? "40.0" : "20.0", 16, 25);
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
      if (seq == 42) item = put(item, field(c->logKoc.empty() ? 1.0 : std::pow(10.0, std::stod(c->logKoc))), 16, 25);
      if (seq == 43) item = put(item, field(numberOr(c->dw, 0)), 16, 25);
      if (seq == 48) item = put(item, field(numberOr(c->mw, 0)), 16, 25);
      if (seq == 50) item = put(item, std::to_string(c->metalId), 16, 25);
      if (seq == 51) item = put(item, field(ph), 16, 25);
    }
    lines.emplace_back(seq, item);
  }
  std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(l.second);
  return out;
}

// A site file whose unit values the realizations replace; the aquifer block of
// the "Unknown" environment.
std::vector<std::string> siteLines(const std::vector<Row>& templates, const std::vector<Row>& aquifer,
                                   const std::string& wmu, const std::string& liner) {
  std::vector<std::pair<int, std::string>> lines;
  for (const Row& r : templates) {
    const bool clayFile = liner == "CL" && (wmu == "LF" || wmu == "WP");  // only these have one
    if (!contains(r, "WMU_Type", wmu) || !contains(r, "Liner", clayFile ? "CL" : "NL")) continue;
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
    if (seq == 16) {
      int samples = 0;
      for (const Row& a : aquifer)
        if (a.at("Aq_Type") == "13" && a.at("Type") == "Sample") ++samples;
      item = put(item, std::to_string(samples), 14, 15);
    }
    lines.emplace_back(seq, item);
  }
  std::vector<std::pair<int, std::string>> block;
  for (const Row& a : aquifer)
    if (a.at("Aq_Type") == "13") block.emplace_back(std::stoi(a.at("Sequence")), a.at("Item"));
  std::stable_sort(block.begin(), block.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(l.second);
  for (const auto& b : block) out.push_back(b.second);
  return out;
}

// Deterministic uniform numbers for the site draws (the model draws its own).
struct SiteRandom {
  std::uint64_t state;
  double next() {
    state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return static_cast<double>((z ^ (z >> 31)) >> 11) * 0x1.0p-53;
  }
  double logUniform(double lo, double hi) { return lo * std::pow(hi / lo, next()); }
};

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
  std::vector<SiteDraw> draws;
  std::uint64_t seed = 0;
};

constexpr int kRealizations = 2000;
constexpr double kMaxDaf = 1e5;
// A constituent gets factors of its own when one of them differs from the
// generic factor of its WMU type and liner by more than this share.
constexpr double kTolerance = 0.1;

const char* const kLinerNames[] = {"no liner", "single clay liner", "composite liner"};
const char* const kLinerCodes[] = {"NL", "CL", "GM"};

// Leachate over the 90th percentile of the one-year peak, at most kMaxDaf
// (the percentile lies below 1e-5 mg/L there).
double dilution(const std::vector<std::string>& chemLines, const Combo& c) {
  ModelInput in;
  parseConstituentFile(chemLines, in);
  parseSiteFile(c.site, in);
  in.realizations = kRealizations;
  std::vector<double> peaks;
  peaks.reserve(c.draws.size());
  const Strata strata = makeStrata(c.seed, kRealizations);
  for (std::size_t r = 0; r < c.draws.size(); ++r) {
    const SiteDraw& s = c.draws[r];
    in.temperature = s.temperature;
    in.area = s.area;
    in.wasteDepth = s.wasteDepth;
    in.pondingDepth = s.pondingDepth;
    in.infiltrationSlots = s.slots;
    in.rechargeSlots = s.recharge;
    validate(in);
    const Draw d = drawRealization(in, c.seed, static_cast<int>(r), &strata);
    peaks.push_back(peakMovingAverage(simulate(in, d), in.durations[0], in.horizon));
  }
  const auto rank = static_cast<std::size_t>(std::ceil(0.9 * static_cast<double>(peaks.size()))) - 1;
  std::nth_element(peaks.begin(), peaks.begin() + static_cast<long>(rank), peaks.end());
  const double p90 = peaks[rank];
  return p90 > 1.0 / kMaxDaf ? 1.0 / p90 : kMaxDaf;
}

double twoDigits(double daf) {
  const double magnitude = std::pow(10.0, std::floor(std::log10(daf)) - 1);
  return std::min(kMaxDaf, std::round(daf / magnitude) * magnitude);
}

std::string csvText(const std::string& s) {
  if (s.find_first_of(",\"") == std::string::npos) return s;
  std::string quoted = "\"";
  for (char ch : s) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  return quoted + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr,
                 "usage: kruvask_national_daf <data folder> <generic csv> <constituent csv> [threads]\n");
    return 1;
  }
  try {
    const std::string data = argv[1];
    const unsigned threads = argc == 5 ? static_cast<unsigned>(std::max(1, std::stoi(argv[4]))) : 4u;
    const auto modelLines = readRows(data + "/tables/Model File Lines.csv");
    const auto siteTemplates = readRows(data + "/tables/Site File Lines.csv");
    const auto aquifer = readRows(data + "/tables/Aquiferal Model Inputs.csv");
    const auto infil = readRows(data + "/tables/Infil.csv");
    const auto climate = readRows(data + "/tables/Climate.csv");
    const auto chemicals = readRows(data + "/tables/Chemical Data.csv");
    const auto metals = readRows(data + "/tables/Metals.csv");
    const auto subsurface = readRows(data + "/tables/Subsurface Parameters.csv");

    // The default ground-water pH, as the writer takes it.
    double ph = -1;
    for (const Row& r : subsurface)
      if (r.at("ID") == "4") ph = std::stod(r.at("ent_value").empty() ? r.at("Value") : r.at("ent_value"));
    if (ph < 0) throw std::runtime_error("Subsurface Parameters holds no ground-water pH");
    std::map<std::string, int> metalIds;
    for (const Row& r : metals) metalIds[r.at("CAS")] = std::stoi(r.at("MetalID"));
    std::vector<Constituent> constituents;
    for (const Row& r : chemicals) {
      std::string flag = r.at("NewChem");
      for (char& ch : flag) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      if (flag == "TRUE") continue;
      Constituent c;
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
      constituents.push_back(c);
    }
    std::sort(constituents.begin(), constituents.end(),
              [](const Constituent& a, const Constituent& b) { return a.cas < b.cas; });

    // Infiltration rate by WMU type, liner, climate centre and soil or waste class.
    std::map<std::string, double> rate;
    for (const Row& r : infil)
      rate[r.at("WMUType") + "|" + r.at("LinerType") + "|" + r.at("ClimateCenter") + "|" + r.at("SoilType")] =
          std::stod(r.at("InfilRate"));
    auto lookup = [&](const std::string& wmu, const std::string& liner, const std::string& centre,
                      const std::string& key) {
      const auto it = rate.find(wmu + "|" + liner + "|" + centre + "|" + key);
      return it == rate.end() ? -1.0 : it->second;
    };
    const char* soils[] = {"SILT LOAM", "SANDY LOAM", "SILTY CLAY LOAM"};
    const char* classes[] = {"LOW", "MED", "HIGH"};
    static const Unit units[] = {{"LF", 0, 1e4, 1e5}, {"SI", 1, 1e3, 1e4}, {"WP", 2, 1e3, 1e4}, {"LAU", 3, 1e4, 1e5}};

    std::vector<Combo> combos;
    for (const Unit& u : units) {
      for (int l = 0; l < (u.index == 3 ? 1 : 3); ++l) {
        Combo c;
        c.unit = &u;
        c.liner = l;
        c.site = siteLines(siteTemplates, aquifer, u.code, kLinerCodes[l]);
        c.seed = seedFromText(std::string("NATIONAL_") + u.code);  // the liners share their sites
        SiteRandom site{c.seed};
        const std::string slotLiner = l == 1 ? "CL" : "NL";  // the composite liner reads the no-liner file
        for (int r = 0; r < kRealizations; ++r) {
          const Row& centre = climate[static_cast<std::size_t>(site.next() * climate.size()) % climate.size()];
          const std::string id = centre.at("ID#");
          SiteDraw d;
          d.temperature = std::stod(centre.at("GW_Temp"));
          d.area = site.logUniform(u.areaMin, u.areaMax);
          d.wasteDepth = site.logUniform(3, 15);
          d.pondingDepth = site.logUniform(0.5, 3);
          for (int k = 0; k < 3; ++k) {
            d.slots[k] = lookup(u.code, slotLiner, id, u.index == 2 ? classes[k] : soils[k]);
            d.recharge[k] = lookup("LF", "NL", id, soils[k]);
          }
          c.draws.push_back(d);
        }
        combos.push_back(std::move(c));
      }
    }

    // Every run is independent and deterministic, so the threads only share
    // the index of the next one; the results do not depend on their number.
    const std::size_t perCombo = constituents.size() + 1;  // the generic run first
    const std::size_t tasks = combos.size() * perCombo;
    std::vector<double> daf(tasks, 0.0);
    std::atomic<std::size_t> next{0};
    std::string failure;
    std::mutex failureLock;
    auto work = [&] {
      for (std::size_t t = next++; t < tasks; t = next++) {
        const Combo& c = combos[t / perCombo];
        const std::size_t k = t % perCombo;
        try {
          const Constituent* chem = k == 0 ? nullptr : &constituents[k - 1];
          daf[t] = dilution(constituentLines(modelLines, c.unit->code, kLinerCodes[c.liner], chem, ph), c);
        } catch (const std::exception& e) {
          const std::lock_guard<std::mutex> hold(failureLock);
          if (failure.empty())
            failure = std::string(c.unit->code) + " " + kLinerCodes[c.liner] + " " +
                      (k == 0 ? std::string("generic") : constituents[k - 1].name) + ": " + e.what();
        }
      }
    };
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < threads; ++i) pool.emplace_back(work);
    for (std::thread& th : pool) th.join();
    if (!failure.empty()) throw std::runtime_error(failure);

    std::ofstream generic(argv[2], std::ios::binary | std::ios::trunc);
    if (!generic) throw std::runtime_error(std::string("cannot write ") + argv[2]);
    generic << "WMUType,WMU,Liner,LinerName,DAF\n";
    for (std::size_t i = 0; i < combos.size(); ++i) {
      char line[128];
      std::snprintf(line, sizeof line, "%d,%s,%d,%s,%.10g\n", combos[i].unit->index, combos[i].unit->code,
                    combos[i].liner, kLinerNames[combos[i].liner], twoDigits(daf[i * perCombo]));
      generic << line;
    }
    std::ofstream own(argv[3], std::ios::binary | std::ios::trunc);
    if (!own) throw std::runtime_error(std::string("cannot write ") + argv[3]);
    own << "CAS,ChemicalName,WMUType,Liner,DAF\n";
    for (std::size_t k = 1; k < perCombo; ++k) {
      bool differs = false;
      for (std::size_t i = 0; i < combos.size(); ++i)
        differs = differs || std::fabs(daf[i * perCombo + k] / daf[i * perCombo] - 1.0) > kTolerance;
      if (!differs) continue;
      const Constituent& chem = constituents[k - 1];
      for (std::size_t i = 0; i < combos.size(); ++i) {
        char line[128];
        std::snprintf(line, sizeof line, ",%d,%d,%.10g\n", combos[i].unit->index, combos[i].liner,
                      twoDigits(daf[i * perCombo + k]));
        own << chem.cas << ',' << csvText(chem.name) << line;
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kruvask_national_daf: %s\n", e.what());
    return 2;
  }
  return 0;
}
