// The built program: command line, files found and written, failure exits.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "files.h"
#include "template_files.h"

namespace fs = std::filesystem;
using kvtest::ChemSpec;
using kvtest::SiteSpec;

namespace {

class KruvaskProgram : public ::testing::Test {
 protected:
  void SetUp() override { run_ = kvtest::freshFolder("run"); }
  void TearDown() override { fs::remove_all(run_); }

  // Writes the site file the run reads and the constituent file; returns its path.
  fs::path prepare(const ChemSpec& c, const SiteSpec& s, const std::string& name) {
    const std::string site = kruvask::siteFileName(
        c.wmu == "LF" ? kruvask::Wmu::LF : c.wmu == "SI" ? kruvask::Wmu::SI : c.wmu == "WP" ? kruvask::Wmu::WP
                                                                                          : kruvask::Wmu::LAU,
        c.liner == "CL" ? kruvask::Liner::CL : kruvask::Liner::NL);
    kvtest::writeCrlf(run_ / site, kvtest::siteLines(s));
    const fs::path input = run_ / name;
    kvtest::writeCrlf(input, kvtest::chemLines(c));
    return input;
  }

  fs::path run_;
};

std::vector<std::string> fileLines(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

}  // namespace

TEST_F(KruvaskProgram, WritesResultFileReadableAtTheFixedColumns) {
  ChemSpec c;
  c.leachate = 0.5;
  const fs::path input = prepare(c, SiteSpec{}, "71432_LFNL.in");
  // The run folder as the command line delivers it: ending in a backslash,
  // or in two; the name, blanks and all, as one argument.
  for (const std::string& folder : {run_.string() + "\\", run_.string() + "\\\\", run_.string() + "/"}) {
    const auto r = kvtest::runProgram({"0", input.string(), folder, "1,1-Dichloro ethane (total)"});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_TRUE(r.stderrText.empty());
  }
  const fs::path sat = run_ / "71432_LFNL1.sat";
  const auto values = kvtest::readResult(sat);
  ASSERT_TRUE(values.has_value());
  for (double v : *values) {
    EXPECT_GT(v, 0.0);
    EXPECT_LE(v, 0.5);
  }
  const auto lines = fileLines(sat);
  EXPECT_EQ(std::stoi(lines[0].substr(24, 6)), 5000);  // realizations: the block the reader skips
  EXPECT_EQ(lines.size(), 5000u + 14u);
  for (const auto& l : lines) EXPECT_EQ(l.back(), '\r');
  EXPECT_NE(lines[1].find("1,1-Dichloro ethane (total)"), std::string::npos);
}

TEST_F(KruvaskProgram, ResultNameAndSwitchFilesFollowTheInputName) {
  ChemSpec c;
  c.wmu = "SI";
  c.type = "M";
  c.metalId = 5;
  c.wSwitch = true;
  SiteSpec s;
  s.wmu = "SI";
  const fs::path input = prepare(c, s, "7440439_71432_SINL.in");
  ASSERT_EQ(kvtest::runProgram({"0", input.string(), run_.string(), "Cadmium"}).exitCode, 0);
  EXPECT_TRUE(kvtest::readResult(run_ / "7440439_71432_SINL.sat").has_value());
  EXPECT_FALSE(fs::exists(run_ / "7440439_71432_SINL1.sat"));
  EXPECT_TRUE(fs::exists(run_ / "7440439_71432_SINL_series.out"));

  c.wSwitch = false;
  c.verbose = true;
  const fs::path verbose = prepare(c, s, "7440439_SINL.in");
  ASSERT_EQ(kvtest::runProgram({"0", verbose.string(), run_.string(), "Cadmium"}).exitCode, 0);
  EXPECT_TRUE(fs::exists(run_ / "7440439_SINL.out"));
}

TEST_F(KruvaskProgram, UserDefinedStandardAveragesOverItsDuration) {
  ChemSpec c;
  c.wmu = "LAU";
  c.userDuration = 70;
  SiteSpec s;
  s.wmu = "LAU";
  const fs::path input = prepare(c, s, "71432_LAUNL.in");
  ASSERT_EQ(kvtest::runProgram({"0", input.string(), run_.string(), "Benzene"}).exitCode, 0);
  const auto v = kvtest::readResult(run_ / "71432_LAUNL.sat");
  ASSERT_TRUE(v.has_value());
  EXPECT_GT((*v)[3], 0.0);
  EXPECT_LE((*v)[3], (*v)[2] * (1 + 1e-3));  // 70 years average no higher than 30 years
}

TEST_F(KruvaskProgram, BadOrMissingInputFailsWithMessageAndNoResult) {
  const fs::path input = prepare(ChemSpec{}, SiteSpec{}, "71432_LFNL.in");
  const auto good = kvtest::chemLines(ChemSpec{});
  auto edited = [&](const std::string& tag, const std::string& replacement) {
    std::vector<std::string> lines;
    for (const auto& l : good) {
      if (l.substr(0, 5) == "   " + tag) {
        if (!replacement.empty()) lines.push_back(replacement);
      } else {
        lines.push_back(l);
      }
    }
    return lines;
  };
  struct Case {
    const char* what;
    std::vector<std::string> chem;  // empty: no input file at all
    std::vector<std::string> args;  // empty: the standard ones
    bool removeSite = false;
  };
  const std::vector<Case> cases = {
      {"missing input file", {}, {}},
      {"missing site file", good, {}, true},
      {"garbage number", edited("LC", "   LC             1.2.3"), {}},
      {"unknown record", edited("LC", "   ZZ                 1.0"), {}},
      {"missing record", edited("RC", ""), {}},
      {"truncated file", edited("EN", ""), {}},
      {"first argument not 0", good, {"1", input.string(), run_.string(), "x"}},
      {"too few arguments", good, {"0", input.string()}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    prepare(ChemSpec{}, SiteSpec{}, "71432_LFNL.in");
    if (k.chem.empty()) {
      fs::remove(input);
    } else {
      kvtest::writeCrlf(input, k.chem);
    }
    if (k.removeSite) fs::remove(run_ / "LFSITE.DAT");
    // A result of an earlier run must not survive a failed one.
    kvtest::writeCrlf(run_ / "71432_LFNL1.sat", {"stale"});
    const auto args = k.args.empty() ? std::vector<std::string>{"0", input.string(), run_.string(), "x"} : k.args;
    const auto r = kvtest::runProgram(args);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.exitCode, 259);
    EXPECT_FALSE(r.stderrText.empty());
    if (k.args.empty()) {
      EXPECT_FALSE(fs::exists(run_ / "71432_LFNL1.sat"));
    }
  }
}

TEST_F(KruvaskProgram, EveryValueOutsideItsLimitsIsRefusedNamingFileLineAndRecord) {
  // One case per row of the table of limits: the value just below its least
  // and just above its greatest, in a file that the run otherwise accepts.
  struct Bad {
    std::string what, text;
  };
  auto format = [](double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6G", v);
    return std::string(buf);
  };
  int cases = 0;
  for (const kruvask::FieldLimit& l : kruvask::fieldLimits()) {
    const std::string tag = l.tag;
    const bool site = std::string(l.file) == "site";
    ChemSpec c;
    SiteSpec s;
    c.liner = tag == "GM" ? "GM" : "NL";
    if (tag == "MI") {
      c.type = "M";
      c.metalId = 2;
    }
    if (tag == "ED") c.userDuration = 30;
    if (tag == "KU" || tag == "KZ") c.kd = 1.0;
    if (tag == "LU" || tag == "LZ") c.decay = 0.01;
    if (site && tag == "WU" && l.first >= 51) c.wmu = "SI";
    if (site && tag == "IR" && l.first >= 41) c.wmu = "WP";
    if (site && tag == "KQ") s.userAquifer = std::array<std::optional<double>, 4>{300.0, 6.0, 0.005, 20.0};
    s.wmu = c.wmu;
    const std::string name = "71432_" + c.wmu + c.liner + ".in";
    std::vector<std::string> chem = kvtest::chemLines(c), siteFile = kvtest::siteLines(s);
    std::vector<std::string>& lines = site ? siteFile : chem;
    const auto line = std::find_if(lines.begin(), lines.end(), [&](const std::string& x) { return x.substr(3, 2) == tag; });
    ASSERT_NE(line, lines.end()) << tag;
    if (!site && (tag == "IN" || tag == "US" || tag == "KU" || tag == "KZ" || tag == "LU" || tag == "LZ") &&
        l.first == 16)
      *line = kvtest::put(*line, "0", 14, 15);  // the value given, so that it is read
    const int width = l.last - l.first + 1;
    std::vector<Bad> bad = {{"below", format(l.least - 0.5 * std::max(1.0, std::fabs(l.least)))},
                            {"above", format(l.greatest + std::max(1.0, std::fabs(l.greatest)))}};
    for (const Bad& b : bad) {
      if (static_cast<int>(b.text.size()) > width) continue;  // the field cannot hold it
      SCOPED_TRACE(std::string(l.file) + " " + tag + " " + std::to_string(l.first) + " " + b.what + " " + b.text);
      std::vector<std::string> edited = lines;
      auto& target = edited[static_cast<std::size_t>(line - lines.begin())];
      target = kvtest::put(target, b.text, l.first, l.last);
      const fs::path input = prepare(c, s, name);
      if (site)
        kvtest::writeCrlf(run_ / kruvask::siteFileName(c.wmu == "LF" ? kruvask::Wmu::LF : c.wmu == "SI" ? kruvask::Wmu::SI
                                                                                                      : kruvask::Wmu::WP,
                                                       kruvask::Liner::NL),
                          edited);
      else
        kvtest::writeCrlf(input, edited);
      const auto r = kvtest::runProgram({"0", input.string(), run_.string(), "x"});
      EXPECT_EQ(r.exitCode, 2) << r.stderrText;
      EXPECT_NE(r.stderrText.find(", line "), std::string::npos) << r.stderrText;
      EXPECT_NE(r.stderrText.find("(" + tag + ")"), std::string::npos) << r.stderrText;
      EXPECT_NE(r.stderrText.find(site ? ".DAT" : name), std::string::npos) << r.stderrText;
      EXPECT_TRUE(fs::directory_iterator(run_) == fs::directory_iterator() ||
                  std::none_of(fs::directory_iterator(run_), fs::directory_iterator(),
                               [](const fs::directory_entry& e) { return e.path().extension() == ".sat"; }));
      ++cases;
    }
  }
  EXPECT_GT(cases, 100);

  // Number texts that are not plain decimals.
  for (const std::string text : {"0x10", "inf", "nan", "1e", "--1", "1,5"}) {
    SCOPED_TRACE(text);
    const fs::path input = prepare(ChemSpec{}, SiteSpec{}, "71432_LFNL.in");
    std::vector<std::string> chem = kvtest::chemLines(ChemSpec{});
    for (auto& l : chem)
      if (l.substr(3, 2) == "LC") l = kvtest::put(l, text, 16, 25);
    kvtest::writeCrlf(input, chem);
    const auto r = kvtest::runProgram({"0", input.string(), run_.string(), "x"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_FALSE(fs::exists(run_ / "71432_LFNL1.sat"));
  }
}

TEST(KruvaskFiles, TheReadmePrintsTheTableOfLimits) {
  std::ifstream in(std::string(ZELK_SOURCE_DIR) + "/tools/kruvask/README.md");
  const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto number = [](double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    std::string t = buf;
    for (const auto& [from, to] : {std::pair{"e+0", "E+"}, {"e-0", "E-"}, {"e+", "E+"}})
      if (const auto at = t.find(from); at != std::string::npos) t.replace(at, std::string(from).size(), to);
    return t;
  };
  for (const kruvask::FieldLimit& l : kruvask::fieldLimits()) {
    const std::string row = std::string("| ") + l.file + " | `" + l.tag + "` | " + std::to_string(l.first) + "-" +
                            std::to_string(l.last) + " | " + l.what + " | " + number(l.least) + " | " +
                            number(l.greatest) + " |";
    EXPECT_NE(readme.find(row), std::string::npos) << row;
  }
}

TEST_F(KruvaskProgram, ControlCharactersInTheNameKeepTheResultLayout) {
  const fs::path input = prepare(ChemSpec{}, SiteSpec{}, "71432_LFNL.in");
  std::vector<std::string> chem = kvtest::chemLines(ChemSpec{});
  for (auto& l : chem)
    if (l.substr(3, 2) == "TI") l += "\rInner\tname";  // a lone CR inside the line
  kvtest::writeCrlf(input, chem);
  ASSERT_EQ(kvtest::runProgram({"0", input.string(), run_.string(), "Two\r\nlines\nand\x01more"}).exitCode, 0);
  const auto lines = fileLines(run_ / "71432_LFNL1.sat");
  const int n = std::stoi(lines[0].substr(24, 6));
  ASSERT_EQ(static_cast<int>(lines.size()), n + 14);
  for (const auto& l : lines) {
    ASSERT_EQ(l.back(), '\r');
    EXPECT_EQ(std::count(l.begin(), l.end(), '\r'), 1);
  }
  EXPECT_NE(lines[1].find("Two  lines and more"), std::string::npos) << lines[1];
  EXPECT_TRUE(kvtest::readResult(run_ / "71432_LFNL1.sat").has_value());
}

TEST_F(KruvaskProgram, ConstituentsWithTheSamePropertiesGiveTheSameResult) {
  // Common random numbers: the draws come from the site, not the file name.
  ChemSpec c;
  c.soilType = 4;
  SiteSpec s;
  s.soilType = 4;
  s.aquifer = 13;
  prepare(c, s, "71432_LFNL.in");
  c.name = "Another name";
  prepare(c, s, "108883_LFNL.in");
  for (const char* name : {"71432_LFNL.in", "108883_LFNL.in"})
    ASSERT_EQ(kvtest::runProgram({"0", (run_ / name).string(), run_.string(), "x"}).exitCode, 0);
  const auto a = kvtest::readResult(run_ / "71432_LFNL1.sat"), b = kvtest::readResult(run_ / "108883_LFNL1.sat");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
}

TEST(KruvaskFiles, CommandLinePathsAndNames) {
  using kruvask::normalisePath;
  EXPECT_EQ(normalisePath("/tmp/Run\\\\"), "/tmp/Run");
  EXPECT_EQ(normalisePath("/tmp/Run/"), "/tmp/Run");
  EXPECT_EQ(normalisePath("/tmp\\kruvask-does-not-exist\\x.in"), "/tmp/kruvask-does-not-exist/x.in");
  EXPECT_EQ(kruvask::resultFilePath("/r/71432_LFNL.in", kruvask::Wmu::LF), "/r/71432_LFNL1.sat");
  EXPECT_EQ(kruvask::resultFilePath("/r/71432_SICL.in", kruvask::Wmu::SI), "/r/71432_SICL.sat");
  EXPECT_EQ(kruvask::toCp1252("Caf\xC3\xA9 \xE2\x80\x93 x"), "Caf\xE9 \x96 x");
  EXPECT_EQ(kruvask::toCp1252("Caf\xE9"), "Caf\xE9");  // already CP1252
}
