/*
 * Tests the rules that turn stored liner recommendations into the text and tone the final screen
 * shows, the colours of those tones, and the two guidance texts. The rules take plain strings and
 * numbers and need no database or window. Each table case prints its inputs when it fails.
 */
#include "final/FinalRecommendation.h"

#include <gtest/gtest.h>

namespace {

using Final::Recommendation;
using Final::Tone;

// From the cases: the more protective of the MCL and HBN liners is shown. A trailing "*" marks a
// liner as not protective; the mark is dropped and the tone turns red, and such a liner wins even
// when the other result is empty. An empty or unknown result, or both "Not Applicable", gives a
// neutral "Not Applicable". For WMU type 3 only "No Liner" forms count, so "Single Liner" there
// gives "Not Applicable".
TEST(FinalRecommendation, Tier1Rule)
{
    const struct {
        int wmuTypeIndex;
        const char* mcl;
        const char* hbn;
        Recommendation shown;
    } cases[] = {
        {0, "Single Liner", "Composite Liner", {"Composite Liner", Tone::Protective}},
        {1, "Composite Liner Not Protective*", "No Liner", {"Composite Liner Not Protective", Tone::NotProtective}},
        {2, "Not Applicable", "Single Liner", {"Single Liner", Tone::Protective}},
        {2, "No Liner", "Not Applicable", {"No Liner", Tone::Protective}},
        {0, "No Liner", "No Liner", {"No Liner", Tone::Protective}},
        {3, "Not Applicable", "No-Liner Not Protective*", {"No-Liner Not Protective", Tone::NotProtective}},
        {3, "No Liner", "No Liner", {"No Liner", Tone::Protective}},
        // Nothing to recommend, or results never computed: no green recommendation.
        {2, "Not Applicable", "Not Applicable", {"Not Applicable", Tone::Neutral}},
        {3, "Not Applicable", "Not Applicable", {"Not Applicable", Tone::Neutral}},
        {0, "", "", {"Not Applicable", Tone::Neutral}},
        {0, "Single Liner", "garbled", {"Not Applicable", Tone::Neutral}},
        {0, "Composite Liner Not Protective*", "", {"Composite Liner Not Protective", Tone::NotProtective}},
        {3, "Single Liner", "No Liner", {"Not Applicable", Tone::Neutral}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Final::Tier1Recommendation(c.mcl, c.hbn, c.wmuTypeIndex), c.shown)
            << c.wmuTypeIndex << " " << c.mcl << " / " << c.hbn;
    }
}

// Infiltration mode 0 accepts only the standard liners and mode 1 only the user-defined one.
// "User-defined Liner Protective" shows without the word "Protective", and "Not Completed" or an
// empty result is neutral.
TEST(FinalRecommendation, Tier2Rule)
{
    const struct {
        int infiltrationMode;
        const char* result;
        Recommendation shown;
    } cases[] = {
        {0, "Composite Liner Not Protective*", {"Composite Liner Not Protective", Tone::NotProtective}},
        {0, "Composite Liner", {"Composite Liner", Tone::Protective}},
        {0, "Single Liner", {"Single Liner", Tone::Protective}},
        {0, "No Liner", {"No Liner", Tone::Protective}},
        {0, "No Liner Not Protective*", {"No Liner Not Protective", Tone::NotProtective}},
        {0, "Not Completed", {"Not Applicable", Tone::Neutral}},
        {0, "User-defined Liner Protective", {"Not Applicable", Tone::Neutral}},
        {1, "User-defined Liner Protective", {"User-defined Liner", Tone::Protective}},
        {1, "User-defined Liner Not Protective*", {"User-defined Liner Not Protective", Tone::NotProtective}},
        {1, "Not Completed", {"Not Applicable", Tone::Neutral}},
        {1, "", {"Not Applicable", Tone::Neutral}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Final::Tier2Recommendation(c.result, c.infiltrationMode), c.shown) << c.result;
    EXPECT_EQ(Final::ToneColour(Tone::Protective, Qt::black), QColor(0, 128, 0));
    EXPECT_EQ(Final::ToneColour(Tone::NotProtective, Qt::black), QColor(255, 0, 0));
    // Neutral returns the colour passed in, so the label keeps the palette's own text colour.
    EXPECT_EQ(Final::ToneColour(Tone::Neutral, QColor(1, 2, 3)), QColor(1, 2, 3));
}

TEST(FinalRecommendation, GuidanceTexts)
{
    // The texts use "\r\n" line breaks; the Tier 1 text invites continuing to Tier 2, and the
    // other starts with a line break.
    const QString tier1 = Final::GuidanceText(true);
    EXPECT_TRUE(tier1.startsWith("To refine the liner recommendation, you may continue on with this program.  You"));
    EXPECT_TRUE(tier1.contains("Tier 2 evaluation, where you will have the opportunity to input data that are "
                               "specific to your site. \r\n\r\nIn addition to gathering"));
    EXPECT_TRUE(tier1.contains("treatment, and more protective liner designs"));
    EXPECT_TRUE(tier1.endsWith("managed.\r\n\r\nYou may print the Tier 1 results before continuing or exiting "
                               "this program."));
    EXPECT_TRUE(Final::GuidanceText(false).startsWith("\r\nYou may choose to print the results and exit this program."));
}

} // namespace
