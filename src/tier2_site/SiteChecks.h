#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The site checks of the Tier 2 site pages, free of widgets: typed-number tests,
// parameter limits and their messages, the data-source rules, the working depths,
// the depth feasibility check and the diagnostic log.
namespace Analysis {

// ---- Typed numbers ---------------------------------------------------------

// A number as plain decimal text: period, no exponent, no trailing zeros, no blanks.
// Without zeroBeforePoint, 0.5 reads ".5".
QString PlainDecimal(double value, bool zeroBeforePoint = true);

// ---- Parameter limits ------------------------------------------------------

struct ParameterLimits {
    std::optional<double> min;
    std::optional<double> max;
};

// A bound as the WMU parameters page compares it: four decimals, halves to even.
double RoundLimit(double bound);

// Both bounds inclusive; a missing bound limits nothing on its side.
bool IsOutOfRange(double value, const ParameterLimits& limits);

// "The Parameter <label> should lie between <min> and <max>" and the request for a
// new value; the focus-loss check writes " AND ".
QString WmuRangeMessage(const QString& label, double min, double max, bool focusLost);

QString DistanceRangeMessage(const ParameterLimits& limits);

struct OutOfRangeRow {
    QString parameter;
    ParameterLimits limits;
};

// The "Cannot Proceed" text of the subsurface page, one line per row in the given order.
QString OutOfRangeMessage(const QList<OutOfRangeRow>& rows);

// ---- Data sources ------------------------------------------------------------

inline const QString kDefaultSource = QStringLiteral("Default");
inline const QString kUnknownDefaultSource = QStringLiteral("Default [see ZELK TBD 4.2.3.1]");
inline const QString kDistributionSource = QStringLiteral("Monte Carlo [see ZELK TBD 4.2.3.1]");
inline const QString kDistributionDefault = QStringLiteral("Distribution");

// The data source a WMU parameter keeps once its value has passed the limits check:
// "Default" only while the value is the shipped default.
QString SourceAfterLimitsCheck(const QString& source, double value, std::optional<double> shippedValue);

// What the "Default" and "Data Source" cells of a subsurface row show after the
// environment at listPosition was chosen; no value when the row keeps its cells.
struct SubsurfaceCells {
    QString defaultText;
    QString source;
};
std::optional<SubsurfaceCells> EnvironmentCells(int listPosition, bool valueEntered,
                                                std::optional<double> shippedDefault);

// The 13 subsurface environments in list order; position 12 is "Unknown".
const QStringList& SubsurfaceEnvironments();
constexpr int kUnknownEnvironment = 12;

// "landfill ", "surface impoundment ", "waste pile " or "land application unit ".
QString WmuPhrase(const QString& wmuTypeCode);

// ---- Working depths ------------------------------------------------------------

// Exactly this value marks a depth as not given.
constexpr float kDepthNotGiven = -1.0f;

// The water-table depth the subsurface page hands to the depth check: the entered
// depth, else the shipped default when the environment is unknown, else not given.
float WaterTableDepth(std::optional<double> entered, std::optional<double> shippedDefault, int aquiferIndex);

// ---- Depth feasibility check ---------------------------------------------------

struct SiteDepths {
    QString wmuTypeCode;
    float wmuBaseDepth = 0.0f;
    float waterTableDepth = 0.0f;
    float sludgeThickness = 0.0f;
    float pondingDepth = 0.0f;
};

enum class DepthVerdict { Feasible, BaseIntersectsWaterTable, PondedWaterAtOrBelowWaterTable };

DepthVerdict CheckDepths(const SiteDepths& depths);

// The refusal shown for an infeasible verdict (empty for a feasible one).
QString InfeasibleDepthMessage(DepthVerdict verdict);

// The lines verbose mode writes into the diagnostic log when the check refuses.
QStringList DepthLogBlock(const SiteDepths& depths);

// A single-precision number as the diagnostic log writes it: up to seven
// significant digits, no trailing zeros.
QString LogNumber(float value);

// ---- Diagnostic log --------------------------------------------------------------

// Creates the log (Infiltration::LogPath) anew, empty; false when it cannot be written.
// Later writers append to it with Infiltration::AppendToLog.
bool StartDiagnosticLog();

// The whole depth check: starts the log, decides, shows the refusal and, in verbose
// mode, records a refused scenario in the log. True when the scenario is feasible.
bool RunDepthCheck(const SiteDepths& depths, bool verbose);

} // namespace Analysis
