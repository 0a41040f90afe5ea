#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

// The Tier 2 results: the post-processing of the model results (DAF, LCTV with its
// caps, the standard value), the liner verdicts and recommendations, and the rows of
// the details page. The rules work on rows already read; one reader and one writer
// sit around them, so the pages, the tests and the benchmark share one piece of code.
namespace Tier2Results {

using Number = std::optional<double>;

// The six concrete standards in their fixed order; any other text is slot 6.
enum Slot : int { Mcl = 1, InhaleCancer, InhaleNonCancer, IngestCancer, IngestNonCancer, UserDefined };
int StandardSlot(const QString& standard);

// What the results need of a constituent's [Chemical Data] row.
struct ChemicalData {
    Number mcl;
    Number cInhaleHbn;
    Number ncInhaleHbn;
    Number cIngestHbn;
    Number ncIngestHbn;
    Number solubility;
};

// A [LocChems] row, or a [LocDChems] row (parentCas set).
struct Constituent {
    int32_t cas = 0;
    int32_t parentCas = 0;
    QString name;                  // as stored
    QString chemicalType;          // "M" a metal
    Number leachateConc;           // mg/L
    Number standardValue;          // the user's standard, mg/L
};

// A row of [Parent Results] or [Daughter Results].
struct ResultRow {
    qint64 rowid = 0;
    int32_t cas = 0;
    int32_t parentCas = 0;         // daughter rows
    int liner = 0;                 // 0 no liner (or user-defined infiltration), 1 single, 2 composite
    QString standard;
    Number result;                 // -1 a failed run, -999 an unreadable result
    QString protective;            // "Yes", "No", "N/A" or empty
    Number daf;
    Number lctv;
};

// The standard value of a row's standard: liners 1 to 5 from the constituent's
// [Chemical Data] row, any other text the constituent's own value. Without a
// [Chemical Data] row there is no standard value at all.
Number LookUpStandardValue(const QString& standard, const ChemicalData* chemicalData, const Constituent& own);

// The leachate concentration over the result, rounded to two significant digits as the
// double nearest that decimal value; a ratio above 1E+30 is 1E+30. result must not be 0.
double RoundDaf(double leachateConc, double result);

// A model result the post-processing works on: a value, not a failed (-1) or an
// unreadable (-999) run.
inline bool IsUsableResult(const Number& result) { return result.has_value() && *result >= 0.0; }

// The post-processed columns of one result row; Dtr_Cap belongs to parent rows only.
struct PostProcessed {
    Number daf;
    Number lctv;
    bool tcCap = false;
    bool oneKCap = false;
    bool dtrCap = false;
    bool solCap = false;
    Number stdValue;

    bool operator==(const PostProcessed&) const = default;
};

// One daughter product of a parent, with what its cap needs for one parent row: its
// first result of the same liner and standard (none: it caps nothing).
struct DaughterForCap {
    Constituent daughter;                  // the [LocDChems] row
    const ChemicalData* chemicalData = nullptr;
    Number result;
    Number leachateFactor;
};

PostProcessed PostProcessDaughterRow(const Constituent& daughter, const ChemicalData* chemicalData,
                                     Number tcLevel, const ResultRow& row);
PostProcessed PostProcessParentRow(const Constituent& parent, const ChemicalData* chemicalData, Number tcLevel,
                                   const ResultRow& row, const QList<DaughterForCap>& daughters);

// Which liners an analysis evaluates.
enum class LinerMode {
    Liners,            // no liner, single and composite liner
    LandApplication,   // no liner only
    UserDefined,       // the user-defined liner only (user-defined infiltration)
};
LinerMode ModeOf(int infiltrationMode, const QString& wmuTypeCode);

// The verdict of each liner of one constituent: slot 0 the user-defined liner, 1 to 3
// no liner, single and composite liner.
enum class Verdict { Unknown, Yes, No };
struct LinerVerdicts {
    std::array<Verdict, 4> liners{Verdict::Unknown, Verdict::Unknown, Verdict::Unknown, Verdict::Unknown};
};
// One "No" among a liner's rows makes it No; otherwise one "Yes" makes it Yes. A row of
// another liner number is passed over.
void UpdateVerdict(LinerVerdicts& verdicts, const ResultRow& row, LinerMode mode);

const QString& NotCompleted();
// The least demanding liner in use that is Yes and lies above every liner that is No;
// the not-protective text when the most demanding liner is No; else "Not Completed".
QString ConstituentRecommendation(const LinerVerdicts& verdicts, LinerMode mode);
bool IsNotProtectiveText(const QString& text);
bool IsProtectiveText(const QString& text);

struct Overall {
    QString text;
    bool protective = false;
    bool notProtective = false;   // red, with the warning
};
Overall OverallRecommendation(const QStringList& constituentRecommendations, LinerMode mode, bool runAborted);

// Everything the pass reads, each reference table once.
struct AnalysisResults {
    QList<Constituent> parents;            // [LocChems] in stored order
    QList<Constituent> daughters;          // [LocDChems] in stored order
    QHash<int32_t, ChemicalData> chemicalData;                  // first row per CAS
    QHash<int32_t, Number> tcLevels;                            // first [TCRule] row per CAS
    QHash<QPair<int32_t, int32_t>, Number> leachateFactors;     // first [DChemicals] row per (parent, daughter)
    QList<ResultRow> parentResults;        // by Liner, then stored order
    QList<ResultRow> daughterResults;      // by Liner, then stored order
};

struct RowUpdate {
    qint64 rowid = 0;
    PostProcessed values;
};

struct SummaryRow {
    int32_t cas = 0;
    QString name;
    QString recommendation;
};

struct PassOutcome {
    QList<RowUpdate> parentUpdates;
    QList<RowUpdate> daughterUpdates;
    QList<SummaryRow> rows;                // parents, then daughter products
    Overall overall;
};

// The pass over every result row: the parents in [LocChems] order, then the daughter
// entries in [LocDChems] order; verdicts from every row, post-processing of the usable ones.
// With runAborted nothing is post-processed and everything reads "Not Completed".
PassOutcome RunPass(const AnalysisResults& input, LinerMode mode, bool runAborted);

// The database side. Reading without results reads only the constituents.
AnalysisResults ReadAnalysisResults(bool withResults = true);
bool WriteUpdates(const PassOutcome& outcome, QString* error = nullptr);

// The summary page's load: reads, runs the pass and stores it in one transaction. A
// failing database rolls back and yields "Not Completed" throughout, with the reason.
struct SummaryResult {
    PassOutcome outcome;
    QString error;
};
SummaryResult PostProcessAnalysis(int infiltrationMode, const QString& wmuTypeCode, bool runAborted);

// The details page: three grids of nine cells per row.
inline const QString kSeeNoLiner = QStringLiteral("See No Liner Results");
inline const QString kSeeSingleLiner = QStringLiteral("See Single Liner Results");
struct DetailGrids {
    std::array<QList<QStringList>, 3> rows;
};
DetailGrids BuildDetailRows(const AnalysisResults& input);

} // namespace Tier2Results
