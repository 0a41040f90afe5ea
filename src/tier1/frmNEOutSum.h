#pragma once

#include "shell/WizardPage.h"
#include "tier1/Tier1Evaluation.h"

class DataGrid;
class QLabel;
class QPushButton;
class TabStrip;

// "MCL Summary (9)" and "HBN Summary (10)": the Tier 1 evaluation, run afresh at
// every load, with the overall MCL- and HBN-based recommendations.
class frmNEOutSum : public WizardPage {
    Q_OBJECT

public:
    frmNEOutSum();
    ~frmNEOutSum() override;

    void FormLoad() override;

protected:
    void LayoutControls() override;

private:
    struct StandardTab {
        DataGrid* grid = nullptr;
        QLabel* note = nullptr;        // lblMCLNotProtective / lblHBNNotProtective
        QLabel* lead = nullptr;        // Label1 / Label2
        QLabel* result = nullptr;      // lblMCL / lblHBN
    };

    StandardTab BuildTab(int tab, const QString& prefix, const QString& leadName, const QString& leadText);
    void ShowResult(const StandardTab& tab, Tier1::Standard standard, const Tier1::Evaluation& evaluation);
    void TabChanged();
    void Next();
    void Previous();

    TabStrip* SSTab1;
    StandardTab mcl_;
    StandardTab hbn_;
    QPushButton* BackButton;
    QPushButton* DetailsButton;
    QPushButton* NextButton;
};
