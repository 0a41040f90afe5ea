// National dilution-attenuation factors from the groundwater model.
//
//   kruvask_national_daf <data folder> <output csv>
//
// For every WMU type and liner, runs the model over national distributions of
// the site (climate centre, soil, waste class, unit size, aquifer of the
// "Unknown" environment) for a mobile, non-degrading constituent at 1 mg/L and
// writes DAF = leachate / 90th percentile of the well concentration (one-year
// peak), in the layout of data/inputs/national_daf.csv. README.md describes
// the distributions.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "files.h"
#include "model.h"

using namespace kruvask;

namespace {

using Row = std::map<std::string, std::string>;

std::vector<Row> readCsv(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::vector<std::string>> records(1);
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      records.back().push_back(field);
      field.clear();
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      records.back().push_back(field);
      field.clear();
      records.emplace_back();
    } else {
      field += c;
    }
  }
  if (!field.empty() || !records.back().empty()) records.back().push_back(field);
  if (records.back().empty()) records.pop_back();
  std::vector<Row> rows;
  for (std::size_t r = 1; r < records.size(); ++r) {
    Row row;
    for (std::size_t k = 0; k < records[0].size() && k < records[r].size(); ++k) row[records[0][k]] = records[r][k];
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

// The constituent file of a mobile, non-degrading constituent, as the writers
// would build it from the templates with a user Kd and decay rate of 0.
std::vector<std::string> constituentLines(const std::vector<Row>& templates, const std::string& wmu,
                                          const std::string& liner) {
  std::vector<std::pair<int, std::string>> lines;
  for (const Row& r : templates) {
    if (!contains(r, "WMU_Type", wmu) || !contains(r, "Liner", liner) || !contains(r, "Chem_Type", "O")) continue;
    const int seq = std::stoi(r.at("Sequence"));
    const bool ref = !r.at("Variable_Ref").empty();
    std::string item = r.at("Item");
    if (seq == 36 || seq == 37 || seq == 38 || seq == 39 || seq == 40 || seq == 42 || seq == 47) continue;
    if ((seq == 67 || seq == 69 || seq == 90 || seq == 92) && !ref) continue;
    if (seq == 85 && ref) continue;
    if (seq == 3) item = "   TI    Chemical Name: national mobile constituent";
    if (seq == 17) item = put(item, "1", 16, 25);
    if (seq == 23 && (wmu == "WP" || wmu == "LAU")) item = put(item, wmu == "WP" ? "40.0" : "20.0", 16, 25);
    if (seq == 67 || seq == 69 || seq == 90 || seq == 92) item = put(item, "0", 16, 25);
    if (seq == 87) item = put(item, "150.0", 16, 25);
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
    if (seq == 5 && wmu == "SI") {
      item = put(item, "1", 11, 20);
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kruvask_national_daf <data folder> <output csv>\n");
    return 1;
  }
  try {
    const std::string data = argv[1];
    const auto modelLines = readCsv(data + "/tables/Model File Lines.csv");
    const auto siteTemplates = readCsv(data + "/tables/Site File Lines.csv");
    const auto aquifer = readCsv(data + "/tables/Aquiferal Model Inputs.csv");
    const auto infil = readCsv(data + "/tables/Infil.csv");
    const auto climate = readCsv(data + "/tables/Climate.csv");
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
    const Unit units[] = {{"LF", 0, 1e4, 1e5}, {"SI", 1, 1e3, 1e4}, {"WP", 2, 1e3, 1e4}, {"LAU", 3, 1e4, 1e5}};
    const char* linerNames[] = {"no liner", "single clay liner", "composite liner"};
    const char* linerCodes[] = {"NL", "CL", "GM"};
    constexpr int realizations = 2000;

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error(std::string("cannot write ") + argv[2]);
    out << "WMUType,WMU,Liner,LinerName,DAF\n";
    for (const Unit& u : units) {
      for (int l = 0; l < (u.index == 3 ? 1 : 3); ++l) {
        const std::string liner = linerCodes[l];
        ModelInput in;
        parseConstituentFile(constituentLines(modelLines, u.code, liner), in);
        parseSiteFile(siteLines(siteTemplates, aquifer, u.code, liner), in);
        in.realizations = realizations;
        const std::uint64_t seed = seedFromInputName(std::string("NATIONAL_") + u.code + liner + ".in");
        SiteRandom site{seed};
        std::vector<double> peaks;
        for (int r = 0; r < realizations; ++r) {
          const Row& centre = climate[static_cast<std::size_t>(site.next() * climate.size()) % climate.size()];
          const std::string id = centre.at("ID#");
          in.temperature = std::stod(centre.at("GW_Temp"));
          in.area = site.logUniform(u.areaMin, u.areaMax);
          in.wasteDepth = site.logUniform(3, 15);
          in.pondingDepth = site.logUniform(0.5, 3);
          const std::string slotLiner = liner == "CL" ? "CL" : "NL";  // the composite liner reads the no-liner file
          for (int k = 0; k < 3; ++k) {
            in.infiltrationSlots[k] = lookup(u.code, slotLiner, id, u.index == 2 ? classes[k] : soils[k]);
            in.rechargeSlots[k] = lookup("LF", "NL", id, soils[k]);
          }
          validate(in);
          const Draw d = drawRealization(in, seed, r);
          peaks.push_back(peakMovingAverage(simulate(in, d), in.durations[0], in.horizon));
        }
        const auto rank = static_cast<std::size_t>(std::ceil(0.9 * realizations)) - 1;
        std::nth_element(peaks.begin(), peaks.begin() + static_cast<long>(rank), peaks.end());
        const double p90 = peaks[rank];
        double daf = p90 > 1e-5 ? 1.0 / p90 : 1e5;
        const double magnitude = std::pow(10.0, std::floor(std::log10(daf)) - 1);
        daf = std::min(1e5, std::round(daf / magnitude) * magnitude);  // two significant digits
        char line[128];
        std::snprintf(line, sizeof line, "%d,%s,%d,%s,%.10g\n", u.index, u.code, l, linerNames[l], daf);
        out << line;
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kruvask_national_daf: %s\n", e.what());
    return 2;
  }
  return 0;
}
