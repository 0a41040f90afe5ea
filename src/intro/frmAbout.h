#pragma once

#include "platform/Forms.h"

#include <cstdint>

class QLabel;
class QPushButton;

// The About box: the program's name and version, a pointer to the guidance on the
// model, and the system-information program.
class frmAbout : public ChildForm {
    Q_OBJECT

public:
    frmAbout();

    void FormLoad() override;

    // Starts the registered system-information program, or says it is unavailable.
    void StartSysInfo();

    // Reads a value of our registry (see Registry::GetKeyValue).
    static bool GetKeyValue(uint32_t keyRoot, const QString& keyName, const QString& subKeyRef, QString& keyVal);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void FitContents(QLabel* disclaimer);

    QPushButton* cmdOK_;
    QPushButton* cmdSysInfo_;
};
