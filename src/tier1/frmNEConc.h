#pragma once

#include "shell/WizardPage.h"

class DataGrid;
class QMdiSubWindow;
class QPushButton;
class TabStrip;

// "Leachate Concentration (8)": the expected leachate concentration of every
// selected constituent.
class frmNEConc : public WizardPage {
    Q_OBJECT

public:
    frmNEConc();
    ~frmNEConc() override;

    void FormLoad() override;

protected:
    void LayoutControls() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ChemGrid_BeforeUpdate(int row, int col, const QString& oldText, const QString& newText, bool* cancel);
    void Activated(QMdiSubWindow* window);
    bool ChecksPass();
    bool Store(bool skipEmpty);
    void StoreRow(int row);
    void Next();
    void Previous();

    TabStrip* SSTab1;
    DataGrid* ChemGrid;
    QPushButton* NextButton;
    QPushButton* BackButton;
    // Why the concentrations could not be read when the page loaded; empty when they were.
    QString unread_;
};
