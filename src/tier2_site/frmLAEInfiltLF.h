#pragma once

#include "tier2_site/InfiltrationPage.h"

// "Infiltration (19)" for a landfill, surface impoundment or land application unit
// with the rates taken from the tables.
class frmLAEInfiltLF : public InfiltrationPage {
    Q_OBJECT

public:
    frmLAEInfiltLF();

    void FormLoad() override;
    void SetInfil() override;

protected:
    bool NextChecks() override;
    void AfterSoilChoice() override;
    void AfterCityList() override;
    void RefreshGrids() override;
    void LayoutRows(const QRect& rowOne, const QRect& rowTwo, const QRect& rowThree) override;
    QList<QWidget*> RowFrames(int row) const override;

private:
    void CalculateImpoundmentRates();
    void HideLinerColumns();

    QGroupBox* Frame3 = nullptr;
    DataGrid* CalInfGrid = nullptr;
};
