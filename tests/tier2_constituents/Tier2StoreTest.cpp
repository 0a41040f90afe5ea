/*
 * Tests StoreTier2Constituents, which writes the chosen list into LocChems as parents. It also
 * writes each parent's DChemicals daughters into LocDChems, with concentration equal to the
 * parent's concentration times LeachateFactor. The tests also cover the ChemList matching and
 * concentration rules. The table-driven test runs each case as a series of stores, each with a
 * list and a refresh flag. It then compares the Summary text of both tables and AnalysisState's
 * metalSelected. The other tests check that a kept parent keeps its user columns, that any failure
 * rolls back the whole store, and that stores nest inside a caller's transaction.
 */
#include "Tier2ChemFixture.h"

#include "support/NestedStores.h"

#include "tier2_constituents/ChemListRules.h"
#include "tier2_constituents/ConstituentProperties.h"
#include "tier2_constituents/Tier2Store.h"
#include "tier2_constituents/ToxicityStandards.h"


namespace {

using Tier2StoreTest = Tier2ChemTest;

// The CAS is given with dashes; the tables store it as a number, so Summary prints 71432 for
// benzene.
const ChemListRow kBenzene{"71-43-2", "Benzene", "2"};
const ChemListRow kPce{"127-18-4", "Tetrachloroethylene", "10"};
const ChemListRow kTce{"79-01-6", "Trichloroethylene", "4"};
const ChemListRow kCarbonTet{"56-23-5", "Carbon tetrachloride", "1"};
const ChemListRow kArsenic{"7440-38-2", "Arsenic", "0.5"};

// Takes the row by value so the shared constants above stay unchanged.
ChemListRow WithConc(ChemListRow row, const QString& conc)
{
    row.concentration = conc;
    return row;
}

// One call to StoreTier2Constituents. By the case names, refresh true stands for leaving the page
// by Next and false for leaving by Previous.
struct Step {
    QList<ChemListRow> rows;
    bool refresh;
};

// The expected Summary lines of LocChems and LocDChems, and the expected metalSelected, after
// every step of the case has run.
struct StoreCase {
    const char* name;
    QList<Step> steps;
    QStringList parents;
    QStringList daughters;
    bool metal;
};

TEST_F(Tier2StoreTest, StoresTheListAsItsRulesSay)
{
    // Worked numbers: PCE at 10 gives TCE 10 × 0.5 = 5 and vinyl chloride 10 × 0.1 = 1, and TCE at
    // 4 gives vinyl chloride 4 × 0.2 = 0.8. Carbon tetrachloride's NULL factor gives chloroform a
    // null concentration.
    const QList<StoreCase> cases = {
        {"a parent without daughters", {{{kBenzene}, true}}, {"71432:2"}, {}, false},
        {"daughters made with their factors, a Null factor giving a Null concentration",
         {{{kPce, kCarbonTet}, true}},
         {"127184:10", "56235:1"},
         {"79016<127184:5", "75014<127184:1", "67663<56235:null"},
         false},
        {"a concentration changed and left by Next refreshes the daughters",
         {{{kPce}, true}, {{WithConc(kPce, "20")}, true}},
         {"127184:20"},
         {"79016<127184:10", "75014<127184:2"},
         false},
        {"the same change left by Previous changes the parent only",
         {{{kPce}, true}, {{WithConc(kPce, "20")}, false}},
         {"127184:20"},
         {"79016<127184:5", "75014<127184:1"},
         false},
        {"a daughter of two parents, one parent also a daughter",
         {{{kPce, kTce}, true}},
         {"127184:10", "79016:4"},
         {"79016<127184:5", "75014<127184:1", "75014<79016:0.8"},
         false},
        {"removed, left by Previous, added again and left by Next: one row per daughter",
         {{{kPce, kBenzene}, true}, {{kBenzene}, false}, {{kBenzene, kPce}, true}},
         {"71432:2", "127184:10"},
         {"79016<127184:5", "75014<127184:1"},
         false},
        {"an empty or unreadable concentration stores 0",
         {{{WithConc(kBenzene, ""), WithConc(kArsenic, "abc")}, false}},
         {"71432:0", "7440382:0"},
         {},
         true},
        {"a metal parent sets metalSelected", {{{kBenzene, kArsenic}, true}}, {"71432:2", "7440382:0.5"}, {}, true},
        {"metalSelected follows the last store", {{{kArsenic}, true}, {{kBenzene}, true}}, {"71432:2"}, {}, false},
    };
    for (const StoreCase& c : cases) {
        // All cases share one fixture database, so both tables are emptied before each case.
        Sql("DELETE FROM [LocChems];\nDELETE FROM [LocDChems]");
        // Starting from the opposite value proves that the store itself sets metalSelected.
        AnalysisState::Get().metalSelected = !c.metal;
        for (const Step& step : c.steps)
            ASSERT_TRUE(StoreTier2Constituents(step.rows, step.refresh)) << c.name;
        EXPECT_EQ(Summary("LocChems"), c.parents) << c.name;
        EXPECT_EQ(Summary("LocDChems"), c.daughters) << c.name;
        EXPECT_EQ(AnalysisState::Get().metalSelected, c.metal) << c.name;
    }
}

TEST_F(Tier2StoreTest, KeptParentKeepsItsOverridesAndStandardAndOnlyNextAddsMissingDaughters)
{
    // As the Tier 1 carry-over leaves it: a parent without its daughter rows.
    Sql("INSERT INTO [LocChems] ([CAS], [ChemicalName], [ChemicalType], [Leachateconc], [Kd], [Kd_Justification], "
        "[Standard_Name], [Standard_Value]) VALUES (127184, 'Tetrachloroethylene', 'O', NULL, 3.5, 'field', 'MCL', "
        "0.005)");
    // A kept PCE row without daughters, left by Previous, still has no daughters afterwards.
    ASSERT_TRUE(StoreTier2Constituents({WithConc(kPce, "8")}, false));
    EXPECT_EQ(Summary("LocDChems"), QStringList()) << "Previous adds no daughter rows";
    ASSERT_TRUE(StoreTier2Constituents({WithConc(kPce, "8")}, true));
    // 8 × 0.5 = 4 for TCE and 8 × 0.1 = 0.8 for vinyl chloride.
    EXPECT_EQ(Summary("LocDChems"), QStringList({"79016<127184:4", "75014<127184:0.8"}));
    const QSqlRecord parent = Db::Rows("SELECT * FROM [LocChems]").first();
    EXPECT_EQ(Db::Number(parent, "Kd"), 3.5);
    EXPECT_EQ(Db::Text(parent, "Kd_Justification"), "field");
    EXPECT_EQ(Db::Text(parent, "Standard_Name"), "MCL");
    // The inserted row had no Log Koc, so a NULL here shows that the store did not copy the
    // properties again.
    EXPECT_TRUE(Db::IsNull(parent, "Log Koc")) << "a kept parent's copied properties are not read again";

    const QSqlRecord daughter = Db::Rows("SELECT * FROM [LocDChems] ORDER BY rowid").first();
    EXPECT_EQ(Db::Text(daughter, "ChemicalName"), "Trichloroethylene");
    EXPECT_EQ(Db::Text(daughter, "Parent_Name"), "Tetrachloroethylene");
    // TCE's own bridge row points to reference 3, Review; PCE has no bridge row.
    EXPECT_EQ(Db::Text(daughter, "Log Koc_Source"), "Review") << "the daughter's own source";
    EXPECT_TRUE(Db::IsNull(daughter, "Standard_Name"));
}

TEST_F(Tier2StoreTest, NewRowsCarryTheCopiedPropertiesAndSources)
{
    ASSERT_TRUE(StoreTier2Constituents({kBenzene}, true));
    const QSqlRecord row = Db::Rows("SELECT * FROM [LocChems]").first();
    EXPECT_EQ(Db::Text(row, "ChemicalName"), "Benzene");
    EXPECT_EQ(Db::Number(row, "MWt_Value"), 78.11);
    EXPECT_EQ(Db::Text(row, "Log Koc_Source"), "Survey");
    EXPECT_TRUE(Db::IsNull(row, "Ka_Source"));
    // Only copied columns are filled; the user's Kd, decay, standard and duration start Null.
    for (const char* column : {"Kd", "Decay_Coeff", "Standard_Name", "Standard_Value", "Exposure_Duration"})
        EXPECT_TRUE(Db::IsNull(row, column)) << column;
}

TEST_F(Tier2StoreTest, DatabaseFailureRollsBackTheWholeStore)
{
    ASSERT_TRUE(StoreTier2Constituents({kBenzene}, true));
    // Only the vinyl chloride daughter insert is refused. Arsenic and PCE are written first, so
    // the checks below show that all of it is undone, including metalSelected.
    Sql("CREATE TRIGGER [NoVinylChloride] BEFORE INSERT ON [LocDChems] WHEN NEW.[CAS] = 75014 "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    AnalysisState::Get().metalSelected = false;
    QString error;
    EXPECT_FALSE(StoreTier2Constituents({kArsenic, kPce}, true, &error));
    EXPECT_TRUE(error.contains("refused")) << error.toStdString();
    EXPECT_EQ(Summary("LocChems"), QStringList({"71432:2"})) << "benzene kept, arsenic not added";
    EXPECT_EQ(Summary("LocDChems"), QStringList());
    EXPECT_FALSE(AnalysisState::Get().metalSelected);
}

TEST_F(Tier2StoreTest, AConstituentThatCannotBeReadFailsTheStore)
{
    ASSERT_TRUE(StoreTier2Constituents({kBenzene}, true));
    // Tetrachloroethylene's own row can be read, its daughter trichloroethylene's cannot.
    Sql("ALTER TABLE [Chemical Data] RENAME TO [Chemical Data Stored];\n"
        "CREATE VIEW [Chemical Data] AS SELECT *, abs(CASE WHEN [CAS] = 79016 THEN -9223372036854775807 - 1 "
        "ELSE 0 END) AS [Broken] FROM [Chemical Data Stored];\n");
    // The view reads abs of the smallest 64-bit integer, but only for TCE's row. SQLite rejects
    // that with an integer overflow, so only the daughter's read fails.
    QString error;
    EXPECT_FALSE(StoreTier2Constituents({kBenzene, kPce}, true, &error));
    EXPECT_TRUE(error.contains("integer overflow")) << error.toStdString();
    EXPECT_EQ(Summary("LocChems"), QStringList({"71432:2"}));
    EXPECT_EQ(Summary("LocDChems"), QStringList()) << "no daughter row stored without its properties";
}

TEST_F(Tier2StoreTest, StoresNestInTheirCallersTransaction)
{
    // PCE and TCE are stored so that TCE has a row in both tables for the override and standard
    // stores below.
    ASSERT_TRUE(StoreTier2Constituents({kPce, kTce}, true));
    const ChemProps::UserValue kd{"5", 5.0, "Lab"};
    const ToxStds::StoredStandard mcl{"MCL", 0.005, QVariant(), QVariant()};
    // Each trigger lets the store's first change through and refuses a later one.
    ExpectStoresNest({
        {"the constituent list", "BEFORE INSERT ON [LocDChems]",
         [] { return StoreTier2Constituents({kPce, kTce, kCarbonTet}, true); },
         "SELECT count(*) FROM [LocChems] WHERE [CAS] = 56235"},
        {"a property override", "BEFORE UPDATE ON [LocDChems]",
         [&kd] { return ChemProps::StoreOverride(79016, kd, std::nullopt); },
         "SELECT count(*) FROM [LocChems] WHERE [Kd] IS NOT NULL"},
        {"a toxicity standard", "BEFORE UPDATE ON [LocDChems]",
         [&mcl] { return ToxStds::StoreStandard(79016, mcl); },
         "SELECT count(*) FROM [LocChems] WHERE [Standard_Name] IS NOT NULL"},
    });
}

// By these cases: * matches any run, ? one character and # one digit. [..] is a class with ranges
// and ! for negation. An unclosed or reversed class never matches, [] matches nothing and is
// skipped, and [*] is a literal star.
TEST(ChemListRules, LikePatterns)
{
    const struct {
        const char* text;
        const char* pattern;
        bool match;
    } cases[] = {
        {"BENZENE", "BEN*", true},      {"BENZENE", "B?N*", true},       {"BENZENE", "*ZEN*", true},
        {"BENZENE", "ZEN*", false},     {"71-43-2 BENZENE", "71-43*", true}, {"71-43-2 BENZENE", "7143*", false},
        {"71-43-2", "##-*", true},      {"71-43-2", "#[!0-9]*", false},  {"BENZENE", "[A-C]*", true},
        {"BENZENE", "[!B]*", false},    {"BENZENE", "[*", false},        {"BENZENE", "B[E*", false},
        {"BENZENE", "[Z-A]*", false},   {"", "*", true},                 {"B", "B*", true},
        {"BENZENE", "[]BEN*", true},    {"A*B", "A[*]B", true},          {"AXB", "A[*]B", false},
        {"ABC", "A?", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChemList::LikeMatch(c.text, c.pattern), c.match) << c.text << " like " << c.pattern;

    // Many stars against a long text that almost matches still end at once.
    const QString text(5000, QLatin1Char('A'));
    // The text has no B, so the pattern cannot match. The test also requires the answer to come
    // without backtracking through every way the 200 stars could split the text.
    EXPECT_FALSE(ChemList::LikeMatch(text, QString("*A").repeated(200) + "B*"));

    const QStringList entries = {"71-43-2 Benzene", "108-88-3 Toluene", "7440-38-2 Arsenic"};
    // By these results: with true, "tol" finds Toluene by part of its name. With false, the search
    // text must match the entry's start with its dashes, so "744038" finds nothing. An empty text
    // finds the first entry, and a malformed pattern finds none.
    EXPECT_EQ(ChemList::FindEntry(entries, "tol", true), 1);
    EXPECT_EQ(ChemList::FindEntry(entries, "tolx", true), -1);
    EXPECT_EQ(ChemList::FindEntry(entries, "", false), 0);
    EXPECT_EQ(ChemList::FindEntry(entries, "7440-", false), 2);
    EXPECT_EQ(ChemList::FindEntry(entries, "7440", false), 2);
    EXPECT_EQ(ChemList::FindEntry(entries, "744038", false), -1);
    EXPECT_EQ(ChemList::FindEntry(entries, "[", true), -1);
}

TEST(ChemListRules, ConcentrationGrammar)
{
    const struct {
        const char* text;
        bool number;
    } cases[] = {
        {"1", true},     {"-1.5", true},  {"+2", true},    {".5", true},  {"5.", true},    {"1e3", true},
        {"1.5E-03", true}, {"e", false},  {"1e", false},   {"E5", false}, {"-", false},    {".", false},
        {"+-1", false},  {"1.2.3", false}, {"71-43", false}, {"1e+", false}, {"1 ", false}, {"", false},
    };
    // By these cases, a number has an optional sign, at least one digit, at most one point, and an
    // optional exponent with digits. No other character, not even a trailing space, is allowed.
    for (const auto& c : cases)
        EXPECT_EQ(ChemList::ReadConcentration(c.text).isNumber, c.number) << c.text;
}

} // namespace
