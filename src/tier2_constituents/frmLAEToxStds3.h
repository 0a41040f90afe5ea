/*
 * Declares a wizard page built from a tab strip, a data grid, a group of radio buttons for
 * choosing a standard, label columns for the reference values and durations, and three edit boxes
 * for a user-defined value, duration and justification, with Back, Save and Next buttons. It
 * handles load and resize through its wizard hooks and filters events of the objects it watches.
 */
#pragma once

#include "shell/WizardPage.h"
#include "tier2_constituents/ToxicityStandards.h"

#include <QList>

class DataGrid;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TabStrip;

// "Reference GW Conc. (22)": a toxicity standard for every Tier 2 constituent and
// daughter product.
class frmLAEToxStds3 : public WizardPage {
    Q_OBJECT

public:
    frmLAEToxStds3();
    ~frmLAEToxStds3() override;

    void FormLoad() override;
    void FormResize() override;

protected:
    void LayoutControls() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillPanel();
    void ClearOptions();
    void Apply();
    void ReturnToRefused(ToxStds::Entry entry);
    void Next();
    void Previous();

    TabStrip* SSTab1;
    QLabel* instructions_;
    DataGrid* StdGrid;
    QLabel* title_;
    QLabel* ChemLabel;
    QLabel* selectHeading_;
    QLabel* rgcHeading_;
    QLabel* durationHeading_;
    QLabel* justificationHeading_;
    // Holds the option buttons; a QButtonGroup is exclusive by default, so only one standard is
    // checked at a time.
    QButtonGroup* options_;
    QList<QRadioButton*> optionButtons_;      // in the order of ToxStds::Standards()
    QList<QLabel*> rgcBoxes_;                 // the five reference standards
    QList<QLabel*> durationBoxes_;
    QLineEdit* UDRGCBox;
    QLineEdit* UDDurationBox;
    QLineEdit* UDJustificationBox;
    QLabel* hint_;
    QPushButton* BackButton;
    QPushButton* SaveButton;
    QPushButton* NextButton;
};
