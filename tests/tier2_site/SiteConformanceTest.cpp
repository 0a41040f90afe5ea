#include "InfiltrationFixture.h"

#include "platform/DataGrid.h"
#include "platform/Forms.h"
#include "platform/MessageBox.h"
#include "shell/frmMain.h"
#include "tier2_site/Morvane.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

using MessageBox::Answer;

class SiteConformance : public ::testing::Test {
protected:
    void SetUp() override
    {
        InfiltrationFixture::CreateSiteTables(folder_);
        InfiltrationFixture::InstallLibrary(folder_);
        InfiltrationFixture::ResetState("LF");
    }

    TestProgramFolder folder_;
};

// A site-specific rate stays recorded after the user has gone back to the tables' rates;
// the screen judges the infiltration the scenario really has.
TEST_F(SiteConformance, FeasibilityScreenJudgesTheInfiltrationOfTheChosenMode)
{
    // A large landfill: the tables' rate raises a small mound, the recorded rate of 10 m/yr a huge one.
    ASSERT_TRUE(Db::Exec("UPDATE LocationParameters SET ent_value = 1000000 WHERE ID = 8 AND WMU_Type = 'LF'"));
    ASSERT_TRUE(Db::Exec("UPDATE CalInfRate SET NoLiner = '.0254', SingleLiner = '.002', [Composite Liner] = "
                         "'Monte Carlo'"));
    ASSERT_TRUE(Db::Exec("UPDATE SiteSpecific SET Value = 10, Justification = 'site survey'"));

    AnalysisState::Get().infiltrationMode = 0;
    EXPECT_TRUE(Morvane::RunFeasibilityScreen()) << "the rate of the user-defined page is not in force";
    EXPECT_TRUE(MessageBox::Testing::ShownBoxes().isEmpty());

    AnalysisState::Get().infiltrationMode = 1;
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    EXPECT_FALSE(Morvane::RunFeasibilityScreen());
    ASSERT_EQ(MessageBox::Testing::ShownBoxes().size(), 1);
    EXPECT_TRUE(MessageBox::Testing::ShownBoxes()[0].text.contains("infiltration specified by the user"));
}

} // namespace
