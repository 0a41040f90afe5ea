#pragma once

#include "shell/WizardPage.h"

class DataGrid;
class QLabel;
class QPushButton;

// "Add New Data Source (20d)": a new literature source for the row of the data page that
// asked for one. Every ending shows the data page again.
class frmSelSource : public WizardPage {
    Q_OBJECT

public:
    frmSelSource();

    void FormLoad() override;
    void FormUnload() override;

    // Set to "New" by the data page before it shows the window.
    QString refType;

protected:
    void LayoutControls() override;

private:
    void cmdUpdate_Click();
    void sourceGrid_DblClick();
    void ShowDataPage();

    DataGrid* sourceGrid;
    QPushButton* cmdUpdate;
    QPushButton* cmdCancel;
    QLabel* lblHelp;
};
