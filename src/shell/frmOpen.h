#pragma once

#include "platform/Forms.h"

class QPushButton;
class QRadioButton;

// "Open File For...": asks in which tier a new or opened analysis is worked on.
class frmOpen : public ChildForm {
    Q_OBJECT

public:
    frmOpen();

    void FormLoad() override;
    bool FormQueryUnload() override;

private:
    void btnOpen_Click();

    QRadioButton* optTier1_;
    QRadioButton* optTier2_;
    QPushButton* btnOpen_;
    bool chosen_ = false;
};

// Appends to the Tier 2 constituent list every Tier 1 constituent it lacks, with
// its properties, their data sources and the Tier 1 leachate concentration. All or
// nothing: false, with the reason, when the database refused a read or a write.
bool CopySelectedToTier2(QString* error = nullptr);
