/*
 * Builds the groundwater model's constituent and site input files from template lines kept in the
 * analysis database, filling fixed columns of each line with the run's values. WriteChemInputFile
 * takes the `Model File Lines` rows that match the unit type, liner and constituent type, and for
 * each sequence number keeps the line as it is, fills columns through PutNumber or PutText, or
 * drops it. WriteSiteInputFile does the same with `Site File Lines` and then appends the aquifer
 * lines. Both watch every read with one Db::FailureWatch and raise Missing for a required value;
 * Finish, Fail and Unreadable then write the lines, or remove the path and fill the error text.
 * ChemInputReads keeps the shared reads so a batch of constituent files reads them once.
 */
#include "core/ModelInputFiles.h"

#include "core/AnalysisState.h"
#include "core/Database.h"
#include "core/Display.h"
#include "core/ModelFields.h"
#include "core/TextFile.h"

#include <QFile>

#include <array>
#include <cmath>
#include <optional>

namespace Analysis {

namespace {

// A value the writer cannot do without is missing: the message for the caller.
struct Missing {
    QString what;
};

// Narrows a double read from the database to the float that PutNumber takes.
float Single(double value)
{
    return static_cast<float>(value);
}

// The number that a rate column holds as text; nullopt when it holds none
// ("Monte Carlo", "N/A", empty).
std::optional<double> RateText(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Besides text that is not a number, a text that parses to infinity or NaN is refused, so only
    // a finite number becomes a rate.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The model reads a negative rate as "not given" and refuses a run that needs it.
constexpr float kNoRate = -1.0f;

QVariant Required(const QVariant& value, const QString& what)
{
    if (!value.isValid() || value.isNull())
        throw Missing{what};
    return value;
}

// Reads through the kept rows when there are any.
Db::RowSet ReadRows(ChemInputReads* reads, const QString& sql, const QVariantList& params = {})
{
    // WriteSiteInputFile never passes a cache and calls Db directly; only the constituent writer
    // reads through here.
    return reads ? reads->Rows(sql, params) : Db::Rows(sql, params);
}

QVariant ReadScalar(ChemInputReads* reads, const QString& sql, const QVariantList& params = {})
{
    // Both routes give the first column of the first row; through the cache the whole row set is
    // kept, not only this value.
    return reads ? reads->Rows(sql, params).value(0).value(0) : QVariant(Db::Scalar(sql, params));
}

QSqlRecord InfiltrationControls(ChemInputReads* reads = nullptr)
{
    // Only the first row of the table is used; an empty table makes the file impossible to write.
    const QList<QSqlRecord> rows = ReadRows(reads, QStringLiteral("SELECT * FROM [Infiltration Controls]"));
    if (rows.isEmpty())
        throw Missing{QStringLiteral("the site's infiltration controls")};
    return rows.first();
}

bool Fail(const QString& path, const QString& what, QString* error)
{
    // Removes whatever an earlier run left at path, so the model never runs on a stale file.
    QFile::remove(path);
    if (error)
        *error = QStringLiteral("The model input file %1 was not written: %2 is missing.").arg(path, what);
    return false;
}

// A template line or a value that could not be read would leave the file short, or with
// a default in the value's place; a value found missing may only have been unreadable.
bool Unreadable(const QString& path, const Db::FailureWatch& reading, QString* error)
{
    QFile::remove(path);
    if (error)
        *error = QStringLiteral("The model input file %1 was not written: the analysis database could not be read. %2")
                     .arg(path, reading.Error());
    return false;
}

// The read check comes before the write, so lines that may hold defaults in place of unread values
// are never written; a write failure removes the partial file and reports TextFile's reason.
bool Finish(const QString& path, const QStringList& lines, const Db::FailureWatch& reading, QString* error)
{
    if (reading.Failed())
        return Unreadable(path, reading, error);
    QString reason;
    if (TextFile::WriteLines(path, lines, &reason))
        return true;
    QFile::remove(path);
    if (error)
        *error = QStringLiteral("The model input file %1 was not written: %2").arg(path, reason);
    return false;
}

} // namespace

Db::RowSet ChemInputReads::Rows(const QString& sql, const QVariantList& params)
{
    // The key is the SQL followed by each parameter's text, each preceded by the character 0x1f,
    // so one query with different parameters gets separate entries. Parameters are compared as
    // text, so an integer 2 and the string "2" share an entry.
    QString key = sql;
    for (const QVariant& param : params)
        key += QChar(0x1f) + param.toString();
    if (const auto kept = kept_.constFind(key); kept != kept_.constEnd())
        return *kept;
    Db::RowSet rows = Db::Rows(sql, params);
    // A failed read is not kept, so the next file tries again; the failed set still goes back to
    // this caller, whose watch reports it.
    if (!rows.Failed())
        kept_.insert(key, rows);
    return rows;
}

bool WriteChemInputFile(const QString& path, const QString& wmuCode, const QString& linerCode,
                        const QSqlRecord& row, QString* error, ChemInputReads* reads)
{
    // Spans every read of this file, including reads served from the cache, and is checked in
    // Finish and in the catch.
    const Db::FailureWatch reading;
    try {
        QString type = Db::Text(row, QStringLiteral("ChemicalType")).trimmed();
        const bool hasKd = !Db::IsNull(row, QStringLiteral("Kd"));
        const bool hasDecay = !Db::IsNull(row, QStringLiteral("Decay_Coeff"));
        if (type.isEmpty())
            throw Missing{QStringLiteral("the constituent type")};
        if (type == QLatin1String("M") && hasKd)
            type = QStringLiteral("O");  // a metal with its own Kd is written as an organic
        // A user-defined liner uses the no-liner template lines; the original linerCode still
        // decides sequence 19.
        const QString liner = linerCode == QLatin1String("UD") ? QStringLiteral("NL") : linerCode;
        // Compared in upper case, so "User Defined" counts; it switches sequences 10 and 47.
        const bool userStandard = Db::Text(row, QStringLiteral("Standard_Name")).toUpper().contains("USER");
        const AppSettings& settings = AppSettings::Get();

        // A template applies when its WMU_Type, Liner and Chem_Type columns each contain the run's
        // code as a substring, so one row can serve several units. Ordering by rowid after
        // Sequence keeps lines of equal sequence in stored order.
        const QList<QSqlRecord> templates = ReadRows(
            reads, QStringLiteral("SELECT [Sequence], [Item], [Variable_Ref] FROM [Model File Lines] "
                           "WHERE instr([WMU_Type], ?) > 0 AND instr([Liner], ?) > 0 AND instr([Chem_Type], ?) > 0 "
                           "ORDER BY [Sequence], rowid"),
            {wmuCode, liner, type});
        // Reads a constituent column as a float, passing ifNull on to Db::Number.
        auto number = [&](const char* column, double ifNull) {
            return Single(Db::Number(row, QLatin1String(column), ifNull));
        };
        QStringList lines;
        // Each template gives at most one line: `continue` drops it, `break` keeps item, filled or
        // as stored.
        for (const QSqlRecord& t : templates) {
            const int sequence = Db::Integer(t, QStringLiteral("Sequence"));
            const bool hasRef = !Db::IsNull(t, QStringLiteral("Variable_Ref"));
            QString item = Db::Text(t, QStringLiteral("Item"));
            // Sequences not listed here are copied as stored.
            switch (sequence) {
            case 3:
                item = QStringLiteral("   TI    Chemical Name: ") +
                       Required(row.value(QStringLiteral("ChemicalName")), QStringLiteral("the constituent name"))
                           .toString()
                           .trimmed();
                break;
            case 8:
                // The switch mode wins over verbose mode when both are set.
                if (settings.wSwitchMode)
                    item = PutText(item, QStringLiteral("T"), 11, 15);
                else if (settings.verboseMode)
                    item = PutNumber(item, 10, QStringLiteral("00"), 6, 10);
                break;
            case 10:
                // Writes 3 right-aligned in columns 59–60, leaving a space in column 59.
                if (userStandard)
                    item = PutNumber(item, 3, QStringLiteral("0"), 59, 60);
                break;
            case 17:
                // Only the presence is checked here; the 0 passed to number() is never used after
                // this check.
                Required(row.value(QStringLiteral("Leachateconc")), QStringLiteral("the leachate concentration"));
                item = PutNumber(item, number("Leachateconc", 0), QStringLiteral("ZELK"), 16, 25);
                break;
            case 19:
                // Only a user-defined liner at a surface impoundment takes the first SiteSpecific
                // rate, with 0 in columns 14–15.
                if (linerCode == QLatin1String("UD") && wmuCode == QLatin1String("SI")) {
                    const QVariant rate = Required(
                        ReadScalar(reads, QStringLiteral("SELECT [Value] FROM [SiteSpecific] ORDER BY rowid")),
                        QStringLiteral("the site-specific infiltration rate"));
                    item = PutNumber(item, 0, QStringLiteral("#0"), 14, 15);
                    item = PutNumber(item, Single(rate.toDouble()), QStringLiteral("##0.0##"), 16, 25);
                }
                break;
            case 23:
                // Only land application units and waste piles read their own operating life
                // (parameter 2).
                if (wmuCode == QLatin1String("LAU") || wmuCode == QLatin1String("WP")) {
                    const QVariant life = Required(
                        ReadScalar(reads, QStringLiteral("SELECT [ent_value] FROM [LocationParameters] "
                                                  "WHERE [WMU_Type] = ? AND [ID] = 2 ORDER BY rowid"),
                                   {wmuCode}),
                        QStringLiteral("the operating life of the unit"));
                    item = PutNumber(item, Single(life.toDouble()), QStringLiteral("##0.0"), 16, 25);
                }
                break;
            case 30:
                // Surface impoundments keep the stored line. A soil type of 4, or the fallback 4
                // passed to Db::Integer, also keeps it; any other type is written in columns 22–25
                // with 0 in columns 14–15.
                if (wmuCode != QLatin1String("SI")) {
                    const QSqlRecord controls = InfiltrationControls(reads);
                    const int soil = Db::Integer(controls, QStringLiteral("Soil_Type"), 4);
                    if (soil != 4) {
                        item = PutNumber(item, static_cast<float>(soil), QStringLiteral("0.00"), 22, 25);
                        item = PutNumber(item, 0, QStringLiteral("0"), 14, 15);
                    }
                }
                break;
            case 36:
            case 37:
                if (hasDecay)
                    continue;
                break;
            case 38:
            case 39:
            case 40:
                if (hasDecay)
                    continue;
                item = PutNumber(item, number(sequence == 38 ? "Ka" : sequence == 39 ? "Kn" : "Kb", 0),
                                 QStringLiteral("ZELK"), 16, 25);
                break;
            case 42:
                // Without its own Kd, the constituent gets Koc = 10^(Log Koc); Log Koc 2.5 gives
                // about 316.2. A NULL Log Koc writes 1.0.
                if (hasKd)
                    continue;
                item = PutNumber(item,
                                 Db::IsNull(row, QStringLiteral("Log Koc"))
                                     ? 1.0f
                                     : Single(std::pow(10.0, Db::Number(row, QStringLiteral("Log Koc")))),
                                 QStringLiteral("ZELK"), 16, 25);
                break;
            case 43:
                item = PutNumber(item, number("DW", 0), QStringLiteral("ZELK"), 16, 25);
                break;
            case 47:
                if (!userStandard)
                    continue;
                Required(row.value(QStringLiteral("Exposure_Duration")), QStringLiteral("the exposure duration"));
                item = PutNumber(item, number("Exposure_Duration", 0), QStringLiteral("##0.0"), 16, 25);
                break;
            case 48:
                item = PutNumber(item, number("MWt_Value", 0), QStringLiteral("ZELK"), 16, 25);
                break;
            case 50: {
                // The metal's ID is the first `Metals` row with the constituent's CAS, by rowid.
                const QVariant id = Required(
                    ReadScalar(reads, QStringLiteral("SELECT [MetalID] FROM [Metals] WHERE [CAS] = ? ORDER BY rowid"),
                               {row.value(QStringLiteral("CAS"))}),
                    QStringLiteral("the metal identifier of the constituent"));
                item = PutNumber(item, Single(id.toDouble()), QStringLiteral("###0"), 16, 25);
                break;
            }
            case 51: {
                const QList<QSqlRecord> ph =
                    ReadRows(reads, QStringLiteral("SELECT [ent_value], [Value] FROM [Subsurface Parameters] WHERE [ID] = 4"));
                // Either column of the pH row (parameter 4) may hold the value; with no row, or
                // both NULL, the file cannot be written.
                if (ph.isEmpty() || (Db::IsNull(ph.first(), QStringLiteral("ent_value")) &&
                                     Db::IsNull(ph.first(), QStringLiteral("Value"))))
                    throw Missing{QStringLiteral("the ground-water pH")};
                // The entered value wins over the stored default.
                const double value = Db::IsNull(ph.first(), QStringLiteral("ent_value"))
                                         ? Db::Number(ph.first(), QStringLiteral("Value"))
                                         : Db::Number(ph.first(), QStringLiteral("ent_value"));
                item = PutNumber(item, Single(value), QStringLiteral("##0.0"), 16, 25);
                break;
            }
            case 67:
            case 90:
                // A line is kept only when its Variable_Ref presence matches Kd presence: with a
                // Kd, the referencing lines are kept and filled and the others dropped; without
                // one, only the non-referencing lines remain.
                if (hasKd != hasRef)
                    continue;
                if (hasRef)
                    item = PutNumber(item, number("Kd", 0), QStringLiteral("ZELK"), 16, 25);
                break;
            case 69:
            case 92:
                // Same rule as 67 and 90, keyed on the decay coefficient.
                if (hasDecay != hasRef)
                    continue;
                if (hasRef)
                    item = PutNumber(item, number("Decay_Coeff", 0), QStringLiteral("ZELK"), 16, 25);
                break;
            case 85: {
                const bool limestone =
                    Db::Integer(InfiltrationControls(reads), QStringLiteral("Aquifer_Selection"), 0) == 12;
                if (limestone != hasRef)
                    continue;
                break;
            }
            case 87: {
                // Parameter 7 is read without a unit filter: the first row by rowid serves every
                // unit type.
                const QVariant distance = Required(
                    ReadScalar(reads, QStringLiteral("SELECT [ent_value] FROM [LocationParameters] WHERE [ID] = 7 "
                                              "ORDER BY rowid")),
                    QStringLiteral("the distance to the well"));
                item = PutNumber(item, Single(distance.toDouble()), QStringLiteral("##0.0"), 16, 25);
                break;
            }
            default:
                break;
            }
            lines << item;
        }
        return Finish(path, lines, reading, error);
    } catch (const Missing& m) {
        // Only Missing is caught; any other exception passes to the caller with the file left as
        // the write left it.
        return reading.Failed() ? Unreadable(path, reading, error) : Fail(path, m.what, error);
    }
}

bool WriteSiteInputFile(const QString& path, const QString& wmuCode, const QString& linerCode, QString* error)
{
    const Db::FailureWatch reading;
    try {
        // Only the no-liner template lines exist for a user-defined liner, but userDefined still
        // picks the rate source at sequence 10.
        const bool userDefined = linerCode == QLatin1String("UD");
        const QString liner = userDefined ? QStringLiteral("NL") : linerCode;
        // Read without the cache; the controls are read once and shared by every sequence below.
        const QSqlRecord controls = InfiltrationControls();
        // Soil type 4, or none, counts as unknown and sends rates to the `Infil` table.
        const bool soilKnown = !Db::IsNull(controls, QStringLiteral("Soil_Type")) &&
                               Db::Integer(controls, QStringLiteral("Soil_Type")) != 4;
        const int climate = Db::Integer(controls, QStringLiteral("Climate_Center"));
        const int aquifer = Db::Integer(controls, QStringLiteral("Aquifer_Selection"));
        const bool wastePile = wmuCode == QLatin1String("WP");
        // Filled by fromInfil or allSlots just before putSlots writes them; sequences 10 and 12
        // each refill them.
        std::array<float, 3> slotRates{0.0f, 0.0f, 0.0f};
        // Set only at sequence 16; after the loop it decides whether a KQ record is written and
        // which aquifer rows follow.
        bool aquiferEntered = false;

        // Landfills and waste piles match rows whose WMU_Type contains the code; other units need
        // an exact match. A missing value throws with `what`.
        auto location = [&](int id, const QString& what) {
            const bool contains = wmuCode == QLatin1String("LF") || wastePile;
            const QString sql = contains ? QStringLiteral("SELECT [ent_value] FROM [LocationParameters] "
                                                          "WHERE instr([WMU_Type], ?) > 0 AND [ID] = ? ORDER BY rowid")
                                         : QStringLiteral("SELECT [ent_value] FROM [LocationParameters] "
                                                          "WHERE [WMU_Type] = ? AND [ID] = ? ORDER BY rowid");
            return Single(Required(Db::Scalar(sql, {wmuCode, id}), what).toDouble());
        };
        // Rates of the climate centre's `Infil` rows, each into the slot of its
        // class. A slot without a row is marked as not given, so the model
        // never runs on a rate that is not the site's.
        auto fromInfil = [&](const QString& unit, const QString& infilLiner, bool byWasteClass) {
            // Starting from kNoRate means a class with no row, or only NULL rates, stays "not
            // given".
            slotRates = {kNoRate, kNoRate, kNoRate};
            const QList<QSqlRecord> rows = Db::Rows(
                QStringLiteral("SELECT [SoilType], [InfilRate] FROM [Infil] WHERE [WMUType] = ? AND [ClimateCenter] = ? "
                               "AND [LinerType] = ? ORDER BY rowid"),
                {unit, climate, infilLiner});
            for (const QSqlRecord& r : rows) {
                if (Db::IsNull(r, QStringLiteral("InfilRate")))
                    continue;
                const QString key = Db::Text(r, QStringLiteral("SoilType")).toUpper();
                // By waste class, LOW goes to slot 0, MED to slot 1 and any other key to slot 2;
                // by soil, SILT LOAM to 0, SANDY LOAM to 1, any other to 2. A later row of the
                // same slot overwrites an earlier one.
                const int slot = byWasteClass ? (key == QLatin1String("LOW") ? 0 : key == QLatin1String("MED") ? 1 : 2)
                                              : (key == QLatin1String("SILT LOAM") ? 0
                                                 : key == QLatin1String("SANDY LOAM") ? 1
                                                                                       : 2);
                slotRates[slot] = Single(Db::Number(r, QStringLiteral("InfilRate")));
            }
        };
        auto putSlots = [&](QString item) {
            for (int i = 0; i < 3; ++i)
                item = PutNumber(item, slotRates[i], QStringLiteral("ZELK"), 11 + 10 * i, 20 + 10 * i);
            return item;
        };
        // One rate in all three slots, or kNoRate in all when none was found.
        auto allSlots = [&](const std::optional<double>& rate) { slotRates.fill(rate ? Single(*rate) : kNoRate); };

        const QList<QSqlRecord> templates =
            Db::Rows(QStringLiteral("SELECT [Sequence], [Item] FROM [Site File Lines] "
                                    "WHERE instr([WMU_Type], ?) > 0 AND instr([Liner], ?) > 0 ORDER BY [Sequence], rowid"),
                     {wmuCode, liner});
        QStringList lines;
        for (const QSqlRecord& t : templates) {
            const int sequence = Db::Integer(t, QStringLiteral("Sequence"));
            QString item = Db::Text(t, QStringLiteral("Item"));
            if (sequence == 5) {
                // The temperature is required before the unit type is looked at, so every unit
                // type needs it.
                const float temperature = Single(
                    Required(Db::Scalar(QStringLiteral("SELECT [GW_Temp] FROM [Climate] WHERE [ID#] = ?"), {climate}),
                             QStringLiteral("the ground-water temperature of the climate centre"))
                        .toDouble());
                const QString area = QStringLiteral("the area of the unit");
                const QString base = QStringLiteral("the depth of the unit's base");
                if (wmuCode == QLatin1String("LF") || wastePile) {
                    item = PutNumber(item, location(8, area), QStringLiteral("#######.0"), 11, 20);
                    // A waste pile has no depth (parameter 9), so columns 21–30 keep the
                    // template's text.
                    if (!wastePile)
                        item = PutNumber(item, location(9, QStringLiteral("the depth of the landfill")),
                                         QStringLiteral("####0.0#"), 21, 30);
                    item = PutNumber(item, location(13, base), QStringLiteral("####0.0#"), 31, 40);
                    item = PutNumber(item, temperature, QStringLiteral("##0.0"), 41, 50);
                } else if (wmuCode == QLatin1String("SI")) {
                    const int soil = Db::Integer(controls, QStringLiteral("Soil_Type"), 3);
                    // Soil 4 becomes -1, 1 becomes 2, 2 becomes 1, and any other type (3 when none
                    // is stored) becomes 3.
                    const int soilCode = soil == 4 ? -1 : soil == 1 ? 2 : soil == 2 ? 1 : 3;
                    item = PutNumber(item, location(8, area), QStringLiteral("#######0.0"), 11, 20);
                    item = PutNumber(item, location(10, QStringLiteral("the ponding depth")), QStringLiteral("####0.00"), 21, 30);
                    item = PutNumber(item, location(13, base), QStringLiteral("####0.0#"), 31, 40);
                    item = PutNumber(item, location(11, QStringLiteral("the sludge thickness")), QStringLiteral("####0.0#"), 41, 50);
                    item = PutNumber(item, location(12, QStringLiteral("the distance to surface water")),
                                     QStringLiteral("######0"), 61, 70);
                    item = PutNumber(item, location(2, QStringLiteral("the operating life")), QStringLiteral("######0"), 71, 80);
                    item = PutNumber(item, static_cast<float>(soilCode), QStringLiteral("#0"), 84, 85);
                    item = PutNumber(item, temperature, QStringLiteral("##0.0"), 51, 60);
                } else {
                    item = PutNumber(item, location(8, area), QStringLiteral("#######0.0"), 11, 20);
                    item = PutNumber(item, temperature, QStringLiteral("##0.0"), 31, 40);
                }
            } else if (sequence == 10) {
                // A user-defined liner at any unit but a surface impoundment puts the one
                // SiteSpecific rate in all three slots.
                if (wmuCode == QLatin1String("SI") || !userDefined) {
                    // A waste pile is classed by waste conductivity (3 or NULL is unknown), every
                    // other unit by soil.
                    const bool classKnown =
                        wastePile ? (!Db::IsNull(controls, QStringLiteral("Waste_Conductivity")) &&
                                     Db::Integer(controls, QStringLiteral("Waste_Conductivity")) != 3)
                                  : soilKnown;
                    if (classKnown) {
                        // A clay liner takes the SingleLiner column and any other liner NoLiner,
                        // from the first `CalInfRate` row; an empty table or a non-numeric text
                        // marks all slots as not given.
                        const QString column = liner == QLatin1String("CL") ? QStringLiteral("SingleLiner")
                                                                            : QStringLiteral("NoLiner");
                        const QList<QSqlRecord> rates = Db::Rows(QStringLiteral("SELECT * FROM [CalInfRate]"));
                        allSlots(rates.isEmpty() ? std::nullopt : RateText(Db::Text(rates.first(), column)));
                    } else {
                        fromInfil(wmuCode, liner, wastePile);
                    }
                } else {
                    allSlots(Required(Db::Scalar(QStringLiteral("SELECT [Value] FROM [SiteSpecific] ORDER BY rowid")),
                                      QStringLiteral("the site-specific infiltration rate"))
                                 .toDouble());
                }
                item = putSlots(item);
            } else if (sequence == 12) {
                // With an unknown soil, recharge comes from the landfill no-liner `Infil` rows
                // whatever the unit type.
                if (soilKnown) {
                    allSlots(RateText(Db::Scalar(QStringLiteral("SELECT [All_Scenarios] FROM [CalRchgRate]")).toString()));
                } else {
                    fromInfil(QStringLiteral("LF"), QStringLiteral("NL"), false);
                }
                item = putSlots(item);
            } else if (sequence == 16) {
                // Parameter 4 (pH) is left out; any other entered value means the user described
                // the aquifer, and count stays 1.
                const int entered = Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM [Subsurface Parameters] "
                                                              "WHERE [ID] <> 4 AND [ent_value] IS NOT NULL"))
                                        .toInt();
                int count = 1;
                if (entered > 0) {
                    aquiferEntered = true;
                } else {
                    count = Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM [Aquiferal Model Inputs] "
                                                      "WHERE [Aq_Type] = ? AND [Type] = ?"),
                                       {aquifer, QStringLiteral("Sample")})
                                .toInt();
                    // Without entered values, the run needs at least one Sample row for the
                    // aquifer type.
                    if (count == 0)
                        throw Missing{QStringLiteral("the aquifer records of the subsurface environment")};
                }
                item = PutNumber(item, static_cast<float>(count), QStringLiteral("#0"), 14, 15);
            }
            lines << item;
        }

        // Without entered values, every row of the aquifer type follows the template lines; with
        // them, the KQ record comes first and only Statistic rows follow.
        QString typeFilter = QStringLiteral("SELECT [Item] FROM [Aquiferal Model Inputs] WHERE [Aq_Type] = ? "
                                            "ORDER BY [Sequence], rowid");
        QVariantList params{aquifer};
        if (aquiferEntered) {
            QString record = QStringLiteral("   KQ");
            const bool unknownEnvironment = AnalysisState::Get().aquiferIndex == 12;
            // Parameters 16, 15, 18 and 17 fill four fields in that order. The entered value wins;
            // the stored Value counts only when the analysis state's aquifer index is 12;
            // otherwise the field is -999.
            for (int id : {16, 15, 18, 17}) {
                const QList<QSqlRecord> r = Db::Rows(
                    QStringLiteral("SELECT [ent_value], [Value] FROM [Subsurface Parameters] WHERE [ID] = ?"), {id});
                QString field = QStringLiteral("-999");
                if (!r.isEmpty() && !Db::IsNull(r.first(), QStringLiteral("ent_value")))
                    field = zelk::Display::FormatValue(Single(Db::Number(r.first(), QStringLiteral("ent_value"))));
                else if (!r.isEmpty() && unknownEnvironment && !Db::IsNull(r.first(), QStringLiteral("Value")))
                    field = zelk::Display::FormatValue(Single(Db::Number(r.first(), QStringLiteral("Value"))));
                // rightJustified does not truncate, so a text longer than 10 widens the record.
                record += field.rightJustified(10, ' ');
            }
            lines << record;
            typeFilter = QStringLiteral("SELECT [Item] FROM [Aquiferal Model Inputs] WHERE [Aq_Type] = ? AND [Type] = ? "
                                        "ORDER BY [Sequence], rowid");
            params << QStringLiteral("Statistic");
        }
        for (const QSqlRecord& r : Db::Rows(typeFilter, params))
            lines << Db::Text(r, QStringLiteral("Item"));
        return Finish(path, lines, reading, error);
    } catch (const Missing& m) {
        return reading.Failed() ? Unreadable(path, reading, error) : Fail(path, m.what, error);
    }
}

} // namespace Analysis
