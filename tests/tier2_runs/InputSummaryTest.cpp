// The input summary: the two site texts and the constituent grid.
#include <gtest/gtest.h>

#include "core/Database.h"
#include "platform/DataGrid.h"
#include "platform/Forms.h"
#include "platform/TabStrip.h"
#include "support/MainWindowFixture.h"
#include "tier2_runs/InputSummary.h"
#include "tier2_runs/RunsFixture.h"
#include "tier2_runs/frmLAEInSum.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>

namespace {

// Ends every line, the last included, with "\r\n", the line ending the site texts use.
QString Lines(std::initializer_list<const char*> lines)
{
    QString text;
    for (const char* line : lines)
        text += QString::fromUtf8(line) + QStringLiteral("\r\n");
    return text;
}

// No main window: these tests call BuildSiteTexts directly on AnalysisState over a built database
// filled with the shared site rows.
class SiteTexts : public ::testing::Test {
protected:
    void SetUp() override { folder_.ExecuteSql(RunsFixture::kSiteRows); }
    TestProgramFolder folder_{TestProgramFolder::Database::Built};
};

// Source lines depend on the WMU type. Infiltration mode 0 lists the three table rates, while mode
// 1 gives one user-defined rate. A selected metal adds the ground-water pH and surface-water
// distance lines to the saturated text. Only "WP" adds a waste conductivity line, where 3 shows
// "Unknown".
TEST_F(SiteTexts, FollowTheWmuTypeInfiltrationAndMetals)
{
    struct Case {
        const char* name;
        const char* wmu;
        int infiltration;
        bool metal;
        int conductivity;
        QString unsaturated;
        QString saturated;
    };
    const QString saturated = Lines({"Regional hydraulic gradient (m/m):\t\t\t\t0.0057",
                                     "Aquifer thickness (m):\t\t\t\t(not specified)",
                                     "Aquifer hydraulic conductivity (m/yr):\t\t\t1890",
                                     "Distance to downgradient well (m):\t\t\t\t\t150"});
    const QString tableRates =
        Lines({"\tNo Liner:\t\t0.323", "\tSingle Liner:\t0.042", "\tComposite Liner:\tMonte Carlo"});
    const Case cases[] = {
        {"landfill, rates from the tables, no metal", "LF", 0, false, 3,
         Lines({"Area (m^2):\t\t\t\t\t10000", "Depth of base of landfill below ground surface (m):\t\t1.25",
                "Depth of landfill (waste thickness) (m):\t\t5.5", "Depth to water table (m):\t\t\t\t6.1",
                "Soil type:\t\tSANDY LOAM", "Infiltration:"}) +
             tableRates + Lines({"Recharge Rate:\t\t0.0254"}),
         saturated},
        {"surface impoundment, user-defined infiltration, a metal", "SI", 1, true, 3,
         Lines({"Area (m^2):\t\t\t\t\t2500", "Depth of base of impoundment below ground surface (m):\t\t0.1",
                "Sludge thickness (m):\t\t\t\t0.2", "Ponding depth (m):\t\t0.75",
                "Depth to water table (m):\t\t\t\t6.1", "Soil type:\t\tSANDY LOAM", "Infiltration:",
                "\tUser-defined rate:\t0.15", "Recharge Rate:\t\t0.0254"}),
         Lines({"Regional hydraulic gradient (m/m):\t\t\t\t0.0057", "Aquifer thickness (m):\t\t\t\t(not specified)",
                "Aquifer hydraulic conductivity (m/yr):\t\t\t1890", "Ground-water pH (standard units):\t\t\t7",
                "Distance to downgradient well (m):\t\t\t\t\t150",
                "Distance to Nearest Surface Water Body (m):\t\t360"})},
        {"waste pile, unknown waste conductivity", "WP", 0, false, 3,
         Lines({"Area (m^2):\t\t\t\t\t400", "Depth of base of waste pile below ground surface (m):\t\t2",
                "Operating life of waste pile (yr):\t30", "Depth to water table (m):\t\t\t\t6.1",
                "Soil type:\t\tSANDY LOAM", "Infiltration:"}) +
             tableRates + Lines({"Recharge Rate:\t\t0.0254", "Waste conductivity:\tUnknown"}),
         saturated},
        {"land application unit", "LAU", 0, false, 3,
         Lines({"Area (m^2):\t\t\t\t\t90000", "Operating life of land application unit (yr):\t25",
                "Depth to water table (m):\t\t\t\t6.1", "Soil type:\t\tSANDY LOAM", "Infiltration:"}) +
             tableRates + Lines({"Recharge Rate:\t\t0.0254"}),
         saturated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunsFixture::ResetState(QString::fromLatin1(c.wmu), c.infiltration);
        AnalysisState::Get().metalSelected = c.metal;
        AnalysisState::Get().wasteConductivity = c.conductivity;
        const InputSummary::SiteTexts texts = InputSummary::BuildSiteTexts(AnalysisState::Get());
        // Comparing std::string makes gtest print both texts in full on a mismatch.
        EXPECT_EQ(texts.unsaturated.toStdString(), c.unsaturated.toStdString());
        EXPECT_EQ(texts.saturated.toStdString(), c.saturated.toStdString());
    }
}

// The stored value drives each line. A NULL shows "(not specified)", an empty text shows nothing
// after the tabs, a number shows its general text, and a text recharge rate such as 'Monte Carlo'
// shows verbatim. A waste conductivity of 1 shows "Medium".
TEST_F(SiteTexts, ShowStoredValuesAsStored)
{
    RunsFixture::ResetState(QStringLiteral("WP"));
    AnalysisState::Get().wasteConductivity = 1;
    folder_.ExecuteSql(QStringLiteral(
        "UPDATE [Subsurface Parameters] SET [ent_value] = NULL WHERE [ID] = 15;\n"
        "UPDATE [Subsurface Parameters] SET [ent_value] = '' WHERE [ID] = 16;\n"
        "UPDATE [Subsurface Parameters] SET [ent_value] = 0.1 WHERE [ID] = 18;\n"
        "UPDATE [CalRchgRate] SET [All_Scenarios] = 'Monte Carlo';\n"));
    const InputSummary::SiteTexts texts = InputSummary::BuildSiteTexts(AnalysisState::Get());
    EXPECT_TRUE(texts.unsaturated.contains(QStringLiteral("Depth to water table (m):\t\t\t\t(not specified)\r\n")));
    EXPECT_TRUE(texts.unsaturated.contains(QStringLiteral("Recharge Rate:\t\tMonte Carlo\r\n")));
    EXPECT_TRUE(texts.unsaturated.endsWith(QStringLiteral("Waste conductivity:\tMedium\r\n")));
    // A stored empty text shows nothing; a stored number its general text.
    EXPECT_TRUE(texts.saturated.contains(QStringLiteral("Aquifer hydraulic conductivity (m/yr):\t\t\t\r\n")));
    EXPECT_TRUE(texts.saturated.startsWith(QStringLiteral("Regional hydraulic gradient (m/m):\t\t\t\t0.1\r\n")));
}

// Worked values: 200000 and 0.0005 print plainly, 0.00001 prints as "1E-05", and the stored text
// '.0254' prints as "0.0254". section(…, 0, 2) keeps the first three lines without the last line
// ending.
TEST_F(SiteTexts, NumbersShowAsTheProgramShowsNumbersElsewhere)
{
    RunsFixture::ResetState(QStringLiteral("WP"));
    folder_.ExecuteSql(QStringLiteral(
        "UPDATE [LocationParameters] SET [ent_value] = 200000 WHERE [Parameter] LIKE '%Area%';\n"
        "UPDATE [Subsurface Parameters] SET [ent_value] = 0.0005 WHERE [ID] = 18;\n"
        "UPDATE [Subsurface Parameters] SET [ent_value] = 100000 WHERE [ID] = 16;\n"
        "UPDATE [Subsurface Parameters] SET [ent_value] = 0.00001 WHERE [ID] = 17;\n"
        "UPDATE [CalRchgRate] SET [All_Scenarios] = '.0254';\n"));
    const InputSummary::SiteTexts texts = InputSummary::BuildSiteTexts(AnalysisState::Get());
    EXPECT_TRUE(texts.unsaturated.contains(QStringLiteral("Recharge Rate:\t\t0.0254\r\n"))) << texts.unsaturated.toStdString();
    EXPECT_TRUE(texts.unsaturated.startsWith(QStringLiteral("Area (m^2):\t\t\t\t\t200000\r\n")))
        << texts.unsaturated.toStdString();
    EXPECT_EQ(texts.saturated.section(QStringLiteral("\r\n"), 0, 2),
              QStringLiteral("Regional hydraulic gradient (m/m):\t\t\t\t0.0005\r\n"
                             "Aquifer thickness (m):\t\t\t\t1E-05\r\n"
                             "Aquifer hydraulic conductivity (m/yr):\t\t\t100000"));
}

// The SQL runs before MainWindowFixture::SetUp so the window opens on this data. The DELETE clears
// those CAS numbers first so the inserts cannot clash with rows already in the built database.
// ResetState then puts the analysis on "LF".
class InputSummaryPage : public MainWindowFixture {
protected:
    void SetUp() override
    {
        folder_.ExecuteSql(RunsFixture::kSiteRows);
        folder_.ExecuteSql(QStringLiteral(R"(
DELETE FROM [Chemical Data] WHERE [CAS] IN (11111, 22222, 33333, 44444);
INSERT INTO [Chemical Data] ([CAS], [ChemicalName], [MCL], [NC_Ingest_HBN]) VALUES (11111, 'Alpha', 0.005, 2.5);
INSERT INTO [Chemical Data] ([CAS], [ChemicalName], [MCL]) VALUES (22222, 'Beta', 1500);
INSERT INTO [Chemical Data] ([CAS], [ChemicalName], [MCL]) VALUES (33333, 'Gamma', 1000);
INSERT INTO [Chemical Data] ([CAS], [ChemicalName]) VALUES (44444, 'Delta');
INSERT INTO [DChemicals] VALUES (22222, 33333, 0.5);
INSERT INTO [DChemicals] VALUES (11111, 44444, 0.5);
INSERT INTO [LocChems] ([CAS], [ChemicalName], [Leachateconc], [Standard_Name], [Standard_Value], [Log Koc], [Kd])
  VALUES (22222, 'Beta', 0.0005, 'MCL', 7, 1.5, 0);
INSERT INTO [LocChems] ([CAS], [ChemicalName], [Leachateconc], [Standard_Name], [Standard_Value], [Ka], [Decay_Coeff])
  VALUES (11111, 'Alpha', 1500, 'All Available', NULL, NULL, 0.25);
INSERT INTO [LocChems] ([CAS], [ChemicalName], [Leachateconc], [Standard_Name], [Standard_Value])
  VALUES (44444, 'Delta', 2.5, 'User Defined', 0.125);
INSERT INTO [LocDChems] ([CAS], [Parent_CAS], [ChemicalName], [Leachateconc], [Standard_Name], [Standard_Value])
  VALUES (33333, 44444, 'Gamma', 1000, 'MCL', 1000);
INSERT INTO [LocDChems] ([CAS], [Parent_CAS], [ChemicalName], [Leachateconc], [Standard_Name], [Standard_Value])
  VALUES (33333, 22222, 'Gamma', 0.00025, 'HBN - Ingestion, NonCancer', NULL);
)"));
        MainWindowFixture::SetUp();
        RunsFixture::ResetState(QStringLiteral("LF"));
    }

    TestProgramFolder folder_{TestProgramFolder::Database::Built};
};

// Delta is a LocChems parent that is also Alpha's daughter, so it shows under Alpha with an empty
// kind column, followed by its own daughter Gamma. Gamma also shows under Beta. The standard
// values show Beta's MCL from Chemical Data (1.50E+03), not LocChems' 7. "All Available" shows
// "*", and Gamma's NULL HBN shows empty. Column 1, the raw CAS, is hidden.
TEST_F(InputSummaryPage, ListsEveryConstituentWithItsDaughtersReadOnly)
{
    auto* page = qobject_cast<frmLAEInSum*>(Forms::Show(QStringLiteral("frmLAEInSum")));
    ASSERT_NE(page, nullptr);
    auto* grid = page->findChild<DataGrid*>(QStringLiteral("ParentGrid"));
    ASSERT_EQ(grid->Rows(), 5);
    const char* expected[5][13] = {
        {"Parent", "22222", "22-22-2", "Beta", "5.00E-04", "MCL", "1.50E+03", "1.5", "", "", "", "0.00E+00", ""},
        {"   Daughter", "33333", "33-33-3", "Gamma", "2.50E-04", "HBN - Ingestion, NonCancer", "", "", "", "", "", "",
         ""},
        {"Parent", "11111", "11-11-1", "Alpha", "1.50E+03", "All Available", "*", "", "", "", "", "", "0.25"},
        {"", "44444", "44-44-4", "Delta", "2.5", "User Defined", "0.125", "", "", "", "", "", ""},
        {"   Daughter", "33333", "33-33-3", "Gamma", "1000", "MCL", "1000", "", "", "", "", "", ""},
    };
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 13; ++col)
            EXPECT_EQ(grid->CellText(row, col).toStdString(), expected[row][col]) << row << "," << col;
    EXPECT_FALSE(grid->ColumnVisible(1));
    EXPECT_EQ(grid->accessibleName(), QStringLiteral("Constituent Properties"));

    // A user's Kd greys Log Koc; a user's decay coefficient greys Ka, Kn and Kb, empty or not.
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 13; ++col) {
            // Beta has a Kd, so its Log Koc cell (column 7) is greyed. Alpha has a decay
            // coefficient, so its Ka, Kn and Kb cells (8 to 10) are greyed, even though its Ka is
            // NULL.
            const bool unused = (row == 0 && col == 7) || (row == 2 && (col == 8 || col == 9 || col == 10));
            EXPECT_EQ(grid->CellStyle(row, col), unused ? QStringLiteral("Unused") : QString()) << row << "," << col;
        }

    auto* unsat = page->findChild<QPlainTextEdit*>(QStringLiteral("txtUnSatResults"));
    ASSERT_NE(unsat, nullptr);
    EXPECT_EQ(page->UnSatText(), InputSummary::BuildSiteTexts(AnalysisState::Get()).unsaturated);
    // The page's text holds "\r\n" line endings, and the check expects "\n" where the edit shows
    // them.
    EXPECT_TRUE(unsat->toPlainText().startsWith(QStringLiteral("Area (m^2):\t\t\t\t\t10000\n")));
    EXPECT_EQ(unsat->accessibleName(), QStringLiteral("Source and Unsaturated Zone"));
    auto* tabs = page->findChild<TabStrip*>(QStringLiteral("SSTab1"));
    // Only tab 2 of the earlier tabs can be clicked, and the page opens on tab 3, its own.
    EXPECT_FALSE(tabs->TabEnabled(0));
    EXPECT_FALSE(tabs->TabEnabled(1));
    EXPECT_TRUE(tabs->TabEnabled(2));
    EXPECT_EQ(tabs->CurrentTab(), 3);

    // Typing edits nothing.
    grid->setFocus();
    grid->setCurrentCell(0, 3);
    QTest::keyClicks(grid, QStringLiteral("xyz"));
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(grid->CellText(0, 3), QStringLiteral("Beta"));
    const QString before = unsat->toPlainText();
    unsat->setFocus();
    QTest::keyClicks(unsat, QStringLiteral("xyz"));
    QTest::keyClick(unsat, Qt::Key_Backspace);
    EXPECT_EQ(unsat->toPlainText(), before);
}

TEST_F(InputSummaryPage, LeavingChangesNothing)
{
    // Flattens every column of the four tables into strings, in rowid order, so any written change
    // shows up as a difference.
    const auto snapshot = [] {
        QStringList all;
        for (const char* table : {"LocChems", "LocDChems", "Parent Results", "Daughter Results"})
            for (const QSqlRecord& row : Db::Rows(QStringLiteral("SELECT * FROM [%1] ORDER BY rowid").arg(table)))
                for (int i = 0; i < row.count(); ++i)
                    all << row.value(i).toString();
        return all;
    };
    const QStringList before = snapshot();
    // The tab "Reference GW Conc. (22)" leaves as Previous does; Next goes to the run manager.
    auto* page = Forms::Show(QStringLiteral("frmLAEInSum"));
    // Selecting tab 2 leaves the page as Previous does. The test then requires the tables and the
    // file's modified flag to be unchanged.
    page->findChild<TabStrip*>(QStringLiteral("SSTab1"))->SetCurrentTab(2);
    Settle();
    EXPECT_EQ(Forms::Find(QStringLiteral("frmLAEInSum")), nullptr);
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(AnalysisState::Get().analysisFile.modified);
}

TEST_F(InputSummaryPage, AClickOnItsOwnTabGoesOnAsNextDoes)
{
    auto* page = Forms::Show(QStringLiteral("frmLAEInSum"));
    ASSERT_NE(page, nullptr);
    auto* tabs = page->findChild<TabStrip*>(QStringLiteral("SSTab1"));
    QTabBar* bar = tabs->tabBar();
    // A click on tab 3, the tab already open, leaves the page and opens the run manager, as Next
    // does.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(3).center());
    Settle();
    EXPECT_EQ(Forms::Find(QStringLiteral("frmLAEInSum")), nullptr);
    EXPECT_NE(Forms::Find(QStringLiteral("frmLAERunManager")), nullptr);
}

} // namespace

namespace {

TEST_F(InputSummaryPage, Screenshot)
{
    // Runs only when ZELK_SHOTS is set, and saves a grab of the whole main window as insum.png
    // inside that folder. The form size is set before Show so the picture has a fixed layout.
    if (qEnvironmentVariableIsEmpty("ZELK_SHOTS"))
        GTEST_SKIP();
    WindowLayout& layout = WindowLayout::Get();
    layout.formWidth[1] = 13000;
    layout.formHeight[1] = 8000;
    Forms::Show(QStringLiteral("frmLAEInSum"));
    QApplication::processEvents();
    main_->grab().save(qEnvironmentVariable("ZELK_SHOTS") + QStringLiteral("/insum.png"));
}

} // namespace
