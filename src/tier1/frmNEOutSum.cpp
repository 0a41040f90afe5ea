/*
 * Runs the Tier 1 evaluation at each load and shows the per-constituent minimum liner
 * recommendations on an MCL tab and an HBN tab. BuildTab creates each tab's grid, red note, lead
 * label and bold result label and returns them as a StandardTab. FormLoad fills both grids, lets
 * ShowResult set the overall result text, colour and note, then copies both result texts into
 * AnalysisState for the final page. Next and Previous walk the two tabs and then leave for
 * frmFinal or back to frmNEConc.
 */
#include "tier1/frmNEOutSum.h"

#include "core/AnalysisState.h"
#include "platform/BusyPointer.h"
#include "platform/DataGrid.h"
#include "platform/GridFit.h"
#include "platform/MessageBox.h"
#include "platform/PageKit.h"
#include "platform/TabStrip.h"
#include "platform/Twips.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

ZELK_REGISTER_FORM(frmNEOutSum)

namespace {

const QString kNote = QStringLiteral(
    "*Consider pollution prevention, treatment, and more protective liner designs as well as consultation with "
    "regulators, the public, and industry to ensure that wastes are protectively managed.");
const QString kProtective = QStringLiteral("Protective");
const QString kNotProtective = QStringLiteral("Not Protective");
// Index of the "Minimum Liner Recommendation" column.
constexpr int kResultColumn = 2;

// QLabel draws its text in the WindowText role, so only that colour changes.
void SetTextColour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// The result cell's style follows its text.
void StyleRow(DataGrid* grid, int row)
{
    const QString text = grid->CellText(row, kResultColumn);
    // Only exact texts are styled: the three plain liner names get the green protective style, the
    // two starred "Not Protective*" texts the red one, and any other text keeps the default.
    if (text == QLatin1String("No Liner") || text == QLatin1String("Single Liner") ||
        text == QLatin1String("Composite Liner"))
        grid->SetCellStyle(row, kResultColumn, kProtective);
    else if (text == QLatin1String("Composite Liner Not Protective*") ||
             text == QLatin1String("No-Liner Not Protective*"))
        grid->SetCellStyle(row, kResultColumn, kNotProtective);
}

} // namespace

frmNEOutSum::frmNEOutSum() : WizardPage(QStringLiteral("frmNEOutSum"), Placement::FollowPage)
{
    SetCaption(QStringLiteral("Tier 1 Output (Summary)"));
    SetHelpContextId(90);

    SSTab1 = new TabStrip(this);
    SSTab1->AddTab(QStringLiteral("MCL Summary (9)"));
    SSTab1->AddTab(QStringLiteral("HBN Summary (10)"));
    // Tab 0 gets MCLGrid, lblMCLNotProtective, Label1 and lblMCL; tab 1 the HBN equivalents.
    mcl_ = BuildTab(0, QStringLiteral("MCL"), QStringLiteral("Label1"),
                    QStringLiteral("Based on consideration of the MCL values of all listed constituents, the minimum "
                                   "liner recommended is:  "));
    hbn_ = BuildTab(1, QStringLiteral("HBN"), QStringLiteral("Label2"),
                    QStringLiteral("Based on consideration of the HBN values of all listed constituents, the minimum "
                                   "liner recommended is:  "));

    BackButton = PageKit::MakeButton(this, QStringLiteral("BackButton"), QStringLiteral("<< &Previous"));
    DetailsButton = PageKit::MakeButton(this, QStringLiteral("DetailsButton"), QStringLiteral("&Detailed Results"));
    NextButton = PageKit::MakeButton(this, QStringLiteral("NextButton"), QStringLiteral("&Next >>"));
    connect(BackButton, &QPushButton::clicked, this, &frmNEOutSum::Previous);
    connect(NextButton, &QPushButton::clicked, this, &frmNEOutSum::Next);
    connect(DetailsButton, &QPushButton::clicked, this, [this] { NavigateTo(QStringLiteral("frmNEOutDetails")); });
    connect(SSTab1, &TabStrip::TabClicked, this, &frmNEOutSum::TabChanged);
    for (const int tab : {0, 1})
        PageKit::RelayoutOnResize(SSTab1->TabPage(tab), [this] { LayoutControls(); });
}

frmNEOutSum::~frmNEOutSum()
{
    SSTab1->blockSignals(true);
}

frmNEOutSum::StandardTab frmNEOutSum::BuildTab(int index, const QString& prefix, const QString& leadName,
                                               const QString& leadText)
{
    QWidget* page = SSTab1->TabPage(index);
    StandardTab tab;
    tab.grid = new DataGrid(page);
    tab.grid->setObjectName(prefix + QStringLiteral("Grid"));
    tab.grid->setAccessibleName(SSTab1->TabCaption(index));
    tab.grid->SetColumns({QStringLiteral("CAS Number"), QStringLiteral("Constituent Name"),
                          QStringLiteral("Minimum Liner Recommendation")});
    PageKit::MakeReadOnly(tab.grid);
    tab.grid->horizontalHeader()->setDefaultAlignment(Qt::Alignment::fromInt(Qt::AlignCenter | Qt::TextWordWrap));
    // The design shares: a fifth for the CAS number, half for the name, the rest for the liner.
    GridFit::Attach(tab.grid, {20, 50, 30});
    const QColor base = tab.grid->palette().color(QPalette::Base);
    tab.grid->AddStyleSet(kProtective, QColor(0, 128, 0), base);
    tab.grid->AddStyleSet(kNotProtective, QColor(255, 0, 0), base);
    // The lambda captures the grid pointer rather than the local StandardTab, which is returned by
    // value and gone once BuildTab ends.
    DataGrid* grid = tab.grid;
    connect(grid, &DataGrid::RowLoaded, this, [grid](int row) { StyleRow(grid, row); });

    tab.note = new QLabel(kNote, page);
    tab.note->setObjectName(QStringLiteral("lbl") + prefix + QStringLiteral("NotProtective"));
    tab.note->setWordWrap(true);
    SetTextColour(tab.note, QColor(255, 0, 0));
    // Hidden until ShowResult finds a not-protective overall rank.
    tab.note->hide();

    tab.lead = new QLabel(leadText, page);
    tab.lead->setObjectName(leadName);
    tab.lead->setWordWrap(true);
    tab.lead->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Keeps "N/A" unless FormLoad gets an evaluation without failure.
    tab.result = new QLabel(QStringLiteral("N/A"), page);
    tab.result->setObjectName(QStringLiteral("lbl") + prefix);
    QFont bold = tab.result->font();
    bold.setBold(true);
    tab.result->setFont(bold);
    tab.result->setWordWrap(true);
    return tab;
}

void frmNEOutSum::FormLoad()
{
    BusyPointer busy;
    ApplyLayout();
    AnalysisState& state = AnalysisState::Get();
    // The evaluation is run afresh here; each constituent adds one row to each grid, in the
    // evaluation's order.
    const Tier1::Evaluation evaluation = Tier1::EvaluateAnalysis(state.wmuTypeIndex, state.wmuTypeCode);
    for (const Tier1::ConstituentResult& result : evaluation.constituents) {
        mcl_.grid->AddItem(result.SummaryRow(Tier1::Standard::Mcl));
        hbn_.grid->AddItem(result.SummaryRow(Tier1::Standard::Hbn));
    }
    // Without an evaluation the results keep "N/A", and so does what the final screen reads.
    if (!evaluation.Failed()) {
        ShowResult(mcl_, Tier1::Standard::Mcl, evaluation);
        ShowResult(hbn_, Tier1::Standard::Hbn, evaluation);
    }
    // Copied after ShowResult, so the final page reads either the recommendation or "N/A".
    state.tier1MclRecommendation = mcl_.result->text();
    state.tier1HbnRecommendation = hbn_.result->text();
    LayoutControls();
    if (evaluation.Failed()) {
        // Releases the busy pointer before the modal error message.
        busy.Release();
        MessageBox::Show(Tier1::UnreadMessage(evaluation.Error()), MessageBox::Buttons::Ok, QString(),
                         MessageBox::Icon::Critical);
    }
}

void frmNEOutSum::ShowResult(const StandardTab& tab, Tier1::Standard standard, const Tier1::Evaluation& evaluation)
{
    // One overall rank per standard decides both the result colour and whether the red note shows.
    const int rank = evaluation.OverallRank(standard);
    tab.result->setText(evaluation.Recommendation(standard));
    SetTextColour(tab.result, Tier1::RankColour(rank));
    tab.note->setVisible(Tier1::IsNotProtective(rank));
}

void frmNEOutSum::TabChanged()
{
    // Tab 1 is the last tab, so there Next offers the recommendation.
    NextButton->setText(SSTab1->CurrentTab() == 1 ? QStringLiteral("&Recommendation >>") : QStringLiteral("&Next >>"));
    LayoutControls();
}

void frmNEOutSum::Next()
{
    // From the MCL tab Next only moves to the HBN tab; from the HBN tab it records this page and
    // the tier and goes to frmFinal.
    if (SSTab1->CurrentTab() == 0) {
        SSTab1->SetCurrentTab(1);
        return;
    }
    AnalysisState& state = AnalysisState::Get();
    state.returnFormName = QStringLiteral("frmNEOutSum");
    state.currentTier = QStringLiteral("Tier 1");
    NavigateTo(QStringLiteral("frmFinal"));
}

void frmNEOutSum::Previous()
{
    // From the HBN tab Previous returns to the MCL tab; from the MCL tab it leaves for frmNEConc.
    if (SSTab1->CurrentTab() == 1) {
        SSTab1->SetCurrentTab(0);
        return;
    }
    NavigateTo(QStringLiteral("frmNEConc"));
}

void frmNEOutSum::LayoutControls()
{
    PageKit::PlaceStripAndButtons(this, SSTab1, BackButton, NextButton, DetailsButton);
    for (const StandardTab* tab : {&mcl_, &hbn_}) {
        const QWidget* page = tab->grid->parentWidget();
        const int margin = Twips::ToPixels(60);
        const int width = std::max(page->width() - 2 * margin, 1);
        const int footHeight = Twips::ToPixels(600);
        // The note keeps at least 480 twips, more if its wrapped text needs it, and its space is
        // kept even while it is hidden.
        const int noteHeight = std::max(tab->note->heightForWidth(width), Twips::ToPixels(480));
        // The grid takes what margins, note and foot leave; e.g. at 15 twips per pixel a 300-pixel
        // page with a short note gives 300 - 8 - 32 - 40 = 220 pixels, and the foot starts at 4 +
        // 220 + 32 = 256.
        const int gridHeight = std::max(page->height() - 2 * margin - noteHeight - footHeight, 1);
        tab->grid->setGeometry(margin, margin, width, gridHeight);
        tab->note->setGeometry(margin, margin + gridHeight, width, noteHeight);
        const int footTop = margin + gridHeight + noteHeight;
        PageKit::PlaceLeadAndValue(tab->lead, tab->result, QRect(margin, footTop, width, footHeight), 0);
    }
}
