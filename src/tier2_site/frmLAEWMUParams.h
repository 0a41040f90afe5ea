#pragma once

#include "platform/NumberCell.h"
#include "shell/WizardPage.h"

#include <QList>

#include <functional>
#include <optional>

class DataGrid;
class GridEditing;
class QComboBox;
class QLabel;
class QPushButton;
class TabStrip;

// "WMU Parameters (17)": the parameters of the chosen WMU type with their data
// sources, checked against their limits, and the distance to surface water of a
// surface impoundment.
class frmLAEWMUParams : public WizardPage {
    Q_OBJECT

public:
    frmLAEWMUParams();
    ~frmLAEWMUParams() override;

    void FormLoad() override;
    // Writes the grid and the distance as Previous does, without checks.
    bool StoreBeforeSave() override;

protected:
    void LayoutControls() override;
    void FitColumns();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ParameterRow {
        int id = 0;
        QString label;
        std::optional<double> shippedValue;
    };

    void LPGrid_BeforeUpdate(int row, int col, const QString& oldText, const QString& newText, bool* cancel);
    void LPGrid_AfterUpdate(int row, int col);
    void LPGrid_CellChanged(int row, int col, int previousRow, int previousCol);
    // Enter on a value cell with no edit open checks what the cell holds.
    void LPGrid_Enter(int row, int col);
    // The value column's rule: a number within the row's limits.
    std::optional<NumberRule::Refusal> ValueRefusal(int row, const QString& text, bool focusLost) const;
    std::optional<NumberRule::Refusal> LimitsRefusal(int row, std::optional<double> value, bool focusLost) const;
    // The limits check of what a value cell holds, which may have come from the tables; false
    // (after its message, with the cell marked and current) when refused.
    bool StoredValuePasses(int row);
    void MoveCursor(const std::function<void()>& move);

    void cboDISW_Chosen(int index);
    void cboDISW_LostFocus();
    // The typed distance; false (after its message) when it lies outside its limits.
    bool TakeTypedDistance(bool checkLimits);
    // Stores the distance; false (after its message) when it could not be read or written.
    bool WriteDistance();
    // What Previous and a save write: the filled cells and the distance, unchecked; false
    // after telling the user why the cells could not be written.
    bool StoreShown();

    void DefaultsButton_Click();
    void NextButton_Click();
    void BackButton_Click();

    // Writes a grid row into its table row; a missing part leaves the stored one. false
    // (with the reason) when the row could not be read or written; nothing is written then.
    bool StoreRow(int row, bool storeValue, bool storeSource, QString* error);
    // Writes every grid row, or none; false after telling the user why.
    bool StoreRows(bool filledOnly);
    bool IsAreaRow(int row) const;
    void SetValueCell(int row, std::optional<double> value, const QString& text);

    TabStrip* SSTab1_;
    QLabel* Label7_;
    DataGrid* LPGrid_;
    GridEditing* editing_;
    QLabel* lblDISW_;
    QComboBox* cboDISW_;
    QPushButton* DefaultsButton_;
    QPushButton* BackButton_;
    QPushButton* NextButton_;

    QList<ParameterRow> rows_;
    bool isSurfaceImpoundment_ = false;
    bool listEntrySelected_ = false;
    bool loaded_ = false;
    // The page moves the cursor itself, to a value refused or a cell marked: the move checks
    // nothing.
    bool movingCursor_ = false;
};
