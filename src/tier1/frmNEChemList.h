#pragma once

#include "shell/WizardPage.h"

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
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
    QString SelectedFilter() const;
    QString SelectedSortOrder() const;
    void BuildMasterList(const QString& filter, const QString& sortOrder);
    void Search(QLineEdit* box, bool byName);
    void Add();
    void Remove();
    void UpdateNextEnabled();
    QStringList SelectedEntries() const;
    void Next();
    void Previous();

    TabStrip* SSTab1;
    QGroupBox* frameSearch_;
    QGroupBox* frameSort_;
    QGroupBox* frameType_;
    QLineEdit* txtChemical;
    QLineEdit* txtCAS;
    QRadioButton* optSortChem;
    QRadioButton* optSortCas;
    QRadioButton* optAll;
    QRadioButton* optOrganic;
    QRadioButton* optMetal;
    QListWidget* lstMaster;
    QListWidget* lstSelected;
    QPushButton* cmdAdd;
    QPushButton* cmdRemove;
    QPushButton* NextButton;
    QPushButton* BackButton;
    bool loaded_ = false;
    bool filterReady_ = false;
};
