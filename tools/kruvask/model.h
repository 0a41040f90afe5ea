// KRUVASK_V2: groundwater fate-and-transport model for one constituent, one
// waste management unit and one liner design. The equations are documented in
// README.md beside this file; this header is the whole interface that the
// program's main and the tests use.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kruvask {

enum class Wmu { LF, SI, WP, LAU };
enum class Liner { NL, CL, GM };

// How a parameter is obtained (the code in columns 14-15 of a record).
enum class Mode {
  Constant = 0,    // the value in columns 16-25
  Derived = -1,    // computed by the model from other inputs
  SoilDraw = 4,    // drawn soil class (unsaturated soil record)
  SiteSlots = 5,   // the site file's three rate slots
  LeakModel = 6,   // composite liner leakage
};

constexpr int kMeasures = 4;  // MCL, non-cancer, cancer, user-defined
constexpr double kMissing = -999.0;
// The shortest averaging window above 0 (yr; 0 is the peak itself). No time of
// the grid is held more finely, and far below it the averaging's arithmetic
// would reach numbers below the smallest normal one.
constexpr double kShortestWindow = 1e-15;

struct SoilProperties {
  double thetaR = 0;  // residual water content
  double thetaS = 0;  // saturated water content (porosity)
  double alpha = 0;   // van Genuchten alpha, 1/m
  double n = 0;       // van Genuchten n
  double ks = 0;      // saturated hydraulic conductivity, m/yr
  double foc = 0;     // fraction of organic carbon
};

// One aquifer record, in the order of the site file's fields: hydraulic
// conductivity (m/yr), depth to the water table (m), hydraulic gradient (-),
// aquifer thickness (m); kMissing where not given.
enum AquiferValue { kConductivity = 0, kDepthToWater = 1, kGradient = 2, kThickness = 3 };
struct AquiferRecord {
  std::array<double, 4> v{kMissing, kMissing, kMissing, kMissing};
};

// Truncated log-normal statistic of one aquifer property.
struct LogNormalStat {
  bool present = false;
  double geoMean = 0, log10Sd = 0, min = 0, max = 0;
};

// Spread of a chemistry value around its centre from the constituent file:
// a standard deviation (pH) or log10 standard deviation (organic carbon), and
// the bounds of the draws.
struct SpreadStat {
  bool present = false;
  double sd = 0, min = 0, max = 0;
};

struct Partition {  // a partition coefficient (L/kg) or a decay rate (1/yr)
  Mode mode = Mode::Derived;
  double value = 0;
};

struct ModelInput {
  // Constituent file
  std::string chemicalName;
  Wmu wmu = Wmu::LF;
  Liner liner = Liner::NL;
  int diagnosticLevel = 0;
  bool writeSeries = false;
  int realizations = 1000;
  double percentile = 90;
  double horizon = 10000;  // yr
  int timeSteps = 256;
  int lastMeasure = 2;  // 2: MCL, non-cancer, cancer; 3: also the user-defined standard
  std::array<double, 3> durations{1, 7, 30};  // yr
  double userDuration = 0;                    // yr
  double leachate = 0;                        // mg/L
  Mode infiltrationMode = Mode::SiteSlots;
  double infiltrationConstant = 0;  // m/yr
  double linerThickness = 0;        // m, surface impoundment liner
  double linerConductivity = 0;     // m/yr
  // Composite liner
  double holesMin = 0, holesMax = 0;  // defects per hectare
  double holeArea = 0;                // m2
  double clayConductivity = 0;        // m/yr, soil under the geomembrane
  double linerHead = 0;               // m, leachate head on the liner (LF, WP)
  double activeLife = 0;              // yr, 0 = none given
  double lsRatio = 0;                 // L/kg, landfill leach test liquid-to-solid ratio
  double wasteDensity = 0;            // kg/L
  Mode soilMode = Mode::SoilDraw;
  int soilIndex = 0;  // 0 silt loam, 1 sandy loam, 2 silty clay loam
  std::array<double, 3> soilWeights{1, 1, 1};
  std::array<SoilProperties, 3> soils{};
  bool hydrolysis = false;
  // The defaults of the optional records (README.md lists them) are the values
  // that ZELK writes: its templates' and its default ground-water pH.
  double referenceTemperature = 25;  // deg C
  double activationEnergy = 83.7;    // kJ/mol
  double ka = 0, kn = 0, kb = 0;     // L/mol/yr, 1/yr, L/mol/yr
  bool hasKoc = false;
  double koc = 0;  // L/kg
  double diffusivity = 0;  // m2/yr
  double molecularWeight = 0;
  int metalId = 0;  // 0: not a metal
  double ph = 6.2;
  double uzDispersivityFraction = 0.1, uzDispersivityMin = 0.01;
  Partition unsatKd, satKd, unsatDecay, satDecay;
  int aquiferMedium = 1;  // 1 porous medium, 2 solution limestone
  double porosity = 0.3;
  double aquiferFoc = 0;
  double sorptionFactor = 1;
  double wellDistance = 0;  // m from the downgradient edge of the unit
  int lateralMode = 1;      // 1: well position drawn within the plume, 0: centreline
  double screenLength = 0;  // m
  double screenTop = 0;     // m below the water table
  double axFraction = 0.1, ayRatio = 0.1, azRatio = 0.01;

  // Site file
  double area = 0;              // m2
  double wasteDepth = 0;        // m, landfill
  double baseDepth = 0;         // m below ground surface
  double temperature = 15;      // deg C, ground water
  double pondingDepth = 0;      // m, surface impoundment
  double sludgeThickness = 0;   // m
  double surfaceWaterDistance = 0;  // m
  int siteSoilCode = -1;        // surface impoundment: 1 sandy, 2 silt, 3 silty clay loam, -1 unknown
  std::array<double, 3> infiltrationSlots{};  // m/yr
  std::array<double, 3> slotWeights{1, 1, 1};
  bool slotWeightsGiven = false;
  std::array<double, 3> rechargeSlots{};  // m/yr
  std::vector<AquiferRecord> aquiferRecords;
  std::array<LogNormalStat, 4> aquiferStats{};
  SpreadStat phStat, aquiferFocStat, soilFocStat;  // the environment's chemistry spreads

  // Where each record was read ("71432_LFNL.in, line 9 (LS)"), by its tag; a
  // tag that repeats is numbered ("SP1", "KQ24"). Refusals name them.
  std::map<std::string, std::string> recordLines;
};

// The values one Monte Carlo realization draws.
struct Draw {
  int soil = 0;            // 0 silt loam, 1 sandy loam, 2 silty clay loam
  int infiltrationSlot = 0;
  int aquiferRecord = 0;
  double thickness = 0, depthToWater = 0, conductivity = 0, gradient = 0;
  double wellX = 0, wellY = 0;  // m
  double holes = 0;             // defects per hectare (composite liner)
  double ph = 7;                // ground water
  double aquiferFoc = 0, soilFoc = 0;  // organic carbon fractions
};

// Everything derived for one realization: the values the listing shows.
struct Derived {
  double infiltration = 0;  // m/yr
  double recharge = 0;
  double unsatDepth = 0, waterContent = 0, unsatKd = 0, unsatRetardation = 1;
  double decayUnsat = 0, decaySat = 0;
  double satKd = 0, satRetardation = 1, darcyFlux = 0;
  double mixingDepth = 0, mixingFactor = 0, lateralFactor = 0, verticalFactor = 0;
  double depletionRate = 0;  // 1/yr, landfill source
  double dt = 0;             // yr, time step of the series
};

struct Series {
  double dt = 0;               // yr
  std::vector<double> conc;    // mg/L at t = i * dt, i = 0..K
};

struct RealizationResult {
  Draw draw;
  Derived derived;
  std::array<double, kMeasures> measures{};
};

struct RunResult {
  std::uint64_t seed = 0;
  std::vector<RealizationResult> realizations;
  std::array<double, kMeasures> percentile{};
  int designRealization = 0;  // the one whose MCL measure sits at the percentile
};

// Throws std::invalid_argument when the input cannot be run, naming the
// records whose values conflict.
void validate(const ModelInput& in);

// The Monte Carlo seed of a run: from the site file's records (its rates
// aside) and the WMU type, so that every constituent and liner of one analysis
// sees the same site draws.
std::uint64_t seedFromSite(const std::vector<std::string>& siteLines, Wmu wmu);
std::uint64_t seedFromText(const std::string& text);  // FNV-1a

// The random numbers of a realization: soil, class, aquifer record, the four
// aquifer values, well angle, defect density, pH, aquifer and soil organic carbon.
constexpr int kDrawDimensions = 12;
// The random numbers of every realization of a run, in [0, 1): the model's
// kDrawDimensions, then any the caller asks for (its own draws, stratified
// alike).
struct Strata {
  int realizations = 0;
  int dimensions = kDrawDimensions;
  std::vector<double> u;  // realization r's numbers from u[r * dimensions]
  const double* numbers(int r) const { return u.data() + static_cast<std::ptrdiff_t>(r) * dimensions; }
};
// A stratified sample: the realizations fall into the cells of the discrete
// draws (soil class, waste class, aquifer record) in proportion to each cell's
// probability, and within each cell every other number is a Latin hypercube
// of the cell's realizations. With `callerSlices` above 1 the first of the
// caller's numbers joins the cells too, split into up to that many equal
// slices (as many as leave about eight realizations a cell). Deterministic for
// the input's cells and the seed.
Strata makeStrata(const ModelInput& in, std::uint64_t seed, int realizations, int extraDimensions = 0,
                  int callerSlices = 1);

// One realization's draw: from its numbers of the strata when given (and the
// index lies within them), else plain Monte Carlo from the seed and index.
Draw drawRealization(const ModelInput& in, std::uint64_t seed, int index, const Strata* strata = nullptr);

// Infiltration and the other derived values of one draw.
Derived derive(const ModelInput& in, const Draw& d);

// The step response of one zone (the concentration at `length` after a unit
// concentration enters at t = 0) for the values of one realization; what does
// not change with time is worked out once for the whole series.
class StepResponse {
 public:
  StepResponse(double length, double velocity, double dispersion, double retardation, double decay);
  double operator()(double t) const;
  // out[k] = the response at (k + offset) dt, k = 0..count - 1.
  void series(double offset, double dt, int count, double* out) const;

 private:
  double length_, dd_;
  double u_ = 0, decayFactor_ = 1;
};

// The pore-water velocities (m/yr) and dispersion coefficients (m2/yr) of the
// unsaturated and the saturated zone for one draw, and the factor from the
// leachate to the well (mg/L) that scales the series.
struct Transport {
  double unsatVelocity = 0, unsatDispersion = 0, satVelocity = 0, satDispersion = 0, factor = 0;
};
Transport transport(const ModelInput& in, const Draw& d, const Derived& x);

// Concentration at the well over time for one draw.
Series simulate(const ModelInput& in, const Draw& d, Derived* derivedOut = nullptr);

// Peak of the moving average over `window` years (0: the peak itself).
double peakMovingAverage(const Series& s, double window, double horizon);
// The same for the four measures' windows at once.
std::array<double, kMeasures> peakMovingAverages(const Series& s, const std::array<double, kMeasures>& windows,
                                                 double horizon);

// The averaging windows of the four measures (MCL, non-cancer, cancer, user).
std::array<double, kMeasures> measureWindows(const ModelInput& in);

// The processors that the process may run on (its affinity), at least 1.
int availableThreads();

// All realizations, on `threads` threads (0: availableThreads()); the result
// does not depend on their number. The first form draws makeStrata's sample.
RunResult run(const ModelInput& in, std::uint64_t seed, int threads = 0);
RunResult run(const ModelInput& in, const Strata& strata, std::uint64_t seed, int threads = 0);

// Building blocks, exposed for the tests.
double stepResponse(double length, double velocity, double dispersion, double retardation,
                    double decay, double t);
// The average of e^(-rate t) over the step [step dt, (step + 1) dt]: a
// landfill source's concentration over a step, relative to its leachate.
double depletingStepAverage(double rate, double dt, int step);
double waterContent(const SoilProperties& soil, double infiltration);
// Average over the screen [z0, z1] (m below the water table; a point when
// z0 = z1) of the concentration that a source slab [a, b] at the top of an
// aquifer of the given thickness gives after vertical spreading
// sigma = 2 sqrt(alpha_z x): the vertical factor F_z.
double verticalFactor(double a, double b, double z0, double z1, double thickness, double sigma);
double erfcx(double x);  // exp(x^2) erfc(x) for x >= 0 (else NaN), to a few units in the last place
double hydrolysisRate(const ModelInput& in);  // at the input's pH
double hydrolysisRate(const ModelInput& in, double ph);
double metalKd(int metalId, double ph);  // L/kg, < 0 when unknown
double sludgeConductivity(double a, double b, double c);
double compositeLeakage(double holesPerHectare, double holeArea, double head,
                        double clayConductivity);

}  // namespace kruvask
