/*
 * Widget-free checks for the Tier 2 site pages. They format numbers as plain decimals, round and
 * test parameter limits, build the range messages and keep the data-source rules for parameter
 * cells. They also pick the working water-table depth and decide whether the site depths are
 * feasible. RunDepthCheck ties the last steps together: it empties the diagnostic log at
 * Infiltration::LogPath, asks CheckDepths for a verdict, shows InfeasibleDepthMessage on refusal
 * and, in verbose mode, appends DepthLogBlock. A depth equal to kDepthNotGiven is a sentinel that
 * turns the depth comparison off.
 */
#include "tier2_site/SiteChecks.h"

#include "core/Display.h"
#include "core/OutsideFile.h"
#include "platform/MessageBox.h"
#include "tier2_site/Infiltration.h"

#include <algorithm>
#include <cmath>

#include <fcntl.h>

namespace Analysis {

namespace {

// Every multi-line message here breaks lines with CR LF.
const QString kCrLf = QStringLiteral("\r\n");

// Passes false, so bounds in the out-of-range list drop the zero before the point (0.25 reads
// ".25"), unlike DistanceRangeMessage.
QString BoundText(const std::optional<double>& bound)
{
    // A missing bound is named rather than left blank, so the line still reads.
    return bound ? PlainDecimal(*bound, false) : QStringLiteral("none");
}

} // namespace

QString PlainDecimal(double value, bool zeroBeforePoint)
{
    QString text = zelk::Display::Format(value, zelk::Display::NumberForm::Plain);
    if (!zeroBeforePoint) {
        // Only a leading "0." or "-0." is shortened: "0.5" becomes ".5", "-0.5" becomes "-.5", and
        // "10.5" is left alone because it does not start with "0.".
        if (text.startsWith(QLatin1String("0.")))
            text.remove(0, 1);
        else if (text.startsWith(QLatin1String("-0.")))
            text.remove(1, 1);
    }
    return text;
}

double RoundLimit(double bound)
{
    // Infinities, NaN and magnitudes of 1e14 or more come back unchanged; only smaller bounds are
    // scaled by 10000, rounded and scaled back.
    if (!std::isfinite(bound) || std::fabs(bound) >= 1e14)
        return bound;
    // Example: 0.03125 * 10000 = 312.5, which rounds to the even 312, giving 0.0312; 0.09375 gives
    // 937.5, then 938, then 0.0938.
    return static_cast<double>(zelk::Display::RoundHalfEven(bound * 10000.0)) / 10000.0;
}

bool IsOutOfRange(double value, const ParameterLimits& limits)
{
    // A value equal to a bound passes, and a NaN value never counts as out of range because both
    // comparisons are false.
    return (limits.min && value < *limits.min) || (limits.max && value > *limits.max);
}

QString WmuRangeMessage(const QString& label, double min, double max, bool focusLost)
{
    return QStringLiteral("The Parameter ") + label + QStringLiteral(" should lie between ") + PlainDecimal(min) +
           (focusLost ? QStringLiteral(" AND ") : QStringLiteral(" and ")) + PlainDecimal(max) + kCrLf +
           QStringLiteral("Please enter a new value");
}

QString DistanceRangeMessage(const ParameterLimits& limits)
{
    // Unlike BoundText, this keeps the zero before the point, so 0.25 reads "0.25".
    const auto bound = [](const std::optional<double>& b) { return b ? PlainDecimal(*b) : QStringLiteral("none"); };
    return QStringLiteral("The parameter 'Distance to nearest surface water body' should lie between ") +
           bound(limits.min) + QStringLiteral(" and ") + bound(limits.max) + QStringLiteral(" .") + kCrLf +
           QStringLiteral("Please enter a new value.");
}

QString OutOfRangeMessage(const QList<OutOfRangeRow>& rows)
{
    QString text = QStringLiteral("The following parameters are out of the range:") + kCrLf;
    // Each row starts on a new CR LF line as " - name   [min:x  max:y]"; with no rows the text is
    // just the heading and the closing sentence.
    for (const OutOfRangeRow& row : rows) {
        text += kCrLf + QStringLiteral(" - ") + row.parameter + QStringLiteral("   [min:") + BoundText(row.limits.min) +
                QStringLiteral("  max:") + BoundText(row.limits.max) + QStringLiteral("]");
    }
    text += kCrLf + kCrLf + QStringLiteral("You must enter values within the acceptable bounds before continuing.");
    return text;
}

QString SourceAfterLimitsCheck(const QString& source, double value, std::optional<double> shippedValue)
{
    // Only "Default" can be dropped, and it is dropped by returning an empty source. Example: with
    // a shipped value of 5, a value of 5 keeps "Default" and 6 clears it. With no shipped value,
    // "Default" is always cleared. The comparison is exact.
    if (source == kDefaultSource && (!shippedValue || value != *shippedValue))
        return QString();
    return source;
}

std::optional<SubsurfaceCells> EnvironmentCells(int listPosition, bool valueEntered,
                                                std::optional<double> shippedDefault)
{
    // An entered value or a negative position (nothing chosen) leaves the row's cells as they are.
    if (valueEntered || listPosition < 0)
        return std::nullopt;
    // For "Unknown", the shipped default is shown narrowed to float; without a shipped default the
    // row keeps its cells.
    if (listPosition == kUnknownEnvironment) {
        if (!shippedDefault)
            return std::nullopt;
        return SubsurfaceCells{zelk::Display::FormatValue(static_cast<float>(*shippedDefault)),
                               kUnknownDefaultSource};
    }
    // Any other known environment is filled from a distribution.
    return SubsurfaceCells{kDistributionDefault, kDistributionSource};
}

const QStringList& SubsurfaceEnvironments()
{
    // The order must keep "Unknown" at index kUnknownEnvironment (12).
    static const QStringList environments = {
        QStringLiteral("Metamorphic and Igneous"),
        QStringLiteral("Bedded Sedimentary Rock"),
        QStringLiteral("Till over Sedimentary Rock"),
        QStringLiteral("Sand and Gravel"),
        QStringLiteral("Alluvial Basins, Valleys, and Fans"),
        QStringLiteral("Alluvial & Flood Plain with Overbank Deposits"),
        QStringLiteral("Alluvial & Flood Plain without Overbank Deposits"),
        QStringLiteral("Outwash"),
        QStringLiteral("Till and Till over Outwash"),
        QStringLiteral("Unconsolidated and Semiconsolidated Shallow Aquifers"),
        QStringLiteral("Coastal Beaches"),
        QStringLiteral("Solution Limestone"),
        QStringLiteral("Unknown"),
    };
    return environments;
}

QString WmuPhrase(const QString& wmuTypeCode)
{
    if (wmuTypeCode == QLatin1String("LF"))
        return QStringLiteral("landfill ");
    if (wmuTypeCode == QLatin1String("SI"))
        return QStringLiteral("surface impoundment ");
    if (wmuTypeCode == QLatin1String("WP"))
        return QStringLiteral("waste pile ");
    // Any code other than LF, SI or WP, including an empty one, reads as a land application unit.
    return QStringLiteral("land application unit ");
}

float WaterTableDepth(std::optional<double> entered, std::optional<double> shippedDefault, int aquiferIndex)
{
    // An entered depth wins even when the environment is "Unknown".
    if (entered)
        return static_cast<float>(*entered);
    if (aquiferIndex == kUnknownEnvironment && shippedDefault)
        return static_cast<float>(*shippedDefault);
    return kDepthNotGiven;
}

DepthVerdict CheckDepths(const SiteDepths& d)
{
    // The sentinel test is an exact float comparison with -1.
    const bool bothGiven = d.wmuBaseDepth != kDepthNotGiven && d.waterTableDepth != kDepthNotGiven;
    // Only a base strictly shallower than the water table passes here; equal depths go on to the
    // type checks.
    if (!bothGiven || d.wmuBaseDepth < d.waterTableDepth)
        return DepthVerdict::Feasible;
    if (d.wmuTypeCode == QLatin1String("LF") || d.wmuTypeCode == QLatin1String("WP"))
        return DepthVerdict::BaseIntersectsWaterTable;
    // For an impoundment, the elevation of the ponded water is the base depth minus sludge and
    // ponding. It is summed in double, then narrowed to float before the comparison. Example: base
    // 5, sludge 1, ponding 1 gives 3. A water table at 3 is refused, while one at 3.5 passes.
    if (d.wmuTypeCode == QLatin1String("SI")) {
        const double surface = static_cast<double>(d.wmuBaseDepth) -
                               (static_cast<double>(d.sludgeThickness) + static_cast<double>(d.pondingDepth));
        if (static_cast<float>(surface) >= d.waterTableDepth)
            return DepthVerdict::PondedWaterAtOrBelowWaterTable;
    }
    // Land application units, and any other code, are feasible whatever their depths.
    return DepthVerdict::Feasible;
}

QString InfeasibleDepthMessage(DepthVerdict verdict)
{
    switch (verdict) {
    case DepthVerdict::Feasible:
        return QString();
    case DepthVerdict::BaseIntersectsWaterTable:
        return QStringLiteral("ZELK has determined from the site-specific information provided that the WMU base "
                              "intersects the watertable.") +
               QStringLiteral("This is an infeasible scenario for ZELK Tier 2.") + kCrLf + kCrLf +
               QStringLiteral("If appropriate for your site, decrease the depth of the WMU base below the ground "
                              "surface ") +
               QStringLiteral(", or specify a depth to the water table.  If these suggestions are inapporpriate, "
                              "you should consider ") +
               QStringLiteral("a Tier 3 analysis for this site.");
    case DepthVerdict::PondedWaterAtOrBelowWaterTable:
        return QStringLiteral(" ZELK has determined from the site-specific information provided that the elevation") +
               QStringLiteral(" of the ponded water in the impoundment is at or below the water table.") +
               QStringLiteral("This is an infeasible scenario for ZELK Tier 2.") + kCrLf + kCrLf +
               QStringLiteral("If appropriate for your site, decrease the depth of the WMU base below the ground "
                              "surface ") +
               QStringLiteral("and/or increase the ponding depth, or specify a depth to the water table.  If either "
                              "of ") +
               QStringLiteral("these suggestions is inappropriate, you should consider a Tier 3 analysis for this "
                              "site.");
    }
    // Reached only for a verdict value outside the enumerators.
    return QString();
}

QString LogNumber(float value)
{
    // Uses up to seven significant digits with Qt's exponent form, so 1.5f reads "1.5" and 1e-5f
    // reads "1E-05" after the replace below.
    QString text = QString::number(static_cast<double>(value), 'g', 7);
    return text.replace(QLatin1Char('e'), QLatin1Char('E'));
}

QStringList DepthLogBlock(const SiteDepths& d)
{
    QStringList lines;
    lines << QStringLiteral("STARTING INFILTRATION LOG") << QString()
          << QStringLiteral("The depth of the base of the WMU below ground surface = ") + LogNumber(d.wmuBaseDepth) +
                 QStringLiteral(" m.")
          << QStringLiteral("The depth to water table = ") + LogNumber(d.waterTableDepth) + QStringLiteral(" m.");
    // The ponding line appears only for impoundments.
    if (d.wmuTypeCode == QLatin1String("SI"))
        lines << QStringLiteral("Ponding Depth = ") + LogNumber(d.pondingDepth) + QStringLiteral(" m.");
    // Liner thickness and conductivity are fixed constants written with 15 significant digits;
    // they do not come from d.
    lines << QStringLiteral("Sludge thickness = ") + LogNumber(d.sludgeThickness) + QStringLiteral(" m.")
          << QStringLiteral("Liner thickness = ") + QString::number(0.9144, 'g', 15) + QStringLiteral("m.")
          << QStringLiteral("The hydraulic conductivity of liner = ") + QString::number(0.031536, 'g', 15) +
                 QStringLiteral(" m/yr.")
          << QString();
    return lines;
}

// Success is judged only by whether the open worked; opening with O_TRUNC is what empties the file
// for later appenders.
bool StartDiagnosticLog()
{
    // Made empty as it is appended to: only a plain file, never through a link.
    return OutsideFile::Open(Infiltration::LogPath(), O_WRONLY | O_CREAT | O_TRUNC, OutsideFile::Accepts::PlainFile,
                             OutsideFile::Links::NotFollowed)
        .IsOpen();
}

bool RunDepthCheck(const SiteDepths& depths, bool verbose)
{
    // The log belongs to the check: a folder we cannot write to must not stop the decision.
    StartDiagnosticLog();
    const DepthVerdict verdict = CheckDepths(depths);
    if (verdict == DepthVerdict::Feasible)
        return true;
    // The refusal is shown before the verbose log block is written.
    MessageBox::Show(InfeasibleDepthMessage(verdict), MessageBox::Buttons::Ok, QStringLiteral("Infeasible Scenario"),
                     MessageBox::Icon::None);
    if (verbose)
        Infiltration::AppendToLog(DepthLogBlock(depths));
    return false;
}

} // namespace Analysis
