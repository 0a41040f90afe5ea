#pragma once

#include <QMainWindow>

class QMdiArea;

// The main window: the frame of all work, holding the pages as child windows.
class frmMain : public QMainWindow {
    Q_OBJECT

public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The one main window of the process, or null before it is created.
    static frmMain* Instance();

    QMdiArea* ClientArea() const { return mdiArea_; }

    // "ZELK - [" + analysis file path + "]".
    void UpdateCaption();

private:
    QMdiArea* mdiArea_;
};
