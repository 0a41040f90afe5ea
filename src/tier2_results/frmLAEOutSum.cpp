/*
 * Shows the Tier 2 summary: each constituent's minimum liner recommendation in a grid and the
 * overall recommendation in a label. Every FormLoad reruns Tier2Results::PostProcessAnalysis with
 * the infiltration mode, the WMU type code and the abort flag. It then fills the grid, colours the
 * overall label and sets showWarning. It also copies the overall text into AnalysisState before
 * laying out. LayoutControls stacks the parts from the bottom of the page upward: buttons, the
 * label row, the optional warning note, and then the grid. It reads showWarning, so FormLoad must
 * set that flag before calling it. The three buttons lead to the run manager, the detailed results
 * or the final recommendation page.
 */
#include "tier2_results/frmLAEOutSum.h"

#include "core/AnalysisState.h"
#include "core/Display.h"
#include "platform/BusyPointer.h"
#include "platform/DataGrid.h"
#include "platform/GridFit.h"
#include "platform/MessageBox.h"
#include "platform/ShippedFonts.h"
#include "platform/Twips.h"
#include "platform/PageKit.h"
#include "tier2_results/Tier2Results.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

ZELK_REGISTER_FORM(frmLAEOutSum)

namespace {

const QString kTitle = QStringLiteral("Tier 2 Output - Output Summary (25)");
const QString kProtective = QStringLiteral("Protective");
const QString kNotProtective = QStringLiteral("Not Protective");
// The third column, "Minimum Liner Recommendation".
constexpr int kRecommendationColumn = 2;

// Every label word-wraps and uses the shipped 9.75-point sans font on a filled white background.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    QFont font(ShippedFonts::Sans());
    font.setPointSizeF(9.75);
    label->setFont(font);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::white);
    label->setPalette(palette);
    return label;
}

// Changes only the text colour; the white background set by MakeLabel stays.
void SetTextColour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

frmLAEOutSum::frmLAEOutSum() : WizardPage(QStringLiteral("frmLAEOutSum"), Placement::FollowPage)
{
    SetCaption(kTitle);
    SetHelpContextId(116);

    SummaryGrid = new DataGrid(this);
    SummaryGrid->setObjectName(QStringLiteral("SummaryGrid"));
    SummaryGrid->setAccessibleName(kTitle);
    SummaryGrid->SetColumns({QStringLiteral("CAS Number"), QStringLiteral("Constituent Name"),
                             QStringLiteral("Minimum Liner Recommendation")});
    PageKit::MakeReadOnly(SummaryGrid);
    SummaryGrid->horizontalHeader()->setDefaultAlignment(Qt::Alignment::fromInt(Qt::AlignCenter | Qt::TextWordWrap));
    const QColor base = SummaryGrid->palette().color(QPalette::Base);
    // The style set names must match the ones StyleRow passes to SetCellStyle.
    SummaryGrid->AddStyleSet(kProtective, QColor(0, 128, 0), base);
    SummaryGrid->AddStyleSet(kNotProtective, QColor(255, 0, 0), base);
    connect(SummaryGrid, &DataGrid::RowLoaded, this, &frmLAEOutSum::StyleRow);
    // The design shares: a fifth for the CAS number, half for the name, the rest for the liner.
    GridFit::Attach(SummaryGrid, {20, 50, 30});

    Label1 = MakeLabel(this, QStringLiteral("Label1"),
                       QStringLiteral("Based on consideration of the toxicity standards of all listed constituents, "
                                      "the minimum liner recommended is:  "));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblMCL = MakeLabel(this, QStringLiteral("lblMCL"), QStringLiteral("N/A"));
    lblMCL->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblNotProtective = MakeLabel(
        this, QStringLiteral("lblNotProtective"),
        QStringLiteral("*Consider pollution prevention, treatment, and more protective liner designs as well as "
                       "consultation with regulators, the public, and industry to ensure that wastes are "
                       "protectively managed."));
    SetTextColour(lblNotProtective, QColor(255, 0, 0));
    // Starts hidden; LayoutControls shows the note only while showWarning is set.
    lblNotProtective->hide();

    BackButton = PageKit::MakeButton(this, QStringLiteral("BackButton"), QStringLiteral("<< &Previous"));
    DetailsButton = PageKit::MakeButton(this, QStringLiteral("DetailsButton"), QStringLiteral("&Detailed Results"));
    NextButton = PageKit::MakeButton(this, QStringLiteral("NextButton"), QStringLiteral("&Recommendation >>"));
    connect(BackButton, &QPushButton::clicked, this, [this] { NavigateTo(QStringLiteral("frmLAERunManager")); });
    connect(DetailsButton, &QPushButton::clicked, this, [this] { NavigateTo(QStringLiteral("frmLAEOutDetails")); });
    connect(NextButton, &QPushButton::clicked, this, [this] {
        // Records this page as returnFormName, as the details page does, before going to frmFinal.
        AnalysisState::Get().returnFormName = QStringLiteral("frmLAEOutSum");
        NavigateTo(QStringLiteral("frmFinal"));
    });
}

void frmLAEOutSum::FormLoad()
{
    BusyPointer busy;
    // Cleared first, so the note stays hidden until this load's result is known.
    showWarning = false;
    ApplyLayout();
    AnalysisState& state = AnalysisState::Get();
    const Tier2Results::SummaryResult summary =
        Tier2Results::PostProcessAnalysis(state.infiltrationMode, state.wmuTypeCode, state.runAborted);
    QStringList rows;
    // Each grid row holds three tab-separated cells: the formatted CAS number, the name and the
    // recommendation.
    for (const Tier2Results::SummaryRow& row : summary.outcome.rows)
        rows.append(zelk::Display::FormatCAS(row.cas) + QLatin1Char('\t') + row.name + QLatin1Char('\t') +
                    row.recommendation);
    SummaryGrid->AddItems(rows);

    const Tier2Results::Overall& overall = summary.outcome.overall;
    lblMCL->setText(overall.text);
    // The label is green when the overall result is protective and red when it is not protective.
    // When neither flag is set, it uses the application's normal text colour.
    SetTextColour(lblMCL, overall.protective      ? QColor(0, 128, 0)
                          : overall.notProtective ? QColor(255, 0, 0)
                                                  : QApplication::palette().color(QPalette::WindowText));
    showWarning = overall.notProtective;
    // Stores the label's text after setText, so the saved recommendation matches what the user
    // sees.
    state.tier2Recommendation = lblMCL->text();
    LayoutControls();
    // The busy pointer is released before any message box appears.
    busy.Release();
    // Even when the processing reports an error, the grid and label still show whatever the
    // summary holds; the message comes afterwards.
    if (!summary.error.isEmpty())
        MessageBox::Inform(QStringLiteral("The model results could not be processed: ") + summary.error,
                           QString(), MessageBox::Icon::Critical);
}

void frmLAEOutSum::StyleRow(int row)
{
    const QString text = SummaryGrid->CellText(row, kRecommendationColumn);
    // Text that is neither protective nor not protective leaves the cell unstyled.
    if (Tier2Results::IsProtectiveText(text))
        SummaryGrid->SetCellStyle(row, kRecommendationColumn, kProtective);
    else if (Tier2Results::IsNotProtectiveText(text))
        SummaryGrid->SetCellStyle(row, kRecommendationColumn, kNotProtective);
}

void frmLAEOutSum::LayoutControls()
{
    const auto px = [](int twips) { return Twips::ToPixels(twips); };
    const int margin = px(120);
    const int W = width();
    const int H = height();
    // All three buttons share one width: at least 2535 twips, and widened to fit the Back or Next
    // caption if either is longer.
    const int buttonWidth = std::max({px(2535), BackButton->sizeHint().width(), NextButton->sizeHint().width()});
    const int buttonHeight = px(419);
    const int gridWidth = std::max(W - 2 * margin, 1);
    const int buttonTop = H - buttonHeight - margin;
    BackButton->setGeometry(margin, buttonTop, buttonWidth, buttonHeight);
    // Next's right edge is margin + gridWidth = W - margin, which lines it up with the grid's
    // right edge. Example: with W 800 and a margin of 8, it ends at x 792.
    NextButton->setGeometry(margin + gridWidth - buttonWidth, buttonTop, buttonWidth, buttonHeight);
    // Details is centred on the page, using the same width as the other buttons.
    DetailsButton->setGeometry(W / 2 - buttonWidth / 2, buttonTop, buttonWidth, buttonHeight);

    const int labelHeight = px(585);
    // The label row sits 50 twips above the buttons.
    const int labelTop = buttonTop - labelHeight - px(50);
    PageKit::PlaceLeadAndValue(Label1, lblMCL, QRect(margin, labelTop, gridWidth, labelHeight), px(15));

    // Without the warning note, the grid ends 60 twips above the label row.
    int gridBottom = labelTop - px(60);
    lblNotProtective->setVisible(showWarning);
    if (showWarning) {
        const int noteWidth = std::max(gridWidth - px(100), 1);
        // The note is at least 555 twips tall and grows when its wrapped text needs more height at
        // noteWidth.
        const int noteHeight = std::max(px(555), lblNotProtective->heightForWidth(noteWidth));
        lblNotProtective->setGeometry(margin, labelTop - noteHeight - px(10), noteWidth, noteHeight);
        gridBottom = lblNotProtective->y() - px(60);
    }
    // The grid fills the space from the top margin down to gridBottom, and stays at least 1 pixel
    // tall.
    SummaryGrid->setGeometry(margin, margin, gridWidth, std::max(gridBottom - margin, 1));
}
