#pragma once

#include "platform/Forms.h"

#include <memory>

class BusyPointer;
class QLabel;
class QTimer;

// The splash window: shown outside the main window while the settings are read;
// its second tick hands over to StartApplication.
class frmSplash : public ChildForm {
    Q_OBJECT

public:
    frmSplash();
    ~frmSplash() override;

    void FormLoad() override;
    void FormUnload() override;

    // One tick of Timer1.
    void Timer1_Timer();

private:
    QTimer* timer_;
    QLabel* lblLoad_;
    int ticks_ = 0;
    std::unique_ptr<BusyPointer> busy_;
};
