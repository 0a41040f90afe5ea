/*
 * Tests the infiltration steps against site tables and a library built afresh for each test, with
 * the analysis reset to a landfill. The first test sets the tables' rates and a recorded
 * site-specific rate, then runs the feasibility screen once per infiltration mode. The second
 * shows each infiltration page and clicks Next after each arranged step. Each click must give
 * exactly one box with the expected title and text, and the page must stay open. Answers are
 * queued before each click so the boxes do not wait for a user.
 */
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

#include <functional>
#include <memory>

namespace {

using MessageBox::Answer;

class SiteConformance : public ::testing::Test {
protected:
    void SetUp() override
    {
        InfiltrationFixture::CreateSiteTables(folder_);
        InfiltrationFixture::InstallLibrary(folder_);
        // "LF" matches the WMU_Type the landfill UPDATE below targets.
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
    // The tables' rates are set here so that mode 0 reads these, not the site-specific value of
    // 10.
    ASSERT_TRUE(Db::Exec("UPDATE CalInfRate SET NoLiner = '.0254', SingleLiner = '.002', [Composite Liner] = "
                         "'Monte Carlo'"));
    ASSERT_TRUE(Db::Exec("UPDATE SiteSpecific SET Value = 10, Justification = 'site survey'"));

    // Mode 0 takes the tables' rate, so the screen passes and shows no box even though
    // SiteSpecific still holds 10.
    AnalysisState::Get().infiltrationMode = 0;
    EXPECT_TRUE(Morvane::RunFeasibilityScreen()) << "the rate of the user-defined page is not in force";
    EXPECT_TRUE(MessageBox::Testing::ShownBoxes().isEmpty());

    // Mode 1 takes the recorded rate of 10. The screen refuses with one box, answered by the
    // queued Ok.
    AnalysisState::Get().infiltrationMode = 1;
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    EXPECT_FALSE(Morvane::RunFeasibilityScreen());
    ASSERT_EQ(MessageBox::Testing::ShownBoxes().size(), 1);
    EXPECT_TRUE(MessageBox::Testing::ShownBoxes()[0].text.contains("infiltration specified by the user"));
}

// Each page's own checks on Next, in its own order and words; the page stays after each.
TEST_F(SiteConformance, InfiltrationPagesCheckInTheirOwnOrder)
{
    auto main = std::make_unique<frmMain>();
    main->show();
    // Each step arranges what the user has done, then expects the title and text of the single box
    // that Next gives.
    struct Step {
        std::function<void(ChildForm*)> arrange;   // what the user has done before this Next
        const char* title;
        const char* text;
    };
    const auto chooseSoil = [](ChildForm* page) { page->findChild<QListWidget*>("SoilTypeList")->setCurrentRow(0); };
    // The climate check reads these state fields rather than a widget, so setting them counts as
    // choosing a centre.
    const auto chooseCentre = [](ChildForm*) {
        AnalysisState::Get().climateCenterId = 1;
        AnalysisState::Get().climateCenterName = "Boise                    ID";
    };
    const struct {
        const char* form;
        const char* wmu;
        std::vector<Step> steps;
    } pages[] = {
        {"frmLAEInfiltWP",
         "WP",
         {{{}, "No Soil Type Selected", "You must select a soil type from the list before proceeding."},
          {chooseSoil, "No Climate Center Selected", "You must select a climate center before proceeding."},
          {chooseCentre, "No Conductivity Selected", "You must select the waste conductivity before proceeding."}}},
        {"frmLAEInfiltUD",
         "LF",
         {{{}, "Missing Information", "You must enter a site-specific infiltration and justification."},
          {[](ChildForm* page) {
               // A value and a justification in row 0 pass the Missing Information check, so the
               // climate check comes next.
               auto* grid = page->findChild<DataGrid*>("InfilGrid");
               grid->EditCell(0, 1, "0.5");
               grid->EditCell(0, 2, "site survey");
           },
           "No Climate Center Selected", "You must select the nearest climate center before proceeding."},
          {chooseCentre, "No Soil Type Selected", "You must select a soil type before proceeding."}}},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.form);
        InfiltrationFixture::ResetState(p.wmu);
        // Only the user-defined page is shown in mode 1; the WP page is shown in mode 0.
        AnalysisState::Get().infiltrationMode = QString(p.form) == "frmLAEInfiltUD" ? 1 : 0;
        AnalysisState::Get().soilTypeName = "GRAVEL";   // no entry holds it: nothing selected
        // With -1 as the conductivity, the WP page's third check refuses.
        AnalysisState::Get().wasteConductivity = -1;
        ChildForm* page = Forms::Show(p.form);
        ASSERT_NE(page, nullptr);
        for (const Step& step : p.steps) {
            if (step.arrange)
                step.arrange(page);
            // Clearing the shown boxes first lets the size of 1 below count only the box from this
            // click.
            MessageBox::Testing::Clear();
            MessageBox::Testing::QueueAnswer(Answer::Ok);
            page->findChild<QPushButton*>("NextButton")->click();
            ASSERT_EQ(MessageBox::Testing::ShownBoxes().size(), 1) << step.title;
            EXPECT_EQ(MessageBox::Testing::ShownBoxes()[0].title, step.title);
            EXPECT_EQ(MessageBox::Testing::ShownBoxes()[0].text, step.text);
            EXPECT_EQ(Forms::Find(p.form), page);
        }
        // After every refusal the soil type text in Infiltration Controls is still empty.
        EXPECT_EQ(InfiltrationFixture::Cell("SELECT Soil_Type_Text FROM [Infiltration Controls]"), "")
            << "nothing is stored while a check refuses";
        delete page;
        // The page is deleted directly; pending deferred deletes are then flushed so nothing left
        // from this page reaches the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
