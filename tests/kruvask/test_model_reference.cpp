// The model's last digits: its exposure measures and its screen average against
// the same mathematics worked out in quad precision (__float128, 113 bits), in
// the test itself, from the same series and inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <random>
#include <vector>

#include "model.h"

using namespace kruvask;

namespace {

__extension__ typedef __float128 Quad;

} // namespace

// The few functions of the quad-precision maths library the references use, declared
// here: its header is the GNU compiler's own, which other compilers do not find.
extern "C" {
Quad fabsq(Quad);
Quad logq(Quad);
Quad floorq(Quad);
Quad fmaxq(Quad, Quad);
Quad fminq(Quad, Quad);
Quad erfq(Quad);
Quad erfcq(Quad);
Quad expq(Quad);
Quad sqrtq(Quad);
Quad acosq(Quad);
}

namespace {

constexpr double kUlp = std::numeric_limits<double>::epsilon();

double relativeError(double got, Quad expected) {
  return static_cast<double>(fabsq((static_cast<Quad>(got) - expected) / expected));
}

// The highest average of the series (linear between its points, zero before 0
// and after its end unless it reaches the horizon) over a window of `window`
// years whose front lies between the window's length and the horizon: every
// breakpoint (the window's front or back at a point of the series) and, between
// two, the root of the concentration entering the window less the one leaving
// it, both linear there. Positions, values and integrals in quad precision.
Quad referencePeak(const Series& s, double window, double horizon) {
  const int steps = static_cast<int>(s.conc.size()) - 1;
  const double* c = s.conc.data();
  const bool reachesHorizon = steps * s.dt >= horizon * (1 - 1e-12);
  const Quad end = reachesHorizon ? static_cast<Quad>(steps) : static_cast<Quad>(horizon) / s.dt;
  const Quad w = std::min<Quad>(static_cast<Quad>(std::min(window, horizon)) / s.dt, end);
  auto segment = [&](int i, Quad x) {  // segment i's line at x (in steps)
    return static_cast<Quad>(c[i]) + (static_cast<Quad>(c[i + 1]) - c[i]) * (x - i);
  };
  // The value at x as the segment on its right (or left) side gives it.
  auto value = [&](Quad x, bool fromRight) {
    if (x < 0 || x > steps) return Quad(0);
    int i = static_cast<int>(floorq(x));
    if (!fromRight && i == x) --i;
    if (i < 0) return Quad(0);
    if (i >= steps) return reachesHorizon ? Quad(c[steps]) : Quad(0);
    return segment(i, x);
  };
  auto average = [&](Quad u) {  // over [u - w, u], by segments
    const Quad from = fmaxq(u - w, 0), to = fminq(u, steps);
    Quad sum = 0;
    for (int i = static_cast<int>(floorq(from)); i < steps && i < to; ++i) {
      const Quad a = fmaxq(from, i), b = fminq(to, i + 1);
      if (b > a) sum += (b - a) * (segment(i, a) + segment(i, b)) / 2;
    }
    return sum / w;
  };
  std::vector<Quad> points{w, end};
  for (int k = 0; k <= steps; ++k)
    for (Quad p : {Quad(k), k + w})
      if (p > w && p < end) points.push_back(p);
  std::sort(points.begin(), points.end());
  Quad best = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    best = fmaxq(best, average(points[i]));
    if (i + 1 == points.size() || !(points[i + 1] > points[i])) continue;
    const Quad a = points[i], b = points[i + 1];
    const Quad fa = value(a, true) - value(a - w, true), fb = value(b, false) - value(b - w, false);
    if (fa > 0 && fb < 0) best = fmaxq(best, average(a + (b - a) * fa / (fa - fb)));
  }
  return best;
}

// The mean of erf over [x0, x1] from erf's integral u erf(u) + e^(-u^2)/sqrt(pi):
// its difference loses log10 of the interval's inverse width of quad's 34 digits.
Quad referenceMeanErf(Quad x0, Quad x1) {
  auto integral = [](Quad u) { return u * erfq(u) + expq(-u * u) / sqrtq(acosq(-1)); };
  return (integral(x1) - integral(x0)) / (x1 - x0);
}

// The mean of erfc over [x0, x1], 0 <= x0 < x1, from erfc's integral
// e^(-u^2)/sqrt(pi) - u erfc(u), which keeps all but log10(2 u^2) of quad's
// digits however small the mean is: erf's means, near 1 there, lose them all.
Quad referenceMeanErfc(Quad x0, Quad x1) {
  auto integral = [](Quad u) { return expq(-u * u) / sqrtq(acosq(-1)) - u * erfcq(u); };
  return (integral(x0) - integral(x1)) / (x1 - x0);
}

// Half the difference of erf's means over [x0, x1] and [y0, y1] (x above y):
// with all four on one side of 0, as the difference of erfc's means.
Quad referenceHalfDifference(Quad x0, Quad x1, Quad y0, Quad y1) {
  if (y0 >= 0) return (referenceMeanErfc(y0, y1) - referenceMeanErfc(x0, x1)) / 2;
  if (x1 <= 0) return (referenceMeanErfc(-x1, -x0) - referenceMeanErfc(-y1, -y0)) / 2;
  return (referenceMeanErf(x0, x1) - referenceMeanErf(y0, y1)) / 2;
}

// The screen average of a slab's vertical spread with the aquifer's images, as
// the model's README gives it.
Quad referenceVerticalFactor(double top, double bottom, double z0, double z1, double thickness, double sigma) {
  const int images = 3 + static_cast<int>(std::ceil(2 * sigma / thickness));
  auto slab = [&](Quad p, Quad q) {
    return referenceHalfDifference((z0 - p) / sigma, (z1 - p) / sigma, (z0 - q) / sigma, (z1 - q) / sigma);
  };
  Quad sum = 0;
  for (int n = -images; n <= images; ++n) {
    const Quad shift = Quad(2) * n * thickness;
    sum += slab(top + shift, bottom + shift) + slab(-Quad(bottom) + shift, -Quad(top) + shift);
  }
  return sum;
}

}  // namespace

TEST(KruvaskReference, TheSteepRisePeakUnderAShortWindowIsFound) {
  // A rise to the peak within one step, then a slow fall. Under a window below
  // a step the highest average lies across the peak; where the window's back
  // at the peak's grid point k, k + w, rounded below k + w, the part before k
  // times the steep rise outweighed the fall, the peak was passed over and the
  // result came out up to 1E-9 low, and a longer window beat a shorter one.
  // Peaks at several grid points, falls of 1E-3 to 1E-12 a step, windows from
  // 1E-15 to 0.5 steps; within a few units in the last place of the reference,
  // and never above a shorter window's result.
  for (int peak : {3, 25, 200, 255}) {
    for (double fall : {1e-3, 1e-6, 1e-9, 1e-12}) {
      Series s;
      s.dt = 1;
      s.conc.assign(257, 0.0);
      for (int i = peak; i <= 256; ++i) s.conc[i] = 0.75 - (i - peak) * fall;
      double shorter = 1;
      for (double window = 1e-15; window < 0.5; window *= 1.37) {
        SCOPED_TRACE(testing::Message() << "peak " << peak << ", fall " << fall << ", window " << window);
        const double got = peakMovingAverage(s, window, 1e4);
        EXPECT_LE(relativeError(got, referencePeak(s, window, 1e4)), 4 * kUlp);
        EXPECT_LE(got, shorter);
        shorter = got;
      }
    }
  }
}

TEST(KruvaskReference, AWindowAtOrAboveTheHorizonAveragesTheWholeSeries) {
  // 838 steps up to a horizon of 620.73732 yr: the horizon over the step,
  // 838.0000000000001, rounds above the number of steps, and a window as long
  // as the horizon found no room in the series and gave 0. A window at or
  // above the horizon averages the whole series.
  const double horizon = 620.73732;
  Series s;
  s.dt = horizon / 838;
  ASSERT_GT(horizon / s.dt, 838.0);
  s.conc.resize(839);
  for (int i = 0; i <= 838; ++i) s.conc[i] = 9.5e-14 * std::exp(-0.5 * std::pow((i - 300) / 60.0, 2));
  for (double window : {horizon, horizon * (1 - 1e-16), horizon * 1.5, 10000.0}) {
    SCOPED_TRACE(window);
    const double got = peakMovingAverage(s, window, horizon);
    EXPECT_LE(relativeError(got, referencePeak(s, horizon, horizon)), 8 * kUlp);
  }
  // Just below the horizon the window still moves; its best place is found.
  const double got = peakMovingAverage(s, horizon * 0.999, horizon);
  EXPECT_LE(relativeError(got, referencePeak(s, horizon * 0.999, horizon)), 16 * kUlp);
}

TEST(KruvaskReference, TheScreenAverageOfALongerScreenHoldsItsLastDigits) {
  // A plume 1.3 m below the water table and 5 m thick in an aquifer of 40 m,
  // wells at 150 m to 5 km (vertical spread 2 sqrt(alpha_z x) of 9.5 to 316
  // m), screens from the water table from a hundredth of the spread to five
  // times it (cut at the aquifer's bottom). A screen longer than a hundredth
  // of the spread took a difference of erf's integral and lost log10 of the
  // spread over the screen in digits (a 6 m screen at 2 km was 2.5E-14 off),
  // and the far images' means near 1 lost theirs to each other.
  const double top = 1.3, bottom = 6.3, thickness = 40;
  for (double distance : {150.0, 500.0, 2000.0, 5000.0}) {
    const double sigma = 2 * std::sqrt(0.001 * distance * distance);
    for (double share : {0.01, 0.0101, 0.02, 0.05, 0.1, 0.3, 0.6, 0.99, 1.0, 1.01, 2.0, 5.0}) {
      const double screen = std::min(share * sigma, thickness);
      SCOPED_TRACE(testing::Message() << "well " << distance << " m, screen " << screen << " m");
      const double got = verticalFactor(top, bottom, 0, screen, thickness, sigma);
      EXPECT_LE(relativeError(got, referenceVerticalFactor(top, bottom, 0, screen, thickness, sigma)), 8 * kUlp);
    }
  }
}

TEST(KruvaskReference, TheScreenAverageFarFromTheSlabKeepsItsDigitsDownToTheSmallestNumbers) {
  // A slab far below the screen (a plume pushed down by recharge beneath a
  // well screened from the water table) or far above it, a spread that leaves
  // from 1E-6 down to 1E-300 of it at the screen, screens from a thousandth of
  // the spread to ten times it. Twelve terms of the series about the screen's
  // middle left out more and more of a mean far out (8.6E-5 of it at 9.5E-63,
  // half at 1E-300). The mean itself now keeps its last places; the rounding
  // of the arguments (z - p) / sigma, a few units in the last place of each,
  // moves e^(-x^2) by 2 x^2 times as much, x^2 about ln(1/F): the bound.
  struct Layout {
    double thickness, top, bottom, screenTop;
  };
  for (const Layout& layout : {Layout{100, 60, 65, 0}, Layout{300, 150, 170, 0}, Layout{100, 0, 5, 60}}) {
    const bool above = layout.screenTop < layout.top;
    const double gap = above ? layout.top - layout.screenTop : layout.screenTop - layout.bottom;
    for (double share : {1e-3, 1e-2, 0.1, 0.5, 0.99, 1.0, 2.0, 10.0}) {
      for (double distance = 3.5; distance <= 26.5; distance *= 1.025) {  // the gap in spreads
        const double sigma = gap / distance;
        const double room = above ? layout.top - layout.screenTop : layout.thickness - layout.screenTop;
        const double screenBottom = layout.screenTop + std::min(share * sigma, room);
        const Quad expected = referenceVerticalFactor(layout.top, layout.bottom, layout.screenTop, screenBottom,
                                                      layout.thickness, sigma);
        if (!(expected >= Quad(1e-300) && expected <= Quad(1e-6))) continue;
        SCOPED_TRACE(testing::Message() << "aquifer " << layout.thickness << " m, slab " << layout.top << "-"
                                        << layout.bottom << " m, screen " << layout.screenTop << "-" << screenBottom
                                        << " m, spread " << sigma << " m, F " << static_cast<double>(expected));
        const double got =
            verticalFactor(layout.top, layout.bottom, layout.screenTop, screenBottom, layout.thickness, sigma);
        const double bound = (32 + 3 * static_cast<double>(logq(1 / expected))) * kUlp;
        EXPECT_LE(relativeError(got, expected), bound);
      }
    }
  }
}

namespace {

// Uniform draws on [0, 1) from the 64-bit Mersenne Twister, whose sequence the standard
// fixes: the same cases on every machine (the standard library's distributions are not).
class Draws {
 public:
  explicit Draws(std::uint64_t seed) : engine_(seed) {}
  double uniform(double from, double to) { return from + (to - from) * static_cast<double>(engine_() >> 11) * 0x1p-53; }
  double logUniform(double from, double to) { return std::exp(uniform(std::log(from), std::log(to))); }
  bool coin() { return (engine_() >> 63) != 0; }

 private:
  std::mt19937_64 engine_;
};

// The number of random cases of each sweep: ZELK_KRUVASK_SWEEP_CASES, else `fallback`.
int sweepCases(int fallback) {
  const char* given = std::getenv("ZELK_KRUVASK_SWEEP_CASES");
  return given && std::atoi(given) > 0 ? std::atoi(given) : fallback;
}

struct SweepCase {
  double thickness, top, bottom, screenTop, screenBottom, sigma;
};

// The README's bound far from the slab, in units in the last place: 32 + 3 ln(1/F), times
// 2.5, or a quarter of the spread over the slab's thickness where that is more (a thin slab
// under a wide spread: each image's share is the difference of two close means).
double farBoundUlps(const SweepCase& c, Quad f) {
  return (32 + 3 * static_cast<double>(logq(1 / f))) * std::max(2.5, c.sigma / (4 * (c.bottom - c.top)));
}

// The largest relative error of the screen average over a sweep's cases, and the case;
// cases whose reference lies outside [least, greatest] are drawn again.
struct SweepResult {
  double largest = 0;
  double largestUlpsOverBound = 0;  // the error over 32 + 3 ln(1/F) units
  double largestShareOfFarBound = 0;  // the error over farBoundUlps
  SweepCase worst{}, worstOverBound{}, worstShareOfFarBound{};
  double worstF = 0;
  int cases = 0;
};

template <typename Draw>
SweepResult sweep(int cases, std::uint64_t seed, double least, double greatest, Draw draw) {
  Draws draws(seed);
  SweepResult result;
  for (int tries = 0; result.cases < cases && tries < 100 * cases; ++tries) {
    const SweepCase c = draw(draws);
    const Quad expected = referenceVerticalFactor(c.top, c.bottom, c.screenTop, c.screenBottom, c.thickness, c.sigma);
    if (!(expected >= Quad(least) && expected <= Quad(greatest))) continue;
    ++result.cases;
    const double got = verticalFactor(c.top, c.bottom, c.screenTop, c.screenBottom, c.thickness, c.sigma);
    const double error = relativeError(got, expected);
    const double overBound = error / ((32 + 3 * static_cast<double>(logq(1 / expected))) * kUlp);
    if (overBound > result.largestUlpsOverBound) {
      result.largestUlpsOverBound = overBound;
      result.worstOverBound = c;
    }
    const double shareOfFarBound = error / (farBoundUlps(c, expected) * kUlp);
    if (shareOfFarBound > result.largestShareOfFarBound) {
      result.largestShareOfFarBound = shareOfFarBound;
      result.worstShareOfFarBound = c;
    }
    if (error > result.largest) {
      result.largest = error;
      result.worst = c;
      result.worstF = static_cast<double>(expected);
    }
  }
  return result;
}

std::ostream& operator<<(std::ostream& out, const SweepCase& c) {
  return out << "aquifer " << c.thickness << " m, slab " << c.top << "-" << c.bottom << " m, screen " << c.screenTop
             << "-" << c.screenBottom << " m, spread " << c.sigma << " m";
}

std::ostream& operator<<(std::ostream& out, const SweepResult& r) {
  return out << r.cases << " cases, largest relative error " << r.largest << " (" << r.largest / kUlp
             << " units) at " << r.worst << ", F " << r.worstF << "; largest error over 32 + 3 ln(1/F) units "
             << r.largestUlpsOverBound << " at " << r.worstOverBound << "; largest share of the bound far from the slab "
             << r.largestShareOfFarBound << " at " << r.worstShareOfFarBound;
}

// The spread of a well x m away, 2 sqrt(0.001) x; the README's sweeps take wells at 20 m to 20 km.
constexpr double kSpreadPerMetre = 0.063245553203367587;

// A slab from 0 to 3 m below the water table in an aquifer of 10 to 300 m, a well at 20 m to
// 20 km (a spread up to 20 times the aquifer), a screen from the water table of `shortest` to
// `longest` spreads, cut at the aquifer's bottom.
SweepCase nearCase(Draws& d, double thinnest, double thickest, double shortest, double longest) {
  SweepCase c{};
  c.thickness = d.logUniform(10, 300);
  c.top = d.uniform(0, 3);
  c.bottom = std::min(c.top + d.uniform(thinnest, thickest), c.thickness);
  c.sigma = std::min(kSpreadPerMetre * d.logUniform(20, 20000), 20 * c.thickness);
  c.screenTop = 0;
  c.screenBottom = std::min(d.logUniform(shortest, longest) * c.sigma, c.thickness);
  return c;
}

}  // namespace

// The README's accuracy list over random cases of its ranges (fixed seeds, so the same cases
// on every machine; ZELK_KRUVASK_SWEEP_CASES sets the number of each sweep, as the README's
// measurements took them, and the test prints the largest error and its case).
TEST(KruvaskReference, RandomSweepOfTheWiderGridHoldsTheReadmesBound) {
  const SweepResult wide = sweep(sweepCases(2000), 1, 1e-6, 1, [](Draws& d) { return nearCase(d, 1, 20, 1e-3, 20); });
  std::cout << "wider grid: " << wide << std::endl;
  EXPECT_LE(wide.largest, 1e-13);
}

TEST(KruvaskReference, RandomSweepOfThinnerSlabsHoldsTheReadmesBound) {
  const SweepResult thin = sweep(sweepCases(2000), 2, 1e-6, 1, [](Draws& d) { return nearCase(d, 0.2, 1, 1, 20); });
  std::cout << "thinner slabs: " << thin << std::endl;
  EXPECT_LE(thin.largest, 5e-13);
}

namespace {

// The cases far from the slab: a slab of `thinnest` to `thickest` m, `nearest` to `farthest` m
// below or above the screen's top (or only below it), as many spreads from it as leave 1E-6
// down to 1E-300 of it at the screen, a screen of a thousandth of the spread to ten times it,
// an aquifer up to 300 m.
struct FarRange {
  double thinnest = 1, thickest = 20, nearest = 10, farthest = 150;
  double fewestSpreads = 3.5, mostSpreads = 26.5;
  bool onlyBelow = false;
};

SweepCase farCase(Draws& d, const FarRange& range) {
  SweepCase c{};
  const double gap = d.uniform(range.nearest, range.farthest), slab = d.uniform(range.thinnest, range.thickest);
  c.sigma = gap / d.uniform(range.fewestSpreads, range.mostSpreads);
  const double share = d.logUniform(1e-3, 10);
  if (d.coin() || range.onlyBelow) {  // the slab below the screen
    c.screenTop = 0;
    c.top = gap;
    c.bottom = gap + slab;
    c.thickness = d.uniform(c.bottom, 300);
    c.screenBottom = std::min(share * c.sigma, c.top);
  } else {  // above it
    c.top = d.uniform(0, 3);
    c.bottom = c.top + slab;
    c.screenTop = c.bottom + gap;
    c.thickness = d.uniform(c.screenTop + 1, 300);
    c.screenBottom = c.screenTop + std::min(share * c.sigma, c.thickness - c.screenTop);
  }
  return c;
}

}  // namespace

TEST(KruvaskReference, RandomSweepFarFromTheSlabHoldsTheReadmesBound) {
  const SweepResult far =
      sweep(sweepCases(2000), 3, 1e-300, 1e-6, [](Draws& d) { return farCase(d, FarRange{}); });
  std::cout << "far from the slab: " << far << std::endl;
  EXPECT_LE(far.largest, 2.5e-13);
  EXPECT_LE(far.largestShareOfFarBound, 1.0);
}

TEST(KruvaskReference, RandomSweepOfThinSlabsFarFromTheScreenHoldsTheReadmesBound) {
  // The far sweep's corner: slabs of 1 to 1.2 m, 100 to 150 m below the screen's top, 3.5
  // to 6 spreads from it, where the spreads are widest for their slabs. 2.5 (32 + 3 ln(1/F))
  // units held over the far sweep's cases and failed here: 244 units at a 1.02 m slab 101 m
  // below a 30 m screen under a spread of 24 m, where 189 were allowed.
  const SweepResult thin = sweep(sweepCases(10000), 5, 1e-300, 1e-6, [](Draws& d) {
    return farCase(d, FarRange{1, 1.2, 100, 150, 3.5, 6, true});
  });
  std::cout << "thin slabs far from the screen: " << thin << std::endl;
  EXPECT_LE(thin.largest, 2.5e-13);
  EXPECT_LE(thin.largestShareOfFarBound, 1.0);
}

TEST(KruvaskReference, RandomSweepOfALongerScreenHoldsTheReadmesBound) {
  // The layout of TheScreenAverageOfALongerScreenHoldsItsLastDigits (a 5 m slab 1.3 m down
  // in a 40 m aquifer) at random wells of 150 m to 5 km and screens of a hundredth of the
  // spread to five times it, cut at the aquifer's bottom: most of the longer screens span the
  // aquifer, where the rounding of the many images' shares adds up.
  const SweepResult longer = sweep(sweepCases(2000), 4, 0, 1, [](Draws& d) {
    SweepCase c{40, 1.3, 6.3, 0, 0, 0};
    c.sigma = kSpreadPerMetre * d.logUniform(150, 5000);
    c.screenBottom = std::min(d.logUniform(0.01, 5) * c.sigma, c.thickness);
    return c;
  });
  std::cout << "a longer screen: " << longer << std::endl;
  EXPECT_LE(longer.largest, 24 * kUlp);
}
