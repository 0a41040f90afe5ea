#pragma once

#include "shell/WizardPage.h"
#include "tier2_site/Infiltration.h"

#include <initializer_list>
#include <optional>

class DataGrid;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollArea;
class TabStrip;

// What the three infiltration pages share: the step tabs, the site-specific infiltration
// question, the soil list, the climate centre, the recharge grid, and the Next sequence
// that stores the site choices and runs the transmissivity check and the feasibility screen.
class InfiltrationPage : public WizardPage {
    Q_OBJECT

public:
    // Recomputes the rates this page shows from the current site choices.
    virtual void SetInfil() = 0;
    // Writes the soil, climate centre and waste choices shown, as Previous does; false
    // (after its message) when they could not be stored.
    bool StoreBeforeSave() override;

protected:
    InfiltrationPage(const QString& formName, const QList<Infiltration::SoilEntry>& soilEntries,
                     const QString& rechargeCaption);

    // Tab moves through the controls in the order the page shows them: the options, then
    // the page's own controls between the soil list and the buttons, given in screen order.
    void OrderTabs(std::initializer_list<QWidget*> pageControls);

    // Steps of the load every page shares, around the page's own.
    void BeginLoad();
    void SelectStoredSoil();
    void ShowStoredCity();
    void EndLoad();

    bool LoadFinished() const { return loadFinished_; }
    int SelectedSoil() const;
    QString SelectedSoilText() const;

    // The page's checks of the Next sequence (messages shown); false keeps the page.
    virtual bool NextChecks() = 0;
    // The waste columns the page writes into Infiltration Controls.
    virtual void AddWasteChoices(Infiltration::SiteChoices& choices, bool leavingBack) const;
    // After a soil choice, and after the climate centre list has closed.
    virtual void AfterSoilChoice() = 0;
    virtual void AfterCityList() = 0;
    // Before the page is left by any route (an open edit is committed); false when a check
    // refused the edit, which stops Next, Previous and the switch to another page.
    virtual bool BeforeLeaving() { return true; }

    // Stores the computed rates, refreshes the grids and tells the user what Infil lacks.
    void ApplyRates(const Infiltration::PageRates& rates, bool wastePile);
    // After a store of computed rates: a failure is shown, and kept in failure (until a store
    // of the same rates succeeds) for Next, which refuses while one is kept.
    static void NoteRateStore(bool stored, const QString& error, std::optional<QString>& failure);
    virtual void RefreshGrids();
    // Shows a stored row of a rate table in a one-row grid.
    static void ShowRow(DataGrid* grid, const QStringList& stored, double sciFrom = 1000.0);

    // The site-specific infiltration options: switch to the target page, or only set the mode.
    void SwitchPage(int mode, const QString& targetForm);
    void SetMode(int mode);

    void LayoutControls() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Places the page's frames in the three rows below the options.
    virtual void LayoutRows(const QRect& rowOne, const QRect& rowTwo, const QRect& rowThree) = 0;
    // The frames in row 0, 1 or 2; a row is given at least the height they need when it can be.
    virtual QList<QWidget*> RowFrames(int row) const = 0;
    // A list or a one-row grid asks for the height that shows all its lines.
    static void AskFullHeight(QListWidget* list, int lines);
    static void AskFullHeight(DataGrid* grid);

    QGroupBox* AddFrame(const QString& name, const QString& caption);
    static DataGrid* NewRateGrid(QWidget* parent, const QStringList& captions, const QString& accessibleName);
    // The frame "Frame3" with the rates of the three liners, "CalInfGrid", filling it.
    DataGrid* AddInfiltrationRates(QGroupBox** frame);

    TabStrip* SSTab1 = nullptr;
    QLabel* Label1 = nullptr;
    QRadioButton* optYes = nullptr;
    QRadioButton* optNo = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLabel* Label2 = nullptr;
    QListWidget* SoilTypeList = nullptr;
    QGroupBox* Frame2 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* cmdselected_cities = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* lblCity = nullptr;
    QGroupBox* Frame4 = nullptr;
    DataGrid* RechargeGrid = nullptr;
    QPushButton* BackButton = nullptr;
    QPushButton* NextButton = nullptr;

    // What the last computations could not deliver; Next refuses while either is set.
    QString rateProblem_;     // rates the Infil table lacks
    QString depthProblem_;    // impoundment rates that cannot be calculated from the depths
    // Why the computed rates could not be stored.
    std::optional<QString> rateStoreFailure_;          // those of the soil and climate centre
    std::optional<QString> impoundmentStoreFailure_;   // those of an impoundment's depths

private:
    void OnSoilChosen(int row);
    void OnViewCities();
    void OnNext();
    void OnPrevious();
    void OnTabClicked(int previousTab);
    void LayoutTab();

    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;

    const QList<Infiltration::SoilEntry>& soilEntries_;
    bool loadFinished_ = false;
};
