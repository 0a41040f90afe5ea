#pragma once

#include "shell/WizardPage.h"

#include <QList>

#include <optional>

class DataGrid;
class GridEditing;
class QComboBox;
class QLabel;
class QPushButton;
class TabStrip;

// "Subsurface Parameters (18)": the subsurface environment and the optional site
// values of the subsurface parameters with their data sources; Next checks them and
// the depths before the infiltration step.
class frmLAESubParams : public WizardPage {
    Q_OBJECT

public:
    frmLAESubParams();

    void FormLoad() override;
    // Writes the grid as Previous does, without checks.
    bool StoreBeforeSave() override;

    // The depth feasibility check on the working depths; shows its own message and
    // returns false when the scenario is infeasible.
    static bool ValidateDataInfil();

protected:
    void LayoutControls() override;
    void FitColumns();

private:
    struct ParameterRow {
        int id = 0;
        QString label;
        std::optional<double> shippedValue;
    };

    void AqDescList_Click(int index);
    void EnvironmentChosen(int index);
    void SubsurfaceGrid_BeforeUpdate(int row, int col, const QString& oldText, const QString& newText, bool* cancel);
    void SubsurfaceGrid_AfterUpdate(int row, int col);
    void SubsurfaceGrid_CellChanged(int row, int col, int previousRow, int previousCol);
    void NextButton_Click();
    void BackButton_Click();

    // Writes a grid row into its table row. keepSource: an entered value without a
    // data source keeps the stored one. false (with the reason) when the row could not be
    // read or written; nothing is written then.
    bool StoreRow(int row, bool keepSource, QString* error);
    // Writes every grid row, or none; false after telling the user why.
    bool StoreRows(bool keepSource);
    bool StoreInfiltrationControls(int index, QString* error);

    TabStrip* SSTab1_;
    QLabel* Label1_;
    QLabel* Label2_;
    QLabel* Label3_;
    QComboBox* AqDescList_;
    DataGrid* SubsurfaceGrid_;
    GridEditing* editing_;
    QPushButton* BackButton_;
    QPushButton* NextButton_;

    QList<ParameterRow> rows_;
    bool loaded_ = false;
    // The value cell being committed was empty: its row showed a default and its source.
    bool replacingDefault_ = false;
};
