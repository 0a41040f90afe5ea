/*
 * Shows the Tier 1 detail results on three liner tabs, each with an MCL grid above an HBN grid,
 * filled once per load from Tier1::ReadDetails. The Next button's caption doubles as page state:
 * FormLoad and TabChanged set it, and Next reads it through OnRecommendation to choose between
 * stepping to the next tab and leaving for frmFinal. Previous steps back a tab, or from the first
 * tab returns to frmNEOutSum. LayoutControls splits each tab page into two captioned grids and
 * keeps a strip above the buttons for the red note on capped LCTVs.
 */
#include "tier1/frmNEOutDetails.h"

#include "core/AnalysisState.h"
#include "platform/BusyPointer.h"
#include "platform/DataGrid.h"
#include "platform/GridFit.h"
#include "platform/MessageBox.h"
#include "platform/PageKit.h"
#include "platform/TabStrip.h"
#include "platform/Twips.h"
#include "tier1/Tier1Evaluation.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

ZELK_REGISTER_FORM(frmNEOutDetails)

namespace {

const QString kRecommendation = QStringLiteral("&Recommendation >>");
const QString kNext = QStringLiteral("&Next >>");
// Index of "Protective?" in both column lists; the HBN list only appends after it, so one constant
// serves both grids.
constexpr int kProtectiveColumn = 6;
// The composite liner tab; there Next shows the recommendation caption and leaves the page.
constexpr int kLastTab = 2;

} // namespace

frmNEOutDetails::frmNEOutDetails() : WizardPage(QStringLiteral("frmNEOutDetails"), Placement::FollowPage)
{
    SetCaption(QStringLiteral("Tier 1 Output (Details)"));
    SetHelpContextId(91);

    SSTab1 = new TabStrip(this);
    SSTab1->AddTab(QStringLiteral("Results - No Liner (11)"));
    SSTab1->AddTab(QStringLiteral("Results - Single Liner (12)"));
    SSTab1->AddTab(QStringLiteral("Results - Composite Liner (13)"));
    const QStringList mclColumns{QStringLiteral("CAS"), QStringLiteral("Constituent"), QStringLiteral("MCL (mg/L)"),
                                 QStringLiteral("Leachate Concentration (mg/L)"), QStringLiteral("DAF"),
                                 QStringLiteral("LCTV (mg/L)"), QStringLiteral("Protective?")};
    // The HBN header is the MCL header with the third title replaced and a pathway column
    // appended, so columns 0 to 6 line up in both grids.
    QStringList hbnColumns = mclColumns;
    hbnColumns[2] = QStringLiteral("HBN (mg/L)");
    hbnColumns.append(QStringLiteral("Controlling Pathway & Effect"));
    for (int i = 0; i < 3; ++i) {
        // Grids are named per tab, e.g. "MCLGrid(0)" and "HBNGrid(2)", and their captions take the
        // same name plus "Caption".
        MCLGrid[i] = MakeGrid(i, QStringLiteral("MCLGrid"), mclColumns, QStringLiteral("Results Based on MCL"));
        HBNGrid[i] = MakeGrid(i, QStringLiteral("HBNGrid"), hbnColumns, QStringLiteral("Results Based on HBN"));
    }

    txtDaughterWarn = new QLineEdit(
        QStringLiteral("* Some LCTVs may be capped.  Details are given in Tier1 Report.  See User's Guide or Help for "
                       "more information."),
        this);
    txtDaughterWarn->setObjectName(QStringLiteral("txtDaughterWarn"));
    txtDaughterWarn->setAccessibleName(txtDaughterWarn->text());
    txtDaughterWarn->setReadOnly(true);
    txtDaughterWarn->setFrame(false);
    txtDaughterWarn->setFocusPolicy(Qt::NoFocus);
    // Red text on the button colour lets the read-only, frameless field read as a label.
    QPalette palette = txtDaughterWarn->palette();
    palette.setColor(QPalette::Text, QColor(255, 0, 0));
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    txtDaughterWarn->setPalette(palette);
    // Puts the cursor at the start so a field narrower than the text shows its beginning.
    txtDaughterWarn->setCursorPosition(0);

    BackButton = PageKit::MakeButton(this, QStringLiteral("BackButton"), QStringLiteral("<< &Previous"));
    DetailsButton = PageKit::MakeButton(this, QStringLiteral("DetailsButton"), QStringLiteral("&Summary Results"));
    NextButton = PageKit::MakeButton(this, QStringLiteral("NextButton"), kNext);
    connect(BackButton, &QPushButton::clicked, this, &frmNEOutDetails::Previous);
    connect(NextButton, &QPushButton::clicked, this, &frmNEOutDetails::Next);
    connect(DetailsButton, &QPushButton::clicked, this, [this] { NavigateTo(QStringLiteral("frmNEOutSum")); });
    connect(SSTab1, &TabStrip::TabClicked, this, &frmNEOutDetails::TabChanged);
    // Grid sizes come from the page size, so every page resize recomputes the layout.
    for (const int tab : {0, 1, 2})
        PageKit::RelayoutOnResize(SSTab1->TabPage(tab), [this] { LayoutControls(); });
}

frmNEOutDetails::~frmNEOutDetails()
{
    // Stops the tab strip's signals from reaching this page's slots while the page is torn down.
    SSTab1->blockSignals(true);
}

DataGrid* frmNEOutDetails::MakeGrid(int tab, const QString& prefix, const QStringList& columns,
                                    const QString& caption)
{
    QWidget* page = SSTab1->TabPage(tab);
    auto* grid = new DataGrid(page);
    grid->setObjectName(prefix + QStringLiteral("(%1)").arg(tab));
    grid->SetColumns(columns);
    PageKit::MakeReadOnly(grid);
    grid->horizontalHeader()->setDefaultAlignment(Qt::Alignment::fromInt(Qt::AlignCenter | Qt::TextWordWrap));
    GridFit::Attach(grid);
    const QColor base = grid->palette().color(QPalette::Base);
    grid->AddStyleSet(QStringLiteral("Yes"), QColor(0, 128, 0), base);
    grid->AddStyleSet(QStringLiteral("No"), QColor(255, 0, 0), base);
    // Styles the protective cell as each row loads; cells holding anything but "Yes" or "No" keep
    // the default look.
    connect(grid, &DataGrid::RowLoaded, this, [grid](int row) {
        const QString text = grid->CellText(row, kProtectiveColumn);
        if (text == QLatin1String("Yes") || text == QLatin1String("No"))
            grid->SetCellStyle(row, kProtectiveColumn, text);
    });
    // LayoutControls finds this caption by the grid's name plus "Caption", so the two names must
    // stay in step.
    PageKit::MakeGridCaption(page, grid, caption)->setObjectName(grid->objectName() + QStringLiteral("Caption"));
    return grid;
}

void frmNEOutDetails::FormLoad()
{
    BusyPointer busy;
    ApplyLayout();
    // An index of 3 or more disables both liner tabs and starts Next on the recommendation
    // caption, so Next leaves from the first tab.
    const bool landApplication = AnalysisState::Get().wmuTypeIndex >= 3;
    SSTab1->SetTabEnabled(1, !landApplication);
    SSTab1->SetTabEnabled(2, !landApplication);
    NextButton->setText(landApplication ? kRecommendation : kNext);
    // Rows are added even when reading failed, so whatever was read stays shown under the error
    // message.
    const Tier1::DetailRows details = Tier1::ReadDetails(AnalysisState::Get().wmuTypeIndex);
    for (int i = 0; i < 3; ++i) {
        for (const QString& row : details.mcl.at(i))
            MCLGrid[i]->AddItem(row);
        for (const QString& row : details.hbn.at(i))
            HBNGrid[i]->AddItem(row);
    }
    if (details.Failed()) {
        // Releases the busy pointer before the modal message waits for the user.
        busy.Release();
        MessageBox::Show(Tier1::UnreadMessage(details.Error()), MessageBox::Buttons::Ok, QString(),
                         MessageBox::Icon::Critical);
    }
}

bool frmNEOutDetails::OnRecommendation() const
{
    return NextButton->text() == kRecommendation;
}

void frmNEOutDetails::TabChanged()
{
    NextButton->setText(SSTab1->CurrentTab() == kLastTab ? kRecommendation : kNext);
    LayoutControls();
}

void frmNEOutDetails::Next()
{
    if (!OnRecommendation()) {
        SSTab1->SetCurrentTab(SSTab1->CurrentTab() + 1);
        return;
    }
    AnalysisState& state = AnalysisState::Get();
    // Records this page and the tier in the shared state before moving to the final page.
    state.returnFormName = QStringLiteral("frmNEOutDetails");
    state.currentTier = QStringLiteral("Tier 1");
    NavigateTo(QStringLiteral("frmFinal"));
}

void frmNEOutDetails::Previous()
{
    if (SSTab1->CurrentTab() == 0) {
        NavigateTo(QStringLiteral("frmNEOutSum"));
        return;
    }
    SSTab1->SetCurrentTab(SSTab1->CurrentTab() - 1);
}

void frmNEOutDetails::LayoutControls()
{
    // The note is one caption high and sits 100 twips above the buttons; the extra space handed to
    // PlaceStripAndButtons is that height plus the 100-twip gap.
    const int noteHeight = Twips::ToPixels(285);
    PageKit::PlaceStripAndButtons(this, SSTab1, BackButton, NextButton, DetailsButton,
                                     Twips::FromPixels(noteHeight) + 100);
    txtDaughterWarn->setGeometry(BackButton->x(), PageKit::ButtonTop(this) - Twips::ToPixels(100) - noteHeight,
                                 std::max(SSTab1->width(), 1), noteHeight);
    const int margin = Twips::ToPixels(60);
    const int captionHeight = Twips::ToPixels(285);
    const int gap = Twips::ToPixels(75);
    for (int i = 0; i < 3; ++i) {
        const QWidget* page = SSTab1->TabPage(i);
        const int width = std::max(page->width() - 2 * margin, 1);
        // Each grid gets half of what the margins and gap leave, less its caption; e.g. at 15
        // twips per pixel a 400-pixel page gives (400 - 8 - 5) / 2 - 19 = 174 pixels.
        const int gridHeight = std::max((page->height() - 2 * margin - gap) / 2 - captionHeight, 1);
        int top = margin;
        for (DataGrid* grid : {MCLGrid[i], HBNGrid[i]}) {
            if (auto* caption = page->findChild<QLabel*>(grid->objectName() + QStringLiteral("Caption")))
                caption->setGeometry(margin, top, width, captionHeight);
            grid->setGeometry(margin, top + captionHeight, width, gridHeight);
            // Moves past the MCL caption, grid and gap so the HBN pair starts below.
            top += captionHeight + gridHeight + gap;
        }
    }
}
