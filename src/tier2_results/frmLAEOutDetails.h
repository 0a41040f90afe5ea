#pragma once

#include "shell/WizardPage.h"

#include <array>

class DataGrid;
class QPushButton;
class TabStrip;

// "Tier 2 Output (Details)": per liner, every constituent's and daughter product's
// results against each standard, or where a thinner liner already protects.
class frmLAEOutDetails : public WizardPage {
    Q_OBJECT

public:
    frmLAEOutDetails();
    ~frmLAEOutDetails() override;

    void FormLoad() override;

protected:
    void LayoutControls() override;

private:
    DataGrid* MakeGrid(int tab);
    void StyleRow(DataGrid* grid, int row);
    void TabChanged();
    void Next();
    void Previous();

    TabStrip* SSTab1;
    std::array<DataGrid*, 3> ResultsGrid{};
    QPushButton* BackButton;
    QPushButton* DetailsButton;
    QPushButton* NextButton;
};
