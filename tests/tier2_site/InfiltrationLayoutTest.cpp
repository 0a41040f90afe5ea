#include "SitePart1Fixture.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QRadioButton>

namespace {

using InfiltrationLayoutTest = site_part1::SitePagesFixture;

// In a window as low as a laptop's, the lists and the rate grids keep the height that
// shows all their lines; the page scrolls instead.
TEST_F(InfiltrationLayoutTest, LowWindowKeepsListsAndGridsWhole)
{
    AnalysisState::Get().wmuTypeCode = QStringLiteral("WP");
    WindowLayout& layout = WindowLayout::Get();
    layout.formWidth[1] = 14600;
    layout.formHeight[1] = 6850;
    ChildForm* page = Forms::Show("frmLAEInfiltWP");
    ASSERT_NE(page, nullptr);
    QCoreApplication::processEvents();
    for (const char* name : {"SoilTypeList", "ConductivityList"}) {
        auto* list = Control<QListWidget>(page, name);
        ASSERT_EQ(list->count(), 4) << name;
        EXPECT_GE(list->viewport()->height(), list->count() * list->sizeHintForRow(0)) << name;
        EXPECT_TRUE(list->parentWidget()->rect().contains(list->geometry())) << name << " leaves its frame";
    }
    for (const char* name : {"CalInfGrid", "RechargeGrid"}) {
        auto* grid = Control<DataGrid>(page, name);
        EXPECT_GE(grid->viewport()->height(), grid->rowHeight(0)) << name;
        EXPECT_TRUE(grid->parentWidget()->rect().contains(grid->geometry())) << name << " leaves its frame";
    }
}

} // namespace

namespace {

// At the smallest window the options' long captions still read whole; the step scrolls.
TEST_F(InfiltrationLayoutTest, SmallestWindowKeepsTheOptionCaptionsWhole)
{
    AnalysisState::Get().wmuTypeCode = QStringLiteral("LF");
    ChildForm* page = Forms::Show("frmLAEInfiltLF");
    ASSERT_NE(page, nullptr);
    QCoreApplication::processEvents();
    for (const char* name : {"optYes", "optNo"}) {
        auto* option = Control<QRadioButton>(page, name);
        EXPECT_GE(option->width(), option->sizeHint().width()) << name;
    }
}

} // namespace
