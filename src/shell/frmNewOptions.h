#pragma once

#include "platform/Forms.h"

class QPushButton;
class QRadioButton;

// "ZELK Analysis Options": how a returning user begins, a new Tier 1 or Tier 2
// analysis or a saved one. The main window's start commands rest while it is open.
class frmNewOptions : public ChildForm {
    Q_OBJECT

public:
    frmNewOptions();

    void FormLoad() override;
    void FormUnload() override;

private:
    void cmdOpenNew_Click();

    QRadioButton* optNewZELK_[3];
    QPushButton* cmdOpenNew_;
};
