#pragma once

#include "shell/WizardPage.h"

class FlexGrid;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSqlRecord;

// "Constituent Properties Browser": every constituent's identity, physical properties and
// reference ground-water concentrations, each with its data source. It only reads.
class Chemicals : public WizardPage {
    Q_OBJECT

public:
    Chemicals();

    void FormLoad() override;

    // Empties the value and source cells of both grids; labels stay.
    void ClearChemGrid();

protected:
    void LayoutControls() override;

private:
    void CASList_Click();
    void ChemNameList_Click();
    void FillGrids(const QSqlRecord& row);
    void Grid_RowColChange(FlexGrid* grid, int row, int col);
    void RefButton_Click();

    QLabel* Label10;
    QLabel* Label1;
    QComboBox* CASList;
    QLabel* Label2;
    QComboBox* ChemNameList;
    QGroupBox* Frame1;
    FlexGrid* PhysicalPropsGrid;
    QGroupBox* Frame2;
    FlexGrid* ValueGrid;
    QLabel* Label3;
    QPushButton* RefButton;
    QPushButton* OKButton;

    bool listsReady_ = false;
    QString chosenSource_;
};
