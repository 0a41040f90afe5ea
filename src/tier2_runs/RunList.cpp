/*
 * Builds the run manager's run list from the analysis database and judges model results against
 * standards. LoadConstituents reads four tables once and lists each parent followed by its
 * daughter products. ThresholdsOf gives the values to compare with, ResultSources::Find gives the
 * earlier results per liner, and Evaluate turns them into liner summaries and result rows. Rebuild
 * writes those rows for every constituent after emptying both results tables, all in one
 * transaction. Judge and FailedRun turn one fresh run into a verdict whose rows AppendResultRows
 * stores. Position k always means the k-th entry of StandardNames.
 */
#include "tier2_runs/RunList.h"

#include "core/AnalysisState.h"
#include "core/ProgramFolder.h"
#include "core/SavedAnalysis.h"
#include "core/VASKRun.h"

#include <QSet>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>

namespace RunList {

// The standard name that means judging against every standard with a value. It is compared
// exactly, so any other spelling goes to StandardIndex, which gives -1.
const QString kAllAvailable = QStringLiteral("All Available");
const QString kProtective = QStringLiteral("Protective");
const QString kNotProtective = QStringLiteral("Not Protective");
const QString kAbortedOrInvalid = QStringLiteral("Aborted or Invalid");
const QString kFailedRun = QStringLiteral("N/A");
const QString kRerunRequired = QStringLiteral("Rerun Req'd");
const QString kCompleted = QStringLiteral("Completed");
const QString kNotCompleted = QStringLiteral("Not Completed");
const QString kRunning = QStringLiteral("Running");
const QString kCurrent = QStringLiteral("Current");

namespace {

// The marker for no result: the result file reader reports it, AsResult turns it into none, and a
// single-standard row without a result stores it.
constexpr double kNoResult = -999.0;
// Width of the file-name field at the start of a saved result line; that field, trimmed and
// upper-cased, is the line's key in savedByName.
constexpr int kResultNameWidth = 40;
// The field of a saved result line that holds each standard: 1 MCL, 2 cancer,
// 3 non-cancer, 4 user-defined.
constexpr std::array<int, kStandardCount> kSavedField = {1, 2, 3, 2, 3, 4};

// Null, or text that is not a number, gives none, so such a standard column sets no threshold; a
// stored 0 is kept as a threshold of 0.
std::optional<double> NumberOf(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

// Only the exact marker -999 becomes none; every other value, negative ones included, is kept as a
// result.
std::optional<double> AsResult(double value)
{
    return value == kNoResult ? std::nullopt : std::optional<double>(value);
}

// The standard columns of each `Chemical Data` row, by CAS: the first row where several
// share one.
using ChemicalStandards = QHash<qlonglong, std::array<QVariant, kStandardCount - 1>>;

// A constituent of the run list from its table row and its `Chemical Data` row.
Constituent FromRow(const QSqlRecord& row, bool daughter, const ChemicalStandards& chemical)
{
    Constituent c;
    c.cas = row.value(QStringLiteral("CAS")).toLongLong();
    c.daughter = daughter;
    if (daughter)
        c.parentCas = row.value(QStringLiteral("Parent_CAS")).toLongLong();
    c.name = Db::Text(row, QStringLiteral("ChemicalName"));
    c.standardName = Db::Text(row, QStringLiteral("Standard_Name"));
    c.standardValue = row.value(QStringLiteral("Standard_Value"));
    // A CAS without a `Chemical Data` row leaves all five chemicalStandards Null, so under All
    // Available only the User Defined value can give a threshold.
    const auto standards = chemical.find(c.cas);
    if (standards != chemical.end())
        c.chemicalStandards = standards.value();
    return c;
}

QString FileStem(const Constituent& c, const RunSetup& setup, int liner)
{
    // Example: CAS 100 as a daughter of 200, with wmuCode "SI" and liner 2, gives "100_200_SIGM".
    QString stem = QString::number(c.cas) + QLatin1Char('_');
    if (c.daughter)
        stem += QString::number(c.parentCas) + QLatin1Char('_');
    return stem + setup.wmuCode + setup.linerCodes.value(liner);
}

// Marks a liner and every thicker one protective for a standard.
using Marks = std::array<std::array<QString, kStandardCount>, kMaxLiners>;
// Example with linerCount 3: a result of 0.5 against 1.0 at liner 0 marks liners 0, 1 and 2
// Protective for standard k. A result of 1.0 against 1.0 at liner 1 marks only liner 1 Not
// Protective. Callers only call this for an empty mark, so a propagated Protective is never
// overwritten.
void MarkFrom(Marks& marks, int liner, int k, int linerCount, double result, double threshold)
{
    // Strictly below the standard protects; the comparison keeps double precision.
    if (result < threshold) {
        for (int j = liner; j < linerCount; ++j)
            marks[j][k] = kProtective;
    } else {
        marks[liner][k] = kNotProtective;
    }
}

} // namespace

const QStringList& StandardNames()
{
    // The order is shared: position k here indexes Thresholds, StandardResults, the marks and
    // kSavedField, and the first five match ChemicalStandardColumns and chemicalStandards.
    static const QStringList names = {QStringLiteral("MCL"),
                                      QStringLiteral("HBN - Inhalation, Cancer"),
                                      QStringLiteral("HBN - Inhalation, NonCancer"),
                                      QStringLiteral("HBN - Ingestion, Cancer"),
                                      QStringLiteral("HBN - Ingestion, NonCancer"),
                                      QStringLiteral("User Defined")};
    return names;
}

const QStringList& ChemicalStandardColumns()
{
    static const QStringList columns = {QStringLiteral("MCL"), QStringLiteral("C_Inhale_HBN"),
                                        QStringLiteral("NC_Inhale_HBN"), QStringLiteral("C_Ingest_HBN"),
                                        QStringLiteral("NC_Ingest_HBN")};
    return columns;
}

int StandardIndex(const QString& standardName)
{
    // An exact, case-sensitive match, so "mcl" gives -1 and therefore no threshold.
    return static_cast<int>(StandardNames().indexOf(standardName));
}

Db::Lookup<QList<Constituent>> LoadConstituents()
{
    using Loaded = Db::Lookup<QList<Constituent>>;
    // Each table is read once, whatever the number of constituents.
    const Db::RowSet parents = Db::Rows(QStringLiteral("SELECT * FROM [LocChems] ORDER BY rowid"));
    // Any failed read ends the load with that read's error before anything is built.
    if (parents.Failed())
        return Loaded::Failure(parents.Error());
    const Db::RowSet daughterRows = Db::Rows(QStringLiteral("SELECT * FROM [LocDChems] ORDER BY rowid"));
    if (daughterRows.Failed())
        return Loaded::Failure(daughterRows.Error());
    // Without them a constituent judged against all available standards would seem to have fewer.
    const Db::RowSet chemicalRows =
        Db::Rows(QStringLiteral("SELECT [CAS], [MCL], [C_Inhale_HBN], [NC_Inhale_HBN], [C_Ingest_HBN], "
                                "[NC_Ingest_HBN] FROM [Chemical Data] ORDER BY rowid"));
    if (chemicalRows.Failed())
        return Loaded::Failure(chemicalRows.Error());
    // The parents that `DChemicals` names. Null entries are skipped below, so they flag no parent.
    const Db::RowSet listedParents = Db::Rows(QStringLiteral("SELECT DISTINCT [ParentCAS] FROM [DChemicals]"));
    if (listedParents.Failed())
        return Loaded::Failure(listedParents.Error());

    ChemicalStandards chemical;
    // Keeps the first row per CAS in rowid order: of two rows with CAS 50, the second is ignored.
    // Columns 1 to 5 of the select are the five standards in ChemicalStandardColumns order.
    for (const QSqlRecord& row : chemicalRows) {
        const qlonglong cas = row.value(0).toLongLong();
        if (chemical.contains(cas))
            continue;
        std::array<QVariant, kStandardCount - 1> standards;
        for (int k = 0; k < kStandardCount - 1; ++k)
            standards[k] = row.value(k + 1);
        chemical.insert(cas, standards);
    }
    QSet<qlonglong> listsDaughters;
    for (const QSqlRecord& row : listedParents)
        if (!row.isNull(0))
            listsDaughters.insert(row.value(0).toLongLong());
    QHash<qlonglong, QList<Constituent>> daughtersOf;
    // Daughters are grouped by parent CAS in their stored order. A daughter whose parent has no
    // `LocChems` row is never listed.
    for (const QSqlRecord& row : daughterRows) {
        Constituent daughter = FromRow(row, true, chemical);
        daughtersOf[daughter.parentCas].append(std::move(daughter));
    }

    QList<Constituent> list;
    // Each parent is followed by its daughters. A CAS that appears twice among parents gets the
    // same daughters after each copy, since value() leaves the group in place.
    for (const QSqlRecord& row : parents) {
        Constituent parent = FromRow(row, false, chemical);
        parent.listsDaughters = listsDaughters.contains(parent.cas);
        const qlonglong cas = parent.cas;
        list.append(std::move(parent));
        list.append(daughtersOf.value(cas));
    }
    return list;
}

Thresholds ThresholdsOf(const Constituent& c)
{
    Thresholds thresholds;
    // All Available takes the five `Chemical Data` columns plus the constituent's own value as
    // User Defined. For example, an MCL of 0.005 and a Null NC_Ingest_HBN give thresholds[0] =
    // 0.005 and none at position 4.
    if (c.standardName == kAllAvailable) {
        for (int k = 0; k < kStandardCount - 1; ++k)
            thresholds[k] = NumberOf(c.chemicalStandards[k]);
        thresholds[kStandardCount - 1] = NumberOf(c.standardValue);
    } else if (const int k = StandardIndex(c.standardName); k >= 0) {
        thresholds[k] = NumberOf(c.standardValue);
    }
    return thresholds;
}

RunSetup RunSetup::For(const AnalysisState& state)
{
    RunSetup setup;
    setup.wmuCode = state.wmuTypeCode;
    // Infiltration mode 1 means user-defined: the first liner code becomes "UD" and there is one
    // liner, as for wmuCode "LAU". For example, "LF" with mode 0 gives NL, CL, GM and three
    // liners.
    setup.userDefinedInfiltration = state.infiltrationMode == 1;
    setup.linerCodes = {setup.userDefinedInfiltration ? QStringLiteral("UD") : QStringLiteral("NL"),
                        QStringLiteral("CL"), QStringLiteral("GM")};
    setup.linerCount = setup.userDefinedInfiltration || setup.wmuCode == QLatin1String("LAU") ? 1 : kMaxLiners;
    return setup;
}

Db::Lookup<InputRows> InputRows::Load()
{
    InputRows loaded;
    const Db::RowSet parents = Db::Rows(QStringLiteral("SELECT * FROM [LocChems] ORDER BY rowid"));
    if (parents.Failed())
        return Db::Lookup<InputRows>::Failure(parents.Error());
    const Db::RowSet daughters = Db::Rows(QStringLiteral("SELECT * FROM [LocDChems] ORDER BY rowid"));
    if (daughters.Failed())
        return Db::Lookup<InputRows>::Failure(daughters.Error());
    // The first of two rows for one constituent, as a look-up by CAS finds it.
    const auto cas = [](const QSqlRecord& row, const char* column) {
        return row.value(QLatin1String(column)).toLongLong();
    };
    for (const QSqlRecord& row : parents)
        if (!loaded.parents.contains(cas(row, "CAS")))
            loaded.parents.insert(cas(row, "CAS"), row);
    for (const QSqlRecord& row : daughters) {
        // Keyed by both CAS numbers, so the same daughter CAS under different parents keeps
        // separate rows.
        const auto key = qMakePair(cas(row, "CAS"), cas(row, "Parent_CAS"));
        if (!loaded.daughters.contains(key))
            loaded.daughters.insert(key, row);
    }
    return loaded;
}

QSqlRecord InputRows::Of(const Constituent& c) const
{
    return c.daughter ? daughters.value(qMakePair(c.cas, c.parentCas)) : parents.value(c.cas);
}

QString InputFileName(const Constituent& c, const RunSetup& setup, int liner)
{
    return FileStem(c, setup, liner) + QStringLiteral(".in");
}

QString ResultFileName(const Constituent& c, const RunSetup& setup, int liner)
{
    // Only wmuCode "LF" adds a 1 before the extension: "100_LFNL1.sat" versus "100_SINL.sat".
    return FileStem(c, setup, liner) +
           (setup.wmuCode == QLatin1String("LF") ? QStringLiteral("1.sat") : QStringLiteral(".sat"));
}

std::optional<double> SavedLineValue(const QString& line, int standard)
{
    const std::optional<QList<double>> values = Analysis::SavedResultValues(line);
    // kSavedField is 1-based, so this is the 0-based index. For example, standard 3 (HBN -
    // Ingestion, Cancer) reads field 2, index 1, the same field as standard 1. at() throws for a
    // standard outside 0 to 5.
    const int field = kSavedField.at(standard) - 1;
    if (!values || field >= values->size() || values->at(field) < 0.0)
        return std::nullopt;
    return values->at(field);
}

ResultSources ResultSources::For(const AnalysisState& state)
{
    ResultSources sources;
    sources.SetSavedLines(state.analysisFile.savedResults);
    sources.runFolder = ProgramFolder::RunFolder();
    sources.voided = state.voidedResults;
    return sources;
}

void ResultSources::SetSavedLines(const QStringList& lines)
{
    savedLines = lines;
    savedByName.clear();
    // Looked up once per result file: by name, the later of two lines for one file winning.
    for (const QString& line : std::as_const(savedLines))
        savedByName.insert(line.left(kResultNameWidth).trimmed().toUpper(), line);
}

StandardResults ResultSources::Find(const QString& resultFileName, const Thresholds& thresholds) const
{
    StandardResults results;
    const QString key = resultFileName.toUpper();
    const auto voidedIt = voided.find(key);
    const bool isVoided = voidedIt != voided.end();
    // A voided name marked false yields no results at all, neither saved nor from the file. A
    // voided name marked true skips the saved line, and only the file is read.
    if (isVoided && !voidedIt.value())
        return results;

    if (!isVoided) {
        const auto match = savedByName.find(key);
        bool anyThreshold = false;
        // A matching saved line is final once any standard has a threshold: a field with no value
        // leaves that result none, and the file is not read. Without a match the file is tried.
        if (match != savedByName.end()) {
            for (int k = 0; k < kStandardCount; ++k) {
                if (!thresholds[k])
                    continue;
                anyThreshold = true;
                results[k] = SavedLineValue(match.value(), k);
            }
        }
        if (anyThreshold)
            return results;
    }

    // With no threshold there is nothing to judge, so no file is opened.
    if (std::none_of(thresholds.begin(), thresholds.end(), [](const auto& t) { return t.has_value(); }))
        return results;
    const VASKRun::SatResults read = VASKRun::ReadSatResults(runFolder + QLatin1Char('/') + resultFileName);
    for (int k = 0; k < kStandardCount; ++k)
        if (thresholds[k])
            results[k] = AsResult(read.For(StandardNames().at(k)));
    return results;
}

bool Listing::Complete(int linerCount) const
{
    // Only the first linerCount summaries count; with linerCount 0 the listing is complete.
    for (int i = 0; i < linerCount; ++i)
        if (summaries[i].isEmpty())
            return false;
    return true;
}

// Works in two passes: marks and summaries per liner, then result rows. A liner's judgement can
// rest on an earlier liner's mark, because MarkFrom carries Protective forward.
Listing Evaluate(const Constituent& c, const Thresholds& thresholds, const LinerResults& results,
                 const RunSetup& setup)
{
    Listing listing;
    Marks marks;
    const int n = setup.linerCount;
    const bool all = c.standardName == kAllAvailable;
    const int chosen = StandardIndex(c.standardName);

    for (int i = 0; i < n; ++i) {
        if (!all) {
            // With a single standard that has no threshold, or an unknown name, every summary
            // stays empty. The listing is then never complete, and Rebuild asks for a rerun.
            if (chosen < 0 || !thresholds[chosen])
                continue;
            // Example with threshold 1.0: liner 0 reads 2.0 (Not Protective) and liner 1 reads 0.5
            // (Protective, also at liner 2). Liner 2 is therefore Protective even without a result
            // of its own.
            if (marks[i][chosen].isEmpty() && results[i][chosen])
                MarkFrom(marks, i, chosen, n, *results[i][chosen], *thresholds[chosen]);
            listing.summaries[i] = marks[i][chosen];
            continue;
        }
        bool unjudged = false;
        for (int k = 0; k < kStandardCount; ++k) {
            if (!thresholds[k])
                continue;
            if (marks[i][k].isEmpty() && results[i][k])
                MarkFrom(marks, i, k, n, *results[i][k], *thresholds[k]);
            // Unjudged means a standard with a threshold that still has no mark: there is no
            // result here and no earlier Protective.
            if (marks[i][k].isEmpty())
                unjudged = true;
        }
        QString summary;
        for (int k = 0; k < kStandardCount; ++k) {
            const QString& mark = marks[i][k];
            // The first standard, in StandardNames order, that decides gives the summary. A
            // standard that is unjudged here after failing at an earlier liner leaves it empty;
            // one that is Not Protective here makes it Not Protective. Example: MCL Not Protective
            // at liner 0 and unread at liner 1 leaves liner 1 empty, even if a later standard is
            // Not Protective there.
            if (mark.isEmpty() && thresholds[k] &&
                (marks[0][k] == kNotProtective || (n > 1 && marks[1][k] == kNotProtective))) {
                summary.clear();
                break;
            }
            if (mark == kNotProtective) {
                summary = kNotProtective;
                break;
            }
            if (mark == kProtective)
                summary = kProtective;
        }
        // A standard that could not be judged never lets the liner read as protective.
        if (summary == kProtective && unjudged)
            summary.clear();
        listing.summaries[i] = summary;
    }

    for (int i = 0; i < n; ++i) {
        const QString& summary = listing.summaries[i];
        // Rows are written only where a liner has a summary, and a run of Protective liners gets
        // rows only at its first liner: summaries Not Protective, Protective, Protective give rows
        // for liners 0 and 1.
        if (summary.isEmpty() || (i > 0 && summary == kProtective && listing.summaries[i - 1] == kProtective))
            continue;
        if (!all) {
            // value_or writes the -999 marker when this liner has no result for the chosen
            // standard.
            listing.rows.append({setup.LinerValue(i), c.standardName, results[i][chosen].value_or(kNoResult),
                                 summary == kProtective ? QStringLiteral("Yes") : QStringLiteral("No")});
            continue;
        }
        for (int k = 0; k < kStandardCount; ++k) {
            // A standard without a result at this liner gets no row: no row ever holds -999.
            if (!thresholds[k] || !results[i][k])
                continue;
            const QString& mark = marks[i][k];
            // An empty mark becomes an empty protective text, which AppendResultRows stores as
            // Null.
            listing.rows.append({setup.LinerValue(i), StandardNames().at(k), *results[i][k],
                                 mark == kProtective      ? QStringLiteral("Yes")
                                 : mark == kNotProtective ? QStringLiteral("No")
                                                          : QString()});
        }
    }
    return listing;
}

Arrival ArrivalOf(const Constituent& c, int changeStatus, const AnalysisState& state)
{
    // Statuses 0 and 3 decide for every row, and 2 and 5 decide per constituent; any other status
    // lists earlier results.
    switch (changeStatus) {
    case 0:
        return Arrival::NeverRun;
    case 3:
        return Arrival::Rerun;
    case 2:
    case 5:
        // The lists are searched whole: they are filled from their first entry.
        if (state.addedConstituents.contains(static_cast<int>(c.daughter ? c.parentCas : c.cas)))
            return Arrival::NeverRun;
        if (c.daughter) {
            if (state.changedDaughters.contains(
                    qMakePair(static_cast<int>(c.cas), static_cast<int>(c.parentCas))))
                return Arrival::Rerun;
        } else if (state.changedConstituents.contains(static_cast<int>(c.cas))) {
            return Arrival::Rerun;
        }
        return Arrival::Listed;
    default:
        return Arrival::Listed;
    }
}

RunListing Rebuild(const RunSetup& setup, int changeStatus, const AnalysisState& state)
{
    RunListing listing;
    QList<Constituent> all;
    // fail reads all when it is called. A failure before LoadConstituents succeeds leaves no rows;
    // after that, every loaded constituent gets a Not Completed row, replacing any rows built so
    // far. An empty error is replaced by a generic text, and fail returns without a commit.
    const auto fail = [&listing, &all](const QString& error) {
        listing.failed = true;
        listing.error = error.isEmpty() ? QStringLiteral("The analysis database could not be read.") : error;
        listing.runNeeded = false;
        listing.rows.clear();
        for (const Constituent& c : std::as_const(all))
            listing.rows.append({c, kNotCompleted, {}});
        return listing;
    };
    const ResultSources sources = ResultSources::For(state);
    Db::Transaction transaction;
    if (!transaction.IsActive())
        return fail(transaction.Error());
    QString error;
    // Both tables are emptied first, so after the commit they hold only the rows this rebuild
    // writes.
    if (!Db::Exec(QStringLiteral("DELETE FROM [Parent Results]"), {}, &error) ||
        !Db::Exec(QStringLiteral("DELETE FROM [Daughter Results]"), {}, &error))
        return fail(error);
    const Db::Lookup<QList<Constituent>> constituents = LoadConstituents();
    if (constituents.failed)
        return fail(constituents.error);
    all = *constituents.value;
    for (const Constituent& c : std::as_const(all)) {
        ListedRow row;
        row.constituent = c;
        switch (ArrivalOf(c, changeStatus, state)) {
        // A NeverRun row has an empty status and no cells, but it still asks for a run.
        case Arrival::NeverRun:
            listing.runNeeded = true;
            break;
        case Arrival::Rerun:
            row.status = kRerunRequired;
            listing.runNeeded = true;
            break;
        case Arrival::Listed: {
            const Thresholds thresholds = ThresholdsOf(c);
            LinerResults results;
            // Only the first linerCount liners are looked up; the rest stay none, and Evaluate
            // never reads them.
            for (int i = 0; i < setup.linerCount; ++i)
                results[i] = sources.Find(ResultFileName(c, setup, i), thresholds);
            const Listing evaluated = Evaluate(c, thresholds, results, setup);
            row.cells = evaluated.summaries;
            // An incomplete listing keeps its summaries and rows but marks the constituent for a
            // rerun.
            if (evaluated.Complete(setup.linerCount)) {
                row.status = kCompleted;
            } else {
                row.status = kRerunRequired;
                listing.runNeeded = true;
            }
            listing.rows.append(row);
            // The row is appended before its results are written; if writing fails, fail replaces
            // every row anyway.
            if (!AppendResultRows(c, evaluated.rows, &error))
                return fail(error);
            // continue skips the final append, which is only for the two arrivals without results.
            continue;
        }
        }
        listing.rows.append(std::move(row));
    }
    // A failed commit also reports every row as Not Completed.
    if (!transaction.Commit())
        return fail(transaction.Error());
    return listing;
}

LinerVerdict Judge(const Constituent& c, const Thresholds& thresholds, const VASKRun::SatResults& read,
                   int linerValue)
{
    LinerVerdict verdict;
    // aborted leaves protective false and the rows untouched, so a partly readable All Available
    // run keeps its readable rows.
    auto aborted = [&verdict] {
        verdict.cellText = kAbortedOrInvalid;
        verdict.abortRow = true;
        verdict.runAborted = true;
    };
    auto row = [&](const QString& standard, double result, bool yes) {
        verdict.rows.append({linerValue, standard, result, yes ? QStringLiteral("Yes") : QStringLiteral("No")});
    };

    if (c.standardName != kAllAvailable) {
        const int k = StandardIndex(c.standardName);
        const double result = read.For(c.standardName);
        // Without a readable result or a value to compare with there is nothing to judge.
        if (result == kNoResult || k < 0 || !thresholds[k]) {
            aborted();
            return verdict;
        }
        // Strictly below protects: 0.1 against 0.1 is Not Protective.
        verdict.protective = result < *thresholds[k];
        verdict.cellText = verdict.protective ? kProtective : kNotProtective;
        row(c.standardName, result, verdict.protective);
        return verdict;
    }

    bool anyNo = false;
    bool anyUnreadable = false;
    bool anyJudged = false;
    for (int k = 0; k < kStandardCount; ++k) {
        if (!thresholds[k])
            continue;
        const double result = read.For(StandardNames().at(k));
        if (result == kNoResult) {
            anyUnreadable = true;
            continue;
        }
        anyJudged = true;
        const bool yes = result < *thresholds[k];
        anyNo = anyNo || !yes;
        row(StandardNames().at(k), result, yes);
    }
    // Any No wins over unreadable standards: MCL 0.2 against 0.1 gives Not Protective even when
    // User Defined is unreadable. MCL 0.05 against 0.1 with User Defined unreadable aborts the row
    // but keeps the MCL Yes row.
    if (anyNo) {
        verdict.cellText = kNotProtective;
    } else if (anyUnreadable || !anyJudged) {
        // An unreadable standard, or none to judge, is no evidence of protection.
        aborted();
    } else {
        verdict.cellText = kProtective;
        verdict.protective = true;
    }
    return verdict;
}

// Sets the same abort flags as an unreadable result, but shows N/A and writes one row with result
// -1 under the constituent's standard name, which can be All Available.
LinerVerdict FailedRun(const Constituent& c, int linerValue)
{
    LinerVerdict verdict;
    verdict.cellText = kFailedRun;
    verdict.abortRow = true;
    verdict.runAborted = true;
    verdict.rows.append({linerValue, c.standardName, -1.0, kFailedRun});
    return verdict;
}

bool AppendResultRows(const Constituent& c, const QList<ResultRow>& rows, QString* error)
{
    for (const ResultRow& r : rows) {
        // An empty protective text is bound as Null, not as an empty string.
        const QVariant protective = r.protective.isEmpty() ? QVariant() : QVariant(r.protective);
        // Each row is its own INSERT with bound values. The first refusal stops the loop, and rows
        // already inserted by this call stay.
        const bool appended =
            c.daughter
                ? Db::Exec(QStringLiteral("INSERT INTO [Daughter Results] ([CAS], [Parent_CAS], [Liner], [Standard], "
                                          "[result], [Protective]) VALUES (?, ?, ?, ?, ?, ?)"),
                           {c.cas, c.parentCas, r.liner, r.standard, r.result, protective}, error)
                : Db::Exec(QStringLiteral("INSERT INTO [Parent Results] ([CAS], [Liner], [Standard], [result], "
                                          "[Protective]) VALUES (?, ?, ?, ?, ?)"),
                           {c.cas, r.liner, r.standard, r.result, protective}, error);
        if (!appended)
            return false;
    }
    return true;
}

} // namespace RunList
