#pragma once

#include "shell/WizardPage.h"

class DataGrid;
class QLabel;
class QPushButton;

// "Tier 2 Output - Output Summary (25)": post-processes the model results at every load
// and shows each constituent's least demanding protective liner with the overall Tier 2
// recommendation.
class frmLAEOutSum : public WizardPage {
    Q_OBJECT

public:
    frmLAEOutSum();

    void FormLoad() override;

    // Set while the overall recommendation protects against nothing.
    bool showWarning = false;

protected:
    void LayoutControls() override;

private:
    void StyleRow(int row);

    DataGrid* SummaryGrid;
    QLabel* Label1;
    QLabel* lblMCL;
    QLabel* lblNotProtective;
    QPushButton* BackButton;
    QPushButton* DetailsButton;
    QPushButton* NextButton;
};
