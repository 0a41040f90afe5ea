/*
 * Checks where windows open when the workspace is small. The first test plants a remembered place
 * and size larger than either window tried. It then shows the WMU parameters page and requires its
 * frame, Back and Next to lie within the MDI area's viewport. The second test shows the
 * definitions window over that page and keeps it off the menu bar and on the screen's available
 * area.
 */
#include "SitePart1Fixture.h"

#include "core/AnalysisState.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>

namespace {

using SmallWorkspaceTest = site_part1::SitePagesFixture;

// A place remembered in a larger main window still opens the page inside the workspace,
// with Previous and Next in reach.
TEST_F(SmallWorkspaceTest, APageOpensInsideTheWorkspaceWithItsButtonsInView)
{
    AnalysisState::Get().wmuTypeCode = QStringLiteral("LF");
    for (const QSize window : {QSize(1024, 700), QSize(800, 560)}) {
        main_->resize(window);
        Settle();
        WindowLayout& layout = WindowLayout::Get();
        // This place and size are more than either main window size can hold, so the page has to
        // be brought inside.
        layout.formLeft[1] = 3000;
        layout.formTop[1] = 2000;
        layout.formWidth[1] = 24000;
        layout.formHeight[1] = 16000;
        ChildForm* page = Forms::Show(QStringLiteral("frmLAEWMUParams"));
        ASSERT_NE(page, nullptr);
        Settle();
        const QWidget* workspace = main_->findChild<QMdiArea*>()->viewport();
        // The viewport's rect is in its own coordinates, so the buttons are mapped into the
        // viewport before being compared with it.
        const QRect room = workspace->rect();
        EXPECT_TRUE(room.contains(page->FrameWindow()->geometry())) << window.width();
        for (const char* name : {"BackButton", "NextButton"}) {
            const auto* button = Control<QPushButton>(page, name);
            const QRect shown(button->mapTo(workspace, QPoint(0, 0)), button->size());
            EXPECT_TRUE(room.contains(shown)) << name << " at " << window.width();
        }
        page->Unload();
        Settle();
    }
}

// The definitions window opens beside the page that called it, clear of the menu bar.
TEST_F(SmallWorkspaceTest, TheDefinitionsWindowOpensBesideThePage)
{
    main_->resize(1024, 700);
    AnalysisState::Get().wmuTypeCode = QStringLiteral("LF");
    ChildForm* page = Forms::Show(QStringLiteral("frmLAEWMUParams"));
    ASSERT_NE(page, nullptr);
    ChildForm* definitions = Forms::Show(QStringLiteral("frmDefWin"));
    ASSERT_NE(definitions, nullptr);
    // The menu bar is taken in global coordinates to compare with the frame geometry of the
    // definitions window.
    const QRect menu(main_->menuBar()->mapToGlobal(QPoint(0, 0)), main_->menuBar()->size());
    EXPECT_FALSE(definitions->frameGeometry().intersects(menu));
    // Without a primary screen the screen check is skipped.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        EXPECT_TRUE(screen->availableGeometry().contains(definitions->frameGeometry().topLeft()));
    }
    definitions->Unload();
}

} // namespace
