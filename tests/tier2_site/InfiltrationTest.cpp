/*
 * Tests the infiltration and recharge rate logic against small site tables and the built database.
 * Rates are chosen per page (landfill, waste pile, recharge-only) from a soil entry, a WMU code or
 * waste conductivity and a climate centre, then stored as text in CalInfRate and CalRchgRate,
 * formatted for the grid, or reported as missing. Surface-impoundment sludge rates are computed
 * from four dimensions and stored at full precision, with lines logged when the global verbose
 * mode is on. Site choices round-trip through [Infiltration Controls], and the final test checks
 * that every lookup key finds rows in the shipped tables.
 */
#include "InfiltrationFixture.h"

#include "core/TextFile.h"
#include "tier2_site/Infiltration.h"

#include <gtest/gtest.h>

namespace {

using Infiltration::PageRates;

// Stored rate cells hold these two texts where no number is stored, so tests compare cells against
// them directly.
const QString MC = QStringLiteral("Monte Carlo");
const QString NA = QStringLiteral("N/A");

// Each test gets a fresh program folder whose site tables are created before the test body runs.
class InfiltrationRates : public ::testing::Test {
protected:
    void SetUp() override { InfiltrationFixture::CreateSiteTables(folder_); }
    TestProgramFolder folder_;
};

// One expected outcome per row; every rate is compared as the exact stored text, and an empty
// string stands for a rate the page leaves unset.
struct RateCase {
    const char* name;
    const char* page;   // "LF" landfill page, "WP" waste-pile page, "UD" user-defined page
    const char* wmu;
    // Indexes LandfillSoilEntries on the "LF" page and WastePileSoilEntries otherwise; in the
    // table, index 3 is the entry whose rates come back as Monte Carlo.
    int soil;           // position in the page's soil list
    // Read only on the "WP" page; the other pages ignore it.
    int waste;          // wasteConductivity
    int centre;
    bool writesInfiltration;
    const char* noLiner;
    const char* singleLiner;
    const char* composite;
    const char* recharge;
    const char* missing;   // the missing rates, joined by "|"
};

TEST_F(InfiltrationRates, SetInfilByWmuTypeSoilAndPermeability)
{
    // The "floored" row shows that no-liner and single-liner rates are raised to 1E-05 while
    // recharge keeps 4E-06, which is lower. On the "LAU" row the liner rates are N/A once the soil
    // is known.
    const RateCase cases[] = {
        {"landfill sandy loam", "LF", "LF", 0, 3, 1, true, ".0254", ".002", "Monte Carlo", ".0254", ""},
        {"landfill rates floored, recharge not", "LF", "LF", 1, 3, 1, true, "1E-05", "1E-05", "Monte Carlo", "4E-06", ""},
        {"landfill unknown soil", "LF", "LF", 3, 3, 1, true, "Monte Carlo", "Monte Carlo", "Monte Carlo", "Monte Carlo", ""},
        {"land application known soil", "LF", "LAU", 0, 3, 1, true, ".05", "N/A", "N/A", ".0254", ""},
        {"land application unknown soil", "LF", "LAU", 3, 3, 1, true, "Monte Carlo", "Monte Carlo", "Monte Carlo", "Monte Carlo", ""},
        {"impoundment: recharge only", "LF", "SI", 0, 3, 1, false, "", "", "", ".0254", ""},
        {"impoundment unknown soil", "LF", "SI", 3, 3, 1, false, "", "", "", "Monte Carlo", ""},
        {"landfill without a clay row", "LF", "LF", 0, 3, 2, true, ".1", "", "Monte Carlo", ".1", "single-liner infiltration rate"},
        {"landfill without any row", "LF", "LF", 2, 3, 1, true, "", "", "Monte Carlo", "",
         "no-liner infiltration rate|single-liner infiltration rate|recharge rate"},
        {"waste pile low permeability", "WP", "WP", 0, 0, 1, true, ".01", ".001", "Monte Carlo", ".0254", ""},
        {"waste pile high, unknown soil", "WP", "WP", 3, 2, 1, true, ".3", "1E-05", "Monte Carlo", "Monte Carlo", ""},
        {"waste pile unknown permeability", "WP", "WP", 0, 3, 1, true, "Monte Carlo", "Monte Carlo", "Monte Carlo", ".0254", ""},
        {"waste pile without medium rows", "WP", "WP", 0, 1, 1, true, "", "", "Monte Carlo", ".0254",
         "no-liner infiltration rate|single-liner infiltration rate"},
        {"user-defined: recharge", "UD", "LF", 0, 3, 1, false, "", "", "", ".0254", ""},
        {"user-defined unknown soil", "UD", "WP", 3, 3, 1, false, "", "", "", "Monte Carlo", ""},
    };
    // SCOPED_TRACE tags every failed expectation with the case name, since all cases share one
    // test.
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString page = QString::fromLatin1(c.page);
        // Both the "WP" and the "UD" pages take the waste-pile soil list.
        const auto& entries =
            page == QLatin1String("LF") ? Infiltration::LandfillSoilEntries() : Infiltration::WastePileSoilEntries();
        const Infiltration::SoilEntry& soil = entries.at(c.soil);
        PageRates rates;
        // The landfill page chooses by WMU code, the waste-pile page by waste conductivity, and
        // the user-defined page computes recharge only, without a soil type number.
        if (page == QLatin1String("LF"))
            rates = Infiltration::LandfillPageRates(QString::fromLatin1(c.wmu), soil.soilType, soil.soilTypeName,
                                                    soil.text, c.centre);
        else if (page == QLatin1String("WP"))
            rates = Infiltration::WastePilePageRates(c.waste, soil.soilType, soil.soilTypeName, soil.text, c.centre);
        else
            rates = Infiltration::RechargeOnlyRates(soil.soilTypeName, soil.text, c.centre);

        EXPECT_EQ(rates.writeInfiltration, c.writesInfiltration);
        // Impoundment and user-defined rows write no infiltration, so their liner strings are not
        // compared.
        if (c.writesInfiltration) {
            EXPECT_EQ(rates.noLiner, QString::fromLatin1(c.noLiner));
            EXPECT_EQ(rates.singleLiner, QString::fromLatin1(c.singleLiner));
            EXPECT_EQ(rates.compositeLiner, QString::fromLatin1(c.composite));
        }
        // Recharge is written in every case, including the impoundment and user-defined ones.
        EXPECT_TRUE(rates.writeRecharge);
        EXPECT_EQ(rates.recharge, QString::fromLatin1(c.recharge));
        // Missing names are joined in order, so an empty string means nothing was missing and the
        // order of names is part of the contract.
        EXPECT_EQ(rates.missing.join('|'), QString::fromLatin1(c.missing));
    }
}

// Soil entry 2 has no table rows for a landfill, so the stored cells stay empty rather than taking
// a default. The message names all three missing rates in one sentence ending in "and", and an
// empty list gives no message.
TEST_F(InfiltrationRates, MissingRowsAreReportedNotInvented)
{
    const auto& soil = Infiltration::LandfillSoilEntries().at(2);
    const PageRates rates = Infiltration::LandfillPageRates("LF", soil.soilType, soil.soilTypeName, soil.text, 1);
    ASSERT_TRUE(Infiltration::StoreRates(rates));
    EXPECT_EQ(InfiltrationFixture::Cell("SELECT NoLiner FROM CalInfRate"), QString());
    EXPECT_EQ(InfiltrationFixture::Cell("SELECT All_Scenarios FROM CalRchgRate"), QString());
    const QString message = Infiltration::MissingRatesMessage(rates.missing, false);
    EXPECT_TRUE(message.contains("no no-liner infiltration rate, single-liner infiltration rate and recharge rate"))
        << message.toStdString();
    EXPECT_TRUE(Infiltration::MissingRatesMessage({}, false).isEmpty());
}

// The lookup matches the stored name regardless of case and matches it whole: "SILT LOAM" must not
// land on the silty clay loam entry. An empty name maps to entry 3, and a name in no entry gives
// -1.
TEST(InfiltrationDisplay, SoilEntryForAStoredName)
{
    const auto& wastePile = Infiltration::WastePileSoilEntries();
    EXPECT_EQ(Infiltration::SoilEntryFor(wastePile, "SILT LOAM"), 1) << "not the silty clay loam entry";
    EXPECT_EQ(Infiltration::SoilEntryFor(wastePile, "silty clay loam"), 2);
    EXPECT_EQ(Infiltration::SoilEntryFor(wastePile, ""), 3);
    EXPECT_EQ(Infiltration::SoilEntryFor(Infiltration::LandfillSoilEntries(), "GRAVEL"), -1);
}

// RateText drops the leading zero, writes small values in E notation and keeps every digit, so
// RateValue gives back the exact double. Texts that are not numbers convert to an empty result.
TEST(InfiltrationDisplay, RatesAreStoredWithEveryDigitAndShownRounded)
{
    const struct {
        double rate;
        const char* stored;
    } stored[] = {{0.0254, ".0254"}, {0.00001, "1E-05"}, {2, "2"}, {1500, "1500"}, {0.60260871123, ".60260871123"}};
    for (const auto& c : stored) {
        EXPECT_EQ(Infiltration::RateText(c.rate), QString::fromLatin1(c.stored));
        EXPECT_EQ(Infiltration::RateValue(QString::fromLatin1(c.stored)), c.rate);
    }
    // Non-numeric stored texts such as "Monte Carlo" or an empty cell give no value instead of
    // zero.
    EXPECT_FALSE(Infiltration::RateValue("Monte Carlo"));
    EXPECT_FALSE(Infiltration::RateValue(""));

    const struct {
        const char* stored;
        double sciFrom;
        const char* shown;
    } shown[] = {
        {".0254", 1000, "0.025"},   {"1500", 1000, "1.5E+03"}, {"2", 1000, "2"},         {"1E-05", 1000, "1.0E-05"},
        {"0", 1000, "0.0E+00"},     {"10", 1000, "10"},        {"10", 10, "1.0E+01"},    {".0005", 10, "5.0E-04"},
        {".00567", 10, "0.006"},    {"Monte Carlo", 1000, "Monte Carlo"}, {"N/A", 1000, "N/A"}, {"", 1000, ""},
    };
    // GridDisplay rounds to three decimals, or shows one decimal in E notation when the value
    // reaches sciFrom ("10" with sciFrom 10 gives 1.0E+01), is zero, or is as small as 1E-05 or
    // .0005. Non-numeric text is passed through unchanged.
    for (const auto& c : shown)
        EXPECT_EQ(Infiltration::GridDisplay(QString::fromLatin1(c.stored), c.sciFrom), QString::fromLatin1(c.shown))
            << c.stored;
}

// The struct lists s, p, d, w, but CalcImpoundmentRates takes them as d, w, s, p.
TEST(SurfaceImpoundment, SludgeLayerRatesOfTheWorkedExamples)
{
    const struct {
        float s, p, d, w;
        bool contact;
        double ks, noLiner, keff, singleLiner;
    } cases[] = {
        {1, 2, 3.5f, 3, true, 0.12052, 0.60261, 0.042674, 0.103017},
        {1, 2, 3, 3, true, 0, 0.72313, 0, 0.11810},
        {1, 2, 2.9f, 3, false, 0, 0, 0, 0},
        {1, 2, 3.5f, -1, false, 0, 0, 0, 0},
        {1, 2, 10, 5, false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "s=" << c.s << " p=" << c.p << " d=" << c.d << " w=" << c.w);
        // Arguments are reordered to the function's order d, w, s, p.
        const Infiltration::ImpoundmentRates rates = Infiltration::CalcImpoundmentRates(c.d, c.w, c.s, c.p);
        EXPECT_EQ(rates.inContact, c.contact);
        EXPECT_TRUE(rates.problem.isEmpty());
        // Rates of a case out of contact are not checked; every case still has to leave problem
        // empty.
        if (!c.contact)
            continue;
        // Where ks is expected to be 0 (d equal to w), only the two infiltration rates are
        // compared.
        if (c.ks > 0) {
            EXPECT_NEAR(rates.ks, c.ks, 0.00001);
            EXPECT_NEAR(rates.keff, c.keff, 0.000001);
        }
        EXPECT_NEAR(rates.noLiner, c.noLiner, 0.00001);
        EXPECT_NEAR(rates.singleLiner, c.singleLiner, 0.00001);
    }
}

// Sludge thickness s is zero here: the case still counts as in contact, but the result explains
// the problem and leaves noLiner at 0.
TEST(SurfaceImpoundment, ZeroSludgeThicknessIsExplainedNotDividedBy)
{
    const Infiltration::ImpoundmentRates rates = Infiltration::CalcImpoundmentRates(3.5f, 3, 0, 2);
    EXPECT_TRUE(rates.inContact);
    EXPECT_TRUE(rates.problem.contains("sludge thickness")) << rates.problem.toStdString();
    EXPECT_EQ(rates.noLiner, 0.0);
}

// Verbose mode is a global setting, so it is turned off again straight after the store. The log is
// emptied first so that exactly four lines can be expected.
TEST_F(InfiltrationRates, ImpoundmentRatesAreStoredAtFullPrecisionAndLoggedInVerboseMode)
{
    AppSettings::Get().verboseMode = true;
    folder_.WriteFile("log.txt", QByteArray());
    ASSERT_TRUE(Infiltration::StoreImpoundmentRates(Infiltration::CalcImpoundmentRates(3.5f, 3, 1, 2)));
    AppSettings::Get().verboseMode = false;

    const auto noLiner = Infiltration::RateValue(InfiltrationFixture::Cell("SELECT NoLiner FROM CalInfRate"));
    ASSERT_TRUE(noLiner);
    EXPECT_NEAR(*noLiner, 0.60261, 0.00001);
    // The cell must hold more digits than the four shown in the log.
    EXPECT_NE(InfiltrationFixture::Cell("SELECT NoLiner FROM CalInfRate"), ".6026") << "not rounded when stored";
    EXPECT_EQ(InfiltrationFixture::Cell("SELECT [Composite Liner] FROM CalInfRate"), MC);

    bool ok = false;
    const QStringList log = TextFile::ReadLines(folder_.File("log.txt"), kTestFileBytes, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(log.size(), 4);
    // Logged values are rounded, for example 0.12052 appears as 0.1205 and 0.042674 as 0.04267.
    EXPECT_TRUE(log[0].startsWith("The hydraulic conductivity of sludge = 0.1205"));
    EXPECT_TRUE(log[1].startsWith("The Calculated No-Liner Infiltration = 0.6026"));
    EXPECT_TRUE(log[2].startsWith("The effective hydraulic conductivity = 0.04267"));
    EXPECT_TRUE(log[3].startsWith("The Calculated Clay-Liner Infiltration = 0.1030"));
    EXPECT_TRUE(log[3].endsWith(" m/yr."));

    // With d 2.9 below w 3 the sludge is not in contact, and both computed rates are stored as
    // Monte Carlo.
    ASSERT_TRUE(Infiltration::StoreImpoundmentRates(Infiltration::CalcImpoundmentRates(2.9f, 3, 1, 2)));
    EXPECT_EQ(InfiltrationFixture::Cell("SELECT NoLiner FROM CalInfRate"), MC);
    EXPECT_EQ(InfiltrationFixture::Cell("SELECT SingleLiner FROM CalInfRate"), MC);
}

// Each pair of cases brackets the pass limit for one R: with H 10 and R 0, K 17.16 passes and
// 17.15 fails; with R 1, K 0.5 passes and 0.49 fails.
TEST(Transmissivity, WorkedExamples)
{
    const struct {
        double h, k, r;
        bool passes;
    } cases[] = {
        {10, 17.16, 0, true}, {10, 17.15, 0, false}, {10, 0.5, 1, true}, {10, 0.49, 1, false},
    };
    // Parameters are streamed into the failure message because the loop has no SCOPED_TRACE.
    for (const auto& c : cases)
        EXPECT_EQ(Analysis::CheckTransmissivity(c.h, c.k, c.r), c.passes) << "H=" << c.h << " K=" << c.k << " R=" << c.r;
}

TEST_F(InfiltrationRates, SiteChoicesAreWrittenAndReadBack)
{
    Infiltration::SiteChoices choices;
    choices.soilType = 2;
    choices.soilTypeText = "Coarse-grained soil (sandy loam)";
    choices.climateCenter = 1;
    choices.climateCenterText = "Boise                    ID";
    choices.wasteCondText = "";
    ASSERT_TRUE(Infiltration::StoreSiteChoices(choices, true));
    const QList<QSqlRecord> rows = Db::Rows("SELECT * FROM [Infiltration Controls]");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(Db::Integer(rows[0], "Soil_Type"), 2);
    EXPECT_EQ(Db::Integer(rows[0], "Climate_Center"), 1);
    // The unset waste conductivity is stored as Null, while its empty text is stored as an empty
    // string.
    EXPECT_TRUE(Db::IsNull(rows[0], "Waste_Conductivity"));
    EXPECT_FALSE(Db::IsNull(rows[0], "Waste_Cond_Text")) << "empty text, not Null";
    // The row is updated in place, so a column this call does not own keeps the fixture's value.
    EXPECT_EQ(Db::Integer(rows[0], "Aquifer_Selection"), 4) << "the subsurface page's columns stay";

    // Leaving back without a centre keeps the stored one.
    Infiltration::SiteChoices back;
    back.soilType = 4;
    back.soilTypeText = "Unknown soil type";
    // With false and no climate centre set, the stored centre text is left as it was.
    ASSERT_TRUE(Infiltration::StoreSiteChoices(back, false));
    EXPECT_EQ(InfiltrationFixture::Cell("SELECT Climate_Center_Text FROM [Infiltration Controls]"),
              "Boise                    ID");

    // An empty table gets its row.
    ASSERT_TRUE(Db::Exec("DELETE FROM [Infiltration Controls]"));
    ASSERT_TRUE(Infiltration::StoreSiteChoices(choices, true));
    EXPECT_EQ(InfiltrationFixture::Cell("SELECT COUNT(*) FROM [Infiltration Controls]"), "1");

    // A table the row cannot be read back from fails after its attempts.
    ASSERT_TRUE(Db::Exec("DROP TABLE [Infiltration Controls]"));
    // A table with only Soil_Type cannot give the stored row back, so the call must return false.
    ASSERT_TRUE(Db::Exec("CREATE TABLE [Infiltration Controls] ([Soil_Type] INTEGER)"));
    EXPECT_FALSE(Infiltration::StoreSiteChoices(choices, true));
}

} // namespace

namespace {

// Uses the built database and its lowest climate ID. For each of the first three soil entries,
// every landfill-page WMU code and waste conductivities 0 to 2 must find all of their rows.
TEST(ShippedInfiltration, EveryLookupKeyFindsItsRows)
{
    TestProgramFolder folder(TestProgramFolder::Database::Built);
    const int centre = Db::Scalar("SELECT MIN([ID#]) FROM [Climate]").toInt();
    for (int soil = 0; soil < 3; ++soil) {
        const Infiltration::SoilEntry& entry = Infiltration::LandfillSoilEntries().at(soil);
        for (const char* wmu : {"LF", "SI", "LAU"}) {
            const PageRates rates =
                Infiltration::LandfillPageRates(wmu, entry.soilType, entry.soilTypeName, entry.text, centre);
            EXPECT_TRUE(rates.missing.isEmpty()) << wmu << " " << entry.text.toStdString();
        }
        for (int waste = 0; waste < 3; ++waste) {
            const PageRates rates =
                Infiltration::WastePilePageRates(waste, entry.soilType, entry.soilTypeName, entry.text, centre);
            EXPECT_TRUE(rates.missing.isEmpty()) << waste << " " << entry.text.toStdString();
        }
    }
}

} // namespace
