#include "fit/TextFit.h"

#include "core/AnalysisState.h"
#include "core/Display.h"
#include "core/Database.h"
#include "core/ProgramFolder.h"
#include "core/RunInputs.h"
#include "core/TextFile.h"
#include "platform/DisplayWindows.h"
#include "platform/Forms.h"
#include "platform/TabStrip.h"
#include "platform/Twips.h"
#include "support/LayoutPrint.h"
#include "support/MainWindowFixture.h"
#include "support/TestProgramFolder.h"
#include "tier2_runs/RunList.h"
#include "tier2_runs/RunsFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QMdiArea>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A Tier 1 and a Tier 2 landfill analysis over the shipped database, with the longest
// constituent names of the shipped list, daughter products, every kind of standard and
// site values and sources of realistic length.
const char* kAnalysis = R"SQL(
UPDATE [Facility] SET [Value] = 'Northern Regional Industrial Landfill, Cell 4B';
DELETE FROM [SelChems];
INSERT INTO [SelChems] SELECT [CAS], [CAS_Str], [ChemicalName], 85 FROM [Chemical Data]
  WHERE [CAS] IN (117817, 156605, 127184, 79345, 1634044, 7440382);
DELETE FROM [LocChems];
DELETE FROM [LocDChems];
INSERT INTO [LocChems] ([CAS], [ChemicalName], [ChemicalType], [Carcinogen], [MWt_Value], [Solubility_Value],
  [Log Koc], [Ka], [Kn], [Kb], [DA], [DW], [HLC], [Leachateconc], [Standard_Name], [Standard_Value])
  SELECT [CAS], [ChemicalName], [ChemicalType], [Carcinogen], [MWt_Value], [Solubility_Value], [Log Koc], [Ka], [Kn],
    [Kb], [DA], [DW], [HLC], 85,
    CASE [CAS] WHEN 79345 THEN 'All Available' WHEN 117817 THEN 'HBN - Ingestion, NonCancer'
      WHEN 1634044 THEN 'User Defined' ELSE 'MCL' END,
    CASE [CAS] WHEN 79345 THEN NULL WHEN 117817 THEN [NC_Ingest_HBN] WHEN 1634044 THEN 0.02 ELSE [MCL] END
  FROM [Chemical Data] WHERE [CAS] IN (117817, 127184, 79345, 1634044, 7440382);
UPDATE [LocChems] SET [Kd] = 1250.5, [Kd_Justification] = 'Site-specific batch sorption tests, 2003'
  WHERE [CAS] = 117817;
UPDATE [LocChems] SET [Standard_Justification] = 'State ground-water quality standard', [Exposure_Duration] = 30
  WHERE [CAS] = 1634044;
INSERT INTO [LocDChems] ([CAS], [ChemicalName], [ChemicalType], [Carcinogen], [MWt_Value], [Solubility_Value],
  [Log Koc], [Ka], [Kn], [Kb], [DA], [DW], [HLC], [Leachateconc], [Standard_Name], [Standard_Value], [Parent_CAS])
  SELECT c.[CAS], c.[ChemicalName], c.[ChemicalType], c.[Carcinogen], c.[MWt_Value], c.[Solubility_Value],
    c.[Log Koc], c.[Ka], c.[Kn], c.[Kb], c.[DA], c.[DW], c.[HLC], 85 * d.[LeachateFactor],
    CASE WHEN c.[MCL] IS NULL THEN 'HBN - Ingestion, NonCancer' ELSE 'MCL' END,
    CASE WHEN c.[MCL] IS NULL THEN c.[NC_Ingest_HBN] ELSE c.[MCL] END, d.[ParentCAS]
  FROM [DChemicals] d JOIN [Chemical Data] c ON c.[CAS] = d.[CAS] WHERE d.[ParentCAS] IN (127184, 79345);
UPDATE [LocationParameters] SET [ent_value] = CASE [ID] WHEN 8 THEN 20000 WHEN 9 THEN 5.5 WHEN 13 THEN 1.25
  WHEN 10 THEN 0.75 WHEN 11 THEN 0.2 WHEN 2 THEN 50 WHEN 12 THEN 360 ELSE 150 END,
  [Justification] = 'Permit application and site survey, March 2004';
UPDATE [Subsurface Parameters] SET [ent_value] = [Value], [Justification] = 'Regional hydrogeologic survey, 2003';
UPDATE [Infiltration Controls] SET [Soil_Type] = 2, [Soil_Type_Text] = 'SANDY LOAM', [Climate_Center] = 1,
  [Aquifer_Selection] = 4;
DELETE FROM [CalInfRate];
INSERT INTO [CalInfRate] VALUES ('0.323', '0.042', '1.5E-04');
DELETE FROM [CalRchgRate];
INSERT INTO [CalRchgRate] VALUES ('0.0254');
DELETE FROM [Parent Results];
DELETE FROM [Daughter Results];
)SQL";

// The empty band a page may leave at its bottom edge or beside its window in the workspace.
constexpr int kBand = 10;

struct Workspace {
    const char* name;
    QSize mainWindow;
};

// The main window maximised on the two screens, less the window manager's title bar.
const Workspace kWorkspaces[] = {{"1366x768", QSize(1366, 740)}, {"1024x600", QSize(1024, 572)}};

// Every window in the order a user meets it, so each finds what the ones before it stored; a
// page of a landfill's is opened for another WMU type too where that type's code follows an "@".
const char* const kForms[] = {
    "frmSplash", "frmIntro1", "frmIntro2", "frmIntro3", "frmIntro4", "frmIntro5", "frmNewOptions", "frmOpen",
    "frmNEWMUType", "frmNEChemList", "frmNEConc", "frmNEOutSum", "frmNEOutDetails", "frmFinal",
    "frmLAEWMUType", "frmLAEWMUParams", "frmLAEWMUParams@SI", "frmLAEWMUParams@WP", "frmLAEWMUParams@LAU",
    "frmLAESubParams", "frmLAEInfiltLF", "frmLAEInfiltWP", "frmLAEInfiltUD",
    "frmCities2", "frmLAEChemList", "frmValidateConstituent", "frmNewChem2", "frmSelSource", "frmLAEChemProps",
    "frmLAEToxStds3", "frmLAEInSum", "frmLAERunManager", "frmLAEOutSum", "frmLAEOutDetails", "frmFinal@Tier 2",
    "Chemicals", "frmDefWin", "TechSup", "frmAbout",
};

class PageFit : public MainWindowFixture {
protected:
    void SetUp() override
    {
        folder_ = std::make_unique<TestProgramFolder>(TestProgramFolder::Database::Built);
        folder_->ExecuteSql(QString::fromUtf8(kAnalysis));
    }

    void TearDown() override
    {
        CloseMainWindow();
        folder_.reset();
    }

    // The state the pages before a page leave behind.
    static void PrepareState(const QString& form)
    {
        AnalysisState& state = AnalysisState::Get();
        const bool tier2 = form.startsWith(QLatin1String("frmLAE")) || form.contains(QLatin1String("Tier 2")) ||
                           form == QLatin1String("frmCities2") || form.startsWith(QLatin1String("frmNew")) ||
                           form == QLatin1String("frmValidateConstituent") || form == QLatin1String("frmSelSource");
        state.currentTier = tier2 ? QStringLiteral("Tier 2") : QStringLiteral("Tier 1");
        const QStringList wmuCodes = {QStringLiteral("LF"), QStringLiteral("SI"), QStringLiteral("WP"),
                                      QStringLiteral("LAU")};
        state.wmuTypeIndex = std::max<int>(wmuCodes.indexOf(form.section(QLatin1Char('@'), 1)), 0);
        state.wmuTypeCode = wmuCodes.at(state.wmuTypeIndex);
        state.aquiferIndex = 3;
        state.soilType = 2;
        state.soilTypeName = QStringLiteral("SANDY LOAM");
        state.climateCenterId = 1;
        state.climateCenterName = QStringLiteral("Birmingham, AL");
        state.metalSelected = true;
        state.infiltrationMode = form == QLatin1String("frmLAEInfiltUD") ? 1 : 0;
        if (form == QLatin1String("frmLAERunManager"))
            WriteModelResults();
        if (form == QLatin1String("frmFinal"))
            state.returnFormName = QStringLiteral("frmNEOutSum");
        if (form == QLatin1String("frmFinal@Tier 2"))
            state.returnFormName = QStringLiteral("frmLAEOutSum");
    }

    // Results of earlier runs in the run folder: no liner and the single liner protect
    // against nothing, the composite liner keeps every constituent from the well.
    static void WriteModelResults()
    {
        ASSERT_TRUE(Analysis::SnapshotRunInputs());
        const RunList::RunSetup setup = RunList::RunSetup::For(AnalysisState::Get());
        const double results[] = {1.0, 0.01, 0.0};
        const auto constituents = RunList::LoadConstituents();
        ASSERT_TRUE(constituents.value.has_value()) << constituents.error.toStdString();
        for (const RunList::Constituent& c : *constituents.value) {
            for (int liner = 0; liner < setup.linerCount; ++liner) {
                const double r = results[liner];
                ASSERT_TRUE(TextFile::WriteLines(ProgramFolder::RunFolder() + QLatin1Char('/') +
                                                     RunList::ResultFileName(c, setup, liner),
                                                 RunsFixture::SatLines(r, r, r, r)));
            }
        }
    }

    // The pages of a tier open where the tier's first page left them: centred at the main
    // window's size divided by 1.4.
    void StoreFirstPageLayout()
    {
        const QSize workspace = main_->findChild<QMdiArea*>()->viewport()->size();
        WindowLayout& layout = WindowLayout::Get();
        for (const int e : {1, 2}) {
            layout.formWidth[e] = static_cast<int>(Twips::FromPixels(main_->width()) / 1.4);
            layout.formHeight[e] = static_cast<int>(Twips::FromPixels(main_->height()) / 1.4);
            layout.formLeft[e] = Twips::FromPixels(workspace.width()) / 2 - layout.formWidth[e] / 2;
            layout.formTop[e] = Twips::FromPixels(workspace.height()) / 2 - layout.formHeight[e] / 2;
        }
    }

    // What a user does first on a window that shows nothing before a choice.
    static void ChooseSomething(ChildForm* window)
    {
        if (window->FormName() == QLatin1String("Chemicals")) {
            auto* names = window->findChild<QComboBox*>(QStringLiteral("ChemNameList"));
            names->setCurrentIndex(names->findText(QStringLiteral("Bis(2-ethylhexyl) phthalate")));
        } else if (window->FormName() == QLatin1String("frmDefWin")) {
            zelk::Display::ShowDefinition(5);
        }
        QApplication::processEvents();
    }

    static ChildForm* Open(const QString& form)
    {
        const QString name = form.section(QLatin1Char('@'), 0, 0);
        ChildForm* window = nullptr;
        if (name == QLatin1String("frmOpen") || name == QLatin1String("frmCities2") ||
            name == QLatin1String("frmAbout")) {
            // A modal window waits in its own event loop; shown without modality it can be read.
            window = Forms::Load(name);
            if (window)
                window->show();
        } else {
            window = Forms::Show(name);
        }
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        if (window)
            ChooseSomething(window);
        return window;
    }

    // What a wizard page leaves empty: a band under its lowest control (the buttons sit at
    // its bottom edge), and a facility grid that scrolls while the workspace has room for all
    // of its rows (a dozen fields, filled in one after the other).
    QStringList EmptySpace(ChildForm* window) const
    {
        QStringList empty;
        if (!window->inherits("WizardPage"))
            return empty;
        int lowest = 0;
        for (const QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisible() && !child->isWindow())
                lowest = std::max(lowest, child->geometry().bottom() + 1);
        if (window->height() - lowest > kBand)
            empty << QStringLiteral("%1 leaves %2 px empty under its lowest control")
                         .arg(window->objectName())
                         .arg(window->height() - lowest);
        const QWidget* frame = window->parentWidget() ? window->parentWidget() : window;
        const int room = main_->findChild<QMdiArea*>()->viewport()->height() - frame->height();
        for (const QTableView* grid : window->findChildren<QTableView*>(QStringLiteral("FacInfoGrid"))) {
            const int rows = grid->model()->rowCount();
            if (grid->isVisible() && rows > 0 && grid->rowViewportPosition(rows - 1) + grid->rowHeight(rows - 1) >
                                                     grid->viewport()->height() && room > kBand)
                empty << QStringLiteral("%1/FacInfoGrid scrolls while the workspace has %2 px free")
                             .arg(window->objectName())
                             .arg(room);
        }
        return empty;
    }

    // The texts a window cuts on each of its view tabs; step tabs lead to other pages and
    // are left alone (their pages are empty). Where each thing stands on each tab goes into print.
    static QStringList CutOnEveryTab(ChildForm* window, const QString& label, QStringList& print)
    {
        QStringList cut = CutTexts(window);
        print += LayoutPrint::OfWindow(window, label);
        for (TabStrip* strip : window->findChildren<TabStrip*>()) {
            const int own = strip->CurrentTab();
            for (int tab = 0; tab < strip->count(); ++tab) {
                if (tab == own || !strip->TabEnabled(tab) || strip->TabPage(tab)->children().isEmpty())
                    continue;
                strip->SetCurrentTab(tab);
                QApplication::processEvents();
                cut += CutTexts(window);
                print += LayoutPrint::OfWindow(window, label + QStringLiteral(" tab %1").arg(tab));
            }
        }
        cut.removeDuplicates();
        return cut;
    }

    std::unique_ptr<TestProgramFolder> folder_;
};

TEST_F(PageFit, EveryTextIsWholeAtBothWorkspaceSizes)
{
    QStringList cut;
    QStringList print;
    for (const Workspace& workspace : kWorkspaces) {
        OpenMainWindow();
        main_->resize(workspace.mainWindow);
        QApplication::processEvents();
        StoreFirstPageLayout();
        for (const char* form : kForms) {
            const QString name = QString::fromLatin1(form);
            PrepareState(name);
            ChildForm* window = Open(name);
            if (!window) {
                ADD_FAILURE() << form << " did not open";
                continue;
            }
            const QString label = QString::fromLatin1(workspace.name) + QLatin1Char(' ') + name;
            for (const QString& text : CutOnEveryTab(window, label, print) + EmptySpace(window))
                cut << QString::fromLatin1(workspace.name) + QLatin1Char(' ') + text;
            // Pictures of every page for a look by eye: ZELK_SHOTS names the folder.
            if (!qEnvironmentVariableIsEmpty("ZELK_SHOTS")) {
                QWidget* shown = window->isWindow() ? static_cast<QWidget*>(window) : main_.get();
                shown->grab().save(qEnvironmentVariable("ZELK_SHOTS") + QStringLiteral("/fit-%1-%2.png")
                                                                          .arg(QLatin1String(workspace.name), name));
            }
            const QString formName = window->FormName();
            if (Forms::Find(formName) == window)
                window->Unload();
            Settle();
            StoreFirstPageLayout();
        }
        CloseMainWindow();
    }
    EXPECT_TRUE(cut.isEmpty()) << cut.size() << " texts cut:\n" << cut.join(QLatin1Char('\n')).toStdString();
    LayoutPrint::Write(print);
}

} // namespace

namespace {

// The cells of rows and columns as a spreadsheet pastes them: a line of titles, then a
// line a row, tab-separated.
QString Pasted(const QTableView* grid, int titleRows, const QList<int>& rows, const QList<int>& cols)
{
    const QAbstractItemModel* model = grid->model();
    QStringList lines;
    QStringList titles;
    for (const int col : cols)
        titles << (titleRows == 0 ? model->headerData(col, Qt::Horizontal).toString()
                                  : model->index(0, col).data().toString())
                      .simplified();
    lines << titles.join(QLatin1Char('\t'));
    for (const int row : rows) {
        QStringList cells;
        for (const int col : cols)
            cells << model->index(row, col).data().toString().simplified();
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Every grid that shows results or a read-only table, on every page, lets a range of
// cells be selected and copies it with Ctrl+C under the columns' titles.
TEST_F(PageFit, EveryReadOnlyGridCopiesARangeUnderItsTitles)
{
    OpenMainWindow();
    main_->resize(kWorkspaces[0].mainWindow);
    QApplication::processEvents();
    StoreFirstPageLayout();
    QStringList copied;
    for (const char* form : kForms) {
        const QString name = QString::fromLatin1(form);
        PrepareState(name);
        ChildForm* window = Open(name);
        ASSERT_NE(window, nullptr) << form;
        for (QTableView* grid : window->findChildren<QTableView*>()) {
            if (grid->editTriggers() != QAbstractItemView::NoEditTriggers || qobject_cast<QComboBox*>(grid->parent()))
                continue;
            const QString where = name + QLatin1Char('/') + grid->objectName();
            EXPECT_EQ(grid->selectionMode(), QAbstractItemView::ExtendedSelection) << where.toStdString();
            // A grid without captions shows its titles in its first row.
            const int titleRows = grid->horizontalHeader()->isHidden() ? 1 : 0;
            QList<int> rows;
            for (int row = titleRows; row < grid->model()->rowCount() && rows.size() < 2; ++row)
                if (!grid->isRowHidden(row))
                    rows << row;
            QList<int> cols;
            for (int col = 0; col < grid->model()->columnCount() && cols.size() < 2; ++col)
                if (!grid->isColumnHidden(col))
                    cols << col;
            if (rows.size() < 2 || cols.size() < 2)
                continue;
            const QAbstractItemModel* model = grid->model();
            grid->selectionModel()->select(QItemSelection(model->index(rows.first(), cols.first()),
                                                          model->index(rows.last(), cols.last())),
                                           QItemSelectionModel::ClearAndSelect);
            QApplication::clipboard()->clear();
            QTest::keySequence(grid, QKeySequence::Copy);
            EXPECT_EQ(QApplication::clipboard()->text(), Pasted(grid, titleRows, rows, cols)) << where.toStdString();
            copied << where;
        }
        if (Forms::Find(window->FormName()) == window)
            window->Unload();
        Settle();
        StoreFirstPageLayout();
    }
    CloseMainWindow();
    // The pages that show results and read-only tables were all there to copy from.
    for (const char* grid : {"frmNEOutSum/MCLGrid", "frmNEOutDetails/HBNGrid(0)", "frmLAEToxStds3/StdGrid",
                             "frmLAEInSum/ParentGrid", "frmLAERunManager/VaskRunGrid", "frmLAEOutSum/SummaryGrid",
                             "frmLAEOutDetails/ResultsGrid(2)", "Chemicals/PhysicalPropsGrid"})
        EXPECT_TRUE(copied.contains(QString::fromLatin1(grid))) << grid << " not among " << copied.join(", ").toStdString();
}

} // namespace
