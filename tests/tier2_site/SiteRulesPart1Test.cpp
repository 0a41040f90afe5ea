/*
 * Checks the site rules as plain functions, with no database and no window. These cover reading
 * typed numbers, the characters a data source takes, and the rounding, checking and printing of
 * bounds. They also cover the wording of the range messages, when a "Default" source is kept, the
 * cells an environment choice fills, the water-table depth and the choice of infiltration page.
 * Each test runs a table of inputs against the expected result and names the input on failure.
 */
#include "core/AnalysisOps.h"
#include "core/Display.h"
#include "tier2_site/SiteChecks.h"
#include "tier2_site/SiteGridEditing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Analysis::ParameterLimits;

TEST(SiteRules, NumericTextIsAWholeNumber)
{
    const std::pair<const char*, bool> cases[] = {
        {"12", true},   {" 1.5 ", true}, {"1e3", true},  {"-1E-3", true}, {".5", true},   {"5.", true},
        {"1e", false},  {"+", false},    {"", false},    {"1.2.3", false}, {"e5", false}, {"12a", false},
        {"1e+", false}, {"- 1", false},
    };
    // Accepted are surrounding spaces, a leading minus, a point with no digit on one side and an
    // exponent with digits. Refused are empty text, a lone sign, an exponent without digits, a
    // second point, trailing letters and a space after the sign.
    for (const auto& [text, numeric] : cases)
        EXPECT_EQ(zelk::Display::ReadTypedNumber(text).isNumber, numeric) << '"' << text << '"';
}

TEST(SiteRules, ADataSourceTakesAnyCharacterButTheQuotes)
{
    EXPECT_FALSE(AcceptsSourceChar(QLatin1Char('\'')));
    EXPECT_FALSE(AcceptsSourceChar(QLatin1Char('"')));
    EXPECT_TRUE(AcceptsSourceChar(QLatin1Char('x')));
}

TEST(SiteRules, WmuBoundsRoundToFourDecimalsHalvesToEven)
{
    const std::pair<double, double> cases[] = {
        {0.00004, 0.0}, {0.00005, 0.0}, {0.00016, 0.0002}, {1.23456, 1.2346}, {0.5, 0.5}, {100000000.0, 100000000.0}, {-0.00006, -0.0001},
    };
    // Ordinary cases round normally, as 1.23456 to 1.2346; an exact half, as 0.00005, goes to the
    // even digit, giving 0.
    for (const auto& [bound, rounded] : cases)
        EXPECT_DOUBLE_EQ(Analysis::RoundLimit(bound), rounded) << bound;
}

TEST(SiteRules, RangesAreInclusiveAndAMissingBoundLimitsNothing)
{
    struct Case {
        double value;
        ParameterLimits limits;
        bool out;
    };
    // Both bounds are inclusive: 0.5 and 10 pass, 0.49 and 10.01 fail. A missing bound checks
    // nothing on its side, and empty limits pass any value.
    const Case cases[] = {
        {0.5, {0.5, 10.0}, false},  {10.0, {0.5, 10.0}, false},         {0.49, {0.5, 10.0}, true},
        {10.01, {0.5, 10.0}, true}, {1e9, {0.5, std::nullopt}, false},  {-5.0, {std::nullopt, 10.0}, false},
        {11.0, {std::nullopt, 10.0}, true}, {0.0, {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Analysis::IsOutOfRange(c.value, c.limits), c.out) << c.value;
}

TEST(SiteRules, BoundsAsPlainDecimals)
{
    EXPECT_EQ(Analysis::PlainDecimal(0.5), "0.5");
    // Passing false drops the leading zero, so 0.5 reads ".5". No case uses an exponent, not even
    // 0.00001 or 100000000.
    EXPECT_EQ(Analysis::PlainDecimal(0.5, false), ".5");
    EXPECT_EQ(Analysis::PlainDecimal(-0.5, false), "-.5");
    EXPECT_EQ(Analysis::PlainDecimal(0.00001, false), ".00001");
    EXPECT_EQ(Analysis::PlainDecimal(100000000), "100000000");
    EXPECT_EQ(Analysis::PlainDecimal(1234.5), "1234.5");
    EXPECT_EQ(Analysis::PlainDecimal(0.0057), "0.0057");
    EXPECT_EQ(Analysis::PlainDecimal(0), "0");
}

TEST(SiteRules, RangeMessages)
{
    EXPECT_EQ(Analysis::WmuRangeMessage("Ponding depth (m)", 0.01, 50, false),
              "The Parameter Ponding depth (m) should lie between 0.01 and 50\r\nPlease enter a new value");
    // The last argument changes only "and" into "AND".
    EXPECT_EQ(Analysis::WmuRangeMessage("Ponding depth (m)", 0, 50, true),
              "The Parameter Ponding depth (m) should lie between 0 AND 50\r\nPlease enter a new value");
    EXPECT_EQ(Analysis::DistanceRangeMessage({1.0, 10000.0}),
              "The parameter 'Distance to nearest surface water body' should lie between 1 and 10000 .\r\n"
              "Please enter a new value.");
    // Bounds in the list drop the leading zero, and a missing bound reads "none".
    EXPECT_EQ(Analysis::OutOfRangeMessage({{"Regional hydraulic gradient (m/m)", {0.00001, 0.5}},
                                           {"Aquifer thickness (m)", {std::nullopt, 600.0}}}),
              "The following parameters are out of the range:\r\n"
              "\r\n - Regional hydraulic gradient (m/m)   [min:.00001  max:.5]"
              "\r\n - Aquifer thickness (m)   [min:none  max:600]"
              "\r\n\r\nYou must enter values within the acceptable bounds before continuing.");
}

TEST(SiteRules, DefaultSourceStaysOnlyWithTheShippedValue)
{
    struct Case {
        const char* source;
        double value;
        std::optional<double> shipped;
        const char* kept;
    };
    // "Default" is kept only while the value equals the shipped one: 0.2 against 0.2 keeps it, 0.3
    // clears it. Without a shipped value it is always cleared. The match is by case, so "default"
    // counts as a user's source and stays.
    const Case cases[] = {
        {"Default", 0.2, 0.2, "Default"}, {"Default", 0.3, 0.2, ""},      {"Site survey", 0.3, 0.2, "Site survey"},
        {"Default", 5.0, std::nullopt, ""}, {"default", 0.3, 0.2, "default"}, {"", 0.3, 0.2, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Analysis::SourceAfterLimitsCheck(c.source, c.value, c.shipped).toStdString(), c.kept)
            << c.source << " " << c.value;
}

TEST(SiteRules, EnvironmentChoiceFillsTheCellsOfRowsWithoutAValue)
{
    struct Case {
        int position;
        bool valueEntered;
        std::optional<double> shipped;
        std::optional<Analysis::SubsurfaceCells> cells;
    };
    // Position 12 shows the shipped value: 6.1 as is, and 1890 as "1.89E+03". It fills nothing
    // when no value is shipped. Positions 0 and 3 fill "Distribution" with a Monte Carlo source,
    // even without a shipped value. An entered value, or position -1, leaves the row unchanged.
    const Case cases[] = {
        {12, false, 6.1, Analysis::SubsurfaceCells{"6.1", "Default [see ZELK TBD 4.2.3.1]"}},
        {12, false, 1890.0, Analysis::SubsurfaceCells{"1.89E+03", "Default [see ZELK TBD 4.2.3.1]"}},
        {12, false, std::nullopt, std::nullopt},
        {12, true, 6.1, std::nullopt},
        {3, false, 6.1, Analysis::SubsurfaceCells{"Distribution", "Monte Carlo [see ZELK TBD 4.2.3.1]"}},
        {0, false, std::nullopt, Analysis::SubsurfaceCells{"Distribution", "Monte Carlo [see ZELK TBD 4.2.3.1]"}},
        {3, true, 6.1, std::nullopt},
        {-1, false, 6.1, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto cells = Analysis::EnvironmentCells(c.position, c.valueEntered, c.shipped);
        ASSERT_EQ(cells.has_value(), c.cells.has_value()) << c.position << " " << c.valueEntered;
        if (cells) {
            EXPECT_EQ(cells->defaultText, c.cells->defaultText);
            EXPECT_EQ(cells->source, c.cells->source);
        }
    }
    ASSERT_EQ(Analysis::SubsurfaceEnvironments().size(), 13);
    EXPECT_EQ(Analysis::SubsurfaceEnvironments().at(Analysis::kUnknownEnvironment), "Unknown");
}

TEST(SiteRules, WaterTableDepthAndTheInfiltrationStep)
{
    // A given depth wins at any position. Without one, the shipped 6.1 applies only at position
    // 12; otherwise the result is -1.
    EXPECT_EQ(Analysis::WaterTableDepth(8.25, 6.1, 3), 8.25f);
    EXPECT_EQ(Analysis::WaterTableDepth(std::nullopt, 6.1, 12), 6.1f);
    EXPECT_EQ(Analysis::WaterTableDepth(std::nullopt, 6.1, 3), -1.0f);
    EXPECT_EQ(Analysis::WaterTableDepth(std::nullopt, std::nullopt, 12), -1.0f);

    // Mode 1 always gives the user-defined page. In mode 0, WP has its own page, and LF, SI and
    // LAU share the LF page.
    EXPECT_EQ(Analysis::InfiltrationPageName(1, "WP"), "frmLAEInfiltUD");
    EXPECT_EQ(Analysis::InfiltrationPageName(0, "WP"), "frmLAEInfiltWP");
    for (const char* code : {"LF", "SI", "LAU"})
        EXPECT_EQ(Analysis::InfiltrationPageName(0, code), "frmLAEInfiltLF") << code;
    // The phrase ends with a space.
    EXPECT_EQ(Analysis::WmuPhrase("SI"), "surface impoundment ");
    EXPECT_EQ(Analysis::WmuPhrase("LAU"), "land application unit ");
}

} // namespace
