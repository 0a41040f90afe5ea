/*
 * Lets the user choose one of four WMU types and records the choice in the shared AnalysisState as
 * both an index and a code, so later pages can read either one. The facility identification grid
 * is loaded on FormLoad, and each accepted edit is stored and marks the analysis as changed. Any
 * pending edit is committed on unload. Next reads the radio buttons again: with no type chosen it
 * shows a message and stays on this page, otherwise it moves to frmLAEWMUParams. Until a type is
 * chosen, the second tab and Next stay disabled.
 */
#include "tier2_site/frmLAEWMUType.h"

#include "core/AnalysisOps.h"
#include "core/AnalysisState.h"
#include "core/Database.h"
#include "platform/BusyPointer.h"
#include "platform/DataGrid.h"
#include "platform/FacilityGrid.h"
#include "platform/MessageBox.h"
#include "platform/TabStrip.h"
#include "platform/Twips.h"
#include "platform/PageKit.h"
#include "tier2_site/SiteGridEditing.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTabBar>
#include <QRadioButton>

ZELK_REGISTER_FORM(frmLAEWMUType)

namespace {

// Indexed in the same order as options_, so index 1 (the Surface Impoundment button) gives "SI".
const std::array<const char*, 4> kWmuCodes = {"LF", "SI", "WP", "LAU"};

} // namespace

frmLAEWMUType::frmLAEWMUType() : WizardPage(QStringLiteral("frmLAEWMUType"), Placement::FirstPage)
{
    SetCaption(QStringLiteral("Tier 2 Input"));
    SetHelpContextId(103);

    SSTab1_ = NewSiteStepTabs(this, 0);
    QWidget* page = SSTab1_->TabPage(0);

    Frame1_ = new QGroupBox(QStringLiteral("Select WMU Type"), page);
    Frame1_->setObjectName(QStringLiteral("Frame1"));
    const std::array<const char*, 4> names = {"optLF", "optSI", "optWP", "optLAU"};
    const std::array<const char*, 4> captions = {"&Landfill", "&Surface Impoundment", "&Waste Pile",
                                                 "Land &Application Unit"};
    for (int i = 0; i < 4; ++i) {
        options_[i] = new QRadioButton(QString::fromLatin1(captions[i]), Frame1_);
        options_[i]->setObjectName(QString::fromLatin1(names[i]));
        // toggled fires for the button being cleared and for the one being set, so a switch from
        // Landfill to Waste Pile reaches OptionChosen only once, with index 2.
        connect(options_[i], &QRadioButton::toggled, this, [this, i](bool checked) {
            if (checked)
                OptionChosen(i);
        });
    }

    facility_ = FacilityGrid::Make(page);
    FacInfoGrid_ = facility_.grid;
    connect(FacInfoGrid_, &DataGrid::AfterUpdate, this, &frmLAEWMUType::FacInfoGrid_AfterUpdate);

    NextButton_ = new QPushButton(QStringLiteral("&Next >>"), this);
    NextButton_->setObjectName(QStringLiteral("NextButton"));
    connect(NextButton_, &QPushButton::clicked, this, &frmLAEWMUType::NextButton_Click);
    // On the first page of a tier every tab acts as Next.
    connect(SSTab1_, &TabStrip::TabClicked, this, [this](int) { NextButton_Click(); });
}

void frmLAEWMUType::FormLoad()
{
    BusyPointer busy;
    // While loaded_ is false, restoring the stored choice through setChecked does not mark the
    // analysis as changed.
    loaded_ = false;
    ApplyLayout();
    FacilityGrid::Load(FacInfoGrid_);

    const int index = AnalysisState::Get().wmuTypeIndex;
    // An index outside 0..3, such as -1 for no choice yet, leaves every button unchecked.
    if (index >= 0 && index < 4)
        options_[index]->setChecked(true);
    if (AnalysisState::Get().wmuTypeIndex == -1) {
        SSTab1_->SetTabEnabled(1, false);
        NextButton_->setEnabled(false);
    }
    // Tabs 2 and 3 are never enabled from this page.
    SSTab1_->SetTabEnabled(2, false);
    SSTab1_->SetTabEnabled(3, false);
    loaded_ = true;
}

void frmLAEWMUType::FormUnload()
{
    // The facility identification reaches its table however the page is left.
    FacInfoGrid_->CommitPendingEdit();
}

void frmLAEWMUType::FacInfoGrid_AfterUpdate(int row, int col)
{
    // The facility identification is saved with the analysis, so an edit is an unsaved change.
    if (FacilityGrid::StoreEdit(FacInfoGrid_, row, col))
        Analysis::MarkAnalysisChanged();
}

void frmLAEWMUType::OptionChosen(int index)
{
    // Only a choice made after loading counts as an unsaved change.
    if (loaded_)
        Analysis::MarkAnalysisChanged();
    AnalysisState& state = AnalysisState::Get();
    state.wmuTypeIndex = index;
    state.wmuTypeCode = QString::fromLatin1(kWmuCodes[index]);
    SSTab1_->SetTabEnabled(1, true);
    NextButton_->setEnabled(true);
}

void frmLAEWMUType::NextButton_Click()
{
    AnalysisState& state = AnalysisState::Get();
    // If no button is checked, the state is left untouched, so a stored -1 falls through to the
    // message below.
    for (int i = 0; i < 4; ++i) {
        if (options_[i]->isChecked()) {
            state.wmuTypeIndex = i;
            state.wmuTypeCode = QString::fromLatin1(kWmuCodes[i]);
        }
    }
    if (state.wmuTypeIndex == -1) {
        // A tab click also arrives here, so the strip is put back on this page's tab before the
        // message is shown.
        SSTab1_->SetCurrentTabSilently(0);
        MessageBox::Show(QStringLiteral("You must select a WMU type before proceeding."), MessageBox::Buttons::Ok,
                         QStringLiteral("No Selection"), MessageBox::Icon::Information);
        return;
    }
    NavigateTo(QStringLiteral("frmLAEWMUParams"));
}

void frmLAEWMUType::LayoutControls()
{
    PageKit::PlaceStripAndButtons(this, SSTab1_, nullptr, NextButton_);
    const int stripWidth = Twips::FromPixels(SSTab1_->width());
    const int stripHeight = Twips::FromPixels(SSTab1_->height());

    // For a strip 9000 twips wide, the frame is 8775 wide and each option is max(8775 - 265, 500)
    // = 8510 wide. The options sit at 300, 570, 840 and 1110, so the last one ends at 1365, inside
    // the frame's 1400.
    const int frameWidth = stripWidth - 225;
    Frame1_->setGeometry(Twips::ToPixels(105), Twips::ToPixels(105), Twips::ToPixels(frameWidth),
                         Twips::ToPixels(1400));
    for (int i = 0; i < 4; ++i)
        options_[i]->setGeometry(Twips::ToPixels(240), Twips::ToPixels(300 + i * 270),
                                 Twips::ToPixels(std::max(frameWidth - 265, 500)), Twips::ToPixels(255));
    // The page's own height lags behind while the strip is being resized.
    const int pageHeight = stripHeight - Twips::FromPixels(SSTab1_->tabBar()->sizeHint().height()) - 60;
    // The frame ends at 105 + 1400 = 1505, so the facility grid starts just below it.
    const int captionTop = 1600;
    // With a page 4000 twips high, the grid is 4000 - 1600 - 105 = 2295 high. It never drops below
    // 885, even if it then overruns the page.
    const int facilityHeight = std::max(pageHeight - captionTop - 105, 885);
    FacilityGrid::Place(facility_, Twips::ToPixels(105), Twips::ToPixels(captionTop), Twips::ToPixels(frameWidth),
                        Twips::ToPixels(facilityHeight));
}
