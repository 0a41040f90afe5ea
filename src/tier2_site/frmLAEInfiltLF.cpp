/*
 * Runs the table-rate variant of the infiltration page for a landfill, surface impoundment or land
 * application unit, on top of InfiltrationPage. The constructor adds the calculated-infiltration
 * grid and wires the mode buttons: "no" keeps mode 0 here, "yes" switches to frmLAEInfiltUD.
 * FormLoad restores the stored soil and city, then acts by WMU type code: "SI" calculates and
 * stores impoundment rates, and "LAU" hides two grid columns. Rates are shown once both a soil and
 * a climate centre are chosen, and NextChecks refuses to go on without both.
 */
#include "tier2_site/frmLAEInfiltLF.h"

#include "core/AnalysisState.h"
#include "platform/BusyPointer.h"
#include "platform/DataGrid.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"

#include <QGroupBox>
#include <QPushButton>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

ZELK_REGISTER_FORM(frmLAEInfiltLF)

frmLAEInfiltLF::frmLAEInfiltLF()
    : InfiltrationPage(QStringLiteral("frmLAEInfiltLF"), Infiltration::LandfillSoilEntries(),
                       QStringLiteral("All Scenarios"))
{
    SetHelpContextId(106);
    // Frame3 is passed by address and is then used by RowFrames and LayoutRows, so this call has
    // to run before any layout.
    CalInfGrid = AddInfiltrationRates(&Frame3);
    AskFullHeight(CalInfGrid);
    OrderTabs({cmdselected_cities, CalInfGrid, RechargeGrid});

    // Checked before the handlers are connected, so the starting choice calls neither SetMode nor
    // SwitchPage.
    optNo->setChecked(true);
    connect(optNo, &QRadioButton::toggled, this, [this](bool on) {
        // toggled fires for the button losing its check as well as the one gaining it, so only the
        // checked side acts.
        if (on)
            SetMode(0);
    });
    connect(optYes, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            SwitchPage(1, QStringLiteral("frmLAEInfiltUD"));
    });
}

void frmLAEInfiltLF::FormLoad()
{
    BusyPointer busy;
    BeginLoad();
    SelectStoredSoil();
    ShowStoredCity();
    if (AnalysisState::Get().wmuTypeCode == QLatin1String("SI"))
        CalculateImpoundmentRates();
    if (AnalysisState::Get().wmuTypeCode == QLatin1String("LAU"))
        HideLinerColumns();
    EndLoad();
}

// Calculates rates from four depths in the analysis state, stores them, and refreshes the grids.
// The depth problem is kept in depthProblem_ either way, but it is only shown after a successful
// store.
void frmLAEInfiltLF::CalculateImpoundmentRates()
{
    const AnalysisState& state = AnalysisState::Get();
    const Infiltration::ImpoundmentRates rates = Infiltration::CalcImpoundmentRates(
        state.wmuBaseDepth, state.waterTableDepth, state.sludgeThickness, state.pondingDepth);
    QString error;
    const bool stored = Infiltration::StoreImpoundmentRates(rates, &error);
    // Refreshed even when storing failed, so the grids show what the tables now hold.
    RefreshGrids();
    NoteRateStore(stored, error, impoundmentStoreFailure_);
    depthProblem_ = rates.problem;
    if (stored && !depthProblem_.isEmpty())
        MessageBox::Show(depthProblem_, MessageBox::Buttons::Ok, QStringLiteral("Cannot Calculate Infiltration"),
                         MessageBox::Icon::Information);
}

void frmLAEInfiltLF::HideLinerColumns()
{
    // Called from both FormLoad and SetInfil for LAU units, so these two columns stay hidden after
    // rates are reapplied.
    CalInfGrid->SetColumnVisible(1, false);
    CalInfGrid->SetColumnVisible(2, false);
}

void frmLAEInfiltLF::SetInfil()
{
    const AnalysisState& state = AnalysisState::Get();
    ApplyRates(Infiltration::LandfillPageRates(state.wmuTypeCode, state.soilType, state.soilTypeName,
                                               SelectedSoilText(), state.climateCenterId),
               false);
    if (state.wmuTypeCode == QLatin1String("LAU"))
        HideLinerColumns();
}

void frmLAEInfiltLF::AfterSoilChoice()
{
    // Rates need both a soil and a climate centre. Each hook checks the other choice, since its
    // own choice has just been made.
    if (!AnalysisState::Get().climateCenterName.isEmpty())
        SetInfil();
}

void frmLAEInfiltLF::AfterCityList()
{
    if (SelectedSoil() >= 0)
        SetInfil();
}

// Checks the soil first, then the centre, and stops at the first one missing, so only one message
// shows.
bool frmLAEInfiltLF::NextChecks()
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
    return true;
}

void frmLAEInfiltLF::RefreshGrids()
{
    InfiltrationPage::RefreshGrids();
    // Adds the single CalInfRate row, with its three liner columns, after the base grids are
    // refreshed.
    ShowRow(CalInfGrid, Infiltration::ReadSingleRow(QStringLiteral("CalInfRate"),
                                                    {QStringLiteral("NoLiner"), QStringLiteral("SingleLiner"),
                                                     QStringLiteral("Composite Liner")}));
}

// Must match LayoutRows: row 0 is Frame1, row 1 is Frame2, and row 2 holds Frame3 and Frame4 side
// by side.
QList<QWidget*> frmLAEInfiltLF::RowFrames(int row) const
{
    if (row == 0)
        return {Frame1};
    if (row == 1)
        return {Frame2};
    return {Frame3, Frame4};
}

void frmLAEInfiltLF::LayoutRows(const QRect& rowOne, const QRect& rowTwo, const QRect& rowThree)
{
    Frame1->setGeometry(rowOne);
    Frame2->setGeometry(rowTwo);
    // Derived from row two's width. For example, a 1000-pixel row with 350 twips taken as 23
    // pixels gives 0.6 × 977 = 586 pixels.
    const int infiltrationWidth = static_cast<int>(0.6 * (rowTwo.width() - Twips::ToPixels(350)));
    Frame3->setGeometry(rowThree.left(), rowThree.top(), infiltrationWidth, rowThree.height());
    // Frame4 takes what is left of row three after a 120-twip gap.
    Frame4->setGeometry(rowThree.left() + infiltrationWidth + Twips::ToPixels(120), rowThree.top(),
                        rowThree.width() - infiltrationWidth - Twips::ToPixels(120), rowThree.height());
}
