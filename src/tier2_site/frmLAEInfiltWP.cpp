/*
 * Runs the table-rate variant of the infiltration page for a waste pile, where the rates also
 * depend on a permeability picked from a list of waste types. The constructor adds the rates grid
 * and a Waste Type frame holding that list, and wires the mode buttons so that "yes" switches to
 * frmLAEInfiltUD. The chosen list row is kept in the analysis state as wasteConductivity. Choosing
 * a permeability, a soil or a climate centre calls SetInfil only once all three are set.
 * AddWasteChoices hands the choice on in an Infiltration::SiteChoices.
 */
#include "tier2_site/frmLAEInfiltWP.h"

#include "core/AnalysisOps.h"
#include "core/AnalysisState.h"
#include "platform/BusyPointer.h"
#include "platform/DataGrid.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"

#include <QGroupBox>
#include <QPushButton>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

ZELK_REGISTER_FORM(frmLAEInfiltWP)

frmLAEInfiltWP::frmLAEInfiltWP()
    : InfiltrationPage(QStringLiteral("frmLAEInfiltWP"), Infiltration::WastePileSoilEntries(),
                       QStringLiteral("All Scenarios"))
{
    SetHelpContextId(106);
    CalInfGrid = AddInfiltrationRates(&Frame3);

    Frame5 = AddFrame(QStringLiteral("Frame5"), QStringLiteral("Waste Type"));
    Label5 = new QLabel(QStringLiteral("Please select a permeability corresponding to waste type:"), Frame5);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setWordWrap(true);
    ConductivityList = new QListWidget(Frame5);
    ConductivityList->setObjectName(QStringLiteral("ConductivityList"));
    ConductivityList->setAccessibleName(Label5->text());
    auto* waste = new QVBoxLayout(Frame5);
    waste->addWidget(Label5);
    waste->addWidget(ConductivityList);
    // Asks for height enough for every permeability entry.
    AskFullHeight(ConductivityList, static_cast<int>(Infiltration::PermeabilityEntries().size()));
    AskFullHeight(CalInfGrid);
    OrderTabs({ConductivityList, cmdselected_cities, CalInfGrid, RechargeGrid});

    // Checked before the handlers are connected, so constructing the page switches nothing.
    optNo->setChecked(true);
    connect(optNo, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            SetMode(0);
    });
    connect(optYes, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            SwitchPage(1, QStringLiteral("frmLAEInfiltUD"));
    });
    // Also fires for FormLoad's setCurrentRow. OnPermeabilityChosen then stores the row but marks
    // nothing, since loading is not finished.
    connect(ConductivityList, &QListWidget::currentRowChanged, this, &frmLAEInfiltWP::OnPermeabilityChosen);
}

void frmLAEInfiltWP::FormLoad()
{
    BusyPointer busy;
    BeginLoad();
    SelectStoredSoil();
    ConductivityList->addItems(Infiltration::PermeabilityEntries());
    const int stored = AnalysisState::Get().wasteConductivity;
    // A stored row of -1 or one past the list leaves no permeability chosen.
    if (stored >= 0 && stored < ConductivityList->count())
        ConductivityList->setCurrentRow(stored);
    ShowStoredCity();
    EndLoad();
}

// -1 stands for no choice, including a current row outside the list.
int frmLAEInfiltWP::SelectedPermeability() const
{
    const int row = ConductivityList->currentRow();
    return row >= 0 && row < ConductivityList->count() ? row : -1;
}

void frmLAEInfiltWP::OnPermeabilityChosen(int row)
{
    // A row of -1, meaning no current item, leaves the stored permeability as it is.
    if (row < 0)
        return;
    AnalysisState& state = AnalysisState::Get();
    // The permeability is saved with the analysis, so a new choice is an unsaved change.
    if (LoadFinished() && state.wasteConductivity != row)
        Analysis::MarkAnalysisChanged();
    state.wasteConductivity = row;
    // Rates need a centre and a soil as well as the permeability.
    if (!state.climateCenterName.isEmpty() && SelectedSoil() >= 0)
        SetInfil();
}

void frmLAEInfiltWP::SetInfil()
{
    const AnalysisState& state = AnalysisState::Get();
    // Unlike the other two infiltration pages, this one passes true to ApplyRates.
    ApplyRates(Infiltration::WastePilePageRates(state.wasteConductivity, state.soilType, state.soilTypeName,
                                                SelectedSoilText(), state.climateCenterId),
               true);
}

void frmLAEInfiltWP::AfterSoilChoice()
{
    // Each hook checks the other two choices, since its own one has just been made.
    if (!AnalysisState::Get().climateCenterName.isEmpty() && SelectedPermeability() >= 0)
        SetInfil();
}

void frmLAEInfiltWP::AfterCityList()
{
    if (SelectedSoil() >= 0 && SelectedPermeability() >= 0)
        SetInfil();
}

// Checks soil, then centre, then permeability, and stops at the first one missing.
bool frmLAEInfiltWP::NextChecks()
{
    if (SelectedSoil() < 0) {
        MessageBox::Show(QStringLiteral("You must select a soil type from the list before proceeding."),
                         MessageBox::Buttons::Ok, QStringLiteral("No Soil Type Selected"), MessageBox::Icon::Information);
        return false;
    }
    if (AnalysisState::Get().climateCenterName.isEmpty()) {
        MessageBox::Show(QStringLiteral("You must select a climate center before proceeding."), MessageBox::Buttons::Ok,
                         QStringLiteral("No Climate Center Selected"), MessageBox::Icon::Information);
        return false;
    }
    if (SelectedPermeability() < 0) {
        MessageBox::Show(QStringLiteral("You must select the waste conductivity before proceeding."),
                         MessageBox::Buttons::Ok, QStringLiteral("No Conductivity Selected"),
                         MessageBox::Icon::Information);
        return false;
    }
    return true;
}

void frmLAEInfiltWP::AddWasteChoices(Infiltration::SiteChoices& choices, bool leavingBack) const
{
    const int row = SelectedPermeability();
    if (row < 0) {
        // Previous leaves the stored permeability alone while none is chosen.
        choices.writeWaste = !leavingBack;
        return;
    }
    choices.writeWaste = true;
    // The number comes from the analysis state, which OnPermeabilityChosen keeps equal to the list
    // row; the text is that row's list entry.
    choices.wasteConductivity = AnalysisState::Get().wasteConductivity;
    choices.wasteCondText = Infiltration::PermeabilityEntries().at(row);
}

void frmLAEInfiltWP::RefreshGrids()
{
    InfiltrationPage::RefreshGrids();
    ShowRow(CalInfGrid, Infiltration::ReadSingleRow(QStringLiteral("CalInfRate"),
                                                    {QStringLiteral("NoLiner"), QStringLiteral("SingleLiner"),
                                                     QStringLiteral("Composite Liner")}));
}

QList<QWidget*> frmLAEInfiltWP::RowFrames(int row) const
{
    if (row == 0)
        return {Frame1};
    // Row 1 holds the Waste Type frame beside the climate frame.
    if (row == 1)
        return {Frame5, Frame2};
    return {Frame3, Frame4};
}

void frmLAEInfiltWP::LayoutRows(const QRect& rowOne, const QRect& rowTwo, const QRect& rowThree)
{
    const int gap = Twips::ToPixels(120);
    Frame1->setGeometry(rowOne);
    // For example, a 1000-pixel row with an 8-pixel gap gives Frame5 496 pixels, and Frame2 starts
    // at 504 with the other 496.
    const int half = (rowTwo.width() - gap) / 2;
    Frame5->setGeometry(rowTwo.left(), rowTwo.top(), half, rowTwo.height());
    Frame2->setGeometry(rowTwo.left() + half + gap, rowTwo.top(), rowTwo.width() - half - gap, rowTwo.height());
    // Frame3 takes 60% of row three, and Frame4 takes the rest after the gap.
    const int ratesWidth = static_cast<int>(0.6 * rowThree.width());
    Frame3->setGeometry(rowThree.left(), rowThree.top(), ratesWidth, rowThree.height());
    Frame4->setGeometry(rowThree.left() + ratesWidth + gap, rowThree.top(), rowThree.width() - ratesWidth - gap,
                        rowThree.height());
}
