/*
 * Opens frmFinal under different AnalysisState values and checks what it shows: caption, help
 * context, headings, the recommendation's text and colour, which buttons show or work, and where
 * Previous leads. Child<T> looks controls up by object name on the loaded frmFinal, so each test
 * shows the form before using it. Each test starts from the shipped tables and an open main
 * window.
 */
#include "core/AnalysisState.h"
#include "platform/Forms.h"
#include "platform/TabStrip.h"
#include "shell/frmMain.h"
#include "support/MainWindowFixture.h"
#include "support/TestProgramFolder.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class FinalScreen : public MainWindowFixture {
protected:
    void SetUp() override
    {
        folder_.CreateShippedTables();
        OpenMainWindow();
    }
    // Dereferences Forms::Find without a check, so it is used only while frmFinal is loaded.
    template <typename T> T* Child(const char* name) { return Forms::Find("frmFinal")->findChild<T*>(name); }

    TestProgramFolder folder_;
};

TEST_F(FinalScreen, Tier1FormShowsTheRecommendationAndContinue)
{
    AnalysisState& state = AnalysisState::Get();
    state.currentTier = "Tier 1";
    state.wmuTypeIndex = 1;
    // Under the Tier 1 rule, a composite liner marked not protective outweighs "No Liner", so the
    // label reads it without the "*" and in red.
    state.tier1MclRecommendation = "Composite Liner Not Protective*";
    state.tier1HbnRecommendation = "No Liner";
    ChildForm* screen = Forms::Show("frmFinal");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->Caption(), "Tier 1 Evaluation Summary");
    EXPECT_EQ(screen->HelpContextId(), 92);
    EXPECT_EQ(Child<QLabel>("Label1")->text(), "Tier 1 Evaluation Summary (14)");
    EXPECT_EQ(Child<QLabel>("Label2")->text(), "Tier 1 Evaluation Summary (14)");
    EXPECT_EQ(Child<QLabel>("lblEvaluationType")->text(),
              "The results of the Tier 1 analysis recommend the following design:");
    auto* recommendation = Child<QLabel>("lblNatRec");
    EXPECT_EQ(recommendation->text(), "Composite Liner Not Protective");
    EXPECT_EQ(recommendation->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_FALSE(Child<QPushButton>("btnContinue")->isHidden());
    EXPECT_TRUE(Child<QPushButton>("btnReport")->isEnabled()) << "Tier 1 reports need no model results";
    EXPECT_TRUE(Child<QPlainTextEdit>("txtNText")->isReadOnly());
    EXPECT_TRUE(Child<QPlainTextEdit>("txtNText")->toPlainText().startsWith("To refine the liner recommendation"));
}

TEST_F(FinalScreen, Tier2FormHidesContinueAndEnablesReportOnlyWithResults)
{
    AnalysisState& state = AnalysisState::Get();
    state.currentTier = "Tier 2";
    // "Not Completed" shows as a neutral "Not Applicable" in the palette's colour. With both
    // results tables empty, Report is disabled.
    state.tier2Recommendation = "Not Completed";
    Forms::Show("frmFinal");
    EXPECT_EQ(Forms::Find("frmFinal")->HelpContextId(), 118);
    EXPECT_EQ(Child<QLabel>("lblNatRec")->text(), "Not Applicable");
    EXPECT_EQ(Child<QLabel>("lblNatRec")->palette().color(QPalette::WindowText),
              QApplication::palette().color(QPalette::WindowText));
    EXPECT_TRUE(Child<QPushButton>("btnContinue")->isHidden());
    EXPECT_FALSE(Child<QPushButton>("btnReport")->isEnabled());
    EXPECT_TRUE(Child<QPlainTextEdit>("txtNText")->toPlainText().startsWith("\nYou may choose"));
    // Unloading and settling before the next Show makes that Show build a new form, which looks at
    // the results again.
    Forms::Unload("frmFinal");
    Settle();

    // One daughter result is enough to enable Report.
    folder_.ExecuteSql("INSERT INTO [Daughter Results] ([CAS], [Parent_CAS], [Liner]) VALUES (1, 2, 0);\n");
    Forms::Show("frmFinal");
    EXPECT_TRUE(Child<QPushButton>("btnReport")->isEnabled());
    Forms::Unload("frmFinal");
    Settle();

    // Results that cannot be read are no proof of none: Report stays, and tells why.
    folder_.ExecuteSql("DELETE FROM [Daughter Results];\nDROP TABLE [Parent Results];\n");
    Forms::Show("frmFinal");
    EXPECT_TRUE(Child<QPushButton>("btnReport")->isEnabled());
}

TEST_F(FinalScreen, PreviousReturnsToTheOpenerOnItsTab)
{
    const struct {
        const char* returnForm;
        const char* wmuTypeCode;
        int infiltrationMode;
        // From the cases: a landfill with infiltration mode 0 returns to tab 2 of
        // frmLAEOutDetails; a land application unit, or a surface impoundment in mode 1, returns
        // to tab 0; frmLAEOutSum has no tab strip.
        int tab;   // -1: the page has no tab strip
    } cases[] = {
        {"frmLAEOutDetails", "LF", 0, 2},
        {"frmLAEOutDetails", "LAU", 0, 0},
        {"frmLAEOutDetails", "SI", 1, 0},
        {"frmLAEOutSum", "LF", 0, -1},
    };
    for (const auto& c : cases) {
        AnalysisState& state = AnalysisState::Get();
        state.currentTier = "Tier 2";
        state.returnFormName = c.returnForm;
        state.wmuTypeCode = c.wmuTypeCode;
        state.infiltrationMode = c.infiltrationMode;
        Forms::Show("frmFinal");
        Child<QPushButton>("btnBack")->click();
        Settle();
        EXPECT_EQ(Forms::Find("frmFinal"), nullptr);
        ChildForm* page = Forms::Find(c.returnForm);
        ASSERT_NE(page, nullptr) << c.returnForm;
        auto* tabs = page->findChild<TabStrip*>("SSTab1");
        EXPECT_EQ(tabs ? tabs->CurrentTab() : -1, c.tab) << c.returnForm << " " << c.wmuTypeCode;
        // Each page is unloaded so that the next case starts with no form loaded.
        page->Unload();
        Settle();
    }

    // An unknown opener: the screen just closes.
    AnalysisState::Get().returnFormName = "frmMain";
    Forms::Show("frmFinal");
    Child<QPushButton>("btnBack")->click();
    Settle();
    // No form is left loaded, neither frmFinal nor a page opened in its place.
    EXPECT_TRUE(Forms::Loaded().isEmpty());
}

TEST_F(FinalScreen, MaximisedPreviousKeepsTheStoredGeometry)
{
    AnalysisState::Get().currentTier = "Tier 1";
    AnalysisState::Get().returnFormName = "frmLAEOutSum";
    // Stored geometry is seeded so that a write of the maximised window's size would change it;
    // only the recorded window state may change.
    WindowLayout::Get().formWidth[1] = 9000;
    WindowLayout::Get().formHeight[1] = 6000;
    ChildForm* screen = Forms::Show("frmFinal");
    screen->FrameWindow()->showMaximized();
    Child<QPushButton>("btnBack")->click();
    EXPECT_EQ(WindowLayout::Get().wizardWindowState, 2);
    EXPECT_EQ(WindowLayout::Get().formWidth[1], 9000);
    EXPECT_EQ(WindowLayout::Get().formHeight[1], 6000);
}

} // namespace
