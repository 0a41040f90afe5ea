/*
 * Turns the site pages' choices into the infiltration and recharge rates the model reads, and
 * keeps them in single-row analysis tables. The page functions look each rate up in the infil
 * table through LookupInfilRate, raise infiltration rates to a floor, write them as text with
 * RateText, and put "Monte Carlo" or "N/A" where the model draws the rate or none applies.
 * StoreRates then writes the filled columns through WriteSingleRow between opening a transaction
 * and committing it. For a surface impoundment that reaches the water table, CalcImpoundmentRates
 * derives the rates from its depths and the sludge conductivity, and StoreImpoundmentRates stores
 * them the same way. StoreSiteChoices keeps the page selections, with an optional read-back check,
 * and AppendToLog writes diagnostic lines to the program's log file.
 */
#include "tier2_site/Infiltration.h"

#include "core/AnalysisState.h"
#include "core/Database.h"
#include "core/DecimalDigits.h"
#include "core/ModelFields.h"
#include "core/OutsideFile.h"
#include "core/ProgramFolder.h"
#include "core/TextFile.h"

#include <QFile>
#include <QLocale>
#include <QSqlRecord>

#include <cmath>

#include <fcntl.h>
#include <unistd.h>

namespace Analysis {

// Every term divides by c or by p and q, so c must be non-zero. p and q are held away from zero at
// 1E-35, so the result stays finite unless pow gives NaN. CalcImpoundmentRates calls this with a =
// s/2 + p, b = s/2 and c = s/2, so a − c equals the ponding depth p.
double CalcSludgeConductivity(double a, double b, double c)
{
    const double h = c * 0.5;
    double sigma = (a - b - c) * 1000 * 9.81 + b * 0.27 * 2650 * 9.81 + b * 0.73 * 1000 * 9.81 +
                   0.27 * h * 2650 * 9.81 + 0.73 * h * 1000 * 9.81 + (a - c) * 1000 * 9.81 +
                   (h / c) * (a - c) * 1000 * 9.81;
    // The floor keeps k finite when the summed stress is zero or negative.
    if (sigma <= 0.01)
        sigma = 0.01;
    const double k = 0.23925 / (0.5 * sigma);
    const double sigma0 =
        (a - b - c) * 1000 * 9.81 + b * 0.27 * 2650 * 9.81 + b * 0.73 * 1000 * 9.81 + (a - c) * 1000 * 9.81;
    const double g = (a - c) * (1 / c) * 1000 * 9.81 + 14180.355;
    const double e0 = (2.7 - k * sigma0) / 119.4;
    const double e1 = (-k * g) / 119.4;
    // The exponent n is negative and not a whole number, so a negative base at 133 makes pow
    // return NaN; the caller rejects a result that is not finite.
    const double n = 1 - 1 / 0.2057;
    double p = c * n * e1;
    if (std::fabs(p) <= 1E-35)
        p = 1E-35;
    double q = (1 / p) * (std::pow(e0 + e1 * c, n) - std::pow(e0, n));
    if (std::fabs(q) <= 1E-35)
        q = 1E-35;
    // q is the integral term from 133; the result is its reciprocal scaled by the constant.
    return (1 / q) * 31536000.0;
}

bool CheckTransmissivity(double thickness, double conductivity, double recharge)
{
    // The right side is linear in recharge with a negative slope: (0.0225 − 2500) × 0.666667 ≈
    // −1666.65 per m/yr, plus ln(333.33) × 696 / 2.356 ≈ 1716.1. Example: H = 10, K = 20 gives
    // 2000, which is at least 1716.1 − 1666.65·R for any R ≥ 0, so the result is true.
    const double left = thickness * thickness * conductivity;
    const double right = (0.15 * 0.15 - 50 * 50) * 0.666667 * recharge + std::log(50 / 0.15) * 696 / 2.3561944875;
    return left >= right;
}

} // namespace Analysis

namespace Infiltration {

namespace {

// Infiltration rates read from the table are raised to this value; recharge rates are not.
constexpr double kRateFloor = 0.00001;
constexpr double kLinerThickness = 0.9144;     // m, clay liner
constexpr double kLinerConductivity = 0.031536; // m/yr, clay liner

// Both soil lists share this text, so SoilEntryFor finds the unknown entry in either list when the
// name is empty.
const QString kUnknownSoilEntry = QStringLiteral("Unknown soil type");

// "a", "a and b", "a, b and c".
QString JoinedList(const QStringList& items)
{
    // An empty list gives an empty text, because value(0) is out of range; one item is returned as
    // it is.
    if (items.size() <= 1)
        return items.value(0);
    // {"a","b","c"} becomes "a, b" + " and " + "c".
    return QStringList(items.mid(0, items.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           items.last();
}

// The double's general text, every digit kept; E for the exponent.
QString GeneralText(double value, int significant)
{
    // When RateText passes QLocale::FloatingPointShortest, the text has the fewest digits that
    // still read back as the same double.
    QString text = QString::number(value, 'g', significant);
    text.replace('e', 'E');
    return text;
}

// A text bound as text, never as Null.
QVariant TextValue(const QString& text)
{
    // Only a null text is swapped for an empty one; every other text, including an empty one,
    // passes through unchanged.
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

// The floor the model needs under a table rate.
double Floored(double rate)
{
    return rate < kRateFloor ? kRateFloor : rate;
}

bool IsUnknownEntry(const QString& soilEntryText)
{
    // The match ignores case and finds "UNKNOWN" anywhere in the text, so both "Unknown soil type"
    // and the permeability entry "Unknown" count.
    return soilEntryText.toUpper().contains(QStringLiteral("UNKNOWN"));
}

} // namespace

const QList<SoilEntry>& LandfillSoilEntries()
{
    // Each entry holds the shown text, the soil-type code and the infil key. The position is not
    // the code: position 0 has code 2, and the unknown entry has code 4, which the page functions
    // test for.
    static const QList<SoilEntry> entries = {
        {QStringLiteral("Coarse-grained soil (sandy loam)"), 2, QStringLiteral("SANDY LOAM")},
        {QStringLiteral("Medium-grained soil (silt loam)"), 1, QStringLiteral("SILT LOAM")},
        {QStringLiteral("Fine-grained soil (silty clay loam)"), 3, QStringLiteral("SILTY CLAY LOAM")},
        {kUnknownSoilEntry, 4, QStringLiteral("UNKNOWN SOIL TYPE")},
    };
    return entries;
}

const QList<SoilEntry>& WastePileSoilEntries()
{
    static const QList<SoilEntry> entries = {
        {QStringLiteral("Coarse-grained soil(sandy loam)"), 2, QStringLiteral("SANDY LOAM")},
        {QStringLiteral("Medium-grained soil(silt loam)"), 1, QStringLiteral("SILT LOAM")},
        {QStringLiteral("Fine-grained soil(silty clay loam)"), 3, QStringLiteral("SILTY CLAY LOAM")},
        {kUnknownSoilEntry, 4, QStringLiteral("UNKNOWN SOIL TYPE")},
    };
    return entries;
}

const QStringList& PermeabilityEntries()
{
    // Position 3, "Unknown", has no key in PermeabilityKey, so WastePilePageRates gives it Monte
    // Carlo rates.
    static const QStringList entries = {QStringLiteral("Low permeability"), QStringLiteral("Medium permeability"),
                                        QStringLiteral("High permeability"), QStringLiteral("Unknown")};
    return entries;
}

QString PermeabilityKey(int wasteConductivity)
{
    switch (wasteConductivity) {
    case 0: return QStringLiteral("LOW");
    case 1: return QStringLiteral("MED");
    case 2: return QStringLiteral("HIGH");
    default: return QString();
    }
}

int SoilEntryFor(const QList<SoilEntry>& entries, const QString& soilTypeName)
{
    // A name that is empty, but not null, also selects the unknown entry.
    if (soilTypeName.isEmpty()) {
        for (int i = 0; i < entries.size(); ++i)
            if (entries.at(i).text == kUnknownSoilEntry)
                return i;
        return -1;
    }
    const QString wanted = soilTypeName.toUpper();
    // Containment is checked in list order. For example "SILT LOAM" skips "...(SANDY LOAM)" and
    // matches position 1, while plain "LOAM" would stop at position 0.
    for (int i = 0; i < entries.size(); ++i)
        if (entries.at(i).text.toUpper().contains(wanted))
            return i;
    return -1;
}

QString RateText(double rate)
{
    QString text = GeneralText(rate, QLocale::FloatingPointShortest);
    // 0.0254 becomes ".0254" and −0.5 becomes "-.5". 1e-05 has no leading zero; it becomes "1E-05"
    // through GeneralText.
    if (text.startsWith(QStringLiteral("0.")))
        text.remove(0, 1);
    else if (text.startsWith(QStringLiteral("-0.")))
        text.remove(1, 1);
    return text;
}

std::optional<double> RateValue(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    // The C locale always reads a period as the decimal point, whatever the user's locale. "Monte
    // Carlo", "N/A", inf and NaN all give nothing.
    const double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString GridDisplay(const QString& stored, double sciFrom)
{
    const std::optional<double> value = RateValue(stored);
    if (!value)
        return stored;
    const double v = *value;
    // Through the program's number patterns, which round as the other forms do.
    if (v >= sciFrom || v < 0.001)
        return QString::fromStdString(ScientificDigits(ToDecimalDigits(v), 1));
    if (v == std::floor(v))
        return QString::number(static_cast<long long>(v));
    // "##0.###": up to three decimals; like the program's other patterns it keeps the point.
    return Analysis::FormatPattern(static_cast<float>(v), QStringLiteral("##0.###"));
}

std::optional<double> LookupInfilRate(const QString& wmuCode, const QString& soilKey, int climateCenter,
                                       const QString& linerType)
{
    // The parameters are bound by position, so the liner type is appended after the three base
    // values in the same order as its placeholder.
    QString sql = QStringLiteral("SELECT InfilRate FROM infil WHERE WMUType = ? AND SoilType = ? AND ClimateCenter = ?");
    QVariantList params{wmuCode.trimmed(), soilKey.trimmed(), climateCenter};
    if (!linerType.isEmpty()) {
        sql += QStringLiteral(" AND LinerType = ?");
        params.append(linerType);
    }
    QSqlQuery query = Db::Run(sql, params);
    // Only the first matching row is read. No row, a Null cell, or a value that does not convert
    // to a number all give nothing.
    if (!query.next() || query.isNull(0))
        return std::nullopt;
    bool ok = false;
    const double rate = query.value(0).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return rate;
}

PageRates LandfillPageRates(const QString& wmuCode, int soilType, const QString& soilTypeName,
                            const QString& soilEntryText, int climateCenter)
{
    PageRates rates;
    const bool landfill = wmuCode == QLatin1String("LF");
    const bool impoundment = wmuCode == QLatin1String("SI");
    const bool landApplication = wmuCode == QLatin1String("LAU");

    // Code 4 is the unknown soil. An impoundment leaves writeInfiltration false, so its CalInfRate
    // row is not touched here.
    if (soilType == 4) {
        // The model draws every rate itself; an impoundment keeps the rates of its depths.
        if (!impoundment) {
            rates.writeInfiltration = true;
            rates.noLiner = rates.singleLiner = rates.compositeLiner = kMonteCarlo;
        }
        rates.writeRecharge = true;
        rates.recharge = kMonteCarlo;
        return rates;
    }

    // For a known soil, an impoundment matches neither branch, so only its recharge is set.
    if (landfill) {
        const auto r1 = LookupInfilRate(wmuCode, soilTypeName, climateCenter, QStringLiteral("NL"));
        const auto r2 = LookupInfilRate(wmuCode, soilTypeName, climateCenter, QStringLiteral("CL"));
        rates.writeInfiltration = true;
        // A missing look-up leaves the column as an empty text, which StoreRates still writes. Its
        // name is added to missing for MissingRatesMessage.
        rates.noLiner = r1 ? RateText(Floored(*r1)) : QString();
        rates.singleLiner = r2 ? RateText(Floored(*r2)) : QString();
        rates.compositeLiner = kMonteCarlo;
        if (!r1)
            rates.missing.append(QStringLiteral("no-liner infiltration rate"));
        if (!r2)
            rates.missing.append(QStringLiteral("single-liner infiltration rate"));
    } else if (landApplication) {
        const auto r1 = LookupInfilRate(wmuCode, soilTypeName, climateCenter, QString());
        rates.writeInfiltration = true;
        rates.noLiner = r1 ? RateText(Floored(*r1)) : QString();
        // A land application unit has a single infiltration rate, looked up for any liner type;
        // both liner columns are marked not applicable.
        rates.singleLiner = rates.compositeLiner = kNotApplicable;
        if (!r1)
            rates.missing.append(QStringLiteral("infiltration rate"));
    }

    // An unknown entry text with a soil code other than 4 still gets a Monte Carlo recharge here.
    const PageRates recharge = RechargeOnlyRates(soilTypeName, soilEntryText, climateCenter);
    rates.writeRecharge = true;
    rates.recharge = recharge.recharge;
    rates.missing += recharge.missing;
    return rates;
}

PageRates WastePilePageRates(int wasteConductivity, int soilType, const QString& soilTypeName,
                             const QString& soilEntryText, int climateCenter)
{
    PageRates rates;
    rates.writeInfiltration = true;
    rates.compositeLiner = kMonteCarlo;
    // For the waste pile, the permeability key takes the place of the soil key in the look-ups.
    // Any other value, such as 3 ("Unknown") or −1, gives Monte Carlo for both liners.
    if (wasteConductivity >= 0 && wasteConductivity <= 2) {
        const QString key = PermeabilityKey(wasteConductivity);
        const QString wp = QStringLiteral("WP");
        const auto r1 = LookupInfilRate(wp, key, climateCenter, QStringLiteral("NL"));
        const auto r2 = LookupInfilRate(wp, key, climateCenter, QStringLiteral("CL"));
        rates.noLiner = r1 ? RateText(Floored(*r1)) : QString();
        rates.singleLiner = r2 ? RateText(Floored(*r2)) : QString();
        if (!r1)
            rates.missing.append(QStringLiteral("no-liner infiltration rate"));
        if (!r2)
            rates.missing.append(QStringLiteral("single-liner infiltration rate"));
    } else {
        rates.noLiner = rates.singleLiner = kMonteCarlo;
    }

    rates.writeRecharge = true;
    if (soilType == 4 || IsUnknownEntry(soilEntryText)) {
        rates.recharge = kMonteCarlo;
    } else {
        const PageRates recharge = RechargeOnlyRates(soilTypeName, soilEntryText, climateCenter);
        rates.recharge = recharge.recharge;
        rates.missing += recharge.missing;
    }
    return rates;
}

PageRates RechargeOnlyRates(const QString& soilTypeName, const QString& soilEntryText, int climateCenter)
{
    PageRates rates;
    rates.writeRecharge = true;
    if (IsUnknownEntry(soilEntryText)) {
        rates.recharge = kMonteCarlo;
        return rates;
    }
    // The landfill no-liner rate of a soil and centre is the regional recharge of every WMU type.
    const auto r = LookupInfilRate(QStringLiteral("LF"), soilTypeName, climateCenter, QStringLiteral("NL"));
    if (r) {
        // The recharge text is written without the floor used for infiltration rates.
        rates.recharge = RateText(*r);
    } else {
        rates.missing.append(QStringLiteral("recharge rate"));
    }
    return rates;
}

bool StoreRates(const PageRates& rates, QString* error)
{
    // Both writes run inside this transaction, and any early return skips Commit. With neither
    // flag set, an empty transaction is committed.
    Db::Transaction transaction;
    if (!transaction.IsActive()) {
        if (error)
            *error = transaction.Error();
        return false;
    }
    if (rates.writeInfiltration &&
        !WriteSingleRow(QStringLiteral("CalInfRate"),
                        {QStringLiteral("NoLiner"), QStringLiteral("SingleLiner"), QStringLiteral("Composite Liner")},
                        {TextValue(rates.noLiner), TextValue(rates.singleLiner), TextValue(rates.compositeLiner)},
                        error))
        return false;
    if (rates.writeRecharge &&
        !WriteSingleRow(QStringLiteral("CalRchgRate"), {QStringLiteral("All_Scenarios")}, {TextValue(rates.recharge)},
                        error))
        return false;
    if (transaction.Commit())
        return true;
    if (error)
        *error = transaction.Error();
    return false;
}

QString MissingRatesMessage(const QStringList& missing, bool wastePile)
{
    if (missing.isEmpty())
        return QString();
    const QString choices = wastePile ? QStringLiteral("waste permeability, soil type and climate center")
                                      : QStringLiteral("soil type and climate center");
    // For missing {"no-liner infiltration rate", "recharge rate"}, the first sentence reads
    // "...holds no no-liner infiltration rate and recharge rate for the selected soil type and
    // climate center."
    return QStringLiteral("ZELK's infiltration table holds no ") + JoinedList(missing) +
           QStringLiteral(" for the selected ") + choices + QStringLiteral(".") + QStringLiteral("\r\n\r\n") +
           QStringLiteral("The missing rates are left empty, and the analysis cannot go on without them.  "
                          "Please choose another climate center.");
}

ImpoundmentRates CalcImpoundmentRates(float d, float w, float s, float p)
{
    ImpoundmentRates rates;
    // Not in contact when the water table is not given (−1) or lies below the base depth d. In
    // that case, every field keeps its default.
    if (w == -1.0f || d < w)
        return rates;
    // The sum is taken in double and then rounded to float before the comparison with w. Example:
    // d = 5, w = 4, s = 1, p = 0.5 gives 5 − 2.4144 = 2.5856, which is less than 4, so the unit is
    // in contact.
    const float pondTop = static_cast<float>(double(d) - (double(s) + double(p) + kLinerThickness));
    if (pondTop >= w)
        return rates;
    rates.inContact = true;

    const double sd = s, pd = p, dd = d, wd = w;
    // Written as a negation so that a NaN thickness is also refused.
    if (!(sd > 0.0)) {
        rates.problem = QStringLiteral(
                            "The sludge thickness of the surface impoundment is %1 m, so ZELK cannot calculate the "
                            "infiltration rates of an impoundment that reaches the water table.")
                            .arg(GeneralText(sd, 7)) +
                        QStringLiteral("\r\n\r\n") +
                        QStringLiteral("Please return to the WMU parameters and enter a sludge thickness greater than 0.");
        return rates;
    }
    // In the example, this computes CalcSludgeConductivity(1.0, 0.5, 0.5).
    rates.ks = Analysis::CalcSludgeConductivity(sd / 2 + pd, sd / 2, sd / 2);
    if (!std::isfinite(rates.ks) || !(rates.ks > 0.0)) {
        rates.problem = QStringLiteral(
                            "ZELK could not calculate a hydraulic conductivity of the sludge layer from a sludge "
                            "thickness of %1 m and a ponding depth of %2 m, so it cannot calculate the infiltration "
                            "rates of the impoundment.")
                            .arg(GeneralText(sd, 7), GeneralText(pd, 7)) +
                        QStringLiteral("\r\n\r\n") +
                        QStringLiteral("Please return to the WMU parameters and check the sludge thickness and "
                                       "ponding depth.");
        return rates;
    }
    // The head is rounded through float. In the example it is 2 × (1.5 − 1) = 1, so noLiner equals
    // ks.
    const double head = static_cast<float>(2 * ((sd + pd) - (dd - wd)));
    rates.noLiner = head * rates.ks / sd;
    rates.keff = (sd / 2 + kLinerThickness) / (sd / (2 * rates.ks) + kLinerThickness / kLinerConductivity);
    // In the example the factor is (1.5 + 0.9144 − 5 + 4) / (0.5 + 0.9144) = 1, so singleLiner
    // equals keff.
    rates.singleLiner = ((sd + pd + kLinerThickness) - dd + wd) * rates.keff / (sd / 2 + kLinerThickness);
    return rates;
}

bool StoreImpoundmentRates(const ImpoundmentRates& rates, QString* error)
{
    PageRates store;
    store.writeInfiltration = true;
    store.compositeLiner = kMonteCarlo;
    // When a problem was found, noLiner and singleLiner stay empty texts. The composite liner is
    // always Monte Carlo, and recharge is not written.
    if (!rates.inContact) {
        store.noLiner = store.singleLiner = kMonteCarlo;
    } else if (rates.problem.isEmpty()) {
        store.noLiner = RateText(rates.noLiner);
        store.singleLiner = RateText(rates.singleLiner);
        // Logging happens before storing and ignores AppendToLog's result, so the lines are logged
        // even when the store then fails.
        if (AppSettings::Get().verboseMode)
            AppendToLog({QStringLiteral("The hydraulic conductivity of sludge = ") + GeneralText(rates.ks, 15) +
                             QStringLiteral(" m/yr."),
                         QStringLiteral("The Calculated No-Liner Infiltration = ") + GeneralText(rates.noLiner, 15) +
                             QStringLiteral(" m/yr."),
                         QStringLiteral("The effective hydraulic conductivity = ") + GeneralText(rates.keff, 15) +
                             QStringLiteral(" m/yr."),
                         QStringLiteral("The Calculated Clay-Liner Infiltration = ") +
                             GeneralText(rates.singleLiner, 15) + QStringLiteral(" m/yr.")});
    }
    return StoreRates(store, error);
}

bool WriteSingleRow(const QString& table, const QStringList& columns, const QVariantList& values, QString* error)
{
    // columns and values must pair up by position. An empty column list writes nothing and reports
    // success.
    if (columns.isEmpty())
        return true;
    // A count that could not be read is not "no row": adding one would leave the stored
    // row in front of the new values.
    const Db::Value count = Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + Db::Quoted(table));
    if (count.Failed()) {
        if (error)
            *error = count.Error();
        return false;
    }
    QStringList quoted;
    for (const QString& column : columns)
        quoted.append(Db::Quoted(column));
    QString sql;
    if (count.toInt() == 0) {
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(Db::Quoted(table), quoted.join(QStringLiteral(", ")),
                       QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    } else {
        QStringList sets;
        for (const QString& column : quoted)
            sets.append(column + QStringLiteral(" = ?"));
        // The UPDATE has no WHERE clause, so it sets these columns in every row of the table.
        sql = QStringLiteral("UPDATE %1 SET %2").arg(Db::Quoted(table), sets.join(QStringLiteral(", ")));
    }
    return Db::Exec(sql, values, error);
}

Db::ReadList<QString> ReadSingleRow(const QString& table, const QStringList& columns)
{
    QStringList quoted;
    for (const QString& column : columns)
        quoted.append(Db::Quoted(column));
    const Db::RowSet rows =
        Db::Rows(QStringLiteral("SELECT %1 FROM %2").arg(quoted.join(QStringLiteral(", ")), Db::Quoted(table)));
    Db::ReadList<QString> values;
    if (rows.Failed())
        values.SetFailed(rows.Error());
    else if (!rows.isEmpty())
        for (int i = 0; i < columns.size(); ++i)
            values.append(rows.first().isNull(i) ? QString() : rows.first().value(i).toString());
    return values;
}

bool StoreSiteChoices(const SiteChoices& choices, bool verify, QString* error, int attempts)
{
    QStringList columns;
    QVariantList values;
    if (choices.soilType) {
        columns << QStringLiteral("Soil_Type") << QStringLiteral("Soil_Type_Text");
        // Only groups that have a value are written; the columns of absent groups keep what the
        // row holds.
        values << *choices.soilType << TextValue(choices.soilTypeText);
    }
    if (choices.climateCenter) {
        columns << QStringLiteral("Climate_Center") << QStringLiteral("Climate_Center_Text");
        values << *choices.climateCenter << TextValue(choices.climateCenterText);
    }
    if (choices.writeWaste) {
        columns << QStringLiteral("Waste_Conductivity") << QStringLiteral("Waste_Cond_Text");
        values << (choices.wasteConductivity ? QVariant(*choices.wasteConductivity) : QVariant())
               << TextValue(choices.wasteCondText);
    }

    auto readsBack = [&] {
        const QList<QSqlRecord> rows = Db::Rows(QStringLiteral("SELECT * FROM [Infiltration Controls]"));
        if (rows.isEmpty())
            return false;
        const QSqlRecord& row = rows.first();
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant& expected = values.at(i);
            const int index = row.indexOf(columns.at(i));
            if (index < 0)
                return false;
            if (expected.isNull() != row.isNull(index))
                return false;
            if (expected.isNull())
                continue;
            // Integer choices are compared by number; texts are compared as strings, so an empty
            // text must read back as an empty string.
            if (expected.typeId() == QMetaType::Int) {
                bool ok = false;
                if (row.value(index).toInt(&ok) != expected.toInt() || !ok)
                    return false;
            } else if (row.value(index).toString() != expected.toString()) {
                return false;
            }
        }
        return true;
    };

    // A count below one still gives a single attempt.
    for (int attempt = 0; attempt < std::max(attempts, 1); ++attempt) {
        const bool written = WriteSingleRow(QStringLiteral("Infiltration Controls"), columns, values, error);
        // Without verify, the result of the first write is returned and nothing is read back.
        if (!verify)
            return written;
        // A write that succeeds but does not read back the same values is tried again. After the
        // last attempt the result is false, and error holds only what a failed write reported.
        if (written && readsBack())
            return true;
    }
    return false;
}

QString LogPath()
{
    return ProgramFolder::File(QStringLiteral("log.txt"));
}

bool AppendToLog(const QStringList& lines, bool mustExist)
{
    // Not writing through a link: the log is the program's own file, and only a plain file is
    // written.
    OutsideFile::File opened = OutsideFile::Open(LogPath(), O_WRONLY | O_APPEND | (mustExist ? 0 : O_CREAT),
                                                 OutsideFile::Accepts::PlainFile, OutsideFile::Links::NotFollowed);
    if (!opened.IsOpen())
        return false;
    QFile file;
    const int descriptor = opened.Release();
    // QFile takes over the descriptor and closes it. When the open fails, the descriptor is closed
    // here instead, so it is never left open.
    if (!file.open(descriptor, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return false;
    }
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += TextFile::ToCodePage(line) + "\r\n";
    return file.write(bytes) == bytes.size();
}

} // namespace Infiltration
