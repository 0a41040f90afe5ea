#pragma once

#include "platform/Forms.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;

// The definitions window: a free tool window beside the main window that shows one
// of the definitions of the terms the evaluations ask for.
class frmDefWin : public ChildForm {
    Q_OBJECT

public:
    frmDefWin();

    void FormLoad() override;

    // Shows the definition at position (what ShowDefinition asks of the window).
    Q_INVOKABLE void ShowPosition(int position);

    // The 30 titles and texts the window stores when it loads.
    static QStringList Titles();
    static QStringList Texts();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Esc closes the window, as its OK button does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cmbDefList_Click();
    void LayoutControls();

    QComboBox* cmbDefList_;
    QPlainTextEdit* txtDefinitions_;
    QPushButton* btnDone_;
};
