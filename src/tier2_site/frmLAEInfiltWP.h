#pragma once

#include "tier2_site/InfiltrationPage.h"

// "Infiltration (19)" for a waste pile with the rates taken from the tables: the
// infiltration rates follow the waste's permeability.
class frmLAEInfiltWP : public InfiltrationPage {
    Q_OBJECT

public:
    frmLAEInfiltWP();

    void FormLoad() override;
    void SetInfil() override;

protected:
    bool NextChecks() override;
    void AddWasteChoices(Infiltration::SiteChoices& choices, bool leavingBack) const override;
    void AfterSoilChoice() override;
    void AfterCityList() override;
    void RefreshGrids() override;
    void LayoutRows(const QRect& rowOne, const QRect& rowTwo, const QRect& rowThree) override;
    QList<QWidget*> RowFrames(int row) const override;

private:
    void OnPermeabilityChosen(int row);
    int SelectedPermeability() const;

    QGroupBox* Frame3 = nullptr;
    DataGrid* CalInfGrid = nullptr;
    QGroupBox* Frame5 = nullptr;
    QLabel* Label5 = nullptr;
    QListWidget* ConductivityList = nullptr;
};
