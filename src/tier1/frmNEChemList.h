#pragma once

#include "shell/WizardPage.h"

class ConstituentOptions;
class QListWidget;
class QPushButton;
class TabStrip;

// "Constituent List (7)": the Tier 1 constituents, chosen from the shipped ones.
class frmNEChemList : public WizardPage {
    Q_OBJECT

public:
    frmNEChemList();
    ~frmNEChemList() override;

    void FormLoad() override;
    // The list shown is the selection a save keeps.
    bool StoreBeforeSave() override;

protected:
    void LayoutControls() override;

private:
    void BuildMasterList(const QString& filter, const QString& sortOrder);
    void Add();
    void Remove();
    void UpdateNextEnabled();
    QStringList SelectedEntries() const;
    bool NothingToStore() const;
    bool Store();
    void Next();
    void Previous();

    TabStrip* SSTab1;
    ConstituentOptions* options_;
    QListWidget* lstMaster;
    QListWidget* lstSelected;
    QPushButton* cmdAdd;
    QPushButton* cmdRemove;
    QPushButton* NextButton;
    QPushButton* BackButton;
    bool loaded_ = false;
    bool filterReady_ = false;
    // Why the stored selection could not be read when the page loaded; empty when it was.
    QString unread_;
};
