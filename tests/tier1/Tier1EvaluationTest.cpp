/*
 * Unit tests of the Tier 1 calculations, with no window involved. LinerRank picks the least
 * demanding liner whose threshold the concentration does not exceed. Evaluate combines each
 * constituent's ranks into an overall recommendation and formats the summary rows. The detail-cell
 * functions build the MCL and HBN rows of the detail grids. The Tier1Concentration helpers check
 * and read a typed cell. Thresholds are given as vectors whose position is the liner number, and
 * std::nullopt stands for a NULL value in the database.
 */
#include "tier1/Tier1Concentration.h"
#include "tier1/Tier1Evaluation.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using Tier1::LctvRow;
using Tier1::Standard;
using Opt = std::optional<double>;

// Liner numbers come from the position, 0 for no liner, 1 for single and 2 for composite. Only
// mclLctv is set; the HBN fields keep their defaults.
QList<LctvRow> MclRows(const std::vector<Opt>& thresholds)
{
    QList<LctvRow> rows;
    int liner = 0;
    for (const Opt& threshold : thresholds) {
        LctvRow row;
        row.liner = liner++;
        row.mclLctv = threshold;
        rows.append(row);
    }
    return rows;
}

struct RankCase {
    const char* name;
    std::vector<Opt> thresholds;   // no liner, single, composite
    Opt concentration;
    bool landApplication;
    int rank;
};

TEST(Tier1Rank, LeastDemandingProtectiveLiner)
{
    // A concentration equal to a threshold is protected: 5.0 ≤ 5.0 gives NoLiner, and 5.5 > 5.0
    // but ≤ 5.5 gives SingleLiner. A NULL no-liner threshold or no rows at all gives NoRank. A
    // NULL single-liner threshold is skipped, while a NULL composite threshold counts as exceeded.
    // Land application looks only at row 0. Rows past index 2 are ignored, and a missing
    // concentration ends as CompositeNotProtective.
    const RankCase cases[] = {
        {"equal no-liner threshold protects", {5.0, 10.0, 20.0}, 5.0, false, Tier1::NoLiner},
        {"just above no liner, equal single", {5.0, 5.5, 20.0}, 5.5, false, Tier1::SingleLiner},
        {"only the composite liner protects", {1.0, 2.0, 3.0}, 2.5, false, Tier1::CompositeLiner},
        {"above every liner", {1.0, 2.0, 3.0}, 3.01, false, Tier1::CompositeNotProtective},
        {"Null first threshold: no rank", {std::nullopt, 2.0, 3.0}, 1.0, false, Tier1::NoRank},
        {"Null single liner moves on to composite", {1.0, std::nullopt, 3.0}, 2.0, false, Tier1::CompositeLiner},
        {"Null composite liner counts as below", {1.0, 2.0, std::nullopt}, 2.5, false,
         Tier1::CompositeNotProtective},
        {"no LCTV rows: no rank", {}, 1.0, false, Tier1::NoRank},
        {"land application at its threshold", {4.0}, 4.0, true, Tier1::NoLiner},
        {"land application above its threshold", {4.0}, 4.5, true, Tier1::NoLinerNotProtective},
        {"land application looks at its first row only", {4.0, 10.0}, 4.5, true, Tier1::NoLinerNotProtective},
        {"rows beyond the composite liner are not liners", {1.0, 2.0, 3.0, 100.0}, 50.0, false,
         Tier1::CompositeNotProtective},
        {"no concentration never protects", {5.0, 10.0, 20.0}, std::nullopt, false,
         Tier1::CompositeNotProtective},
    };
    for (const RankCase& c : cases) {
        EXPECT_EQ(Tier1::LinerRank(MclRows(c.thresholds), Standard::Mcl, c.concentration, c.landApplication), c.rank)
            << c.name;
    }
}

TEST(Tier1Rank, TextsAndColours)
{
    // The not-protective texts end in an asterisk. Each rank's colour is checked by exact RGB
    // value.
    EXPECT_EQ(Tier1::RankText(Tier1::CompositeNotProtective), "Composite Liner Not Protective*");
    EXPECT_EQ(Tier1::RankText(Tier1::NoLinerNotProtective), "No-Liner Not Protective*");
    EXPECT_EQ(Tier1::RankColour(Tier1::NoLiner), QColor(0, 128, 0));
    EXPECT_EQ(Tier1::RankColour(Tier1::SingleLiner), QColor(0, 0, 255));
    EXPECT_EQ(Tier1::RankColour(Tier1::CompositeLiner), QColor(255, 0, 0));
    EXPECT_EQ(Tier1::RankColour(Tier1::NoRank), QColor(0, 0, 0));
}

// HBN thresholds are paired with the LCTV rows by position. Extra HBN values are dropped, and rows
// without one keep the default.
Tier1::ConstituentRows Constituent(int32_t cas, const char* name, double conc, const std::vector<Opt>& mcl,
                                   const std::vector<Opt>& hbn)
{
    Tier1::ConstituentRows entry;
    entry.constituent = {cas, QString::fromLatin1(name), conc};
    entry.lctv = MclRows(mcl);
    for (int i = 0; i < entry.lctv.size() && i < static_cast<int>(hbn.size()); ++i)
        entry.lctv[i].hbnLctv = hbn[static_cast<size_t>(i)];
    return entry;
}

TEST(Tier1Evaluate, OverallResultIsTheMostDemandingRank)
{
    // Benzene at 2.0 is ≤ MCL 2.0 on the single liner, and ≤ HBN 5.0 with no liner. Arsenic at 2.5
    // needs the composite MCL liner, and its NULL first HBN threshold makes it unranked.
    // Formaldehyde has a NULL first MCL threshold, and its HBN 1.0 exceeds 0.7, which makes the
    // overall HBN result not protective.
    const Tier1::Evaluation evaluation = Tier1::Evaluate(
        {
            Constituent(71432, " Benzene ", 2.0, {1.0, 2.0, 3.0}, {5.0, 6.0, 7.0}),         // single / none
            Constituent(7440382, "Arsenic", 2.5, {1.0, 2.0, 3.0}, {std::nullopt, 1.0, 2.0}), // composite / n.a.
            Constituent(50000, "Formaldehyde", 1.0, {std::nullopt, 1.0, 1.0}, {0.5, 0.6, 0.7}),
        },
        false);
    ASSERT_EQ(evaluation.constituents.size(), 3);
    EXPECT_EQ(evaluation.Recommendation(Standard::Mcl), "Composite Liner");
    EXPECT_EQ(evaluation.Recommendation(Standard::Hbn), "Composite Liner Not Protective*");
    // Summary rows are tab-separated: the CAS number in hyphenated form, the trimmed name, then
    // the rank text. For example 71432 becomes 71-43-2, 50000 becomes 50-00-0, and " Benzene "
    // becomes Benzene. An unranked constituent shows "<standard> Not Available".
    EXPECT_EQ(evaluation.constituents[0].SummaryRow(Standard::Mcl), "71-43-2\tBenzene\tSingle Liner");
    EXPECT_EQ(evaluation.constituents[1].SummaryRow(Standard::Hbn), "7440-38-2\tArsenic\tHBN Not Available");
    EXPECT_EQ(evaluation.constituents[2].SummaryRow(Standard::Mcl), "50-00-0\tFormaldehyde\tMCL Not Available");

    // This is a land application unit with one constituent. Its only MCL threshold is NULL, so no
    // MCL rank exists and the overall result is kNotApplicable. HBN 1.0 ≤ 1.0 gives No Liner.
    const Tier1::Evaluation none = Tier1::Evaluate({Constituent(50000, "F", 1.0, {std::nullopt}, {1.0})}, true);
    EXPECT_EQ(none.Recommendation(Standard::Mcl), Tier1::kNotApplicable);
    EXPECT_EQ(none.Recommendation(Standard::Hbn), "No Liner");
}

struct DetailCase {
    const char* name;
    LctvRow row;
    Tier1::ConstituentStandards standards;
    QStringList mcl;
    QStringList hbn;
};

// MCL cells are standard, concentration, DAF, LCTV and Yes/No; HBN cells add the path and effect.
// The HBN standard follows the row's path and effect: Ingestion Cancer takes cIngestHbn
// (5.00E-04), Inhalation Non-cancer takes ncInhaleHbn (0.2). Yes means the concentration 2 is at
// or below the LCTV, for example 2 ≤ 2, while 2 > 1.5 gives No.
TEST(Tier1Details, CellsOfTheMclAndHbnRows)
{
    const Tier1::SelectedConstituent constituent{7440382, "Arsenic", 2.0};
    Tier1::ConstituentStandards arsenic;
    arsenic.mcl = 0.01;
    arsenic.cIngestHbn = 0.0005;
    arsenic.ncInhaleHbn = 0.2;
    arsenic.chemicalType = "M";
    Tier1::ConstituentStandards organicWithoutStandards;
    organicWithoutStandards.chemicalType = "O";

    LctvRow plain;
    plain.mclLctv = 2.0;
    plain.hbnLctv = 1.5;
    plain.mclDaf = 200.0;
    plain.hbnDaf = 3000.0;
    plain.hbnPath = "Ingestion";
    plain.hbnEffect = "Cancer";

    // With NULL thresholds the standard and LCTV cells are empty and the result is NA. A missing
    // HBN DAF shows N/A for a metal ("M") and an empty cell for an organic.
    LctvRow nulls;   // no thresholds, DAFs only
    nulls.mclDaf = 12.0;

    // The daughter-product cap stars the HBN row's DAF and LCTV cells but leaves the MCL row
    // untouched.
    LctvRow capped = plain;
    capped.hbnCapTdp = true;

    LctvRow inhalation = plain;
    inhalation.hbnPath = "Inhalation";
    inhalation.hbnEffect = "Non-cancer";
    inhalation.hbnLctv = 2.5;

    const DetailCase cases[] = {
        {"equal threshold protects", plain, arsenic,
         {"0.01", "2", "200", "2", "Yes"}, {"5.00E-04", "2", "3.00E+03", "1.5", "No", "Ingestion Cancer"}},
        {"Null thresholds: empty cells and NA; the DAF still shows, metal N/A", nulls, arsenic,
         {"", "2", "12", "", "NA"}, {"", "2", "N/A", "", "NA", ""}},
        {"organic without a DAF shows an empty cell", nulls, organicWithoutStandards,
         {"", "2", "12", "", "NA"}, {"", "2", "", "", "NA", ""}},
        {"no standards: marked rows keep Yes/No", plain, organicWithoutStandards,
         {"*", "2", "*", "*", "Yes"}, {"*", "2", "*", "*", "No", "Ingestion Cancer"}},
        {"capped by daughter products: HBN row only", capped, arsenic,
         {"0.01", "2", "200", "2", "Yes"}, {"5.00E-04", "2", "*", "*", "No", "Ingestion Cancer"}},
        {"inhalation, non-cancer", inhalation, arsenic,
         {"0.01", "2", "200", "2", "Yes"}, {"0.2", "2", "3.00E+03", "2.5", "Yes", "Inhalation Non-cancer"}},
    };
    for (const DetailCase& c : cases) {
        EXPECT_EQ(Tier1::MclDetailCells(constituent, c.row, c.standards), c.mcl) << c.name;
        EXPECT_EQ(Tier1::HbnDetailCells(constituent, c.row, c.standards), c.hbn) << c.name;
    }
}

TEST(Tier1Concentration, CellCheckAndChanges)
{
    using Tier1Concentration::CellCheck;
    // Accepted text lies in (0, 1000] and may carry a "mg/L" suffix in any case, or spaces between
    // digits. A value that overflows or underflows a double is out of range. Empty or blank text
    // counts as not positive. Anything left unread, such as a comma or trailing letters, makes the
    // text not a number.
    const struct {
        const char* text;
        CellCheck check;
    } cases[] = {
        {"1000", CellCheck::Accepted},   {"5 mg/L", CellCheck::Accepted},    {"1e2", CellCheck::Accepted},
        {" 1 2", CellCheck::Accepted},   {"1000.0001", CellCheck::OutOfRange}, {"-0.5", CellCheck::OutOfRange},
        {"0", CellCheck::NotPositive},   {"", CellCheck::NotPositive},       {"abc", CellCheck::NotANumber},
        {"1E400", CellCheck::OutOfRange}, {"-1e400", CellCheck::OutOfRange}, {" ", CellCheck::NotPositive},
        {"+", CellCheck::NotANumber},      {"1E-400", CellCheck::OutOfRange},
        // Read whole or not at all: never 2, 1 or "not above zero" from the front of the text.
        {"2,5", CellCheck::NotANumber},   {"1,000", CellCheck::NotANumber},   {"0,05", CellCheck::NotANumber},
        {"12abc", CellCheck::NotANumber}, {"1.2.3", CellCheck::NotANumber},   {"0.5 0.7", CellCheck::NotANumber},
        {"5 MG/L", CellCheck::Accepted},  {"5 mg/kg", CellCheck::NotANumber}, {"2e", CellCheck::NotANumber},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tier1Concentration::CheckCell(c.text), c.check) << c.text;
    // Read drops spaces and the unit, so " 2 . 5 mg/L" gives 2.5. Text that does not read whole
    // gives 0.
    EXPECT_DOUBLE_EQ(Tier1Concentration::Read("1e3"), 1000.0);
    EXPECT_DOUBLE_EQ(Tier1Concentration::Read("12abc"), 0.0);
    EXPECT_DOUBLE_EQ(Tier1Concentration::Read(" 2 . 5 mg/L"), 2.5);

    // Only a concentration strictly above the solubility exceeds it, and a missing solubility
    // never does.
    EXPECT_TRUE(Tier1Concentration::ExceedsSolubility(5.1, 5.0));
    EXPECT_FALSE(Tier1Concentration::ExceedsSolubility(5.0, 5.0));
    EXPECT_FALSE(Tier1Concentration::ExceedsSolubility(1e9, std::nullopt));

    // Values are compared as numbers, so "5" to "5.0" is no change, while empty to "5" is one.
    EXPECT_TRUE(Tier1Concentration::Changes("", "5"));
    EXPECT_FALSE(Tier1Concentration::Changes("5", "5.0"));
    EXPECT_TRUE(Tier1Concentration::Changes("5", "6"));
}

} // namespace
