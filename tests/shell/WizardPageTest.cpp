/*
 * Two test pages are registered with the form registry by name, one placed as a first page and one
 * as a follow page, and the tests show them in the main-window fixture. They check a first page's
 * opening size and centring and its minimum size. They also check that NavigateTo closes the
 * current page and hands its position, size and maximised state to the next one.
 */
#include "core/AnalysisState.h"
#include "platform/Forms.h"
#include "platform/Twips.h"
#include "shell/WizardPage.h"
#include "shell/frmMain.h"
#include "support/MainWindowFixture.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

namespace {

class TestFirstPage : public WizardPage {
public:
    TestFirstPage() : WizardPage("testFirstPage", Placement::FirstPage) {}
    // FormLoad does nothing but apply the layout, so the sizes the tests measure come from
    // WizardPage's own placement rules.
    void FormLoad() override { ApplyLayout(); }
};

class TestNextPage : public WizardPage {
public:
    TestNextPage() : WizardPage("testNextPage", Placement::FollowPage) {}
    void FormLoad() override { ApplyLayout(); }
};

// Registration runs during static initialisation, before any test, so Forms::Show and NavigateTo
// can build each page from its name.
const bool registeredFirst = Forms::Register("testFirstPage", [] { return new TestFirstPage; });
const bool registeredNext = Forms::Register("testNextPage", [] { return new TestNextPage; });

class WizardPageTest : public MainWindowFixture {};

TEST_F(WizardPageTest, FirstPageOpensCentredAtTheMainWindowSizeOverOnePointFour)
{
    ChildForm* page = Forms::Show("testFirstPage");
    ASSERT_NE(page, nullptr);
    // With a 1400 by 1000 pixel main window, the expected page is 1000 by about 714 pixels, in
    // twips, within 30 twips.
    EXPECT_NEAR(page->WidthTwips(), Twips::FromPixels(1400) / 1.4, 30);
    EXPECT_NEAR(page->HeightTwips(), Twips::FromPixels(1000) / 1.4, 30);
    const QSize client = main_->ClientArea()->viewport()->size();
    const QRect frame = page->FrameWindow()->geometry();
    EXPECT_NEAR(frame.center().x(), client.width() / 2, 2);
    EXPECT_NEAR(frame.center().y(), client.height() / 2, 2);
}

TEST_F(WizardPageTest, ResizeBelowTheMinimumSnapsBack)
{
    ChildForm* page = Forms::Show("testFirstPage");
    // The request of 6000 by 4000 twips is below the minimum, so the page is expected back at 8000
    // by 5000 twips, within 15 twips.
    page->ResizeTwips(6000, 4000);
    EXPECT_GE(page->WidthTwips(), 8000 - 15);
    EXPECT_GE(page->HeightTwips(), 5000 - 15);
    EXPECT_LE(page->WidthTwips(), 8000 + 15);
}

TEST_F(WizardPageTest, NextPageOpensWhereThePreviousWas)
{
    auto* first = static_cast<WizardPage*>(Forms::Show("testFirstPage"));
    first->SetGeometryTwips(1500, 900, 9000, 6000);
    const int left = first->LeftTwips(), top = first->TopTwips();
    const int width = first->WidthTwips(), height = first->HeightTwips();
    first->NavigateTo("testNextPage");
    // Settle runs before the checks, so the next page is read only after the switch.
    Settle();

    EXPECT_EQ(Forms::Find("testFirstPage"), nullptr);
    ChildForm* next = Forms::Find("testNextPage");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->LeftTwips(), left);
    EXPECT_EQ(next->TopTwips(), top);
    EXPECT_EQ(next->WidthTwips(), width);
    EXPECT_EQ(next->HeightTwips(), height);
    EXPECT_EQ(WindowLayout::Get().formWidth[2], 0) << "evaluation pages never touch the introduction's element";
}

TEST_F(WizardPageTest, MaximisedPageHandsItsStateOn)
{
    auto* first = static_cast<WizardPage*>(Forms::Show("testFirstPage"));
    first->FrameWindow()->showMaximized();
    first->NavigateTo("testNextPage");
    // A maximised first page leaves 2 in the shared layout, and the next page opens maximised from
    // it.
    EXPECT_EQ(WindowLayout::Get().wizardWindowState, 2);
    ChildForm* next = Forms::Find("testNextPage");
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->IsMaximized());
}

} // namespace
