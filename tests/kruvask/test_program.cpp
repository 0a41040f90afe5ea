// The built program: command line, files found and written, failure exits.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "files.h"
#include "support/DecimalCommaLocale.h"
#include "template_files.h"

namespace fs = std::filesystem;
using kvtest::ChemSpec;
using kvtest::SiteSpec;

namespace {

// Fixture for tests that start the built program: SetUp gives each test a fresh "run" folder, and
// TearDown removes it with everything the runs wrote, so no result of one test is seen by another.
class KruvaskProgram : public ::testing::Test {
 protected:
  void SetUp() override { run_ = kvtest::freshFolder("run"); }
  void TearDown() override { fs::remove_all(run_); }

  // Writes the site file the run reads and the constituent file; returns its path.
  fs::path prepare(const ChemSpec& c, const SiteSpec& s, const std::string& name) {
    // The site file's name comes from the spec's codes: "LF", "SI" and "WP" map to their units and
    // any other code to LAU; only "CL" maps to a clay liner, so "GM" and "NL" both give the
    // unlined site file's name.
    const std::string site = kruvask::siteFileName(
        c.wmu == "LF" ? kruvask::Wmu::LF : c.wmu == "SI" ? kruvask::Wmu::SI : c.wmu == "WP" ? kruvask::Wmu::WP
                                                                                          : kruvask::Wmu::LAU,
        c.liner == "CL" ? kruvask::Liner::CL : kruvask::Liner::NL);
    // The site file goes into the run folder next to the input; the missing-site case below
    // removes LFSITE.DAT from there and expects exit 2.
    kvtest::writeCrlf(run_ / site, kvtest::siteLines(s));
    const fs::path input = run_ / name;
    // Both files are written with CRLF endings; prepare rewrites both from the specs on every
    // call, so a test can call it again to undo an earlier edit.
    kvtest::writeCrlf(input, kvtest::chemLines(c));
    return input;
  }

  fs::path run_;
};

// Binary mode and getline split on '\n' only, so each '\r' of a CRLF file stays at the end of its
// line, which the tests check.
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
    // The arguments are "0", the input path, the run folder and the constituent's name; each
    // folder spelling runs the same input and overwrites the same result.
    const auto r = kvtest::runProgram({"0", input.string(), folder, "1,1-Dichloro ethane (total)"});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_TRUE(r.stderrText.empty());
  }
  // A landfill input "71432_LFNL.in" gives the input's stem plus "1" and ".sat"; an impoundment's
  // result has no "1", as the next test shows.
  const fs::path sat = run_ / "71432_LFNL1.sat";
  const auto values = kvtest::readResult(sat);
  ASSERT_TRUE(values.has_value());
  // Each value readResult returns must lie above 0 and no higher than the leachate concentration
  // of 0.5 set above.
  for (double v : *values) {
    EXPECT_GT(v, 0.0);
    EXPECT_LE(v, 0.5);
  }
  const auto lines = fileLines(sat);
  EXPECT_EQ(std::stoi(lines[0].substr(24, 6)), 5000);  // realizations: the block the reader skips
  // 5000 realization lines plus 14 other lines; the control-character test checks the same n + 14
  // count with n read from the first line.
  EXPECT_EQ(lines.size(), 5000u + 14u);
  // Every line, header and realizations alike, keeps its CRLF ending.
  for (const auto& l : lines) EXPECT_EQ(l.back(), '\r');
  // The fourth argument, with its comma, blanks and parentheses, appears in the result's second
  // line as given.
  EXPECT_NE(lines[1].find("1,1-Dichloro ethane (total)"), std::string::npos);
}

// For an impoundment the result name has no "1" before ".sat", and the extra files take the
// input's stem: "_series.out" when wSwitch is set, ".out" when verbose is.
TEST_F(KruvaskProgram, ResultNameAndSwitchFilesFollowTheInputName) {
  ChemSpec c;
  c.wmu = "SI";
  c.type = "M";
  c.metalId = 5;
  c.wSwitch = true;
  SiteSpec s;
  s.wmu = "SI";
  // A stem with two CAS-like parts is kept whole in every derived name.
  const fs::path input = prepare(c, s, "7440439_71432_SINL.in");
  ASSERT_EQ(kvtest::runProgram({"0", input.string(), run_.string(), "Cadmium"}).exitCode, 0);
  EXPECT_TRUE(kvtest::readResult(run_ / "7440439_71432_SINL.sat").has_value());
  EXPECT_FALSE(fs::exists(run_ / "7440439_71432_SINL1.sat"));
  EXPECT_TRUE(fs::exists(run_ / "7440439_71432_SINL_series.out"));

  // The second run turns the switch off and verbose on under another input name, so its listing
  // must take that new name.
  c.wSwitch = false;
  c.verbose = true;
  const fs::path verbose = prepare(c, s, "7440439_SINL.in");
  ASSERT_EQ(kvtest::runProgram({"0", verbose.string(), run_.string(), "Cadmium"}).exitCode, 0);
  EXPECT_TRUE(fs::exists(run_ / "7440439_SINL.out"));
}

// A user duration adds a fourth measure at index 3; the templates test shows lastMeasure becomes 3
// when userDuration is set.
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

// Each case rewrites the input from good lines, plants a stale result, and checks the exit code,
// that stderr is not empty, and that no result is left.
TEST_F(KruvaskProgram, BadOrMissingInputFailsWithMessageAndNoResult) {
  const fs::path input = prepare(ChemSpec{}, SiteSpec{}, "71432_LFNL.in");
  const auto good = kvtest::chemLines(ChemSpec{});
  // Copies the good lines and replaces each line whose first five characters are three blanks and
  // the tag; an empty replacement drops the line. For example, tag "RC" with "" removes the RC
  // record.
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
    // An empty chem list means the input is removed instead of written.
    std::vector<std::string> chem;  // empty: no input file at all
    int exitCode;
    std::vector<std::string> args;  // empty: the standard ones
    bool removeSite = false;
  };
  const std::string in = input.string(), run = run_.string();
  // Exit code 2 marks a problem with the files read and exit 1 a problem with the command line, as
  // the cases expect.
  const std::vector<Case> cases = {
      {"missing input file", {}, 2, {}},
      {"missing site file", good, 2, {}, true},
      {"garbage number", edited("LC", "   LC             1.2.3"), 2, {}},
      {"unknown record", edited("LC", "   ZZ                 1.0"), 2, {}},
      {"missing record", edited("RC", ""), 2, {}},
      {"truncated file", edited("EN", ""), 2, {}},
      // A field that the line's end cuts is not read as the shorter number.
      {"Koc 63.0957 cut to 6", edited("OC", "   OC             6"), 2, {}},
      {"first argument not 0", good, 1, {"1", in, run, "x"}},
      {"first argument 00", good, 1, {"00", in, run, "x"}},
      {"too few arguments", good, 1, {"0", in}},
      {"too many arguments", good, 1, {"0", in, run, "x", "y"}},
      {"empty run folder", good, 1, {"0", in, "", "x"}},
      {"empty input path", good, 1, {"0", "", run, "x"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // prepare also restores LFSITE.DAT after a case that removed it, so each case starts from two
    // good files.
    prepare(ChemSpec{}, SiteSpec{}, "71432_LFNL.in");
    if (k.chem.empty()) {
      fs::remove(input);
    } else {
      kvtest::writeCrlf(input, k.chem);
    }
    if (k.removeSite) fs::remove(run_ / "LFSITE.DAT");
    // A result of an earlier run must not survive a failed one, whatever the cause.
    kvtest::writeCrlf(run_ / "71432_LFNL1.sat", {"stale"});
    // Any case that gives no arguments runs with the standard four; the name "x" only reaches the
    // result header.
    const auto args = k.args.empty() ? std::vector<std::string>{"0", in, run, "x"} : k.args;
    const auto r = kvtest::runProgram(args);
    EXPECT_EQ(r.exitCode, k.exitCode) << r.stderrText;
    EXPECT_FALSE(r.stderrText.empty());
    // With an empty input path no result name can be derived, so the stale-file check is skipped;
    // in every other case the stale 71432_LFNL1.sat must be gone.
    if (args.size() > 1 && !args[1].empty()) {
      EXPECT_FALSE(fs::exists(run_ / "71432_LFNL1.sat"));
    }
  }
}

TEST_F(KruvaskProgram, ARunThatCannotWriteItsFilesLeavesNoResult) {
  // The listing's name taken by a folder: the run fails writing it (exit 3),
  // and the result, written last, is not there.
  ChemSpec c;
  c.verbose = true;
  const fs::path input = prepare(c, SiteSpec{}, "71432_LFNL.in");
  // A directory standing at the listing's path makes the listing impossible to write.
  fs::create_directory(run_ / "71432_LFNL1.out");
  // The stale result must be removed even though the failure comes after the input has been read.
  kvtest::writeCrlf(run_ / "71432_LFNL1.sat", {"stale"});
  const auto r = kvtest::runProgram({"0", input.string(), run_.string(), "x"});
  EXPECT_EQ(r.exitCode, 3) << r.stderrText;
  EXPECT_FALSE(fs::exists(run_ / "71432_LFNL1.sat"));
}

TEST_F(KruvaskProgram, ValuesTheRunNeedsAreRequiredOthersTakeDocumentedDefaults) {
  // A clay-lined impoundment's liner values: cut off, zero, or given to an
  // unlined one, each would run the wrong liner.
  struct Case {
    const char* what;
    const char* liner;
    std::string line;
    const char* expected;
  };
  // Each case puts one IN line in place of the generated one and names the message text it must
  // produce.
  const std::vector<Case> cases = {
      {"clay liner cut after the mode", "CL", "   IN        -1", "no value for the liner thickness (m) in columns 26-35"},
      {"clay liner without conductivity", "CL", "   IN        -1              0.9144",
       "no value for the liner conductivity (m/yr) in columns 36-45"},
      {"composite liner cut after the mode", "GM", "   IN         6", "no value for the liner thickness"},
      {"conductivity 0", "CL", "   IN        -1              0.9144       0.0", "the liner conductivity (m/yr) 0.0 lies"},
      {"thickness 0", "CL", "   IN        -1                 0.0  0.031536", "the liner thickness (m) 0.0 lies"},
      {"liner values without liner", "NL", "   IN        -1              0.9144  0.031536",
       "an impoundment without liner takes no value"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ChemSpec c;
    c.wmu = "SI";
    c.liner = k.liner;
    SiteSpec s;
    s.wmu = "SI";
    // The file name carries the liner code, for example "71432_SICL.in", and the message must name
    // it.
    const std::string name = std::string("71432_SI") + k.liner + ".in";
    const fs::path input = prepare(c, s, name);
    std::vector<std::string> chem = kvtest::chemLines(c);
    // The IN record's 1-based line number is kept so the message prefix "name, line N (IN): " can
    // be checked exactly.
    int lineNo = 0;
    for (std::size_t i = 0; i < chem.size(); ++i)
      if (chem[i].substr(3, 2) == "IN") {
        chem[i] = k.line;
        lineNo = static_cast<int>(i) + 1;
      }
    kvtest::writeCrlf(input, chem);
    // An impoundment's result name has no "1"; the stale file there must be removed by the failing
    // run.
    kvtest::writeCrlf(run_ / (std::string("71432_SI") + k.liner + ".sat"), {"stale"});
    const auto r = kvtest::runProgram({"0", input.string(), run_.string(), "x"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.stderrText.find(name + ", line " + std::to_string(lineNo) + " (IN): "), std::string::npos)
        << r.stderrText;
    EXPECT_NE(r.stderrText.find(k.expected), std::string::npos) << r.stderrText;
    EXPECT_FALSE(fs::exists(run_ / (std::string("71432_SI") + k.liner + ".sat")));
  }

  // Records that ZELK always writes but the run can do without: left out, they
  // take the values the README lists, ZELK's own.
  ChemSpec c;
  // pH 7.5 is set but its PH record is dropped below, so the default 6.2 must win; ka 1.0 stays
  // because KA is not among the dropped tags.
  c.ph = 7.5;
  c.ka = 1.0;
  std::vector<std::string> lines;
  // Tags sit in columns 4-5 of each line, after three blanks.
  for (const std::string& l : kvtest::chemLines(c)) {
    const std::string tag = l.substr(3, 2);
    if (tag != "OP" && tag != "PH" && tag != "HT" && tag != "HE" && tag != "KN" && tag != "KB" && tag != "DW" &&
        tag != "MW" && tag != "UZ" && tag != "SZ")
      lines.push_back(l);
  }
  // The file is parsed directly without running the program, so only parsing is checked here, not
  // validation.
  kruvask::ModelInput in;
  kruvask::parseConstituentFile(lines, in);
  EXPECT_EQ(in.ph, 6.2);
  EXPECT_EQ(in.referenceTemperature, 25.0);
  EXPECT_EQ(in.activationEnergy, 83.7);
  EXPECT_EQ(in.ka, 1.0);
  EXPECT_EQ(in.kn, 0.0);
  EXPECT_EQ(in.kb, 0.0);
  EXPECT_EQ(in.diffusivity, 0.0);
  EXPECT_EQ(in.uzDispersivityFraction, 0.1);
  EXPECT_EQ(in.uzDispersivityMin, 0.01);
  EXPECT_EQ(in.axFraction, 0.1);
  EXPECT_EQ(in.ayRatio, 0.1);
  EXPECT_EQ(in.azRatio, 0.01);
  EXPECT_EQ(in.diagnosticLevel, 0);
  EXPECT_FALSE(in.writeSeries);
}

TEST_F(KruvaskProgram, ConflictingValuesAreRefusedNamingTheirFilesAndLines) {
  // Each value within its limits, the combination impossible.
  struct Case {
    const char* what;
    const char* tag;
    std::string line;
    bool site;
    std::vector<std::string> named;
  };
  const std::vector<Case> cases = {
      {"landfill without waste density", "LS", "   LS                20.0       0.0", false,
       {"71432_LFNL.in, line 10 (LS)", "LFSITE.DAT, line 2 (WU)"}},
      {"no silt loam infiltration rate", "IR", "   IR           -999       0.1       0.1", true,
       {"LFSITE.DAT, line 3 (IR)", "71432_LFNL.in, line 11 (US)"}},
      {"user standard without duration", "RC", "   RC                5000      90.0   10000.0       256    3", false,
       {"71432_LFNL.in, line 5 (RC)"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ChemSpec c;
    c.soilType = 1;
    SiteSpec s;
    const fs::path input = prepare(c, s, "71432_LFNL.in");
    std::vector<std::string> lines = k.site ? kvtest::siteLines(s) : kvtest::chemLines(c);
    // Every line with the case's tag is replaced, then the edited lines overwrite the site file or
    // the input.
    for (auto& l : lines)
      if (l.substr(3, 2) == k.tag) l = k.line;
    kvtest::writeCrlf(k.site ? run_ / "LFSITE.DAT" : input, lines);
    const auto r = kvtest::runProgram({"0", input.string(), run_.string(), "x"});
    EXPECT_EQ(r.exitCode, 2);
    for (const std::string& where : k.named) EXPECT_NE(r.stderrText.find(where), std::string::npos) << r.stderrText;
    EXPECT_FALSE(fs::exists(run_ / "71432_LFNL1.sat"));
  }
}

TEST_F(KruvaskProgram, EveryValueOutsideItsLimitsIsRefusedNamingFileLineAndRecord) {
  // One case per row of the table of limits: the value just below its least
  // and just above its greatest, in a file that the run otherwise accepts.
  struct Bad {
    std::string what, text;
  };
  // %.6G gives at most six significant digits with an upper-case exponent, so 2000000 prints as
  // "2E+06", which fits a ten-column field.
  auto format = [](double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6G", v);
    return std::string(buf);
  };
  int cases = 0;
  for (const kruvask::FieldLimit& l : kruvask::fieldLimits()) {
    const std::string tag = l.tag;
    // A limit applies either to the site file or to the constituent file; only the edited file
    // changes, the other stays as generated.
    const bool site = std::string(l.file) == "site";
    ChemSpec c;
    SiteSpec s;
    // The spec is set up so the record under test is present and its field is read: a GM liner for
    // GM, a metal for MI, a user duration for ED, a Kd for KU and KZ, a decay rate for LU and LZ.
    c.liner = tag == "GM" ? "GM" : "NL";
    if (tag == "MI") {
      c.type = "M";
      c.metalId = 2;
    }
    if (tag == "ED") c.userDuration = 30;
    if (tag == "KU" || tag == "KZ") c.kd = 1.0;
    if (tag == "LU" || tag == "LZ") c.decay = 0.01;
    // The landfill site's WU record holds no value from column 51 on, as the refused-text test
    // below shows, so those WU fields are tested on an impoundment site; IR fields from column 41
    // on are tested on a waste pile site in the same way.
    if (site && tag == "WU" && l.first >= 51) c.wmu = "SI";
    if (site && tag == "IR" && l.first >= 41) c.wmu = "WP";
    // The KQ record exists only when a user aquifer record is given.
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
    // The field's width, for example 10 for columns 16-25, limits how long the bad text may be.
    const int width = l.last - l.first + 1;
    // Below is least minus half of max(1, |least|), above is greatest plus max(1, |greatest|): a
    // least of 0 gives "-0.5", a least of 0.01 gives "-0.49", and a greatest of 1E+06 gives
    // "2E+06".
    std::vector<Bad> bad = {{"below", format(l.least - 0.5 * std::max(1.0, std::fabs(l.least)))},
                            {"above", format(l.greatest + std::max(1.0, std::fabs(l.greatest)))}};
    for (const Bad& b : bad) {
      if (static_cast<int>(b.text.size()) > width) continue;  // the field cannot hold it
      SCOPED_TRACE(std::string(l.file) + " " + tag + " " + std::to_string(l.first) + " " + b.what + " " + b.text);
      std::vector<std::string> edited = lines;
      // The line's position found in the original lines is used again in the copy.
      auto& target = edited[static_cast<std::size_t>(line - lines.begin())];
      target = kvtest::put(target, b.text, l.first, l.last);
      // prepare rewrites both files from the specs; the edited file is then written over its
      // generated one.
      const fs::path input = prepare(c, s, name);
      // Only LF, SI and WP are chosen above, and the liner is NL whenever a site file is edited,
      // so this mapping covers each site file used.
      if (site)
        kvtest::writeCrlf(run_ / kruvask::siteFileName(c.wmu == "LF" ? kruvask::Wmu::LF : c.wmu == "SI" ? kruvask::Wmu::SI
                                                                                                      : kruvask::Wmu::WP,
                                                       kruvask::Liner::NL),
                          edited);
      else
        kvtest::writeCrlf(input, edited);
      const auto r = kvtest::runProgram({"0", input.string(), run_.string(), "x"});
      EXPECT_EQ(r.exitCode, 2) << r.stderrText;
      // The message must carry ", line ", the tag in parentheses, and the file: ".DAT" for a site
      // file or the input's name.
      EXPECT_NE(r.stderrText.find(", line "), std::string::npos) << r.stderrText;
      EXPECT_NE(r.stderrText.find("(" + tag + ")"), std::string::npos) << r.stderrText;
      EXPECT_NE(r.stderrText.find(site ? ".DAT" : name), std::string::npos) << r.stderrText;
      // No ".sat" file may be in the run folder after the refusal; an empty folder passes as well.
      EXPECT_TRUE(fs::directory_iterator(run_) == fs::directory_iterator() ||
                  std::none_of(fs::directory_iterator(run_), fs::directory_iterator(),
                               [](const fs::directory_entry& e) { return e.path().extension() == ".sat"; }));
      ++cases;
    }
  }
  // More than 100 cases must run, so the loop cannot quietly skip most limits because of the width
  // check.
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

namespace {

// The refusal of reading a constituent and a site file as a run reads them,
// empty when both are read and can run.
std::string refusal(const std::vector<std::string>& chem, const std::vector<std::string>& site,
                    const std::string& siteName) {
  // Parses the constituent file, then the site file, then validates, as a run does; the first
  // exception's text is the refusal, and "71432.in" is the name that appears in messages.
  try {
    kruvask::ModelInput in;
    kruvask::parseConstituentFile(chem, in, "71432.in");
    kruvask::parseSiteFile(site, in, siteName);
    kruvask::validate(in);
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

// The text put into the given columns of the line tagged `tag`; the line's number.
int edit(std::vector<std::string>& lines, const std::string& tag, const std::string& text, int first, int last) {
  // Only the first line with the tag is changed; its 1-based number is returned, and 0 with a test
  // failure when there is none.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].substr(3, 2) == tag) {
      lines[i] = kvtest::put(lines[i], text, first, last);
      return static_cast<int>(i) + 1;
    }
  ADD_FAILURE() << "no " << tag << " record";
  return 0;
}

}  // namespace

TEST(KruvaskFiles, AWindowBelowTheShortestIsRefusedNamingFileAndLine) {
  // Below 1E-15 yr a window's arithmetic came to numbers below the smallest
  // normal one (at 1E-321 yr a waste pile's MCL measure was 0 for a peak of
  // 7.2E-02); 0 is the peak itself.
  struct Case {
    const char* tag;
    int first;
    const char* text;
    bool refused;
  };
  // Columns 16, 26 and 36 start three ten-column fields. Any nonzero value below 1E-15 is refused,
  // even 1E-324 or 1E-400, which a double reads as 0; "0" and "0E-400" are zero as written and
  // pass, and 1E-15 itself passes.
  const Case cases[] = {{"EX", 16, "1E-323", true}, {"EX", 36, "9.99E-16", true}, {"ED", 16, "1E-323", true},
                        {"EX", 16, "1E-324", true}, {"EX", 26, "1E-400", true},   {"ED", 16, "1E-324", true},
                        {"EX", 16, "1E-15", false}, {"EX", 26, "0", false},       {"ED", 16, "1E-15", false},
                        {"EX", 36, "0E-400", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.tag) + " " + k.text);
    ChemSpec c;
    c.wmu = "WP";
    c.userDuration = 30;
    SiteSpec s;
    s.wmu = "WP";
    std::vector<std::string> chem = kvtest::chemLines(c);
    const int line = edit(chem, k.tag, k.text, k.first, k.first + 9);
    const std::string why = refusal(chem, kvtest::siteLines(s), "WPSITE.DAT");
    if (!k.refused) {
      EXPECT_EQ(why, "");
      continue;
    }
    // rfind(prefix, 0) == 0 checks that the message starts with the file, line and tag prefix.
    EXPECT_EQ(why.rfind("71432.in, line " + std::to_string(line) + " (" + k.tag + "): ", 0), 0u) << why;
    EXPECT_NE(why.find(std::string(" ") + k.text + " lies above 0 and below the shortest averaging window, 1E-15 yr"),
              std::string::npos)
        << why;
  }
  // Any other value written too small for a double is no 0 either.
  std::vector<std::string> chem = kvtest::chemLines(ChemSpec{});
  // A leachate concentration of 1E-400 must be refused with the full message, naming the smallest
  // number a double holds.
  const int line = edit(chem, "LC", "1E-400", 16, 25);
  EXPECT_EQ(refusal(chem, kvtest::siteLines(SiteSpec{}), "LFSITE.DAT"),
            "71432.in, line " + std::to_string(line) +
                " (LC): \"1E-400\" is not 0 and lies below the smallest number the model holds, 4.9E-324, for the "
                "leachate concentration (mg/L) in columns 16-25");
  // Inputs made without the reader.
  kruvask::ModelInput in = kvtest::modelInput(ChemSpec{}, SiteSpec{});
  in.durations[1] = 1e-323;
  EXPECT_THROW(kruvask::validate(in), std::invalid_argument);
}

TEST(KruvaskFiles, APeriodIsTheDecimalSignWhateverTheCLibrarysLocale) {
  // Under a decimal comma strtod read "1.5" as 1 and stod a table's "0.5" as 0:
  // the model's files and the national factors' data are read without it.
  const std::vector<std::string> written = kvtest::chemLines(ChemSpec{});  // written with a period
  // The decimal-comma locale is held for the whole loop; when it cannot be set, the test is
  // skipped.
  const DecimalCommaLocale comma;
  if (!comma.Available()) GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed (scripts/install-deps generates it)";
  for (const LocaleNumberCase& c : kLocaleNumberCases) {
    SCOPED_TRACE(c.text);
    // The text is read with blanks around it, as a field cut from a line would be.
    const std::optional<double> read = kruvask::decimalValue(std::string(" ") + c.text + " ");
    ASSERT_TRUE(read);
    // A case without an expected value must read as infinite or zero.
    if (c.value)
      EXPECT_EQ(*read, *c.value);
    else
      EXPECT_TRUE(std::isinf(*read) || *read == 0) << *read;
    // The leachate concentration of a constituent file, 0 to 1E+06 mg/L, in ten columns.
    if (std::string(c.text).size() > 10) continue;
    std::vector<std::string> chem = written;
    edit(chem, "LC", c.text, 16, 25);
    kruvask::ModelInput in;
    // Parsing must succeed exactly when the case has a value between 0 and 1E+06; value_or(-1) is
    // only compared on that path.
    const bool inRange = c.value && *c.value >= 0 && *c.value <= 1e6;
    try {
      kruvask::parseConstituentFile(chem, in, "71432.in");
      EXPECT_TRUE(inRange);
      EXPECT_EQ(in.leachate, c.value.value_or(-1));
    } catch (const kruvask::InputError& e) {
      EXPECT_FALSE(inRange) << e.what();
    }
  }
  // Text that is not a number gives no value.
  EXPECT_FALSE(kruvask::decimalValue("abc"));
  EXPECT_FALSE(kruvask::decimalValue("--1"));
}

TEST(KruvaskFiles, EveryNumberFieldIsReadAlsoWhereTheRunDoesNotUseIt) {
  // Values that a code derives or that the unit does not have: unreadable
  // text there stops the run like anywhere else, a number passes.
  struct Case {
    const char* wmu;
    bool site;
    const char* tag;
    int first;
    const char* text;
  };
  // These fields are ones the run does not use for the unit, yet bad text in them must still stop
  // the read.
  const Case cases[] = {{"LF", false, "IN", 16, "nan"}, {"LF", false, "KU", 16, "0x10"},
                        {"LF", false, "LZ", 16, "inf"}, {"LF", false, "US", 16, "1,5"},
                        {"SI", false, "IN", 16, "1,5"}};
  for (const Case& k : cases) {
    // Each field gets the bad text and then "2.5"; the number must pass, showing the refusal comes
    // from the text and not from the field.
    for (const std::string& text : {std::string(k.text), std::string("2.5")}) {
      SCOPED_TRACE(std::string(k.wmu) + " " + k.tag + " " + text);
      ChemSpec c;
      c.wmu = k.wmu;
      c.soilType = 4;  // drawn: the soil type's field unused
      SiteSpec s;
      s.wmu = k.wmu;
      std::vector<std::string> chem = kvtest::chemLines(c), site = kvtest::siteLines(s);
      const int line = edit(k.site ? site : chem, k.tag, text, k.first, k.first + 9);
      const std::string siteName = std::string(k.wmu) + "SITE.DAT";
      const std::string why = refusal(chem, site, siteName);
      if (text == "2.5") {
        EXPECT_EQ(why, "");
        continue;
      }
      EXPECT_EQ(why.rfind((k.site ? siteName : std::string("71432.in")) + ", line " + std::to_string(line) + " (" +
                              k.tag + "): \"" + text + "\" is not a number",
                          0),
                0u)
          << why;
    }
  }
  // A count of aquifer records that the file does not hold names the record.
  std::vector<std::string> site = kvtest::siteLines(SiteSpec{});
  // Columns 14-15 of the AQ record hold the count of aquifer records; 5 is put there, and the KQ
  // records actually present are counted for the expected message.
  const int line = edit(site, "AQ", "5", 14, 15);
  const auto records = std::count_if(site.begin(), site.end(), [](const std::string& l) { return l.substr(3, 2) == "KQ"; });
  EXPECT_EQ(refusal(kvtest::chemLines(ChemSpec{}), site, "LFSITE.DAT"),
            "LFSITE.DAT, line " + std::to_string(line) +
                " (AQ): the AQ record announces 5 aquifer records, the file holds " + std::to_string(records));
}

TEST(KruvaskFiles, TextInASiteColumnTheRecordDoesNotReadIsRefused) {
  // The site's records make the seed: text that the run does not read would
  // move every result (a landfill's MCL measure from 0.2977 to 0.3386).
  struct Case {
    const char* wmu;
    const char* tag;
    int first, last;
    const char* text;
  };
  const Case cases[] = {{"LF", "WU", 51, 60, "abc"}, {"LF", "WU", 51, 60, "19.1"}, {"WP", "WU", 21, 30, "2.5"},
                        {"WP", "WU", 21, 30, "nan"}, {"LAU", "WU", 41, 50, "x"},   {"SI", "WU", 81, 83, "7"},
                        {"LF", "KQ", 46, 55, "7"},   {"LF", "AQ", 6, 13, "n"},     {"LF", "RR", 41, 50, "0.3"},
                        {"WP", "KC", 16, 25, "1"},   {"LF", "EN", 6, 10, "x"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.wmu) + " " + k.tag + " " + k.text);
    ChemSpec c;
    c.wmu = k.wmu;
    SiteSpec s;
    s.wmu = k.wmu;
    const std::vector<std::string> chem = kvtest::chemLines(c), site = kvtest::siteLines(s);
    const std::string siteName = std::string(k.wmu) + "SITE.DAT";
    // Both files must pass unedited, so the refusal below comes from the edit alone.
    ASSERT_EQ(refusal(chem, site, siteName), "");
    // The record without its note, so that the text stands alone.
    std::vector<std::string> edited = site;
    for (std::string& l : edited)
      if (l.substr(3, 2) == k.tag) l = l.substr(0, l.find('!')).append(static_cast<std::size_t>(k.last), ' ');
    const int line = edit(edited, k.tag, k.text, k.first, k.last);
    EXPECT_EQ(refusal(chem, edited, siteName),
              siteName + ", line " + std::to_string(line) + " (" + k.tag + "): \"" + k.text +
                  "\" stands where the record holds no value in columns " + std::to_string(k.first) + "-" +
                  std::to_string(k.last) + ": a note goes after \"!\"");
  }
  // A note after "!" is read by neither the run nor the seed.
  std::vector<std::string> site = kvtest::siteLines(SiteSpec{});
  std::vector<std::string> noted = site;
  for (std::string& l : noted)
    if (l.substr(3, 2) == "KQ") l += " ! from the site survey, 19.1";
  // The KQ note holds a number, yet the files must pass and give the same seed as without it.
  EXPECT_EQ(refusal(kvtest::chemLines(ChemSpec{}), noted, "LFSITE.DAT"), "");
  EXPECT_EQ(kruvask::seedFromSite(noted, kruvask::Wmu::LF), kruvask::seedFromSite(site, kruvask::Wmu::LF));
}

TEST(KruvaskFiles, TheReadmePrintsTheTableOfLimits) {
  std::ifstream in(std::string(ZELK_SOURCE_DIR) + "/tools/kruvask/README.md");
  const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // %g output is turned into the README's exponent form: 1e+06 prints as "1e+06" and becomes
  // "1E+6", 1e-05 becomes "1E-5", 1e+10 becomes "1E+10"; each pattern replaces its first match
  // only.
  auto number = [](double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    std::string t = buf;
    for (const auto& [from, to] : {std::pair{"e+0", "E+"}, {"e-0", "E-"}, {"e+", "E+"}})
      if (const auto at = t.find(from); at != std::string::npos) t.replace(at, std::string(from).size(), to);
    return t;
  };
  for (const kruvask::FieldLimit& l : kruvask::fieldLimits()) {
    // Each limit's row must appear in the README exactly as built here, with file, tag in
    // backticks, columns, description, least and greatest.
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
  // The name is given with CRLF, a bare LF and a \x01 byte.
  ASSERT_EQ(kvtest::runProgram({"0", input.string(), run_.string(), "Two\r\nlines\nand\x01more"}).exitCode, 0);
  const auto lines = fileLines(run_ / "71432_LFNL1.sat");
  const int n = std::stoi(lines[0].substr(24, 6));
  ASSERT_EQ(static_cast<int>(lines.size()), n + 14);
  for (const auto& l : lines) {
    ASSERT_EQ(l.back(), '\r');
    // Each line has exactly one '\r', its last character, so no control character from the name or
    // title splits a line.
    EXPECT_EQ(std::count(l.begin(), l.end(), '\r'), 1);
  }
  // Each control character becomes one blank: "Two\r\nlines\nand\x01more" gives "Two  lines and
  // more".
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
  // Two inputs with equal specs apart from the constituent's name go into the same run folder and
  // read the same LFSITE.DAT.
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
  // Backslashes become slashes and trailing separators are removed, whether the path exists or
  // not.
  EXPECT_EQ(normalisePath("/tmp/Run\\\\"), "/tmp/Run");
  EXPECT_EQ(normalisePath("/tmp/Run/"), "/tmp/Run");
  EXPECT_EQ(normalisePath("/tmp\\kruvask-does-not-exist\\x.in"), "/tmp/kruvask-does-not-exist/x.in");
  EXPECT_EQ(kruvask::resultFilePath("/r/71432_LFNL.in", kruvask::Wmu::LF), "/r/71432_LFNL1.sat");
  EXPECT_EQ(kruvask::resultFilePath("/r/71432_SICL.in", kruvask::Wmu::SI), "/r/71432_SICL.sat");
  // UTF-8 text is converted to CP1252, and text that is already CP1252, not valid UTF-8, is
  // returned as it is.
  EXPECT_EQ(kruvask::toCp1252("Caf\xC3\xA9 \xE2\x80\x93 x"), "Caf\xE9 \x96 x");
  EXPECT_EQ(kruvask::toCp1252("Caf\xE9"), "Caf\xE9");  // already CP1252
}
