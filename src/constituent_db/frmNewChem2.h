#pragma once

#include "constituent_db/NewConstituentRules.h"
#include "platform/NumberCell.h"
#include "shell/WizardPage.h"

#include <QList>

class DataGrid;
class GridDropDown;
class GridEditing;
class QPushButton;

// "Add New Constituent (20b) ": the values of a new constituent, each with a data source,
// in two grids that edit the rows of the scratch tables; "&Add" stores the constituent.
class frmNewChem2 : public WizardPage {
    Q_OBJECT

public:
    frmNewChem2();

    void FormLoad() override;
    void FormResize() override;
    void FormUnload() override;
    // Closing the page with values entered and not added asks before they are discarded.
    bool FormQueryUnload() override;

    // The grid that last received the focus: "Physical", "Chemical" or empty.
    QString currentGridName;

    // The identity accepted by the identity check, into rows 0 and 1 of the physical grid.
    void SetIdentity(const QString& casText, const QString& name);

    // The grid that currentGridName names, or null.
    DataGrid* CurrentGrid() const;
    // A new source appended to the source list.
    void AppendSource(const QString& source, const QString& fullSource);
    // Sets the source cell of a row of the grid as the user's choice would, and keeps
    // sourceIndex (unless null) as that row's source.
    void SetRowSource(DataGrid* grid, int row, const QString& text, std::optional<int> sourceIndex);

protected:
    void LayoutControls() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ScratchGrid {
        DataGrid* grid = nullptr;
        QString table;
        QList<qint64> rowids;
    };

    DataGrid* NewEntryGrid(const QString& name, const QString& accessibleName);
    void LoadScratch(ScratchGrid& scratch);
    void WriteBack(const ScratchGrid& scratch, int row, int col);
    // The value column's rule: a value within its row's bounds that the row accepts.
    std::optional<NumberRule::Refusal> ValueRefusal(const DataGrid* grid, int row, const QString& text) const;
    // The message of a value beyond its row's bounds; empty when within them.
    QString BoundsMessage(const DataGrid* grid, int row, const QString& text) const;
    void RowLoaded(DataGrid* grid, int row);
    void selSourceDDown_CloseUp(int position);
    void cmdAdd_Click();
    void cmdCancel_Click();
    // Whether any value or source has been entered, besides the identity the page was given.
    bool AnythingEntered() const;
    std::array<int, NewConstituentRules::kSourceSlots>& SourceIndexOf(const DataGrid* grid) const;
    template <std::size_t N> std::array<NewConstituentRules::Entry, N> Entries(const DataGrid* grid) const;

    ScratchGrid physical_;
    ScratchGrid chemical_;
    DataGrid* NewChemGrid_Physical;
    DataGrid* NewChemGrid_Chemical;
    GridDropDown* selSourceDDown;
    QPushButton* cmdAdd;
    QPushButton* cmdCancel;
    // The constituent was added: closing the page discards nothing.
    bool added_ = false;
};
