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
    enum class CheckMode { CursorLeft, FocusLost, Enter, Next };

    struct ParameterRow {
        int id = 0;
        QString label;
        std::optional<double> shippedValue;
    };

    void LPGrid_BeforeUpdate(int row, int col, const QString& oldText, const QString& newText, bool* cancel);
    void LPGrid_AfterUpdate(int row, int col);
    void LPGrid_CellChanged(int row, int col, int previousRow, int previousCol);
    void LPGrid_LostFocus();
    bool LPGrid_Enter(int row, int col, const QString& text);
    // The limits check of one value cell; false (after its message) when refused.
    bool CheckValueCell(int row, CheckMode mode, const QString* editingText = nullptr);
    bool CheckValueCellOnce(int row, CheckMode mode, const QString* editingText);
    void RefuseCell(int row, bool takeFocus);
    // After a message of Next: the first marked cell of the column takes the focus.
    void FocusFirstMarked(int col);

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

    QMetaObject::Connection focusWatch_;
    QList<ParameterRow> rows_;
    bool isSurfaceImpoundment_ = false;
    bool listEntrySelected_ = false;
    bool loaded_ = false;
    bool movingCursor_ = false;
    bool checking_ = false;
    // The check runs on a text being typed, before it reaches the cell.
    bool checkingEdit_ = false;
};
