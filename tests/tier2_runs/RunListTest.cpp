// The run list's row logic, result lookup and judging, without the page.
#include <gtest/gtest.h>

#include <array>

#include "core/AnalysisState.h"
#include "core/ProgramFolder.h"
#include "core/SavedAnalysis.h"
#include "core/TextFile.h"
#include "tier2_runs/RunList.h"
#include "tier2_runs/RunsFixture.h"

namespace {

using namespace RunList;
using std::nullopt;
using Opt = std::optional<double>;

// The texts the listing gives a liner it has judged; the tests expect an empty string for a liner
// left undecided.
const QString P = QStringLiteral("Protective");
const QString NP = QStringLiteral("Not Protective");

// Only the WMU type code and the infiltration mode are set in the state; the tests below show "LF"
// and "SI" judging three liners, while "WP" with infiltration 1 and "LAU" with 0 give a single
// liner.
RunSetup SetupFor(const char* wmu, int infiltration = 0)
{
    AnalysisState state;
    state.wmuTypeCode = QString::fromLatin1(wmu);
    state.infiltrationMode = infiltration;
    return RunSetup::For(state);
}

// CAS 71432 is why every expected file name in these tests starts with "71432_".
Constituent Single(const char* standard, double value)
{
    Constituent c;
    c.cas = 71432;
    c.name = QStringLiteral("Benzene");
    c.standardName = QString::fromLatin1(standard);
    c.standardValue = value;
    return c;
}

// "All Available" with the given Chemical Data values (Null where none) and no own value.
Constituent AllAvailable(std::array<Opt, 5> chemical, Opt own = nullopt)
{
    // Starts from a plain "All Available" constituent, then sets its own value to Null unless one
    // is given, so only the Chemical Data values act as thresholds.
    Constituent c = Single("All Available", 0);
    c.standardValue = own ? QVariant(*own) : QVariant();
    // Each of the five Chemical Data slots holds the given value or Null. In the tests, slot 0
    // gives rows named "MCL", 1 "HBN - Inhalation, Cancer", 3 "HBN - Ingestion, Cancer" and 4 "HBN
    // - Ingestion, NonCancer".
    for (int k = 0; k < 5; ++k)
        c.chemicalStandards[k] = chemical[k] ? QVariant(*chemical[k]) : QVariant();
    return c;
}

// One expected result row. protective is "Yes", "No" or "N/A", as the listing writes it.
struct Row {
    int liner;
    const char* standard;
    double result;
    const char* protective;
};

// The size check is an ASSERT so the loop never reads past a shorter list; each mismatch reports
// the row index.
void ExpectRows(const QList<ResultRow>& actual, const std::vector<Row>& expected)
{
    ASSERT_EQ(actual.size(), static_cast<qsizetype>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const ResultRow& a = actual.at(static_cast<qsizetype>(i));
        EXPECT_EQ(a.liner, expected[i].liner) << i;
        EXPECT_EQ(a.standard.toStdString(), expected[i].standard) << i;
        EXPECT_DOUBLE_EQ(a.result, expected[i].result) << i;
        EXPECT_EQ(a.protective.toStdString(), expected[i].protective) << i;
    }
}

// With an MCL of 0.005 over LF's three liners, a result below the standard reads Yes and an equal
// one reads No. Rows stop at the first protective liner: 0.01, 0.001, 0.0001 gives No at liner 0
// and Yes at liner 1, with no row for liner 2. Later liners inherit its P.
TEST(RunListRows, OneStandardFollowsTheLinersUpToTheFirstProtectiveOne)
{
    struct Case {
        const char* name;
        std::array<Opt, 3> results;  // MCL result per liner
        std::array<QString, 3> summaries;
        std::vector<Row> rows;
    };
    const Case cases[] = {
        {"protective without liner", {0.001, nullopt, nullopt}, {P, P, P}, {{0, "MCL", 0.001, "Yes"}}},
        {"equal to the standard", {0.005, nullopt, nullopt}, {NP, "", ""}, {{0, "MCL", 0.005, "No"}}},
        {"not protective, then protective", {0.01, 0.001, 0.0001}, {NP, P, P},
         {{0, "MCL", 0.01, "No"}, {1, "MCL", 0.001, "Yes"}}},
        {"no result at all", {nullopt, nullopt, nullopt}, {"", "", ""}, {}},
        {"no result without liner", {nullopt, 0.001, nullopt}, {"", P, P}, {{1, "MCL", 0.001, "Yes"}}},
    };
    const RunSetup setup = SetupFor("LF");
    const Constituent c = Single("MCL", 0.005);
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        LinerResults results;
        for (int i = 0; i < 3; ++i)
            results[i][0] = t.results[i];
        // The thresholds are computed separately from the constituent and passed in alongside it.
        const Listing listing = Evaluate(c, ThresholdsOf(c), results, setup);
        EXPECT_EQ(listing.summaries, t.summaries);
        ExpectRows(listing.rows, t.rows);
        // Complete(3) is expected to be true exactly when all three summaries are set. For
        // example, "equal to the standard" leaves liners 1 and 2 empty, so it is false.
        EXPECT_EQ(listing.Complete(3), !t.summaries[0].isEmpty() && !t.summaries[1].isEmpty() &&
                                           !t.summaries[2].isEmpty());
    }
}

// A liner is protective only when every standard that has a threshold is below it. For example,
// MCL 0.01 < 0.1 reads Yes but non-cancer 3.0 > 2.5 reads No, so liner 0 is NP and the others stay
// open.
TEST(RunListRows, AllAvailableJudgesEveryStandardWithAThreshold)
{
    struct Case {
        const char* name;
        Constituent c;
        LinerResults results;
        std::array<QString, 3> summaries;
        std::vector<Row> rows;
    };
    // MCL 0.1 and ingestion non-cancer 2.5 only.
    const Constituent two = AllAvailable({0.1, nullopt, nullopt, nullopt, 2.5});
    // Builds LinerResults from (liner, six values) pairs; liners not listed keep what a default
    // LinerResults holds.
    auto results = [](std::initializer_list<std::pair<int, std::array<Opt, 6>>> liners) {
        LinerResults r;
        for (const auto& [i, values] : liners)
            r[i] = values;
        return r;
    };
    const Case cases[] = {
        {"both protective without liner", two, results({{0, {0.01, nullopt, nullopt, nullopt, 0.2, nullopt}}}),
         {P, P, P},
         {{0, "MCL", 0.01, "Yes"}, {0, "HBN - Ingestion, NonCancer", 0.2, "Yes"}}},
        {"one protective, one not", two, results({{0, {0.01, nullopt, nullopt, nullopt, 3.0, nullopt}}}),
         {NP, "", ""},
         {{0, "MCL", 0.01, "Yes"}, {0, "HBN - Ingestion, NonCancer", 3.0, "No"}}},
        // A standard not protective without liner and without result at the single liner
        // leaves that liner open, whatever the other says.
        {"not protective, then no result", two,
         results({{0, {0.5, nullopt, nullopt, nullopt, 0.2, nullopt}}, {1, {nullopt, nullopt, nullopt, nullopt, 0.1, nullopt}}}),
         {NP, "", ""},
         {{0, "MCL", 0.5, "No"}, {0, "HBN - Ingestion, NonCancer", 0.2, "Yes"}}},
        // A result equal to the standard is never protective, whatever the precision.
        {"equal to the standard", AllAvailable({0.1, nullopt, nullopt, nullopt, nullopt}),
         results({{0, {0.1, nullopt, nullopt, nullopt, nullopt, nullopt}}}), {NP, "", ""},
         {{0, "MCL", 0.1, "No"}}},
        // A standard with a threshold but no result never lets the liner read as protective,
        // and gives no row.
        {"one protective, one unreadable", two, results({{0, {0.01, nullopt, nullopt, nullopt, nullopt, nullopt}}}),
         {"", "", ""}, {}},
        {"one not protective, one unreadable", two,
         results({{0, {0.5, nullopt, nullopt, nullopt, nullopt, nullopt}}}), {NP, "", ""},
         {{0, "MCL", 0.5, "No"}}},
        {"no threshold at all", AllAvailable({nullopt, nullopt, nullopt, nullopt, nullopt}),
         results({{0, {0.01, 0.01, 0.01, 0.01, 0.01, 0.01}}}), {"", "", ""}, {}},
    };
    // SI also yields three summaries; here every decision falls on liner 0.
    const RunSetup setup = SetupFor("SI");
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        const Listing listing = Evaluate(t.c, ThresholdsOf(t.c), t.results, setup);
        EXPECT_EQ(listing.summaries, t.summaries);
        ExpectRows(listing.rows, t.rows);
    }
}

// With infiltration mode 1, WP has one liner, numbered 0. A User Defined standard reads slot 5:
// 0.7 is above 0.5, so the result is No. Complete(1) holds even though summaries 1 and 2 are
// empty.
TEST(RunListRows, UserDefinedInfiltrationHasOneLinerWithLinerZero)
{
    const RunSetup setup = SetupFor("WP", 1);
    EXPECT_EQ(setup.linerCount, 1);
    const Constituent c = Single("User Defined", 0.5);
    LinerResults results;
    results[0][5] = 0.7;
    const Listing listing = Evaluate(c, ThresholdsOf(c), results, setup);
    EXPECT_EQ(listing.summaries, (std::array<QString, 3>{NP, "", ""}));
    EXPECT_TRUE(listing.Complete(1));
    ExpectRows(listing.rows, {{0, "User Defined", 0.7, "No"}});
    EXPECT_EQ(ResultFileName(c, setup, 0), QStringLiteral("71432_WPUD.sat"));
    // LAU reaches one liner with the default infiltration mode 0 as well.
    EXPECT_EQ(SetupFor("LAU").linerCount, 1);
}

// A daughter's names put its own CAS, then its parent's CAS, then the setup code. SI with index 2
// gives "SIGM", and LF liner 0 gives "NL1". Input files end ".in" and result files ".sat".
TEST(RunListRows, FileNamesCarryTheParentOfADaughter)
{
    Constituent d = Single("MCL", 1);
    d.cas = 75014;
    d.parentCas = 79016;
    d.daughter = true;
    EXPECT_EQ(InputFileName(d, SetupFor("SI"), 2), QStringLiteral("75014_79016_SIGM.in"));
    EXPECT_EQ(ResultFileName(d, SetupFor("SI"), 2), QStringLiteral("75014_79016_SIGM.sat"));
    EXPECT_EQ(ResultFileName(d, SetupFor("LF"), 0), QStringLiteral("75014_79016_LFNL1.sat"));
    EXPECT_EQ(ResultFileName(Single("MCL", 1), SetupFor("LAU", 1), 0), QStringLiteral("71432_LAUUD.sat"));
}

// Statuses 0, 1, 3 and 4 decide every constituent alike: NeverRun, Listed, Rerun and Listed. Under
// 2 and 5 the lists decide. An added parent makes its daughter NeverRun too, but a changed parent
// does not rerun its daughter. A changedDaughters pair must match both the daughter's CAS and its
// parent's CAS, so (200, 300) leaves daughter 200 of parent 100 Listed.
TEST(RunListRows, ArrivalFollowsTheChangeStatusAndItsLists)
{
    Constituent parent = Single("MCL", 1);
    parent.cas = 100;
    Constituent daughter = parent;
    daughter.daughter = true;
    daughter.cas = 200;
    daughter.parentCas = 100;
    Constituent other = parent;
    other.cas = 300;

    AnalysisState state;
    // Each case below overwrites all three lists, so no entries carry over between cases.
    state.addedConstituents = {0, 0, 0};
    state.changedConstituents = {0, 0, 0};
    struct Case {
        const char* name;
        int status;
        QList<int> added;
        QList<int> changed;
        QList<QPair<int, int>> changedDaughters;
        Arrival parent, daughter, other;
    };
    // The lists are filled from their first entry.
    const Case cases[] = {
        {"never run", 0, {}, {}, {}, Arrival::NeverRun, Arrival::NeverRun, Arrival::NeverRun},
        {"unchanged", 1, {}, {}, {}, Arrival::Listed, Arrival::Listed, Arrival::Listed},
        {"site changed", 3, {}, {}, {}, Arrival::Rerun, Arrival::Rerun, Arrival::Rerun},
        {"removed only", 4, {}, {}, {}, Arrival::Listed, Arrival::Listed, Arrival::Listed},
        {"parent added", 2, {100, 0}, {0, 0}, {}, Arrival::NeverRun, Arrival::NeverRun, Arrival::Listed},
        {"parent changed, daughter not", 5, {0}, {100, 0}, {{0, 0}}, Arrival::Rerun, Arrival::Listed,
         Arrival::Listed},
        {"only the daughter changed", 2, {0}, {0}, {{200, 100}}, Arrival::Listed, Arrival::Rerun, Arrival::Listed},
        {"a daughter of another parent changed", 2, {0}, {0}, {{200, 300}}, Arrival::Listed, Arrival::Listed,
         Arrival::Listed},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        state.addedConstituents = t.added;
        state.changedConstituents = t.changed;
        state.changedDaughters = t.changedDaughters;
        EXPECT_EQ(ArrivalOf(parent, t.status, state), t.parent);
        EXPECT_EQ(ArrivalOf(daughter, t.status, state), t.daughter);
        EXPECT_EQ(ArrivalOf(other, t.status, state), t.other);
    }
}

// A saved line is the file name padded to 40 columns, then values three blanks apart. Four fields
// fill six slots as f0, f1, f2, f1, f2, f3; e.g. 1.2345E-03, 0.2, 3.0, 0.04 give 0.0012345, 0.2,
// 3.0, 0.2, 3.0, 0.04. A negative field empties only the slots it feeds, and a missing fourth
// field empties slot 5.
TEST(RunListSavedLines, ReadEachFieldOrNoResult)
{
    // Padding to 40 columns puts the first value exactly where the reader expects it; the "short
    // of 40 columns" case shows any other offset yields nothing.
    const QString name = QStringLiteral("71432_SINL.sat").leftJustified(40);
    const std::array<Opt, 6> none = {nullopt, nullopt, nullopt, nullopt, nullopt, nullopt};
    struct Case {
        const char* what;
        QString line;
        std::array<Opt, 6> values;
    };
    const Case cases[] = {
        {"four values", name + "1.2345E-03   2.0000E-01   3.0000E+00   4.0000E-02",
         {0.0012345, 0.2, 3.0, 0.2, 3.0, 0.04}},
        {"three values and their separator", name + "1.2345E-03   2.0000E-01   3.0000E+00   ",
         {0.0012345, 0.2, 3.0, 0.2, 3.0, nullopt}},
        {"three values without it", name + "1.2345E-03   2.0000E-01   3.0000E+00", {0.0012345, 0.2, 3.0, 0.2, 3.0, nullopt}},
        {"a negative value moves the later ones", name + "-9.9900E+02   2.0000E-01   3.0000E+00   -9.9900E+02",
         {nullopt, 0.2, 3.0, 0.2, 3.0, nullopt}},
        // Any field that is not one whole number in the line's form: no result from the line.
        {"an exponent of three digits, which no result has", name + "1.0000E-100   2.0000E-01   3.0000E+00", none},
        {"an exponent of one digit", name + "1.1129E-0   2.0000E-01   3.0000E+00", none},
        {"a blank inside a number", name + "1.0000E-03   2.00 00E-01   3.0000E+00   4.0000E-02", none},
        {"a line cut inside a number", name + "1.0000E-03   2.0000E-01   3.00", none},
        {"a line cut after two values", name + "1.0000E-03   2.0000E-01", none},
        {"a field that is not a number", name + "1.0000E-03   abc   3.0000E+00", none},
        {"four blanks between", name + "1.0000E-03    2.0000E-01   3.0000E+00", none},
        {"a fifth value", name + "1.0000E-03   2.0000E-01   3.0000E+00   4.0000E-02   5.0000E-02", none},
        {"a character after the last", name + "1.0000E-03   2.0000E-01   3.0000E+00   4.0000E-02x", none},
        {"a name short of 40 columns", "71432_SINL.sat " + QString("1.0000E-03   2.0000E-01   3.0000E+00"), none},
        {"other number forms", name + "1.0E-03   0.2   3", none},
        {"a line without values", name, none},
        {"no number that is not finite", name + "nan   inf   -inf   1.0E+999", none},
        {"an exponent beyond a double", name + "1.0000E+999   2.0000E-01   3.0000E+00", none},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        // All six slots are checked. The ASSERT on presence stops the case before an empty
        // optional could be dereferenced.
        for (int k = 0; k < 6; ++k) {
            const Opt value = SavedLineValue(t.line, k);
            ASSERT_EQ(value.has_value(), t.values[k].has_value()) << k;
            if (value) {
                EXPECT_DOUBLE_EQ(*value, *t.values[k]) << k;
            }
        }
    }
}

// WriteSat puts a result file in the run folder with the given MCL value and 0.5, 0.6, 0.7 for the
// other fields; Saved builds a saved line in the 40-column form.
class RunListSources : public ::testing::Test {
protected:
    void WriteSat(const QString& name, double mcl)
    {
        ASSERT_TRUE(TextFile::WriteLines(ProgramFolder::RunFolder() + '/' + name,
                                         RunsFixture::SatLines(mcl, 0.5, 0.6, 0.7)));
    }
    static QString Saved(const QString& name, const QString& values)
    {
        return name.leftJustified(40) + values;
    }

    TestProgramFolder folder_;
};

TEST_F(RunListSources, SavedLinesComeBeforeTheRunFolderUnlessVoided)
{
    WriteSat(QStringLiteral("71432_SINL.sat"), 0.25);
    WriteSat(QStringLiteral("71432_SICL.sat"), 0.125);
    WriteSat(QStringLiteral("71432_SIGM.sat"), 0.0625);
    // Only slot 0 has a threshold, so Find reads only that slot; the later check shows slot 2
    // stays empty even though the file holds a value for it.
    Thresholds mcl;
    mcl[0] = 1.0;

    ResultSources sources;
    sources.runFolder = ProgramFolder::RunFolder();
    // Both the lower-case and the exact-case SINL names match; the later one, 0.002, is the one
    // expected. The SIGM line's "abc" hides the file's 0.0625 rather than falling back to it.
    sources.SetSavedLines({Saved("71432_sinl.sat", "1.0000E-03   2.0000E-01   3.0000E+00"),
                           Saved("71432_SINL.sat", "2.0000E-03   2.0000E-01   3.0000E+00"),
                           Saved("71432_SIGM.sat", "abc")});
    // The last matching line wins, whatever the case of its name.
    EXPECT_DOUBLE_EQ(*sources.Find(QStringLiteral("71432_SINL.sat"), mcl)[0], 0.002);
    // Without a saved line the run folder's file serves.
    EXPECT_DOUBLE_EQ(*sources.Find(QStringLiteral("71432_SICL.sat"), mcl)[0], 0.125);
    // A saved field that is not a number is no result, not 0, and the line still counts.
    EXPECT_FALSE(sources.Find(QStringLiteral("71432_SIGM.sat"), mcl)[0].has_value());
    // Neither source: no result.
    EXPECT_FALSE(sources.Find(QStringLiteral("71432_LFNL1.sat"), mcl)[0].has_value());
    // Only standards with a threshold are read.
    EXPECT_FALSE(sources.Find(QStringLiteral("71432_SICL.sat"), mcl)[2].has_value());

    // A voided result: its saved line no longer counts, its file only once a run succeeded.
    sources.voided.insert(QStringLiteral("71432_SINL.SAT"), false);
    // With the voided flag false, the SINL saved line is skipped and the file is not read either,
    // so there is no result. The key was inserted in upper case yet applies to the mixed-case name
    // passed to Find.
    EXPECT_FALSE(sources.Find(QStringLiteral("71432_SINL.sat"), mcl)[0].has_value());
    // Once the flag is true, the run folder's file supplies 0.25 in place of the saved 0.002.
    sources.voided.insert(QStringLiteral("71432_SINL.SAT"), true);
    EXPECT_DOUBLE_EQ(*sources.Find(QStringLiteral("71432_SINL.sat"), mcl)[0], 0.25);
}

// The saved lines are those of the analysis opened or last saved, held by the record: the
// file on disk may since hold another program's save, and an untitled analysis has none.
TEST_F(RunListSources, SavedLinesAreTheOnesHeldNotTheFileOnDisk)
{
    // The file on disk holds 12 header lines and a saved line with 7.0 values, yet For returns no
    // saved lines until savedResults holds one, and then returns exactly that one.
    AnalysisState state;
    const QString path = folder_.File(QStringLiteral("a.zlk"));
    QStringList file(12, QStringLiteral("header"));
    file << Saved("71432_SINL.sat", "7.0000E+00   7.0000E+00   7.0000E+00");
    ASSERT_TRUE(TextFile::WriteLines(path, file));
    state.analysisFile.path = path;
    state.analysisFile.untitled = false;
    EXPECT_TRUE(ResultSources::For(state).savedLines.isEmpty());
    const QString held = Saved("71432_SINL.sat", "1.0000E+00   1.0000E+00   1.0000E+00");
    state.analysisFile.savedResults = {held};
    EXPECT_EQ(ResultSources::For(state).savedLines, QStringList{held});
}

// Every case checked through this helper expects abortRow and runAborted to be equal.
void ExpectVerdict(const LinerVerdict& v, const char* cell, bool protective, bool abort,
                   const std::vector<Row>& rows)
{
    EXPECT_EQ(v.cellText.toStdString(), cell);
    EXPECT_EQ(v.protective, protective);
    EXPECT_EQ(v.abortRow, abort);
    EXPECT_EQ(v.runAborted, abort);
    ExpectRows(v.rows, rows);
}

// "HBN - Inhalation, Cancer" at 0.6, judged as liner 2, reads the third field of the result lines.
// A value below 0.6 is Protective with one Yes row, and an equal value is Not Protective. An
// unreadable field, or one below 0, gives "Aborted or Invalid", an abort and no row.
TEST(RunListJudging, OneStandard)
{
    const Constituent c = Single("HBN - Inhalation, Cancer", 0.6);
    const Thresholds t = ThresholdsOf(c);
    struct Case {
        const char* what;
        QStringList lines;
        const char* cell;
        bool protective, abort;
        std::vector<Row> rows;
    };
    const Case cases[] = {
        {"below", RunsFixture::SatLines(9, 9, 0.5, 9), "Protective", true, false,
         {{2, "HBN - Inhalation, Cancer", 0.5, "Yes"}}},
        {"equal", RunsFixture::SatLines(9, 9, 0.6, 9), "Not Protective", false, false,
         {{2, "HBN - Inhalation, Cancer", 0.6, "No"}}},
        {"unreadable", RunsFixture::SatLines({"1.0000E+00", "2.0000E+00", "x", "4.0000E+00"}), "Aborted or Invalid", false, true, {}},
        {"below 0", RunsFixture::SatLines(9, 9, -0.5, 9), "Aborted or Invalid", false, true, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ExpectVerdict(Judge(c, t, VASKRun::ReadSatResults(k.lines), 2), k.cell, k.protective, k.abort, k.rows);
    }
}

// Results of which one could not be read (a result file reads all or none; a saved line
// may hold -999 for one standard).
VASKRun::SatResults Unreadable(const std::array<double, 4>& values)
{
    // Sets the values directly rather than reading lines, so one field can be -999 while the
    // others hold readable numbers.
    VASKRun::SatResults results;
    results.values = values;
    return results;
}

// Each standard with a threshold is judged on its own. One No makes the cell Not Protective even
// when another standard is unreadable, and without an abort. A Yes alongside an unreadable
// standard aborts but keeps the Yes row. With no threshold at all the result is Aborted or
// Invalid, with no row.
TEST(RunListJudging, AllAvailable)
{
    struct Case {
        const char* what;
        Constituent c;
        VASKRun::SatResults results;
        const char* cell;
        bool protective, abort;
        std::vector<Row> rows;
    };
    const Case cases[] = {
        {"only an MCL, below it", AllAvailable({0.1, nullopt, nullopt, nullopt, nullopt}),
         VASKRun::ReadSatResults(RunsFixture::SatLines(0.05, 9, 9, 9)), "Protective", true, false, {{0, "MCL", 0.05, "Yes"}}},
        // The two cancer standards read one value; each is judged against its own threshold.
        {"one cancer standard yes, the other no", AllAvailable({nullopt, 1.0, nullopt, 0.1, nullopt}),
         VASKRun::ReadSatResults(RunsFixture::SatLines(9, 9, 0.5, 9)), "Not Protective", false, false,
         {{0, "HBN - Inhalation, Cancer", 0.5, "Yes"}, {0, "HBN - Ingestion, Cancer", 0.5, "No"}}},
        {"equal to the standard", AllAvailable({0.1, nullopt, nullopt, nullopt, nullopt}),
         VASKRun::ReadSatResults(RunsFixture::SatLines(0.1, 9, 9, 9)), "Not Protective", false, false, {{0, "MCL", 0.1, "No"}}},
        {"no threshold at all", AllAvailable({nullopt, nullopt, nullopt, nullopt, nullopt}),
         VASKRun::ReadSatResults(RunsFixture::SatLines(0.1, 9, 9, 9)), "Aborted or Invalid", false, true, {}},
        {"one yes, one unreadable", AllAvailable({0.1, nullopt, nullopt, nullopt, nullopt}, 0.5),
         Unreadable({0.01, 1.0, 1.0, -999.0}), "Aborted or Invalid", false, true,
         {{0, "MCL", 0.01, "Yes"}}},
        {"one no, one unreadable", AllAvailable({0.1, nullopt, nullopt, nullopt, nullopt}, 0.5),
         Unreadable({1.0, 1.0, 1.0, -999.0}), "Not Protective", false, false,
         {{0, "MCL", 1.0, "No"}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ExpectVerdict(Judge(k.c, ThresholdsOf(k.c), k.results, 0), k.cell, k.protective, k.abort, k.rows);
    }
}

TEST(RunListJudging, AFailedRunKeepsItsRowAndAborts)
{
    // A failed run at liner 1 reads N/A and aborts. It keeps a single row under the constituent's
    // own standard name, with -1 as its result and "N/A" as its protective text.
    const LinerVerdict v = FailedRun(AllAvailable({0.1, nullopt, nullopt, nullopt, nullopt}), 1);
    EXPECT_EQ(v.cellText, QStringLiteral("N/A"));
    EXPECT_FALSE(v.protective);
    EXPECT_TRUE(v.abortRow);
    EXPECT_TRUE(v.runAborted);
    ExpectRows(v.rows, {{1, "All Available", -1.0, "N/A"}});
}

} // namespace
