/*
 * Checks that opening a hand-written analysis file is refused when its fourth line is not exactly
 * "False" and its distance choice is "-1". The refusal must show one "Unrecognized File Format"
 * box and leave the previous analysis's path and typed distance in place.
 */
#include "SavedFixture.h"

#include "core/SavedAnalysis.h"
#include "core/TextFile.h"
#include "platform/MessageBox.h"
#include "shell/AnalysisCommands.h"

#include <QFile>

namespace {

using MessageBox::Answer;

class SavedConformanceTest : public SavedFixture {};

// A listed distance is one of the three choices; "-1" after a line 4 other than
// "False" would leave the previous analysis's typed distance in place.
TEST_F(SavedConformanceTest, OpenRefusesADistanceChoiceOutsideTheList)
{
    ASSERT_TRUE(Analysis::SaveAnalysis(Path("good.zlk")));
    // Gives the hand-written case.zlk a companion database copied from a good save, under the same
    // base name, so the refusal can only come from the file's lines.
    QFile::copy(Path("good.mdb"), Path("case.mdb"));
    AnalysisState::Get().surfaceWaterDistance = 250.5;

    // Lowercase "false" is refused like "True", so the comparison with "False" is case-sensitive.
    for (const char* line4 : {"True", "false"}) {
        SCOPED_TRACE(line4);
        const QStringList lines = {"ZELK Project File", " 1 ", "SI", line4, " -1 ", " 12 ", " 2 ",
                                   "SANDY LOAM", " 5 ", "Boise, ID", " 3 ", " 0 "};
        TextFile::WriteLines(Path("case.zlk"), lines);
        MessageBox::Testing::Clear();
        // The one error box takes this queued Ok instead of waiting for a user.
        MessageBox::Testing::QueueAnswer(Answer::Ok);
        EXPECT_FALSE(Analysis::OpenAnalysis(Path("case.zlk")));
        ASSERT_EQ(MessageBox::Testing::ShownBoxes().size(), 1);
        EXPECT_EQ(MessageBox::Testing::ShownBoxes().first().title, QStringLiteral("Unrecognized File Format"));
        EXPECT_EQ(AnalysisState::Get().analysisFile.path, Path("good.zlk"));
        EXPECT_EQ(AnalysisState::Get().surfaceWaterDistance, 250.5);
    }
}

} // namespace
