// Physics of KRUVASK_V2: source, unsaturated zone, saturated zone, exposure
// measures and the Monte Carlo around them. README.md gives the equations.
#include "model.h"

#include "erfcx_table.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

// A function made for each vector unit that an x86-64 processor may have, the
// one it has chosen when the program starts.
#if defined(__x86_64__) && defined(__ELF__)
#define VECTOR_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define VECTOR_CLONES
#endif

namespace kruvask {
namespace {

constexpr double kSecondsPerYear = 3.1536e7;
constexpr double kSolidDensity = 2.65;  // kg/L, mineral grains
constexpr double kMinDistance = 0.1;    // m, closest well position used
constexpr double kMinSludge = 0.001;    // m

// --- Random numbers: xoshiro256** seeded through splitmix64, our own so that
// a run gives the same numbers with every standard library.
std::uint64_t splitmix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

class Rng {
 public:
  explicit Rng(std::uint64_t seed) {
    for (auto& w : s_) w = splitmix(seed);
  }
  double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }  // [0, 1)

 private:
  static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  std::uint64_t next() {
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
  }
  std::array<std::uint64_t, 4> s_{};
};

// The standard normal quantile of p in (0, 1) (Acklam's rational
// approximation, relative error below 1.2e-9); p = 0 is taken just above 0.
double normalQuantile(double p) {
  static constexpr double a[] = {-3.969683028665376e+01, 2.209460984245205e+02, -2.759285104469687e+02,
                                 1.383577518672690e+02,  -3.066479806614716e+01, 2.506628277459239e+00};
  static constexpr double b[] = {-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
                                 6.680131188771972e+01,  -1.328068155288572e+01};
  static constexpr double c[] = {-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
                                 -2.549732539343734e+00, 4.374664141464968e+00,  2.938163982698783e+00};
  static constexpr double d[] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                                 3.754408661907416e+00};
  p = std::clamp(p, 1e-300, 1 - 1e-16);
  if (p < 0.02425) {
    const double q = std::sqrt(-2 * std::log(p));
    return (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
           ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
  }
  if (p > 1 - 0.02425) return -normalQuantile(1 - p);
  const double q = p - 0.5, r = q * q;
  return (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
         (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
}

int pickWeighted(const std::array<double, 3>& w, double u) {
  const double total = w[0] + w[1] + w[2];
  if (!(total > 0)) return std::min(2, static_cast<int>(u * 3));
  double acc = 0;
  for (int i = 0; i < 3; ++i) {
    acc += w[i] / total;
    if (u < acc) return i;
  }
  return 2;
}

// e^-s for 0 <= s <= 1000 (0 beyond 745), to a few units in the last place,
// in arithmetic alone so that a loop of them runs on the vector unit:
// e^-s = 2^n e^r, |r| <= ln2 / 2, with e^r from its Taylor series (the first
// term left out below 5e-18) and 2^n made in two halves, each a normal number,
// so that a result below the smallest normal number is rounded once.
inline double expNegative(double s) {
  constexpr double kShifter = 0x1.8p52;  // adding it rounds to an integer, held in the low bits
  constexpr double kLog2e = 1.4426950408889634, kLn2High = 0x1.62e42fee00000p-1, kLn2Low = 0x1.a39ef35793c76p-33;
  const double y = -s;
  const double shifted = y * kLog2e + kShifter;
  const double n = shifted - kShifter;
  const double r = (y - n * kLn2High) - n * kLn2Low;  // n ln2 high is exact
  constexpr double c[] = {1.0,           1.0,            1.0 / 2,         1.0 / 6,         1.0 / 24,
                          1.0 / 120,     1.0 / 720,      1.0 / 5040,      1.0 / 40320,     1.0 / 362880,
                          1.0 / 3628800, 1.0 / 39916800, 1.0 / 479001600, 1.0 / 6227020800};
  const double r2 = r * r, r4 = r2 * r2, r8 = r4 * r4;
  const double p = ((c[0] + c[1] * r) + r2 * (c[2] + c[3] * r)) + r4 * ((c[4] + c[5] * r) + r2 * (c[6] + c[7] * r)) +
                   r8 * (((c[8] + c[9] * r) + r2 * (c[10] + c[11] * r)) + r4 * (c[12] + c[13] * r));
  auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  const std::uint64_t all = bits(shifted) - bits(kShifter), half = bits(n * 0.5 + kShifter) - bits(kShifter);
  const double first = std::bit_cast<double>((half + 1023) << 52);
  const double second = std::bit_cast<double>((all - half + 1023) << 52);
  return p * first * second;
}

// exp(-x^2), x^2 split exactly into its rounded value and the rest so that
// a large x loses no digits to the rounding of its square.
inline double gaussian(double x) {
  const double square = x * x;
  const double c = 134217729.0 * x;  // 2^27 + 1: splits x into two halves of 26 bits
  const double high = c - (c - x), low = x - high;
  const double rest = ((high * high - square) + 2 * high * low) + low * low;
  return expNegative(square) * (1 - rest);
}

// Without exp or erfc (a step response needs two per time): below 50 from the
// polynomials of erfcx_table.h, above from a continued fraction, far above
// from its first term.
inline double erfcxOf(double x) {
  namespace table = erfcx_table;
  if (x < 50) {
    const double y = table::kScale / (table::kShift + x);
    const int j = std::min(static_cast<int>(y), table::kLast);
    const double t = 2 * (y - j) - 1;
    const double* c = table::kCoefficients[j - table::kFirst];
    static_assert(table::kDegree == 6);
    const double t2 = t * t;  // in pairs, a shorter chain than Horner's
    return (c[0] + c[1] * t) + t2 * ((c[2] + c[3] * t) + t2 * ((c[4] + c[5] * t) + t2 * c[6]));
  }
  if (x < 5e7) {
    const double x2 = x * x;
    return std::numbers::inv_sqrtpi * (x2 * (x2 + 4.5) + 2) / (x * (x2 * (x2 + 5) + 3.75));
  }
  return std::numbers::inv_sqrtpi / x;
}

// Integral of erfc from x on, for x >= 0: exp(-x^2) / sqrt(pi) - x erfc(x).
// The difference loses about log10(2 x^2 + 1) digits: used below x = 3. Beyond
// x = 27.3 it lies below the smallest number.
double erfcIntegral(double x) {
  return x > 27.3 ? 0.0 : gaussian(x) * std::numbers::inv_sqrtpi - x * std::erfc(x);
}

// The integral of erfc from x on over erfc(x), for x >= 3, from its continued
// fraction 1 / (2x + 4 / (2x + 6 / (2x + ...))) (the ratios of erfc's repeated
// integrals), with as many levels as leave out less than 1e-18 of it.
double erfcIntegralRatio(double x) {
  const int levels = 4 + static_cast<int>(100 / x);
  double ratio = 0.5 / x;
  for (int n = levels; n >= 1; --n) ratio = 1 / (2 * x + 2 * (n + 1) * ratio);
  return ratio;
}

// The mean of erfc over [x0, x1], x0 >= 3, from erfc's integral at both ends,
// each e^(-x^2) erfcx(x) times its ratio, the common e^(-x0^2) taken out: its
// digits hold however small the mean is. The two ends differ by a factor of
// e^(-(x1 - x0)(x0 + x1)), used where that lies below e^(-5), so that their
// difference keeps its digits too.
double meanErfcFar(double x0, double x1) {
  const double d = x1 - x0;
  const double near = erfcxOf(x0) * erfcIntegralRatio(x0);
  const double far = erfcxOf(x1) * erfcIntegralRatio(x1) * expNegative(std::min(d * (x0 + x1), 1000.0));
  return gaussian(x0) * (near - far) / d;
}

// The mean of erf over [x0, x1], 0 <= x0 < x1, of width d, or with
// `complement` that of erfc, which keeps its digits where erf's mean is near 1.
// Below a width of 1 the Taylor series about the middle m, whose terms are
// erf's derivatives there, -2/sqrt(pi) e^(-m^2) H_(2k-1)(m) (d/2)^(2k) / (2k+1)!
// (Hermite polynomials, by their recurrence): a difference of erf's integral
// divided by d loses log10(1/d) digits. Far out its terms, relative to the
// mean, are those of sinh(m d) / (m d): sixteen leave out less than 1e-17 of
// it up to m d = 5. Beyond, and for a width of 1 or more from x0 = 3 on,
// erfc's mean comes from meanErfcFar; below x0 = 3 a width of 1 or more takes
// the difference of erfc's integral. m is the rounded middle: the series takes
// the shift to the true one (below half a unit in m's last place) with the
// mean's derivative, since a mean far out changes by 2 m of itself per unit
// of m (1E-13 of it at m = 26).
double meanErfAbove0(double x0, double x1, bool complement = false) {
  if (x0 > 27.3) return complement ? 0.0 : 1.0;  // erfc's mean below the smallest number
  const double d = x1 - x0;
  const double sum2 = x0 + x1, m = 0.5 * sum2;
  if (d >= 1 ? x0 >= 3 : m * d > 5) {
    const double mean = meanErfcFar(x0, x1);
    return complement ? mean : 1 - mean;
  }
  if (d >= 1) {
    const double mean = (erfcIntegral(x0) - erfcIntegral(x1)) / d;
    return complement ? mean : 1 - mean;
  }
  const double back = sum2 - x0, shift = 0.5 * ((x0 - (sum2 - back)) + (x1 - back));  // true middle - m
  constexpr auto kSteps = [] {  // 1 / ((2k) (2k + 1))
    std::array<double, 17> steps{};
    for (int k = 2; k <= 16; ++k) steps[k] = 1.0 / ((2 * k) * (2 * k + 1));
    return steps;
  }();
  const double quarter = 0.25 * d * d;
  double even = 1, odd = 2 * m;  // H_0 and H_1, then H_(2k-2) and H_(2k-1)
  double factor = quarter / 6, sum = odd * factor;
  double slope = 1;  // the mean's derivative in m over -2/sqrt(pi) e^(-m^2): H_(2k) (d/2)^(2k) / (2k+1)!
  for (int k = 2; k <= 16; ++k) {
    even = 2 * m * odd - (4 * k - 6) * even;
    slope += even * factor;
    odd = 2 * m * even - (4 * k - 4) * odd;
    factor *= quarter * kSteps[k];
    sum += odd * factor;
  }
  const double rest = 2 * std::numbers::inv_sqrtpi * gaussian(m) * (sum - shift * slope);
  return complement ? std::erfc(m) + rest : std::erf(m) - rest;
}

// The mean of erf over [x0, x1], x0 < x1 (a point: erf there). erf is odd: an
// interval below 0 is the negative of its mirror, and one across 0 keeps only
// the part beyond the mirror of its shorter side, so that each mean comes from
// an interval on one side of 0 and keeps its digits however near 0 it is.
double meanErf(double x0, double x1) {
  if (!(x1 > x0)) return std::erf(x0);
  if (x0 >= 0) return meanErfAbove0(x0, x1);
  if (x1 <= 0) return -meanErfAbove0(-x1, -x0);
  const double rest = x1 + x0;  // the part beyond the mirror, signed
  if (rest == 0) return 0.0;
  return rest * meanErfAbove0(std::min(-x0, x1), std::max(-x0, x1)) / (x1 - x0);
}

// Half the difference of erf's means over [x0, x1] and over [y0, y1], x0 >= y0
// and x1 >= y1: where all four lie on one side of 0, the difference of erfc's
// means, not of two means near 1 or -1.
double halfMeanErfDifference(double x0, double x1, double y0, double y1) {
  if (!(x1 > x0)) {  // a point
    if (y0 >= 0) return 0.5 * (std::erfc(y0) - std::erfc(x0));
    if (x0 <= 0) return 0.5 * (std::erfc(-x0) - std::erfc(-y0));
    return 0.5 * (std::erf(x0) - std::erf(y0));
  }
  if (y0 >= 0) return 0.5 * (meanErfAbove0(y0, y1, true) - meanErfAbove0(x0, x1, true));
  if (x1 <= 0) return 0.5 * (meanErfAbove0(-x1, -x0, true) - meanErfAbove0(-y1, -y0, true));
  return 0.5 * (meanErf(x0, x1) - meanErf(y0, y1));
}

bool isMetal(const ModelInput& in) { return in.metalId > 0; }

// The user's value holds in every draw; otherwise from the draw's pH and
// organic carbon.
double kdOf(const ModelInput& in, const Partition& p, double foc, double ph) {
  if (p.mode == Mode::Constant) return p.value;
  if (isMetal(in)) return metalKd(in.metalId, ph);
  return in.hasKoc ? in.koc * foc : 0.0;
}

double decayOf(const ModelInput& in, const Partition& p, double ph) {
  if (p.mode == Mode::Constant) return p.value;
  return in.hydrolysis ? hydrolysisRate(in, ph) : 0.0;
}

// A draw of a normal or log-normal statistic, kept within its bounds widened
// to the centre (a site's own value may lie outside the environment's range).
double drawAround(double centre, const SpreadStat& s, double z, bool logNormal) {
  if (!s.present || !(s.sd > 0)) return centre;
  const double v = logNormal ? centre * std::pow(10.0, s.sd * z) : centre + s.sd * z;
  return std::clamp(v, std::min(s.min, centre), std::max(s.max, centre));
}

// out[i] = sum over j < i of a[j] b[i - j], for i = 1..K (b has K + 1 values,
// a at least K). Where b has settled to its last value (the step response
// long after its front) the terms are that value times a running sum of a;
// the others are walked forwards in both runs (b reversed into `reversed`)
// with eight partial sums, which the processor overlaps, leaving out the zeros
// before the first and after the last non-zero value of a and those at the
// start of b. Made for the vector units the processor has; the sums are the
// same on each (no fused multiply-add: see CMakeLists.txt).
VECTOR_CLONES void convolve(const double* a, const std::vector<double>& b, std::vector<double>& reversed,
                            double* out) {
  const int k = static_cast<int>(b.size()) - 1;
  int flat = k;  // b[flat..k] are all b[k]
  while (flat > 1 && b[flat - 1] == b[k]) --flat;
  int bFirst = 0;  // b[0..bFirst - 1] are all 0
  while (bFirst < flat && b[bFirst] == 0) ++bFirst;
  int aFirst = 0, aEnd = k;
  while (aFirst < aEnd && a[aFirst] == 0) ++aFirst;
  while (aEnd > aFirst && a[aEnd - 1] == 0) --aEnd;
  reversed.assign(b.rbegin(), b.rend());  // reversed[m] = b[k - m]
  out[0] = 0;
  for (int i = 1; i <= k; ++i) {
    const double* y = reversed.data() + (k - i);  // y[j] = b[i - j]
    const int last = std::min({i, aEnd, i - bFirst + 1});
    std::array<double, 8> sum{};
    int j = std::max(aFirst, i - flat + 1);
    for (; j + 8 <= last; j += 8)
      for (int q = 0; q < 8; ++q) sum[q] += a[j + q] * y[j + q];
    for (; j < last; ++j) sum[0] += a[j] * y[j];
    out[i] = ((sum[0] + sum[1]) + (sum[2] + sum[3])) + ((sum[4] + sum[5]) + (sum[6] + sum[7]));
  }
  if (b[k] == 0) return;
  double running = 0;
  for (int i = flat; i <= k; ++i) {
    running += a[i - flat];
    out[i] += b[k] * running;
  }
}

}  // namespace

// The aquifer's top and bottom reflect (images), taken from the slab itself
// outwards. With the screen and the slab in the aquifer, the images at +k and
// -k (k >= 2) lie at least (2k - 2) thicknesses from the screen and add at
// most 2 erfc((2k - 2) B / sigma), those further out less: once that is below
// 2^-60 of the sum the rest changes nothing.
double verticalFactor(double a, double b, double z0, double z1, double thickness, double sigma) {
  if (!(sigma > 0)) return (z0 >= a && z0 <= b) ? 1.0 : 0.0;
  if (sigma > 20 * thickness) return (b - a) / thickness;
  const int images = 3 + static_cast<int>(std::ceil(2 * sigma / thickness));
  auto slab = [&](double p, double q) {
    return halfMeanErfDifference((z0 - p) / sigma, (z1 - p) / sigma, (z0 - q) / sigma, (z1 - q) / sigma);
  };
  auto image = [&](int n) {
    const double shift = 2.0 * n * thickness;
    return slab(a + shift, b + shift) + slab(-b + shift, -a + shift);
  };
  double sum = image(0);
  for (int k = 1; k <= images; ++k) {
    if (k >= 2 && 2 * std::erfc((2 * k - 2) * thickness / sigma) <= 0x1p-60 * sum) break;
    sum += image(-k) + image(k);
  }
  return std::clamp(sum, 0.0, 1.0);
}

namespace {

double surfaceImpoundmentInfiltration(const ModelInput& in, const Draw& d, double linerThickness,
                                      double linerConductivity) {
  const double s = std::max(in.sludgeThickness, kMinSludge);
  const double p = std::max(in.pondingDepth, 0.0);
  const double ks = sludgeConductivity(s / 2 + p, s / 2, s / 2);
  double resistance = (s / 2) / ks;
  double lc = 0;
  if (linerThickness > 0 && linerConductivity > 0) {
    lc = linerThickness;
    resistance += linerThickness / linerConductivity;
  }
  // Height of the pond surface above the water table; with the base below the
  // water table the pressure at the bottom of the layers is hydrostatic, else
  // the layers drain freely.
  const double aboveWater = s + p + lc + (d.depthToWater - in.baseDepth);
  const double head = (in.baseDepth > d.depthToWater) ? aboveWater : s + p + lc;
  double rate = head > 0 ? head / resistance : 0.0;
  // The aquifer must carry the water away to the nearest surface-water body.
  const double length = std::sqrt(in.area);
  if (in.surfaceWaterDistance > 0 && length > 0 && aboveWater > 0) {
    const double mound = 2 * d.conductivity * d.thickness * aboveWater /
                         (in.surfaceWaterDistance * length);
    rate = std::min(rate, mound);
  }
  return std::max(rate, 0.0);
}

// The series of one realization, kept per thread between realizations, and
// the water contents worked out last: a run's realizations share few soils
// and rates, and the water content's bisection costs more than the rest of a
// realization's derived values.
struct Workspace {
  std::vector<double> source, water, stepU, stepS, change, well, reversed;
  std::vector<double> cumulative, blockMax;  // of the measures
  struct WaterContent {
    SoilProperties soil;
    double infiltration, theta;
  };
  std::array<WaterContent, 16> waterContents;
  int waterContentsUsed = 0, nextWaterContent = 0;
};
Workspace& workspace() {
  thread_local Workspace w;
  return w;
}

double knownWaterContent(const SoilProperties& soil, double infiltration) {
  Workspace& w = workspace();
  for (int i = 0; i < w.waterContentsUsed; ++i) {
    const Workspace::WaterContent& e = w.waterContents[i];
    if (e.infiltration == infiltration && e.soil.thetaR == soil.thetaR && e.soil.thetaS == soil.thetaS &&
        e.soil.n == soil.n && e.soil.ks == soil.ks)
      return e.theta;
  }
  const double theta = waterContent(soil, infiltration);
  w.waterContents[w.nextWaterContent] = {soil, infiltration, theta};
  const int size = static_cast<int>(w.waterContents.size());
  w.nextWaterContent = (w.nextWaterContent + 1) % size;
  w.waterContentsUsed = std::min(size, w.waterContentsUsed + 1);
  return theta;
}

}  // namespace

// --- Building blocks ---------------------------------------------------------

double erfcx(double x) { return x >= 0 ? erfcxOf(x) : std::numeric_limits<double>::quiet_NaN(); }

StepResponse::StepResponse(double length, double velocity, double dispersion, double retardation, double decay)
    : length_(length), dd_(dispersion / retardation) {
  if (!(length_ > 0) || !(dd_ > 0)) return;
  const double v = velocity / retardation;
  u_ = std::sqrt(v * v + 4 * decay * dd_);
  const double vMinusU = (v + u_) > 0 ? -4 * decay * dd_ / (v + u_) : 0.0;
  decayFactor_ = std::exp(vMinusU * length_ / (2 * dd_));
}

namespace {

// The step response's series (StepResponse::series) past its degenerate cases. A free
// function of the file: clang makes the clones of a member under names that its callers
// elsewhere do not find.
VECTOR_CLONES void responseSeries(double length, double dd, double u, double decayFactor, double offset,
                                  double dt, int count, double* out) {
  // With a = (L - u t) / 2 sqrt(D t) and b = (L + u t) / 2 sqrt(D t), the
  // reflected term e^((v+u)L/2D) erfc(b) is e^(-a^2) erfcx(b) times the first
  // one's factor, and erfc(a) is e^(-a^2) erfcx(a) (2 minus that of -a below
  // 0): one exp and two erfcx. Long after the front (a below -6.6) erfc(a) is
  // 2 to the last place and the reflected term lies below half a unit in it;
  // long before the front (a above 27, or t = 0) both lie below the smallest
  // normal number. In chunks, each part in a loop of its own, so that the
  // processor overlaps the independent times; made for each vector unit the
  // processor may have, which takes the times' arithmetic (they round alike).
  constexpr int kChunk = 32;
  std::array<double, kChunk> a, b, g;
  const double settled = std::clamp(decayFactor, 0.0, 1.0);
  for (int from = 0; from < count; from += kChunk) {
    const int n = std::min(kChunk, count - from);
    for (int i = 0; i < n; ++i) {
      const double t = std::max((from + i + offset) * dt, 0.0);
      const double reciprocal = 0.5 / std::sqrt(dd * t);  // of 2 sqrt(D t)
      a[i] = (length - u * t) * reciprocal;
      b[i] = (length + u * t) * reciprocal;
      g[i] = std::min(std::max(a[i], -7.0), 28.0);  // its exponential is used within -6.6 to 27
    }
    for (int i = 0; i < n; ++i) g[i] = gaussian(g[i]);
    for (int i = 0; i < n; ++i) {
      if (a[i] < -6.6) {
        out[from + i] = settled;
      } else if (!(a[i] <= 27)) {
        out[from + i] = 0.0;
      } else {
        const double sum =
            a[i] >= 0 ? g[i] * (erfcxOf(a[i]) + erfcxOf(b[i])) : 2 - g[i] * (erfcxOf(-a[i]) - erfcxOf(b[i]));
        out[from + i] = std::clamp(0.5 * decayFactor * sum, 0.0, 1.0);
      }
    }
  }
}

}  // namespace

void StepResponse::series(double offset, double dt, int count, double* out) const {
  if (!(length_ > 0) || !(dd_ > 0)) {
    for (int k = 0; k < count; ++k) out[k] = length_ > 0 || !((k + offset) * dt > 0) ? 0.0 : 1.0;
    return;
  }
  responseSeries(length_, dd_, u_, decayFactor_, offset, dt, count, out);
}

double StepResponse::operator()(double t) const {
  double out;
  series(1, t, 1, &out);
  return out;
}

Transport transport(const ModelInput& in, const Draw& d, const Derived& x) {
  const SoilProperties& soil = in.soils[d.soil];
  Transport t;
  t.unsatVelocity = x.waterContent > 0 ? x.infiltration / x.waterContent : 0.0;
  t.unsatDispersion = std::max(in.uzDispersivityMin, in.uzDispersivityFraction * x.unsatDepth) * t.unsatVelocity +
                      in.diffusivity * std::pow(x.waterContent, 10.0 / 3.0) / (soil.thetaS * soil.thetaS);
  t.satVelocity = x.darcyFlux / in.porosity;
  t.satDispersion = in.axFraction * d.wellX * t.satVelocity + in.diffusivity * std::pow(in.porosity, 4.0 / 3.0);
  t.factor = in.leachate * x.mixingFactor * x.lateralFactor * x.verticalFactor;
  return t;
}

double stepResponse(double length, double velocity, double dispersion, double retardation,
                    double decay, double t) {
  return StepResponse(length, velocity, dispersion, retardation, decay)(t);
}

double depletingStepAverage(double rate, double dt, int step) {
  // (1 - e^(-x)) / x by expm1, which keeps its digits for a small x.
  const double x = rate * dt;
  return std::exp(-rate * (step * dt)) * (x > 0 ? -std::expm1(-x) / x : 1.0);
}

double waterContent(const SoilProperties& soil, double infiltration) {
  if (!(infiltration < soil.ks)) return soil.thetaS;
  const double m = 1.0 - 1.0 / soil.n;
  auto conductivity = [&](double se) {
    const double inner = 1.0 - std::pow(1.0 - std::pow(se, 1.0 / m), m);
    return soil.ks * std::sqrt(se) * inner * inner;
  };
  double lo = 0.0, hi = 1.0;
  for (int i = 0; i < 60; ++i) {
    const double mid = 0.5 * (lo + hi);
    (conductivity(mid) < infiltration ? lo : hi) = mid;
  }
  return soil.thetaR + 0.5 * (lo + hi) * (soil.thetaS - soil.thetaR);
}

double hydrolysisRate(const ModelInput& in) { return hydrolysisRate(in, in.ph); }

double hydrolysisRate(const ModelInput& in, double ph) {
  const double h = std::pow(10.0, -ph);
  const double oh = std::pow(10.0, ph - 14.0);
  const double atReference = in.ka * h + in.kn + in.kb * oh;
  const double gas = 8.314e-3;  // kJ/mol/K
  const double factor = std::exp(in.activationEnergy / gas *
                                 (1.0 / (in.referenceTemperature + 273.15) -
                                  1.0 / (in.temperature + 273.15)));
  return std::max(0.0, atReference * factor);
}

double metalKd(int metalId, double ph) {
  // Partition coefficients (L/kg) at pH 4.9, 6.8 and 8.0, log-linear in
  // between and held outside; README.md gives their sources.
  struct Metal {
    double low, mid, high;
  };
  // Metals without a published pH relation of their own: the value at 6.8
  // with a generic change of log10 Kd per pH unit (cations sorb more as the pH
  // rises, oxyanions less).
  constexpr auto generic = [](double kd, double slope) {
    return Metal{kd * std::pow(10.0, -1.9 * slope), kd, kd * std::pow(10.0, 1.2 * slope)};
  };
  constexpr double cation = 0.4, anion = -0.2;
  static const Metal metals[] = {
      {-1, -1, -1},               // 0: none
      generic(45, anion),         // 1 antimony
      {25, 29, 31},               // 2 arsenic
      {11, 41, 52},               // 3 barium
      {23, 790, 1e5},             // 4 beryllium
      {15, 75, 4300},             // 5 cadmium
      {31, 19, 14},               // 6 chromium (total, taken as hexavalent)
      {31, 19, 14},               // 7 chromium (hexavalent)
      generic(45, cation),        // 8 cobalt
      generic(35, cation),        // 9 copper
      generic(900, cation),       // 10 lead
      {0.04, 52, 200},            // 11 mercury
      generic(20, anion),         // 12 molybdenum
      {16, 65, 1900},             // 13 nickel
      {18, 5, 2.2},               // 14 selenium
      {0.1, 8.3, 110},            // 15 silver
      {44, 71, 96},               // 16 thallium
      generic(1000, anion),       // 17 vanadium
      {16, 62, 530},              // 18 zinc
      generic(50, cation),        // 19 manganese
  };
  if (metalId <= 0 || metalId >= static_cast<int>(std::size(metals))) return -1;
  const Metal& m = metals[metalId];
  const double p = std::clamp(ph, 4.9, 8.0);
  auto between = [](double a, double b, double f) { return a * std::pow(b / a, f); };
  return p <= 6.8 ? between(m.low, m.mid, (p - 4.9) / 1.9) : between(m.mid, m.high, (p - 6.8) / 1.2);
}

double sludgeConductivity(double a, double b, double c) {
  const double g = 9.81, water = 1000.0, solids = 2650.0;
  const double h = c * 0.5;
  double sigma = (a - b - c) * water * g + b * 0.27 * solids * g + b * 0.73 * water * g +
                 0.27 * h * solids * g + 0.73 * h * water * g + (a - c) * water * g +
                 (h / c) * (a - c) * water * g;
  if (sigma <= 0.01) sigma = 0.01;
  const double k = 0.23925 / (0.5 * sigma);
  const double sigma0 = (a - b - c) * water * g + b * 0.27 * solids * g +
                        b * 0.73 * water * g + (a - c) * water * g;
  const double gg = (a - c) * (1 / c) * water * g + 14180.355;
  const double e0 = (2.7 - k * sigma0) / 119.4;
  const double e1 = (-k * gg) / 119.4;
  const double n = 1 - 1 / 0.2057;
  double p = c * n * e1;
  if (std::fabs(p) <= 1e-35) p = 1e-35;
  double q = (1 / p) * (std::pow(e0 + e1 * c, n) - std::pow(e0, n));
  if (std::fabs(q) <= 1e-35) q = 1e-35;
  return (1 / q) * kSecondsPerYear;
}

double compositeLeakage(double holesPerHectare, double holeArea, double head,
                        double clayConductivity) {
  if (!(holesPerHectare > 0 && holeArea > 0 && head > 0 && clayConductivity > 0)) return 0.0;
  const double k = clayConductivity / kSecondsPerYear;  // m/s
  const double perHole = 0.21 * std::pow(head, 0.9) * std::pow(holeArea, 0.1) * std::pow(k, 0.74);
  return holesPerHectare / 1.0e4 * perHole * kSecondsPerYear;  // m/yr
}

// --- Validation ---------------------------------------------------------------

void validate(const ModelInput& in) {
  // A refusal names the records whose values conflict, by file and line as
  // the readers noted them.
  auto need = [&in](bool ok, const char* what, std::initializer_list<std::string> records) {
    if (ok) return;
    std::string where;
    for (const std::string& record : records) {
      const auto at = in.recordLines.find(record);
      if (at != in.recordLines.end()) where += (where.empty() ? "" : " and ") + at->second;
    }
    throw std::invalid_argument(where.empty() ? std::string(what) : where + ": " + what);
  };
  need(in.realizations >= 1 && in.realizations <= 30000, "the number of realizations must lie between 1 and 30000",
       {"RC"});
  need(in.percentile > 0 && in.percentile <= 100, "the percentile must lie above 0 and at most 100", {"RC"});
  need(in.horizon > 0, "the time horizon must be positive", {"RC"});
  need(in.timeSteps >= 16 && in.timeSteps <= 4096, "the number of time steps must lie between 16 and 4096", {"RC"});
  need(std::isfinite(in.leachate) && in.leachate >= 0, "the leachate concentration must be a number of at least 0",
       {"LC"});
  need(in.area > 0, "the area of the unit must be positive", {"WU"});
  need(in.wellDistance >= 0, "the distance to the well must not be negative", {"XW"});
  need(in.porosity > 0 && in.porosity <= 1, "the aquifer porosity must lie above 0 and at most 1", {"AT"});
  for (int k = 0; k < 3; ++k) {
    const SoilProperties& s = in.soils[k];
    need(s.thetaS > s.thetaR && s.thetaR >= 0 && s.thetaS <= 1 && s.n > 1 && s.ks > 0,
         "a soil record holds impossible values", {"SP" + std::to_string(k + 1)});
  }
  if (in.wmu == Wmu::LF)
    need(in.wasteDepth > 0 && in.lsRatio > 0 && in.wasteDensity > 0,
         "a landfill needs a waste depth, a leach test liquid-to-solid ratio and a waste density", {"WU", "LS"});
  else
    need(in.activeLife > 0, "the active life of the unit must be positive", {"OL", "WU"});
  if (in.wmu == Wmu::SI)
    need(in.sludgeThickness >= 0 && in.pondingDepth >= 0, "ponding depth and sludge thickness must not be negative",
         {"WU"});
  if (in.infiltrationMode == Mode::LeakModel)
    need(in.holesMin > 0 && in.holesMax >= in.holesMin && in.holeArea > 0 && in.clayConductivity > 0,
         "the composite liner record holds impossible values", {"GM"});
  const bool derivedKd = in.unsatKd.mode != Mode::Constant || in.satKd.mode != Mode::Constant;
  if (derivedKd && in.metalId > 0)
    need(metalKd(in.metalId, in.ph) >= 0, "the metal identifier is not known to the model", {"MI"});
  if (derivedKd && in.metalId <= 0)
    need(in.hasKoc, "an organic constituent needs Koc or a partition coefficient", {"KU", "KZ"});
  const std::pair<const Partition*, const char*> partitions[] = {
      {&in.unsatKd, "KU"}, {&in.satKd, "KZ"}, {&in.unsatDecay, "LU"}, {&in.satDecay, "LZ"}};
  for (const auto& [p, record] : partitions)
    need(p->mode != Mode::Constant || (std::isfinite(p->value) && p->value >= 0),
         "partition coefficients and decay rates must not be negative", {record});
  if (in.lastMeasure >= 3)
    need(in.userDuration > 0, "a user-defined standard needs an exposure duration", {"RC", "ED"});
  // Every rate slot that a realization can pick must hold a rate.
  std::array<bool, 3> soilPossible{false, false, false};
  if (in.wmu == Wmu::SI && in.siteSoilCode >= 1 && in.siteSoilCode <= 3)
    soilPossible[in.siteSoilCode == 1 ? 1 : in.siteSoilCode == 2 ? 0 : 2] = true;
  else if (in.wmu != Wmu::SI && in.soilMode == Mode::Constant)
    soilPossible[std::clamp(in.soilIndex, 0, 2)] = true;
  else
    for (int i = 0; i < 3; ++i) soilPossible[i] = in.soilWeights[i] > 0;
  need(in.soilMode != Mode::Constant || (in.soilIndex >= 0 && in.soilIndex <= 2), "the soil type must be 1, 2 or 3",
       {"US"});
  need(soilPossible[0] || soilPossible[1] || soilPossible[2], "the soil weights must not all be zero", {"US"});
  const bool slotsUsed = in.infiltrationMode == Mode::SiteSlots ||
                         (in.infiltrationMode == Mode::LeakModel && in.wmu != Wmu::SI);
  for (int i = 0; i < 3; ++i) {
    const bool slotPossible = (in.wmu == Wmu::WP && in.slotWeightsGiven) ? in.slotWeights[i] > 0 : soilPossible[i];
    if (slotsUsed && slotPossible)
      need(std::isfinite(in.infiltrationSlots[i]) && in.infiltrationSlots[i] >= 0,
           "the site file lacks an infiltration rate that the run needs", {"IR", "US"});
    if (soilPossible[i])
      need(std::isfinite(in.rechargeSlots[i]) && in.rechargeSlots[i] >= 0,
           "the site file lacks a recharge rate that the run needs", {"RR", "US"});
  }
  if (in.infiltrationMode == Mode::Constant)
    need(std::isfinite(in.infiltrationConstant) && in.infiltrationConstant >= 0,
         "the infiltration rate must not be negative", {"IN"});
  need(in.ph >= 0 && in.ph <= 14, "the pH must lie between 0 and 14", {"PH"});
  need(in.koc >= 0 && in.aquiferFoc >= 0 && in.sorptionFactor >= 0,
       "Koc, the organic carbon fraction and the sorption factor must not be negative", {"OC", "AT"});
  need(in.uzDispersivityFraction >= 0 && in.uzDispersivityMin >= 0 && in.axFraction >= 0 && in.ayRatio >= 0 &&
           in.azRatio >= 0,
       "dispersivities must not be negative", {"UZ", "SZ"});
  for (double w : in.durations)
    need(w == 0 || w >= kShortestWindow, "an averaging window must be 0 or at least 1E-15 yr", {"EX"});
  if (in.lastMeasure >= 3)
    need(in.userDuration >= kShortestWindow, "the exposure duration must be at least 1E-15 yr", {"ED"});
  need(!in.aquiferRecords.empty(), "the site file holds no aquifer record", {"AQ"});
  for (std::size_t r = 0; r < in.aquiferRecords.size(); ++r)
    for (int k = 0; k < 4; ++k) {
      const double v = in.aquiferRecords[r].v[k];
      need(v == kMissing || (k == kDepthToWater ? v >= 0 : v > 0),
           "aquifer conductivity, gradient and thickness must be positive", {"KQ" + std::to_string(r + 1)});
      need(v != kMissing || in.aquiferStats[k].present,
           "an aquifer value is missing and the site file gives no statistic for it", {"KQ" + std::to_string(r + 1)});
    }
  for (int k = 0; k < 4; ++k) {
    const LogNormalStat& s = in.aquiferStats[k];
    need(!s.present || (s.geoMean > 0 && s.min > 0 && s.min <= s.max), "an aquifer statistic holds impossible values",
         {"KS" + std::to_string(k + 1)});
  }
}

std::uint64_t seedFromText(const std::string& text) {
  std::uint64_t h = 0xcbf29ce484222325ULL;  // FNV-1a
  for (unsigned char ch : text) {
    h ^= ch;
    h *= 0x100000001b3ULL;
  }
  return h;
}

std::uint64_t seedFromSite(const std::vector<std::string>& siteLines, Wmu wmu) {
  // The site's records without notes, comments and infiltration rates: the
  // liner's site files differ only in those rates, so every constituent and
  // liner of one analysis sees the same site draws.
  static const char* const codes[] = {"LF", "SI", "WP", "LAU"};
  std::string text = codes[static_cast<int>(wmu)];
  for (const std::string& line : siteLines) {
    std::string record = line.substr(0, line.find('!'));
    while (!record.empty() && (record.back() == ' ' || record.back() == '\t' || record.back() == '\r'))
      record.pop_back();
    if (record.empty()) continue;
    std::string tag = record.substr(0, std::min<std::size_t>(5, record.size()));
    for (char& c : tag) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (tag == "   CM" || tag == "   IR") continue;
    text += '\n' + record;
  }
  return seedFromText(text);
}

// --- One realization -----------------------------------------------------------

namespace {

// The slices of [0, 1) that pick each class of a weighted draw (pickWeighted):
// one per class of positive weight.
std::vector<std::pair<double, double>> classSlices(const std::array<double, 3>& w) {
  std::vector<std::pair<double, double>> slices;
  const double total = w[0] + w[1] + w[2];
  double acc = 0;
  for (int i = 0; i < 3; ++i) {
    const double from = acc;
    acc = total > 0 ? acc + w[i] / total : (i + 1) / 3.0;
    if (i == 2) acc = 1.0;
    if (acc > from) slices.emplace_back(from, acc);
  }
  return slices;
}

// A random order of 0..n-1 (Fisher-Yates).
std::vector<int> shuffled(int n, Rng& rng) {
  std::vector<int> order(n);
  for (int i = 0; i < n; ++i) order[i] = i;
  for (int i = n - 1; i > 0; --i) std::swap(order[i], order[std::min(i, static_cast<int>(rng.uniform() * (i + 1)))]);
  return order;
}

}  // namespace

Strata makeStrata(const ModelInput& in, std::uint64_t seed, int realizations, int extraDimensions,
                  int callerSlices) {
  // The cells: every combination of the classes that the discrete draws can
  // pick, with the probability of picking it. A discrete draw that the input
  // does not use has one class.
  const bool soilDrawn = !((in.wmu == Wmu::SI && in.siteSoilCode >= 1 && in.siteSoilCode <= 3) ||
                           (in.wmu != Wmu::SI && in.soilMode == Mode::Constant));
  const std::vector<std::pair<double, double>> whole{{0.0, 1.0}};
  const auto soils = soilDrawn ? classSlices(in.soilWeights) : whole;
  const auto slots = (in.wmu == Wmu::WP && in.slotWeightsGiven) ? classSlices(in.slotWeights) : whole;
  const int records = std::max<int>(1, static_cast<int>(in.aquiferRecords.size()));
  const int baseCells = static_cast<int>(soils.size() * slots.size()) * records;
  const int slices = extraDimensions > 0 ? std::clamp(realizations / (8 * baseCells), 1, std::max(1, callerSlices)) : 1;
  struct Cell {
    std::array<double, 3> u;  // the middle of each draw's slice
    int slice;                // of the caller's first number
    double probability;
  };
  std::vector<Cell> cells;
  for (const auto& soil : soils)
    for (const auto& slot : slots)
      for (int r = 0; r < records; ++r)
        for (int x = 0; x < slices; ++x)
          cells.push_back({{0.5 * (soil.first + soil.second), 0.5 * (slot.first + slot.second), (r + 0.5) / records},
                           x, (soil.second - soil.first) * (slot.second - slot.first) / records / slices});
  std::vector<double> upTo(cells.size());
  double total = 0;
  for (std::size_t c = 0; c < cells.size(); ++c) upTo[c] = total += cells[c].probability;

  Strata strata;
  strata.realizations = realizations;
  strata.dimensions = kDrawDimensions + std::max(0, extraDimensions);
  strata.u.assign(static_cast<std::size_t>(realizations) * strata.dimensions, 0.0);
  std::uint64_t mix = seed ^ 0x9E6C63D0676A9A99ULL;
  Rng rng(splitmix(mix));
  // The cells along [0, 1) by probability, one realization at the same place
  // in each of n equal slices: each cell gets n times its probability,
  // rounded up or down.
  std::vector<std::vector<int>> members(cells.size());
  const std::vector<int> slice = shuffled(realizations, rng);
  const double offset = rng.uniform();
  for (int r = 0; r < realizations; ++r) {
    const double at = (slice[r] + offset) / realizations * total;
    const auto c = std::min(cells.size() - 1, static_cast<std::size_t>(std::upper_bound(upTo.begin(), upTo.end(), at) -
                                                                        upTo.begin()));
    members[c].push_back(r);
    for (int k = 0; k < 3; ++k) strata.u[static_cast<std::size_t>(r) * strata.dimensions + k] = cells[c].u[k];
  }
  // Within a cell, each other number of its m realizations in its own one of
  // m equal slices: the realizations of a cell cover its pH, well position and
  // the rest evenly, whichever cells the tail of the results comes from.
  for (std::size_t c = 0; c < cells.size(); ++c) {
    const std::vector<int>& cell = members[c];
    const int m = static_cast<int>(cell.size());
    for (int k = 3; k < strata.dimensions; ++k) {
      const std::vector<int> order = shuffled(m, rng);
      for (int j = 0; j < m; ++j) {
        double u = (order[j] + rng.uniform()) / m;
        if (k == kDrawDimensions) u = (cells[c].slice + u) / slices;
        strata.u[static_cast<std::size_t>(cell[j]) * strata.dimensions + k] = u;
      }
    }
  }
  return strata;
}

Draw drawRealization(const ModelInput& in, std::uint64_t seed, int index, const Strata* strata) {
  // Every realization takes the same numbers in the same order whatever the
  // options, so that runs that differ in one input stay comparable.
  std::array<double, kDrawDimensions> u{};
  if (strata && index < strata->realizations) {
    std::copy_n(strata->numbers(index), kDrawDimensions, u.begin());
  } else {
    std::uint64_t mix = seed ^ (0xD1B54A32D192ED03ULL * static_cast<std::uint64_t>(index + 1));
    Rng rng(splitmix(mix));
    for (double& x : u) x = rng.uniform();
  }
  const double uSoil = u[0], uSlot = u[1], uRecord = u[2];
  std::array<double, 4> z{};
  for (int k = 0; k < 4; ++k) z[k] = normalQuantile(u[3 + k]);
  const double uAngle = u[7], uHoles = u[8];
  const double zPh = normalQuantile(u[9]), zAquiferFoc = normalQuantile(u[10]), zSoilFoc = normalQuantile(u[11]);

  Draw d;
  if (in.wmu == Wmu::SI && in.siteSoilCode >= 1 && in.siteSoilCode <= 3) {
    static constexpr int fromSiteCode[] = {0, 1, 0, 2};  // 1 sandy, 2 silt, 3 silty clay loam
    d.soil = fromSiteCode[in.siteSoilCode];
  } else if (in.wmu != Wmu::SI && in.soilMode == Mode::Constant) {
    d.soil = in.soilIndex;
  } else {
    d.soil = pickWeighted(in.soilWeights, uSoil);
  }
  d.infiltrationSlot = (in.wmu == Wmu::WP && in.slotWeightsGiven) ? pickWeighted(in.slotWeights, uSlot) : d.soil;

  const int n = static_cast<int>(in.aquiferRecords.size());
  d.aquiferRecord = std::min(n - 1, static_cast<int>(uRecord * n));
  const AquiferRecord& rec = in.aquiferRecords[d.aquiferRecord];
  std::array<double, 4> value{};
  for (int k = 0; k < 4; ++k) {
    if (rec.v[k] != kMissing) {
      value[k] = rec.v[k];
    } else {
      const LogNormalStat& s = in.aquiferStats[k];
      value[k] = std::clamp(s.geoMean * std::pow(10.0, s.log10Sd * z[k]), s.min, s.max);
    }
  }
  // The readers keep every given value and statistic within its limits, so a
  // value here is never zero or negative.
  d.thickness = value[kThickness];
  d.depthToWater = value[kDepthToWater];
  d.conductivity = value[kConductivity];
  d.gradient = value[kGradient];

  const double r = in.wellDistance;
  if (in.lateralMode == 1 && r > 0) {
    const double halfWidth = 0.5 * std::sqrt(in.area);
    const double angle = uAngle * std::atan(halfWidth / r);
    d.wellX = r * std::cos(angle);
    d.wellY = r * std::sin(angle);
  } else {
    d.wellX = r;
    d.wellY = 0;
  }
  d.wellX = std::max(d.wellX, kMinDistance);

  d.ph = drawAround(in.ph, in.phStat, zPh, false);
  d.aquiferFoc = in.aquiferFoc > 0 ? drawAround(in.aquiferFoc, in.aquiferFocStat, zAquiferFoc, true) : 0.0;
  const double soilFoc = in.soils[d.soil].foc;
  d.soilFoc = soilFoc > 0 ? drawAround(soilFoc, in.soilFocStat, zSoilFoc, true) : 0.0;

  if (in.holesMax > in.holesMin && in.holesMin > 0)
    d.holes = in.holesMin * std::pow(in.holesMax / in.holesMin, uHoles);
  else
    d.holes = in.holesMin;
  return d;
}

Derived derive(const ModelInput& in, const Draw& d) {
  Derived x;
  switch (in.infiltrationMode) {
    case Mode::Constant: x.infiltration = in.infiltrationConstant; break;
    case Mode::Derived:
      x.infiltration = surfaceImpoundmentInfiltration(in, d, in.linerThickness, in.linerConductivity);
      break;
    case Mode::LeakModel: {
      const double head = in.wmu == Wmu::SI ? in.pondingDepth + in.sludgeThickness : in.linerHead;
      const double leak = compositeLeakage(d.holes, in.holeArea, head, in.clayConductivity);
      const double cap = in.wmu == Wmu::SI
                             ? surfaceImpoundmentInfiltration(in, d, in.linerThickness, in.linerConductivity)
                             : in.infiltrationSlots[d.infiltrationSlot];
      x.infiltration = std::min(leak, cap);
      break;
    }
    default: x.infiltration = in.infiltrationSlots[d.infiltrationSlot]; break;
  }
  x.infiltration = std::max(x.infiltration, 0.0);
  x.recharge = std::max(in.rechargeSlots[d.soil], 0.0);

  const SoilProperties& soil = in.soils[d.soil];
  x.unsatDepth = std::max(0.0, d.depthToWater - in.baseDepth);
  x.waterContent = knownWaterContent(soil, x.infiltration);
  x.unsatKd = kdOf(in, in.unsatKd, d.soilFoc, d.ph);
  x.unsatRetardation = 1 + kSolidDensity * (1 - soil.thetaS) * x.unsatKd / x.waterContent;
  x.decayUnsat = decayOf(in, in.unsatDecay, d.ph);
  x.decaySat = decayOf(in, in.satDecay, d.ph);
  x.satKd = kdOf(in, in.satKd, d.aquiferFoc, d.ph) * in.sorptionFactor;
  x.satRetardation = 1 + kSolidDensity * (1 - in.porosity) * x.satKd / in.porosity;
  x.darcyFlux = d.conductivity * d.gradient;

  const double length = std::sqrt(in.area);  // square unit, one side along the flow
  const double b = d.thickness;
  const double q = x.darcyFlux;
  const double inflow = x.infiltration * length;
  x.mixingDepth = std::min(b, std::sqrt(0.0112) * length + b * (1 - std::exp(-inflow / (q * b))));
  x.mixingFactor = inflow > 0 ? inflow / (inflow + q * x.mixingDepth) : 0.0;

  const double ax = in.axFraction * d.wellX;
  const double ay = in.ayRatio * ax;
  const double az = in.azRatio * ax;
  const double sy = 2 * std::sqrt(ay * d.wellX);
  x.lateralFactor = sy > 0 ? 0.5 * (std::erf((d.wellY + length / 2) / sy) - std::erf((d.wellY - length / 2) / sy))
                           : (std::fabs(d.wellY) <= length / 2 ? 1.0 : 0.0);
  // Recharge between the unit and the well pushes the plume down.
  const double along = x.recharge * d.wellX;
  const double drop = (q * b + along) > 0 ? b * along / (q * b + along) : 0.0;
  const double top = std::min(drop, b - x.mixingDepth);
  const double screenTop = std::min(in.screenTop, b * (1 - 1e-9));
  const double screenBottom = std::min(b, screenTop + std::max(in.screenLength, 0.0));
  x.verticalFactor = verticalFactor(top, top + x.mixingDepth, screenTop, screenBottom, b,
                                    2 * std::sqrt(az * d.wellX));
  if (in.wmu == Wmu::LF) {
    const double store = in.wasteDensity * in.lsRatio * in.wasteDepth;  // m of leachate held per m of height
    x.depletionRate = x.infiltration / store;
  }
  return x;
}

std::array<double, kMeasures> measureWindows(const ModelInput& in) {
  return {in.durations[0], in.durations[1], in.durations[2], in.lastMeasure >= 3 ? in.userDuration : 0.0};
}

Series simulate(const ModelInput& in, const Draw& d, Derived* derivedOut) {
  Derived x = derive(in, d);
  const int steps = in.timeSteps;
  Series s;
  s.conc.assign(steps + 1, 0.0);

  const Transport zones = transport(in, d, x);
  const double vu = zones.unsatVelocity, du = zones.unsatDispersion;
  const double vs = zones.satVelocity, ds = zones.satDispersion;
  const double factor = zones.factor;

  // Time span: the travel times, the source's duration, the spreading and the
  // longest averaging window, within the horizon.
  double travel = 0, variance = 0;
  if (x.unsatDepth > 0 && vu > 0) {
    const double r = x.unsatRetardation;
    travel += x.unsatDepth * r / vu;
    variance += 2 * du * x.unsatDepth * r * r / (vu * vu * vu);
  }
  travel += d.wellX * x.satRetardation / vs;
  variance += 2 * ds * d.wellX * x.satRetardation * x.satRetardation / (vs * vs * vs);
  double sourceLife = in.wmu == Wmu::LF ? (x.depletionRate > 0 ? 7.0 / x.depletionRate : in.horizon)
                                        : in.activeLife;
  double window = 0;
  for (double w : measureWindows(in)) window = std::max(window, w);
  double end = travel + sourceLife + 6 * std::sqrt(variance) + window;
  if (!std::isfinite(end)) end = in.horizon;
  end = std::clamp(end, std::min(1.0, in.horizon), in.horizon);
  const double dt = end / steps;
  s.dt = dt;
  x.dt = dt;
  if (derivedOut) *derivedOut = x;
  if (!(factor > 0) || (!(vu > 0) && x.unsatDepth > 0)) return s;

  // Source concentration, averaged over each step (relative to the leachate),
  // so that a short release keeps its mass on a coarse grid. A landfill's
  // falls by the same factor every step.
  const bool direct = !(x.unsatDepth > 0);
  const bool depleting = in.wmu == Wmu::LF;
  const double g = x.depletionRate;
  Workspace& w = workspace();
  std::vector<double>& source = w.source;
  source.assign(steps, 0.0);
  if (!depleting)
    for (int j = 0; j < steps; ++j) source[j] = std::clamp((in.activeLife - j * dt) / dt, 0.0, 1.0);
  else if (direct)
    for (int j = 0; j < steps; ++j) source[j] = depletingStepAverage(g, dt, j);

  // Unsaturated zone: the source convolved with the step response's
  // increments, the concentration reaching the water table.
  std::vector<double>& water = w.water;
  water.assign(steps + 1, 0.0);
  if (!direct) {
    const StepResponse unsat(x.unsatDepth, vu, du, x.unsatRetardation, x.decayUnsat);
    std::vector<double>& stepU = w.stepU;
    stepU.resize(steps + 1);
    unsat.series(0, dt, steps + 1, stepU.data());
    auto rise = [&](int k) { return k > 0 ? stepU[k] - stepU[k - 1] : 0.0; };
    if (depleting) {
      // A geometric source: each value is the previous one times the
      // factor plus the newest increment times the first step's source.
      const double first = depletingStepAverage(g, dt, 0), ratio = std::exp(-g * dt);
      for (int i = 1; i <= steps; ++i) water[i] = ratio * water[i - 1] + first * rise(i);
    } else {
      // The steps at the full source sum to a difference of the step
      // response; the few others (the last, partial step) are added singly.
      int full = 0;
      while (full < steps && source[full] == 1.0) ++full;
      int stop = steps;
      while (stop > full && source[stop - 1] == 0.0) --stop;
      for (int i = 1; i <= steps; ++i) {
        double sum = stepU[i] - stepU[i - std::min(i, full)];
        for (int j = full; j < std::min(i, stop); ++j) sum += source[j] * rise(i - j);
        water[i] = sum;
      }
    }
  }
  // Saturated zone: each change of the water-table concentration, placed at
  // the middle of its step, starts a step response towards the well. Without
  // an unsaturated zone the water table sees the source's steps themselves,
  // which change at the grid points: their responses start there, not half a
  // step late.
  const StepResponse saturated(d.wellX, vs, ds, x.satRetardation, x.decaySat);
  std::vector<double>& stepS = w.stepS;
  stepS.assign(steps + 1, 0.0);
  saturated.series(direct ? 1 : 0.5, dt, steps, stepS.data() + 1);
  std::vector<double>& change = w.change;
  change.resize(steps);
  for (int j = 0; j < steps; ++j)
    change[j] = direct ? source[j] - (j > 0 ? source[j - 1] : 0.0) : water[j + 1] - water[j];
  std::vector<double>& well = w.well;
  well.resize(steps + 1);
  convolve(change.data(), stepS, w.reversed, well.data());
  for (int i = 1; i <= steps; ++i) s.conc[i] = std::max(factor * well[i], 0.0);  // rounding can dip below zero
  return s;
}

std::array<double, kMeasures> peakMovingAverages(const Series& s, const std::array<double, kMeasures>& windows,
                                                 double horizon) {
  std::array<double, kMeasures> peaks{};
  const int steps = static_cast<int>(s.conc.size()) - 1;
  if (steps < 1) return peaks;
  const double dt = s.dt;
  const double* c = s.conc.data();
  Workspace& space = workspace();
  // Cumulative integral of the piecewise-linear series, in step units; zero
  // beyond its end unless the series already reaches the horizon.
  std::vector<double>& cum = space.cumulative;
  cum.assign(steps + 1, 0.0);
  for (int i = 1; i <= steps; ++i) cum[i] = cum[i - 1] + 0.5 * (c[i - 1] + c[i]);
  const bool reachesHorizon = steps * dt >= horizon * (1 - 1e-12);
  auto integral = [&](double u) {  // u in steps
    if (u <= 0) return 0.0;
    if (u >= steps) return cum[steps];
    const int i = std::min(steps - 1, static_cast<int>(u));
    const double f = u - i;
    return cum[i] + c[i] * f + 0.5 * (c[i + 1] - c[i]) * f * f;
  };
  // The concentration at u, its value just after u (the series falls to zero
  // right after its end) and just before.
  auto at = [&](double u) {
    if (u < 0 || u > steps) return 0.0;
    const int i = std::min(steps - 1, static_cast<int>(u));
    return c[i] + (c[i + 1] - c[i]) * (u - i);
  };
  auto after = [&](double u) { return u >= steps && !reachesHorizon ? 0.0 : at(u); };
  const int top = static_cast<int>(std::max_element(s.conc.begin(), s.conc.end()) - s.conc.begin());
  const double maxConc = c[top];
  // The highest concentration of each block of kBlock steps (both ends
  // included): no average over a window within some blocks exceeds theirs.
  // Level l holds the highest of 2^l blocks from each block on, so that any
  // run of blocks is two overlapping runs of one level.
  constexpr int kBlock = 8;
  const int blocks = (steps + kBlock - 1) / kBlock;
  const int levels = std::bit_width(static_cast<unsigned>(blocks));
  std::vector<double>& blockMax = space.blockMax;
  blockMax.assign(static_cast<std::size_t>(blocks) * levels, 0.0);
  for (int b = 0; b < blocks; ++b)
    blockMax[b] = *std::max_element(c + b * kBlock, c + std::min(steps, (b + 1) * kBlock) + 1);
  for (int l = 1; l < levels; ++l) {
    const double* below = blockMax.data() + (l - 1) * blocks;
    for (int b = 0; b + (1 << l) <= blocks; ++b) blockMax[l * blocks + b] = std::max(below[b], below[b + (1 << (l - 1))]);
  }
  auto bound = [&](double from, double to) {  // over [from, to], in steps
    if (from > steps || to < 0) return 0.0;
    const int first = std::clamp(static_cast<int>(std::floor(from)), 0, steps - 1);
    const int last = std::min(steps, static_cast<int>(std::ceil(to)));
    const int low = first / kBlock, high = std::max(first, last - 1) / kBlock;
    const int l = std::bit_width(static_cast<unsigned>(high - low + 1)) - 1;
    return std::max(blockMax[l * blocks + low], blockMax[l * blocks + high - (1 << l) + 1]);
  };

  for (int m = 0; m < kMeasures; ++m) {
    const double window = windows[m];
    if (!(window > 0)) {
      peaks[m] = maxConc;
      continue;
    }
    // In steps. A window as long as the horizon covers the whole series when
    // it reaches the horizon, also where the horizon over the step rounds
    // above the number of steps.
    const double last = reachesHorizon ? steps : std::min(horizon / dt, steps + std::min(window, horizon) / dt);
    const double w = std::min(std::min(window, horizon) / dt, last);
    if (w < 1) {
      // A window shorter than a step: its average changes linearly while it
      // lies within a segment and as a parabola while it spans a grid point k,
      // where, if the series rises into k by a and does not rise after it (by
      // b), it peaks with the window's parts before and after k in the ratio
      // -b : a, at c[k] + (w / 2) b a / (a - b). From k and the slopes, not
      // from the window's place in steps, whose last digits round away a short
      // window's. Otherwise the ends: the window at the start or the end.
      auto acrossPoint = [&](int k) {
        const double a = c[k] - c[k - 1], b = c[k + 1] - c[k];
        if (a < 0 || b > 0) return 0.0;
        return a > b ? c[k] + w / 2 * b * (a / (a - b)) : c[k];
      };
      double best = std::max(c[0] + (c[1] - c[0]) * (w / 2), c[steps] - (c[steps] - c[steps - 1]) * (w / 2));
      if (top > 0 && top < steps) best = std::max(best, acrossPoint(top));
      // Only a grid point above the best so far can beat it.
      for (int b = 0; b < blocks; ++b) {
        if (!(blockMax[b] > best)) continue;
        for (int k = std::max(1, b * kBlock); k <= std::min(steps - 1, (b + 1) * kBlock); ++k)
          if (c[k] > best) best = std::max(best, acrossPoint(k));
      }
      peaks[m] = std::min(best, maxConc);
      continue;
    }
    auto average = [&](double u) { return (integral(u) - integral(u - w)) / w; };
    // The concentration entering the window at u less the one leaving it.
    auto change = [&](double v) { return at(v) - at(v - w); };
    // Breakpoints: where the window's front or back passes a grid point. In
    // between, the average is quadratic; its maxima lie where the concentration
    // entering the window equals the one leaving it (a root of their
    // difference, found exactly since both are linear there, or where it turns
    // from 0 to negative), at a breakpoint where the difference turns from
    // positive to not positive, or at the ends.
    // The window around the highest concentration gives a first candidate, and
    // the blocks whose bound it already reaches are passed over.
    double best = std::max({average(w), average(last), average(std::clamp(top + w / 2, w, last))});
    int front = static_cast<int>(std::floor(w)) + 1;  // next grid point for the front
    int back = 1;                                      // next grid point for the back (u - w)
    double u = w;
    double before = 0;  // difference just before u
    bool first = true;
    double blockEnd = u;
    while (u < last) {
      if (u >= blockEnd) {
        blockEnd = std::min(last, (std::floor(u / kBlock) + 1) * kBlock);
        // No average in the block exceeds the highest concentration its
        // windows cover, nor the mass they cover over the window's length.
        const double mass = (integral(blockEnd) - integral(u - w)) / w;
        if (mass * (1 + 1e-12) <= best || bound(u - w, blockEnd) * (1 + 1e-12) <= best) {
          u = blockEnd;
          if (!(u < last)) break;
          // On to the block's end, a grid point, as if every breakpoint
          // before it had been passed.
          front = static_cast<int>(u) + 1;
          back = std::max(back, static_cast<int>(std::floor(u - w)) - 1);
          while (back + w <= u) ++back;
          before = change(u);
          first = false;
          continue;
        }
      }
      const double nextFront = front, nextBack = back + w;
      const double next = std::min({nextFront, nextBack, last});
      // Just after u the difference is the one just before it, bar at the end.
      const bool ending = u >= steps && !reachesHorizon;
      const double fa = ending ? after(u) - after(u - w) : first ? change(u) : before;
      if (ending && !first && before >= 0) best = std::max(best, average(u));  // the series drops to 0 at its end
      const double fb = change(next);
      if (fa >= 0 && fb <= 0 && fa > fb) best = std::max(best, average(u + (next - u) * fa / (fa - fb)));
      before = fb;
      first = false;
      if (next == nextFront) ++front;
      if (next == nextBack) ++back;
      u = next;
    }
    peaks[m] = std::min(best, maxConc);  // no average exceeds the peak, whatever the rounding
  }
  return peaks;
}

double peakMovingAverage(const Series& s, double window, double horizon) {
  return peakMovingAverages(s, {window, 0, 0, 0}, horizon)[0];
}

int availableThreads() {
#ifdef __linux__
  // The processors this process may run on: taskset and container limits
  // narrow them, the count of the machine's processors does not.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

RunResult run(const ModelInput& in, std::uint64_t seed, int threads) {
  validate(in);
  return run(in, makeStrata(in, seed, in.realizations), seed, threads);
}

RunResult run(const ModelInput& in, const Strata& strata, std::uint64_t seed, int threads) {
  validate(in);
  RunResult result;
  result.seed = seed;
  result.realizations.resize(in.realizations);
  const auto windows = measureWindows(in);
  // Every realization has its own random stream and its own slot, so the
  // threads share only the index of the next block: the results are the same
  // for any number of them.
  constexpr int kBlock = 64;
  std::atomic<int> next{0};
  auto work = [&] {
    for (int first = next.fetch_add(kBlock); first < in.realizations; first = next.fetch_add(kBlock)) {
      for (int r = first; r < std::min(in.realizations, first + kBlock); ++r) {
        RealizationResult& rr = result.realizations[r];
        rr.draw = drawRealization(in, seed, r, &strata);
        rr.measures = peakMovingAverages(simulate(in, rr.draw, &rr.derived), windows, in.horizon);
      }
    }
  };
  if (threads <= 0) threads = availableThreads();
  threads = std::min(threads, (in.realizations + kBlock - 1) / kBlock);
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  // Nearest-rank percentile of each measure.
  const int n = in.realizations;
  const int rank = std::clamp(static_cast<int>(std::ceil(in.percentile / 100.0 * n)), 1, n);
  std::vector<double> values(n);
  for (int m = 0; m < kMeasures; ++m) {
    for (int r = 0; r < n; ++r) values[r] = result.realizations[r].measures[m];
    std::nth_element(values.begin(), values.begin() + (rank - 1), values.end());
    result.percentile[m] = values[rank - 1];
  }
  for (int r = 0; r < n; ++r) {
    if (result.realizations[r].measures[0] == result.percentile[0]) {
      result.designRealization = r;
      break;
    }
  }
  return result;
}

}  // namespace kruvask
