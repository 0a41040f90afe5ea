#include "core/AnalysisState.h"
#include "core/Database.h"
#include "final/ReportSetup.h"
#include "tier1/Tier1Evaluation.h"
#include "platform/FileDialog.h"
#include "platform/DataGrid.h"
#include "platform/FlexGrid.h"
#include "platform/Forms.h"
#include "platform/MessageBox.h"
#include "platform/ShippedFonts.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportEngine.h"
#include "support/LayoutPrint.h"
#include "support/MainWindowFixture.h"
#include "support/ReportLines.h"
#include "support/TestProgramFolder.h"
#include "support/TypeIntoCell.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <tuple>

namespace {

const QString kFacility = QStringLiteral("Harbour's Edge & <North> Works");

// Two selected constituents with thresholds for every WMU type, their Tier 2 rows, a
// daughter product, model results for two liners, a site parameter of every WMU type and one
// facility name with blanks around.
const char* const kFixture = R"SQL(
INSERT INTO [Facility] VALUES ('Facility Name', '  Harbour''s Edge & <North> Works  ');
INSERT INTO [Facility] VALUES ('City', 'Northfield');
INSERT INTO [Chemical Data] ([CAS], [CAS_Str], [ChemicalName], [ChemicalType], [MWt_Value]) VALUES (71432, '71-43-2', 'Benzene', 'O', 78.1);
INSERT INTO [Chemical Data] ([CAS], [CAS_Str], [ChemicalName], [ChemicalType], [MWt_Value]) VALUES (7440439, '7440-43-9', 'Cadmium', 'M', 112.4);
INSERT INTO [Source_Ref] VALUES (1, 'Handbook 2014', 'A Handbook of Constants, 2014 edition', 1);
INSERT INTO [SourceBridge] VALUES (71432, 'Molwt_Source', 1);
INSERT INTO [SelChems] VALUES (71432, '71-43-2', 'Benzene', 0.5);
INSERT INTO [SelChems] VALUES (7440439, '7440-43-9', 'Cadmium', 2.0);
INSERT INTO [LocChems] ([CAS], [ChemicalName], [ChemicalType], [Leachateconc], [Standard_Name], [Standard_Value]) VALUES (71432, 'Benzene', 'O', 0.5, 'MCL', 0.005);
INSERT INTO [LocChems] ([CAS], [ChemicalName], [ChemicalType], [Leachateconc], [Standard_Name], [Standard_Value]) VALUES (7440439, 'Cadmium', 'M', 2.0, 'MCL', 0.005);
INSERT INTO [LocDChems] ([CAS], [ChemicalName], [Leachateconc], [Parent_CAS], [Parent_Name]) VALUES (75014, 'Vinyl chloride', 0.05, 71432, 'Benzene');
INSERT INTO [Parent Results] ([CAS], [Liner], [Standard], [result], [Protective], [DAF], [LCTV]) VALUES (71432, 0, 'MCL', 0.01, 'No', 10, 0.05);
INSERT INTO [Parent Results] ([CAS], [Liner], [Standard], [result], [Protective], [DAF], [LCTV]) VALUES (7440439, 0, 'MCL', 0.2, 'No', 10, 0.05);
INSERT INTO [Parent Results] ([CAS], [Liner], [Standard], [result], [Protective], [DAF], [LCTV]) VALUES (71432, 1, 'MCL', 0.001, 'Yes', 500, 2.5);
INSERT INTO [Daughter Results] ([CAS], [Parent_CAS], [Liner], [Standard], [result], [Protective]) VALUES (75014, 71432, 0, 'MCL', 0.001, 'Yes');
INSERT INTO [LocationParameters] VALUES (8, 'LF', 'Area of landfill (m^2)', NULL, 40000, 'Site survey');
INSERT INTO [LocationParameters] VALUES (7, 'LF,SI,WP,LAU', 'Distance to downgradient well (m)', 150, 300, 'Well survey');
)SQL";

QString LctvRows()
{
    QString sql;
    for (int wmu = 0; wmu < 4; ++wmu)
        for (int liner = 0; liner < 3; ++liner)
            for (const auto& [cas, factor] : {std::pair{71432, 1.0}, std::pair{7440439, 0.5}})
                sql += QStringLiteral("INSERT INTO [LCTV] ([CAS], [WMUType], [Liner], [MCLLCTV], [HBNLCTV]) "
                                      "VALUES (%1, %2, %3, %4, %5);\n")
                           .arg(cas).arg(wmu).arg(liner)
                           .arg(0.1 * factor * (liner + 1) * (liner + 1) * 4)
                           .arg(0.2 * factor * (liner + 1) * (liner + 1) * 4);
    return sql;
}

QList<QWidget*> Previews()
{
    QList<QWidget*> previews;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("ReportPreview") && widget->isVisible())
            previews << widget;
    return previews;
}

class ReportFixture : public MainWindowFixture {
protected:
    void SetUp() override
    {
        folder_.CreateShippedTables();
        folder_.ExecuteSql(QString::fromUtf8(kFixture) + LctvRows());
        const QDir templates(QStringLiteral(ZELK_SOURCE_DIR "/reports"));
        for (const QString& name : templates.entryList(QDir::Files))
            QFile::copy(templates.filePath(name), folder_.File("Reports/" + name));
        OpenMainWindow();
    }
    void TearDown() override
    {
        for (QWidget* preview : Previews())
            preview->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MainWindowFixture::TearDown();
    }

    // The final screen of the tier with its recommendation on show.
    ChildForm* OpenFinalScreen(const QString& tier, int wmuTypeIndex, int infiltrationMode = 0)
    {
        AnalysisState& state = AnalysisState::Get();
        state.currentTier = tier;
        state.wmuTypeIndex = wmuTypeIndex;
        state.infiltrationMode = infiltrationMode;
        state.tier1MclRecommendation = "Composite Liner Not Protective*";
        state.tier1HbnRecommendation = "Single Liner";
        state.tier2Recommendation = "Single Liner";
        return Forms::Show("frmFinal");
    }
    ReportEngine* Engine(const char* name) { return Forms::Find("frmFinal")->findChild<ReportEngine*>(name); }
    void ClickReport() { Forms::Find("frmFinal")->findChild<QPushButton*>("btnReport")->click(); }
    // Clicks Report where it cannot be produced, answering Tier 1's details question (when it is
    // asked) and the box that says why: that box, which no preview came with.
    MessageBox::Testing::Shown RefusedReport(bool asksForDetails)
    {
        if (asksForDetails)
            MessageBox::Testing::QueueAnswer(MessageBox::Answer::Yes);
        MessageBox::Testing::QueueAnswer(MessageBox::Answer::Ok);
        const qsizetype before = MessageBox::Testing::ShownBoxes().size();
        ClickReport();
        EXPECT_TRUE(Previews().isEmpty());
        const auto& shown = MessageBox::Testing::ShownBoxes();
        EXPECT_GT(shown.size(), before);
        return shown.size() > before ? shown.last() : MessageBox::Testing::Shown{};
    }

    TestProgramFolder folder_;
};

QString Db0()
{
    return QDir(qEnvironmentVariable("ZELK_HOME")).filePath("zelk.mdb");
}

QStringList Names(const ReportEngine& engine)
{
    QStringList names;
    for (const ReportEngine::Section& section : engine.Subreports())
        names << section.name;
    return names;
}

using ReportCommand = ReportFixture;

// Benzene's physical properties as the constituent browser shows them and its hydrolysis
// rate constants as the properties page shows them; null where a page or grid is missing.
std::pair<const FlexGrid*, const FlexGrid*> BenzeneOnTheScreens()
{
    ChildForm* browser = Forms::Load("Chemicals");
    ChildForm* props = Forms::Load("frmLAEChemProps");
    auto* names = browser ? browser->findChild<QComboBox*>("ChemNameList") : nullptr;
    if (!names || !props)
        return {};
    names->setCurrentIndex(names->findText("Benzene"));
    emit names->activated(names->currentIndex());
    return {browser->findChild<FlexGrid*>("PhysicalPropsGrid"), props->findChild<FlexGrid*>("DecayGrid")};
}

TEST_F(ReportCommand, OnlyTier1ExactlyBuildsTheTier1Report)
{
    struct Case {
        const char* tier;
        bool tier1;
    };
    for (const Case& c : {Case{"Tier 1", true}, Case{"None", false}, Case{"Tier 2", false}, Case{"tier 1", false}}) {
        OpenFinalScreen(c.tier, 0);
        if (c.tier1)
            MessageBox::Testing::QueueAnswer(MessageBox::Answer::No);
        ClickReport();
        ReportEngine* built = Engine(c.tier1 ? "rptNatEval" : "rptLocEval");
        ReportEngine* other = Engine(c.tier1 ? "rptLocEval" : "rptNatEval");
        EXPECT_EQ(built->WindowTitle(), c.tier1 ? "Tier 1 Evaluation Results" : "Tier 2 Evaluation Results") << c.tier;
        EXPECT_TRUE(other->WindowTitle().isEmpty()) << c.tier;
        ASSERT_NE(built->PreviewWindow(), nullptr) << c.tier << ": " << built->LastError().toStdString();
        EXPECT_TRUE(built->PreviewWindow()->isVisible());
        EXPECT_EQ(built->PreviewWindow()->windowTitle(), built->WindowTitle());
        EXPECT_TRUE(built->PreviewWindow()->windowState() & Qt::WindowMaximized);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        Forms::Unload("frmFinal");
    }
}

TEST_F(ReportCommand, Tier1AsksForTheDetailsAndSetsUpItsEngine)
{
    OpenFinalScreen("Tier 1", 0);
    MessageBox::Testing::QueueAnswer(MessageBox::Answer::Yes);
    ClickReport();
    const auto& shown = MessageBox::Testing::ShownBoxes();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).title, "Report Details");
    EXPECT_EQ(shown.at(0).text, "Do you want to show the details?");
    EXPECT_EQ(shown.at(0).buttons, MessageBox::Buttons::YesNo);

    ReportEngine* engine = Engine("rptNatEval");
    EXPECT_EQ(engine->MainReport().formulas.value(4), "Show = '6'");
    EXPECT_EQ(engine->MainReport().formulas.value(2), "Description = 'Harbour''s Edge & <North> Works'");
    EXPECT_EQ(engine->MainReport().formulas.value(3), "Result = 'Composite Liner Not Protective'");
    const QString text = engine->PlainText();
    for (const QString& expected : {kFacility, QStringLiteral("Composite Liner Not Protective"), QStringLiteral("Benzene"),
                                    QStringLiteral("Cadmium"), QStringLiteral("A Handbook of Constants, 2014 edition")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString();

    // No hides the details; a second press starts from a reset engine.
    Db::Exec("UPDATE [Facility] SET [Value] = NULL WHERE [Facility_Info] = 'Facility Name'");
    MessageBox::Testing::QueueAnswer(MessageBox::Answer::No);
    ClickReport();
    EXPECT_EQ(engine->MainReport().formulas.value(4), "Show = '7'");
    EXPECT_EQ(engine->MainReport().formulas.value(2), "Description = ''");
    EXPECT_EQ(engine->Subreports().size(), 12);
    EXPECT_FALSE(engine->PlainText().contains("A Handbook of Constants"));
    EXPECT_EQ(Previews().size(), 1) << "the second preview replaces the first";
}

TEST_F(ReportCommand, Tier1SlotsTemplatesAndSubreportsByWmuType)
{
    struct Case {
        int wmu;
        const char* file;
        const char* wmuName;
        QStringList subreports;
    };
    const QStringList lfSi = {"HBNNL", "HBNSL", "HBNCL", "MCLNL", "MCLSL", "MCLCL", "ChemicalDetail", "FullSource"};
    const Case cases[] = {
        {0, "lf.rpt", "Landfill", QStringList{"Facility Info", "Selected Chemicals", "Summary Results", "SumMCL"} + lfSi},
        {1, "si.rpt", "Surface Impoundment", QStringList{"Facility Info", "Selected Chemicals", "Summary HBN", "SumMCL"} + lfSi},
        {2, "wp.rpt", "Waste Pile",
         {"Facility Info", "Selected Chemicals", "HBNSUM", "MCLSUM", "WPHBNNL", "WPHBNSL", "WPHBNCL", "WPMCLNL", "WPMCLSL",
          "WPMCLCL", "ChemicalDetail", "FullSource"}},
        {3, "lt.rpt", "Land Application Unit",
         {"Facility Info", "Selected Chemicals", "Summary Results", "SumMCL", "SUMHBN", "SUMMCL", "ChemicalDetail", "FullSource"}},
    };
    for (const Case& c : cases) {
        ReportEngine engine;
        QString error;
        ASSERT_TRUE(Final::SetUpTier1Report(engine, {c.wmu, 0, "No Liner", "7"}, &error)) << error.toStdString();
        EXPECT_EQ(engine.ReportFile(), folder_.File(QString("Reports/") + c.file));
        EXPECT_EQ(engine.WindowState(), Qt::WindowMaximized);
        EXPECT_EQ(engine.MainReport().dataFiles, (QMap<int, QString>{{0, Db0()}}));
        const QMap<int, QString>& formulas = engine.MainReport().formulas;
        const QList<int> expectedSlots = c.wmu == 3 ? QList<int>{0, 2, 3, 4, 6, 7} : QList<int>{0, 2, 3, 4, 6, 7, 8, 9, 10, 11};
        EXPECT_EQ(formulas.keys(), expectedSlots) << c.file;
        EXPECT_EQ(formulas.value(0), "Title = 'National Evaluation Report'");
        // The counts of the saved queries, in decimal digits.
        const QStringList heads = c.wmu == 3 ? QStringList{"mcl", "hbn"}
                                             : QStringList{"mclnl", "mclsl", "mclcl", "hbnnl", "hbnsl", "hbncl"};
        for (int i = 0; i < heads.size(); ++i)
            EXPECT_TRUE(QRegularExpression("^" + heads.at(i) + " = '\\d+'$").match(formulas.value(6 + i)).hasMatch())
                << formulas.value(6 + i).toStdString();
        EXPECT_EQ(Names(engine), c.subreports) << c.file;
        for (const ReportEngine::Section& section : engine.Subreports()) {
            EXPECT_EQ(section.dataFiles, (QMap<int, QString>{{0, Db0()}})) << section.name.toStdString();
            const QMap<int, QString> expected = section.name == "Facility Info"
                                                    ? QMap<int, QString>{{0, QString("WMU = '%1'").arg(c.wmuName)}}
                                                    : QMap<int, QString>{};
            EXPECT_EQ(section.formulas, expected) << section.name.toStdString();
        }
        // The template defines every formula and subreport the set-up names.
        EXPECT_TRUE(engine.Build()) << c.file << ": " << engine.LastError().toStdString();
        EXPECT_TRUE(engine.PlainText().contains("Cadmium")) << c.file;
    }
    ReportEngine engine;
    QString error;
    ASSERT_TRUE(Final::SetUpTier1Report(engine, {0, 0, "No Liner", "7"}, &error));
    // MCL thresholds: Benzene (0.5 mg/L) 0.4, 1.6 and 3.6, so a single liner; Cadmium (2.0) 0.2, 0.8
    // and 1.8, so no liner protects.
    EXPECT_EQ(engine.MainReport().formulas.value(6), "mclnl = '0'");
    EXPECT_EQ(engine.MainReport().formulas.value(7), "mclsl = '1'");
}

TEST_F(ReportCommand, Tier2SlotsCountsAndRptType)
{
    struct Case {
        int wmu;
        int infiltration;
        const char* file;
        int subreports;
    };
    for (const Case& c : {Case{0, 1, "LFT2.rpt", 15}, Case{1, 0, "SIT2.rpt", 15}, Case{2, 0, "WPT2.rpt", 15},
                          Case{3, 0, "LTT2.rpt", 11}}) {
        ReportEngine engine;
        QString error;
        ASSERT_TRUE(Final::SetUpTier2Report(engine, {c.wmu, c.infiltration, "User-defined Liner", ""}, &error));
        EXPECT_EQ(engine.WindowTitle(), "Tier 2 Evaluation Results");
        EXPECT_EQ(engine.ReportFile(), folder_.File(QString("Reports/") + c.file));
        const QString rptType = QString("RptType = '%1'").arg(c.infiltration);
        EXPECT_EQ(engine.MainReport().formulas,
                  (QMap<int, QString>{{0, "Description = 'Harbour''s Edge & <North> Works'"},
                                      {1, "Result = 'User-defined Liner'"},
                                      {2, rptType},
                                      {3, "Title = 'National Evaluation Report'"},
                                      {4, "DChems = '1'"},
                                      {5, "P0 = '2'"},
                                      {6, "P1 = '1'"},
                                      {7, "P2 = '0'"},
                                      {8, "D0 = '1'"},
                                      {9, "D1 = '0'"},
                                      {10, "D2 = '0'"}}));
        const QStringList names = Names(engine);
        EXPECT_EQ(names.size(), c.subreports);
        EXPECT_EQ(names.first(), "Facility Info");
        // A land application unit has no single or composite liner: its D_NoLiner follows
        // Noliner directly and ChemicalDetail follows D_NoLiner.
        EXPECT_EQ(names.mid(names.indexOf("Noliner") + (c.wmu == 3 ? 1 : 3), 2),
                  (QStringList{"D_NoLiner", c.wmu == 3 ? "ChemicalDetail" : "D_SingleLiner"}));
        for (const ReportEngine::Section& section : engine.Subreports()) {
            EXPECT_EQ(section.dataFiles, (QMap<int, QString>{{0, Db0()}}));
            if (section.name == "Noliner" || section.name == "D_NoLiner") {
                EXPECT_EQ(section.formulas, (QMap<int, QString>{{0, rptType}}));
            }
        }
        ASSERT_TRUE(engine.Build()) << c.file << ": " << engine.LastError().toStdString();
        const QString text = engine.PlainText();
        EXPECT_TRUE(text.startsWith("Tier 2 (Location-Adjusted) Evaluation Report")) << c.file;
        EXPECT_FALSE(text.contains("National Evaluation Report")) << c.file;
        for (const QString& expected : {kFacility, QStringLiteral("User-defined Liner"), QStringLiteral("Benzene"),
                                        QStringLiteral("Cadmium"), QStringLiteral("Vinyl chloride")})
            EXPECT_TRUE(text.contains(expected)) << c.file << ": " << expected.toStdString();
        // A site parameter that every WMU type shares belongs to each type's report.
        EXPECT_TRUE(text.contains("Distance to downgradient well (m)")) << c.file;
        // CAS numbers print as everywhere else in the program, with their hyphens.
        EXPECT_TRUE(text.contains("71-43-2")) << c.file;
        EXPECT_TRUE(text.contains("75-01-4")) << c.file;
        EXPECT_FALSE(text.contains("71432")) << c.file;
        EXPECT_EQ(text.contains("Parent Constituents - User-Defined Liner"), c.infiltration == 1) << c.file;
        EXPECT_EQ(text.contains("Parent Constituents - No Liner"), c.infiltration == 0) << c.file;
    }
}

// Without a site value the model takes the default only in the "Unknown" environment; any
// other environment draws the parameter from its distribution, as the subsurface page and the
// input summary say.
TEST_F(ReportCommand, Tier2SubsurfaceParametersShowWhatTheModelUses)
{
    folder_.ExecuteSql(R"SQL(
INSERT INTO [Subsurface Parameters] VALUES (15, 'Depth to water table (m)', 6.1, NULL, NULL);
INSERT INTO [Subsurface Parameters] VALUES (17, 'Aquifer thickness (m)', 12.2, 30, 'Boring log');
INSERT INTO [Subsurface Parameters] VALUES (19, 'Parameter without a default', NULL, NULL, NULL);
INSERT INTO [Infiltration Controls] ([Aquifer_Selection]) VALUES (NULL);
)SQL");
    const QString monteCarlo = "Monte Carlo [see ZELK TBD 4.2.3.1]";
    struct Case {
        QVariant environment;
        QStringList lines;
    };
    const QList<Case> cases = {
        {13,
         {"Depth to water table (m)\t6.1\t6.1\tDefault [see ZELK TBD 4.2.3.1]",
          "Aquifer thickness (m)\t12.2\t30\tBoring log", "Parameter without a default\t\t(not specified)\t"}},
        {6,
         {"Depth to water table (m)\tDistribution\t(not specified)\t" + monteCarlo,
          "Aquifer thickness (m)\tDistribution\t30\tBoring log",
          "Parameter without a default\tDistribution\t(not specified)\t" + monteCarlo}},
        {QVariant(), {"Depth to water table (m)\t\t(not specified)\t", "Aquifer thickness (m)\t\t30\tBoring log"}},
    };
    for (const Case& c : cases) {
        QSqlQuery query(Db::Connection());
        query.prepare("UPDATE [Infiltration Controls] SET [Aquifer_Selection] = ?");
        query.addBindValue(c.environment);
        ASSERT_TRUE(query.exec());
        ReportEngine engine;
        QString error;
        ASSERT_TRUE(Final::SetUpTier2Report(engine, {0, 0, "Single Liner", ""}, &error)) << error.toStdString();
        ASSERT_TRUE(engine.Build()) << engine.LastError().toStdString();
        const QStringList lines = engine.PlainText().split('\n');
        for (const QString& line : c.lines)
            EXPECT_TRUE(lines.contains(line)) << c.environment.toString().toStdString() << ": " << line.toStdString();
    }
}

// Every value the user entered or chose for the runs is in the Tier 2 report, marked as the
// user's, beside the defaults it replaced, marked as not used (in the form the properties page
// shows them); every standard gives its source and exposure duration.
TEST_F(ReportCommand, Tier2ReportShowsWhatTheUserGaveAndWhatItReplaced)
{
    folder_.ExecuteSql(R"SQL(
UPDATE [LocChems] SET [Log Koc] = 1.8, [Log Koc_Source] = 'Handbook 2014', [Ka] = 0.5, [Kn] = 0.02, [Kb] = 3,
  [Kd] = 0.5, [Kd_Justification] = 'Site column test', [Decay_Coeff] = 0.1, [Decay_Coeff_Justification] = 'Lab decay study'
  WHERE [CAS] = 71432;
UPDATE [LocChems] SET [Standard_Name] = 'User Defined', [Standard_Value] = 0.004, [Standard_Justification] = 'State rule',
  [Exposure_Duration] = 25 WHERE [CAS] = 7440439;
UPDATE [LocDChems] SET [Standard_Name] = 'MCL', [Standard_Value] = 0.002;
INSERT INTO [Source_Ref] VALUES (2, 'Water standards 2020', 'National water standards, 2020', 2);
INSERT INTO [SourceBridge] VALUES (71432, 'MCL_Source', 2);
INSERT INTO [SourceBridge] VALUES (75014, 'MCL_Source', 2);
INSERT INTO [Chemical Data] ([CAS], [CAS_Str], [ChemicalName], [ChemicalType], [MCL], [NC_Ingest_HBN]) VALUES (108883, '108-88-3', 'Toluene', 'O', 1, 7);
INSERT INTO [SourceBridge] VALUES (108883, 'NC_Ingest_HBN_Source', 1);
INSERT INTO [LocChems] ([CAS], [ChemicalName], [ChemicalType], [Leachateconc], [Standard_Name], [Standard_Value], [Standard_Justification], [Exposure_Duration])
  VALUES (108883, 'Toluene', 'O', 3, 'All Available', 0.5, 'Own study', 30);
INSERT INTO [CalInfRate] ([NoLiner], [SingleLiner], [Composite Liner]) VALUES ('.197', '.0254', 'Monte Carlo');
INSERT INTO [Infiltration Controls] ([Aquifer_Selection], [Aquifer_Description]) VALUES (12, 'Solution Limestone');
INSERT INTO [LocationParameters] VALUES (12, 'SI', 'Distance to Nearest Surface Water Body (m)', NULL, 360, NULL);
)SQL");
    const QStringList shared = {
        "Solution Limestone",
        "71-43-2\tBenzene\t0.5\tMCL\t0.005\t1\tWater standards 2020",
        "7440-43-9\tCadmium\t2\tUser Defined\t0.004\t25\tState rule",
        "108-88-3\tToluene\t3\tAll Available: MCL\t1\t1\t",
        "108-88-3\tToluene\t3\tAll Available: HBN - Ingestion, NonCancer\t7\t7\tHandbook 2014",
        "108-88-3\tToluene\t3\tAll Available: User Defined\t0.5\t30\tOwn study",
        "75-01-4\tVinyl chloride\tBenzene\t0.05\tMCL\t0.002\t1\tWater standards 2020",
        "Benzene\tLog Koc (L/kg)\t1.8\tHandbook 2014\tNot used",
        "Benzene\tPartitioning coefficient - Kd (L/kg)\t0.5\tSite column test\tUser's value",
        "Benzene\tAcid hydrolysis rate constant Ka (/mol/yr)\t5.00E-01\t\tNot used",
        "Benzene\tNeutral hydrolysis rate constant Kn (/yr)\t2.00E-02\t\tNot used",
        "Benzene\tBase hydrolysis rate constant Kb (/mol/yr)\t3.00E+00\t\tNot used",
        "Benzene\tOverall decay rate (/yr)\t0.1\tLab decay study\tUser's value",
        "Cadmium\tLog Koc (L/kg)\t\t\t",
        "Cadmium\tAcid hydrolysis rate constant Ka (/mol/yr)\t\t\t",
    };
    struct Case {
        int wmu;
        int infiltration;
        QStringList lines;
    };
    const Case cases[] = {
        {0, 0, shared + QStringList{"0.197\t0.0254\tMonte Carlo"}},
        {1, 1, shared + QStringList{"Distance to Nearest Surface Water Body (m)\t\t360\tChosen or typed by the user"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wmu);
        ReportEngine engine;
        QString error;
        ASSERT_TRUE(Final::SetUpTier2Report(engine, {c.wmu, c.infiltration, "Single Liner", ""}, &error))
            << error.toStdString();
        ASSERT_TRUE(engine.Build()) << engine.LastError().toStdString();
        const QStringList lines = engine.PlainText().split('\n');
        for (const QString& line : c.lines)
            EXPECT_TRUE(lines.contains(line)) << line.toStdString();
        EXPECT_TRUE(lines.filter(QRegularExpression("^Cadmium\t(Partitioning|Overall)")).isEmpty())
            << "no user's rows for a constituent without them";
    }
}

// Every named standard in the report's standards tables carries the exposure duration that the
// standards page shows beside it, whether chosen alone, among "All Available" or for a daughter.
TEST_F(ReportCommand, Tier2StandardsCarryTheDurationsTheStandardsPageShows)
{
    folder_.ExecuteSql(R"SQL(
INSERT INTO [Chemical Data] ([CAS], [CAS_Str], [ChemicalName], [ChemicalType], [MCL], [C_Inhale_HBN], [NC_Inhale_HBN], [C_Ingest_HBN], [NC_Ingest_HBN])
  VALUES (108883, '108-88-3', 'Toluene', 'O', 1, 2, 3, 4, 5);
INSERT INTO [LocChems] ([CAS], [ChemicalName], [ChemicalType], [Leachateconc], [Standard_Name]) VALUES (108883, 'Toluene', 'O', 3, 'All Available');
INSERT INTO [Chemical Data] ([CAS], [CAS_Str], [ChemicalName], [ChemicalType], [C_Ingest_HBN]) VALUES (75014, '75-01-4', 'Vinyl chloride', 'O', 0.002);
UPDATE [LocDChems] SET [Standard_Name] = 'HBN - Ingestion, Cancer', [Standard_Value] = 0.002;
)SQL");
    // The page shows the durations of the standards of the constituent chosen in its grid.
    ChildForm* page = Forms::Load("frmLAEToxStds3");
    ASSERT_NE(page, nullptr);
    auto* constituents = page->findChild<DataGrid*>("StdGrid");
    ASSERT_NE(constituents, nullptr);
    for (int row = 0; row < constituents->Rows(); ++row)
        if (constituents->CellText(row, 1).contains("Toluene"))
            constituents->setCurrentCell(row, 1);
    const auto shown = [page](const char* box) {
        const QLabel* label = page->findChild<QLabel*>(box);
        return label ? label->text() : QStringLiteral("no %1").arg(box);
    };
    ReportEngine engine;
    QString error;
    ASSERT_TRUE(Final::SetUpTier2Report(engine, {0, 0, "Single Liner", ""}, &error)) << error.toStdString();
    ASSERT_TRUE(engine.Build()) << engine.LastError().toStdString();
    const QStringList lines = engine.PlainText().split('\n');
    const struct {
        const char* row;   // the report's row up to the duration
        const char* box;   // the page's duration of that standard
    } cases[] = {
        {"71-43-2\tBenzene\t0.5\tMCL\t0.005\t", "MCLDurationBox"},
        {"108-88-3\tToluene\t3\tAll Available: MCL\t1\t", "MCLDurationBox"},
        {"108-88-3\tToluene\t3\tAll Available: HBN - Inhalation, Cancer\t2\t", "HBN1DurationBox"},
        {"108-88-3\tToluene\t3\tAll Available: HBN - Inhalation, NonCancer\t3\t", "HBN2DurationBox"},
        {"108-88-3\tToluene\t3\tAll Available: HBN - Ingestion, Cancer\t4\t", "HBN3DurationBox"},
        {"108-88-3\tToluene\t3\tAll Available: HBN - Ingestion, NonCancer\t5\t", "HBN4DurationBox"},
        {"75-01-4\tVinyl chloride\tBenzene\t0.05\tHBN - Ingestion, Cancer\t0.002\t", "HBN3DurationBox"},
    };
    for (const auto& c : cases) {
        const QStringList rows = lines.filter(QRegularExpression("^" + QRegularExpression::escape(c.row)));
        ASSERT_EQ(rows.size(), 1) << c.row;
        const QString duration = rows.first().mid(QString(c.row).size()).section('\t', 0, 0);
        EXPECT_FALSE(duration.isEmpty()) << c.row;
        EXPECT_EQ(duration.toStdString(), shown(c.box).toStdString()) << c.row;
    }
}

// A value reads the same on the screens, in the constituent browser and in the report: a
// hydrolysis rate constant as the properties page shows it, a model result as the results
// page shows it.
TEST_F(ReportCommand, AValueShowsInOneFormOnTheScreensInTheBrowserAndInTheReport)
{
    folder_.ExecuteSql(R"SQL(
UPDATE [Chemical Data] SET [Ka] = 0.5, [Kb] = 17000000, [Log Koc] = 1.69983772586725 WHERE [CAS] = 71432;
UPDATE [LocChems] SET [Ka] = 0.5, [Kb] = 17000000, [Log Koc] = 1.69983772586725 WHERE [CAS] = 71432;
UPDATE [Parent Results] SET [result] = 8.9472E-05, [DAF] = 5588.3 WHERE [CAS] = 71432 AND [Liner] = 0;
)SQL");
    ReportEngine engine;
    QString error;
    ASSERT_TRUE(Final::SetUpTier2Report(engine, {0, 0, "Single Liner", ""}, &error)) << error.toStdString();
    ASSERT_TRUE(engine.Build()) << engine.LastError().toStdString();
    const QStringList report = engine.PlainText().split('\n');
    // The first row that starts so: the no-liner results come before the others.
    const auto inReport = [&report](const QString& start, int cell) {
        const QStringList rows = report.filter(QRegularExpression("^" + QRegularExpression::escape(start)));
        return rows.isEmpty() ? QStringLiteral("no row") : rows.first().section('\t', cell, cell);
    };

    const auto [physical, decay] = BenzeneOnTheScreens();
    ASSERT_TRUE(decay && physical);
    // Ka and Kb: properties page, browser, report.
    for (const auto& [k, label] : {std::pair{0, "Acid hydrolysis"}, std::pair{2, "Base hydrolysis"}}) {
        const QString page = decay->TextMatrix(1 + k, 1);
        EXPECT_EQ(page, QStringList({"5.00E-01", "", "1.70E+07"}).at(k));
        EXPECT_EQ(physical->TextMatrix(5 + k, 1), page) << label;
        EXPECT_EQ(inReport(QString("Benzene\t") + label, 2), page) << label;
    }
    // Log Koc, which no page shows but the browser and the report: one form, not 15 digits.
    EXPECT_EQ(physical->TextMatrix(4, 1), "1.69984");
    EXPECT_EQ(inReport("Benzene\tLog Koc", 2), "1.69984");

    // The result and the DAF as the results page shows them.
    AnalysisState::Get().wmuTypeCode = "LF";
    ChildForm* details = Forms::Show("frmLAEOutDetails");
    ASSERT_NE(details, nullptr);
    const DataGrid* results = details->findChild<DataGrid*>("ResultsGrid(0)");
    ASSERT_NE(results, nullptr);
    int row = 0;
    while (row < results->Rows() && results->CellText(row, 1) != "Benzene")
        ++row;
    ASSERT_LT(row, results->Rows());
    EXPECT_EQ(results->CellText(row, 7), "8.95E-05");
    EXPECT_EQ(inReport("Benzene\tMCL", 2), results->CellText(row, 7));
    EXPECT_EQ(inReport("Benzene\tMCL", 3), results->CellText(row, 3));
}

// A half reads as a person rounds it, the same in the constituent browser, on the properties
// page and in both reports: six significant digits of 151503.5 are 151504 and of 81507.25
// 81507.3, the "Scientific" form of 112500 is 1.13E+05.
TEST_F(ReportCommand, AHalfRoundsAlikeOnTheScreensAndInBothReports)
{
    folder_.ExecuteSql(R"SQL(
UPDATE [Chemical Data] SET [MWt_Value] = 151503.5, [Solubility_Value] = 81507.25, [Ka] = 112500 WHERE [CAS] = 71432;
UPDATE [LocChems] SET [MWt_Value] = 151503.5, [Solubility_Value] = 81507.25, [Ka] = 112500 WHERE [CAS] = 71432;
)SQL");
    const auto [physical, decay] = BenzeneOnTheScreens();
    ASSERT_TRUE(physical && decay);
    EXPECT_EQ(decay->TextMatrix(1, 1), "1.13E+05") << "the properties page";

    const struct {
        int row;             // of the browser's grid
        const char* label;   // of the reports' rows
        const char* text;
    } cases[] = {
        {3, "Molecular weight", "151504"},
        {8, "Solubility", "81507.3"},
        {5, "Acid hydrolysis", "1.13E+05"},
    };
    const QList<std::pair<const char*, std::function<bool(ReportEngine&, QString*)>>> tiers = {
        {"Tier 1", [](ReportEngine& engine, QString* error) { return Final::SetUpTier1Report(engine, {0, 0, "Single Liner", "6"}, error); }},
        {"Tier 2", [](ReportEngine& engine, QString* error) { return Final::SetUpTier2Report(engine, {0, 0, "Single Liner", ""}, error); }},
    };
    for (const auto& [tier, setUp] : tiers) {
        ReportEngine engine;
        QString error;
        ASSERT_TRUE(setUp(engine, &error)) << tier << ": " << error.toStdString();
        ASSERT_TRUE(engine.Build()) << tier << ": " << engine.LastError().toStdString();
        const QStringList lines = engine.PlainText().split('\n');
        for (const auto& c : cases) {
            const QStringList rows = lines.filter(QRegularExpression(QStringLiteral("^Benzene\t") + c.label));
            ASSERT_EQ(rows.size(), 1) << tier << ": " << c.label;
            EXPECT_EQ(physical->TextMatrix(c.row, 1), c.text) << "the browser: " << c.label;
            EXPECT_EQ(rows.first().section('\t', 2, 2), c.text) << tier << ": " << c.label;
        }
    }
}

// A user's Kd and decay rate read as typed on the properties page, also once it opens again,
// on the input summary and in the report; a daughter product's leachate concentration, which
// the program computes, reads in the report as on the input summary.
TEST_F(ReportCommand, TypedAndComputedValuesReadAlikeOnTheScreensAndInTheReport)
{
    folder_.ExecuteSql("UPDATE [LocDChems] SET [Leachateconc] = 0.15846, [Standard_Name] = 'MCL', [Standard_Value] = 0.002;");
    ChildForm* props = Forms::Show("frmLAEChemProps");
    ASSERT_NE(props, nullptr);
    DataGrid* user = props->findChild<DataGrid*>("UDPropsGrid");
    ASSERT_NE(user, nullptr);
    ASSERT_EQ(user->Rows(), 2) << "Benzene, with its decay rate";
    for (const auto& [row, value, source] : {std::tuple{0, "2.5", "Site column test"}, std::tuple{1, "0.07923", "Lab decay study"}}) {
        EXPECT_EQ(TypeIntoCell(user, row, 1, value), value);
        EXPECT_EQ(TypeIntoCell(user, row, 2, source), source);
    }
    const QStringList typed = {user->CellText(0, 1), user->CellText(1, 1)};
    EXPECT_EQ(typed, QStringList({"2.5", "0.0792"}));
    props->findChild<QPushButton*>("SaveButton")->click();
    ASSERT_EQ(Db::Scalar("SELECT [Kd] FROM [LocChems] WHERE [CAS] = 71432").toDouble(), 2.5);
    Forms::Unload("frmLAEChemProps");
    props = Forms::Show("frmLAEChemProps");
    ASSERT_NE(props, nullptr);
    user = props->findChild<DataGrid*>("UDPropsGrid");
    EXPECT_EQ(QStringList({user->CellText(0, 1), user->CellText(1, 1)}), typed) << "the page opened again";

    ChildForm* summary = Forms::Show("frmLAEInSum");
    ASSERT_NE(summary, nullptr);
    const DataGrid* inputs = summary->findChild<DataGrid*>("ParentGrid");
    ASSERT_NE(inputs, nullptr);
    const auto summaryRow = [inputs](const QString& name) {
        for (int row = 0; row < inputs->Rows(); ++row)
            if (inputs->CellText(row, 3) == name)
                return row;
        return -1;
    };
    const int benzene = summaryRow("Benzene");
    const int daughter = summaryRow("Vinyl chloride");
    ASSERT_TRUE(benzene >= 0 && daughter >= 0);
    EXPECT_EQ(QStringList({inputs->CellText(benzene, 11), inputs->CellText(benzene, 12)}), typed);
    EXPECT_EQ(inputs->CellText(daughter, 4), "0.1585");

    ReportEngine engine;
    QString error;
    ASSERT_TRUE(Final::SetUpTier2Report(engine, {0, 0, "Single Liner", ""}, &error)) << error.toStdString();
    ASSERT_TRUE(engine.Build()) << engine.LastError().toStdString();
    const QStringList lines = engine.PlainText().split('\n');
    const auto cell = [&lines](const QString& start, int column) {
        const QStringList rows = lines.filter(QRegularExpression("^" + QRegularExpression::escape(start)));
        return rows.size() == 1 ? rows.first().section('\t', column, column) : QStringLiteral("%1 rows").arg(rows.size());
    };
    EXPECT_EQ(cell("Benzene\tPartitioning coefficient", 2), typed.at(0));
    EXPECT_EQ(cell("Benzene\tOverall decay rate", 2), typed.at(1));
    EXPECT_EQ(cell("75-01-4\tVinyl chloride\tBenzene\t", 3), inputs->CellText(daughter, 4));
}

// Each hydrolysis rate constant carries one unit in the report, on the Tier 2 properties page
// and in the constituent browser.
TEST_F(ReportCommand, EachHydrolysisRateHasOneUnitWhereverItShows)
{
    ReportEngine engine;
    QString error;
    ASSERT_TRUE(Final::SetUpTier2Report(engine, {0, 0, "Single Liner", ""}, &error)) << error.toStdString();
    ASSERT_TRUE(engine.Build()) << engine.LastError().toStdString();
    const QStringList report = engine.PlainText().split('\n').filter(QRegularExpression("^Benzene\t"));
    ChildForm* browser = Forms::Load("Chemicals");
    ChildForm* page = Forms::Load("frmLAEChemProps");
    ASSERT_TRUE(browser && page);
    const FlexGrid* browserGrid = browser->findChild<FlexGrid*>("PhysicalPropsGrid");
    const FlexGrid* pageGrid = page->findChild<FlexGrid*>("DecayGrid");
    ASSERT_TRUE(browserGrid && pageGrid);
    const QRegularExpression unit("\\(([^()]*)\\)$");
    for (int k = 0; k < 3; ++k) {
        const QString name = QStringList{"Ka", "Kn", "Kb"}.at(k);
        const QStringList inReport = report.filter(QRegularExpression("\t[^\t]*\\b" + name + " \\("));
        ASSERT_EQ(inReport.size(), 1) << name.toStdString();
        const QStringList labels = {inReport.first().section('\t', 1, 1), pageGrid->TextMatrix(1 + k, 0),
                                    browserGrid->TextMatrix(5 + k, 0)};
        QStringList units;
        for (const QString& label : labels)
            units << unit.match(label).captured(1);
        EXPECT_FALSE(units.first().isEmpty()) << labels.join(" | ").toStdString();
        EXPECT_EQ(units.count(units.first()), 3) << labels.join(" | ").toStdString();
    }
}

// A result number prints on one line in its column, in every results table, in the form the
// results pages show it.
TEST_F(ReportCommand, Tier2ResultNumbersDoNotWrap)
{
    QString sql;
    for (int liner = 0; liner < 3; ++liner) {
        sql += QString("INSERT INTO [Parent Results] ([CAS], [Liner], [Standard], [result], [Protective], [DAF], [LCTV], "
                       "[std_value]) VALUES (71432, %1, 'MCL', 0.0031061, 'No', 1234567, 0.000123457, 0.000123457);\n")
                   .arg(liner);
        sql += QString("INSERT INTO [Daughter Results] ([CAS], [Parent_CAS], [Liner], [Standard], [result], [Protective], "
                       "[DAF], [LCTV], [std_value]) VALUES (75014, 71432, %1, 'MCL', 0.0031061, 'No', 1234567, "
                       "0.000123457, 0.000123457);\n")
                   .arg(liner);
    }
    folder_.ExecuteSql(sql);
    ReportEngine engine;
    QString error;
    ASSERT_TRUE(Final::SetUpTier2Report(engine, {0, 0, "Single Liner", ""}, &error)) << error.toStdString();
    const QString pdf = folder_.File("results.pdf");
    ASSERT_TRUE(engine.ExportPdf(pdf)) << engine.LastError().toStdString();
    QProcess pdftotext;
    pdftotext.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    EXPECT_EQ(text.count("0.0031 "), 6) << text.toStdString();
    EXPECT_EQ(text.count("1.23E+06"), 6);
    EXPECT_EQ(text.count("1.23E-04"), 12);
}

QString PdfText(const QString& pdf)
{
    QProcess pdftotext;
    pdftotext.start("pdftotext", {"-layout", pdf, "-"});
    if (!pdftotext.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// A cap's number and its unit stay on one line in the narrow column of the caps.
TEST_F(ReportCommand, ACapsNumberStaysWithItsUnit)
{
    folder_.ExecuteSql(R"SQL(
UPDATE [Parent Results] SET [TC_Cap] = 'TRUE', [1K_Cap] = 'TRUE', [Dtr_Cap] = 'TRUE', [Sol_Cap] = 'TRUE';
UPDATE [Daughter Results] SET [TC_Cap] = 'TRUE', [1K_Cap] = 'TRUE', [Sol_Cap] = 'TRUE';
)SQL");
    ReportEngine engine;
    QString error;
    ASSERT_TRUE(Final::SetUpTier2Report(engine, {0, 0, "Single Liner", ""}, &error)) << error.toStdString();
    const QString pdf = folder_.File("caps.pdf");
    ASSERT_TRUE(engine.ExportPdf(pdf)) << engine.LastError().toStdString();
    const QString text = PdfText(pdf);
    EXPECT_EQ(text.count(QRegularExpression("1,000[ \u00a0]+mg/L")), 4) << text.toStdString();
}

// A citation of 10,000 characters runs over pages with each of its words once in the text, and
// a name breaks only after its hyphen, not inside a word.
TEST_F(ReportCommand, LongValuesFlowOverPagesWithoutLossOrBrokenWords)
{
    QStringList words;
    for (int i = 0; words.join(' ').size() < 10000; ++i)
        words << QString("w%1").arg(i, 5, 10, QChar('0'));
    folder_.ExecuteSql(QString(R"SQL(
INSERT INTO [Source_Ref] VALUES (2, 'Long citation', '%1', 1);
INSERT INTO [SourceBridge] VALUES (71432, 'Solubility_Source', 2);
INSERT INTO [LocChems] ([CAS], [ChemicalName], [ChemicalType], [Leachateconc], [Standard_Name], [Standard_Value]) VALUES (156592, 'cis-1,2-Dichloroethylene', 'O', 0.5, 'MCL', 0.07);
INSERT INTO [Parent Results] ([CAS], [Liner], [Standard], [result], [Protective], [DAF], [LCTV]) VALUES (156592, 0, 'MCL', 0.01, 'Yes', 10, 0.7);
)SQL").arg(words.join(' ')));
    ReportEngine engine;
    QString error;
    ASSERT_TRUE(Final::SetUpTier2Report(engine, {0, 0, "Single Liner", ""}, &error)) << error.toStdString();
    const QString pdf = folder_.File("long.pdf");
    ASSERT_TRUE(engine.ExportPdf(pdf)) << engine.LastError().toStdString();
    const QString text = PdfText(pdf);
    QStringList lost;
    QStringList twice;
    for (const QString& word : words) {
        const qsizetype count = text.count(word);
        if (count == 0)
            lost << word;
        else if (count > 1)
            twice << word;
    }
    EXPECT_TRUE(lost.isEmpty()) << lost.size() << " words lost, the first " << lost.value(0).toStdString();
    EXPECT_TRUE(twice.isEmpty()) << twice.size() << " words twice, the first " << twice.value(0).toStdString();
    const int first = text.indexOf(words.first());
    EXPECT_GT(text.mid(first, text.indexOf(words.last()) - first).count(QChar('\f')), 0) << "the citation runs over a page";
    EXPECT_TRUE(text.contains("cis-1,2-Dichloroethylene") || text.contains("Dichloroethylene")) << "the name is cut inside";
    EXPECT_FALSE(text.contains("Dichl\n")) << "the name is cut inside";
}

// A facility name of nearly 100,000 characters (the longest line, "Facility: " and the name),
// even without a blank, lays out on pages (in linear time: a benchmark times it); a longer
// one is refused, with its reason.
TEST_F(ReportCommand, AFacilityNameUpToTheLengthOfAValueLaysOut)
{
    for (const int length : {99000, 100001}) {
        SCOPED_TRACE(length);
        const QString name = QString("Harbour").repeated(length / 7 + 1).left(length);
        QSqlQuery query(Db::Connection());
        query.prepare("UPDATE [Facility] SET [Value] = ? WHERE [Facility_Info] = 'Facility Name'");
        query.addBindValue(name);
        ASSERT_TRUE(query.exec());
        ReportEngine engine;
        QString error;
        ASSERT_TRUE(Final::SetUpTier2Report(engine, {0, 0, "Single Liner", ""}, &error)) << error.toStdString();
        QElapsedTimer timer;
        timer.start();
        if (length > 100000) {
            EXPECT_FALSE(engine.Build());
            EXPECT_TRUE(engine.LastError().contains("is longer than 100000 characters")) << engine.LastError().toStdString();
            continue;
        }
        ASSERT_TRUE(engine.Build()) << engine.LastError().toStdString();
        EXPECT_GT(engine.PageCount(), 10);
        EXPECT_LT(timer.elapsed(), 30000) << "a guard against a freeze, not a speed target";
        EXPECT_TRUE(engine.PlainText().contains(name));
    }
}

// The Tier 1 report's minimum liner of each constituent reads as the Tier 1 summary page's
// (the asterisk aside, which points to the page's note), also for a constituent without a
// threshold of a kind and one without any threshold of the WMU type.
TEST_F(ReportCommand, Tier1ReportSaysWhatTheSummaryPageSays)
{
    QString sql = R"SQL(
INSERT INTO [Chemical Data] ([CAS], [CAS_Str], [ChemicalName], [ChemicalType]) VALUES (7439921, '7439-92-1', 'Lead', 'M');
INSERT INTO [Chemical Data] ([CAS], [CAS_Str], [ChemicalName], [ChemicalType]) VALUES (50000, '50-00-0', 'Formaldehyde', 'O');
INSERT INTO [SelChems] VALUES (7439921, '7439-92-1', 'Lead', 0.01);
INSERT INTO [SelChems] VALUES (50000, '50-00-0', 'Formaldehyde', 1.0);
)SQL";
    for (int wmu = 0; wmu < 4; ++wmu)
        for (int liner = 0; liner < (wmu == 3 ? 1 : 3); ++liner)
            sql += QString("INSERT INTO [LCTV] ([CAS], [WMUType], [Liner], [MCLLCTV], [HBNLCTV]) VALUES (7439921, %1, %2, "
                           "0.015, NULL);\n")
                       .arg(wmu)
                       .arg(liner);
    folder_.ExecuteSql(sql);
    const QStringList codes = {"LF", "SI", "WP", "LAU"};
    for (int wmu = 0; wmu < 4; ++wmu) {
        const Tier1::Evaluation page = Tier1::EvaluateAnalysis(wmu, codes.at(wmu));
        ASSERT_FALSE(page.Failed()) << wmu;
        ReportEngine engine;
        QString error;
        ASSERT_TRUE(Final::SetUpTier1Report(engine, {wmu, 0, "Single Liner", "7"}, &error)) << error.toStdString();
        ASSERT_TRUE(engine.Build()) << engine.LastError().toStdString();
        const QStringList lines = engine.PlainText().split('\n');
        for (const auto& [heading, standard] : {std::pair{"Thresholds Based on MCLs", Tier1::Standard::Mcl},
                                                std::pair{"Thresholds Based on HBNs", Tier1::Standard::Hbn}}) {
            const qsizetype first = lines.indexOf(heading) + 2;   // after the column titles
            ASSERT_GT(first, 1) << heading;
            QStringList report;
            for (const QString& line : lines.mid(first, page.constituents.size())) {
                const QStringList cells = line.split('\t');
                report << QStringList{cells.value(0), cells.value(1), cells.value(cells.size() - 1)}.join('\t');
            }
            QStringList shown;
            for (const Tier1::ConstituentResult& constituent : page.constituents) {
                QString row = constituent.SummaryRow(standard);
                if (row.endsWith('*'))
                    row.chop(1);
                shown << row;
            }
            EXPECT_TRUE(shown.contains(standard == Tier1::Standard::Mcl ? "50-00-0\tFormaldehyde\tMCL Not Available"
                                                                        : "7439-92-1\tLead\tHBN Not Available"));
            EXPECT_EQ(report.join('\n').toStdString(), shown.join('\n').toStdString())
                << codes.at(wmu).toStdString() << ", " << heading;
        }
    }
}

// The molecular weight's data source reads the same in both reports.
TEST_F(ReportCommand, BothTiersGiveTheMolecularWeightsSource)
{
    struct Case {
        const char* tier;
        std::function<bool(ReportEngine&, QString*)> setUp;
    };
    const Case cases[] = {
        {"Tier 1", [](ReportEngine& engine, QString* error) { return Final::SetUpTier1Report(engine, {0, 0, "Single Liner", "6"}, error); }},
        {"Tier 2", [](ReportEngine& engine, QString* error) { return Final::SetUpTier2Report(engine, {0, 0, "Single Liner", ""}, error); }},
    };
    for (const Case& c : cases) {
        ReportEngine engine;
        QString error;
        ASSERT_TRUE(c.setUp(engine, &error)) << c.tier << ": " << error.toStdString();
        ASSERT_TRUE(engine.Build()) << c.tier << ": " << engine.LastError().toStdString();
        const QStringList lines = engine.PlainText().split('\n');
        const QStringList weights = lines.filter(QRegularExpression("^(Benzene|Cadmium)\tMolecular weight"));
        ASSERT_EQ(weights.size(), 2) << c.tier;
        EXPECT_EQ(weights.at(0).section('\t', 3, 3), "Handbook 2014") << c.tier << ": " << weights.at(0).toStdString();
        EXPECT_EQ(weights.at(1).section('\t', 3, 3), "") << c.tier << ": a constituent without a source shows none";
    }
}

// The Tier 1 details page says that some thresholds may be capped and that the report gives
// the details: a capped threshold shows with its cap and the figure without it.
TEST_F(ReportCommand, Tier1ReportGivesTheCapsOfItsThresholds)
{
    // Arsenic: MCL 0.01 mg/L x DAF 100000 x 0.85 (a metal) = 850 mg/L for the composite liner,
    // lowered to its toxicity characteristic level of 5 mg/L; the other liners are not capped.
    folder_.ExecuteSql(R"SQL(
INSERT INTO [Chemical Data] ([CAS], [CAS_Str], [ChemicalName], [ChemicalType], [MCL], [C_Ingest_HBN]) VALUES (7440382, '7440-38-2', 'Arsenic', 'M', 0.01, 0.00057);
INSERT INTO [SelChems] VALUES (7440382, '7440-38-2', 'Arsenic', 1.0);
INSERT INTO [TCRule] VALUES (7440382, 5, 'Arsenic');
INSERT INTO [LCTV] VALUES (7440382, 0, 0, 0.06, 0.0034, 7.1, 7.1, 'Ingestion', 'Cancer', 'FALSE');
INSERT INTO [LCTV] VALUES (7440382, 0, 1, 0.14, 0.0082, 17, 17, 'Ingestion', 'Cancer', 'FALSE');
INSERT INTO [LCTV] VALUES (7440382, 0, 2, 5, 5, 100000, 100000, 'Ingestion', 'Cancer', 'FALSE');
)SQL");
    ReportEngine engine;
    QString error;
    ASSERT_TRUE(Final::SetUpTier1Report(engine, {0, 0, "Composite Liner", "7"}, &error)) << error.toStdString();
    ASSERT_TRUE(engine.Build()) << engine.LastError().toStdString();
    const QStringList lines = engine.PlainText().split('\n');
    const QStringList capped = lines.filter("Toxicity characteristic level");
    EXPECT_EQ(capped, (QStringList{"7440-38-2\tArsenic\tComposite liner\tMCL\t5\t850\tToxicity characteristic level 5\u00a0mg/L",
                                   "7440-38-2\tArsenic\tComposite liner\tHBN\t5\t48.45\tToxicity characteristic level 5\u00a0mg/L"}));

    const QString pdf = folder_.File("caps.pdf");
    ASSERT_TRUE(engine.ExportPdf(pdf)) << engine.LastError().toStdString();
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains("Capped Thresholds"));
    EXPECT_TRUE(text.contains(QRegularExpression("Arsenic\\s+Composite liner\\s+MCL\\s+5\\s+850\\s+Toxicity characteristic")))
        << text.toStdString();
}

// The shipped thresholds, constituents and toxicity characteristic levels, with every
// constituent that has thresholds selected at 1 mg/L.
void SelectEveryShippedConstituent(TestProgramFolder& folder)
{
    const QString shipped = TestProgramFolder::ShippedDatabase();
    folder.ExecuteSql(QString(R"SQL(
ATTACH DATABASE '%1' AS shipped;
DELETE FROM [LCTV];
DELETE FROM [SelChems];
DELETE FROM [Chemical Data];
INSERT INTO [LCTV] SELECT * FROM shipped.[LCTV];
INSERT INTO [Chemical Data] SELECT * FROM shipped.[Chemical Data];
INSERT INTO [TCRule] SELECT * FROM shipped.[TCRule];
INSERT INTO [SelChems] SELECT [CAS], [CAS_Str], [ChemicalName], 1 FROM [Chemical Data] WHERE [CAS] IN (SELECT [CAS] FROM [LCTV]);
DETACH DATABASE shipped;
)SQL").arg(QString(shipped).replace("'", "''")));
}

// The capped thresholds restate how the shipped thresholds were derived (standard x DAF,
// x 0.85 for a metal, then the caps, rounded to two significant digits): checked on the
// shipped tables, so a change of the derivation that the template does not follow shows.
TEST_F(ReportCommand, CappedThresholdsAgreeWithTheShippedThresholds)
{
    SelectEveryShippedConstituent(folder_);
    const auto roundTwo = [](double value) {
        const double scale = std::pow(10.0, 1 - std::floor(std::log10(std::fabs(value))));
        return std::round(value * scale) / scale;
    };
    // Every MCL-based threshold is the figure without caps, capped.
    const QList<QSqlRecord> rows = Db::Rows(Db::Connection(), R"SQL(
SELECT l.[MCLLCTV], c.[MCL] * l.[MCL_DAF] * CASE WHEN c.[ChemicalType] = 'M' THEN 0.85 ELSE 1 END,
(SELECT MIN(r.[TCLevel]) FROM [TCRule] AS r WHERE r.[CASNumber] = l.[CAS])
FROM [LCTV] AS l JOIN [Chemical Data] AS c ON c.[CAS] = l.[CAS] WHERE l.[MCLLCTV] IS NOT NULL)SQL");
    ASSERT_GT(rows.size(), 100);
    for (const QSqlRecord& row : rows) {
        double capped = std::min(row.value(1).toDouble(), 1000.0);
        if (!row.value(2).isNull())
            capped = std::min(capped, row.value(2).toDouble());
        // Within the rounding to two significant digits (which rounds halves either way).
        EXPECT_NEAR(capped, row.value(0).toDouble(), 0.051 * capped) << row.value(1).toDouble();
    }

    const QRegularExpression tc("^Toxicity characteristic level ([0-9.eE+-]+)\u00a0mg/L");
    for (int wmu = 0; wmu < 4; ++wmu) {
        ReportEngine engine;
        QString error;
        ASSERT_TRUE(Final::SetUpTier1Report(engine, {wmu, 0, "Composite Liner", "7"}, &error)) << error.toStdString();
        ASSERT_TRUE(engine.Build()) << engine.LastError().toStdString();
        int checked = 0;
        for (const QString& line : engine.PlainText().split('\n')) {
            const QStringList cells = line.split('\t');
            if (cells.size() != 7 || cells.at(6).contains("Daughter"))
                continue;
            const QRegularExpressionMatch byTc = tc.match(cells.at(6));
            const bool by1k = cells.at(6).contains("1000\u00a0mg/L");
            if (!byTc.hasMatch() && !by1k)
                continue;
            double capped = cells.at(5).toDouble();
            if (byTc.hasMatch())
                capped = std::min(capped, byTc.captured(1).toDouble());
            if (by1k)
                capped = std::min(capped, 1000.0);
            EXPECT_NEAR(roundTwo(capped), cells.at(4).toDouble(), 1e-9 * capped) << wmu << ": " << line.toStdString();
            ++checked;
        }
        EXPECT_GT(checked, 0) << wmu << ": no capped threshold listed";
    }
}

// Only a threshold that a cap lowered is listed: one below the figure without caps rounded to
// two significant digits, as the shipped thresholds are (an exact half to even). Neither a
// threshold that the rounding alone gives (pentachlorophenol's composite-liner HBN for a
// landfill: 29.4 mg/L, 29 mg/L) nor one that only lies above the solubility is listed.
TEST_F(ReportCommand, OnlyThresholdsThatACapLoweredAreListed)
{
    SelectEveryShippedConstituent(folder_);
    const auto rounded = [](double value) {
        std::array<char, 32> text{};
        std::snprintf(text.data(), text.size(), "%.1e", value);
        return std::strtod(text.data(), nullptr);
    };
    const QStringList liners = {"No liner", "Single liner", "Composite liner"};
    // The figure without caps: the standard (the lowest HBN) x the DAF, x 0.85 for a metal.
    const QList<QSqlRecord> rows = Db::Rows(Db::Connection(), R"SQL(
SELECT l.[WMUType], c.[CAS_Str], l.[Liner], l.[MCLLCTV], c.[MCL], l.[MCL_DAF], l.[HBNLCTV],
MIN(COALESCE(c.[C_Ingest_HBN], 1e308), COALESCE(c.[NC_Ingest_HBN], 1e308), COALESCE(c.[C_Inhale_HBN], 1e308),
COALESCE(c.[NC_Inhale_HBN], 1e308)), l.[HBN_DAF], c.[ChemicalType] = 'M'
FROM [LCTV] AS l JOIN [Chemical Data] AS c ON c.[CAS] = l.[CAS])SQL");
    ASSERT_GT(rows.size(), 100);
    std::array<QSet<QString>, 4> lowered;
    for (const QSqlRecord& row : rows) {
        const double metal = row.value(9).toBool() ? 0.85 : 1.0;
        for (const auto& [standard, column] : {std::pair{"MCL", 3}, std::pair{"HBN", 6}}) {
            if (row.value(column).isNull())
                continue;
            const double raw = row.value(column + 1).toDouble() * row.value(column + 2).toDouble() * metal;
            if (row.value(column).toDouble() < rounded(raw))
                lowered.at(row.value(0).toInt()) << QStringList{row.value(1).toString(), liners.value(row.value(2).toInt()), standard}.join('\t');
        }
    }
    for (int wmu = 0; wmu < 4; ++wmu) {
        ReportEngine engine;
        QString error;
        ASSERT_TRUE(Final::SetUpTier1Report(engine, {wmu, 0, "Composite Liner", "7"}, &error)) << error.toStdString();
        ASSERT_TRUE(engine.Build()) << engine.LastError().toStdString();
        QSet<QString> listed;
        for (const QString& line : engine.PlainText().split('\n')) {
            const QStringList cells = line.split('\t');
            if (cells.size() == 7 && liners.contains(cells.at(2)) && (cells.at(3) == "MCL" || cells.at(3) == "HBN"))
                listed << QStringList{cells.at(0), cells.at(2), cells.at(3)}.join('\t');
        }
        ASSERT_FALSE(lowered.at(wmu).isEmpty()) << wmu;
        const QStringList extra = QStringList((listed - lowered.at(wmu)).values());
        const QStringList missing = QStringList((lowered.at(wmu) - listed).values());
        EXPECT_TRUE(extra.isEmpty()) << wmu << ": listed but not lowered: " << extra.join(", ").toStdString();
        EXPECT_TRUE(missing.isEmpty()) << wmu << ": lowered but not listed: " << missing.join(", ").toStdString();
        if (wmu == 0) {
            EXPECT_FALSE(listed.contains("87-86-5\tComposite liner\tHBN"));
        }
    }
}

// Print, printing to a file, offers the report's PDF in the folder and under the name that
// Export offers: where the program's file dialogs start, here the recent analysis's folder.
TEST_F(ReportCommand, PrintToAFileAndExportOfferOneFolder)
{
    ASSERT_TRUE(QDir().mkpath(folder_.File("site")));
    AppSettings::Get().recentFiles[0] = folder_.File("site/Landfill.zlk");
    OpenFinalScreen("Tier 2", 0);
    ClickReport();
    QWidget* preview = Engine("rptLocEval")->PreviewWindow();
    ASSERT_NE(preview, nullptr);
    FileDialog::Testing::QueueFileName(QString());
    preview->findChild<QAction*>("actExport")->trigger();
    const QString exported = FileDialog::Testing::ShownDialogs().last().initialPath;
    EXPECT_EQ(QFileInfo(exported).absolutePath(), QFileInfo(folder_.File("site/x")).absolutePath());

    QString printed = QStringLiteral("no print dialog");
    QTimer::singleShot(0, [&printed] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        const auto* file = dialog->findChild<QLineEdit*>("filename");
        printed = file ? file->text() : QStringLiteral("no file name");
        dialog->reject();
    });
    preview->findChild<QAction*>("actPrint")->trigger();
    EXPECT_EQ(QDir::fromNativeSeparators(printed), exported);
}

TEST_F(ReportCommand, TheExportedPdfHoldsTheFacilityNameAsText)
{
    OpenFinalScreen("Tier 2", 0);
    ClickReport();
    QWidget* preview = Engine("rptLocEval")->PreviewWindow();
    ASSERT_NE(preview, nullptr);
    const QString pdf = folder_.File("report.pdf");
    FileDialog::Testing::QueueFileName(pdf);
    preview->findChild<QAction*>("actExport")->trigger();
    EXPECT_EQ(FileDialog::Testing::ShownDialogs().last().filter, "PDF Files (*.pdf)|*.pdf");

    QProcess pdftotext;
    pdftotext.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    EXPECT_TRUE(text.contains(kFacility)) << text.left(600).toStdString();
    EXPECT_TRUE(text.contains("Tier 2 Evaluation Results"));
    EXPECT_TRUE(text.contains("Single Liner"));
    EXPECT_TRUE(text.contains("Landfill")) << "letters print without ligatures";
    EXPECT_TRUE(text.contains("Page 1 of "));
}

TEST_F(ReportCommand, AReportThatCannotBeBuiltIsReportedAndNotShown)
{
    struct Case {
        const char* name;
        const char* tier;
        int wmu;
        std::function<void()> change;
        const char* reason;
    };
    const auto writeTemplate = [this](const char* name, const QByteArray& text) {
        QFile::remove(folder_.File(QString("Reports/") + name));
        folder_.WriteFile(QString("Reports/") + name, text);
    };
    const Case cases[] = {
        {"include of a device link", "Tier 2", 2,
         [&] {
             QFile::link("/dev/zero", folder_.File("Reports/zero.inc"));
             writeTemplate("WPT2.rpt", "include zero.inc\nreport\nend\n");
         },
         "zero.inc is not a file that can be read"},
        {"template missing", "Tier 2", 0, [this] { QFile::remove(folder_.File("Reports/LFT2.rpt")); }, "cannot be read"},
        {"formula the template lacks", "Tier 2", 1,
         [&] { writeTemplate("SIT2.rpt", "report\nformula Description\nend\n"); }, "has no formula \"Result\""},
        {"subreport the template lacks", "Tier 1", 2,
         [&] {
             QFile file(folder_.File("Reports/wp.rpt"));
             file.open(QIODevice::ReadOnly);
             QByteArray text = file.readAll();
             file.close();
             writeTemplate("wp.rpt", text.replace("subreport WPMCLCL", "subreport WPMCLCL2"));
         },
         "WPMCLCL"},
        {"count query missing", "Tier 1", 0, [] { Db::Exec("DROP VIEW [LF_HBN_CL_C]"); }, "SELECT * from LF_HBN_CL_C"},
        {"count without a row", "Tier 1", 3,
         [] {
             Db::Exec("DROP VIEW [LAU_HBN_NL_C]");
             Db::Exec("CREATE VIEW [LAU_HBN_NL_C] AS SELECT 1 WHERE 0");
         },
         "gives no row"},
        {"count query fails", "Tier 2", 0, [] { Db::Exec("DROP TABLE [Daughter Results]"); }, "cannot be read"},
        {"count Null", "Tier 1", 1,
         [] {
             Db::Exec("DROP VIEW [SI_MCL_NL_C]");
             Db::Exec("CREATE VIEW [SI_MCL_NL_C] AS SELECT NULL");
         },
         "gives no whole number"},
        {"WMU type none", "Tier 1", -1, [] {}, "No WMU type"},
        {"WMU type beyond", "Tier 2", 4, [] {}, "No WMU type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        OpenFinalScreen(c.tier, c.wmu);
        const MessageBox::Testing::Shown box = RefusedReport(QString(c.tier) == "Tier 1" && c.wmu >= 0 && c.wmu <= 3);
        EXPECT_EQ(box.title, "Report");
        EXPECT_TRUE(box.text.startsWith("The report could not be produced.\n"));
        EXPECT_TRUE(box.text.contains(c.reason)) << box.text.toStdString();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        Forms::Unload("frmFinal");
    }
}

// A report that cannot read the analysis database names the file and says why: another program
// is writing it (in both tiers, for the facility name and a count alike), or it is empty. Each
// befalls the file after the final screen has opened on it.
TEST_F(ReportCommand, AnAnalysisDatabaseThatCannotBeReadIsNamedWithItsReason)
{
    const QString path = QDir::toNativeSeparators(Db0());
    const QString writing = "another program is writing " + path + "; once it has finished, the report can be produced.";
    // The program waits 5 s for a writer to finish; the test need not.
    ASSERT_TRUE(Db::Exec("PRAGMA busy_timeout = 100"));
    QSqlDatabase holder = Db::OpenFile(Db0(), "holder");
    enum class Befalls { Locked, LockedBeforeItsSchemaIsRead, Emptied };
    const struct {
        const char* tier;
        Befalls befalls;
        QString reason;
    } cases[] = {
        {"Tier 1", Befalls::Locked, "The facility name cannot be read: " + writing},
        {"Tier 2", Befalls::Locked, "The facility name cannot be read: " + writing},
        {"Tier 2", Befalls::LockedBeforeItsSchemaIsRead, "The facility name cannot be read: " + writing},
        {"Tier 2", Befalls::Emptied, "The facility name cannot be read: " + path + " is empty."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        OpenFinalScreen(c.tier, 0);
        if (c.befalls == Befalls::LockedBeforeItsSchemaIsRead) {
            // Opened again, the program's connection reads the schema with its next statement.
            ASSERT_TRUE(Db::OpenProgramDatabase());
            ASSERT_TRUE(Db::Exec("PRAGMA busy_timeout = 100"));
        }
        const bool locked = c.befalls != Befalls::Emptied;
        if (locked)
            ASSERT_TRUE(Db::Exec(holder, "BEGIN EXCLUSIVE"));
        else
            ASSERT_TRUE(QFile::resize(Db0(), 0));
        EXPECT_EQ(RefusedReport(QString(c.tier) == "Tier 1").text.toStdString(),
                  ("The report could not be produced.\n" + c.reason).toStdString());
        if (locked) {
            // A count read under the lock says the same.
            int count = -1;
            QString error;
            EXPECT_FALSE(Final::ReadCount("select count(*) from LocDChems", &count, &error));
            EXPECT_EQ(error.toStdString(), ("The count \"select count(*) from LocDChems\" cannot be read: " + writing).toStdString());
            Db::Exec(holder, "ROLLBACK");
        }
        Forms::Unload("frmFinal");
    }
    holder = QSqlDatabase();
    Db::CloseFile("holder");
}

// A large analysis on the shipped database: every shipped constituent selected (76), each at
// a leachate concentration of its own from 0.001 to 1000 mg/L so that every minimum liner
// has some, carried into Tier 2 with its properties, sources and daughter products, and
// model results for each liner. In Tier 2 a third of the constituents are judged against
// every standard they have ("All Available") and a third against the user's own, with its data
// source, and half have leachate concentrations typed to the fifteenth digit.
void AnalyseEveryShippedConstituent(TestProgramFolder& folder)
{
    QString sources;
    for (const char* column : {"Solubility_Source", "Log Koc_Source", "Ka_Source", "Kn_Source", "Kb_Source",
                               "DA_Source", "DW_Source", "HLC_Source"})
        sources += QString(", (SELECT r.[Source] FROM [SourceBridge] AS b JOIN [Source_Ref] AS r ON "
                           "r.[Reference Number] = b.[RefNumber] WHERE b.[CAS] = c.[CAS] AND b.[SourceRef] = '%1' "
                           "ORDER BY b.rowid LIMIT 1)")
                       .arg(column);
    folder.ExecuteSql(QString(R"SQL(
INSERT INTO [SelChems] SELECT c.[CAS], c.[CAS_Str], c.[ChemicalName],
CASE c.rowid % 7 WHEN 0 THEN 0.001 WHEN 1 THEN 0.0123 WHEN 2 THEN 0.15 WHEN 3 THEN 1.7 WHEN 4 THEN 23 WHEN 5 THEN 310 ELSE 1000 END
FROM [Chemical Data] AS c ORDER BY c.rowid;
INSERT INTO [LocChems] ([CAS], [ChemicalName], [ChemicalType], [Carcinogen], [MWt_Value], [Solubility_Value],
[Log Koc], [Ka], [Kn], [Kb], [DA], [DW], [HLC], [Solubility_Source], [Log Koc_Source], [Ka_Source], [Kn_Source],
[Kb_Source], [DA_Source], [DW_Source], [HLC_Source], [Leachateconc], [Standard_Name], [Standard_Value])
SELECT c.[CAS], c.[ChemicalName], c.[ChemicalType], c.[Carcinogen], c.[MWt_Value], c.[Solubility_Value],
c.[Log Koc], c.[Ka], c.[Kn], c.[Kb], c.[DA], c.[DW], c.[HLC] %1, s.[Leachateconc],
CASE WHEN c.[MCL] IS NOT NULL THEN 'MCL' ELSE 'HBN - Ingestion, NonCancer' END, COALESCE(c.[MCL], c.[NC_Ingest_HBN], 0.01)
FROM [SelChems] AS s JOIN [Chemical Data] AS c ON c.[CAS] = s.[CASNumber] ORDER BY s.rowid;
INSERT INTO [LocDChems] ([CAS], [ChemicalName], [ChemicalType], [MWt_Value], [Leachateconc], [Standard_Name],
[Standard_Value], [Parent_CAS], [Parent_Name])
SELECT d.[CAS], c.[ChemicalName], c.[ChemicalType], c.[MWt_Value], p.[Leachateconc] * d.[LeachateFactor], 'MCL',
COALESCE(c.[MCL], 0.005), p.[CAS], p.[ChemicalName]
FROM [DChemicals] AS d JOIN [LocChems] AS p ON p.[CAS] = d.[ParentCAS] JOIN [Chemical Data] AS c ON c.[CAS] = d.[CAS]
ORDER BY d.rowid;
WITH l(liner, daf) AS (VALUES (0, 7.31), (1, 412.5), (2, 98765.4))
INSERT INTO [Parent Results] ([CAS], [Liner], [Standard], [result], [Protective], [DAF], [LCTV], [TC_Cap], [1K_Cap],
[Dtr_Cap], [Sol_Cap], [std_value])
SELECT c.[CAS], l.liner, c.[Standard_Name], c.[Leachateconc] / l.daf,
CASE WHEN c.[Leachateconc] / l.daf <= c.[Standard_Value] THEN 'Yes' ELSE 'No' END, l.daf, c.[Standard_Value] * l.daf,
CASE WHEN c.rowid % 5 = 0 THEN 'TRUE' END, CASE WHEN c.rowid % 4 = 0 THEN 'TRUE' END,
CASE WHEN c.rowid % 6 = 0 THEN 'TRUE' END, CASE WHEN c.rowid % 3 = 0 THEN 'TRUE' END, c.[Standard_Value]
FROM [LocChems] AS c CROSS JOIN l ORDER BY l.liner, c.rowid;
WITH l(liner, daf) AS (VALUES (0, 7.31), (1, 412.5), (2, 98765.4))
INSERT INTO [Daughter Results] ([CAS], [Parent_CAS], [Liner], [Standard], [result], [Protective], [DAF], [LCTV],
[TC_Cap], [1K_Cap], [Sol_Cap], [std_value])
SELECT d.[CAS], d.[Parent_CAS], l.liner, d.[Standard_Name], d.[Leachateconc] / l.daf,
CASE WHEN d.[Leachateconc] / l.daf <= d.[Standard_Value] THEN 'Yes' ELSE 'No' END, l.daf, d.[Standard_Value] * l.daf,
NULL, CASE WHEN d.rowid % 2 = 0 THEN 'TRUE' END, NULL, d.[Standard_Value]
FROM [LocDChems] AS d CROSS JOIN l ORDER BY l.liner, d.rowid;
UPDATE [LocChems] SET [Standard_Name] = 'All Available' WHERE rowid % 3 = 0;
UPDATE [LocChems] SET [Standard_Name] = 'User Defined', [Standard_Value] = 0.0123456789, [Exposure_Duration] = 12.5,
[Standard_Justification] = 'Site-specific groundwater assessment HarbourEdgeRiskStudy2021' WHERE rowid % 3 = 1;
UPDATE [LocChems] SET [Leachateconc] = 0.123456789012345 WHERE rowid % 4 = 0;
UPDATE [LocChems] SET [Leachateconc] = 123456.789012345 WHERE rowid % 4 = 1;
UPDATE [LocDChems] SET [Standard_Name] = 'All Available' WHERE rowid % 2 = 0;
)SQL").arg(sources));
}

// Where a box of a laid-out report lies, with what it shows, when not wholly inside the body of
// the page of its top; empty when it is.
QString OutsideItsPage(const Report::Document& document, const QRectF& box, const QString& shown)
{
    const int page = int(std::floor(box.top() / document.Text().pageSize().height()));
    const QRectF body = document.PageBody(page);
    if (box.top() >= body.top() && box.bottom() <= body.bottom())
        return QString();
    return QString("page %1, %2 to %3 of %4: \"%5\"")
        .arg(page + 1)
        .arg(box.top() - body.top())
        .arg(box.bottom() - body.top())
        .arg(body.height())
        .arg(shown);
}

// The lines of a laid-out report that do not lie wholly inside one page's body, with their
// page and text.
QStringList LinesAcrossAPageEdge(const Report::Document& document)
{
    const QTextDocument& text = document.Text();
    QStringList cut;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        const QPointF origin = text.documentLayout()->blockBoundingRect(block).topLeft();
        const QTextLayout* lines = block.layout();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            if (line.textLength() == 0)
                continue;   // an empty line shows nothing that a page's edge could cut
            const QRectF box(origin + line.position(), QSizeF(line.width(), line.height()));
            if (const QString outside = OutsideItsPage(document, box, block.text().mid(line.textStart(), line.textLength()));
                !outside.isEmpty())
                cut << outside;
        }
    }
    return cut;
}

// The table rows of a laid-out report whose text does not lie wholly inside one page's body
// (every line of every cell of the row), with their page and first cell.
QStringList RowsAcrossAPageEdge(const Report::Document& document)
{
    const QTextDocument& text = document.Text();
    const QAbstractTextDocumentLayout* layout = text.documentLayout();
    QStringList split;
    for (QTextFrame* frame : text.rootFrame()->childFrames()) {
        const auto* table = qobject_cast<QTextTable*>(frame);
        if (!table)
            continue;
        for (int r = table->format().headerRowCount(); r < table->rows(); ++r) {
            QRectF row;
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
                    const QTextBlock block = it.currentBlock();
                    const QPointF origin = layout->blockBoundingRect(block).topLeft();
                    for (int i = 0; i < block.layout()->lineCount(); ++i) {
                        const QTextLine line = block.layout()->lineAt(i);
                        row |= QRectF(origin + line.position(), QSizeF(std::max<qreal>(line.width(), 1), line.height()));
                    }
                }
            }
            if (const QString outside = OutsideItsPage(document, row, table->cellAt(r, 0).firstCursorPosition().block().text());
                !outside.isEmpty())
                split << outside;
        }
    }
    return split;
}

// The text bottom of a row of a table: its cells' last lines, with the padding below.
qreal RowBottom(const QTextDocument& text, QTextTable* table, int row)
{
    qreal bottom = 0;
    for (int c = 0; c < table->columns(); ++c) {
        const QTextTableCell cell = table->cellAt(row, c);
        const QTextBlock last = text.findBlock(cell.lastPosition());
        const QRectF box = text.documentLayout()->blockBoundingRect(last);
        if (const int lines = last.layout()->lineCount(); lines > 0) {
            const QTextLine line = last.layout()->lineAt(lines - 1);
            bottom = std::max(bottom, box.top() + line.y() + line.height());
        }
    }
    return bottom + table->format().cellPadding();
}

// The tables of a laid-out report that begin a page although their headings, column titles
// and first row would have fitted what the page before had left: a page break taken too soon,
// which the pages decided before Qt's layout would show if they were measured wrong. (Parts
// that go on with a row or paragraph that runs over pages are not looked at: they go on where
// their next line did not fit.)
QStringList TablesMovedTooSoon(const Report::Document& document)
{
    const QTextDocument& text = document.Text();
    const QAbstractTextDocumentLayout* layout = text.documentLayout();
    const qreal pageHeight = text.pageSize().height();
    QStringList early;
    qreal before = 0;   // the foot of what came last
    for (QTextFrame::iterator it = text.rootFrame()->begin(); !it.atEnd(); ++it) {
        auto* table = qobject_cast<QTextTable*>(it.currentFrame());
        if (!table) {
            if (const QTextBlock block = it.currentBlock(); block.isValid() && block.length() > 1)
                before = layout->blockBoundingRect(block).bottom();
            continue;
        }
        const QRectF box = layout->frameBoundingRect(table);
        const int header = table->format().headerRowCount();
        const bool continues = table->format().cellPadding() == 0
            || (header > 0 && table->cellAt(header - 1, 0).firstCursorPosition().block().text().startsWith("Continued: "));
        if (table->format().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore && !continues
            && header < table->rows()) {
            const int page = int(std::floor(box.top() / pageHeight));
            const qreal needed = RowBottom(text, table, header) - box.top();
            const qreal left = document.PageBody(page - 1).bottom() - before;
            if (needed < left - 2)
                early << QString("page %1: \"%2\" needs %3 of the %4 left on the page before")
                             .arg(page + 1)
                             .arg(table->cellAt(header, 0).firstCursorPosition().block().text())
                             .arg(needed)
                             .arg(left);
        }
        before = box.bottom();
    }
    return early;
}

// The characters of a laid-out report that the font of their text lacks, which print as the
// font's missing-glyph box.
QStringList CharactersNotInTheirFont(const Report::Document& document)
{
    std::map<QString, QRawFont> fonts;
    QSet<QString> missing;
    for (QTextBlock block = document.Text().begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QFont font = it.fragment().charFormat().font();
            auto [at, added] = fonts.try_emplace(font.key());
            if (added)
                at->second = QRawFont::fromFont(font);
            for (const char32_t c : it.fragment().text().toUcs4())
                if (!at->second.supportsCharacter(c))
                    missing << QString("U+%1 in %2").arg(quint32(c), 4, 16, QChar('0')).arg(font.family());
        }
    }
    return missing.values();
}

// Every line and every table row of the real reports of each WMU type and tier (Tier 1 with
// and without the properties and citations), on a large analysis, stands whole on one page:
// paragraphs, headings and table cells alike, before and after tables, and a row that does
// not fit the rest of a page goes whole to the next. No word reaches beyond the text area or
// into the next column, a line that leads into a table is on the page of its first row, and
// every character is in the font that draws it.
TEST(ReportPages, NoLineOrRowOfARealReportCrossesAPageEdge)
{
    TestProgramFolder folder(TestProgramFolder::Database::Built);
    const QDir templates(QStringLiteral(ZELK_SOURCE_DIR "/reports"));
    for (const QString& name : templates.entryList(QDir::Files))
        QFile::copy(templates.filePath(name), folder.File("Reports/" + name));
    AnalyseEveryShippedConstituent(folder);
    struct Case {
        int wmu;
        bool tier1;
        const char* show;
    };
    std::vector<Case> cases;
    for (int wmu = 0; wmu < 4; ++wmu)
        cases.insert(cases.end(), {{wmu, true, "6"}, {wmu, true, "7"}, {wmu, false, ""}});
    int pages = 0;
    QStringList print;
    for (const Case& c : cases) {
        const QString name = QString("WMU type %1, Tier %2 %3").arg(c.wmu).arg(c.tier1 ? 1 : 2).arg(c.show);
        SCOPED_TRACE(name.toStdString());
        ReportEngine engine;
        QString error;
        const Final::ReportInputs inputs{c.wmu, 0, "Composite Liner", c.show};
        ASSERT_TRUE(c.tier1 ? Final::SetUpTier1Report(engine, inputs, &error)
                            : Final::SetUpTier2Report(engine, inputs, &error))
            << error.toStdString();
        std::vector<Report::Block> blocks;
        ASSERT_TRUE(engine.Read(&blocks)) << engine.LastError().toStdString();
        // As it is, and moved down by blank lines, so that what follows its tables falls at
        // other places on the pages (a line after a table that ends a few points above a
        // page's end is the case to catch).
        int moved = 0;
        for (const int shift : {0, 15, 22}) {
            blocks.insert(blocks.begin(), std::size_t(shift - moved), {Report::Block::Kind::Blank, {}, {}});
            moved = shift;
            const std::unique_ptr<Report::Document> document = Report::Layout(engine.WindowTitle(), blocks);
            pages += document->PageCount();
            print += ReportLines::PagePrint(*document, QString("%1, moved by %2 lines").arg(name).arg(shift));
            const QStringList foreign = CharactersNotInTheirFont(*document);
            EXPECT_TRUE(foreign.isEmpty()) << "moved by " << shift << " lines, characters not in their font: "
                                           << foreign.join(", ").toStdString();
            const QStringList cut = LinesAcrossAPageEdge(*document);
            EXPECT_TRUE(cut.isEmpty()) << "moved by " << shift << " lines, " << cut.size() << " lines cut, "
                                       << cut.join("\n").toStdString();
            const QStringList split = RowsAcrossAPageEdge(*document);
            EXPECT_TRUE(split.isEmpty()) << "moved by " << shift << " lines, " << split.size() << " rows split, "
                                         << split.join("\n").toStdString();
            const QStringList early = TablesMovedTooSoon(*document);
            EXPECT_TRUE(early.isEmpty()) << "moved by " << shift << " lines, " << early.size() << " tables moved too soon, "
                                         << early.join("\n").toStdString();
            const QStringList beyond = ReportLines::BeyondTheirRoom(*document);
            EXPECT_TRUE(beyond.isEmpty()) << "moved by " << shift << " lines, " << beyond.size()
                                          << " lines beyond their room, the first " << beyond.mid(0, 10).join("\n").toStdString();
            const QStringList apart = ReportLines::LeadInsApartFromTheirTables(*document, blocks);
            EXPECT_TRUE(apart.isEmpty()) << "moved by " << shift << " lines, " << apart.size()
                                         << " lines apart from the tables they lead into, " << apart.join("\n").toStdString();
        }
    }
    EXPECT_GT(pages, 400);
    LayoutPrint::Write(print);
}

// Every word of the real reports of each WMU type and tier stays in its cell on an analysis whose
// constituent names mix scripts in one word (CJK with digits and Latin letters, Greek, Cyrillic):
// no glyph is drawn over the next column, and in the exported file's text no name runs into the
// text of the next cell.
TEST(ReportPages, NoWordOfARealReportIsDrawnOverAnotherWhateverItsScript)
{
    TestProgramFolder folder(TestProgramFolder::Database::Built);
    const QDir templates(QStringLiteral(ZELK_SOURCE_DIR "/reports"));
    for (const QString& name : templates.entryList(QDir::Files))
        QFile::copy(templates.filePath(name), folder.File("Reports/" + name));
    // The Latin end of each name, which the exported text holds (the font lacks CJK); the long
    // run may break.
    const QStringList ends = {"060x++", "Hexachlorocyclohexane\\(Lindane\\)", "Hexachlorophen", "Pentachlorophenol",
                              "9tetrahydrocannabinolacid"};
    folder.ExecuteSql(QString::fromUtf8(R"SQL(
UPDATE [Chemical Data] SET [ChemicalName] = CASE rowid % 5
WHEN 0 THEN '苯并芘二噁英多氯联苯四氯乙烯三氯甲烷060xxxxxxxxxxxxxxxxxxx' WHEN 1 THEN 'γHexachlorocyclohexane(Lindane)'
WHEN 2 THEN 'ααααααHexachlorophen' WHEN 3 THEN 'жжжжжжPentachlorophenol' ELSE 'Δ9tetrahydrocannabinolacid' END;
)SQL"));
    AnalyseEveryShippedConstituent(folder);
    const QStringList shipped = {ShippedFonts::Sans(), ShippedFonts::Mono()};
    for (int wmu = 0; wmu < 4; ++wmu) {
        for (const bool tier1 : {true, false}) {
            const QString name = QString("WMU type %1, Tier %2").arg(wmu).arg(tier1 ? 1 : 2);
            SCOPED_TRACE(name.toStdString());
            ReportEngine engine;
            QString error;
            const Final::ReportInputs inputs{wmu, 0, "Composite Liner", "6"};
            ASSERT_TRUE(tier1 ? Final::SetUpTier1Report(engine, inputs, &error)
                              : Final::SetUpTier2Report(engine, inputs, &error))
                << error.toStdString();
            std::vector<Report::Block> blocks;
            ASSERT_TRUE(engine.Read(&blocks)) << engine.LastError().toStdString();
            const std::unique_ptr<Report::Document> document = Report::Layout(engine.WindowTitle(), blocks);
            ASSERT_NE(document, nullptr);
            const QStringList glyphs = ReportLines::GlyphsBeyondTheirRoom(*document, shipped);
            EXPECT_TRUE(glyphs.isEmpty()) << glyphs.size() << " glyph runs beyond their room, the first "
                                          << glyphs.mid(0, 10).join("\n").toStdString();
            const QStringList lines = ReportLines::BeyondTheirRoom(*document);
            EXPECT_TRUE(lines.isEmpty()) << lines.size() << " lines beyond their room, the first "
                                         << lines.mid(0, 10).join("\n").toStdString();
            if (wmu == 0) {
                const QString pdf = folder.File(name + ".pdf");
                ASSERT_TRUE(engine.ExportPdf(pdf)) << engine.LastError().toStdString();
                const QString text = PdfText(pdf);
                for (const QString& end : ends) {
                    EXPECT_TRUE(text.contains(QRegularExpression(end))) << end.toStdString();
                    const QRegularExpression flush(end + "\\S");
                    EXPECT_FALSE(text.contains(flush)) << end.toStdString() << " runs into the next cell: "
                                                       << flush.match(text).captured().toStdString();
                }
            }
        }
    }
}

// The shipped citations and, in Tier 2, every constituent of Tier 1's selection with results
// for each liner: the largest reports the shipped data makes.
void MakeALargeAnalysis(TestProgramFolder& folder)
{
    SelectEveryShippedConstituent(folder);
    const QString shipped = TestProgramFolder::ShippedDatabase();
    folder.ExecuteSql(QString(R"SQL(
ATTACH DATABASE '%1' AS shipped;
DELETE FROM [Source_Ref];
DELETE FROM [SourceBridge];
INSERT INTO [Source_Ref] SELECT * FROM shipped.[Source_Ref];
INSERT INTO [SourceBridge] SELECT * FROM shipped.[SourceBridge];
DETACH DATABASE shipped;
DELETE FROM [LocChems];
DELETE FROM [Parent Results];
INSERT INTO [LocChems] ([CAS], [ChemicalName], [ChemicalType], [Leachateconc], [Standard_Name], [Standard_Value])
SELECT [CASNumber], [ChemicalName], 'O', 1, 'MCL', 0.005 FROM [SelChems];
INSERT INTO [Parent Results] ([CAS], [Liner], [Standard], [result], [Protective], [DAF], [LCTV])
SELECT c.[CAS], l.n, 'MCL', 0.01 * (l.n + 1), 'Yes', 10 * (l.n + 1), 0.05 FROM [LocChems] AS c
CROSS JOIN (SELECT 0 AS n UNION ALL SELECT 1 UNION ALL SELECT 2) AS l;
)SQL").arg(QString(shipped).replace("'", "''")));
}

// Every template calls only what a report may, and its report is produced within its bounds on
// the largest analysis.
TEST_F(ReportCommand, TheReportsOfEveryWmuTypeAreProducedForALargeAnalysis)
{
    MakeALargeAnalysis(folder_);
    for (int wmu = 0; wmu < 4; ++wmu) {
        for (const bool tier1 : {true, false}) {
            SCOPED_TRACE(QString("WMU type %1, %2").arg(wmu).arg(tier1 ? "Tier 1" : "Tier 2").toStdString());
            ReportEngine engine;
            QString error;
            const Final::ReportInputs inputs{wmu, 0, "Single Liner", "6"};
            ASSERT_TRUE(tier1 ? Final::SetUpTier1Report(engine, inputs, &error) : Final::SetUpTier2Report(engine, inputs, &error))
                << error.toStdString();
            ASSERT_TRUE(engine.Build()) << engine.LastError().toStdString();
            EXPECT_GT(engine.PageCount(), 5);
        }
    }
}

// Citations come from the constituent database, which users add to: eleven of 99,990 line
// breaks each make more paragraphs than a report may print, and the report says so at once.
TEST_F(ReportCommand, CitationsOfManyLineBreaksEndTheReportSoon)
{
    MakeALargeAnalysis(folder_);
    folder_.ExecuteSql("UPDATE [Source_Ref] SET [Full Source] = replace(hex(zeroblob(99990)), '00', char(10));");
    OpenFinalScreen("Tier 1", 0);
    MessageBox::Testing::QueueAnswer(MessageBox::Answer::Yes);
    MessageBox::Testing::QueueAnswer(MessageBox::Answer::Ok);
    QElapsedTimer timer;
    timer.start();
    ClickReport();
    EXPECT_LT(timer.elapsed(), 8000) << "within a second or two, on a busy machine too";
    const auto& shown = MessageBox::Testing::ShownBoxes();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last().text.toStdString(), "The report could not be produced.\n"
                                               "The report prints more than 100000 paragraphs and table cells.");
    EXPECT_TRUE(Previews().isEmpty());
}

TEST_F(ReportCommand, AFailedExportIsReported)
{
    OpenFinalScreen("Tier 2", 0);
    ClickReport();
    QWidget* preview = Engine("rptLocEval")->PreviewWindow();
    ASSERT_NE(preview, nullptr);
    FileDialog::Testing::QueueFileName(folder_.File("no such folder/report.pdf"));
    MessageBox::Testing::QueueAnswer(MessageBox::Answer::Ok);
    preview->findChild<QAction*>("actExport")->trigger();
    ASSERT_EQ(MessageBox::Testing::ShownBoxes().size(), 1);
    EXPECT_EQ(MessageBox::Testing::ShownBoxes().at(0).title, "Report");
    EXPECT_TRUE(MessageBox::Testing::ShownBoxes().at(0).text.startsWith("The report could not be produced.\n"));
}

} // namespace
