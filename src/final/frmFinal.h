#pragma once

#include "shell/WizardPage.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class ReportEngine;

// "Tier 1 Evaluation Summary (14)" / "Tier 2 Evaluation Summary (29)": the overall
// recommendation of the tier just finished.
class frmFinal : public WizardPage {
    Q_OBJECT

public:
    frmFinal();

    void FormLoad() override;

protected:
    void LayoutControls() override;

private:
    void Previous();
    void Continue();
    void Report();

    QLabel* Label1;
    QLabel* Label2;
    QLabel* lblEvaluationType;
    QLabel* lblNatRec;
    QPlainTextEdit* txtNText;
    QPushButton* btnBack;
    QPushButton* btnReport;
    QPushButton* btnContinue;
    ReportEngine* rptNatEval;
    ReportEngine* rptLocEval;
};
