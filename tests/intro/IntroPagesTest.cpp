/*
 * Drives the five intro wizard pages, frmIntro1 to frmIntro5, through the forms registry on top of
 * the main window fixture. It checks what each page shows and how each page hands off to the next.
 * Navigation is a click on a named button followed by Settle, after which the old page should be
 * gone and the next page found by name. The tests set state in the AppSettings, WindowLayout and
 * AnalysisState singletons before showing a page, because the pages read that state and write back
 * to it.
 */
#include "core/AnalysisState.h"
#include "core/Display.h"
#include "platform/FileDialog.h"
#include "platform/Forms.h"
#include "platform/Twips.h"
#include "shell/WizardPage.h"
#include "shell/frmMain.h"
#include "support/MainWindowFixture.h"
#include "support/TestProgramFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class IntroPagesTest : public MainWindowFixture {
protected:
    // Returns null when that page is not loaded, which is how the tests check that a page was
    // unloaded after a move.
    static ChildForm* Page(int n) { return Forms::Find(QStringLiteral("frmIntro") + QString::number(n)); }
    static void Click(ChildForm* page, const char* button)
    {
        // findChild gives null when no child has this object name, so the name passed must match a
        // button on the page.
        page->findChild<QPushButton*>(QString::fromLatin1(button))->click();
        // Lets queued unloads and shows finish, so the caller's next Page lookup sees the page
        // that follows.
        Settle();
    }

    // Built again with each test, so every test works in its own program folder.
    TestProgramFolder folder_;
};

TEST_F(IntroPagesTest, GeometryIsHandedFromPageToPage)
{
    ChildForm* first = Forms::Show(QStringLiteral("frmIntro1"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Caption(), QStringLiteral("Introduction"));
    // The first page opens at the main window's size divided by 1.4, within 30 twips; for example,
    // a main window 14000 twips wide gives a page about 10000 wide.
    EXPECT_NEAR(first->WidthTwips(), Twips::FromPixels(main_->width()) / 1.4, 30);
    EXPECT_NEAR(first->HeightTwips(), Twips::FromPixels(main_->height()) / 1.4, 30);

    // The geometry is read back instead of using these literals, because the frame may round twips
    // to whole pixels.
    first->SetGeometryTwips(600, 450, 9300, 6300);
    const QRect place(first->LeftTwips(), first->TopTwips(), first->WidthTwips(), first->HeightTwips());
    Click(first, "btnNext");
    ChildForm* second = Page(2);
    ASSERT_NE(second, nullptr);
    // Next unloads page 1 before page 2 is looked up.
    EXPECT_EQ(Page(1), nullptr);
    EXPECT_EQ(QRect(second->LeftTwips(), second->TopTwips(), second->WidthTwips(), second->HeightTwips()), place);
    // Slot 1 of WindowLayout stays 0, so page 1 hands its place straight to page 2 and stores
    // nothing there.
    EXPECT_EQ(WindowLayout::Get().formWidth[1], 0) << "the evaluation pages keep their own geometry";

    // A maximised page stores nothing, and its successor comes up maximised.
    second->FrameWindow()->showMaximized();
    Click(second, "btnNext");
    ChildForm* third = Page(3);
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(third->IsMaximized());
    // The maximised page 2 leaves its last normal geometry in slot 2 (width and left both equal
    // place), while page 3 opens maximised.
    EXPECT_EQ(WindowLayout::Get().formWidth[2], place.width());
    EXPECT_EQ(WindowLayout::Get().formLeft[2], place.left());

    third->FrameWindow()->showNormal();
    // The page enforces a minimum size: a request for 6000 by 4000 ends at about 8000 by 5000.
    third->ResizeTwips(6000, 4000);
    EXPECT_NEAR(third->WidthTwips(), 8000, 15);
    EXPECT_NEAR(third->HeightTwips(), 5000, 15);
}

TEST_F(IntroPagesTest, TitlesAndBodies)
{
    // bodyStart is null for a page that has no Text1 body, as on page 3.
    struct Case {
        int page;
        const char* title;
        int helpContextId;
        const char* bodyStart;
    };
    const Case cases[] = {
        {1, "ZELK Overview (1)", 123, "Purpose:  This program is designed"},
        {2, "Use of ZELK (2)", 123, "This model is in final form"},
        {3, "Data Requirements (3)", 84, nullptr},
        {4, "Model Limitations (4)", 123, "As is true of any model"},
        {5, "Choose Evaluation Type (5)", 85, "Select the Tier 1 evaluation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ChildForm* page = Forms::Show(QStringLiteral("frmIntro") + QString::number(c.page));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Label2"))->text(), QString::fromLatin1(c.title));
        EXPECT_EQ(page->HelpContextId(), c.helpContextId);
        auto* text = page->findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
        if (!c.bodyStart) {
            EXPECT_EQ(text, nullptr);
        } else {
            ASSERT_NE(text, nullptr);
            EXPECT_TRUE(text->toPlainText().startsWith(QString::fromLatin1(c.bodyStart)));
            const QString before = text->toPlainText();
            // Typing five characters and one Backspace would leave "type" in an editable box; an
            // unchanged text shows that the body is read-only.
            QTest::keyClicks(text, "typed");
            QTest::keyClick(text, Qt::Key_Backspace);
            EXPECT_EQ(text->toPlainText(), before) << "typing changes nothing";
        }
        // Unloading between cases means the next Show builds a fresh page.
        page->Unload();
        Settle();
    }
}

TEST_F(IntroPagesTest, ShowAtStartCheckBox)
{
    AppSettings& settings = AppSettings::Get();
    // showIntroChecked is the tick shared by the pages; showIntroAtStart is the choice that only
    // page 5 commits.
    settings.showIntroChecked = true;
    settings.showIntroAtStart = true;
    ChildForm* second = Forms::Show(QStringLiteral("frmIntro2"));
    auto* box = second->findChild<QCheckBox*>(QStringLiteral("chkIntro"));
    EXPECT_TRUE(box->isChecked());
    // The click clears only the shared tick, which the next expectation confirms.
    box->click();
    EXPECT_FALSE(settings.showIntroChecked);
    EXPECT_TRUE(settings.showIntroAtStart) << "only page 5 commits the choice";
    Click(second, "btnNext");
    // Page 3 reads the shared tick when it is shown, so it opens clear.
    EXPECT_FALSE(Page(3)->findChild<QCheckBox*>(QStringLiteral("chkIntro"))->isChecked()) << "the state is shared";
    Page(3)->Unload();
    Settle();

    for (bool checked : {false, true}) {
        SCOPED_TRACE(checked ? "page 5 opens ticked" : "page 5 opens clear");
        settings.showIntroChecked = checked;
        // showIntroAtStart starts opposite to the tick, so the check that follows shows that
        // showing page 5 copies the tick into it and sets introCompleted.
        settings.showIntroAtStart = !checked;
        settings.introCompleted = false;
        ChildForm* fifth = Forms::Show(QStringLiteral("frmIntro5"));
        EXPECT_EQ(settings.showIntroAtStart, checked);
        EXPECT_TRUE(settings.introCompleted);
        // On page 5 the click flips the tick and the committed setting together.
        fifth->findChild<QCheckBox*>(QStringLiteral("chkIntro"))->click();
        EXPECT_EQ(settings.showIntroChecked, !checked);
        EXPECT_EQ(settings.showIntroAtStart, !checked);
        fifth->Unload();
        Settle();
    }
}

TEST_F(IntroPagesTest, TourFromHelpEndsAtPageFour)
{
    for (bool fromHelp : {true, false}) {
        AppSettings::Get().introFromHelp = fromHelp;
        ChildForm* fourth = Forms::Show(QStringLiteral("frmIntro4"));
        // isVisibleTo checks against the page itself: Next is hidden only on a tour started from
        // Help, and Back is shown in both cases.
        EXPECT_EQ(fourth->findChild<QPushButton*>(QStringLiteral("btnNext"))->isVisibleTo(fourth), !fromHelp);
        EXPECT_TRUE(fourth->findChild<QPushButton*>(QStringLiteral("btnBack"))->isVisibleTo(fourth));
        fourth->Unload();
        Settle();
    }
}

TEST_F(IntroPagesTest, PageFiveStartsATier)
{
    struct Case {
        const char* button;
        const char* tier;
    };
    for (const Case& c : {Case{"Tier1Button", "Tier 1"}, Case{"Tier2Button", "Tier 2"}}) {
        SCOPED_TRACE(c.button);
        // Resetting to "None" ensures that the tier seen afterwards comes from this click.
        AnalysisState::Get().currentTier = QStringLiteral("None");
        ChildForm* fifth = Forms::Show(QStringLiteral("frmIntro5"));
        // Read before the resize, so an unchanged slot 2 proves that a tier button does not store
        // the new size.
        const int storedWidth = WindowLayout::Get().formWidth[2];
        fifth->ResizeTwips(9999, 6666);
        Click(fifth, c.button);
        EXPECT_EQ(Page(5), nullptr);
        EXPECT_EQ(AnalysisState::Get().currentTier, QString::fromLatin1(c.tier));
        // The tier button unloads page 5 and records it as the form to return to.
        EXPECT_EQ(AnalysisState::Get().returnFormName, QStringLiteral("frmIntro5"));
        EXPECT_EQ(WindowLayout::Get().formWidth[2], storedWidth) << "the tier buttons store no geometry";
    }
}

TEST_F(IntroPagesTest, TermLinksOpenTheirDefinitions)
{
    ChildForm* third = Forms::Show(QStringLiteral("frmIntro3"));
    QList<QLabel*> links;
    for (QLabel* label : third->findChildren<QLabel*>(QStringLiteral("lblDef")))
        links.append(label);
    // One label for each of the 30 positions in the definition tables.
    ASSERT_EQ(links.size(), 30);

    struct Case {
        int index;
        const char* title;   // null: a heading, nothing opens
    };
    // Positions 0 and 3 are headings. Positions 7, 11, 20 and 21, which are empty in the
    // definition tables, open the same definition as 1, 2, 17 and 18.
    const Case cases[] = {{0, nullptr},          {3, nullptr},         {1, "WMU"},
                          {7, "WMU"},            {2, "Leachate"},      {11, "Leachate"},
                          {17, "Soil Type"},     {20, "Soil Type"},    {18, "Location"},
                          {21, "Location"},      {6, "Subsurface Environment"},
                          {29, "Soil-Water Partition Coefficient"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Closing any earlier definitions window means the Find after the click reflects only this
        // click.
        Forms::Unload(QStringLiteral("frmDefWin"));
        Settle();
        QLabel* link = nullptr;
        // The match uses the "index" property, because findChildren order says nothing about a
        // label's position.
        for (QLabel* label : links)
            if (label->property("index").toInt() == c.index)
                link = label;
        ASSERT_NE(link, nullptr);
        QTest::mouseClick(link, Qt::LeftButton);
        ChildForm* definitions = Forms::Find(QStringLiteral("frmDefWin"));
        if (!c.title) {
            EXPECT_EQ(definitions, nullptr);
            // A heading stays plain; a link that opened a definition is underlined afterwards.
            EXPECT_FALSE(link->font().underline());
            continue;
        }
        ASSERT_NE(definitions, nullptr);
        EXPECT_EQ(definitions->Caption(), QStringLiteral("Definition - ") + QString::fromLatin1(c.title));
        EXPECT_TRUE(link->font().underline());
    }
}

// A definitions window opened from a link has the keyboard: what is typed there stays there,
// the main window's Alt+O (its Options menu) or Ctrl+O does not reach past it.
TEST_F(IntroPagesTest, ADefinitionOpenedFromALinkHasTheKeyboard)
{
    ChildForm* third = Forms::Show(QStringLiteral("frmIntro3"));
    QLabel* link = nullptr;
    for (QLabel* label : third->findChildren<QLabel*>(QStringLiteral("lblDef")))
        if (label->property("index").toInt() == 2)
            link = label;
    ASSERT_NE(link, nullptr);
    QTest::mouseClick(link, Qt::LeftButton);
    ChildForm* definitions = Forms::Find(QStringLiteral("frmDefWin"));
    ASSERT_NE(definitions, nullptr);
    // The definitions window is its own top-level window, so the test waits for it to become
    // active before reading focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(definitions));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->window(), definitions);

    QTest::keyClick(focus, Qt::Key_O, Qt::AltModifier);
    // With the focus inside the definitions window, Alt+O must not open a popup menu.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu of the main window opened";
    QTest::keySequence(focus, QKeySequence::Open);
    // No file dialog may be recorded after the Open shortcut.
    EXPECT_TRUE(FileDialog::Testing::ShownDialogs().isEmpty()) << "the main window's Open ran";

    // Esc closes it for good: the list's text, left behind, looks up nothing.
    QTest::keyClick(focus, Qt::Key_Escape);
    Settle();
    // A second pass of events lets work queued by the close run before the lookup.
    QApplication::processEvents();
    EXPECT_EQ(Forms::Find(QStringLiteral("frmDefWin")), nullptr);
}

// Enter reads on: Next is the default button of the first four pages; on another button,
// Enter presses that button.
TEST_F(IntroPagesTest, EnterPressesNext)
{
    Forms::Show(QStringLiteral("frmIntro1"));
    auto* text = Page(1)->findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
    text->setFocus();
    // Return in the read-only body is not consumed there and reaches the default Next.
    QTest::keyClick(text, Qt::Key_Return);
    Settle();
    ASSERT_NE(Page(2), nullptr);
    EXPECT_EQ(Page(1), nullptr);

    // On Previous, Enter presses Previous, not Next.
    auto* back = Page(2)->findChild<QPushButton*>(QStringLiteral("btnBack"));
    back->setFocus();
    // Key_Enter (keypad) is used here, while page 1 used Key_Return, so both keys are covered.
    QTest::keyClick(back, Qt::Key_Enter);
    Settle();
    EXPECT_EQ(Page(3), nullptr);
    ASSERT_EQ(Page(2), nullptr);
    ASSERT_NE(Page(1), nullptr);

    auto* check = Page(1)->findChild<QCheckBox*>(QStringLiteral("chkIntro"));
    check->setFocus();
    // The checkbox does not take Enter, so the default Next moves page 1 on to page 2.
    QTest::keyClick(check, Qt::Key_Enter);
    Settle();
    EXPECT_NE(Page(2), nullptr);

    // Page 4 of a tour opened from the Help menu has no Next to press.
    Forms::UnloadAllChildren();
    Settle();
    AppSettings::Get().introFromHelp = true;
    Forms::Show(QStringLiteral("frmIntro4"));
    // With Next hidden on a tour from Help, Return opens no page 5.
    QTest::keyClick(Page(4), Qt::Key_Return);
    Settle();
    EXPECT_EQ(Page(5), nullptr);
}

TEST_F(IntroPagesTest, ListScrollsToItsEndAtEveryHeight)
{
    ChildForm* third = Forms::Show(QStringLiteral("frmIntro3"));
    auto* scroll = third->findChild<QScrollBar*>(QStringLiteral("VScroll"));
    auto* view = third->findChild<QWidget*>(QStringLiteral("picMain"));
    auto* panel = third->findChild<QWidget*>(QStringLiteral("pbxDef"));
    QLabel* last = nullptr;
    // The label lowest in the panel marks the end of the list.
    for (QLabel* label : panel->findChildren<QLabel*>())
        if (!last || label->y() > last->y())
            last = label;
    ASSERT_NE(last, nullptr);

    for (int height : {5000, 7000, 9000, 16000}) {
        SCOPED_TRACE(height);
        third->ResizeTwips(9000, height);
        // The scroll value is in twips: the panel moves up by the maximum converted to pixels.
        scroll->setValue(scroll->maximum());
        const QRect lastOnView(panel->mapTo(view, last->geometry().topLeft()), last->size());
        EXPECT_LE(lastOnView.bottom(), view->height()) << "the last line can be scrolled into view";
        EXPECT_GE(lastOnView.top(), 0);
        EXPECT_EQ(panel->y(), -Twips::ToPixels(scroll->maximum()));
        // Steps come from the maximum with half-even rounding; for example, a maximum of 2345
        // gives 234.5, rounded to a single step of 234, and 23.45, rounded to a page step of 23.
        EXPECT_EQ(scroll->singleStep(), zelk::Display::RoundHalfEven(scroll->maximum() / 10.0));
        EXPECT_EQ(scroll->pageStep(), zelk::Display::RoundHalfEven(scroll->maximum() / 100.0));
        scroll->setValue(0);
        EXPECT_EQ(panel->y(), 0);
    }
}

} // namespace
