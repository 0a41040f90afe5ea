#pragma once

#include "shell/WizardPage.h"

#include <array>

class DataGrid;
class QLineEdit;
class QPushButton;
class TabStrip;

// "Results - No Liner (11)" to "Results - Composite Liner (13)": how every
// selected constituent fares against each liner design.
class frmNEOutDetails : public WizardPage {
    Q_OBJECT

public:
    frmNEOutDetails();
    ~frmNEOutDetails() override;

    void FormLoad() override;

protected:
    void LayoutControls() override;

private:
    DataGrid* MakeGrid(int tab, const QString& prefix, const QStringList& columns, const QString& caption);
    void TabChanged();
    void Next();
    void Previous();
    bool OnRecommendation() const;

    TabStrip* SSTab1;
    std::array<DataGrid*, 3> MCLGrid{};
    std::array<DataGrid*, 3> HBNGrid{};
    QLineEdit* txtDaughterWarn;
    QPushButton* BackButton;
    QPushButton* DetailsButton;
    QPushButton* NextButton;
};
