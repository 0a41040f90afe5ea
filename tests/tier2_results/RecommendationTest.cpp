/*
 * Checks the tier-2 recommendation rules at three levels, each driven by a table of cases. The
 * first table feeds result rows one at a time into UpdateVerdict and reads
 * ConstituentRecommendation. The second combines constituent texts with OverallRecommendation. The
 * third maps every text the summary can store onto the final screen's text and tone for each
 * infiltration mode. Each case starts from fresh verdicts, so nothing carries over from one case
 * to the next.
 */
#include "final/FinalRecommendation.h"
#include "tier2_results/Tier2Results.h"

#include <gtest/gtest.h>

namespace {

using namespace Tier2Results;

// The liner number and the Protective text are the only ResultRow fields the per-constituent cases
// set.
struct Row {
    int liner;
    const char* protective;
};

// Starts from default LinerVerdicts and applies the rows in list order, so the cases that swap two
// rows of one liner test how UpdateVerdict accumulates. An empty list goes straight to
// ConstituentRecommendation, which the cases expect to give "Not Completed".
QString Recommend(LinerMode mode, const QList<Row>& rows)
{
    LinerVerdicts verdicts;
    for (const Row& r : rows) {
        ResultRow row;
        row.liner = r.liner;
        row.protective = r.protective;
        UpdateVerdict(verdicts, row, mode);
    }
    return ConstituentRecommendation(verdicts, mode);
}

TEST(Tier2Recommendation, PerConstituent)
{
    const LinerMode L = LinerMode::Liners;
    const LinerMode LAU = LinerMode::LandApplication;
    const LinerMode UD = LinerMode::UserDefined;
    // Example: {L, {0 "No", 1 "No", 2 "Yes"}} gives "Composite Liner", because liners 0 and 1 fail
    // and liner 2 protects. With all three "No" the text becomes "Composite Liner Not
    // Protective*".
    const struct {
        LinerMode mode;
        QList<Row> rows;
        const char* expected;
    } cases[] = {
        {L, {{0, "Yes"}}, "No Liner"},
        {L, {{0, "No"}, {1, "No"}, {2, "Yes"}}, "Composite Liner"},
        {L, {{0, "No"}, {1, "Yes"}}, "Single Liner"},
        {L, {{0, "No"}, {1, "No"}, {2, "No"}}, "Composite Liner Not Protective*"},
        // "All Available": one "No" among the standards of a liner decides, in either order.
        {L, {{0, "Yes"}, {0, "No"}, {1, "Yes"}, {1, "Yes"}}, "Single Liner"},
        {L, {{0, "No"}, {0, "Yes"}, {1, "Yes"}}, "Single Liner"},
        {L, {{0, "Yes"}, {0, "No"}}, "Not Completed"},
        // A failed or unknown run never counts as protective.
        {L, {{0, "N/A"}, {1, "Yes"}}, "Single Liner"},
        {L, {{0, "N/A"}}, "Not Completed"},
        {L, {{0, "No"}, {1, "N/A"}}, "Not Completed"},
        {L, {{0, "No"}, {1, ""}}, "Not Completed"},
        {L, {}, "Not Completed"},
        {L, {{0, "No"}, {1, "N/A"}, {2, "Yes"}}, "Composite Liner"},
        {L, {{0, "No"}, {1, "No"}, {2, "N/A"}}, "Not Completed"},
        // A liner number from elsewhere is passed over.
        {L, {{0, "Yes"}, {3, "No"}, {-1, "No"}}, "No Liner"},
        {LAU, {{0, "No"}}, "No Liner Not Protective*"},
        {LAU, {{0, "Yes"}}, "No Liner"},
        {LAU, {{0, "N/A"}}, "Not Completed"},
        {UD, {{0, "No"}}, "User-defined Liner Not Protective*"},
        {UD, {{0, "Yes"}}, "User-defined Liner"},
        {UD, {{0, "N/A"}}, "Not Completed"},
        {UD, {}, "Not Completed"},
    };
    int i = 0;
    for (const auto& c : cases)
        EXPECT_EQ(Recommend(c.mode, c.rows), c.expected) << "case " << i++;
}

// Each case lists constituent texts, the run-aborted flag, and the expected overall text and
// flags. The cases fix a ranking: not protective beats not completed, which beats any protective
// text, and among protective texts Composite beats Single beats No Liner. An empty list gives the
// mode's protective default.
TEST(Tier2Recommendation, Overall)
{
    const LinerMode L = LinerMode::Liners;
    const LinerMode LAU = LinerMode::LandApplication;
    const LinerMode UD = LinerMode::UserDefined;
    const struct {
        LinerMode mode;
        QStringList constituents;
        bool runAborted;
        const char* expected;
        bool protective;
        bool notProtective;
    } cases[] = {
        {L, {}, false, "No Liner", true, false},
        {UD, {}, false, "User-defined Liner Protective", true, false},
        {L, {"No Liner", "Composite Liner", "Single Liner"}, false, "Composite Liner", true, false},
        {L, {"Composite Liner", "Composite Liner Not Protective*"}, false, "Composite Liner Not Protective*", false, true},
        {L, {"Single Liner", "Not Completed"}, false, "Not Completed", false, false},
        // Not protective outranks not completed.
        {L, {"Not Completed", "Composite Liner Not Protective*"}, false, "Composite Liner Not Protective*", false, true},
        {LAU, {"No Liner", "No Liner Not Protective*"}, false, "No Liner Not Protective*", false, true},
        {LAU, {"No Liner"}, false, "No Liner", true, false},
        {UD, {"User-defined Liner Not Protective*", "User-defined Liner"}, false, "User-defined Liner Not Protective*",
         false, true},
        {UD, {"User-defined Liner"}, false, "User-defined Liner Protective", true, false},
        {UD, {"Not Completed", "User-defined Liner"}, false, "Not Completed", false, false},
        {L, {"Not Completed"}, true, "Not Completed", false, false},
        {L, {"Composite Liner Not Protective*"}, true, "Not Completed", false, false},
    };
    for (const auto& c : cases) {
        // Works from the texts ConstituentRecommendation produces, not from verdicts. An aborted
        // run gives "Not Completed" even when a constituent is not protective.
        const Overall overall = OverallRecommendation(c.constituents, c.mode, c.runAborted);
        EXPECT_EQ(overall.text, c.expected) << c.constituents.join(", ").toStdString();
        // For "Not Completed" both flags are false, so notProtective is not simply the negation of
        // protective.
        EXPECT_EQ(overall.protective, c.protective) << c.expected;
        EXPECT_EQ(overall.notProtective, c.notProtective) << c.expected;
    }
}

// Every text the summary can store, as the final screen shows it in either infiltration mode.
TEST(Tier2Recommendation, FinalScreenShowsEverySummaryText)
{
    using Final::Tone;
    // The stored texts are keys. The screen drops the trailing "*". A text from the other
    // infiltration mode shows "Not Applicable" in a neutral tone, and so does "Not Completed" in
    // both modes.
    const struct {
        const char* stored;
        Final::Recommendation liners;        // infiltration mode 0
        Final::Recommendation userDefined;   // infiltration mode 1
    } cases[] = {
        {"No Liner", {"No Liner", Tone::Protective}, {"Not Applicable", Tone::Neutral}},
        {"Single Liner", {"Single Liner", Tone::Protective}, {"Not Applicable", Tone::Neutral}},
        {"Composite Liner", {"Composite Liner", Tone::Protective}, {"Not Applicable", Tone::Neutral}},
        {"Composite Liner Not Protective*", {"Composite Liner Not Protective", Tone::NotProtective},
         {"Not Applicable", Tone::Neutral}},
        {"No Liner Not Protective*", {"No Liner Not Protective", Tone::NotProtective}, {"Not Applicable", Tone::Neutral}},
        {"User-defined Liner Protective", {"Not Applicable", Tone::Neutral}, {"User-defined Liner", Tone::Protective}},
        {"User-defined Liner Not Protective*", {"Not Applicable", Tone::Neutral},
         {"User-defined Liner Not Protective", Tone::NotProtective}},
        {"Not Completed", {"Not Applicable", Tone::Neutral}, {"Not Applicable", Tone::Neutral}},
    };
    for (const auto& c : cases) {
        // The second argument is the infiltration mode: 0 for the liner modes, 1 for user-defined.
        EXPECT_EQ(Final::Tier2Recommendation(c.stored, 0), c.liners) << c.stored;
        EXPECT_EQ(Final::Tier2Recommendation(c.stored, 1), c.userDefined) << c.stored;
    }
}

} // namespace
