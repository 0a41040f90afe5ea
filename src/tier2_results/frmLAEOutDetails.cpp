/*
 * Shows the detailed Tier 2 results in three grids, one per liner tab, and walks the user across
 * the tabs before moving on to the recommendation page. The constructor builds the tab strip, the
 * grids and the buttons. FormLoad decides which tabs are usable from AnalysisState, then fills
 * grid i from row list i of Tier2Results::BuildDetailRows. Each grid's RowLoaded signal sends
 * every loaded row to StyleRow, which colours its Protective? cell. Next and Previous move between
 * tabs and leave the page at either end; Next decides which of the two it does from the Next
 * button's caption.
 */
#include "tier2_results/frmLAEOutDetails.h"

#include "core/AnalysisState.h"
#include "platform/BusyPointer.h"
#include "platform/DataGrid.h"
#include "platform/GridFit.h"
#include "platform/TabStrip.h"
#include "platform/Twips.h"
#include "platform/PageKit.h"
#include "tier2_results/Tier2Results.h"

#include <QHeaderView>
#include <QPushButton>

ZELK_REGISTER_FORM(frmLAEOutDetails)

namespace {

const QString kRecommendation = QStringLiteral("&Recommendation >>");
const QString kNext = QStringLiteral("&Next >>");
const QString kYes = QStringLiteral("Yes");
const QString kNo = QStringLiteral("No");
// Index of "Protective?", the ninth of the columns MakeGrid sets.
constexpr int kProtectiveColumn = 8;
// Index of the composite liner tab; TabChanged gives the Next button its recommendation caption on
// this tab.
constexpr int kLastTab = 2;

const QStringList& TabCaptions()
{
    static const QStringList captions{QStringLiteral("Results - No Liner (26)"),
                                      QStringLiteral("Results - Single Liner (27)"),
                                      QStringLiteral("Results - Composite Liner (28)")};
    return captions;
}

// Columns 0, 1 and 5 (CAS, Constituent Name, Toxicity Standard) align left, the Protective? column
// is centred, and the numeric columns align right.
Qt::Alignment ColumnAlignment(int col)
{
    switch (col) {
    case 0:
    case 1:
    case 5: return Qt::AlignLeft | Qt::AlignVCenter;
    case 8: return Qt::AlignCenter;
    default: return Qt::AlignRight | Qt::AlignVCenter;
    }
}

} // namespace

frmLAEOutDetails::frmLAEOutDetails() : WizardPage(QStringLiteral("frmLAEOutDetails"), Placement::FollowPage)
{
    SetCaption(QStringLiteral("Tier 2 Output (Details)"));
    SetHelpContextId(117);

    SSTab1 = new TabStrip(this);
    for (const QString& caption : TabCaptions())
        SSTab1->AddTab(caption);
    // MakeGrid parents each grid on its tab page and reads that tab's caption, so the tab strip
    // must be built before this loop.
    for (int i = 0; i < 3; ++i)
        ResultsGrid[i] = MakeGrid(i);

    BackButton = PageKit::MakeButton(this, QStringLiteral("BackButton"), QStringLiteral("<< &Previous"));
    DetailsButton = PageKit::MakeButton(this, QStringLiteral("DetailsButton"), QStringLiteral("&Summary Results"));
    NextButton = PageKit::MakeButton(this, QStringLiteral("NextButton"), kNext);
    connect(BackButton, &QPushButton::clicked, this, &frmLAEOutDetails::Previous);
    connect(NextButton, &QPushButton::clicked, this, &frmLAEOutDetails::Next);
    connect(DetailsButton, &QPushButton::clicked, this, [this] { NavigateTo(QStringLiteral("frmLAEOutSum")); });
    connect(SSTab1, &TabStrip::TabClicked, this, &frmLAEOutDetails::TabChanged);
    // A resize of any tab page lays out all three grids again.
    for (const int tab : {0, 1, 2})
        PageKit::RelayoutOnResize(SSTab1->TabPage(tab), [this] { LayoutControls(); });
}

frmLAEOutDetails::~frmLAEOutDetails()
{
    // Keeps TabClicked from reaching TabChanged while the page is being destroyed.
    SSTab1->blockSignals(true);
}

DataGrid* frmLAEOutDetails::MakeGrid(int tab)
{
    auto* grid = new DataGrid(SSTab1->TabPage(tab));
    grid->setObjectName(QStringLiteral("ResultsGrid(%1)").arg(tab));
    grid->setAccessibleName(SSTab1->TabCaption(tab));
    grid->SetColumns({QStringLiteral("CAS"), QStringLiteral("Constituent Name"),
                      QStringLiteral("Leachate Concentration (mg/L)"), QStringLiteral("DAF"),
                      QStringLiteral("LCTV (mg/L)"), QStringLiteral("Toxicity Standard"),
                      QStringLiteral("Reference Groundwater Concentration (mg/L)"),
                      QStringLiteral("90th Percentile Exposure Level (mg/L)"), QStringLiteral("Protective?")});
    PageKit::MakeReadOnly(grid);
    for (int col = 0; col < grid->Cols(); ++col)
        grid->SetColumnAlignment(col, ColumnAlignment(col));
    // Lets the long column titles wrap onto several header lines.
    grid->horizontalHeader()->setDefaultAlignment(Qt::Alignment::fromInt(Qt::AlignCenter | Qt::TextWordWrap));
    GridFit::Attach(grid);
    const QColor base = grid->palette().color(QPalette::Base);
    // The style sets are named kYes and kNo, and StyleRow picks one of them by that name.
    grid->AddStyleSet(kYes, QColor(0, 128, 0), base);
    grid->AddStyleSet(kNo, QColor(255, 0, 0), base);
    // The lambda captures this grid, so each handler styles rows in its own grid.
    connect(grid, &DataGrid::RowLoaded, this, [this, grid](int row) { StyleRow(grid, row); });
    return grid;
}

void frmLAEOutDetails::StyleRow(DataGrid* grid, int row)
{
    const QString verdict = grid->CellText(row, kProtectiveColumn);
    // A row with no verdict keeps the plain style.
    if (verdict.isEmpty())
        return;
    // Tier2Results' "see no liner" and "see single liner" markers colour green like "Yes". Any
    // other non-empty text colours red.
    const bool protective =
        verdict == kYes || verdict == Tier2Results::kSeeNoLiner || verdict == Tier2Results::kSeeSingleLiner;
    grid->SetCellStyle(row, kProtectiveColumn, protective ? kYes : kNo);
}

void frmLAEOutDetails::FormLoad()
{
    BusyPointer busy;
    ApplyLayout();
    const AnalysisState& state = AnalysisState::Get();
    // In infiltration mode 1, only tab 0 is used. It is renamed for the user-defined liner, tabs 1
    // and 2 are disabled with blank captions, and Next goes straight to the recommendation.
    if (state.infiltrationMode == 1) {
        SSTab1->SetTabCaption(0, QStringLiteral("Results - User-Defined Liner (28)"));
        ResultsGrid[0]->setAccessibleName(SSTab1->TabCaption(0));
        for (const int tab : {1, 2}) {
            SSTab1->SetTabEnabled(tab, false);
            SSTab1->SetTabCaption(tab, QString());
        }
        NextButton->setText(kRecommendation);
    } else {
        // The liner tabs are usable only when wmuTypeIndex is 2 or less. Otherwise only tab 0 is
        // usable, so Next leads to the recommendation from there.
        const bool liners = state.wmuTypeIndex <= 2;
        SSTab1->SetTabEnabled(1, liners);
        SSTab1->SetTabEnabled(2, liners);
        NextButton->setText(liners ? kNext : kRecommendation);
    }

    // Row list i goes to grid i. AddItems takes one tab-delimited string per row, so each row's
    // cells are joined with tabs.
    const Tier2Results::DetailGrids grids = Tier2Results::BuildDetailRows(Tier2Results::ReadAnalysisResults());
    for (int i = 0; i < 3; ++i) {
        QStringList rows;
        rows.reserve(grids.rows[i].size());
        for (const QStringList& cells : grids.rows[i])
            rows.append(cells.join(QLatin1Char('\t')));
        ResultsGrid[i]->AddItems(rows);
        // The first cell is selected only when the grid has rows.
        if (ResultsGrid[i]->Rows() > 0)
            ResultsGrid[i]->setCurrentCell(0, 0);
    }
    LayoutControls();
}

void frmLAEOutDetails::TabChanged()
{
    // The caption also serves as state: Next compares against it to choose between advancing a tab
    // and leaving the page.
    NextButton->setText(SSTab1->CurrentTab() == kLastTab ? kRecommendation : kNext);
    LayoutControls();
}

void frmLAEOutDetails::Next()
{
    // Example: with the liner tabs usable and tab 0 current, the caption is "&Next >>", so a click
    // moves to tab 1.
    if (NextButton->text() != kRecommendation) {
        SSTab1->SetCurrentTab(SSTab1->CurrentTab() + 1);
        return;
    }
    // Records this page as returnFormName before leaving for frmFinal.
    AnalysisState::Get().returnFormName = QStringLiteral("frmLAEOutDetails");
    NavigateTo(QStringLiteral("frmFinal"));
}

void frmLAEOutDetails::Previous()
{
    // On the first tab, Previous leaves for the summary page instead of moving back a tab.
    if (SSTab1->CurrentTab() == 0) {
        NavigateTo(QStringLiteral("frmLAEOutSum"));
        return;
    }
    SSTab1->SetCurrentTab(SSTab1->CurrentTab() - 1);
}

void frmLAEOutDetails::LayoutControls()
{
    PageKit::PlaceStripAndButtons(this, SSTab1, BackButton, NextButton, DetailsButton);
    // Each grid sits 60 twips inside its tab page. The max with 1 keeps its size positive when the
    // page is smaller than two margins.
    const int margin = Twips::ToPixels(60);
    for (int i = 0; i < 3; ++i) {
        const QWidget* page = SSTab1->TabPage(i);
        ResultsGrid[i]->setGeometry(margin, margin, std::max(page->width() - 2 * margin, 1),
                                    std::max(page->height() - 2 * margin, 1));
    }
}
