#pragma once

#include "platform/FacilityGrid.h"
#include "shell/WizardPage.h"

#include <array>

class DataGrid;
class QGroupBox;
class QPushButton;
class QRadioButton;
class TabStrip;

// "WMU Type (16)": the first page of Tier 2, where the user chooses the WMU type and
// may fill in the facility identification.
class frmLAEWMUType : public WizardPage {
    Q_OBJECT

public:
    frmLAEWMUType();

    void FormLoad() override;
    void FormUnload() override;

protected:
    void LayoutControls() override;

private:
    void OptionChosen(int index);
    void NextButton_Click();
    void FacInfoGrid_AfterUpdate(int row, int col);

    TabStrip* SSTab1_;
    QGroupBox* Frame1_;
    std::array<QRadioButton*, 4> options_{};
    FacilityGrid::Parts facility_;
    DataGrid* FacInfoGrid_;
    QPushButton* NextButton_;
    bool loaded_ = false;
};
