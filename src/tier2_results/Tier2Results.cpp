/*
 * Turns the stored Tier 2 model results into post-processed columns, liner recommendations and
 * details-page rows. The readers load the constituents, the result rows ordered by liner and
 * rowid, and the first row per key of [Chemical Data], [TCRule] and [DChemicals] into one
 * AnalysisResults. RunPass works only on that in-memory copy: it computes a DAF and a capped LCTV
 * for each usable row and a verdict for each liner, and it returns the row updates together with
 * the recommendations. WriteUpdates stores both tables' updates inside one transaction, and
 * PostProcessAnalysis chains the read, the pass and the write, falling back to an all "Not
 * Completed" pass when the database fails. BuildDetailRows formats the same input into three liner
 * grids, carrying protective rows into the later grids.
 */
#include "tier2_results/Tier2Results.h"

#include "core/Database.h"
#include "core/Display.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Tier2Results {

namespace {

// Multiplies the LCTV of a metal constituent (chemical type "M"), both for a row's own LCTV and
// for a daughter's threshold.
constexpr double kMetalFactor = 0.85;
constexpr double kThresholdCap = 1000.0;
// RoundDaf also clamps any ratio beyond this magnitude to it, including infinite and NaN ratios.
constexpr double kLargestDaf = 1e30;   // also the DAF of a zero result
// A result equal to this shows as an empty cell on the details page; since it is negative,
// IsUsableResult already rejects it.
constexpr double kUnreadableResult = -999.0;

// These are compared against the stored [Protective] text; any other text, such as "N/A" or empty,
// counts as neither Yes nor No.
const QString kYes = QStringLiteral("Yes");
const QString kNo = QStringLiteral("No");
const QString kNotApplicableCell = QStringLiteral("N/A");

bool IsMetal(const Constituent& constituent)
{
    return constituent.chemicalType == QLatin1String("M");
}

// The value of a standard slot: 1 to 5 from [Chemical Data], 6 the constituent's own.
Number ReferenceValue(int slot, const ChemicalData* chemicalData, const Constituent& own)
{
    // Slot 6 is answered before the null check, so the details page shows a user-defined standard
    // even for a constituent without a [Chemical Data] row, while LookUpStandardValue returns none
    // in that case.
    if (slot == UserDefined)
        return own.standardValue;
    if (!chemicalData)
        return std::nullopt;
    switch (slot) {
    case Mcl: return chemicalData->mcl;
    case InhaleCancer: return chemicalData->cInhaleHbn;
    case InhaleNonCancer: return chemicalData->ncInhaleHbn;
    case IngestCancer: return chemicalData->cIngestHbn;
    case IngestNonCancer: return chemicalData->ncIngestHbn;
    default: return std::nullopt;
    }
}

// Steps common to parents and daughter products: DAF, LCTV with the metal factor, the
// toxicity-characteristic level and the 1000 mg/L cap.
PostProcessed ProcessOwnRow(const Constituent& own, const ChemicalData* chemicalData, Number tcLevel,
                            const ResultRow& row)
{
    // A default PostProcessed has no DAF, LCTV or standard value and all flags false; that is what
    // gets written when the standard, the leachate concentration or a usable result is missing.
    PostProcessed out;
    const Number standard = LookUpStandardValue(row.standard, chemicalData, own);
    if (!standard || !own.leachateConc || !IsUsableResult(row.result))
        return out;
    out.stdValue = standard;
    // It starts at the cap, so a zero result, whose DAF is taken as 1e30, leaves the LCTV at 1000
    // without setting oneKCap, unless the TC level is lower.
    double lctv = kThresholdCap;
    if (*row.result == 0.0) {
        out.daf = kLargestDaf;
    } else {
        // Example: a standard of 0.005 mg/L with a DAF of 1500 gives 7.5, and a metal gets 7.5 ×
        // 0.85 = 6.375.
        out.daf = RoundDaf(*own.leachateConc, *row.result);
        lctv = *standard * *out.daf;
        if (IsMetal(own))
            lctv *= kMetalFactor;
    }
    // The TC level is applied before the 1000 cap, so both flags can be set: an LCTV of 5000 with
    // a TC level of 2000 becomes 2000 (tcCap) and then 1000 (oneKCap).
    if (tcLevel && *tcLevel < lctv) {
        lctv = *tcLevel;
        out.tcCap = true;
    }
    if (lctv > kThresholdCap) {
        lctv = kThresholdCap;
        out.oneKCap = true;
    }
    out.lctv = lctv;
    return out;
}

void SetSolubilityFlag(PostProcessed& out, const ChemicalData* chemicalData)
{
    // This only flags the row; the LCTV is not lowered to the solubility. The flag is false when
    // any of the three values is missing.
    out.solCap = out.lctv && chemicalData && chemicalData->solubility && *chemicalData->solubility < *out.lctv;
}

// A daughter product's threshold for the parent's row, converted back to the parent's
// leachate concentration; none when it cannot cap.
Number DaughterThreshold(const DaughterForCap& entry, const QString& standard)
{
    // A missing or unusable daughter result caps nothing; that covers a failed or unreadable run
    // and the case where no row has this liner and standard.
    if (!IsUsableResult(entry.result))
        return std::nullopt;
    // A factor of 0 or below forms no daughter product.
    if (entry.leachateFactor && *entry.leachateFactor <= 0.0)
        return std::nullopt;
    // The daughter's standard is looked up with the parent row's standard text, so a parent's MCL
    // row is compared with the daughter's MCL.
    const Number stdD = LookUpStandardValue(standard, entry.chemicalData, entry.daughter);
    const Number lcD = entry.daughter.leachateConc;
    if (!stdD || !lcD)
        return std::nullopt;
    const double rD = *entry.result;
    double lctvD = 0.0;
    // The test rD > stdD·lcD/1000 is the same as stdD·(lcD/rD) < 1000, so only a daughter whose
    // unrounded LCTV stays under 1000 gets a real threshold. Example: stdD 0.01, lcD 1 and rD
    // 0.0001 pass the limit of 0.00001; with a DAF of 10000 the threshold is 100, and a factor of
    // 0.5 makes it 200.
    if (rD != 0.0 && rD > *stdD * *lcD / 1000.0) {
        lctvD = *stdD * RoundDaf(*lcD, rD);
        // Without a [DChemicals] factor the threshold is left undivided.
        if (entry.leachateFactor)
            lctvD /= *entry.leachateFactor;
    } else {
        // This lies far above the parent's LCTV, which is at most 1000, for any standard above
        // 1e-26, so such a daughter does not lower it.
        lctvD = *stdD * kLargestDaf;
    }
    if (IsMetal(entry.daughter))
        lctvD *= kMetalFactor;
    return lctvD;
}

// A liner the analysis evaluates: slot is its index into LinerVerdicts::liners and text is its
// recommendation text.
struct LinerUse {
    int slot;
    QString text;
};

// Liners are listed from least to most demanding, and the recommendation logic takes a later index
// as the more demanding liner.
QList<LinerUse> LinersInUse(LinerMode mode)
{
    switch (mode) {
    case LinerMode::UserDefined: return {{0, QStringLiteral("User-defined Liner")}};
    case LinerMode::LandApplication: return {{1, QStringLiteral("No Liner")}};
    case LinerMode::Liners: break;
    }
    return {{1, QStringLiteral("No Liner")}, {2, QStringLiteral("Single Liner")}, {3, QStringLiteral("Composite Liner")}};
}

QString NotProtectiveText(LinerMode mode)
{
    switch (mode) {
    case LinerMode::UserDefined: return QStringLiteral("User-defined Liner Not Protective*");
    case LinerMode::LandApplication: return QStringLiteral("No Liner Not Protective*");
    case LinerMode::Liners: break;
    }
    // With all three liners in use, only the composite liner, the last and most demanding, can
    // make a constituent not protective.
    return QStringLiteral("Composite Liner Not Protective*");
}

// The first daughter result of one parent, daughter, liner and standard.
struct DaughterKey {
    int32_t parentCas;
    int32_t cas;
    int liner;
    QString standard;
    bool operator==(const DaughterKey&) const = default;
};
// Hashes every field that operator== compares, so equal keys hash alike, as QHash requires.
size_t qHash(const DaughterKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.parentCas, key.cas, key.liner, key.standard);
}

// A NULL column, or text that does not convert to a number, reads as none rather than 0.
Number OptionalNumber(const QSqlQuery& query, int column)
{
    const QVariant value = query.value(column);
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? Number(number) : std::nullopt;
}

QVariant Bound(const Number& value)
{
    // A null QVariant of type Double binds SQL NULL, so a missing value writes NULL into the
    // column rather than 0.
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::Double));
}

QString Flag(bool set)
{
    // The cap flags are stored as the texts TRUE and FALSE.
    return set ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

// Runs a read; false with the reason when the database refuses it.
bool Select(QSqlQuery& query, const QString& sql, QString* error)
{
    query = Db::Run(sql);
    if (query.isActive())
        return true;
    // Keeps the first reason, so later failures in the same read do not overwrite it.
    if (error && error->isEmpty())
        *error = query.lastError().text();
    return false;
}

QList<Constituent> ReadConstituents(const QString& table, bool daughters, QString* error)
{
    QList<Constituent> rows;
    QSqlQuery query(Db::Connection());
    // Parent tables have no [Parent_CAS]; selecting the constant 0 keeps the column positions the
    // same for both tables and gives parents a parentCas of 0.
    const QString parentColumn = daughters ? QStringLiteral("[Parent_CAS]") : QStringLiteral("0");
    // A refused query gives an empty list, with the reason left in *error if that was still empty.
    if (!Select(query,
                QStringLiteral("Select [CAS], %1, [ChemicalName], [ChemicalType], [Leachateconc], [Standard_Value] "
                               "from %2 order by rowid")
                    .arg(parentColumn, Db::Quoted(table)),
                error))
        return rows;
    while (Db::Next(query)) {
        Constituent row;
        row.cas = query.value(0).toInt();
        row.parentCas = query.value(1).toInt();
        row.name = query.value(2).toString();
        row.chemicalType = query.value(3).toString();
        row.leachateConc = OptionalNumber(query, 4);
        row.standardValue = OptionalNumber(query, 5);
        rows.append(row);
    }
    return rows;
}

QList<ResultRow> ReadResults(const QString& table, bool daughters, QString* error)
{
    QList<ResultRow> rows;
    QSqlQuery query(Db::Connection());
    const QString parentColumn = daughters ? QStringLiteral("[Parent_CAS]") : QStringLiteral("0");
    // The order by [Liner] and then rowid is what RunPass's first-daughter-result lookup and
    // AddEntry's grid order rely on.
    if (!Select(query,
                QStringLiteral("Select rowid, [CAS], %1, [Liner], [Standard], [result], [Protective], [DAF], [LCTV] "
                               "from %2 order by [Liner], rowid")
                    .arg(parentColumn, Db::Quoted(table)),
                error))
        return rows;
    while (Db::Next(query)) {
        ResultRow row;
        row.rowid = query.value(0).toLongLong();
        row.cas = query.value(1).toInt();
        row.parentCas = query.value(2).toInt();
        row.liner = query.value(3).toInt();
        row.standard = query.value(4).toString();
        row.result = OptionalNumber(query, 5);
        row.protective = query.value(6).toString();
        row.daf = OptionalNumber(query, 7);
        row.lctv = OptionalNumber(query, 8);
        rows.append(row);
    }
    return rows;
}

// Returns a pointer into the hash, valid only while that hash is unchanged, or nullptr when the
// CAS has no row.
const ChemicalData* Find(const QHash<int32_t, ChemicalData>& table, int32_t cas)
{
    const auto it = table.constFind(cas);
    return it == table.constEnd() ? nullptr : &it.value();
}

} // namespace

int StandardSlot(const QString& standard)
{
    static const QStringList named{QStringLiteral("MCL"), QStringLiteral("HBN - Inhalation, Cancer"),
                                   QStringLiteral("HBN - Inhalation, NonCancer"),
                                   QStringLiteral("HBN - Ingestion, Cancer"),
                                   QStringLiteral("HBN - Ingestion, NonCancer")};
    // The text must match exactly and is case-sensitive: "MCL" gives 1, "HBN - Ingestion,
    // NonCancer" gives 5, and any other text, empty included, gives the user-defined slot 6.
    const qsizetype index = named.indexOf(standard);
    return index < 0 ? UserDefined : static_cast<int>(index) + 1;
}

Number LookUpStandardValue(const QString& standard, const ChemicalData* chemicalData, const Constituent& own)
{
    // Unlike ReferenceValue alone, a missing [Chemical Data] row here hides the user-defined value
    // too.
    if (!chemicalData)
        return std::nullopt;
    return ReferenceValue(StandardSlot(standard), chemicalData, own);
}

double RoundDaf(double leachateConc, double result)
{
    const double ratio = leachateConc / result;
    // The negated test also catches NaN and infinity: a zero result gives an infinite or NaN ratio
    // and so ±1e30, and a NaN ratio does not compare below 0, so it goes to the positive side.
    if (!(std::fabs(ratio) <= kLargestDaf))
        return ratio < 0.0 ? -kLargestDaf : kLargestDaf;
    // Two significant digits through the texts the program shows: "0.0E+00", read back
    // in single precision, then the value's own display text.
    char text[32];
    // Example: 2 / 0.0013 = 1538.46 prints as 1.5E+03 and reads back as 1500 in single precision
    // before the display formatting is applied and parsed.
    std::snprintf(text, sizeof text, "%.1E", ratio);
    const float rounded = std::strtof(text, nullptr);
    return zelk::Display::FormatValue(rounded).toDouble();
}

PostProcessed PostProcessDaughterRow(const Constituent& daughter, const ChemicalData* chemicalData, Number tcLevel,
                                     const ResultRow& row)
{
    PostProcessed out = ProcessOwnRow(daughter, chemicalData, tcLevel, row);
    SetSolubilityFlag(out, chemicalData);
    return out;
}

PostProcessed PostProcessParentRow(const Constituent& parent, const ChemicalData* chemicalData, Number tcLevel,
                                   const ResultRow& row, const QList<DaughterForCap>& daughters)
{
    PostProcessed out = ProcessOwnRow(parent, chemicalData, tcLevel, row);
    // Daughter caps apply only when the parent has an LCTV of its own; each threshold below the
    // current LCTV replaces it, so the lowest one wins, and dtrCap is set once any has done so.
    if (out.lctv) {
        for (const DaughterForCap& entry : daughters) {
            const Number threshold = DaughterThreshold(entry, row.standard);
            if (threshold && *threshold < *out.lctv) {
                out.lctv = threshold;
                out.dtrCap = true;
            }
        }
    }
    // The solubility check runs after the daughter caps, so it compares against the final LCTV.
    SetSolubilityFlag(out, chemicalData);
    return out;
}

LinerMode ModeOf(int infiltrationMode, const QString& wmuTypeCode)
{
    // Infiltration mode 1 takes precedence over the WMU type, so a land-application unit in mode 1
    // is still user-defined.
    if (infiltrationMode == 1)
        return LinerMode::UserDefined;
    if (wmuTypeCode == QLatin1String("LAU"))
        return LinerMode::LandApplication;
    return LinerMode::Liners;
}

void UpdateVerdict(LinerVerdicts& verdicts, const ResultRow& row, LinerMode mode)
{
    if (row.liner < 0 || row.liner > 2)
        return;
    // In user-defined mode every liner number maps to slot 0; otherwise liners 0, 1 and 2 go to
    // slots 1, 2 and 3.
    Verdict& slot = verdicts.liners[mode == LinerMode::UserDefined ? 0 : row.liner + 1];
    // No is sticky: a later Yes never overrides it, and texts other than Yes and No leave the slot
    // as it is.
    if (row.protective == kNo)
        slot = Verdict::No;
    else if (row.protective == kYes && slot != Verdict::No)
        slot = Verdict::Yes;
}

const QString& NotCompleted()
{
    static const QString text = QStringLiteral("Not Completed");
    return text;
}

QString ConstituentRecommendation(const LinerVerdicts& verdicts, LinerMode mode)
{
    const QList<LinerUse> liners = LinersInUse(mode);
    // Example with all three liners: No, Yes, Yes gives lastNo 0 and the answer "Single Liner";
    // Yes, No, Unknown gives lastNo 1 with no Yes after it, so "Not Completed". A Yes below the
    // last No is never chosen.
    qsizetype lastNo = -1;
    for (qsizetype i = 0; i < liners.size(); ++i)
        if (verdicts.liners[liners.at(i).slot] == Verdict::No)
            lastNo = i;
    for (qsizetype i = lastNo + 1; i < liners.size(); ++i)
        if (verdicts.liners[liners.at(i).slot] == Verdict::Yes)
            return liners.at(i).text;
    // This is reached when no Yes follows the last No; only a No on the most demanding liner in
    // use yields the not-protective text.
    if (lastNo == liners.size() - 1)
        return NotProtectiveText(mode);
    return NotCompleted();
}

bool IsNotProtectiveText(const QString& text)
{
    return text == NotProtectiveText(LinerMode::Liners) || text == NotProtectiveText(LinerMode::LandApplication) ||
           text == NotProtectiveText(LinerMode::UserDefined);
}

bool IsProtectiveText(const QString& text)
{
    // The Liners list already holds "No Liner", so land-application texts are covered without
    // checking that mode.
    for (const LinerMode mode : {LinerMode::Liners, LinerMode::UserDefined})
        for (const LinerUse& liner : LinersInUse(mode))
            if (liner.text == text)
                return true;
    return false;
}

Overall OverallRecommendation(const QStringList& recommendations, LinerMode mode, bool runAborted)
{
    // An aborted run reports Not Completed whatever the recommendations say.
    if (runAborted)
        return {NotCompleted(), false, false};
    // The first not-protective text found decides the result, ahead of any Not Completed entries.
    for (const QString& text : recommendations)
        if (IsNotProtectiveText(text))
            return {text, false, true};
    const QList<LinerUse> liners = LinersInUse(mode);
    qsizetype mostDemanding = 0;
    for (const QString& text : recommendations) {
        qsizetype rank = -1;
        for (qsizetype i = 0; i < liners.size(); ++i)
            if (liners.at(i).text == text)
                rank = i;
        // Any text not among this mode's liners, Not Completed included, makes the whole analysis
        // Not Completed.
        if (rank < 0)
            return {NotCompleted(), false, false};
        // The overall liner is the most demanding one any constituent needs, so No Liner and
        // Composite Liner give Composite Liner. An empty list leaves rank 0, the first liner, as
        // protective.
        mostDemanding = std::max(mostDemanding, rank);
    }
    // User-defined mode has a single liner, so its text is replaced by a fixed protective wording.
    if (mode == LinerMode::UserDefined)
        return {QStringLiteral("User-defined Liner Protective"), true, false};
    return {liners.at(mostDemanding).text, true, false};
}

PassOutcome RunPass(const AnalysisResults& input, LinerMode mode, bool runAborted)
{
    PassOutcome out;
    // Rows are kept as pointers into input, grouped per constituent in input order, so input must
    // stay unchanged while the pass runs.
    QHash<int32_t, QList<const ResultRow*>> parentRows;
    for (const ResultRow& row : input.parentResults)
        parentRows[row.cas].append(&row);
    QHash<QPair<int32_t, int32_t>, QList<const ResultRow*>> daughterRows;
    QHash<DaughterKey, Number> firstDaughterResult;
    // firstDaughterResult keeps the first row for each parent, daughter, liner and standard in
    // input order, even when that result is unusable; a parent's daughter cap then uses only that
    // result.
    for (const ResultRow& row : input.daughterResults) {
        daughterRows[{row.parentCas, row.cas}].append(&row);
        const DaughterKey key{row.parentCas, row.cas, row.liner, row.standard};
        if (!firstDaughterResult.contains(key))
            firstDaughterResult.insert(key, row.result);
    }
    // Groups the daughter constituents by parent CAS, so each parent row's caps can be built.
    QHash<int32_t, QList<const Constituent*>> daughtersOf;
    for (const Constituent& daughter : input.daughters)
        daughtersOf[daughter.parentCas].append(&daughter);

    QStringList recommendations;
    const auto judge = [&](const Constituent& constituent, const QList<const ResultRow*>& rows, bool daughter) {
        // Every constituent gets a summary row; an aborted run leaves them all as Not Completed
        // and produces no updates.
        QString recommendation = NotCompleted();
        if (!runAborted) {
            const ChemicalData* chemicalData = Find(input.chemicalData, constituent.cas);
            const Number tcLevel = input.tcLevels.value(constituent.cas);
            LinerVerdicts verdicts;
            for (const ResultRow* row : rows) {
                // The verdict comes from every row, failed and unreadable results included; only
                // the post-processing skips those rows.
                UpdateVerdict(verdicts, *row, mode);
                if (!IsUsableResult(row->result))
                    continue;
                if (daughter) {
                    out.daughterUpdates.append(
                        {row->rowid, PostProcessDaughterRow(constituent, chemicalData, tcLevel, *row)});
                    continue;
                }
                QList<DaughterForCap> caps;
                // A daughter with no result for this liner and standard, or without a [DChemicals]
                // factor, gets none from value(), which DaughterThreshold treats as no cap or no
                // division.
                for (const Constituent* entry : daughtersOf.value(constituent.cas)) {
                    caps.append({*entry, Find(input.chemicalData, entry->cas),
                                 firstDaughterResult.value({constituent.cas, entry->cas, row->liner, row->standard}),
                                 input.leachateFactors.value({constituent.cas, entry->cas})});
                }
                out.parentUpdates.append(
                    {row->rowid, PostProcessParentRow(constituent, chemicalData, tcLevel, *row, caps)});
            }
            recommendation = ConstituentRecommendation(verdicts, mode);
        }
        out.rows.append({constituent.cas, constituent.name, recommendation});
        recommendations.append(recommendation);
    };
    // Parents come first and daughters second, so the summary rows and recommendations follow that
    // order.
    for (const Constituent& parent : input.parents)
        judge(parent, parentRows.value(parent.cas), false);
    for (const Constituent& daughter : input.daughters)
        judge(daughter, daughterRows.value({daughter.parentCas, daughter.cas}), true);
    out.overall = OverallRecommendation(recommendations, mode, runAborted);
    return out;
}

namespace {

AnalysisResults ReadAll(bool withResults, QString* error)
{
    AnalysisResults input;
    // A failed constituent read leaves its list empty while reading continues, and error keeps
    // only the first reason.
    input.parents = ReadConstituents(QStringLiteral("LocChems"), false, error);
    input.daughters = ReadConstituents(QStringLiteral("LocDChems"), true, error);
    // Without results only the constituents are read, which is enough for a pass that reports Not
    // Completed.
    if (!withResults)
        return input;
    input.parentResults = ReadResults(QStringLiteral("Parent Results"), false, error);
    input.daughterResults = ReadResults(QStringLiteral("Daughter Results"), true, error);

    QSqlQuery query(Db::Connection());
    // Only the [Chemical Data] rows for a CAS present in either constituent table are loaded.
    if (Select(query,
               QStringLiteral("Select [CAS], [MCL], [C_Inhale_HBN], [NC_Inhale_HBN], [C_Ingest_HBN], "
                              "[NC_Ingest_HBN], [Solubility_Value] from [Chemical Data] where [CAS] in "
                              "(Select [CAS] from [LocChems] union Select [CAS] from [LocDChems]) order by rowid"),
               error)) {
        while (Db::Next(query)) {
            const int32_t cas = query.value(0).toInt();
            // The first row per CAS in rowid order wins, and later duplicates are skipped.
            if (input.chemicalData.contains(cas))
                continue;
            // The field order follows ChemicalData: the MCL, the four HBNs, then the solubility.
            input.chemicalData.insert(cas, {OptionalNumber(query, 1), OptionalNumber(query, 2),
                                            OptionalNumber(query, 3), OptionalNumber(query, 4),
                                            OptionalNumber(query, 5), OptionalNumber(query, 6)});
        }
    }
    if (Select(query, QStringLiteral("Select [CASNumber], [TCLevel] from [TCRule] order by rowid"), error)) {
        while (Db::Next(query)) {
            const int32_t cas = query.value(0).toInt();
            // A first row with a NULL level is stored as none and still blocks later rows for that
            // CAS.
            if (!input.tcLevels.contains(cas))
                input.tcLevels.insert(cas, OptionalNumber(query, 1));
        }
    }
    if (Select(query, QStringLiteral("Select [ParentCAS], [CAS], [LeachateFactor] from [DChemicals] order by rowid"),
               error)) {
        while (Db::Next(query)) {
            const QPair<int32_t, int32_t> pair{query.value(0).toInt(), query.value(1).toInt()};
            if (!input.leachateFactors.contains(pair))
                input.leachateFactors.insert(pair, OptionalNumber(query, 2));
        }
    }
    return input;
}

AnalysisResults Read(bool withResults, QString* error)
{
    // A read that breaks off part-way would leave constituents or results out unseen.
    Db::FailureWatch reading;
    AnalysisResults input = ReadAll(withResults, error);
    // The watch's reason is used only when no query has already given one.
    if (reading.Failed() && error && error->isEmpty())
        *error = reading.Error();
    return input;
}

bool Write(const QString& table, const QList<RowUpdate>& updates, bool daughters, QString* error)
{
    QSqlQuery query(Db::Connection());
    // Dtr_Cap appears only for parent tables, so the positional bindings below must follow the
    // same order and skip it for daughters.
    const QString sql = QStringLiteral("Update %1 set [DAF]=?, [LCTV]=?, [TC_Cap]=?, [1K_Cap]=?, %2[Sol_Cap]=?, "
                                       "[std_value]=? where rowid=?")
                            .arg(Db::Quoted(table), daughters ? QString() : QStringLiteral("[Dtr_Cap]=?, "));
    // error must be non-null here; WriteUpdates always passes its own string.
    if (!query.prepare(sql)) {
        *error = query.lastError().text();
        return false;
    }
    for (const RowUpdate& update : updates) {
        const PostProcessed& v = update.values;
        int i = 0;
        query.bindValue(i++, Bound(v.daf));
        query.bindValue(i++, Bound(v.lctv));
        query.bindValue(i++, Flag(v.tcCap));
        query.bindValue(i++, Flag(v.oneKCap));
        if (!daughters)
            query.bindValue(i++, Flag(v.dtrCap));
        query.bindValue(i++, Flag(v.solCap));
        query.bindValue(i++, Bound(v.stdValue));
        query.bindValue(i++, update.rowid);
        // The first failing row stops the write, and the rows already updated stay inside the open
        // transaction.
        if (!query.exec()) {
            *error = query.lastError().text();
            return false;
        }
    }
    return true;
}

} // namespace

AnalysisResults ReadAnalysisResults(bool withResults)
{
    // No reason reaches the caller: a table that fails to read comes back empty or only partly
    // filled.
    return Read(withResults, nullptr);
}

bool WriteUpdates(const PassOutcome& outcome, QString* error)
{
    QString reason;
    Db::Transaction transaction;
    // This short-circuits: without an active transaction nothing is written, parents are written
    // before daughters, and the commit is tried only after both tables succeed.
    const bool written = transaction.IsActive() &&
                         Write(QStringLiteral("Parent Results"), outcome.parentUpdates, false, &reason) &&
                         Write(QStringLiteral("Daughter Results"), outcome.daughterUpdates, true, &reason) &&
                         transaction.Commit();
    // When the failure came from the transaction itself rather than from a statement, the
    // transaction's own error text is used.
    if (!written && reason.isEmpty())
        reason = transaction.Error();
    if (!written && error)
        *error = reason;
    return written;
}

SummaryResult PostProcessAnalysis(int infiltrationMode, const QString& wmuTypeCode, bool runAborted)
{
    SummaryResult summary;
    const LinerMode mode = ModeOf(infiltrationMode, wmuTypeCode);
    // An aborted run reads only the constituents, since none of its results are post-processed.
    AnalysisResults input = Read(!runAborted, &summary.error);
    if (summary.error.isEmpty()) {
        summary.outcome = RunPass(input, mode, runAborted);
        // An aborted run writes nothing and returns its all Not Completed pass.
        if (runAborted || WriteUpdates(summary.outcome, &summary.error))
            return summary;
    }
    // Nothing was stored; no constituent counts as judged.
    input.parentResults.clear();
    input.daughterResults.clear();
    // Rerunning as aborted drops every update, so the caller gets no update lists from the failed
    // pass.
    summary.outcome = RunPass(input, mode, true);
    // The caller always gets a reason when this path is taken.
    if (summary.error.isEmpty())
        summary.error = QStringLiteral("unknown database error");
    return summary;
}

// The details page's rows.
namespace {

QString ValueCell(const Number& value)
{
    // Values are shown in single precision through the program's display format, and a missing
    // value is an empty cell.
    return value ? zelk::Display::FormatValue(static_cast<float>(*value)) : QString();
}

// An unreadable result shows as an empty cell, as a missing one does.
QString ResultCell(const Number& result)
{
    // A failed run's -1 is still shown as a number.
    if (result && *result == kUnreadableResult)
        return QString();
    return ValueCell(result);
}

// These are cells 0 to 2 of every row: the CAS, the trimmed name and the leachate concentration.
QStringList RowPrefix(const Constituent& constituent)
{
    return {zelk::Display::FormatCAS(constituent.cas), constituent.name.trimmed(),
            ValueCell(constituent.leachateConc)};
}

QStringList ResultsRow(const QStringList& prefix, const ResultRow& row, const Number& reference,
                       const QString& verdict)
{
    // These are cells 3 to 8: DAF, LCTV, standard, reference value, result and verdict.
    return prefix + QStringList{ValueCell(row.daf), ValueCell(row.lctv), row.standard, ValueCell(reference),
                                ResultCell(row.result), verdict};
}

// Takes a no-liner row by value, sets its DAF, LCTV and result (cells 3, 4 and 7) to N/A, and
// keeps the CAS, name, concentration, standard and reference, with the label as the verdict.
QStringList CarriedFrom(QStringList noLinerRow, const QString& label)
{
    noLinerRow[3] = kNotApplicableCell;
    noLinerRow[4] = kNotApplicableCell;
    noLinerRow[7] = kNotApplicableCell;
    noLinerRow[8] = label;
    return noLinerRow;
}

// A daughter entry's carried row is made from its table rows, with the reference value
// as plain number text.
QStringList DaughterCarried(const Constituent& entry, const ResultRow& row, const Number& reference,
                            const QString& label)
{
    // Uses the same nine-cell layout as CarriedFrom, but the name is not trimmed.
    return {zelk::Display::FormatCAS(entry.cas),
            entry.name,
            ValueCell(entry.leachateConc),
            kNotApplicableCell,
            kNotApplicableCell,
            row.standard,
            reference ? zelk::Display::GeneralNumber(*reference) : QString(),
            kNotApplicableCell,
            label};
}

void AddEntry(DetailGrids& grids, const Constituent& entry, const ChemicalData* chemicalData,
              const QList<const ResultRow*>& rows, bool daughter)
{
    // There is one mark per standard slot 1 to 6, with index 0 unused: 5 means unsettled, 0
    // protective with no liner, and 1 first protective with a single liner.
    std::array<int, 7> marks;
    marks.fill(5);
    std::array<QList<const ResultRow*>, 3> byLiner;
    // Rows with a liner number outside 0 to 2 appear in no grid.
    for (const ResultRow* row : rows)
        if (row->liner >= 0 && row->liner <= 2)
            byLiner[row->liner].append(row);
    const QStringList prefix = RowPrefix(entry);
    const auto reference = [&](const ResultRow& row) {
        return ReferenceValue(StandardSlot(row.standard), chemicalData, entry);
    };

    QList<QStringList> noLinerRows;
    for (const ResultRow* row : byLiner[0]) {
        if (row->protective == kYes)
            marks[StandardSlot(row->standard)] = 0;
        noLinerRows.append(ResultsRow(prefix, *row, reference(*row), row->protective));
    }
    grids.rows[0] += noLinerRows;

    if (!byLiner[1].isEmpty()) {
        for (const ResultRow* row : byLiner[1]) {
            int& mark = marks[StandardSlot(row->standard)];
            // Only a standard not already protected without a liner can be settled by the single
            // liner.
            if (mark == 5 && row->protective == kYes)
                mark = 1;
            // A standard already protective with no liner shows the See No Liner label instead of
            // its single-liner verdict.
            grids.rows[1].append(ResultsRow(prefix, *row, reference(*row), mark == 0 ? kSeeNoLiner : row->protective));
        }
    } else {
        // With no single-liner rows, each protective no-liner row is carried over; index i matches
        // noLinerRows because both lists were filled in the same order.
        for (qsizetype i = 0; i < byLiner[0].size(); ++i) {
            const ResultRow& row = *byLiner[0].at(i);
            if (row.protective != kYes)
                continue;
            grids.rows[1].append(daughter ? DaughterCarried(entry, row, reference(row), kSeeNoLiner)
                                          : CarriedFrom(noLinerRows.at(i), kSeeNoLiner));
        }
    }

    if (!byLiner[2].isEmpty()) {
        for (const ResultRow* row : byLiner[2]) {
            const int mark = marks[StandardSlot(row->standard)];
            // Example: an MCL that is No with no liner and Yes with a single liner has mark 1, so
            // its composite row reads See Single Liner Results.
            const QString verdict = mark == 0 ? kSeeNoLiner : mark == 1 ? kSeeSingleLiner : row->protective;
            grids.rows[2].append(ResultsRow(prefix, *row, reference(*row), verdict));
        }
    } else if (daughter) {
        for (const ResultRow* row : byLiner[0])
            if (row->protective == kYes)
                grids.rows[2].append(DaughterCarried(entry, *row, reference(*row), kSeeNoLiner));
        for (const ResultRow* row : byLiner[1])
            if (row->protective == kYes && marks[StandardSlot(row->standard)] == 1)
                grids.rows[2].append(DaughterCarried(entry, *row, reference(*row), kSeeSingleLiner));
    } else {
        // A parent entry without composite rows is carried from the no-liner cells, where cell 8
        // is the verdict and cell 5 the standard; so a standard settled at the single liner is
        // carried only when it has a no-liner row.
        for (const QStringList& cells : noLinerRows) {
            if (cells.at(8) == kYes)
                grids.rows[2].append(CarriedFrom(cells, kSeeNoLiner));
            else if (marks[StandardSlot(cells.at(5))] == 1)
                grids.rows[2].append(CarriedFrom(cells, kSeeSingleLiner));
        }
    }
}

} // namespace

DetailGrids BuildDetailRows(const AnalysisResults& input)
{
    // The rows of one liner in stored order: the input comes ordered by liner, then rowid.
    QHash<int32_t, QList<const ResultRow*>> parentRows;
    for (const ResultRow& row : input.parentResults)
        parentRows[row.cas].append(&row);
    QHash<QPair<int32_t, int32_t>, QList<const ResultRow*>> daughterRows;
    for (const ResultRow& row : input.daughterResults)
        daughterRows[{row.parentCas, row.cas}].append(&row);

    DetailGrids grids;
    // Each constituent's rows are appended whole to each grid, parents first, so the grids keep
    // constituent order.
    for (const Constituent& parent : input.parents)
        AddEntry(grids, parent, Find(input.chemicalData, parent.cas), parentRows.value(parent.cas), false);
    for (const Constituent& entry : input.daughters)
        AddEntry(grids, entry, Find(input.chemicalData, entry.cas), daughterRows.value({entry.parentCas, entry.cas}),
                 true);
    return grids;
}

} // namespace Tier2Results
