/*
 * Runs the first Tier 1 page: four radio options pick the WMU type and a facility grid takes
 * identification text. Each option's toggled handler passes its index to OptionChosen, which
 * stores it in AnalysisState, enables the next tab and button, and marks the analysis changed once
 * loading is over. Next reads the checked option back as index and code, refuses to go on with
 * none, commits any facility edit and opens frmNEChemList; clicking any tab is turned into Next.
 */
#include "tier1/frmNEWMUType.h"

#include "core/AnalysisOps.h"
#include "core/AnalysisState.h"
#include "core/Database.h"
#include "platform/BusyPointer.h"
#include "platform/DataGrid.h"
#include "platform/FacilityGrid.h"
#include "platform/MessageBox.h"
#include "platform/PageKit.h"
#include "platform/TabStrip.h"
#include "platform/Twips.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

ZELK_REGISTER_FORM(frmNEWMUType)

namespace {

struct WmuType {
    const char* control;
    const char* caption;
    const char* code;
};
// The array position is the index stored as wmuTypeIndex, so the order matters; later pages test
// it, e.g. 3 or more for the land application unit.
constexpr WmuType kWmuTypes[] = {
    {"optLF", "&Landfill", "LF"},
    {"optSI", "&Surface Impoundment", "SI"},
    {"optWP", "&Waste Pile", "WP"},
    {"optLAU", "Land &Application Unit", "LAU"},
};

} // namespace

frmNEWMUType::frmNEWMUType() : WizardPage(QStringLiteral("frmNEWMUType"), Placement::FirstPage)
{
    SetCaption(QStringLiteral("Tier 1 Input"));
    SetHelpContextId(87);

    SSTab1 = new TabStrip(this);
    SSTab1->AddTab(QStringLiteral("WMU Type (6)"));
    SSTab1->AddTab(QStringLiteral("Constituent List (7)"));
    SSTab1->AddTab(QStringLiteral("Leachate Concentration (8)"));

    QWidget* tab = SSTab1->TabPage(0);
    Frame1 = new QGroupBox(QStringLiteral("Select WMU Type"), tab);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    for (int i = 0; i < 4; ++i) {
        auto* option = new QRadioButton(QString::fromLatin1(kWmuTypes[i].caption), Frame1);
        option->setObjectName(QString::fromLatin1(kWmuTypes[i].control));
        // Only the option being checked reports; the unchecked one's toggle is ignored.
        connect(option, &QRadioButton::toggled, this, [this, i](bool checked) {
            if (checked)
                OptionChosen(i);
        });
        options_.append(option);
    }

    facility_ = FacilityGrid::Make(tab);
    FacInfoGrid = facility_.grid;
    connect(FacInfoGrid, &DataGrid::AfterUpdate, this, &frmNEWMUType::FacilityEdited);

    NextButton = PageKit::MakeButton(this, QStringLiteral("NextButton"), QStringLiteral("&Next >>"));
    connect(NextButton, &QPushButton::clicked, this, &frmNEWMUType::Next);
    // On the first page every tab leads on.
    connect(SSTab1, &TabStrip::TabClicked, this, [this](int previous) {
        // Puts the strip back on its earlier tab and lets Next decide whether to leave, so a
        // refused Next leaves the tab unchanged.
        SSTab1->SetCurrentTabSilently(previous);
        Next();
    });
    PageKit::RelayoutOnResize(SSTab1->TabPage(0), [this] { LayoutControls(); });
}

frmNEWMUType::~frmNEWMUType()
{
    SSTab1->blockSignals(true);
}

void frmNEWMUType::FormLoad()
{
    BusyPointer busy;
    FacilityGrid::Load(FacInfoGrid);
    ApplyLayout();
    const int index = AnalysisState::Get().wmuTypeIndex;
    // Checking an option here can fire OptionChosen, but loaded_ is still false, so loading alone
    // does not mark the analysis changed; an index outside 0 to 3 checks nothing.
    if (index >= 0 && index < options_.size())
        options_[index]->setChecked(true);
    // Only -1 disables the next tab and the Next button; tab 2 is disabled in every case.
    if (index == -1) {
        SSTab1->SetTabEnabled(1, false);
        NextButton->setEnabled(false);
    }
    SSTab1->SetTabEnabled(2, false);
    loaded_ = true;
}

void frmNEWMUType::FormUnload()
{
    // Facility text still being typed reaches its table however the page is left,
    // so closing the analysis asks to save it.
    FacInfoGrid->CommitPendingEdit();
}

void frmNEWMUType::FacilityEdited(int row, int col)
{
    // The analysis is marked changed only when StoreEdit reports true.
    if (FacilityGrid::StoreEdit(FacInfoGrid, row, col))
        Analysis::MarkAnalysisChanged();
}

void frmNEWMUType::OptionChosen(int index)
{
    if (loaded_)
        Analysis::MarkAnalysisChanged();
    AnalysisState::Get().wmuTypeIndex = index;
    SSTab1->SetTabEnabled(1, true);
    NextButton->setEnabled(true);
}

void frmNEWMUType::Next()
{
    AnalysisState& state = AnalysisState::Get();
    // Index and code come from the checked option; with none checked the index keeps its earlier
    // value.
    for (int i = 0; i < options_.size(); ++i) {
        if (options_[i]->isChecked()) {
            state.wmuTypeIndex = i;
            state.wmuTypeCode = QString::fromLatin1(kWmuTypes[i].code);
        }
    }
    if (state.wmuTypeIndex == -1) {
        MessageBox::Show(QStringLiteral("You must select a WMU type before proceeding."), MessageBox::Buttons::Ok,
                         QStringLiteral("No Selection"), MessageBox::Icon::Information);
        return;
    }
    // Commits typed facility text before the page is left.
    FacInfoGrid->CommitPendingEdit();
    NavigateTo(QStringLiteral("frmNEChemList"));
}

void frmNEWMUType::LayoutControls()
{
    PageKit::PlaceStripAndButtons(this, SSTab1, nullptr, NextButton);
    const QWidget* tab = SSTab1->TabPage(0);
    const int margin = Twips::ToPixels(60);
    const int frameWidth = std::max(SSTab1->width() - Twips::ToPixels(225), 1);
    const int optionHeight = Twips::ToPixels(300);
    Frame1->setGeometry(margin, margin, std::min(frameWidth, std::max(tab->width() - 2 * margin, 1)),
                        Twips::ToPixels(300) + 4 * optionHeight);
    for (int i = 0; i < options_.size(); ++i)
        options_[i]->setGeometry(Twips::ToPixels(120), Twips::ToPixels(270) + i * optionHeight,
                                 std::max(Frame1->width() - Twips::ToPixels(265), 1), optionHeight);
    const int captionTop = Frame1->geometry().bottom() + margin;
    const int captionHeight = Twips::ToPixels(285);
    // The grid aims for the strip height less 1965 twips and a caption, never under 600 twips,
    // then is cut to the room left below the frame.
    const int gridHeight = std::max(SSTab1->height() - Twips::ToPixels(1965) - captionHeight, Twips::ToPixels(600));
    const int roomLeft = std::max(tab->height() - captionTop - captionHeight - margin, 1);
    FacilityGrid::Place(facility_, Frame1->x(), captionTop, Frame1->width(),
                        captionHeight + std::min(gridHeight, roomLeft));
}
