/*
 * Reads the model's fixed-column constituent and site input files into a ModelInput, and writes a
 * run's result, series and listing files. Each non-blank line becomes a Record whose field readers
 * check the text against a table of column limits for each tag, and throw InputError naming the
 * file, line and tag. parseConstituentFile must run before parseSiteFile, because the site parser
 * picks the WU columns by the WMU type the constituent file set, and fills in the active life from
 * the site only when the constituent file gave none. readRunInputs keeps that order, then
 * validates and derives the seed; runFiles writes the result file last.
 */
#include "files.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <tuple>
#include <utility>

namespace kruvask {
namespace {

namespace fs = std::filesystem;

// Strips only spaces and tabs. A line of nothing but blanks gives an empty string, which is how
// records() skips blank lines.
std::string trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

// Plain decimal text only: sign, digits with at most one point, an optional
// exponent. strtod alone would also take "0x10", "inf" or "nan".
bool isDecimal(const std::string& t) {
  // Blanks are not accepted, so callers pass text already trimmed. "1.2.3" stops at the second
  // point with text left over and is refused. "1e" is refused because the exponent has no digit.
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t digits = 0;
  bool point = false;
  for (; i < t.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(t[i]))) ++digits;
    else if (t[i] == '.' && !point) point = true;
    else break;
  }
  // A lone "." or "+" has no digit and is refused even though the loop accepted its characters.
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t expDigits = 0;
    for (; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i) ++expDigits;
    if (expDigits == 0) return false;
  }
  return i == t.size();
}

// The power of ten of the first digit other than 0 of a decimal text, the
// exponent held within a million: enough to tell a number too large for a
// double from one too small.
long decimalPower(std::string_view number) {
  // The text arrives without its sign. Example "0.00123E5": one digit before the point, three
  // zeros before the first 1, exponent 5, so 1-1-3+5 = 2, and the value is 123.
  long integerDigits = 0, leadingZeros = 0;
  bool point = false, significant = false;
  std::size_t i = 0;
  for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
    if (number[i] == '.') point = true;
    if (!std::isdigit(static_cast<unsigned char>(number[i]))) continue;
    integerDigits += point ? 0 : 1;
    significant = significant || number[i] != '0';
    // Zeros before the first significant digit are counted on both sides of the point, so they
    // shift the power down.
    leadingZeros += significant ? 0 : 1;
  }
  long exponent = 0;
  bool negative = false;
  // The ++i steps past the 'e'. With no exponent, i already equals the size and the loop does not
  // run. A '+' sign is simply skipped.
  for (++i; i < number.size(); ++i) {
    if (number[i] == '-') negative = true;
    else if (std::isdigit(static_cast<unsigned char>(number[i])) && exponent < 1000000)
      exponent = exponent * 10 + (number[i] - '0');
  }
  // Example "123E400": 3-1-0+400 = 402, positive, so decimalValue takes it as too large rather
  // than too small.
  return integerDigits - 1 - leadingZeros + (negative ? -exponent : exponent);
}

// A number written with a digit other than 0 before its exponent that reads as
// 0: too small for a double ("1E-324"), never the 0 it would be taken for.
bool underflows(const std::string& t, double v) {
  // Only the mantissa is searched for a digit other than 0: "0E-400" reads as an honest 0, while
  // "1E-400" reads as 0 and is refused.
  return v == 0 && t.substr(0, t.find_first_of("eE")).find_first_of("123456789") != std::string::npos;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// One record: its tag, its line number and the raw line, with field readers
// by columns counted from 1, both ends included.
class Record {
 public:
  Record(const char* kind, std::string file, int lineNo, std::string line)
      : kind_(kind), file_(std::move(file)), lineNo_(lineNo), line_(std::move(line)) {}

  // The tag is columns 1-5, trimmed and uppercased, so " ls" and "LS" are the same record. A line
  // shorter than five columns is taken whole.
  std::string tag() const { return upper(trim(line_.substr(0, std::min<std::size_t>(5, line_.size())))); }

  // The text of columns first..last, blanks trimmed; empty when the line ends
  // before them. A field that the line's end cuts stops the run: its front
  // would read as a shorter number ("6" of "63.0957").
  std::string field(int first, int last) const {
    // Columns count from 1 and include both ends. For a line of 18 characters and the field 16-25,
    // columns 16-18 are read; if they hold text, the cut field fails. If they hold only blanks,
    // the empty result stands.
    const int size = static_cast<int>(line_.size());
    if (size < first) return {};
    const std::string text = trim(line_.substr(first - 1, last - first + 1));
    if (size < last && !text.empty()) fail("the line ends inside the field" + columns(first, last));
    return text;
  }
  // The text from a column to the line's end (a name).
  std::string rest(int first) const {
    return static_cast<int>(line_.size()) < first ? std::string() : trim(line_.substr(first - 1));
  }
  // Goes through field(), so it can throw on a cut field as well.
  bool has(int first, int last) const { return !field(first, last).empty(); }

  // Checks run in order: empty, then syntax, then overflow, then underflow. Because isDecimal has
  // already required a digit, decimalValue finds a number here. An overflow comes back as HUGE_VAL
  // and fails the finiteness test.
  double number(int first, int last, const char* what) const {
    const std::string text = field(first, last);
    if (text.empty()) fail(std::string("no value for ") + what + columns(first, last));
    if (!isDecimal(text)) fail(std::string("\"") + text + "\" is not a number for " + what + columns(first, last));
    const double v = *decimalValue(text);
    if (!std::isfinite(v)) fail(std::string("\"") + text + "\" is not a number for " + what + columns(first, last));
    if (underflows(text, v))
      fail(std::string("\"") + text + "\" is not 0 and lies below the smallest number the model holds, 4.9E-324, for " +
           what + columns(first, last));
    return v;
  }
  // A physical value: a number within its range of the table of limits.
  double value(int first, int last) const {
    const FieldLimit& l = limitOf(first);
    const double v = number(first, last, l.what);
    // The negated test also refuses NaN. The message quotes the field as written and the limits in
    // %.6G, so 1e6 shows as "1E+06" and 1e-3 as "0.001".
    if (!(v >= l.least && v <= l.greatest))
      fail(std::string(l.what) + " " + field(first, last) + " lies outside " + fmtLimit(l.least) + " to " +
           fmtLimit(l.greatest) + columns(first, last));
    return v;
  }
  // A blank field yields the fallback without any range check, so the fallback may lie outside the
  // table's range.
  double valueOr(int first, int last, double fallback) const { return has(first, last) ? value(first, last) : fallback; }
  // An averaging window: 0 for the peak itself, else no shorter than the
  // model can average over.
  double window(int first, int last) const {
    // Blank or non-numeric text gets the placeholder 1 here, so that value() below raises the
    // usual message for it.
    const std::string text = field(first, last);
    const double read = isDecimal(text) ? *decimalValue(text) : 1;
    // "1E-400" reads as +0 and flags belowDouble, giving the window message. "-1E-400" reads as
    // -0, so value() is reached and number() refuses it with its underflow message.
    const bool belowDouble = underflows(text, read) && !std::signbit(read);
    const double v = belowDouble ? 0 : value(first, last);
    // A window of exactly 0 passes and means the peak itself. Any positive value below
    // kShortestWindow is refused, as is positive underflowing text.
    if (belowDouble || (v > 0 && v < kShortestWindow))
      fail(std::string(limitOf(first).what) + " " + field(first, last) +
           " lies above 0 and below the shortest averaging window, " + fmtLimit(kShortestWindow) + " yr" +
           columns(first, last));
    return v;
  }
  // A field whose value the run does not use (its record's code derives the
  // value, or the unit has no such value): empty or a number all the same, so
  // that a file the program cannot read never runs.
  void unused(int first, int last) const {
    // Only the syntax is checked; no range is applied to such a field.
    if (has(first, last)) number(first, last, limitOf(first).what);
  }
  int wholeValue(int first, int last) const {
    const double v = value(first, last);
    // The range check comes before the whole-number test, and the table's limits bound the value
    // before the cast to int.
    if (v != std::floor(v)) fail(std::string("\"") + field(first, last) + "\" is not a whole number for " + limitOf(first).what);
    return static_cast<int>(v);
  }
  double numberOr(int first, int last, const char* what, double fallback) const {
    return has(first, last) ? number(first, last, what) : fallback;
  }
  int whole(int first, int last, const char* what) const {
    const double v = number(first, last, what);
    // Without a table limit, the 1e9 bound keeps the cast to int in range.
    if (v != std::floor(v) || std::fabs(v) > 1e9)
      fail(std::string("\"") + field(first, last) + "\" is not a whole number for " + what);
    return static_cast<int>(v);
  }
  Mode mode() const {
    // A blank code field means a constant value.
    if (!has(14, 15)) return Mode::Constant;
    const int code = whole(14, 15, "the value code");
    switch (code) {
      case 0: return Mode::Constant;
      case -1: return Mode::Derived;
      case 4: return Mode::SoilDraw;
      case 5: return Mode::SiteSlots;
      case 6: return Mode::LeakModel;
      // fail never returns, so this switch needs no trailing return.
      default: fail("unknown value code " + std::to_string(code));
    }
  }
  // Nothing but blanks besides the tag, the given fields and a note after "!".
  // The site's records make the run's seed, so text that the run does not read
  // would move every result unseen; in a site file it is refused instead.
  void onlyFields(std::initializer_list<std::pair<int, int>> fields) const {
    // The note after '!' is cut off before the scan, so anything may follow it.
    const std::string record = line_.substr(0, line_.find('!'));
    auto read = [&](int column) {
      for (const auto& [first, last] : fields)
        if (column >= first && column <= last) return true;
      // Columns 1-5 hold the tag and always count as read.
      return column <= 5;
    };
    // When the record is all blanks, find_last_not_of gives npos, and npos+1 wraps to 0, so the
    // loop does not run.
    const int size = static_cast<int>(record.find_last_not_of(" \t") + 1);  // 0 when all blank
    // Only the first stray text fails. Example: with fields {14,15} and {16,55}, an 'x' in column
    // 8 widens to columns 6-13 and is then trimmed back to its last non-blank column.
    for (int c = 6; c <= size; ++c) {
      if (read(c) || record[c - 1] == ' ' || record[c - 1] == '\t') continue;
      // The text is named with the columns it stands in between two fields.
      int first = c, last = c;
      while (first > 6 && !read(first - 1)) --first;
      while (last < size && !read(last + 1)) ++last;
      while (record[last - 1] == ' ' || record[last - 1] == '\t') --last;
      fail("\"" + trim(record.substr(first - 1, last - first + 1)) + "\" stands where the record holds no value" +
           columns(first, last) + ": a note goes after \"!\"");
    }
  }
  // "71432_LFNL.in, line 9 (LS)": how messages name the record.
  std::string location() const { return file_ + ", line " + std::to_string(lineNo_) + " (" + tag() + ")"; }
  // Every input message is prefixed with the record's location, so a caller that catches
  // InputError can show it as it is.
  [[noreturn]] void fail(const std::string& what) const { throw InputError(location() + ": " + what); }

 private:
  // The search matches on the tag, the first column and the file kind, so the same tag in the site
  // and constituent tables cannot collide. A miss throws std::logic_error rather than InputError.
  const FieldLimit& limitOf(int first) const {
    const std::string t = tag();
    for (const FieldLimit& l : fieldLimits())
      if (t == l.tag && l.first == first && std::string(kind_) == l.file) return l;
    throw std::logic_error("no limit for " + t + " column " + std::to_string(first));
  }
  static std::string fmtLimit(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6G", v);
    return buf;
  }
  static std::string columns(int first, int last) {
    return " in columns " + std::to_string(first) + "-" + std::to_string(last);
  }
  const char* kind_;
  std::string file_;
  int lineNo_;
  std::string line_;
};

// Blank lines are skipped, but each record keeps its true line number (i+1), so messages point at
// the right line of the file.
std::vector<Record> records(const std::vector<std::string>& lines, const char* kind, const std::string& file) {
  std::vector<Record> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (trim(lines[i]).empty()) continue;
    out.emplace_back(kind, file, static_cast<int>(i + 1), lines[i]);
  }
  return out;
}

// Value codes 4, 5 and 6 parse in mode() but are refused here: a partition coefficient or decay
// rate is either constant or derived. A derived one still has columns 16-25 checked to be a number
// or blank.
Partition partition(const Record& r) {
  Partition p;
  p.mode = r.mode();
  if (p.mode != Mode::Constant && p.mode != Mode::Derived) r.fail("the value code must be 0 or -1");
  if (p.mode == Mode::Constant) p.value = r.value(16, 25);
  else r.unused(16, 25);
  return p;
}

std::string fmt(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// A result value in 12 columns; values too small for a two-digit exponent are 0.
std::string resultField(double v) {
  // The negated test also turns NaN into 0. Example: 3.0E-120 would need a three-digit exponent
  // and is written as 0.0000E+00.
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
  // Reached only for a value outside the listed enumerators.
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

// A file that cannot be written whole is removed: a reader must not take its
// front for the whole.
void writeFile(const std::string& path, const std::string& text) {
  // The open truncates, so an earlier file at this path is gone even when the write then fails.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot create " + path);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Closing flushes the buffer, so a failure that shows only on flush is still caught by the check
  // below.
  out.close();
  if (!out) {
    std::error_code ec;
    fs::remove(path, ec);
    throw std::runtime_error("cannot write " + path);
  }
}

}  // namespace

std::optional<double> decimalValue(const std::string& text) {
  // Leading blanks of any kind are skipped, and text after the number is ignored, because read.ptr
  // is not compared with last.
  std::size_t i = text.find_first_not_of(" \t\r\n\f\v");
  if (i == std::string::npos) return std::nullopt;
  const bool negative = text[i] == '-';
  // from_chars takes no '+' and only one '-', so the sign is handled here. A second sign right
  // after it is refused below.
  if (negative || text[i] == '+') ++i;
  const char* first = text.data() + i;
  const char* last = text.data() + text.size();
  if (first == last || *first == '-' || *first == '+') return std::nullopt;
  double v = 0;
  const std::from_chars_result read = std::from_chars(first, last, v);
  if (read.ptr == first) return std::nullopt;
  // from_chars leaves v untouched on overflow or underflow, so decimalPower decides the result.
  // "1E400" has power 400 and gives HUGE_VAL; "1E-400" gives 0. The sign is applied afterwards,
  // which yields -HUGE_VAL or -0.0.
  if (read.ec == std::errc::result_out_of_range)
    v = decimalPower(std::string_view(first, read.ptr - first)) > 0 ? HUGE_VAL : 0;
  return negative ? -v : v;
}

std::vector<std::string> readLines(const std::string& path) {
  std::error_code ec;
  // Checked first, so a missing file or a folder gets its own message before the open is tried.
  if (!fs::is_regular_file(path, ec)) throw InputError("the file " + path + " does not exist");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw InputError("cannot open " + path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw InputError("cannot read " + path);
  std::vector<std::string> lines;
  std::string line;
  std::istringstream ss(text);
  // Lines split at LF. A trailing CR is dropped, so CR LF and LF files read the same. A final line
  // without a line end is still returned.
  while (std::getline(ss, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Each entry gives the file kind, tag, column span, description, least and greatest value.
// Record::limitOf and aquiferLimit find an entry by tag and first column, and limitOf also matches
// the file kind. The vector is built once, on the first call.
const std::vector<FieldLimit>& fieldLimits() {
  // Ranges of what can physically be; wide enough for any real site, narrow
  // enough that a typing or unit error cannot pass as a result.
  static const std::vector<FieldLimit> limits = {
      {"constituent", "RC", 16, 25, "the number of realizations", 1, 30000},
      {"constituent", "RC", 26, 35, "the percentile", 1, 100},
      {"constituent", "RC", 36, 45, "the time horizon (yr)", 1, 100000},
      {"constituent", "RC", 46, 55, "the number of time steps", 16, 4096},
      {"constituent", "RC", 59, 60, "the exposure measures code", 2, 3},
      {"constituent", "EX", 16, 25, "the MCL averaging window (yr)", 0, 10000},
      {"constituent", "EX", 26, 35, "the non-cancer averaging window (yr)", 0, 10000},
      {"constituent", "EX", 36, 45, "the cancer averaging window (yr)", 0, 10000},
      {"constituent", "LC", 16, 25, "the leachate concentration (mg/L)", 0, 1e6},
      {"constituent", "IN", 16, 25, "the infiltration rate (m/yr)", 0, 10},
      {"constituent", "IN", 26, 35, "the liner thickness (m)", 1e-3, 10},
      {"constituent", "IN", 36, 45, "the liner conductivity (m/yr)", 1e-6, 1e5},
      {"constituent", "GM", 16, 25, "the least defect density (per ha)", 0, 1e4},
      {"constituent", "GM", 26, 35, "the greatest defect density (per ha)", 0, 1e4},
      {"constituent", "GM", 36, 45, "the defect area (m2)", 0, 1},
      {"constituent", "GM", 46, 55, "the clay conductivity (m/yr)", 1e-6, 1e5},
      {"constituent", "GM", 56, 65, "the head on the liner (m)", 0, 100},
      {"constituent", "OL", 16, 25, "the active life (yr)", 0, 10000},
      {"constituent", "LS", 16, 25, "the liquid-to-solid ratio (L/kg)", 0, 1000},
      {"constituent", "LS", 26, 35, "the waste density (kg/L)", 0, 5},
      {"constituent", "US", 16, 25, "the soil type", 1, 3},
      {"constituent", "US", 26, 35, "the silt loam weight", 0, 1e6},
      {"constituent", "US", 36, 45, "the sandy loam weight", 0, 1e6},
      {"constituent", "US", 46, 55, "the silty clay loam weight", 0, 1e6},
      {"constituent", "SP", 16, 25, "the residual water content", 0, 1},
      {"constituent", "SP", 26, 35, "the saturated water content", 0.01, 1},
      {"constituent", "SP", 36, 45, "van Genuchten alpha (1/m)", 0.01, 1000},
      {"constituent", "SP", 46, 55, "van Genuchten n", 1.01, 10},
      {"constituent", "SP", 56, 65, "the saturated conductivity (m/yr)", 1e-6, 1e6},
      {"constituent", "SP", 66, 75, "the soil organic carbon fraction", 0, 1},
      {"constituent", "HT", 16, 25, "the reference temperature (C)", -5, 100},
      {"constituent", "HE", 16, 25, "the activation energy (kJ/mol)", 0, 500},
      {"constituent", "KA", 16, 25, "Ka (L/mol/yr)", 0, 1e20},
      {"constituent", "KN", 16, 25, "Kn (1/yr)", 0, 1e20},
      {"constituent", "KB", 16, 25, "Kb (L/mol/yr)", 0, 1e20},
      {"constituent", "OC", 16, 25, "Koc (L/kg)", 0, 1e9},
      {"constituent", "DW", 16, 25, "the diffusivity in water (m2/yr)", 0, 10},
      {"constituent", "ED", 16, 25, "the exposure duration (yr)", 0, 10000},
      {"constituent", "MW", 16, 25, "the molecular weight (g/mol)", 0, 10000},
      {"constituent", "MI", 16, 25, "the metal identifier", 1, 999},
      {"constituent", "PH", 16, 25, "the ground-water pH", 0, 14},
      {"constituent", "UZ", 16, 25, "the unsaturated dispersivity fraction", 0, 10},
      {"constituent", "UZ", 26, 35, "the least unsaturated dispersivity (m)", 0, 1000},
      {"constituent", "KU", 16, 25, "the unsaturated-zone partition coefficient (L/kg)", 0, 1e9},
      {"constituent", "KZ", 16, 25, "the saturated-zone partition coefficient (L/kg)", 0, 1e9},
      {"constituent", "LU", 16, 25, "the unsaturated-zone decay rate (1/yr)", 0, 1e6},
      {"constituent", "LZ", 16, 25, "the saturated-zone decay rate (1/yr)", 0, 1e6},
      {"constituent", "SZ", 16, 25, "the longitudinal dispersivity fraction", 0, 10},
      {"constituent", "SZ", 26, 35, "the lateral dispersivity ratio", 0, 10},
      {"constituent", "SZ", 36, 45, "the vertical dispersivity ratio", 0, 10},
      {"constituent", "AT", 16, 25, "the aquifer medium", 1, 2},
      {"constituent", "AT", 26, 35, "the aquifer porosity", 0.001, 1},
      {"constituent", "AT", 36, 45, "the aquifer organic carbon fraction", 0, 1},
      {"constituent", "AT", 46, 55, "the sorption factor", 0, 1},
      {"constituent", "XW", 16, 25, "the distance to the well (m)", 0, 1e5},
      {"constituent", "WL", 16, 25, "the well position option", 0, 1},
      {"constituent", "WL", 26, 35, "the screen length (m)", 0, 1000},
      {"constituent", "WL", 36, 45, "the depth of the screen top (m)", 0, 1000},
      {"site", "WU", 11, 20, "the area (m2)", 0.01, 1e9},
      {"site", "WU", 21, 30, "the waste, ponding or tilled-zone depth (m)", 0, 1000},
      {"site", "WU", 31, 40, "the depth of the base, or a land application unit's temperature", -5, 1000},
      {"site", "WU", 41, 50, "the temperature (C) or the sludge thickness (m)", -5, 1000},
      {"site", "WU", 51, 60, "the temperature (C)", -5, 60},
      {"site", "WU", 61, 70, "the distance to surface water (m)", 0, 1e6},
      {"site", "WU", 71, 80, "the active life (yr)", 0, 10000},
      {"site", "WU", 84, 85, "the soil code", -1, 3},
      {"site", "IR", 11, 20, "the first infiltration rate (m/yr)", -999, 10},
      {"site", "IR", 21, 30, "the second infiltration rate (m/yr)", -999, 10},
      {"site", "IR", 31, 40, "the third infiltration rate (m/yr)", -999, 10},
      {"site", "IR", 41, 50, "the first class weight", 0, 1e6},
      {"site", "IR", 51, 60, "the second class weight", 0, 1e6},
      {"site", "IR", 61, 70, "the third class weight", 0, 1e6},
      {"site", "RR", 11, 20, "the first recharge rate (m/yr)", -999, 10},
      {"site", "RR", 21, 30, "the second recharge rate (m/yr)", -999, 10},
      {"site", "RR", 31, 40, "the third recharge rate (m/yr)", -999, 10},
      {"site", "AQ", 14, 15, "the number of aquifer records", 1, 99},
      {"site", "KQ", 6, 15, "the aquifer conductivity (m/yr)", 1e-3, 1e6},
      {"site", "KQ", 16, 25, "the depth to the water table (m)", 0, 3000},
      {"site", "KQ", 26, 35, "the hydraulic gradient", 1e-6, 1},
      {"site", "KQ", 36, 45, "the aquifer thickness (m)", 0.01, 3000},
      {"site", "KS", 14, 15, "the aquifer statistic number", 1, 4},
      {"site", "KS", 26, 35, "the log10 standard deviation", 0, 5},
      {"site", "KC", 14, 15, "the chemistry statistic number", 1, 3},
      {"site", "KC", 26, 35, "the spread of the chemistry statistic", 0, 3},
  };
  return limits;
}

// The temperature and the unit's depths share columns between WMU types; the
// table above gives their widest ranges and these the range of each meaning.
namespace {
// Used where one column's meaning depends on the WMU type or on another field, such as a greatest
// value that must not lie below the least one.
void checkWithin(const Record& r, double v, double least, double greatest, const char* what) {
  if (!(v >= least && v <= greatest)) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s %.6G lies outside %.6G to %.6G", what, v, least, greatest);
    r.fail(buf);
  }
}
// Narrower than the WU columns' shared limits, which admit -5 to 1000 because the same columns
// also hold depths.
constexpr double kTemperatureLeast = -5, kTemperatureGreatest = 60;  // ground water, C

// The aquifer record's four values: their limits by index (KQ columns).
const FieldLimit& aquiferLimit(int k) {
  // Index k from 0 to 3 maps to KQ columns 6, 16, 26 and 36. The KS statistic numbered 2, for
  // example, takes the depth to the water table's limits, 0 to 3000.
  for (const FieldLimit& l : fieldLimits())
    if (std::string(l.tag) == "KQ" && l.first == 6 + 10 * k) return l;
  throw std::logic_error("no aquifer limit");
}
}  // namespace

std::string oneLine(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    // Control bytes and DEL become spaces, so an embedded CR or LF cannot add a line. Bytes of
    // 0x80 and above are kept.
    if (u < 0x20 || u == 0x7F) c = ' ';
  }
  return out;
}

// Fills in from the constituent file's records in any order. It then checks that the required
// records, the three SP records and the records that other values need are present. A record that
// the model does not know fails at once.
void parseConstituentFile(const std::vector<std::string>& lines, ModelInput& in, const std::string& fileName) {
  const std::string& file = fileName;
  std::set<std::string> seen;
  int soilRecords = 0;
  std::optional<Record> infiltration;
  for (const Record& r : records(lines, "constituent", file)) {
    const std::string tag = r.tag();
    if (tag == "SP") {
      // SP records carry a soil number and may appear once per number. A bit per soil is kept
      // instead of the tag set, so all three pass the duplicate check below.
      const int k = r.whole(14, 15, "the soil number");
      if (k < 1 || k > 3) r.fail("the soil number must be 1, 2 or 3");
      if (soilRecords & (1 << (k - 1))) r.fail("the record appears twice");
      in.recordLines["SP" + std::to_string(k)] = r.location();
      SoilProperties& s = in.soils[k - 1];
      s.thetaR = r.value(16, 25);
      s.thetaS = r.value(26, 35);
      if (!(s.thetaS > s.thetaR)) r.fail("the saturated water content must exceed the residual one");
      s.alpha = r.value(36, 45);
      s.n = r.value(46, 55);
      s.ks = r.value(56, 65);
      s.foc = r.value(66, 75);
      soilRecords |= 1 << (k - 1);
      continue;
    }
    // CM records may repeat and are otherwise skipped. Every other tag may appear once; its
    // location is kept in recordLines for later messages.
    if (tag != "CM" && !seen.insert(tag).second) r.fail("the record appears twice");
    if (tag != "CM" && tag != "EN") in.recordLines[tag] = r.location();
    if (tag == "CM") {
    } else if (tag == "TI") {
      const std::string raw = r.rest(6);
      const auto colon = raw.find(':');
      // Takes the text after the first colon when there is one, so "TI   Name: X" gives "X".
      // Otherwise it takes everything from column 6.
      in.chemicalName = trim(colon == std::string::npos ? raw : raw.substr(colon + 1));
    } else if (tag == "UN") {
      // The codes are uppercased, so "lf" and "nl" are accepted.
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
      // A blank level means 0. Only "T" in columns 11-15, in either case, turns the series file
      // on.
      in.diagnosticLevel = r.has(6, 10) ? r.whole(6, 10, "the diagnostic level") : 0;
      if (in.diagnosticLevel < 0) r.fail("the diagnostic level must not be negative");
      in.writeSeries = upper(r.field(11, 15)) == "T";
    } else if (tag == "RC") {
      in.realizations = r.wholeValue(16, 25);
      in.percentile = r.value(26, 35);
      in.horizon = r.value(36, 45);
      in.timeSteps = r.wholeValue(46, 55);
      in.lastMeasure = r.wholeValue(59, 60);
    } else if (tag == "EX") {
      // The three windows sit side by side in columns 16-25, 26-35 and 36-45, each checked by
      // window().
      for (int i = 0; i < 3; ++i) in.durations[i] = r.window(16 + 10 * i, 25 + 10 * i);
    } else if (tag == "LC") {
      in.leachate = r.value(16, 25);
    } else if (tag == "IN") {
      // Codes 0, -1, 5 and 6 pass here, and 4 is refused. Only a constant code reads the rate
      // itself. The liner fields default to 0 when blank.
      in.infiltrationMode = r.mode();
      if (in.infiltrationMode == Mode::SoilDraw) r.fail("value code 4 does not apply to infiltration");
      if (in.infiltrationMode == Mode::Constant) in.infiltrationConstant = r.value(16, 25);
      else r.unused(16, 25);
      in.linerThickness = r.valueOr(26, 35, 0);
      in.linerConductivity = r.valueOr(36, 45, 0);
      // A copy is kept so that the lined-impoundment checks after the loop can name this record in
      // their messages.
      infiltration = r;
    } else if (tag == "GM") {
      in.holesMin = r.value(16, 25);
      in.holesMax = r.value(26, 35);
      in.holeArea = r.value(36, 45);
      in.clayConductivity = r.value(46, 55);
      in.linerHead = r.value(56, 65);
    } else if (tag == "OL") {
      in.activeLife = r.value(16, 25);
    } else if (tag == "LS") {
      in.lsRatio = r.value(16, 25);
      in.wasteDensity = r.value(26, 35);
    } else if (tag == "US") {
      in.soilMode = r.mode();
      if (in.soilMode == Mode::Constant) {
        // The soil type, 1 to 3 in the file, is stored counting from 0 to index soils.
        in.soilIndex = r.wholeValue(16, 25) - 1;
      } else if (in.soilMode != Mode::SoilDraw) {
        r.fail("the soil record's value code must be 0 or 4");
      } else {
        r.unused(16, 25);
      }
      // Blank weights default to 1.0, which gives equal weights when none are given.
      for (int i = 0; i < 3; ++i) in.soilWeights[i] = r.valueOr(26 + 10 * i, 35 + 10 * i, 1.0);
    } else if (tag == "HT") {
      in.referenceTemperature = r.value(16, 25);
      // Any one of the HT, HE, KA, KN or KB records turns hydrolysis on; the others keep whatever
      // ModelInput starts with.
      in.hydrolysis = true;
    } else if (tag == "HE") {
      in.activationEnergy = r.value(16, 25);
      in.hydrolysis = true;
    } else if (tag == "KA") {
      in.ka = r.value(16, 25);
      in.hydrolysis = true;
    } else if (tag == "KN") {
      in.kn = r.value(16, 25);
      in.hydrolysis = true;
    } else if (tag == "KB") {
      in.kb = r.value(16, 25);
      in.hydrolysis = true;
    } else if (tag == "OC") {
      in.koc = r.value(16, 25);
      in.hasKoc = true;
    } else if (tag == "DW") {
      in.diffusivity = r.value(16, 25);
    } else if (tag == "ED") {
      in.userDuration = r.window(16, 25);
    } else if (tag == "MW") {
      in.molecularWeight = r.value(16, 25);
    } else if (tag == "MI") {
      in.metalId = r.wholeValue(16, 25);
      // metalKd is called with pH 7.0 only as a probe: a negative result is taken to mean that the
      // identifier is unknown.
      if (metalKd(in.metalId, 7.0) < 0) r.fail("the metal identifier " + std::to_string(in.metalId) + " is not known to the model");
    } else if (tag == "PH") {
      in.ph = r.value(16, 25);
    } else if (tag == "UZ") {
      in.uzDispersivityFraction = r.value(16, 25);
      in.uzDispersivityMin = r.value(26, 35);
    } else if (tag == "KU") {
      in.unsatKd = partition(r);
    } else if (tag == "KZ") {
      in.satKd = partition(r);
    } else if (tag == "LU") {
      in.unsatDecay = partition(r);
    } else if (tag == "LZ") {
      in.satDecay = partition(r);
    } else if (tag == "AT") {
      in.aquiferMedium = r.wholeValue(16, 25);
      in.porosity = r.value(26, 35);
      in.aquiferFoc = r.value(36, 45);
      in.sorptionFactor = r.value(46, 55);
    } else if (tag == "XW") {
      in.wellDistance = r.value(16, 25);
    } else if (tag == "WL") {
      in.lateralMode = r.wholeValue(16, 25);
      in.screenLength = r.value(26, 35);
      in.screenTop = r.value(36, 45);
    } else if (tag == "SZ") {
      in.axFraction = r.value(16, 25);
      in.ayRatio = r.value(26, 35);
      in.azRatio = r.value(36, 45);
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
  // A missing required record is reported by file only, since there is no line to name.
  for (const auto& [tag, what] : required)
    if (!seen.count(tag)) throw InputError(file + ": no " + tag + " record (" + what + ")");
  // 7 means bits 0, 1 and 2 are all set, one for each of SP 1, SP 2 and SP 3.
  if (soilRecords != 7) throw InputError(file + ": the three SP records (soil properties) are not all there");
  // A record that another one asks for: the message names the one that asks.
  auto needs = [&](bool asked, const char* asking, const char* tag, const char* what) {
    // Each asking tag (UN, IN, RC) is in the required list, so recordLines holds it by the time
    // this runs.
    if (asked && !seen.count(tag))
      throw InputError(in.recordLines.at(asking) + ": needs " + what + ", and the file holds no " + tag + " record");
  };
  needs(in.wmu == Wmu::LF, "UN", "LS", "the landfill's waste");
  needs(in.wmu != Wmu::LF, "UN", "OL", "the active life");
  needs(in.infiltrationMode == Mode::LeakModel, "IN", "GM", "the composite liner");
  // lastMeasure of 3 includes the user-defined measure, whose window comes from ED.
  needs(in.lastMeasure >= 3, "RC", "ED", "the exposure duration of the user-defined standard");
  // An impoundment's infiltration from its depths goes through its clay liner
  // when it has one: without the liner's values it would run as unlined.
  const bool fromDepths = in.infiltrationMode == Mode::Derived || in.infiltrationMode == Mode::LeakModel;
  // IN is required, so infiltration holds a record here. A lined impoundment must give both liner
  // fields, and an unlined one must leave both blank.
  if (in.wmu == Wmu::SI && fromDepths) {
    const bool lined = in.liner != Liner::NL;
    for (const auto& [first, last, what] : {std::tuple{26, 35, "the liner thickness (m)"},
                                            std::tuple{36, 45, "the liner conductivity (m/yr)"}}) {
      if (lined && !infiltration->has(first, last))
        infiltration->fail(std::string("no value for ") + what + " in columns " + std::to_string(first) + "-" +
                           std::to_string(last) + ": a lined impoundment needs it");
      if (!lined && infiltration->has(first, last))
        infiltration->fail(std::string("an impoundment without liner takes no value for ") + what +
                           " in columns " + std::to_string(first) + "-" + std::to_string(last));
    }
  }
}

// Reads the site file for the WMU type already set in, and checks each record's columns against
// that type's layout. KQ may repeat, one record per aquifer; KS and KC repeat once per statistic
// number; every other tag may appear once.
void parseSiteFile(const std::vector<std::string>& lines, ModelInput& in, const std::string& fileName) {
  const std::string& file = fileName;
  std::set<std::string> seen;
  int declared = -1;
  std::string declaredAt;
  double siteLife = 0;
  // Cleared so that the KQ records are this file's alone.
  in.aquiferRecords.clear();
  for (const Record& r : records(lines, "site", file)) {
    const std::string tag = r.tag();
    if (tag == "KQ") {
      r.onlyFields({{6, 45}});
      AquiferRecord rec;
      for (int k = 0; k < 4; ++k) {
        // number() is read without a range first, so that the kMissing marker can pass; any other
        // value must then lie within its KQ limits.
        const double v = r.number(6 + 10 * k, 15 + 10 * k, "an aquifer value");
        if (v == kMissing) continue;  // not given: drawn from its statistic
        rec.v[k] = r.value(6 + 10 * k, 15 + 10 * k);
      }
      in.aquiferRecords.push_back(rec);
      // KQ records are numbered 1, 2, ... in file order for their recordLines keys.
      in.recordLines["KQ" + std::to_string(in.aquiferRecords.size())] = r.location();
      continue;
    }
    if (tag == "KS") {
      r.onlyFields({{14, 15}, {16, 55}});
      // wholeValue limits the statistic number to 1-4, which keeps k-1 a valid index into
      // aquiferStats.
      const int k = r.wholeValue(14, 15);
      LogNormalStat& s = in.aquiferStats[k - 1];
      if (s.present) r.fail("the statistic appears twice");
      s.present = true;
      in.recordLines["KS" + std::to_string(k)] = r.location();
      const FieldLimit& l = aquiferLimit(k - 1);
      s.geoMean = r.number(16, 25, "the geometric mean");
      s.log10Sd = r.value(26, 35);
      s.min = r.number(36, 45, "the least value");
      s.max = r.number(46, 55, "the greatest value");
      // The mean and least value are checked against the limits of the aquifer value they
      // describe. The greatest value must also be at least the least one.
      checkWithin(r, s.geoMean, l.least, l.greatest, "the geometric mean");
      checkWithin(r, s.min, l.least, l.greatest, "the least value");
      checkWithin(r, s.max, s.min, l.greatest, "the greatest value");
      continue;
    }
    if (tag == "KC") {
      // 1 ground-water pH (standard deviation), 2 aquifer and 3 soil organic
      // carbon (log10 standard deviation), each around the constituent file's value.
      r.onlyFields({{14, 15}, {26, 55}});
      const int k = r.wholeValue(14, 15);
      // The KC table limits k to 1-3, so the last branch is statistic 3.
      SpreadStat& s = k == 1 ? in.phStat : k == 2 ? in.aquiferFocStat : in.soilFocStat;
      if (s.present) r.fail("the statistic appears twice");
      s.present = true;
      s.sd = r.value(26, 35);
      s.min = r.number(36, 45, "the least value");
      s.max = r.number(46, 55, "the greatest value");
      // pH runs up to 14; the two organic carbon fractions up to 1.
      const double top = k == 1 ? 14 : 1;
      checkWithin(r, s.min, 0, top, "the least value");
      checkWithin(r, s.max, s.min, top, "the greatest value");
      continue;
    }
    if (tag != "CM" && !seen.insert(tag).second) r.fail("the record appears twice");
    if (tag != "CM" && tag != "EN") in.recordLines[tag] = r.location();
    if (tag == "CM") {
    } else if (tag == "EN") {
      r.onlyFields({});
    } else if (tag == "WU") {
      in.area = r.value(11, 20);
      auto temperature = [&](int first) {
        const double t = r.value(first, first + 9);
        checkWithin(r, t, kTemperatureLeast, kTemperatureGreatest, "the ground-water temperature (C)");
        return t;
      };
      auto depth = [&](int first, const char* what) {
        const double d = r.value(first, first + 9);
        checkWithin(r, d, 0, 1000, what);
        return d;
      };
      // The columns' meaning depends on the WMU type. onlyFields refuses text in columns that the
      // type does not use, so the WP layout leaves 21-30 blank and LAU reads its temperature from
      // 31-40.
      switch (in.wmu) {
        case Wmu::LF:
          r.onlyFields({{11, 50}});
          in.wasteDepth = depth(21, "the landfill depth (m)");
          // Refuses 0, which the depth check alone would let through.
          if (!(in.wasteDepth > 0)) r.fail("the landfill depth must be positive");
          in.baseDepth = depth(31, "the depth of the base (m)");
          in.temperature = temperature(41);
          break;
        case Wmu::WP:
          r.onlyFields({{11, 20}, {31, 50}});
          in.baseDepth = depth(31, "the depth of the base (m)");
          in.temperature = temperature(41);
          break;
        case Wmu::SI:
          r.onlyFields({{11, 80}, {84, 85}});
          in.pondingDepth = depth(21, "the ponding depth (m)");
          in.baseDepth = depth(31, "the depth of the base (m)");
          in.sludgeThickness = depth(41, "the sludge thickness (m)");
          in.temperature = temperature(51);
          in.surfaceWaterDistance = r.value(61, 70);
          siteLife = r.value(71, 80);
          in.siteSoilCode = r.wholeValue(84, 85);
          // The table admits -1 to 3, so 0 is refused here.
          if (in.siteSoilCode == 0) r.fail("the soil code must be 1, 2, 3 or -1");
          break;
        case Wmu::LAU:
          r.onlyFields({{11, 40}});
          in.baseDepth = depth(21, "the depth of the tilled zone (m)");
          in.temperature = temperature(31);
          break;
      }
    } else if (tag == "IR") {
      r.onlyFields({{11, 70}});
      for (int i = 0; i < 3; ++i) in.infiltrationSlots[i] = r.value(11 + 10 * i, 20 + 10 * i);
      // One test over columns 41-70 tells whether any weight was given. Blank weights then default
      // to 1.0.
      in.slotWeightsGiven = r.has(41, 70);
      for (int i = 0; i < 3; ++i) in.slotWeights[i] = r.valueOr(41 + 10 * i, 50 + 10 * i, 1.0);
    } else if (tag == "RR") {
      r.onlyFields({{11, 40}});
      for (int i = 0; i < 3; ++i) in.rechargeSlots[i] = r.value(11 + 10 * i, 20 + 10 * i);
    } else if (tag == "AQ") {
      r.onlyFields({{14, 15}});
      // The count is only compared after the loop, once every KQ record has been read.
      declared = r.wholeValue(14, 15);
      declaredAt = r.location();
    } else {
      r.fail("unknown record");
    }
  }
  // KS, KC and AQ are optional. At least one KQ record is needed.
  for (const char* tag : {"WU", "IR", "RR", "EN"})
    if (!seen.count(tag)) throw InputError(file + ": no " + std::string(tag) + " record");
  if (in.aquiferRecords.empty()) throw InputError(file + ": no KQ record (aquifer)");
  // declared stays -1 when there is no AQ record, which skips the count check.
  if (declared >= 0 && declared != static_cast<int>(in.aquiferRecords.size()))
    throw InputError(declaredAt + ": the AQ record announces " + std::to_string(declared) +
                     " aquifer records, the file holds " + std::to_string(in.aquiferRecords.size()));
  // A surface impoundment's active life comes with the site unless the
  // constituent file gives one.
  if (in.wmu == Wmu::SI && !(in.activeLife > 0)) in.activeLife = siteLife;
}

std::string siteFileName(Wmu wmu, Liner liner) {
  switch (wmu) {
    // A geomembrane liner uses the same site file as an unlined unit; only a clay liner has its
    // own file for landfills and waste piles.
    case Wmu::LF: return liner == Liner::CL ? "LFSITE_CL.DAT" : "LFSITE.DAT";
    case Wmu::WP: return liner == Liner::CL ? "WPSITE_CL.DAT" : "WPSITE.DAT";
    case Wmu::SI: return "SISITE.DAT";
    case Wmu::LAU: return "LTSITE.DAT";
  }
  // Reached only for a value outside the listed enumerators.
  return {};
}

std::string resultFilePath(const std::string& inputPath, Wmu wmu) {
  std::string stem = inputPath;
  // ".in" is stripped in any case. For a landfill, "runs/x.in" gives "runs/x1.sat"; other units
  // give "runs/x.sat".
  if (stem.size() >= 3 && upper(stem.substr(stem.size() - 3)) == ".IN") stem.resize(stem.size() - 3);
  return stem + (wmu == Wmu::LF ? "1.sat" : ".sat");
}

std::string normalisePath(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && (p.back() == '\\' || p.back() == '/')) p.pop_back();
  std::error_code ec;
  // Backslashes are turned into slashes only when the path as given does not exist, so "runs\a.in"
  // can still be found where '\' is no separator.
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
    // The lead byte gives the count of continuation bytes; a byte that leads no UTF-8 sequence
    // gives -1.
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    // Text that is not well-formed UTF-8, including a sequence cut off at the end, is returned
    // unchanged.
    if (extra < 0 || i + extra >= text.size()) return text;
    // The mask keeps the lead byte's payload bits. Example "é" = C3 A9: 0x03, then (0x03<<6)|0x29
    // = 0xE9, which lies in A0-FF and is written as the single byte E9.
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
      // Code points with no single-byte form become '?'.
      out += it != specials.end() ? static_cast<char>(it->second) : '?';
    }
  }
  return out;
}

std::string formatResultFile(const ModelInput& in, const RunResult& result, const std::string& label,
                             const std::string& inputName, const std::string& siteName) {
  // The realization count heads the file and also fills the Realizations field below.
  const int n = static_cast<int>(result.realizations.size());
  std::vector<std::string> lines;
  char buf[256];
  std::snprintf(buf, sizeof buf, "%-24s%6d  realizations", "KRUVASK_V2 RESULT FILE", n);
  lines.emplace_back(buf);
  // Texts from outside stay on their one line whatever they hold: the readers
  // count lines to find the percentile line.
  lines.push_back(" Constituent: " + oneLine(toCp1252(label)));
  lines.push_back(" Name in the input file: " + oneLine(in.chemicalName));
  lines.push_back(" Input file: " + oneLine(inputName) + "   Site file: " + oneLine(siteName));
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
    // Travel time is saturated distance times retardation times porosity over the Darcy flux, plus
    // unsaturated depth times retardation over the pore velocity. Example: 100 m × 2 × 0.3 / 6 =
    // 10 yr, plus 5 m × 1 / (0.3/0.15) = 2.5 yr, gives 12.5 yr.
    double travel = x.darcyFlux > 0 ? rr.draw.wellX * x.satRetardation * in.porosity / x.darcyFlux : 0;
    // An unsaturated zone with zero pore velocity gets 9.999e99, the same cap that keeps the
    // %11.3E field at its width.
    if (x.unsatDepth > 0) travel = vu > 0 ? travel + x.unsatDepth * x.unsatRetardation / vu : 9.999e99;
    std::snprintf(buf, sizeof buf, "%6d%3d%11.3E%11.3E%11.3E%10d", r + 1, rr.draw.soil + 1, x.infiltration,
                  std::min(travel, 9.999e99), x.darcyFlux, rr.draw.aquiferRecord + 1);
    // The fixed part is padded to 52 columns so that each measure's 12-column field starts at the
    // same column on every line.
    std::string line = padRight(buf, 52);
    for (double m : rr.measures) line += resultField(m);
    lines.push_back(line);
  }
  // The percentile line is padded the same way, so its values line up under the realizations'
  // columns.
  std::string last = padRight(" " + fmt("%.6G", in.percentile) + "th percentile", 52);
  for (double m : result.percentile) last += resultField(m);
  lines.push_back(last);
  std::string text;
  // Every line ends in CR LF, the last one included.
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

std::string formatSeries(const Series& s) {
  std::string text = "   Time(yr)  Conc(mg/L)\r\n";
  char buf[64];
  for (std::size_t i = 0; i < s.conc.size(); ++i) {
    // Each time is the step index times dt, so the first row is time 0.
    std::snprintf(buf, sizeof buf, "%11.4E %11.4E\r\n", static_cast<double>(i) * s.dt, s.conc[i]);
    text += buf;
  }
  return text;
}

std::string formatListing(const ModelInput& in, const RunResult& result, int level) {
  std::ostringstream o;
  auto line = [&](const std::string& s) { o << s << "\r\n"; };
  line("KRUVASK_V2 diagnostic listing");
  line(" Constituent: " + oneLine(in.chemicalName) + "   WMU " + wmuCode(in.wmu) + "   liner " + linerCode(in.liner));
  line(" Leachate (mg/L) " + fmt("%.6G", in.leachate) + "   area (m2) " + fmt("%.6G", in.area) +
       "   base depth (m) " + fmt("%.6G", in.baseDepth) + "   temperature (C) " + fmt("%.6G", in.temperature));
  line(" Infiltration slots (m/yr) " + fmt("%.6G", in.infiltrationSlots[0]) + " " +
       fmt("%.6G", in.infiltrationSlots[1]) + " " + fmt("%.6G", in.infiltrationSlots[2]) +
       "   recharge slots " + fmt("%.6G", in.rechargeSlots[0]) + " " + fmt("%.6G", in.rechargeSlots[1]) + " " +
       fmt("%.6G", in.rechargeSlots[2]));
  line(" Aquifer records " + std::to_string(in.aquiferRecords.size()) + "   metal id " +
       std::to_string(in.metalId) + "   Koc " + fmt("%.6G", in.koc) + "   pH " + fmt("%.6G", in.ph));
  if (in.hydrolysis) line(" Hydrolysis rate at the site (1/yr) " + fmt("%.6G", hydrolysisRate(in)));
  // A level of 10 or more adds one line per realization of the values derived for it.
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

void removeEarlierResults(const std::string& inputPath) {
  // An empty path removes nothing.
  const std::string input = normalisePath(inputPath);
  if (input.empty()) return;
  std::error_code ec;
  // Both names are removed because the WMU type, which picks the name, is known only after the
  // input is read.
  fs::remove(resultFilePath(input, Wmu::LF), ec);
  fs::remove(resultFilePath(input, Wmu::SI), ec);
}

RunInputs readRunInputs(const std::string& inputPath, const std::string& runFolder) {
  const std::string input = normalisePath(inputPath);
  RunInputs r;
  r.inputName = fs::path(input).filename().string();
  // The input's file name, not its full path, is what messages and the result file show.
  parseConstituentFile(readLines(input), r.in, r.inputName);
  r.siteName = siteFileName(r.in.wmu, r.in.liner);
  // The site file is taken from the run folder, under the name that the WMU type and liner pick.
  r.sitePath = (fs::path(normalisePath(runFolder)) / r.siteName).string();
  const std::vector<std::string> siteLines = readLines(r.sitePath);
  parseSiteFile(siteLines, r.in, r.siteName);
  try {
    validate(r.in);
  } catch (const std::invalid_argument& e) {
    throw InputError(e.what());
  }
  // The seed comes from the site file's raw lines, so any edit to them changes every draw.
  r.seed = seedFromSite(siteLines, r.in.wmu);
  return r;
}

void runFiles(const std::string& inputPath, const std::string& runFolder, const std::string& label) {
  const std::string input = normalisePath(inputPath);
  // Remove an earlier result of this input first, so that a failed run never
  // leaves one behind that a reader would take for this run's.
  removeEarlierResults(input);
  const RunInputs r = readRunInputs(input, runFolder);
  const RunResult result = run(r.in, r.seed);
  const std::string satPath = resultFilePath(input, r.in.wmu);
  // The result file last: a run that fails on a switch file leaves no result.
  const std::string stem = satPath.substr(0, satPath.size() - 4);
  if (r.in.diagnosticLevel > 0) writeFile(stem + ".out", formatListing(r.in, result, r.in.diagnosticLevel));
  if (r.in.writeSeries)
    writeFile(stem + "_series.out",
              formatSeries(simulate(r.in, result.realizations[result.designRealization].draw)));
  writeFile(satPath, formatResultFile(r.in, result, label, r.inputName, r.siteName));
}

}  // namespace kruvask
