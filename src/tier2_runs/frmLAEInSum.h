#pragma once

#include "shell/WizardPage.h"

class DataGrid;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TabStrip;

// "Input Summary (23)": the Tier 2 inputs, read-only, before the model runs: the
// constituents and their daughter products in a grid, the site in two texts.
class frmLAEInSum : public WizardPage {
    Q_OBJECT

public:
    frmLAEInSum();
    ~frmLAEInSum() override;

    void FormLoad() override;

    // Sets the two site texts from the site tables and the analysis state.
    void Print_Summary();

    // The texts as Print_Summary built them, line ends included.
    const QString& UnSatText() const { return unSatText_; }
    const QString& SatText() const { return satText_; }

protected:
    void LayoutControls() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StyleRow(int row);
    void TabChanged();

    TabStrip* SSTab1;
    QLabel* gridCaption_;
    DataGrid* ParentGrid;
    QLabel* lblEvaluationType;
    QLabel* Label1;
    QPlainTextEdit* txtUnSatResults;
    QPlainTextEdit* txtSatResults;
    QPushButton* BackButton;
    QPushButton* NextButton;
    QString unSatText_;
    QString satText_;
    int textWidth_ = 0;   // the widest line of either box
};
