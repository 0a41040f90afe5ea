/*
 * Builds the text lines of the model's constituent and site input files by taking template rows
 * from CSV tables, keeping those whose filter columns match the spec, ordering them by Sequence
 * and overwriting fixed columns with the spec's values. The two sets of lines can be parsed into a
 * ModelInput, or written as CRLF files for the built program. runProgram spawns that program with
 * stderr sent to a file in a temporary folder, and readResult reads four numbers from fixed
 * columns of its result file.
 */
#include "template_files.h"

#include "files.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace kvtest {
namespace fs = std::filesystem;

CsvTable templateTable(const std::string& name) {
  return readCsv(std::string(ZELK_SOURCE_DIR) + "/data/tables/" + name + ".csv");
}

// Pads text on the left to the field width but never truncates it, so longer text overflows past
// last. Columns are 1-based: put("ABCDEFGH", "7", 3, 5) gives "AB" + "  7" + "FGH". If line is
// shorter than first-1, the field starts right after its end with no padding.
std::string put(const std::string& line, const std::string& text, int first, int last) {
  const auto width = static_cast<std::size_t>(last - first + 1);
  std::string field = text.size() < width ? std::string(width - text.size(), ' ') + text : text;
  const auto head = static_cast<std::size_t>(first - 1);
  std::string out = line.substr(0, std::min(head, line.size())) + field;
  if (line.size() > static_cast<std::size_t>(last)) out += line.substr(static_cast<std::size_t>(last));
  return out;
}

std::string shortNumber(double v) {
  char buf[64];
  const double a = std::fabs(v);
  if (a < 0.001 || a > 1000) {
    std::snprintf(buf, sizeof buf, "%.2E", v);
    return buf;
  }
  if (v == std::trunc(v)) {
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
  }
  std::snprintf(buf, sizeof buf, "%.4f", v);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  return s;
}

namespace {

std::string fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// Two decimals with one trailing zero dropped: 1.50 gives "1.5", 1.00 gives "1.0" and 0.25 gives
// "0.25".
std::string oneOrTwoDecimals(double v) {  // "####0.0#"
  std::string s = fixed(v, 2);
  if (s.back() == '0') s.pop_back();
  return s;
}

struct Row {
  int sequence;
  bool hasRef;
  std::string item;
};

// A row is kept when each filter column contains its code as a substring, not as an equal value.
// hasRef is false whenever the table lacks a Variable_Ref column. stoi throws on a non-numeric
// Sequence, and the stable sort keeps file order among equal sequences.
std::vector<Row> selectRows(const CsvTable& t, const std::map<std::string, std::string>& contains) {
  std::vector<Row> out;
  for (const auto& r : t.rows) {
    bool ok = true;
    for (const auto& [column, code] : contains) ok = ok && t.get(r, column).find(code) != std::string::npos;
    if (!ok) continue;
    const bool hasRef =
        std::find(t.header.begin(), t.header.end(), "Variable_Ref") != t.header.end() && !t.get(r, "Variable_Ref").empty();
    out.push_back({std::stoi(t.get(r, "Sequence")), hasRef, t.get(r, "Item")});
  }
  std::stable_sort(out.begin(), out.end(), [](const Row& a, const Row& b) { return a.sequence < b.sequence; });
  return out;
}

}  // namespace

std::vector<std::string> chemLines(const ChemSpec& c) {
  // A metal given a Kd uses the organic template rows.
  const std::string type = (c.type == "M" && c.kd) ? "O" : c.type;
  const bool user = c.userDuration.has_value();
  std::vector<std::string> lines;
  for (const Row& r : selectRows(templateTable("Model File Lines"),
                                 {{"WMU_Type", c.wmu}, {"Liner", c.liner}, {"Chem_Type", type}})) {
    std::string item = r.item;
    // Cases are keyed by template Sequence. A continue leaves the line out of the file, while a
    // break keeps it, edited or not.
    switch (r.sequence) {
      case 3: item = "   TI    Chemical Name: " + c.name; break;
      case 8:
        // wSwitch wins when both switches are set.
        if (c.wSwitch) item = put(item, "T", 11, 15);
        else if (c.verbose) item = put(item, "10", 6, 10);
        break;
      case 10:
        if (user) item = put(item, "3", 59, 60);
        break;
      case 17: item = put(item, shortNumber(c.leachate), 16, 25); break;
      case 23:
        if (c.wmu == "LAU" || c.wmu == "WP") item = put(item, fixed(c.activeLife, 1), 16, 25);
        break;
      case 30:
        if (c.wmu != "SI" && c.soilType != 4)
          item = put(put(item, fixed(c.soilType, 2), 22, 25), "0", 14, 15);
        break;
      case 36:
      case 37:
        // With a decay rate given, the rows for sequences 36 to 40 are all dropped.
        if (c.decay) continue;
        break;
      case 38:
      case 39:
      case 40:
        if (c.decay) continue;
        item = put(item, shortNumber(r.sequence == 38 ? c.ka : r.sequence == 39 ? c.kn : c.kb), 16, 25);
        break;
      case 42:
        if (c.kd) continue;
        // An unset Koc is written as 1.
        item = put(item, shortNumber(c.koc.value_or(1.0)), 16, 25);
        break;
      case 43: item = put(item, shortNumber(c.dw), 16, 25); break;
      case 47:
        if (!user) continue;
        item = put(item, fixed(*c.userDuration, 1), 16, 25);
        break;
      case 48: item = put(item, shortNumber(c.mw), 16, 25); break;
      case 50: item = put(item, std::to_string(c.metalId), 16, 25); break;
      case 51: item = put(item, fixed(c.ph, 1), 16, 25); break;
      case 67:
      case 90:
        // Each of these sequences has a template row with a Variable_Ref and one without; only the
        // row matching whether the value is given survives.
        if (c.kd.has_value() != r.hasRef) continue;
        if (r.hasRef) item = put(item, shortNumber(*c.kd), 16, 25);
        break;
      case 69:
      case 92:
        if (c.decay.has_value() != r.hasRef) continue;
        if (r.hasRef) item = put(item, shortNumber(*c.decay), 16, 25);
        break;
      case 85:
        // Aquifer 12 keeps the referenced row of sequence 85, and any other aquifer keeps the
        // plain one.
        if ((c.aquifer == 12) != r.hasRef) continue;
        break;
      case 87: item = put(item, fixed(c.wellDistance, 1), 16, 25); break;
      default: break;
    }
    lines.push_back(item);
  }
  return lines;
}

std::vector<std::string> siteLines(const SiteSpec& s) {
  // A liner code of UD takes the NL template rows.
  const std::string liner = s.liner == "UD" ? "NL" : s.liner;
  const CsvTable aquifer = templateTable("Aquiferal Model Inputs");
  std::vector<std::string> lines;
  for (const Row& r : selectRows(templateTable("Site File Lines"), {{"WMU_Type", s.wmu}, {"Liner", liner}})) {
    std::string item = r.item;
    if (r.sequence == 5) {
      if (s.wmu == "LF" || s.wmu == "WP") {
        std::string area = fixed(s.area, 1);
        // An area below 1 loses its leading zero: 0.5 is written ".5".
        if (area.rfind("0.", 0) == 0) area.erase(0, 1);
        item = put(item, area, 11, 20);
        if (s.wmu == "LF") item = put(item, oneOrTwoDecimals(s.wasteDepth), 21, 30);
        item = put(item, oneOrTwoDecimals(s.baseDepth), 31, 40);
        item = put(item, fixed(s.temperature, 1), 41, 50);
      } else if (s.wmu == "SI") {
        // Indexed by soilType, so 1 writes 2, 2 writes 1, 3 writes 3 and 4 writes -1.
        static const int siteCode[] = {0, 2, 1, 3, -1};
        item = put(item, fixed(s.area, 1), 11, 20);
        item = put(item, fixed(s.ponding, 2), 21, 30);
        item = put(item, oneOrTwoDecimals(s.baseDepth), 31, 40);
        item = put(item, oneOrTwoDecimals(s.sludge), 41, 50);
        item = put(item, fixed(s.surfaceWater, 0), 61, 70);
        item = put(item, fixed(s.siLife, 0), 71, 80);
        item = put(item, std::to_string(siteCode[s.soilType]), 84, 85);
        item = put(item, fixed(s.temperature, 1), 51, 60);
      } else {
        item = put(item, fixed(s.area, 1), 11, 20);
        item = put(item, fixed(s.temperature, 1), 31, 40);
      }
    } else if (r.sequence == 10 || r.sequence == 12) {
      const auto& v = r.sequence == 10 ? s.infiltration : s.recharge;
      // Three values go into columns 11-20, 21-30 and 31-40.
      for (int i = 0; i < 3; ++i) item = put(item, shortNumber(v[i]), 11 + 10 * i, 20 + 10 * i);
    } else if (r.sequence == 16) {
      // The count of this aquifer's Sample rows; a user-entered aquifer writes 1 instead.
      int samples = 0;
      for (const auto& a : aquifer.rows)
        if (std::stoi(aquifer.get(a, "Aq_Type")) == s.aquifer && aquifer.get(a, "Type") == "Sample") ++samples;
      item = put(item, std::to_string(s.userAquifer ? 1 : samples), 14, 15);
    }
    lines.push_back(item);
  }
  // The aquifer's rows follow the site template lines. With user aquifer values, only its
  // Statistic rows are kept, and they come after the KQ line.
  std::vector<std::pair<int, std::string>> block;
  for (const auto& a : aquifer.rows)
    if (std::stoi(aquifer.get(a, "Aq_Type")) == s.aquifer && (!s.userAquifer || aquifer.get(a, "Type") == "Statistic"))
      block.emplace_back(std::stoi(aquifer.get(a, "Sequence")), aquifer.get(a, "Item"));
  std::stable_sort(block.begin(), block.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  if (s.userAquifer) {
    std::string kq = "   KQ";
    // Each of the four values takes a right-aligned 10-column field, and a missing value is
    // written as -999.
    for (const auto& v : *s.userAquifer) kq += v ? put("", shortNumber(*v), 1, 10) : "      -999";
    lines.push_back(kq);
  }
  for (const auto& b : block) lines.push_back(b.second);
  return lines;
}

kruvask::ModelInput modelInput(const ChemSpec& c, const SiteSpec& s) {
  kruvask::ModelInput in;
  // The constituent lines are parsed before the site lines into the same ModelInput.
  kruvask::parseConstituentFile(chemLines(c), in);
  kruvask::parseSiteFile(siteLines(s), in);
  return in;
}

void writeCrlf(const fs::path& path, const std::vector<std::string>& lines) {
  // Opened in binary mode so "\r\n" is written as is on every platform.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const auto& l : lines) out << l << "\r\n";
}

std::string programPath() { return std::string(ZELK_BUILT_PROGRAM_DIR) + "/Run/KRUVASK_V2.EXE"; }

ProgramRun runProgram(const std::vector<std::string>& args) {
  // The child's file descriptor 2 is opened on this file. The whole temporary folder is removed
  // once its text has been read.
  const fs::path errFile = freshFolder("stderr") / "stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> all{programPath()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers point into the strings of all, which must stay unchanged until posix_spawn
  // returns.
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ProgramRun result;
  if (posix_spawn(&pid, all[0].c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // exitCode stays -1 when the spawn fails or the child ends by a signal, and stderrText is then
    // what the file holds, possibly empty.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  {
    std::ifstream err(errFile);
    result.stderrText.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
  }
  std::error_code ec;
  fs::remove_all(errFile.parent_path(), ec);
  return result;
}

std::optional<std::array<double, 4>> readResult(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  if (lines.empty() || lines[0].size() < 30) return std::nullopt;
  // Columns 25-30 of the first line hold a count n, and the values lie on the line with 0-based
  // index n+13: n = 5 gives lines[18].
  const int n = std::atoi(lines[0].substr(24, 6).c_str());
  const auto target = static_cast<std::size_t>(n + 13);
  if (target >= lines.size()) return std::nullopt;
  std::array<double, 4> values{};
  for (int k = 0; k < 4; ++k) {
    // Four 12-character fields start at 0-based offsets 52, 64, 76 and 88. strtod skips leading
    // spaces, and any text left after trailing spaces, or a field with no number, rejects the
    // whole result.
    const auto first = static_cast<std::size_t>(52 + 12 * k);
    if (lines[target].size() < first + 12) return std::nullopt;
    const std::string field = lines[target].substr(first, 12);
    char* end = nullptr;
    values[k] = std::strtod(field.c_str(), &end);
    while (end && *end == ' ') ++end;
    if (end == field.c_str() || (end && *end != '\0')) return std::nullopt;
  }
  return values;
}

fs::path freshFolder(const std::string& hint) {
  std::string pattern = (fs::temp_directory_path() / ("kruvask_" + hint + "_XXXXXX")).string();
  // mkdtemp replaces the XXXXXX in place, so on success pattern names the new folder.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
  return pattern;
}

}  // namespace kvtest
