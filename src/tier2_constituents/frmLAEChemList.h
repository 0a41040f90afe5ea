#pragma once

#include "shell/WizardPage.h"

#include <QList>

class DataGrid;
class ConstituentOptions;
class QLabel;
class QListWidget;
class QPushButton;
class TabStrip;
struct ChemListRow;

// "Constituent List (20)": the Tier 2 constituents with their leachate concentrations,
// chosen from every constituent of the database.
class frmLAEChemList : public WizardPage {
    Q_OBJECT

public:
    frmLAEChemList();
    ~frmLAEChemList() override;

    void FormLoad() override;
    // A save while the page is open keeps the list the page shows, as Previous does.
    bool StoreBeforeSave() override;

    // Appends a grid row unless a row's CAS text is casText already; false when none was added.
    Q_INVOKABLE bool AppendChemGridRow(const QString& casText, const QString& name);
    // Every constituent of the database in the master list, by ascending CAS; the options stay.
    Q_INVOKABLE void RebuildMasterList();

protected:
    void LayoutControls() override;

private:
    void ShowMasterEntries(const QStringList& entries);
    void Add();
    void Remove();
    void ChemGrid_BeforeUpdate(int row, int col, const QString& oldText, const QString& newText, bool* cancel);
    QList<ChemListRow> ListRows() const;
    bool Store(bool refreshDaughters);
    void Next();
    void Previous();

    TabStrip* SSTab1;
    ConstituentOptions* options_;
    QLabel* Label3;
    QListWidget* lstMaster;
    QPushButton* cmdAdd;
    QPushButton* cmdRemove;
    QLabel* gridCaption_;
    DataGrid* ChemGrid;
    QPushButton* cmdAddNew;
    QPushButton* NextButton;
    QPushButton* BackButton;
    bool loaded_ = false;
    // Why the stored list could not be read: the grid then cannot replace it.
    QString unread_;
    bool optionsArmed_ = false;
};
