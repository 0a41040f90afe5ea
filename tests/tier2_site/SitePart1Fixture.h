#pragma once

// A small analysis database and a main window for the tests of the Tier 2 site pages
// (WMU type, WMU parameters, subsurface parameters, climate centres). The infiltration
// tables are there, empty, for the infiltration page the subsurface page leads to.

#include "core/AnalysisState.h"
#include "core/Database.h"
#include "platform/DataGrid.h"
#include "platform/Forms.h"
#include "platform/MessageBox.h"
#include "platform/TabStrip.h"
#include "shell/frmMain.h"
#include "support/MainWindowFixture.h"
#include "support/TestProgramFolder.h"

#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

namespace site_part1 {

// Rows made for the tests, in the shipped tables.
inline const char* const kRows = R"SQL(
INSERT INTO [Facility] VALUES ('Facility Name', NULL), ('City', NULL), ('State', 'OH');
INSERT INTO [LocationParameters] (ID, WMU_Type, Parameter, Value) VALUES
  (8, 'LF', 'Area of landfill (m^2)', NULL),
  (9, 'LF', 'Depth of landfill (waste thickness) (m)', NULL),
  (13, 'LF', 'Depth of base of landfill below ground surface (m)', 0),
  (8, 'SI', 'Area of surface impoundment (m^2)', NULL),
  (10, 'SI', 'Ponding depth (m)', NULL),
  (11, 'SI', 'Sludge thickness (m)', 0.2),
  (13, 'SI', 'Depth of base of impoundment below ground surface (m)', 0),
  (12, 'SI', 'Distance to Nearest Surface Water Body (m)', NULL),
  (8, 'WP', 'Area of waste pile (m^2)', NULL),
  (13, 'WP', 'Depth of base of waste pile below ground surface (m)', 0),
  (2, 'WP', 'Operating life of waste pile (yr)', 40),
  (8, 'LAU', 'Area of land application unit (m^2)', NULL),
  (2, 'LAU', 'Operating life of land application unit (yr)', 20),
  (7, 'LF,SI,WP,LAU', 'Distance to downgradient well (m)', 150);
INSERT INTO [Parameter Limits] VALUES
  (2, 'SI,WP,LAU', 1, 200), (7, 'LF,SI,WP,LAU', 1, 10000), (8, 'LF,SI,WP,LAU', 10, 100000000),
  (9, 'LF', 0.5, 10), (10, 'SI', 0.01, 50), (11, 'SI', 0.00004, 10), (12, 'SI', 1, 10000),
  (13, 'LF,SI,WP', 0, 100), (4, 'LF,SI,WP,LAU', 3, 10), (15, 'LF,SI,WP,LAU', 0.1, 300),
  (16, 'LF,SI,WP,LAU', 0.01, 100000), (17, 'LF,SI,WP', 0.3, 600), (18, 'LF,SI,WP,LAU', 0.00001, 0.5);
INSERT INTO [Subsurface Parameters] (ID, Parameter, Value) VALUES
  (15, 'Depth to water table (m)', 6.1),
  (17, 'Aquifer thickness (m)', 12.2),
  (16, 'Aquifer hydraulic conductivity (m/yr)', 1890),
  (18, 'Regional hydraulic gradient (m/m)', 0.0057),
  (4, 'Ground-water pH (standard units)', NULL);
INSERT INTO [Infiltration Controls] (Soil_Type) VALUES (NULL);
INSERT INTO [CalInfRate] VALUES (NULL, NULL, NULL);
INSERT INTO [CalRchgRate] VALUES (NULL);
INSERT INTO [SiteSpecific] VALUES ('Site-specific infiltration rate (m/yr)', NULL, NULL, NULL, 1);
INSERT INTO [Climate] ([ID#], City, State) VALUES
  (1, 'Birmingham', 'AL'), (2, 'Mobile', 'AL'), (3, 'Anchorage', 'AK'), (4, 'Fairbanks', 'AK'),
  (5, 'Atlanta', 'GA'), (6, 'Truth or Consequences Municipal', 'NM');
)SQL";

// A program folder with the fixture database, a fresh analysis and the main window.
class SitePagesFixture : public MainWindowFixture {
protected:
    void SetUp() override
    {
        folder_ = TestProgramFolder::WithShippedTables(QString::fromUtf8(kRows));
        OpenMainWindow();
    }

    template <typename T> static T* Control(ChildForm* form, const char* name)
    {
        T* control = form ? form->findChild<T*>(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(control, nullptr) << "no control " << name;
        return control;
    }

    // The grid row whose first column shows a label.
    static int RowOf(const DataGrid* grid, const QString& label)
    {
        for (int r = 0; r < grid->Rows(); ++r)
            if (grid->CellText(r, 0) == label)
                return r;
        ADD_FAILURE() << "no row " << label.toStdString();
        return -1;
    }

    static void Click(ChildForm* form, const char* button) { Control<QPushButton>(form, button)->click(); }

    static QVariant Stored(const QString& sql, const QVariantList& params = {}) { return Db::Scalar(sql, params); }

    // Next and Previous each show that the page's rows could not be stored, and keep the page
    // on its own tab.
    static void ExpectStoresRefused(ChildForm* page, int ownTab, const QString& message)
    {
        const auto& shown = MessageBox::Testing::ShownBoxes();
        const QString name = page->FormName();
        for (const char* button : {"NextButton", "BackButton"}) {
            MessageBox::Testing::Clear();
            MessageBox::Testing::QueueAnswer(MessageBox::Answer::Ok);
            Click(page, button);
            Settle();
            ASSERT_EQ(Forms::Find(name), page) << button;
            ASSERT_EQ(shown.size(), 1) << button;
            EXPECT_TRUE(shown.first().text.startsWith(message)) << shown.first().text.toStdString();
            EXPECT_EQ(Control<TabStrip>(page, "SSTab1")->CurrentTab(), ownTab) << button;
        }
    }

    static bool Modified() { return AnalysisState::Get().analysisFile.modified; }

    std::unique_ptr<TestProgramFolder> folder_;
};

} // namespace site_part1
