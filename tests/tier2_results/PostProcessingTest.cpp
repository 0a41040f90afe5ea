/*
 * Unit tests of the post-processing arithmetic with no database: RoundDaf, LookUpStandardValue,
 * IsUsableResult and the parent and daughter row functions. Most tests are tables of inputs and
 * expected outputs run in a loop, with each case's label streamed into its failure messages.
 * Parent-row cases go through Process, which builds one parent, its Chemical Data row and a single
 * MCL result from a Case, so a case states only what differs from the defaults.
 */
#include "tier2_results/Tier2Results.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Tier2Results;

// The DAF is concentration over result kept to two significant digits: 5 / 0.0037 = 1351.4 gives
// 1400, 2 / 3 = 0.667 gives 0.67, 1 / 0.0033 = 303 gives 300. EXPECT_EQ compares exactly, so the
// rounding must land on the same double as each literal.
TEST(PostProcessing, RoundDafKeepsTwoSignificantDigits)
{
    const struct {
        double leachateConc;
        double result;
        double daf;
    } cases[] = {
        {5, 0.0037, 1400},
        {2, 3, 0.67},
        {1, 0.0033, 300},
        {1, 0.000123456, 8100},
        {0.0001, 1, 0.0001},
        {1, 1e-40, 1e30},   // beyond any table's range: held at 1E+30
        {0, 2, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundDaf(c.leachateConc, c.result), c.daf) << c.leachateConc << " / " << c.result;
}

// The first five ChemicalData fields answer the five named standards; any other text, including
// "All Available" and a lower-case "mcl", falls back to the constituent's own standardValue, but
// only when a Chemical Data row is given.
TEST(PostProcessing, StandardValueBySlot)
{
    const ChemicalData data{0.01, 0.02, 0.03, 0.04, 0.05, 100};
    Constituent own;
    own.standardValue = 0.5;
    const struct {
        const char* standard;
        Number value;
    } cases[] = {
        {"MCL", 0.01},
        {"HBN - Inhalation, Cancer", 0.02},
        {"HBN - Inhalation, NonCancer", 0.03},
        {"HBN - Ingestion, Cancer", 0.04},
        {"HBN - Ingestion, NonCancer", 0.05},
        {"User Defined", 0.5},
        {"All Available", 0.5},
        {"mcl", 0.5},   // compared whole and case-sensitively
    };
    for (const auto& c : cases)
        EXPECT_EQ(LookUpStandardValue(c.standard, &data, own), c.value) << c.standard;
    EXPECT_EQ(LookUpStandardValue("User Defined", nullptr, own), std::nullopt) << "no Chemical Data row";
}

// A parent, its Chemical Data row and one result row, adjustable per case.
struct Case {
    const char* what;
    // With these defaults a parent gets DAF 1 / 0.01 = 100 and LCTV 0.05 x 100 = 5, the baseline
    // most expected values start from; Null TC level and solubility apply no cap.
    double leachateConc = 1;
    const char* type = "O";
    Number standard = 0.05;        // MCL
    Number result = 0.01;
    Number tcLevel;
    Number solubility;
    QList<DaughterForCap> daughters;
    PostProcessed expected;
};

// The row is always judged on MCL, so Case::standard is the value under test; CAS 100 is the
// parent the Daughter helper links to.
PostProcessed Process(const Case& c)
{
    Constituent parent;
    parent.cas = 100;
    parent.chemicalType = c.type;
    parent.leachateConc = c.leachateConc;
    ChemicalData data;
    data.mcl = c.standard;
    data.solubility = c.solubility;
    ResultRow row;
    row.standard = "MCL";
    row.result = c.result;
    return PostProcessParentRow(parent, &data, c.tcLevel, row, c.daughters);
}

// A daughter product judged on MCL, with its first result for the parent's row.
DaughterForCap Daughter(const ChemicalData* data, double leachateConc, Number result, Number factor,
                        const char* type = "O")
{
    // Fixed CAS 200 under parent 100; the caller supplies data, concentration, result and leachate
    // factor, any of which may be Null, zero or unusable to show the cap being skipped.
    DaughterForCap d;
    d.daughter.cas = 200;
    d.daughter.parentCas = 100;
    d.daughter.chemicalType = type;
    d.daughter.leachateConc = leachateConc;
    d.chemicalData = data;
    d.result = result;
    d.leachateFactor = factor;
    return d;
}

// Argument order follows the PostProcessed aggregate: DAF, LCTV, the TC, 1K, DTR and solubility
// flags, then the standard value, defaulting to the Case default 0.05.
PostProcessed Values(Number daf, Number lctv, bool tc = false, bool oneK = false, bool dtr = false, bool sol = false,
                     Number std = 0.05)
{
    return {daf, lctv, tc, oneK, dtr, sol, std};
}

// Worked numbers: a metal's LCTV takes a factor 0.85, so 0.01 x 300 x 0.85 = 2.55; a daughter
// threshold of 1 divided by factor 0.5 caps at 2, by 0.25 at 4, and with both the smaller 2 wins;
// a TC level or the 1000 ceiling flags only when it lowers the LCTV, so equal values leave the
// flag clear; solubility below the LCTV sets its flag without lowering it (4.9 leaves LCTV 5).
TEST(PostProcessing, ParentRowTable)
{
    // Daughter MCL 0.002, concentration 0.5, result 0.001: DAF 500, threshold 1, over the factor.
    const ChemicalData daughterData{0.002, {}, {}, {}, {}, {}};
    const ChemicalData zeroStandard{0.0, {}, {}, {}, {}, {}};
    const ChemicalData noStandard{{}, {}, {}, {}, {}, {}};
    Case cases[] = {
        {"metal example", 1, "M", 0.01, 0.0033, {}, {}, {}, Values(300, 0.01 * 300 * 0.85, false, false, false, false, 0.01)},
        {"zero result, also a metal", 1, "M", 0.01, 0.0, {}, {}, {}, Values(1e30, 1000, false, false, false, false, 0.01)},
        {"TC level equal to the LCTV", 1, "O", 0.05, 0.01, 5.0, {}, {}, Values(100, 5)},
        {"TC level below", 1, "O", 0.05, 0.01, 4.0, {}, {}, Values(100, 4, true)},
        {"LCTV exactly 1000", 1, "O", 10, 0.01, {}, {}, {}, Values(100, 1000, false, false, false, false, 10)},
        {"LCTV above 1000", 1, "O", 20, 0.01, {}, {}, {}, Values(100, 1000, false, true, false, false, 20)},
        {"solubility equal", 1, "O", 0.05, 0.01, {}, 5.0, {}, Values(100, 5)},
        {"solubility below", 1, "O", 0.05, 0.01, {}, 4.9, {}, Values(100, 5, false, false, false, true)},
        {"TC and daughter caps together", 1, "O", 0.05, 0.01, 4.0, {},
         {Daughter(&daughterData, 0.5, 0.001, 0.5)}, Values(100, 2, true, false, true)},
        {"two daughters: the smaller wins", 1, "O", 0.05, 0.01, {}, {},
         {Daughter(&daughterData, 0.5, 0.001, 0.25), Daughter(&daughterData, 0.5, 0.001, 0.5)},
         Values(100, 2, false, false, true)},
        {"a metal daughter", 1, "O", 0.05, 0.01, {}, {},
         {Daughter(&daughterData, 0.5, 0.001, 0.5, "M")}, Values(100, 2 * 0.85, false, false, true)},
        {"daughter result not above its share: no cap", 1, "O", 0.05, 0.01, {}, {},
         {Daughter(&daughterData, 0.5, 0.000001, 0.5)}, Values(100, 5)},
        {"daughter result 0: no cap", 1, "O", 0.05, 0.01, {}, {},
         {Daughter(&daughterData, 0.5, 0.0, 0.5)}, Values(100, 5)},
        {"daughter standard 0 caps at 0", 1, "O", 0.05, 0.01, {}, {},
         {Daughter(&zeroStandard, 0.5, 0.001, 0.5)}, Values(100, 0, false, false, true)},
        {"Null leachate factor: undivided", 1, "O", 0.05, 0.01, {}, {},
         {Daughter(&daughterData, 0.5, 0.001, {})}, Values(100, 1, false, false, true)},
        {"zero leachate factor caps nothing", 1, "O", 0.05, 0.01, {}, {},
         {Daughter(&daughterData, 0.5, 0.001, 0.0)}, Values(100, 5)},
        {"daughter without a standard value", 1, "O", 0.05, 0.01, {}, {},
         {Daughter(&noStandard, 0.5, 0.001, 0.5)}, Values(100, 5)},
        {"daughter without Chemical Data", 1, "O", 0.05, 0.01, {}, {},
         {Daughter(nullptr, 0.5, 0.001, 0.5)}, Values(100, 5)},
        {"daughter failed run", 1, "O", 0.05, 0.01, {}, {},
         {Daughter(&zeroStandard, 0.5, -1.0, 0.5)}, Values(100, 5)},
        {"daughter unreadable result caps nothing", 1, "O", 0.05, 0.01, {}, {},
         {Daughter(&zeroStandard, 0.5, -999.0, 0.5)}, Values(100, 5)},
        {"daughter without a result", 1, "O", 0.05, 0.01, {}, {},
         {Daughter(&zeroStandard, 0.5, {}, 0.5)}, Values(100, 5)},
        {"Null standard", 1, "O", {}, 0.01, 4.0, 1.0, {}, PostProcessed{}},
    };
    // Presence of an LCTV is asserted before its value, so the dereference runs only when both
    // hold one; EXPECT_DOUBLE_EQ absorbs products such as 2 x 0.85.
    for (const Case& c : cases) {
        const PostProcessed got = Process(c);
        EXPECT_EQ(got.daf, c.expected.daf) << c.what;
        ASSERT_EQ(got.lctv.has_value(), c.expected.lctv.has_value()) << c.what;
        if (got.lctv) {
            EXPECT_DOUBLE_EQ(*got.lctv, *c.expected.lctv) << c.what;
        }
        EXPECT_EQ(got.tcCap, c.expected.tcCap) << c.what;
        EXPECT_EQ(got.oneKCap, c.expected.oneKCap) << c.what;
        EXPECT_EQ(got.dtrCap, c.expected.dtrCap) << c.what;
        EXPECT_EQ(got.solCap, c.expected.solCap) << c.what;
        EXPECT_EQ(got.stdValue, c.expected.stdValue) << c.what;
    }
}

// Each missing input yields a fully default PostProcessed: no Chemical Data row, no leachate
// concentration, or a result of -1, -999 or Null, which IsUsableResult also rejects.
TEST(PostProcessing, MissingInputsGiveNullColumns)
{
    Constituent parent;
    parent.leachateConc = 1;
    ResultRow row;
    row.standard = "MCL";
    row.result = 0.01;
    const ChemicalData data{0.05, {}, {}, {}, {}, 0.0};
    EXPECT_EQ(PostProcessParentRow(parent, nullptr, 1.0, row, {}), PostProcessed{}) << "no Chemical Data row";
    parent.leachateConc.reset();
    EXPECT_EQ(PostProcessParentRow(parent, &data, 1.0, row, {}), PostProcessed{}) << "no leachate concentration";
    parent.leachateConc = 1;
    // A failed, an unreadable and a missing result are never numbers.
    for (const Number result : {Number(-1.0), Number(-999.0), Number()}) {
        row.result = result;
        EXPECT_FALSE(IsUsableResult(result));
        EXPECT_EQ(PostProcessDaughterRow(parent, &data, {}, row), PostProcessed{});
    }
}

// A User Defined row draws its standard from the daughter's standardValue 0.1 rather than the
// 0.002 in Chemical Data; solubility 10 lies below the uncapped LCTV, so its flag is set, and with
// no daughter list there is no DTR cap.
TEST(PostProcessing, DaughterRowHasNoDaughterCap)
{
    Constituent daughter;
    daughter.leachateConc = 0.5;
    daughter.chemicalType = "M";
    daughter.standardValue = 0.1;
    ResultRow row;
    row.standard = "User Defined";
    row.result = 0.001;
    const ChemicalData data{0.002, {}, {}, {}, {}, 10};
    const PostProcessed got = PostProcessDaughterRow(daughter, &data, 30.0, row);
    EXPECT_EQ(got.daf, 500);
    // 0.1 x 500 x 0.85 = 42.5, then its own toxicity-characteristic level.
    EXPECT_EQ(got.lctv, 30);
    EXPECT_TRUE(got.tcCap);
    EXPECT_FALSE(got.dtrCap);
    EXPECT_TRUE(got.solCap);
    EXPECT_EQ(got.stdValue, 0.1);
}

} // namespace
