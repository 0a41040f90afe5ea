/*
 * Tests the Tier 2 depth screen and the log and message box it produces. CheckDepths turns a WMU
 * type and its depths into a verdict, and InfeasibleDepthMessage gives the refusal text for that
 * verdict. LogNumber formats the numbers written to the infiltration log. RunDepthCheck combines
 * the verdict, the log at Infiltration::LogPath and an "Infeasible Scenario" box, and
 * ValidateDataInfil runs the same check on the depths held in AnalysisState. Tests that show a box
 * queue its answer through MessageBox::Testing before the call and read it back from ShownBoxes
 * afterwards.
 */
#include "core/AnalysisState.h"
#include "platform/MessageBox.h"
#include "support/TestProgramFolder.h"
#include "tier2_site/Infiltration.h"
#include "tier2_site/SiteChecks.h"
#include "tier2_site/frmLAESubParams.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using Analysis::DepthVerdict;
using Analysis::SiteDepths;

// Returns the whole log, and empty bytes when it cannot be opened. A missing log and an empty log
// therefore compare equal, so callers that must tell them apart pass the optional flag, which is
// set from QFile::exists before the open.
QByteArray LogBytes(bool* exists = nullptr)
{
    QFile file(Infiltration::LogPath());
    if (exists)
        *exists = file.exists();
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(DepthCheck, DecidesByWmuTypeWithMinusOneAsNotGiven)
{
    struct Case {
        SiteDepths depths;
        DepthVerdict verdict;
    };
    // The fields are type code, base depth, water-table depth, sludge thickness and ponding depth.
    // For LF and WP the expected verdict is infeasible when base ≥ water table. For SI the ponded
    // surface lies at base − sludge − ponding, so 10 − 2 − 3 = 5 ≥ 5 is refused while 10 − 2 − 3.5
    // = 4.5 passes. LAU passes even with its base below the water table.
    const Case cases[] = {
        {{"LF", 5.0f, 5.0f, 0.0f, 0.0f}, DepthVerdict::BaseIntersectsWaterTable},   // equality counts
        {{"LF", 4.9f, 5.0f, 0.0f, 0.0f}, DepthVerdict::Feasible},
        {{"WP", 6.0f, 5.0f, 0.0f, 0.0f}, DepthVerdict::BaseIntersectsWaterTable},
        {{"WP", 10.0f, -1.0f, 0.0f, 0.0f}, DepthVerdict::Feasible},                 // no water-table depth
        {{"LF", -1.0f, 0.5f, 0.0f, 0.0f}, DepthVerdict::Feasible},                  // no base depth
        {{"LF", -2.0f, -3.0f, 0.0f, 0.0f}, DepthVerdict::BaseIntersectsWaterTable}, // only -1.0 means not given
        {{"SI", 10.0f, 5.0f, 2.0f, 3.0f}, DepthVerdict::PondedWaterAtOrBelowWaterTable},
        {{"SI", 10.0f, 5.0f, 2.0f, 3.5f}, DepthVerdict::Feasible},                  // base below, water surface above
        {{"SI", 4.0f, 5.0f, 0.0f, 0.0f}, DepthVerdict::Feasible},
        {{"LAU", 10.0f, 5.0f, 0.0f, 0.0f}, DepthVerdict::Feasible},
    };
    for (const Case& c : cases) {
        // The streamed fields name the failing row, because the table loop alone would not show
        // which case broke.
        EXPECT_EQ(Analysis::CheckDepths(c.depths), c.verdict)
            << c.depths.wmuTypeCode.toStdString() << " base " << c.depths.wmuBaseDepth << " water table "
            << c.depths.waterTableDepth << " ponding " << c.depths.pondingDepth;
    }
}

TEST(DepthCheck, RefusalTextsAreTheProgramsOwn)
{
    // The texts are compared exactly, including the CRLF pairs, the double spaces and the leading
    // space of the second message, so any edit to the program's wording fails here.
    EXPECT_EQ(Analysis::InfeasibleDepthMessage(DepthVerdict::BaseIntersectsWaterTable),
              "ZELK has determined from the site-specific information provided that the WMU base intersects the "
              "watertable.This is an infeasible scenario for ZELK Tier 2.\r\n\r\nIf appropriate for your site, "
              "decrease the depth of the WMU base below the ground surface , or specify a depth to the water table.  "
              "If these suggestions are inapporpriate, you should consider a Tier 3 analysis for this site.");
    EXPECT_EQ(Analysis::InfeasibleDepthMessage(DepthVerdict::PondedWaterAtOrBelowWaterTable),
              " ZELK has determined from the site-specific information provided that the elevation of the ponded "
              "water in the impoundment is at or below the water table.This is an infeasible scenario for ZELK Tier "
              "2.\r\n\r\nIf appropriate for your site, decrease the depth of the WMU base below the ground surface "
              "and/or increase the ponding depth, or specify a depth to the water table.  If either of these "
              "suggestions is inappropriate, you should consider a Tier 3 analysis for this site.");
    // A feasible verdict has no refusal text, and callers can use the empty string to mean there
    // is nothing to show.
    EXPECT_TRUE(Analysis::InfeasibleDepthMessage(DepthVerdict::Feasible).isEmpty());
}

TEST(DepthCheck, LogNumbersInGeneralDecimalForm)
{
    // The expected form drops a trailing ".0" (3 → "3", -1 → "-1") and keeps a seven-digit whole
    // number out of exponent notation.
    const std::pair<float, const char*> cases[] = {
        {12.5f, "12.5"}, {3.0f, "3"}, {0.2f, "0.2"}, {-1.0f, "-1"}, {1234567.0f, "1234567"}, {0.0f, "0"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(Analysis::LogNumber(value).toStdString(), text);
}

TEST(DepthCheck, LogIsCreatedEveryTimeAndFilledOnlyForAVerboseRefusal)
{
    // The folder is declared before the loop so that every case reads and writes the same log.
    TestProgramFolder folder;
    struct Case {
        SiteDepths depths;
        bool verbose;
        bool feasible;
        QByteArray log;
    };
    // Only the two verbose, infeasible cases expect content. A verbose feasible check and a quiet
    // refusal both leave the log present but empty. The SI log adds a "Ponding Depth" line, while
    // the liner thickness and conductivity lines are the same for both types.
    const Case cases[] = {
        {{"LAU", 10.0f, 5.0f, 0.0f, 0.0f}, false, true, ""},
        {{"LF", 4.0f, 5.0f, 0.0f, 0.0f}, true, true, ""},
        {{"LF", 5.0f, 5.0f, 0.0f, 0.0f}, false, false, ""},
        {{"LF", 12.5f, 3.0f, 0.2f, 0.0f}, true, false,
         "STARTING INFILTRATION LOG\r\n\r\n"
         "The depth of the base of the WMU below ground surface = 12.5 m.\r\n"
         "The depth to water table = 3 m.\r\n"
         "Sludge thickness = 0.2 m.\r\n"
         "Liner thickness = 0.9144m.\r\n"
         "The hydraulic conductivity of liner = 0.031536 m/yr.\r\n\r\n"},
        {{"SI", 10.0f, 5.0f, 2.0f, 3.0f}, true, false,
         "STARTING INFILTRATION LOG\r\n\r\n"
         "The depth of the base of the WMU below ground surface = 10 m.\r\n"
         "The depth to water table = 5 m.\r\n"
         "Ponding Depth = 3 m.\r\n"
         "Sludge thickness = 2 m.\r\n"
         "Liner thickness = 0.9144m.\r\n"
         "The hydraulic conductivity of liner = 0.031536 m/yr.\r\n\r\n"},
    };
    for (const Case& c : cases) {
        // A log left from an earlier check is replaced, never appended to.
        folder.WriteFile("log.txt", "earlier lines\r\n");
        // A box appears only on refusal, so an answer is queued only then; a leftover answer would
        // be consumed by a later case.
        if (!c.feasible)
            MessageBox::Testing::QueueAnswer(MessageBox::Answer::Ok);
        // Records the count before the call so that the later assertion checks exactly one new box
        // per refusal and none for a feasible case.
        const int boxes = static_cast<int>(MessageBox::Testing::ShownBoxes().size());
        EXPECT_EQ(Analysis::RunDepthCheck(c.depths, c.verbose), c.feasible) << c.depths.wmuTypeCode.toStdString();
        bool exists = false;
        EXPECT_EQ(LogBytes(&exists), c.log) << c.depths.wmuTypeCode.toStdString() << " verbose " << c.verbose;
        // Checked separately because LogBytes returns empty bytes for a missing file too.
        EXPECT_TRUE(exists);
        const auto& shown = MessageBox::Testing::ShownBoxes();
        ASSERT_EQ(shown.size(), boxes + (c.feasible ? 0 : 1));
        if (!c.feasible) {
            EXPECT_EQ(shown.last().title, "Infeasible Scenario");
        }
    }
}

// The log is the program's own file: a link at its name is neither emptied nor written through,
// whatever the check logs.
TEST(DepthCheck, TheLogIsNeverWrittenThroughALink)
{
    TestProgramFolder folder;
    folder.WriteFile("kept.txt", "another file\r\n");
    // Puts a link at the log's name that points to another file in the folder. If the check wrote
    // through it, kept.txt would change.
    ASSERT_TRUE(QFile::link(folder.File("kept.txt"), Infiltration::LogPath()));
    // Starts from a fresh analysis so no earlier test's values reach the verbose check.
    AnalysisState::Get() = AnalysisState{};
    // A verbose, feasible LF case (base 4 < water table 5) is the path that opens the log and
    // writes nothing to it.
    EXPECT_TRUE(Analysis::RunDepthCheck({"LF", 4.0f, 5.0f, 0.0f, 0.0f}, true));
    QFile kept(folder.File("kept.txt"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "another file\r\n");
}

TEST(DepthCheck, ValidateDataInfilChecksTheWorkingDepths)
{
    TestProgramFolder folder;
    AnalysisState& state = AnalysisState::Get();
    state = AnalysisState{};
    state.wmuTypeCode = "WP";
    state.wmuBaseDepth = 3.0f;
    // A water table of -1 counts as not given, so a WP base of 3 m passes with no box.
    state.waterTableDepth = -1.0f;
    EXPECT_TRUE(frmLAESubParams::ValidateDataInfil());
    // With the water table at 2.5 m the 3 m base reaches it (3 ≥ 2.5), so one Ok answer is queued
    // for the refusal.
    state.waterTableDepth = 2.5f;
    MessageBox::Testing::QueueAnswer(MessageBox::Answer::Ok);
    EXPECT_FALSE(frmLAESubParams::ValidateDataInfil());
    EXPECT_EQ(MessageBox::Testing::ShownBoxes().last().text,
              Analysis::InfeasibleDepthMessage(DepthVerdict::BaseIntersectsWaterTable));
}

} // namespace
