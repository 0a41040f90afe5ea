// The WMU, subsurface and climate pages against the database the program ships.

#include "core/AnalysisState.h"
#include "platform/DataGrid.h"
#include "platform/Forms.h"
#include "shell/frmMain.h"
#include "support/MainWindowFixture.h"
#include "support/TestProgramFolder.h"
#include "core/AnalysisOps.h"
#include "tier2_site/SiteChecks.h"
#include "tier2_site/frmCities2.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

class ShippedSitePart1 : public MainWindowFixture {
protected:
    TestProgramFolder folder_{TestProgramFolder::Database::Built};
};

TEST_F(ShippedSitePart1, EveryWmuTypeReachesTheInfiltrationStepWithTheShippedDefaults)
{
    const struct {
        const char* option;
        const char* code;
    } types[] = {{"optLF", "LF"}, {"optSI", "SI"}, {"optWP", "WP"}, {"optLAU", "LAU"}};
    for (const auto& type : types) {
        SCOPED_TRACE(type.code);
        // Unload every loaded form so each WMU type starts again from a fresh type page; Settle
        // then lets those closes finish before the page is shown.
        for (ChildForm* form : Forms::Loaded())
            form->Unload();
        Settle();
        ChildForm* page = Forms::Show("frmLAEWMUType");
        ASSERT_NE(page, nullptr);
        page->findChild<QRadioButton*>(type.option)->click();
        page->findChild<QPushButton*>("NextButton")->click();
        Settle();

        page = Forms::Find("frmLAEWMUParams");
        ASSERT_NE(page, nullptr);
        auto* grid = page->findChild<DataGrid*>("LPGrid");
        ASSERT_GT(grid->Rows(), 0);
        // Defaults fills the rows that have a shipped value. Rows it leaves empty get a typed
        // value with a source in column 2, so Next can leave the page.
        page->findChild<QPushButton*>("DefaultsButton")->click();
        // 50 lies within the limits of every parameter shipped without a default.
        for (int r = 0; r < grid->Rows(); ++r) {
            if (grid->CellText(r, 1).isEmpty()) {
                grid->EditCell(r, 1, "50");
                grid->EditCell(r, 2, "Site plan");
            }
        }
        // The distance combo is only checked when it exists and is visible. Its first entry is
        // chosen, and activated is emitted by hand because setCurrentIndex alone does not emit it.
        if (auto* distance = page->findChild<QComboBox*>("cboDISW"); distance && distance->isVisible()) {
            distance->setCurrentIndex(0);
            emit distance->activated(0);
        }
        page->findChild<QPushButton*>("NextButton")->click();
        Settle();

        page = Forms::Find("frmLAESubParams");
        ASSERT_NE(page, nullptr);
        auto* environments = page->findChild<QComboBox*>("AqDescList");
        // kUnknownEnvironment is the "Unknown" entry of the environment list. As with the distance
        // combo, activated must be emitted for the page to react.
        environments->setCurrentIndex(Analysis::kUnknownEnvironment);
        emit environments->activated(Analysis::kUnknownEnvironment);
        page->findChild<QPushButton*>("NextButton")->click();
        Settle();
        // Next must close the subsurface page and open the infiltration page that
        // InfiltrationPageName gives for mode 0 and this code.
        EXPECT_EQ(Forms::Find("frmLAESubParams"), nullptr);
        EXPECT_NE(Forms::Find(Analysis::InfiltrationPageName(0, type.code)), nullptr);
    }
}

TEST_F(ShippedSitePart1, EveryClimateCentreLinesUpItsState)
{
    ChildForm* dialog = Forms::Load("frmCities2");
    ASSERT_NE(dialog, nullptr);
    auto* list = dialog->findChild<QListWidget*>("ClimateList");
    ASSERT_GT(list->count(), 0);
    for (int i = 0; i < list->count(); ++i) {
        const QString entry = list->item(i)->text();
        // Each entry is padded to 27 characters with the state in its last two, as in "Boise
        // ID". SelectionText must end with a comma, a space and those two letters.
        EXPECT_EQ(entry.size(), 27) << entry.toStdString();
        EXPECT_EQ(frmCities2::SelectionText(entry).right(4), ", " + entry.right(2)) << entry.toStdString();
    }
    dialog->findChild<QPushButton*>("CancelButton")->click();
}

} // namespace
