#pragma once

#include "shell/WizardPage.h"

class DataGrid;
class FlexGrid;
class QComboBox;
class QLabel;
class QPushButton;
class QSqlRecord;
class TabStrip;

// "Constituent Properties (21)": the default partition and hydrolysis properties of every
// Tier 2 constituent and daughter product, and the user's Kd and decay-rate overrides.
class frmLAEChemProps : public WizardPage {
    Q_OBJECT

public:
    frmLAEChemProps();
    ~frmLAEChemProps() override;

    void FormLoad() override;

    // Blanks the "Value" and "Source" cells of every row of the user grid.
    void clearUDData();

protected:
    void LayoutControls() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class SaveOutcome { Stored, Stopped };

    // The "Save Changes?" question before another constituent is shown; false keeps the one shown.
    bool MayLeaveShown();
    void ChemList_Click(int index);
    void DChemList_Click(int index);
    void BlankValues();
    void FillDefaults(const QSqlRecord& row, bool withDecay);
    void FillUserValue(int gridRow, const QVariant& value, const QVariant& source);
    void UDPropsGrid_BeforeUpdate(int row, int col, const QString& oldText, const QString& newText, bool* cancel);
    SaveOutcome Save();
    void MarkUnsaved();
    void Leave(bool next);

    TabStrip* SSTab1;
    QLabel* Label1;
    QLabel* Label2;
    QComboBox* ChemList;
    QLabel* Label5;
    QComboBox* DChemList;
    QLabel* Label6;
    QLabel* ChemLabel;
    QLabel* Label7;
    FlexGrid* StdPropsGrid;
    FlexGrid* DecayGrid;
    DataGrid* UDPropsGrid;
    QLabel* Label3;
    QLabel* Label4;
    QPushButton* BackButton;
    QPushButton* SaveButton;
    QPushButton* NextButton;

    int shownCas_ = 0;
    bool anyShown_ = false;
    int shownParentIndex_ = -1;
    int shownDaughterIndex_ = -1;
    bool unsaved_ = false;
};
