// The shipped template rows and the model agree: every line the writers act
// on is there, and every file they can build is one the model reads.
#include <gtest/gtest.h>

#include <set>

#include "files.h"
#include "template_files.h"

using kvtest::ChemSpec;
using kvtest::SiteSpec;
using namespace kruvask;

namespace {

// The unit and liner pairs the tests cover: three liners for LF, SI and WP, and only unlined for
// LAU.
const std::vector<std::pair<std::string, std::string>> kRuns = {
    {"LF", "NL"}, {"LF", "CL"}, {"LF", "GM"}, {"SI", "NL"}, {"SI", "CL"},
    {"SI", "GM"}, {"WP", "NL"}, {"WP", "CL"}, {"WP", "GM"}, {"LAU", "NL"}};

}  // namespace

TEST(KruvaskTemplates, ModelFileLinesCoverEverySequenceRule) {
  const auto t = kvtest::templateTable("Model File Lines");
  EXPECT_EQ(t.header, (std::vector<std::string>{"WMU_Type", "Liner", "Chem_Type", "Sequence", "Item", "Variable_Ref"}));
  for (const auto& [wmu, liner] : kRuns) {
    for (const std::string type : {"M", "O"}) {
      SCOPED_TRACE(wmu + liner + type);
      std::map<int, std::pair<int, int>> count;  // sequence -> rows without, with Variable_Ref
      for (const auto& r : t.rows) {
        // Cells are matched by substring, so a cell listing several unit, liner or type codes
        // counts for each of them.
        if (t.get(r, "WMU_Type").find(wmu) == std::string::npos || t.get(r, "Liner").find(liner) == std::string::npos ||
            t.get(r, "Chem_Type").find(type) == std::string::npos)
          continue;
        auto& c = count[std::stoi(t.get(r, "Sequence"))];
        (t.get(r, "Variable_Ref").empty() ? c.first : c.second)++;
      }
      // These sequences must have exactly one row, without Variable_Ref, for every unit, liner and
      // type.
      std::vector<int> single = {3, 5, 8, 10, 17, 19, 23, 30, 43, 47, 48, 51, 87};
      if (type == "O") single.insert(single.end(), {36, 37, 38, 39, 40, 42});
      if (type == "M") single.push_back(50);
      for (int seq : single) EXPECT_EQ(count[seq], std::make_pair(1, 0)) << "Sequence " << seq;
      // These sequences must have one row without Variable_Ref and one with it.
      for (int seq : {67, 69, 85, 90, 92}) EXPECT_EQ(count[seq], std::make_pair(1, 1)) << "Sequence " << seq;
      // Sequence 42 belongs only to organics and 50 only to metals; the other type must have no
      // row for them.
      EXPECT_EQ(count.count(type == "M" ? 42 : 50), 0u);
    }
  }
}

TEST(KruvaskTemplates, SiteTemplatesAndAquiferRowsAreComplete) {
  const auto site = kvtest::templateTable("Site File Lines");
  EXPECT_EQ(site.header, (std::vector<std::string>{"WMU_Type", "Liner", "Sequence", "Item"}));
  for (const auto& [wmu, liner] : kRuns) {
    if (liner == "GM" || (liner == "CL" && (wmu == "SI" || wmu == "LAU"))) continue;  // no such site file
    std::map<int, int> count;
    for (const auto& r : site.rows)
      if (site.get(r, "WMU_Type").find(wmu) != std::string::npos && site.get(r, "Liner").find(liner) != std::string::npos)
        ++count[std::stoi(site.get(r, "Sequence"))];
    // Each site file must hold exactly one row for each of these sequences.
    for (int seq : {5, 10, 12, 16}) EXPECT_EQ(count[seq], 1) << wmu << liner << " Sequence " << seq;
  }

  const auto aq = kvtest::templateTable("Aquiferal Model Inputs");
  EXPECT_EQ(aq.header, (std::vector<std::string>{"Aq_Type", "Type", "Sequence", "Item"}));
  // Aquifer environments 1-13 are each checked for unique sequences, a sample count and the fixed
  // statistics rows.
  for (int env = 1; env <= 13; ++env) {
    int samples = 0, statistics = 0;
    std::set<int> sequences;
    for (const auto& r : aq.rows) {
      if (std::stoi(aq.get(r, "Aq_Type")) != env) continue;
      EXPECT_TRUE(sequences.insert(std::stoi(aq.get(r, "Sequence"))).second);
      (aq.get(r, "Type") == "Sample" ? samples : statistics)++;
    }
    EXPECT_GE(samples, 1) << env;
    EXPECT_LE(samples, 99) << env;  // the count field has two columns
    EXPECT_EQ(statistics, 8) << env;  // four aquifer, three chemistry statistics and the end
  }

  const auto metals = kvtest::templateTable("Metals");
  EXPECT_EQ(metals.header, (std::vector<std::string>{"CAS", "MetalID"}));
  std::set<std::string> cas;
  for (const auto& r : metals.rows) {
    // Each CAS number appears once, and each metal's Kd at pH 7 is not negative.
    EXPECT_TRUE(cas.insert(metals.get(r, "CAS")).second);
    EXPECT_GE(metalKd(std::stoi(metals.get(r, "MetalID")), 7.0), 0.0) << metals.get(r, "CAS");
  }
}

TEST(KruvaskTemplates, EveryFileTheWritersCanBuildIsOneTheModelRuns) {
  for (const auto& [wmu, liner] : kRuns) {
    // The variant's bits choose metal (1), a given Kd (2), a given decay (4) and a user duration
    // (8); soil type runs 1-4 and aquifer 1-13. For example, variant 11 is a metal with Kd and
    // user duration, soil 4, aquifer 12, and no user aquifer since 11 % 3 is 2.
    for (int variant = 0; variant < 16; ++variant) {
      ChemSpec c;
      c.wmu = wmu;
      c.liner = liner;
      c.type = (variant & 1) ? "M" : "O";
      c.metalId = 13;
      if (variant & 2) c.kd = 2.5;
      if (variant & 4) c.decay = 0.01;
      if (variant & 8) c.userDuration = 40;
      c.soilType = 1 + variant % 4;
      c.aquifer = 1 + variant % 13;
      SiteSpec s;
      s.wmu = wmu;
      // A clay site file exists only for LF and WP, so any other unit reads the unlined one.
      s.liner = (liner == "CL" && (wmu == "LF" || wmu == "WP")) ? "CL" : "NL";
      s.soilType = c.soilType;
      s.aquifer = c.aquifer;
      // Every third variant adds a user aquifer record with two of its four values missing.
      if (variant % 3 == 0) s.userAquifer = std::array<std::optional<double>, 4>{std::nullopt, 7.5, 0.01, std::nullopt};
      SCOPED_TRACE(wmu + liner + " variant " + std::to_string(variant));
      ModelInput in;
      ASSERT_NO_THROW(in = kvtest::modelInput(c, s));
      ASSERT_NO_THROW(validate(in));
      EXPECT_EQ(in.lastMeasure, (variant & 8) ? 3 : 2);
      EXPECT_EQ(in.unsatKd.mode, (variant & 2) ? Mode::Constant : Mode::Derived);
      EXPECT_EQ(in.satDecay.mode, (variant & 4) ? Mode::Constant : Mode::Derived);
      // The metal ID reaches the model only for a metal whose Kd is not given.
      EXPECT_EQ(in.metalId, (c.type == "M" && !c.kd) ? 13 : 0);
      // Aquifer 12 takes medium 2 and every other aquifer medium 1.
      EXPECT_EQ(in.aquiferMedium, c.aquifer == 12 ? 2 : 1);
    }
  }
}

TEST(KruvaskTemplates, ValuesTheWritersPutLandInTheFieldsTheModelReads) {
  ChemSpec c;
  // Each value is chosen to be distinct so a field read from the wrong columns would show.
  c.wmu = "WP";
  c.leachate = 0.0123;
  c.koc = 1234;
  c.ka = 0.5;
  c.kn = 0.0004;
  c.kb = 2e4;
  c.dw = 0.0315;
  c.mw = 153.8;
  c.ph = 6.4;
  c.soilType = 2;
  c.wellDistance = 427.5;
  c.activeLife = 35;
  c.userDuration = 12;
  c.verbose = true;
  SiteSpec s;
  s.wmu = "WP";
  s.area = 45678.9;
  s.baseDepth = 2.25;
  s.temperature = 13.5;
  s.infiltration = {0.0254, 0.00001, 1.5};
  s.recharge = {0.1, 0.2, 0.3};
  s.userAquifer = std::array<std::optional<double>, 4>{1500.0, std::nullopt, 0.002, 12.5};  // IDs 16, 15, 18, 17
  const ModelInput in = kvtest::modelInput(c, s);
  EXPECT_EQ(in.chemicalName, "Test constituent");
  EXPECT_EQ(in.wmu, Wmu::WP);
  EXPECT_DOUBLE_EQ(in.leachate, 0.0123);
  EXPECT_DOUBLE_EQ(in.koc, 1230);  // three significant digits in the file
  EXPECT_DOUBLE_EQ(in.ka, 0.5);
  EXPECT_DOUBLE_EQ(in.kn, 0.0004);
  EXPECT_DOUBLE_EQ(in.kb, 2e4);
  EXPECT_DOUBLE_EQ(in.diffusivity, 0.0315);
  EXPECT_DOUBLE_EQ(in.molecularWeight, 153.8);
  EXPECT_DOUBLE_EQ(in.ph, 6.4);
  EXPECT_EQ(in.soilMode, Mode::Constant);
  EXPECT_EQ(in.soilIndex, 1);
  EXPECT_DOUBLE_EQ(in.wellDistance, 427.5);
  EXPECT_DOUBLE_EQ(in.activeLife, 35);
  EXPECT_DOUBLE_EQ(in.userDuration, 12);
  EXPECT_EQ(in.lastMeasure, 3);
  // Verbose output gives diagnostic level 10; the impoundment below, with the same verbose spec,
  // takes level 0.
  EXPECT_EQ(in.diagnosticLevel, 10);
  EXPECT_DOUBLE_EQ(in.area, 45678.9);
  EXPECT_DOUBLE_EQ(in.baseDepth, 2.25);
  EXPECT_DOUBLE_EQ(in.temperature, 13.5);
  EXPECT_EQ(in.infiltrationSlots, (std::array<double, 3>{0.0254, 0.00001, 1.5}));
  EXPECT_EQ(in.rechargeSlots, (std::array<double, 3>{0.1, 0.2, 0.3}));
  EXPECT_TRUE(in.slotWeightsGiven);
  ASSERT_EQ(in.aquiferRecords.size(), 1u);
  EXPECT_EQ(in.aquiferRecords[0].v, (std::array<double, 4>{1500, kMissing, 0.002, 12.5}));

  // The same values on an impoundment check its own site fields, its soil draw and its series
  // switch.
  ChemSpec si = c;
  si.wmu = "SI";
  si.wSwitch = true;
  SiteSpec sis = s;
  sis.wmu = "SI";
  sis.ponding = 1.25;
  sis.sludge = 0.75;
  sis.surfaceWater = 5000;
  sis.siLife = 40;
  sis.soilType = 2;  // sandy loam: site code 1
  const ModelInput sin = kvtest::modelInput(si, sis);
  EXPECT_DOUBLE_EQ(sin.pondingDepth, 1.25);
  EXPECT_DOUBLE_EQ(sin.sludgeThickness, 0.75);
  EXPECT_DOUBLE_EQ(sin.surfaceWaterDistance, 5000);
  EXPECT_DOUBLE_EQ(sin.activeLife, 40);
  EXPECT_EQ(sin.siteSoilCode, 1);
  EXPECT_EQ(sin.soilMode, Mode::SoilDraw);  // an impoundment's soil comes from its site file
  // With soil drawn from the site, realization 1 must give the site's soil code 1.
  EXPECT_EQ(drawRealization(sin, 1, 0).soil, 1);
  EXPECT_TRUE(sin.writeSeries);
  EXPECT_EQ(sin.diagnosticLevel, 0);
  EXPECT_EQ(sin.infiltrationMode, Mode::Derived);

  // A landfill adds the waste depth and an area below one.
  ChemSpec lf = c;
  lf.wmu = "LF";
  SiteSpec lfs = s;
  lfs.wmu = "LF";
  lfs.wasteDepth = 7.5;
  lfs.area = 0.5;  // below one: written as .5
  const ModelInput lfin = kvtest::modelInput(lf, lfs);
  EXPECT_DOUBLE_EQ(lfin.wasteDepth, 7.5);
  EXPECT_DOUBLE_EQ(lfin.area, 0.5);
}
