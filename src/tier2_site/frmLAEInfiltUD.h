#pragma once

#include "tier2_site/InfiltrationPage.h"

#include <optional>

// "Infiltration (19)" with a site-specific infiltration rate given by the user, for
// every WMU type; only the recharge rate comes from the tables.
class frmLAEInfiltUD : public InfiltrationPage {
    Q_OBJECT

public:
    frmLAEInfiltUD();

    void FormLoad() override;
    void SetInfil() override;

protected:
    bool NextChecks() override;
    void AfterSoilChoice() override;
    void AfterCityList() override;
    bool BeforeLeaving() override;
    void LayoutRows(const QRect& rowOne, const QRect& rowTwo, const QRect& rowThree) override;
    QList<QWidget*> RowFrames(int row) const override;

private:
    void LoadSiteSpecific();
    void StoreSiteSpecific(const QString& column, const QVariant& value);
    void OnBeforeUpdate(int row, int col, const QString& oldText, const QString& newText, bool* cancel);
    void OnAfterUpdate(int row, int col);
    void OnCurrentCellChanged(int row, int col, int previousRow, int previousCol);

    QGroupBox* Frame3 = nullptr;
    DataGrid* InfilGrid = nullptr;
    // The stored rate at full precision; the grid shows it rounded.
    std::optional<double> rate_;
    QString source_;
    bool refusing_ = false;
};
