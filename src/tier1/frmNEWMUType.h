#pragma once

#include "platform/FacilityGrid.h"
#include "shell/WizardPage.h"

#include <QList>

class DataGrid;
class QGroupBox;
class QPushButton;
class QRadioButton;
class TabStrip;

// "WMU Type (6)": the first Tier 1 page, the WMU type and the facility identification.
class frmNEWMUType : public WizardPage {
    Q_OBJECT

public:
    frmNEWMUType();
    ~frmNEWMUType() override;

    void FormLoad() override;
    void FormUnload() override;

protected:
    void LayoutControls() override;

private:
    void OptionChosen(int index);
    void Next();
    void FacilityEdited(int row, int col);

    TabStrip* SSTab1;
    QGroupBox* Frame1;
    QList<QRadioButton*> options_;   // optLF, optSI, optWP, optLAU
    FacilityGrid::Parts facility_;
    DataGrid* FacInfoGrid;
    QPushButton* NextButton;
    bool loaded_ = false;
};
