#pragma once

#include "platform/Forms.h"

class QLineEdit;
class QPushButton;

// "Enter New Constituent Data (20a)": the CAS number and name of a new constituent, checked
// against the constituent database before the data page opens.
class frmValidateConstituent : public ChildForm {
    Q_OBJECT

public:
    frmValidateConstituent();

    void FormLoad() override;

private:
    void cmdValidate_Click();

    QLineEdit* txtCAS;
    QLineEdit* txtConstituentName;
    QPushButton* cmdValidate;
    QPushButton* cmdCancel;
};
