#include "files.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace kruvask {
namespace {

namespace fs = std::filesystem;

std::string trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// One record: its tag, its line number and the raw line, with field readers
// by columns counted from 1, both ends included.
class Record {
 public:
  Record(std::string file, int lineNo, std::string line)
      : file_(std::move(file)), lineNo_(lineNo), line_(std::move(line)) {}

  std::string tag() const { return upper(field(1, 5)); }

  std::string field(int first, int last) const {
    if (static_cast<int>(line_.size()) < first) return {};
    return trim(line_.substr(first - 1, last - first + 1));
  }
  bool has(int first, int last) const { return !field(first, last).empty(); }

  double number(int first, int last, const char* what) const {
    const std::string text = field(first, last);
    if (text.empty()) fail(std::string("no value for ") + what + columns(first, last));
    std::string body = text;
    if (!body.empty() && body[0] == '+') body.erase(0, 1);
    char* end = nullptr;
    const double v = std::strtod(body.c_str(), &end);
    if (body.empty() || end != body.c_str() + body.size() || !std::isfinite(v))
      fail(std::string("\"") + text + "\" is not a number for " + what + columns(first, last));
    return v;
  }
  double numberOr(int first, int last, const char* what, double fallback) const {
    return has(first, last) ? number(first, last, what) : fallback;
  }
  int whole(int first, int last, const char* what) const {
    const double v = number(first, last, what);
    if (v != std::floor(v) || std::fabs(v) > 1e9)
      fail(std::string("\"") + field(first, last) + "\" is not a whole number for " + what);
    return static_cast<int>(v);
  }
  Mode mode() const {
    if (!has(14, 15)) return Mode::Constant;
    const int code = whole(14, 15, "the value code");
    switch (code) {
      case 0: return Mode::Constant;
      case -1: return Mode::Derived;
      case 4: return Mode::SoilDraw;
      case 5: return Mode::SiteSlots;
      case 6: return Mode::LeakModel;
      default: fail("unknown value code " + std::to_string(code));
    }
  }
  [[noreturn]] void fail(const std::string& what) const {
    throw InputError(file_ + ", line " + std::to_string(lineNo_) + " (" + tag() + "): " + what);
  }

 private:
  static std::string columns(int first, int last) {
    return " in columns " + std::to_string(first) + "-" + std::to_string(last);
  }
  std::string file_;
  int lineNo_;
  std::string line_;
};

std::vector<Record> records(const std::vector<std::string>& lines, const std::string& file) {
  std::vector<Record> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (trim(lines[i]).empty()) continue;
    out.emplace_back(file, static_cast<int>(i + 1), lines[i]);
  }
  return out;
}

Partition partition(const Record& r, const char* what) {
  Partition p;
  p.mode = r.mode();
  if (p.mode != Mode::Constant && p.mode != Mode::Derived) r.fail("the value code must be 0 or -1");
  if (p.mode == Mode::Constant) p.value = r.number(16, 25, what);
  return p;
}

std::string fmt(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// A result value in 12 columns; values too small for a two-digit exponent are 0.
std::string resultField(double v) {
  if (!(std::fabs(v) >= 1e-99)) v = 0.0;
  return fmt("%12.4E", v);
}

std::string padRight(std::string s, std::size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

const char* wmuCode(Wmu w) {
  switch (w) {
    case Wmu::LF: return "LF";
    case Wmu::SI: return "SI";
    case Wmu::WP: return "WP";
    case Wmu::LAU: return "LAU";
  }
  return "?";
}
const char* linerCode(Liner l) {
  switch (l) {
    case Liner::NL: return "NL";
    case Liner::CL: return "CL";
    case Liner::GM: return "GM";
  }
  return "?";
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot create " + path);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

std::vector<std::string> readLines(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) throw InputError("the file " + path + " does not exist");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw InputError("cannot open " + path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw InputError("cannot read " + path);
  std::vector<std::string> lines;
  std::string line;
  std::istringstream ss(text);
  while (std::getline(ss, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

void parseConstituentFile(const std::vector<std::string>& lines, ModelInput& in) {
  const std::string file = "constituent file";
  std::set<std::string> seen;
  int soilRecords = 0;
  for (const Record& r : records(lines, file)) {
    const std::string tag = r.tag();
    if (tag == "SP") {
      const int k = r.whole(14, 15, "the soil number");
      if (k < 1 || k > 3) r.fail("the soil number must be 1, 2 or 3");
      SoilProperties& s = in.soils[k - 1];
      s.thetaR = r.number(16, 25, "the residual water content");
      s.thetaS = r.number(26, 35, "the saturated water content");
      s.alpha = r.number(36, 45, "van Genuchten alpha");
      s.n = r.number(46, 55, "van Genuchten n");
      s.ks = r.number(56, 65, "the saturated conductivity");
      s.foc = r.number(66, 75, "the organic carbon fraction");
      soilRecords |= 1 << (k - 1);
      continue;
    }
    if (tag != "CM" && !seen.insert(tag).second) r.fail("the record appears twice");
    if (tag == "CM") {
    } else if (tag == "TI") {
      const std::string raw = r.field(6, 100000);
      const auto colon = raw.find(':');
      in.chemicalName = trim(colon == std::string::npos ? raw : raw.substr(colon + 1));
    } else if (tag == "UN") {
      const std::string w = upper(r.field(16, 25)), l = upper(r.field(26, 35));
      if (w == "LF") in.wmu = Wmu::LF;
      else if (w == "SI") in.wmu = Wmu::SI;
      else if (w == "WP") in.wmu = Wmu::WP;
      else if (w == "LAU") in.wmu = Wmu::LAU;
      else r.fail("unknown WMU type \"" + w + "\"");
      if (l == "NL") in.liner = Liner::NL;
      else if (l == "CL") in.liner = Liner::CL;
      else if (l == "GM") in.liner = Liner::GM;
      else r.fail("unknown liner \"" + l + "\"");
    } else if (tag == "OP") {
      in.diagnosticLevel = r.has(6, 10) ? r.whole(6, 10, "the diagnostic level") : 0;
      in.writeSeries = upper(r.field(11, 15)) == "T";
    } else if (tag == "RC") {
      in.realizations = r.whole(16, 25, "the number of realizations");
      in.percentile = r.number(26, 35, "the percentile");
      in.horizon = r.number(36, 45, "the time horizon");
      in.timeSteps = r.whole(46, 55, "the number of time steps");
      in.lastMeasure = r.whole(59, 60, "the exposure measures");
      if (in.lastMeasure != 2 && in.lastMeasure != 3) r.fail("the exposure measures code must be 2 or 3");
    } else if (tag == "EX") {
      for (int i = 0; i < 3; ++i) in.durations[i] = r.number(16 + 10 * i, 25 + 10 * i, "an exposure duration");
    } else if (tag == "LC") {
      in.leachate = r.number(16, 25, "the leachate concentration");
    } else if (tag == "IN") {
      in.infiltrationMode = r.mode();
      if (in.infiltrationMode == Mode::SoilDraw) r.fail("value code 4 does not apply to infiltration");
      if (in.infiltrationMode == Mode::Constant) in.infiltrationConstant = r.number(16, 25, "the infiltration rate");
      in.linerThickness = r.numberOr(26, 35, "the liner thickness", 0);
      in.linerConductivity = r.numberOr(36, 45, "the liner conductivity", 0);
    } else if (tag == "GM") {
      in.holesMin = r.number(16, 25, "the least defect density");
      in.holesMax = r.number(26, 35, "the greatest defect density");
      in.holeArea = r.number(36, 45, "the defect area");
      in.clayConductivity = r.number(46, 55, "the clay conductivity");
      in.linerHead = r.number(56, 65, "the head on the liner");
    } else if (tag == "OL") {
      in.activeLife = r.number(16, 25, "the active life");
    } else if (tag == "LS") {
      in.lsRatio = r.number(16, 25, "the liquid-to-solid ratio");
      in.wasteDensity = r.number(26, 35, "the waste density");
    } else if (tag == "US") {
      in.soilMode = r.mode();
      if (in.soilMode == Mode::Constant) {
        const double code = r.number(16, 25, "the soil type");
        if (code != 1 && code != 2 && code != 3) r.fail("the soil type must be 1, 2 or 3");
        in.soilIndex = static_cast<int>(code) - 1;
      } else if (in.soilMode != Mode::SoilDraw) {
        r.fail("the soil record's value code must be 0 or 4");
      }
      for (int i = 0; i < 3; ++i) in.soilWeights[i] = r.numberOr(26 + 10 * i, 35 + 10 * i, "a soil weight", 1.0);
    } else if (tag == "HT") {
      in.referenceTemperature = r.number(16, 25, "the reference temperature");
      in.hydrolysis = true;
    } else if (tag == "HE") {
      in.activationEnergy = r.number(16, 25, "the activation energy");
      in.hydrolysis = true;
    } else if (tag == "KA") {
      in.ka = r.number(16, 25, "Ka");
      in.hydrolysis = true;
    } else if (tag == "KN") {
      in.kn = r.number(16, 25, "Kn");
      in.hydrolysis = true;
    } else if (tag == "KB") {
      in.kb = r.number(16, 25, "Kb");
      in.hydrolysis = true;
    } else if (tag == "OC") {
      in.koc = r.number(16, 25, "Koc");
      in.hasKoc = true;
    } else if (tag == "DW") {
      in.diffusivity = r.number(16, 25, "the diffusivity in water");
    } else if (tag == "ED") {
      in.userDuration = r.number(16, 25, "the exposure duration");
    } else if (tag == "MW") {
      in.molecularWeight = r.number(16, 25, "the molecular weight");
    } else if (tag == "MI") {
      in.metalId = r.whole(16, 25, "the metal identifier");
      if (in.metalId < 1) r.fail("the metal identifier must be positive");
    } else if (tag == "PH") {
      in.ph = r.number(16, 25, "the pH");
    } else if (tag == "UZ") {
      in.uzDispersivityFraction = r.number(16, 25, "the dispersivity fraction");
      in.uzDispersivityMin = r.number(26, 35, "the least dispersivity");
    } else if (tag == "KU") {
      in.unsatKd = partition(r, "the partition coefficient");
    } else if (tag == "KZ") {
      in.satKd = partition(r, "the partition coefficient");
    } else if (tag == "LU") {
      in.unsatDecay = partition(r, "the decay rate");
    } else if (tag == "LZ") {
      in.satDecay = partition(r, "the decay rate");
    } else if (tag == "AT") {
      in.aquiferMedium = r.whole(16, 25, "the aquifer medium");
      in.porosity = r.number(26, 35, "the porosity");
      in.aquiferFoc = r.number(36, 45, "the organic carbon fraction");
      in.sorptionFactor = r.number(46, 55, "the sorption factor");
    } else if (tag == "XW") {
      in.wellDistance = r.number(16, 25, "the distance to the well");
    } else if (tag == "WL") {
      in.lateralMode = r.whole(16, 25, "the well position option");
      in.screenLength = r.number(26, 35, "the screen length");
      in.screenTop = r.number(36, 45, "the depth of the screen top");
    } else if (tag == "SZ") {
      in.axFraction = r.number(16, 25, "the longitudinal dispersivity fraction");
      in.ayRatio = r.number(26, 35, "the lateral dispersivity ratio");
      in.azRatio = r.number(36, 45, "the vertical dispersivity ratio");
    } else if (tag == "EN") {
    } else {
      r.fail("unknown record");
    }
  }
  const std::pair<const char*, const char*> required[] = {
      {"TI", "the constituent name"}, {"UN", "the unit and liner"},      {"RC", "the run control"},
      {"EX", "the exposure durations"}, {"LC", "the leachate concentration"}, {"IN", "the infiltration"},
      {"US", "the soil type"},        {"KU", "the unsaturated-zone partition coefficient"},
      {"KZ", "the saturated-zone partition coefficient"}, {"LU", "the unsaturated-zone decay rate"},
      {"LZ", "the saturated-zone decay rate"}, {"AT", "the aquifer medium"}, {"XW", "the distance to the well"},
      {"WL", "the well screen"},      {"EN", "the end of the file"}};
  for (const auto& [tag, what] : required)
    if (!seen.count(tag)) throw InputError(file + ": no " + tag + " record (" + what + ")");
  if (soilRecords != 7) throw InputError(file + ": the three SP records (soil properties) are not all there");
  if (in.wmu == Wmu::LF && !seen.count("LS")) throw InputError(file + ": no LS record (landfill waste)");
  if (in.wmu != Wmu::LF && !seen.count("OL")) throw InputError(file + ": no OL record (active life)");
  if (in.infiltrationMode == Mode::LeakModel && !seen.count("GM"))
    throw InputError(file + ": no GM record (composite liner)");
  if (in.lastMeasure >= 3 && !seen.count("ED")) throw InputError(file + ": no ED record (exposure duration)");
}

void parseSiteFile(const std::vector<std::string>& lines, ModelInput& in) {
  const std::string file = "site file";
  std::set<std::string> seen;
  int declared = -1;
  double siteLife = 0;
  in.aquiferRecords.clear();
  for (const Record& r : records(lines, file)) {
    const std::string tag = r.tag();
    if (tag == "KQ") {
      AquiferRecord rec;
      for (int k = 0; k < 4; ++k) {
        const double v = r.number(6 + 10 * k, 15 + 10 * k, "an aquifer value");
        rec.v[k] = (v <= -998.5 && v >= -999.5) ? kMissing : v;
      }
      in.aquiferRecords.push_back(rec);
      continue;
    }
    if (tag == "KS") {
      const int k = r.whole(14, 15, "the aquifer statistic number");
      if (k < 1 || k > 4) r.fail("the aquifer statistic number must lie between 1 and 4");
      LogNormalStat& s = in.aquiferStats[k - 1];
      if (s.present) r.fail("the statistic appears twice");
      s.present = true;
      s.geoMean = r.number(16, 25, "the geometric mean");
      s.log10Sd = r.number(26, 35, "the standard deviation");
      s.min = r.number(36, 45, "the least value");
      s.max = r.number(46, 55, "the greatest value");
      continue;
    }
    if (tag != "CM" && !seen.insert(tag).second) r.fail("the record appears twice");
    if (tag == "CM" || tag == "EN") {
    } else if (tag == "WU") {
      in.area = r.number(11, 20, "the area");
      switch (in.wmu) {
        case Wmu::LF:
          in.wasteDepth = r.number(21, 30, "the landfill depth");
          in.baseDepth = r.number(31, 40, "the depth of the base");
          in.temperature = r.number(41, 50, "the temperature");
          break;
        case Wmu::WP:
          in.baseDepth = r.number(31, 40, "the depth of the base");
          in.temperature = r.number(41, 50, "the temperature");
          break;
        case Wmu::SI:
          in.pondingDepth = r.number(21, 30, "the ponding depth");
          in.baseDepth = r.number(31, 40, "the depth of the base");
          in.sludgeThickness = r.number(41, 50, "the sludge thickness");
          in.temperature = r.number(51, 60, "the temperature");
          in.surfaceWaterDistance = r.number(61, 70, "the distance to surface water");
          siteLife = r.number(71, 80, "the active life");
          in.siteSoilCode = r.whole(84, 85, "the soil code");
          break;
        case Wmu::LAU:
          in.baseDepth = r.number(21, 30, "the depth of the tilled zone");
          in.temperature = r.number(31, 40, "the temperature");
          break;
      }
    } else if (tag == "IR") {
      for (int i = 0; i < 3; ++i) in.infiltrationSlots[i] = r.number(11 + 10 * i, 20 + 10 * i, "an infiltration rate");
      in.slotWeightsGiven = r.has(41, 70);
      for (int i = 0; i < 3; ++i) in.slotWeights[i] = r.numberOr(41 + 10 * i, 50 + 10 * i, "a class weight", 1.0);
    } else if (tag == "RR") {
      for (int i = 0; i < 3; ++i) in.rechargeSlots[i] = r.number(11 + 10 * i, 20 + 10 * i, "a recharge rate");
    } else if (tag == "AQ") {
      declared = r.whole(14, 15, "the number of aquifer records");
    } else {
      r.fail("unknown record");
    }
  }
  for (const char* tag : {"WU", "IR", "RR", "EN"})
    if (!seen.count(tag)) throw InputError(file + ": no " + std::string(tag) + " record");
  if (in.aquiferRecords.empty()) throw InputError(file + ": no KQ record (aquifer)");
  if (declared >= 0 && declared != static_cast<int>(in.aquiferRecords.size()))
    throw InputError(file + ": the AQ record announces " + std::to_string(declared) + " aquifer records, the file holds " +
                     std::to_string(in.aquiferRecords.size()));
  // A surface impoundment's active life comes with the site unless the
  // constituent file gives one.
  if (in.wmu == Wmu::SI && !(in.activeLife > 0)) in.activeLife = siteLife;
}

std::string siteFileName(Wmu wmu, Liner liner) {
  switch (wmu) {
    case Wmu::LF: return liner == Liner::CL ? "LFSITE_CL.DAT" : "LFSITE.DAT";
    case Wmu::WP: return liner == Liner::CL ? "WPSITE_CL.DAT" : "WPSITE.DAT";
    case Wmu::SI: return "SISITE.DAT";
    case Wmu::LAU: return "LTSITE.DAT";
  }
  return {};
}

std::string resultFilePath(const std::string& inputPath, Wmu wmu) {
  std::string stem = inputPath;
  if (stem.size() >= 3 && upper(stem.substr(stem.size() - 3)) == ".IN") stem.resize(stem.size() - 3);
  return stem + (wmu == Wmu::LF ? "1.sat" : ".sat");
}

std::string normalisePath(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && (p.back() == '\\' || p.back() == '/')) p.pop_back();
  std::error_code ec;
  if (fs::exists(p, ec) || p.find('\\') == std::string::npos) return p;
  std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}

std::string toCp1252(const std::string& text) {
  static const std::map<unsigned, unsigned char> specials = {
      {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
      {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
      {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
      {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
      {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F}};
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || i + extra >= text.size()) return text;
    unsigned cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return text;
      cp = (cp << 6) | (cc & 0x3F);
    }
    i += extra + 1;
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out += static_cast<char>(cp);
    } else {
      const auto it = specials.find(cp);
      out += it != specials.end() ? static_cast<char>(it->second) : '?';
    }
  }
  return out;
}

std::string formatResultFile(const ModelInput& in, const RunResult& result, const std::string& label,
                             const std::string& inputName, const std::string& siteName) {
  const int n = static_cast<int>(result.realizations.size());
  std::vector<std::string> lines;
  char buf[256];
  std::snprintf(buf, sizeof buf, "%-24s%6d  realizations", "KRUVASK_V2 RESULT FILE", n);
  lines.emplace_back(buf);
  lines.push_back(" Constituent: " + toCp1252(label));
  lines.push_back(" Name in the input file: " + in.chemicalName);
  lines.push_back(" Input file: " + inputName + "   Site file: " + siteName);
  lines.push_back(std::string(" WMU type: ") + wmuCode(in.wmu) + "   Liner: " + linerCode(in.liner));
  lines.push_back(" Leachate concentration (mg/L): " + fmt("%.6G", in.leachate));
  std::snprintf(buf, sizeof buf, " Realizations: %d   Percentile: %.6G   Seed: %016llX", n, in.percentile,
                static_cast<unsigned long long>(result.seed));
  lines.emplace_back(buf);
  const auto w = measureWindows(in);
  std::snprintf(buf, sizeof buf,
                " Averaging windows (yr): MCL %.6G   non-cancer %.6G   cancer %.6G   user-defined %.6G",
                w[0], w[1], w[2], w[3]);
  lines.emplace_back(buf);
  std::snprintf(buf, sizeof buf, " Time horizon (yr): %.6G   Time steps: %d", in.horizon, in.timeSteps);
  lines.emplace_back(buf);
  lines.emplace_back(" Concentrations are peaks of moving averages at the well, in mg/L.");
  lines.emplace_back(" Percentiles are nearest-rank values over the realizations.");
  lines.emplace_back(
      " Realiz.Soil Infil(m/yr) Travel(yr) Flux(m/yr)  Aquifer rec      MCL  Non-cancer      Cancer        User");
  lines.emplace_back(std::string(100, '-'));
  // The readers skip exactly twelve lines between the count and the realizations.
  if (lines.size() != 13) throw std::logic_error("result file header must have 13 lines");
  for (int r = 0; r < n; ++r) {
    const RealizationResult& rr = result.realizations[r];
    const Derived& x = rr.derived;
    const double vu = x.waterContent > 0 ? x.infiltration / x.waterContent : 0;
    double travel = x.darcyFlux > 0 ? rr.draw.wellX * x.satRetardation * in.porosity / x.darcyFlux : 0;
    if (x.unsatDepth > 0) travel = vu > 0 ? travel + x.unsatDepth * x.unsatRetardation / vu : 9.999e99;
    std::snprintf(buf, sizeof buf, "%6d%3d%11.3E%11.3E%11.3E%10d", r + 1, rr.draw.soil + 1, x.infiltration,
                  std::min(travel, 9.999e99), x.darcyFlux, rr.draw.aquiferRecord + 1);
    std::string line = padRight(buf, 52);
    for (double m : rr.measures) line += resultField(m);
    lines.push_back(line);
  }
  std::string last = padRight(" " + fmt("%.6G", in.percentile) + "th percentile", 52);
  for (double m : result.percentile) last += resultField(m);
  lines.push_back(last);
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

std::string formatSeries(const Series& s) {
  std::string text = "   Time(yr)  Conc(mg/L)\r\n";
  char buf[64];
  for (std::size_t i = 0; i < s.conc.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%11.4E %11.4E\r\n", static_cast<double>(i) * s.dt, s.conc[i]);
    text += buf;
  }
  return text;
}

std::string formatListing(const ModelInput& in, const RunResult& result, int level) {
  std::ostringstream o;
  auto line = [&](const std::string& s) { o << s << "\r\n"; };
  line("KRUVASK_V2 diagnostic listing");
  line(" Constituent: " + in.chemicalName + "   WMU " + wmuCode(in.wmu) + "   liner " + linerCode(in.liner));
  line(" Leachate (mg/L) " + fmt("%.6G", in.leachate) + "   area (m2) " + fmt("%.6G", in.area) +
       "   base depth (m) " + fmt("%.6G", in.baseDepth) + "   temperature (C) " + fmt("%.6G", in.temperature));
  line(" Infiltration slots (m/yr) " + fmt("%.6G", in.infiltrationSlots[0]) + " " +
       fmt("%.6G", in.infiltrationSlots[1]) + " " + fmt("%.6G", in.infiltrationSlots[2]) +
       "   recharge slots " + fmt("%.6G", in.rechargeSlots[0]) + " " + fmt("%.6G", in.rechargeSlots[1]) + " " +
       fmt("%.6G", in.rechargeSlots[2]));
  line(" Aquifer records " + std::to_string(in.aquiferRecords.size()) + "   metal id " +
       std::to_string(in.metalId) + "   Koc " + fmt("%.6G", in.koc) + "   pH " + fmt("%.6G", in.ph));
  if (in.hydrolysis) line(" Hydrolysis rate at the site (1/yr) " + fmt("%.6G", hydrolysisRate(in)));
  if (level >= 10) {
    line(" Realiz  soil  infil       theta       Ru          Rs          lambdaU     lambdaS     "
         "mixing      lateral     vertical    dt");
    for (std::size_t r = 0; r < result.realizations.size(); ++r) {
      const Derived& x = result.realizations[r].derived;
      char buf[256];
      std::snprintf(buf, sizeof buf,
                    "%7zu %4d %11.4E %11.4E %11.4E %11.4E %11.4E %11.4E %11.4E %11.4E %11.4E %11.4E", r + 1,
                    result.realizations[r].draw.soil + 1, x.infiltration, x.waterContent, x.unsatRetardation,
                    x.satRetardation, x.decayUnsat, x.decaySat, x.mixingFactor, x.lateralFactor,
                    x.verticalFactor, x.dt);
      line(buf);
    }
  }
  return o.str();
}

void runFiles(const std::string& inputPath, const std::string& runFolder, const std::string& label) {
  const std::string input = normalisePath(inputPath);
  const std::string folder = normalisePath(runFolder);
  // Remove an earlier result of this input first, so that a failed run never
  // leaves one behind that a reader would take for this run's.
  std::error_code ec;
  fs::remove(resultFilePath(input, Wmu::LF), ec);
  fs::remove(resultFilePath(input, Wmu::SI), ec);
  ModelInput in;
  parseConstituentFile(readLines(input), in);
  const std::string siteName = siteFileName(in.wmu, in.liner);
  const std::string sitePath = (fs::path(folder) / siteName).string();
  parseSiteFile(readLines(sitePath), in);
  try {
    validate(in);
  } catch (const std::invalid_argument& e) {
    throw InputError(std::string("the input cannot be run: ") + e.what());
  }
  const RunResult result = run(in, seedFromInputName(input));
  const std::string inputName = fs::path(input).filename().string();
  const std::string satPath = resultFilePath(input, in.wmu);
  writeFile(satPath, formatResultFile(in, result, label, inputName, siteName));
  const std::string stem = satPath.substr(0, satPath.size() - 4);
  if (in.diagnosticLevel > 0) writeFile(stem + ".out", formatListing(in, result, in.diagnosticLevel));
  if (in.writeSeries)
    writeFile(stem + "_series.out",
              formatSeries(simulate(in, result.realizations[result.designRealization].draw)));
}

}  // namespace kruvask
