// The model's physics: building blocks against closed forms, and the sanity
// properties every Tier 2 answer relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <numbers>

#ifdef __linux__
#include <sched.h>
#endif

#include "erfcx_table.h"
#include "model.h"
#include "template_files.h"

using kvtest::ChemSpec;
using kvtest::SiteSpec;
using namespace kruvask;

namespace {

// A site with one fully given aquifer record, so that a realization is fixed
// apart from the well position.
SiteSpec fixedSite(const std::string& wmu, const std::string& liner = "NL") {
  SiteSpec s;
  s.wmu = wmu;
  s.liner = liner;
  s.userAquifer = std::array<std::optional<double>, 4>{300.0, 6.0, 0.005, 20.0};  // K, depth, gradient, thickness
  return s;
}

ChemSpec organic(const std::string& wmu, const std::string& liner = "NL") {
  ChemSpec c;
  c.wmu = wmu;
  c.liner = liner;
  c.koc = 80;
  c.kn = 0.02;
  return c;
}

std::array<double, 4> percentiles(const ModelInput& in, std::uint64_t seed = 42) {
  return run(in, seed).percentile;
}

}  // namespace

TEST(KruvaskPhysics, StepResponseMatchesClosedForms) {
  // Long after the start: 1 without decay, exp((v - u) L / 2D) with it, the
  // same whatever the retardation.
  EXPECT_NEAR(stepResponse(10, 2, 2, 1, 0, 1e5), 1.0, 1e-12);
  const double v = 2, d = 2, lambda = 0.05, length = 10;
  const double u = std::sqrt(v * v + 4 * lambda * d);
  EXPECT_NEAR(stepResponse(length, v, d, 1, lambda, 1e5), std::exp((v - u) * length / (2 * d)), 1e-12);
  // Decay acts on the sorbed part too, so retardation lowers the steady state.
  const double r = 7, ur = std::sqrt(v * v + 4 * lambda * d * r);
  EXPECT_NEAR(stepResponse(length, v, d, r, lambda, 1e7), std::exp((v - ur) * length / (2 * d)), 1e-12);
  // Without decay at the mean arrival time: one half plus the small reflected term.
  const double t = length / v;
  const double expected = 0.5 * (1 + std::exp(v * length / d) * std::erfc((length + v * t) / (2 * std::sqrt(d * t))));
  EXPECT_NEAR(stepResponse(length, v, d, 1, 0, t), expected, 1e-12);
  EXPECT_EQ(stepResponse(length, v, d, 1, 0, 0), 0.0);
  EXPECT_EQ(stepResponse(0, v, d, 1, lambda, 1), 1.0);
  // Rises with time and never leaves [0, 1], also where the terms get extreme.
  double previous = 0;
  for (double tt = 0.01; tt < 1e6; tt *= 1.5) {
    const double g = stepResponse(500, 0.01, 0.001, 3, 1e-4, tt);
    EXPECT_GE(g, previous - 1e-15);
    EXPECT_LE(g, 1.0);
    previous = g;
  }
}

TEST(KruvaskPhysics, ErfcxHoldsItsLastPlacesOverEveryRange) {
  // Against exp(x^2) erfc(x) in long double, on a fine grid and at the ends
  // of the polynomials' intervals, up to where the continued fraction and
  // its first term take over.
  std::vector<double> xs;
  for (double x = 0; x < 100; x += 0.00731) xs.push_back(x);
  for (int j = 8; j <= 100; ++j) xs.push_back(400.0 / j - 4);
  for (double x : {49.999999, 50.0, 1e3, 4.99e7, 5e7, 1e12, 1e200}) xs.push_back(x);
  double worst = 0;
  for (double x : xs) {
    const long double lx = x;
    const long double s = 1 / (lx * lx);  // beyond 100 the asymptotic series, to 1e-24 there
    const long double exact = x < 100 ? expl(lx * lx) * erfcl(lx)
                                      : (1 - s / 2 + 3 * s * s / 4 - 15 * s * s * s / 8) /
                                            (lx * std::sqrt(std::numbers::pi_v<long double>));
    worst = std::max(worst, static_cast<double>(fabsl(erfcx(x) / exact - 1)));
  }
  EXPECT_LT(worst, 3e-15);
  EXPECT_TRUE(std::isnan(erfcx(-0.5)));
  EXPECT_TRUE(std::isnan(erfcx(std::nan(""))));
}

TEST(KruvaskPhysics, ErfcxTableIsTheOneItsScriptMakes) {
  std::ifstream script(std::string(ZELK_SOURCE_DIR) + "/tools/kruvask/make_erfcx.py", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(script)), std::istreambuf_iterator<char>());
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(seedFromText(text), erfcx_table::kMadeBy)
      << "tools/kruvask/erfcx_table.h is older than make_erfcx.py: run python3 tools/kruvask/make_erfcx.py";
}

TEST(KruvaskPhysics, StepResponseKeepsItsDigitsFarFromTheFront) {
  // The closed form in long double, before the front down to 1e-300, around
  // it and after it, with and without decay; a series gives the response at
  // each of its times.
  struct Zone {
    double length, velocity, dispersion, retardation, decay;
  };
  for (const Zone z : {Zone{150, 20, 300, 3, 0}, Zone{150, 20, 30, 3, 0.01}, Zone{8, 0.3, 0.08, 40, 0},
                       Zone{2000, 50, 1e4, 1, 1e-3}}) {
    const long double dd = z.dispersion / z.retardation, v = z.velocity / z.retardation;
    const long double u = std::sqrt(v * v + 4 * z.decay * dd), length = z.length;
    const StepResponse response(z.length, z.velocity, z.dispersion, z.retardation, z.decay);
    const double dt = 3 * z.length * z.retardation / z.velocity / 256;
    std::vector<double> series(256);
    response.series(0.5, dt, 256, series.data());
    for (int k = 0; k < 256; ++k) {
      const long double t = (k + 0.5) * dt, root = 2 * std::sqrt(dd * t);
      const long double exact = 0.5L * (expl((v - u) * length / (2 * dd)) * erfcl((length - u * t) / root) +
                                        expl((v + u) * length / (2 * dd)) * erfcl((length + u * t) / root));
      SCOPED_TRACE("length " + std::to_string(z.length) + ", t " + std::to_string(static_cast<double>(t)));
      EXPECT_EQ(series[k], response(static_cast<double>(t)));
      // Far before the front the rounding of a = (L - u t) / 2 sqrt(D t) alone
      // is a^2 units in the last place of the result.
      if (exact > 1e-300L) {
        EXPECT_LT(fabsl(series[k] / exact - 1), 1e-12L) << static_cast<double>(exact);
      }
    }
  }
}

TEST(KruvaskPhysics, SteadyStateWithoutDecayMatchesAnalyticalValue) {
  ChemSpec c = organic("LF");
  c.kn = 0;
  c.leachate = 2.0;
  SiteSpec s = fixedSite("LF");
  s.recharge = {0, 0, 0};
  ModelInput in = kvtest::modelInput(c, s);
  in.wasteDepth = 1e6;  // a source that does not deplete within the horizon
  in.lateralMode = 0;
  const Draw d = drawRealization(in, 1, 0);
  const Series series = simulate(in, d);

  const double length = 100, infil = 0.1, b = 20, q = 300 * 0.005, x = 150;
  const double z = std::min(b, std::sqrt(0.0112) * length + b * (1 - std::exp(-length * infil / (q * b))));
  const double mixing = infil * length / (infil * length + q * z);
  const double ax = 0.1 * x, ay = 0.1 * ax, az = 0.01 * ax;
  const double lateral = std::erf(length / 2 / (2 * std::sqrt(ay * x)));
  // Screen average of the reflected slab [0, z], by a fine midpoint sum.
  const double sigma = 2 * std::sqrt(az * x), screen = 6.0;
  double vertical = 0;
  const int points = 20000;
  for (int i = 0; i < points; ++i) {
    const double depth = (i + 0.5) * screen / points;
    for (int n = -8; n <= 8; ++n) {
      const double shift = 2.0 * n * b;
      vertical += 0.5 * (std::erf((depth - shift) / sigma) - std::erf((depth - z - shift) / sigma)) +
                  0.5 * (std::erf((depth + z - shift) / sigma) - std::erf((depth - shift) / sigma));
    }
  }
  vertical /= points;
  const double analytical = 2.0 * mixing * lateral * vertical;
  EXPECT_NEAR(series.conc.back(), analytical, 1e-3 * analytical);
  EXPECT_NEAR(peakMovingAverage(series, 30, in.horizon), analytical, 1e-3 * analytical);
}

TEST(KruvaskPhysics, ConcentrationNeverAboveLeachate) {
  struct Case {
    const char* wmu;
    const char* liner;
    double distance;
  };
  for (const Case& k : {Case{"LF", "NL", 0}, Case{"LF", "GM", 5}, Case{"SI", "NL", 0}, Case{"SI", "CL", 30},
                        Case{"WP", "NL", 1}, Case{"LAU", "NL", 0}}) {
    SCOPED_TRACE(std::string(k.wmu) + k.liner);
    ChemSpec c = organic(k.wmu, k.liner);
    c.koc = 1;
    c.kn = 0;
    c.leachate = 3.0;
    c.wellDistance = k.distance;
    SiteSpec s;
    s.wmu = k.wmu;
    s.liner = (k.liner == std::string("CL") && k.wmu != std::string("SI")) ? "CL" : "NL";
    s.infiltration = {2.0, 5.0, 1.0};  // very wet: little dilution
    s.aquifer = 11;
    s.sludge = 0.01;
    s.ponding = 5;
    ModelInput in = kvtest::modelInput(c, s);
    in.realizations = 200;
    const RunResult r = run(in, 7);
    for (const RealizationResult& rr : r.realizations) {
      const Series series = simulate(in, rr.draw);
      for (double v : series.conc) ASSERT_LE(v, 3.0 * (1 + 1e-12));
      // Longer averaging windows never give a higher peak.
      EXPECT_GE(rr.measures[0], rr.measures[1] * (1 - 1e-3));
      EXPECT_GE(rr.measures[1], rr.measures[2] * (1 - 1e-3));
      EXPECT_GE(rr.measures[3], rr.measures[0] * (1 - 1e-9));  // no user standard: the peak itself
    }
  }
}

TEST(KruvaskPhysics, LinerOrderNoLinerAboveClayAboveComposite) {
  struct Case {
    const char* wmu;
    const char* type;
  };
  for (const Case& k : {Case{"LF", "O"}, Case{"WP", "O"}, Case{"SI", "M"}, Case{"SI", "O"}}) {
    SCOPED_TRACE(std::string(k.wmu) + k.type);
    std::array<std::array<double, 4>, 3> result{};
    const char* liners[] = {"NL", "CL", "GM"};
    for (int l = 0; l < 3; ++l) {
      ChemSpec c = organic(k.wmu, liners[l]);
      c.type = k.type;
      if (c.type == "M") c.metalId = 5;
      SiteSpec s;
      s.wmu = k.wmu;
      s.liner = (l == 1 && std::string(k.wmu) != "SI") ? "CL" : "NL";  // one impoundment site file
      s.soilType = 4;
      c.soilType = 4;
      s.infiltration = l == 1 ? std::array<double, 3>{0.02, 0.03, 0.01} : std::array<double, 3>{0.2, 0.3, 0.1};
      s.aquifer = 13;
      ModelInput in = kvtest::modelInput(c, s);
      in.realizations = 300;
      result[l] = percentiles(in, 7);  // the liners of one site share their draws
    }
    for (int m = 0; m < 4; ++m) {
      EXPECT_GT(result[0][m], 0.0);
      EXPECT_GE(result[0][m], result[1][m]);
      EXPECT_GE(result[1][m], result[2][m]);
    }
  }
}

TEST(KruvaskPhysics, MoreInfiltrationLessSorptionOrLessDecayNeverLowersTheResult) {
  struct Change {
    const char* what;
    std::function<void(ModelInput&)> apply;
  };
  const std::vector<Change> changes = {
      {"more infiltration",
       [](ModelInput& in) {
         for (double& v : in.infiltrationSlots) v *= 2;
         in.pondingDepth *= 2;  // an impoundment's infiltration comes from its head
       }},
      {"less sorption", [](ModelInput& in) { in.koc /= 4; }},
      {"less sorption (user Kd)",
       [](ModelInput& in) {
         in.unsatKd = {Mode::Constant, 0.05};
         in.satKd = {Mode::Constant, 0.05};
       }},
      {"less decay", [](ModelInput& in) { in.kn /= 4; }},
      {"less decay (user rate)",
       [](ModelInput& in) {
         in.unsatDecay = {Mode::Constant, 0.001};
         in.satDecay = {Mode::Constant, 0.001};
       }},
  };
  for (const char* wmu : {"LF", "SI", "WP", "LAU"}) {
    ChemSpec c = organic(wmu);
    c.soilType = 4;
    SiteSpec s;
    s.wmu = wmu;
    s.soilType = 4;
    s.infiltration = {0.05, 0.15, 0.02};
    s.aquifer = 9;
    ModelInput base = kvtest::modelInput(c, s);
    base.realizations = 200;
    ModelInput baseWithOverride = base;
    baseWithOverride.unsatKd = baseWithOverride.satKd = {Mode::Constant, 0.5};
    baseWithOverride.unsatDecay = baseWithOverride.satDecay = {Mode::Constant, 0.01};
    for (const Change& ch : changes) {
      SCOPED_TRACE(std::string(wmu) + ": " + ch.what);
      const bool userValue = std::string(ch.what).find("user") != std::string::npos;
      const ModelInput& from = userValue ? baseWithOverride : base;
      ModelInput changed = from;
      ch.apply(changed);
      const auto before = percentiles(from), after = percentiles(changed);
      for (int m = 0; m < 4; ++m) EXPECT_GE(after[m], before[m] * (1 - 1e-3)) << "measure " << m;
    }
  }
}

TEST(KruvaskPhysics, RunsAreReproducibleAndShareDrawsAcrossLinersAndConstituents) {
  // The seed comes from the site: the clay-liner site file differs only in its
  // rates and shares it; another WMU type or another site does not.
  SiteSpec site;
  site.aquifer = 13;
  SiteSpec clay = site;
  clay.liner = "CL";
  clay.infiltration = {0.01, 0.02, 0.005};
  SiteSpec larger = site;
  larger.area = 20000;
  const auto seed = seedFromSite(kvtest::siteLines(site), Wmu::LF);
  EXPECT_EQ(seed, seedFromSite(kvtest::siteLines(clay), Wmu::LF));
  EXPECT_NE(seed, seedFromSite(kvtest::siteLines(site), Wmu::WP));
  EXPECT_NE(seed, seedFromSite(kvtest::siteLines(larger), Wmu::LF));

  ChemSpec c = organic("WP");
  c.soilType = 4;
  SiteSpec s;
  s.wmu = "WP";
  s.aquifer = 13;
  ModelInput in = kvtest::modelInput(c, s);
  in.realizations = 300;
  const auto a = run(in, 99, 1), b = run(in, 99, 5), other = run(in, 100);
  EXPECT_NE(a.percentile, other.percentile);
  // The same for any number of threads, realization by realization.
  EXPECT_EQ(a.percentile, b.percentile);
  for (int r = 0; r < in.realizations; ++r) EXPECT_EQ(a.realizations[r].measures, b.realizations[r].measures) << r;
}

#ifdef __linux__
TEST(KruvaskPhysics, TheThreadsAreAsManyAsTheProcessorsTheProcessMayUse) {
  // taskset narrows the processors a run may use; the pool follows.
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(availableThreads(), CPU_COUNT(&all));
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const int threads = availableThreads();
  sched_setaffinity(0, sizeof all, &all);
  EXPECT_EQ(threads, 1);
}
#endif

TEST(KruvaskPhysics, TheSampleKeepsThePercentileSteadyAcrossSeeds) {
  // The landfill results that swing most with the draws: lead and cadmium,
  // whose Kd follows the drawn pH, and 1,1,1-trichloroethane, which hydrolyses
  // on its way. Over six seeds at 2000 realizations the relative standard
  // deviation of the 90th percentile stays under these bounds; the previous
  // sample (one Latin hypercube over all realizations) gave 5.7 %, 3.1 % and
  // 4.0 %, the sample at the template's 5000 realizations about 1 %.
  struct Case {
    const char* what;
    const char* type;
    int metal;
    double koc, kn, bound;
  };
  for (const Case& k : {Case{"lead", "M", 10, 0, 0, 0.04}, Case{"cadmium", "M", 5, 0, 0, 0.022},
                        Case{"1,1,1-trichloroethane", "O", 0, 110, 0.63, 0.02}}) {
    SCOPED_TRACE(k.what);
    ChemSpec c;
    c.type = k.type;
    c.metalId = k.metal;
    c.koc = k.koc;
    c.kn = k.kn;
    c.ph = 6.2;
    c.soilType = 4;
    c.aquifer = 13;
    SiteSpec s;
    s.soilType = 4;
    s.aquifer = 13;
    s.infiltration = s.recharge = {0.15, 0.3, 0.08};
    ModelInput in = kvtest::modelInput(c, s);
    in.realizations = 2000;
    constexpr int seeds = 6;
    std::vector<double> p90;
    for (int seed = 0; seed < seeds; ++seed) p90.push_back(percentiles(in, 1000 + seed)[0]);
    double mean = 0, square = 0;
    for (double x : p90) mean += x / seeds;
    for (double x : p90) square += (x - mean) * (x - mean) / (seeds - 1);
    EXPECT_LT(std::sqrt(square) / mean, k.bound);
  }
}

TEST(KruvaskPhysics, TheSampleHoldsEachCellInProportionAndCoversItEvenly) {
  // Soil class and aquifer record drawn, and the caller's first number in four
  // slices: 3 x 24 x 4 cells of equal probability.
  ChemSpec c;
  c.soilType = 4;
  SiteSpec s;
  s.soilType = 4;
  s.aquifer = 13;
  ModelInput in = kvtest::modelInput(c, s);
  ASSERT_EQ(in.aquiferRecords.size(), 24u);
  const int n = 5000;
  const Strata strata = makeStrata(in, 7, n, 2, 4);
  ASSERT_EQ(strata.dimensions, kDrawDimensions + 2);
  std::map<std::array<int, 3>, std::vector<int>> cells;
  for (int r = 0; r < n; ++r) {
    const Draw d = drawRealization(in, 7, r, &strata);
    cells[{d.soil, d.aquiferRecord, static_cast<int>(strata.numbers(r)[kDrawDimensions] * 4)}].push_back(r);
  }
  ASSERT_EQ(cells.size(), 288u);
  for (const auto& [cell, members] : cells) {
    // 5000 / 288 = 17.4: each cell 17 or 18 realizations.
    EXPECT_GE(members.size(), 17u);
    EXPECT_LE(members.size(), 18u);
    // Within a cell, the pH number and the caller's numbers each fall once
    // into each of the cell's equal slices.
    for (int k : {9, kDrawDimensions, kDrawDimensions + 1}) {
      std::set<int> slices;
      for (int r : members) {
        double u = strata.numbers(r)[k];
        if (k == kDrawDimensions) u = u * 4 - cell[2];
        slices.insert(static_cast<int>(u * static_cast<double>(members.size())));
      }
      EXPECT_EQ(slices.size(), members.size()) << k;
    }
  }
}

TEST(KruvaskPhysics, MetalResultsFollowTheDrawnPh) {
  // Lead, a cation, on a site whose ground-water pH varies: a spread lets low
  // pH draws (less sorption) raise the percentile; a higher centre lowers it;
  // a user's Kd holds in every draw.
  ChemSpec c = organic("SI");
  c.type = "M";
  c.metalId = 10;
  c.ph = 6.2;
  c.soilType = 4;
  SiteSpec s;
  s.wmu = "SI";
  s.aquifer = 13;
  ModelInput in = kvtest::modelInput(c, s);
  in.realizations = 400;
  ASSERT_TRUE(in.phStat.present);
  ModelInput fixedPh = in;
  fixedPh.phStat.sd = 0;
  ModelInput alkaline = in;
  alkaline.ph = 7.5;
  const auto spread = percentiles(in), fixed = percentiles(fixedPh), higher = percentiles(alkaline);
  EXPECT_GT(spread[0], fixed[0] * 1.05);
  EXPECT_LT(higher[0], spread[0] * 0.95);
  const RunResult detail = run(in, 42);
  std::set<double> kds;
  for (const auto& r : detail.realizations) kds.insert(r.derived.satKd);
  EXPECT_GT(kds.size(), 100u);
  ModelInput user = in;
  user.unsatKd = user.satKd = {Mode::Constant, 3.0};
  for (const auto& r : run(user, 42).realizations) ASSERT_EQ(r.derived.satKd, 3.0);
  // Mercury and silver change faster with pH than the generic cation slope.
  for (int metal : {11, 15}) EXPECT_GT(metalKd(metal, 6.8) / metalKd(metal, 5.8), std::pow(10.0, 0.4)) << metal;
}

TEST(KruvaskPhysics, PartitionAndDecayFromConstituentProperties) {
  ChemSpec c = organic("LF");
  c.ka = 1e3;
  c.kn = 0.1;
  c.kb = 1e5;
  c.ph = 7;
  SiteSpec s = fixedSite("LF");
  s.temperature = 25;
  ModelInput in = kvtest::modelInput(c, s);
  EXPECT_NEAR(hydrolysisRate(in), 1e3 * 1e-7 + 0.1 + 1e5 * 1e-7, 1e-12);
  in.temperature = 10;
  EXPECT_LT(hydrolysisRate(in), 0.1);  // colder water hydrolyses more slowly

  // Organic: Kd = Koc x the drawn foc of the drawn soil; metal: its own Kd at
  // the drawn pH; user: as given.
  const Draw d = drawRealization(in, 3, 0);
  EXPECT_NE(d.soilFoc, in.soils[d.soil].foc);  // the site file spreads it
  EXPECT_NEAR(derive(in, d).unsatKd, 80 * d.soilFoc, 1e-12);
  EXPECT_NEAR(derive(in, d).satKd, 80 * d.aquiferFoc, 1e-12);
  ChemSpec m = c;
  m.type = "M";
  m.metalId = 10;
  ModelInput metal = kvtest::modelInput(m, s);
  EXPECT_EQ(derive(metal, d).unsatKd, metalKd(10, d.ph));
  EXPECT_GT(metalKd(10, 8.0), metalKd(10, 6.0));  // lead, a cation
  EXPECT_LT(metalKd(14, 8.0), metalKd(14, 6.0));  // selenium, an oxyanion
  EXPECT_NEAR(metalKd(5, 6.8), 75, 1e-9);         // cadmium at the middle point of its relation
  EXPECT_EQ(metalKd(5, 3.0), metalKd(5, 4.9));    // held outside the relation's range
  EXPECT_EQ(derive(metal, d).decayUnsat, 0.0);
  m.kd = 3.5;  // a metal with the user's Kd is written as an organic
  ModelInput overridden = kvtest::modelInput(m, s);
  EXPECT_EQ(overridden.metalId, 0);
  EXPECT_EQ(derive(overridden, d).unsatKd, 3.5);
  EXPECT_EQ(derive(overridden, d).satKd, 3.5);

  ChemSpec limestone = c;
  limestone.aquifer = 12;
  SiteSpec karst = s;
  karst.aquifer = 12;
  EXPECT_EQ(derive(kvtest::modelInput(limestone, karst), d).satKd, 0.0);  // conduits: no sorption
}

TEST(KruvaskPhysics, InputsThatCannotBeRunAreRefused) {
  const ModelInput good = kvtest::modelInput(organic("SI"), fixedSite("SI"));
  EXPECT_NO_THROW(validate(good));
  const std::vector<std::pair<const char*, std::function<void(ModelInput&)>>> cases = {
      {"unknown metal", [](ModelInput& in) { in.metalId = 99; }},
      {"organic without Koc", [](ModelInput& in) { in.hasKoc = false; }},
      {"negative leachate", [](ModelInput& in) { in.leachate = -1; }},
      {"no area", [](ModelInput& in) { in.area = 0; }},
      {"no active life", [](ModelInput& in) { in.activeLife = 0; }},
      {"user standard without duration", [](ModelInput& in) { in.lastMeasure = 3; }},
      {"negative user Kd", [](ModelInput& in) { in.satKd = {Mode::Constant, -1}; }},
      {"missing value without statistic",
       [](ModelInput& in) {
         in.aquiferRecords[0].v[2] = kMissing;
         in.aquiferStats[2].present = false;
       }},
  };
  for (const auto& [what, change] : cases) {
    ModelInput in = good;
    change(in);
    EXPECT_THROW(validate(in), std::invalid_argument) << what;
  }
  ModelInput needsSlot = kvtest::modelInput(organic("LF"), fixedSite("LF"));
  needsSlot.infiltrationSlots[0] = -1;  // the writer's mark for a rate it did not have
  EXPECT_THROW(validate(needsSlot), std::invalid_argument);
}

TEST(KruvaskPhysics, SurfaceImpoundmentInfiltrationFromItsDepths) {
  // In contact with the water table the rate follows the impoundment
  // calculation of the infiltration page (sludge 1 m, ponding 2 m, base 3.5 m,
  // water table 3 m): no liner 0.60261 m/yr, clay liner 0.103017 m/yr.
  SiteSpec s = fixedSite("SI");
  s.sludge = 1;
  s.ponding = 2;
  s.baseDepth = 3.5;
  s.surfaceWater = 0;  // no mound limit
  s.userAquifer = std::array<std::optional<double>, 4>{300.0, 3.0, 0.005, 20.0};
  for (const auto& [liner, expected] : {std::pair{"NL", 0.60261}, std::pair{"CL", 0.103017}}) {
    ChemSpec c = organic("SI", liner);
    const ModelInput in = kvtest::modelInput(c, s);
    EXPECT_NEAR(derive(in, drawRealization(in, 1, 0)).infiltration, expected, 1e-4) << liner;
  }
  EXPECT_NEAR(sludgeConductivity(1.0 / 2 + 2, 0.5, 0.5), 0.12052, 1e-4);
}

TEST(KruvaskPhysics, PeakMovingAverageIsFoundBetweenGridPoints) {
  // Against a dense scan of the moving average, on series of several shapes,
  // windows shorter and longer than a step, ending before or at the horizon.
  const std::vector<std::vector<double>> shapes = {
      {0, 0, 1, 0.2, 0.9, 0, 0, 0}, {0, 3, 3, 3, 3, 3, 3, 3}, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 0, 0, 5, 0, 0, 0, 0}};
  for (const auto& shape : shapes) {
    for (double window : {0.3, 1.0, 2.5, 7.0}) {
      for (double horizon : {8.0 * 1.5, 100.0}) {
        Series s;
        s.dt = 1.5;
        s.conc = shape;
        const double exact = peakMovingAverage(s, window, horizon);
        // Dense scan: the average of the series (zero beyond its end) over [t - w, t].
        const double end = 7 * 1.5, last = horizon <= end + 1e-9 ? end : std::min(horizon, end + window);
        auto conc = [&](double t) {
          if (t < 0 || t > end) return 0.0;
          const int i = std::min(6, static_cast<int>(t / 1.5));
          return shape[i] + (shape[i + 1] - shape[i]) * (t / 1.5 - i);
        };
        double scan = 0;
        for (int k = 0; k <= 20000; ++k) {
          const double t = window + (last - window) * k / 20000.0;
          double sum = 0;
          for (int q = 0; q < 400; ++q) sum += conc(t - window + window * (q + 0.5) / 400);
          scan = std::max(scan, sum / 400);
        }
        EXPECT_NEAR(exact, scan, 2e-3 * std::max(1.0, scan)) << window << " " << horizon;
        EXPECT_GE(exact, scan * (1 - 2e-3));  // the scan cannot beat the exact peak beyond its own error
      }
    }
  }
}

TEST(KruvaskPhysics, WindowsFarBelowAStepKeepTheirDigits) {
  // A window far below a step averages the one or two segments it covers: the
  // series' value there, not a difference of the running integral (which
  // lost every digit of a window of 1E-15 yr and gave more than the peak at
  // 1E-9 yr). Exact on a flat series of 256 steps, and on a land
  // application unit's realizations within 1E-4 of a 1E-6 yr window and never
  // above the series' peak.
  Series flat;
  flat.dt = 40;
  flat.conc.assign(257, 0.75);
  flat.conc[0] = 0;
  for (double window : {1e-15, 1e-9, 1e-6, 0.1}) EXPECT_NEAR(peakMovingAverage(flat, window, 1e4), 0.75, 1e-15) << window;

  ChemSpec c = organic("LAU");
  c.leachate = 1;
  ModelInput in = kvtest::modelInput(c, fixedSite("LAU"));
  in.realizations = 64;
  in.durations = {1e-15, 1e-9, 1e-6};  // the fourth measure, without a user's standard, is the peak itself
  const RunResult result = run(in, 7);
  for (const RealizationResult& r : result.realizations) {
    const auto& m = r.measures;
    SCOPED_TRACE(m[0]);
    ASSERT_GT(m[3], 1e-12);
    EXPECT_LE(m[1], m[3]);
    EXPECT_LE(m[0], m[3]);
    EXPECT_NEAR(m[1] / m[2], 1, 1e-4);
    EXPECT_NEAR(m[0] / m[2], 1, 1e-4);
  }
}

TEST(KruvaskPhysics, TheSlowRisePeakIsFoundExactlyUnderAShortWindow) {
  // A rise of 2^-33 a step to a peak of 1 at step 200, then a fall to 0 within
  // a step. Under a window of w steps the highest average lies across the peak,
  // 1 - w s1 s2 / (2 (s1 + s2)) with the slopes s1 and s2 on either side. The
  // two ends of a window far below a step on the rise round to the same value:
  // a difference of them hid that peak, and a 2^-22-step window came out 2.3E-8
  // low, below the result of a longer one. The windows all lie below a step.
  const double rise = 0x1p-33;
  Series s;
  s.dt = 1;
  s.conc.assign(257, 0.0);
  for (int i = 1; i <= 200; ++i) s.conc[i] = 1 - (200 - i) * rise;
  double longer = 0;
  for (double window : {0x1p-6, 0x1p-10, 0x1p-14, 0x1p-18, 0x1p-22, 0x1p-26, 0x1p-30}) {
    SCOPED_TRACE(window);
    const double got = peakMovingAverage(s, window, 1e4);
    EXPECT_NEAR(got, 1 - window * rise / (2 * (1 + rise)), 2e-16);
    EXPECT_GE(got, longer);
    longer = got;
  }
}

TEST(KruvaskPhysics, TheScreenAverageKeepsItsDigitsForEveryScreenLength) {
  // A well 2000 m down-gradient (vertical spread 126 m, aquifer 20 m). A short
  // screen lies within 1E-10 of the point formula at its top (a difference of
  // erf's integral divided by the screen length was 6.9E-4 off at 2E-9 m); a
  // longer one equals the point values averaged over it (Gauss-Legendre, 8
  // points, exact to rounding on a spread this wide).
  const ModelInput in = kvtest::modelInput(organic("LF"), fixedSite("LF"));
  Draw d = drawRealization(in, 1, 0);
  d.wellX = 2000;
  d.wellY = 0;
  auto factor = [&](double top, double length) {
    ModelInput screen = in;
    screen.screenTop = top;
    screen.screenLength = length;
    return derive(screen, d).verticalFactor;
  };
  const double point = factor(0.5, 0);
  ASSERT_GT(point, 0.01);
  for (double length : {1e-12, 2e-9, 1e-8}) EXPECT_NEAR(factor(0.5, length), point, 1e-10) << length;
  static constexpr double nodes[] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267, 0.9602898564975363};
  static constexpr double weights[] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};
  for (double length : {1e-6, 1e-3, 0.1, 1.0, 6.0}) {
    const double middle = 0.5 + length / 2;
    double average = 0;
    for (int k = 0; k < 4; ++k) {
      const double offset = nodes[k] * length / 2;
      average += weights[k] / 2 * (factor(middle - offset, 0) + factor(middle + offset, 0));
    }
    EXPECT_NEAR(factor(0.5, length), average, 1e-12) << length;
  }
}

TEST(KruvaskPhysics, LandfillSourceStepAverageKeepsItsDigits) {
  // The average of e^(-g t) over a step against its closed form in long
  // double, (1 - e^(-x)) / x by its series where x = g dt is small: a
  // difference of two exponentials lost about 5E-9 just above x = 1E-8.
  const double dt = 2;
  for (double x : {1e-13, 9.9e-9, 1e-8, 1.01e-8, 2e-8, 1e-6, 1e-3, 0.5, 3.0, 40.0}) {
    for (int step : {0, 1, 5}) {
      const double rate = x / dt;
      const long double lx = rate * dt;
      long double share = 0;
      if (lx < 1) {
        long double term = 1;  // (-x)^n / (n + 1)!
        for (int n = 0; std::fabs(term) > 1e-30L; ++n) {
          share += term;
          term *= -lx / (n + 2);
        }
      } else {
        share = (1 - std::exp(-lx)) / lx;
      }
      const long double expected = std::exp(-static_cast<long double>(rate * (step * dt))) * share;
      const double got = depletingStepAverage(rate, dt, step);
      EXPECT_LT(std::fabs(static_cast<long double>(got) / expected - 1), 1e-15L) << x << " step " << step;
    }
  }
}

TEST(KruvaskPhysics, TimeGridErrorAgainstARefinedRunIsSmall) {
  // The percentiles of the template run (256 steps) against a run with four times
  // finer steps, for every WMU type, an organic and a metal.
  for (const char* wmu : {"LF", "SI", "WP", "LAU"}) {
    for (const char* type : {"O", "M"}) {
      ChemSpec c = organic(wmu);
      c.type = type;
      c.metalId = 2;
      c.soilType = 4;
      c.userDuration = 70;
      SiteSpec s;
      s.wmu = wmu;
      s.soilType = 4;
      s.aquifer = 13;
      s.infiltration = {0.05, 0.15, 0.02};
      ModelInput in = kvtest::modelInput(c, s);
      in.realizations = 200;
      ModelInput fine = in;
      fine.timeSteps = 1024;
      const auto coarse = percentiles(in), refined = percentiles(fine);
      for (int m = 0; m < 4; ++m) {
        SCOPED_TRACE(std::string(wmu) + " " + type + " measure " + std::to_string(m));
        ASSERT_GT(refined[m], 0.0);
        const double error = coarse[m] / refined[m] - 1;
        // A landfill's well concentration rises within a step and then falls
        // with the slow depletion, a corner that 256 steps round off: up to
        // 2.3 % low for single realizations of a decaying organic, and the
        // percentile of 200 realizations is one of them.
        EXPECT_LT(std::fabs(error), std::string(wmu) == "LF" ? 0.03 : 0.0015);
      }
    }
  }
}
