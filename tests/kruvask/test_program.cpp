// The built program: command line, files found and written, failure exits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
  EXPECT_EQ(std::stoi(lines[0].substr(24, 6)), 1000);  // realizations: the block the reader skips
  EXPECT_EQ(lines.size(), 1000u + 14u);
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
