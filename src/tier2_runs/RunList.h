#pragma once

#include "core/Database.h"
#include "core/VASKRun.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <optional>

struct AnalysisState;

// The run list of the run manager, without the page: which constituents and daughter
// products the model still has to run, what earlier runs still justify, and how one
// run's result is judged. Parents and daughter products take the same paths.
namespace RunList {

constexpr int kStandardCount = 6;
constexpr int kMaxLiners = 3;

// "MCL", the four HBN standards and "User Defined", in the order every judging uses.
const QStringList& StandardNames();
// The `Chemical Data` columns of the first five standards, in the same order.
const QStringList& ChemicalStandardColumns();
extern const QString kAllAvailable;

// The run-list texts of a liner cell and a row's status.
extern const QString kProtective;
extern const QString kNotProtective;
extern const QString kAbortedOrInvalid;
extern const QString kFailedRun;        // "N/A"
extern const QString kRerunRequired;
extern const QString kCompleted;
extern const QString kNotCompleted;
extern const QString kRunning;
extern const QString kCurrent;

// One row of the run list: a parent constituent, or one pair of parent and daughter product.
struct Constituent {
    qlonglong cas = 0;
    qlonglong parentCas = 0;     // daughter products only
    bool daughter = false;
    bool listsDaughters = false; // a parent that `DChemicals` names as one
    QString name;
    QString standardName;
    QVariant standardValue;      // Null when none
    // `MCL`, `C_Inhale_HBN`, `NC_Inhale_HBN`, `C_Ingest_HBN`, `NC_Ingest_HBN` of its
    // `Chemical Data` row; Null where it has none.
    std::array<QVariant, kStandardCount - 1> chemicalStandards;
};

// Every `LocChems` row in stored order, each followed by its `LocDChems` rows; failed
// when any of them, or a `Chemical Data` row they need, could not be read.
Db::Lookup<QList<Constituent>> LoadConstituents();

// The value each standard is judged against; none where the constituent has no such
// standard. With one chosen standard only that standard has one.
using Thresholds = std::array<std::optional<double>, kStandardCount>;
Thresholds ThresholdsOf(const Constituent& c);
// The chosen standard's position in StandardNames(); -1 for "All Available" or an unknown text.
int StandardIndex(const QString& standardName);

// What one arrival on the page runs with.
struct RunSetup {
    QString wmuCode;
    bool userDefinedInfiltration = false;
    int linerCount = 3;      // 1 for a land application unit or user-defined infiltration
    QStringList linerCodes;  // "NL" ("UD" with user-defined infiltration), "CL", "GM"

    static RunSetup For(const AnalysisState& state);
    // The `Liner` value of the results tables for liner position i (0-based).
    int LinerValue(int i) const { return userDefinedInfiltration ? 0 : i; }
};

// The `LocChems` and `LocDChems` rows that a Start writes the model input files from,
// read once for all its runs.
struct InputRows {
    QHash<qlonglong, QSqlRecord> parents;                      // by CAS
    QHash<QPair<qlonglong, qlonglong>, QSqlRecord> daughters;  // by CAS and parent CAS

    static Db::Lookup<InputRows> Load();
    // The constituent's row; an empty record when it has none.
    QSqlRecord Of(const Constituent& c) const;
};

// File names in the run folder: the model input file and the result file it leaves.
QString InputFileName(const Constituent& c, const RunSetup& setup, int liner);
QString ResultFileName(const Constituent& c, const RunSetup& setup, int liner);

// One row of `Parent Results` or `Daughter Results`; an empty protective text is Null.
struct ResultRow {
    int liner = 0;
    QString standard;
    double result = 0.0;
    QString protective;
};

// The results of one constituent per liner and standard; none where there is none.
using StandardResults = std::array<std::optional<double>, kStandardCount>;
using LinerResults = std::array<StandardResults, kMaxLiners>;

// Where earlier results come from: the result lines of the analysis opened or last
// saved, held since then (a later matching line wins), else the run folder's result files. A voided file's saved
// line never counts, and the file itself only after a later run succeeded.
struct ResultSources {
    QStringList savedLines;
    QHash<QString, QString> savedByName;  // upper-case file name: its last saved line
    QString runFolder;
    QHash<QString, bool> voided;

    static ResultSources For(const AnalysisState& state);
    void SetSavedLines(const QStringList& lines);
    StandardResults Find(const QString& resultFileName, const Thresholds& thresholds) const;
};

// A saved result line's value of a standard (position in StandardNames()): none when the
// line is not whole (Analysis::SavedResultValues), lacks the field, or the field holds no
// result (below 0).
std::optional<double> SavedLineValue(const QString& line, int standard);

// The liner summaries ("Protective", "Not Protective" or empty) and the result rows that
// earlier results justify.
struct Listing {
    std::array<QString, kMaxLiners> summaries;
    QList<ResultRow> rows;
    bool Complete(int linerCount) const;
};
Listing Evaluate(const Constituent& c, const Thresholds& thresholds, const LinerResults& results,
                 const RunSetup& setup);

// How a row arrives on the page, by the change status of the inputs.
enum class Arrival {
    NeverRun,  // empty status, runs needed, nothing listed
    Rerun,     // "Rerun Req'd", nothing listed
    Listed,    // summaries and result rows from earlier results
};
Arrival ArrivalOf(const Constituent& c, int changeStatus, const AnalysisState& state);

// One arrival's run list row.
struct ListedRow {
    Constituent constituent;
    QString status;
    std::array<QString, kMaxLiners> cells;
};
struct RunListing {
    QList<ListedRow> rows;
    bool runNeeded = false;
    // The results tables could not be rebuilt: they are as they were, and every row that
    // could be read reads "Not Completed", with nothing to run.
    bool failed = false;
    QString error;
};
// Rebuilds the run list and, in one transaction, empties both results tables and writes
// the rows that earlier results justify.
RunListing Rebuild(const RunSetup& setup, int changeStatus, const AnalysisState& state);

// The outcome of one liner's model run.
struct LinerVerdict {
    QString cellText;
    bool protective = false;
    bool abortRow = false;    // the Start's abort flag: rows from here on end "Not Completed"
    bool runAborted = false;
    QList<ResultRow> rows;
};
// Judges the result file's results against the standard or all available ones.
LinerVerdict Judge(const Constituent& c, const Thresholds& thresholds, const VASKRun::SatResults& read,
                   int linerValue);
// A run that did not start, failed, or left no result file.
LinerVerdict FailedRun(const Constituent& c, int linerValue);

// Appends result rows to `Parent Results` or, for a daughter product, `Daughter Results`;
// false, with the reason, when the database refused one.
bool AppendResultRows(const Constituent& c, const QList<ResultRow>& rows, QString* error = nullptr);

} // namespace RunList
