/*
 * Builds and runs the part that the three infiltration wizard pages share: the step tab strip, the
 * site-specific question, the soil list, the climate-centre picker and the one-row recharge grid,
 * all inside a scroll area on the third tab. Derived pages add their rate frames, row layout,
 * checks and recomputations through the pure virtuals. A page's load is meant to run BeginLoad,
 * its own steps, SelectStoredSoil, ShowStoredCity and then EndLoad, so loadFinished_ stays false
 * while stored values are restored and no change is marked. Choices are written straight into the
 * AnalysisState singleton. Next stores them, refuses while a rate problem or store failure is
 * recorded, checks transmissivity and runs the feasibility screen; Previous and the tab clicks go
 * through the same store-and-leave paths.
 */
#include "tier2_site/InfiltrationPage.h"

#include "core/AnalysisOps.h"
#include "core/AnalysisState.h"
#include "platform/BusyPointer.h"
#include "platform/DataGrid.h"
#include "platform/GridCopy.h"
#include "platform/MessageBox.h"
#include "platform/TabStrip.h"
#include "platform/Twips.h"
#include "platform/PageKit.h"
#include "tier2_site/Morvane.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Messages are joined from several sentences with this pair; two in a row leave a blank line
// between paragraphs.
const QString kCrLf = QStringLiteral("\r\n");
const QString kMissingDataTitle = QStringLiteral("Missing Infiltration Data");
const QString kDepthProblemTitle = QStringLiteral("Cannot Calculate Infiltration");
const QString kRatesNotStored =
    QStringLiteral("The calculated rates could not be stored in the analysis database; none of them was changed.");

// LayoutTab gives its margins and gaps in twips, and this turns each one into pixels for
// setGeometry.
int Px(double twips)
{
    return Twips::ToPixels(twips);
}

} // namespace

// soilEntries_ is held by reference, so the list passed in must outlive the page. The constructor
// only builds controls; nothing is read from AnalysisState until the load steps run.
InfiltrationPage::InfiltrationPage(const QString& formName, const QList<Infiltration::SoilEntry>& soilEntries,
                                   const QString& rechargeCaption)
    : WizardPage(formName, Placement::FollowPage), soilEntries_(soilEntries)
{
    SetCaption(QStringLiteral("Tier 2 Input"));

    SSTab1 = new TabStrip(this);
    SSTab1->AddTab(QStringLiteral("WMU Parameters (17)"));
    SSTab1->AddTab(QStringLiteral("Subsurface Parameters (18)"));
    SSTab1->AddTab(QStringLiteral("Infiltration (19)"));
    SSTab1->AddTab(QStringLiteral("Constituent List (20)"));
    // Tab 2 is this step. OnTabClicked treats tab 1 as Previous and tab 3 as Next.
    SSTab1->SetCurrentTabSilently(2);
    // The step's controls sit in a scrolled panel, so a window too low for them keeps
    // every control whole and offers a scroll bar instead of squeezing them away.
    scroll_ = new QScrollArea(SSTab1->TabPage(2));
    scroll_->setObjectName(QStringLiteral("InfiltrationScroll"));
    // The panel's controls take the keyboard, not the panel.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->viewport()->setAutoFillBackground(false);
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("InfiltrationPanel"));
    scroll_->setWidget(content_);
    // From here the step's controls are parented to the scrolled panel rather than to the tab
    // page, so they move with the scroll bars.
    QWidget* tab = content_;

    Label1 = new QLabel(QStringLiteral("Do you have site-specific infiltration?"), tab);
    Label1->setObjectName(QStringLiteral("Label1"));
    optYes = new QRadioButton(QStringLiteral("Yes, I have Site-Specific Infiltration.  Results will be reported for "
                                             "your user-defined liner."),
                              tab);
    optYes->setObjectName(QStringLiteral("optYes"));
    optNo = new QRadioButton(QStringLiteral("No, I do not have Site-Specific Infiltration.  Results will be reported "
                                            "for the default liner type(s)."),
                             tab);
    optNo->setObjectName(QStringLiteral("optNo"));

    Frame1 = AddFrame(QStringLiteral("Frame1"), QStringLiteral("Soil Data"));
    Label2 = new QLabel(QStringLiteral("Please select a soil type:"), Frame1);
    Label2->setObjectName(QStringLiteral("Label2"));
    SoilTypeList = new QListWidget(Frame1);
    SoilTypeList->setObjectName(QStringLiteral("SoilTypeList"));
    SoilTypeList->setAccessibleName(Label2->text());
    auto* soilLayout = new QVBoxLayout(Frame1);
    soilLayout->addWidget(Label2);
    soilLayout->addWidget(SoilTypeList);

    Frame2 = AddFrame(QStringLiteral("Frame2"), QStringLiteral("Local Climate Data"));
    Label3 = new QLabel(QStringLiteral("Nearest Climate Center"), Frame2);
    Label3->setObjectName(QStringLiteral("Label3"));
    cmdselected_cities = new QPushButton(QStringLiteral("View Cities List"), Frame2);
    cmdselected_cities->setObjectName(QStringLiteral("cmdselected_cities"));
    Label4 = new QLabel(QStringLiteral("Selected city"), Frame2);
    Label4->setObjectName(QStringLiteral("Label4"));
    lblCity = new QLabel(QStringLiteral("Please select a city."), Frame2);
    lblCity->setObjectName(QStringLiteral("lblCity"));
    auto* climateLayout = new QVBoxLayout(Frame2);
    auto* centreRow = new QHBoxLayout;
    centreRow->addWidget(Label3);
    centreRow->addWidget(cmdselected_cities);
    centreRow->addStretch();
    auto* cityRow = new QHBoxLayout;
    cityRow->addWidget(Label4);
    cityRow->addWidget(lblCity, 1);
    climateLayout->addLayout(centreRow);
    climateLayout->addLayout(cityRow);
    climateLayout->addStretch();

    Frame4 = AddFrame(QStringLiteral("Frame4"), QStringLiteral("Recharge Rate (m/yr)"));
    // The recharge grid has one column, and its caption is the one the derived page passed in.
    RechargeGrid = NewRateGrid(Frame4, {rechargeCaption}, Frame4->title());
    RechargeGrid->setObjectName(QStringLiteral("RechargeGrid"));
    auto* rechargeLayout = new QVBoxLayout(Frame4);
    rechargeLayout->addWidget(RechargeGrid);

    // The soil list asks for room for every entry, and the recharge grid for its header and one
    // row. These minimum heights become the frames' size hints, which LayoutTab reads as each
    // row's need.
    AskFullHeight(SoilTypeList, static_cast<int>(soilEntries_.size()));
    AskFullHeight(RechargeGrid);

    BackButton = new QPushButton(QStringLiteral("<< &Previous"), this);
    BackButton->setObjectName(QStringLiteral("BackButton"));
    NextButton = new QPushButton(QStringLiteral("&Next >>"), this);
    NextButton->setObjectName(QStringLiteral("NextButton"));

    // currentRowChanged also fires when the load selects the stored soil. OnSoilChosen relies on
    // loadFinished_ so that this does not mark the analysis as changed.
    connect(SoilTypeList, &QListWidget::currentRowChanged, this, &InfiltrationPage::OnSoilChosen);
    connect(cmdselected_cities, &QPushButton::clicked, this, &InfiltrationPage::OnViewCities);
    connect(NextButton, &QPushButton::clicked, this, &InfiltrationPage::OnNext);
    connect(BackButton, &QPushButton::clicked, this, &InfiltrationPage::OnPrevious);
    connect(SSTab1, &TabStrip::TabClicked, this, &InfiltrationPage::OnTabClicked);
    // Resizing the tab page must lay out the scroll area and panel again; eventFilter catches that
    // resize.
    SSTab1->TabPage(2)->installEventFilter(this);
}

QGroupBox* InfiltrationPage::AddFrame(const QString& name, const QString& caption)
{
    // Frames are parented to content_, so frames added by derived pages scroll with the rest of
    // the step.
    auto* frame = new QGroupBox(caption, content_);
    frame->setObjectName(name);
    return frame;
}

// The frame is returned through the out parameter and the grid as the result, so the caller can
// place one and fill the other. Its columns follow the order no liner, single liner, composite
// liner.
DataGrid* InfiltrationPage::AddInfiltrationRates(QGroupBox** frame)
{
    *frame = AddFrame(QStringLiteral("Frame3"), QStringLiteral("Infiltration Rates (m/yr)"));
    DataGrid* grid = NewRateGrid(
        *frame, {QStringLiteral("No Liner"), QStringLiteral("Single Liner"), QStringLiteral("Composite Liner")},
        (*frame)->title());
    grid->setObjectName(QStringLiteral("CalInfGrid"));
    auto* layout = new QVBoxLayout(*frame);
    layout->addWidget(grid);
    return grid;
}

// Rate grids are display only: nothing triggers editing and every column is locked. GridCopy still
// lets their text be copied, and Stretch shares the width among the columns.
DataGrid* InfiltrationPage::NewRateGrid(QWidget* parent, const QStringList& captions, const QString& accessibleName)
{
    auto* grid = new DataGrid(parent);
    grid->SetColumns(captions);
    grid->setAccessibleName(accessibleName);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int col = 0; col < grid->Cols(); ++col)
        grid->SetColumnLocked(col, true);
    GridCopy::Enable(grid);
    return grid;
}

// Tab order is set pairwise along one chain. With pageControls {A, B}, focus moves optYes, optNo,
// SoilTypeList, A, B, BackButton, NextButton. Controls left out of the chain keep Qt's default
// order.
void InfiltrationPage::OrderTabs(std::initializer_list<QWidget*> pageControls)
{
    QList<QWidget*> chain{optYes, optNo, SoilTypeList};
    for (QWidget* control : pageControls)
        chain.append(control);
    chain += {BackButton, NextButton};
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

// BeginLoad resets loadFinished_ so that restoring values marks no change. Soils are appended in
// soilEntries_ order, which makes list row i the entry soilEntries_[i]; SelectedSoil and
// OnSoilChosen index by that row.
void InfiltrationPage::BeginLoad()
{
    loadFinished_ = false;
    ApplyLayout();
    RefreshGrids();
    for (const Infiltration::SoilEntry& entry : soilEntries_)
        SoilTypeList->addItem(entry.text);
}

void InfiltrationPage::SelectStoredSoil()
{
    // A negative row means the stored name matches no entry, and the list is then left without a
    // selection.
    const int row = Infiltration::SoilEntryFor(soilEntries_, AnalysisState::Get().soilTypeName);
    if (row >= 0)
        SoilTypeList->setCurrentRow(row);
}

void InfiltrationPage::ShowStoredCity()
{
    const QString& name = AnalysisState::Get().climateCenterName;
    // With no stored centre, the label keeps the "Please select a city." prompt that the
    // constructor set.
    if (!name.isEmpty())
        lblCity->setText(name);
}

void InfiltrationPage::EndLoad()
{
    // Disabling tab 0 leaves tabs 1 and 3 as the only tab routes away, and OnTabClicked maps those
    // two to Previous and Next.
    SSTab1->SetTabEnabled(0, false);
    loadFinished_ = true;
}

int InfiltrationPage::SelectedSoil() const
{
    const int row = SoilTypeList->currentRow();
    // The result is -1 both when nothing is selected and when the row has no matching soil entry.
    return row >= 0 && row < soilEntries_.size() ? row : -1;
}

QString InfiltrationPage::SelectedSoilText() const
{
    const int row = SelectedSoil();
    return row >= 0 ? soilEntries_.at(row).text : QString();
}

void InfiltrationPage::OnSoilChosen(int row)
{
    // A row of -1 arrives when the list's current item is cleared; it changes nothing.
    if (row < 0 || row >= soilEntries_.size())
        return;
    if (loadFinished_)
        Analysis::MarkAnalysisChanged();
    AnalysisState& state = AnalysisState::Get();
    // The soil number and its name are stored together, so AnalysisState always holds a matching
    // pair. The derived AfterSoilChoice then recomputes from them.
    state.soilType = soilEntries_.at(row).soilType;
    state.soilTypeName = soilEntries_.at(row).soilTypeName;
    AfterSoilChoice();
}

void InfiltrationPage::OnViewCities()
{
    // The cities form is told this page's form name through its CallingFormBox field. The centre
    // is compared before and after Forms::Show, which assumes Show returns only once the list has
    // closed.
    ChildForm* cities = Forms::Load(QStringLiteral("frmCities2"));
    if (!cities)
        return;
    if (auto* box = cities->findChild<QLineEdit*>(QStringLiteral("CallingFormBox")))
        box->setText(FormName());
    AnalysisState& state = AnalysisState::Get();
    const int idBefore = state.climateCenterId;
    const QString nameBefore = state.climateCenterName;
    Forms::Show(QStringLiteral("frmCities2"));
    // The climate centre is saved with the analysis, so a new choice is an unsaved change.
    if (state.climateCenterId != idBefore || state.climateCenterName != nameBefore)
        Analysis::MarkAnalysisChanged();
    // Cancel recomputes with the current centre; with none chosen yet there is nothing to look up.
    if (!state.climateCenterName.isEmpty())
        AfterCityList();
}

// In the base version the waste columns are written but left empty: no conductivity and an empty
// text. The leavingBack flag is ignored here.
void InfiltrationPage::AddWasteChoices(Infiltration::SiteChoices& choices, bool) const
{
    choices.writeWaste = true;
    choices.wasteConductivity.reset();
    choices.wasteCondText = QStringLiteral("");
}

void InfiltrationPage::ApplyRates(const Infiltration::PageRates& rates, bool wastePile)
{
    QString error;
    bool stored = false;
    {
        // The busy pointer is scoped to the store and refresh, so the normal cursor is back before
        // any message box opens.
        BusyPointer busy;
        stored = Infiltration::StoreRates(rates, &error);
        RefreshGrids();
    }
    // A store failure goes into rateStoreFailure_. The missing-rates text is kept in rateProblem_
    // for Next, and it is shown now only after a successful store, so a failed store shows just
    // its failure message.
    NoteRateStore(stored, error, rateStoreFailure_);
    rateProblem_ = Infiltration::MissingRatesMessage(rates.missing, wastePile);
    if (stored && !rateProblem_.isEmpty())
        MessageBox::Show(rateProblem_, MessageBox::Buttons::Ok, kMissingDataTitle, MessageBox::Icon::Information);
}

void InfiltrationPage::NoteRateStore(bool stored, const QString& error, std::optional<QString>& failure)
{
    // A successful store clears a failure recorded earlier; a failed one replaces it with the new
    // error.
    failure.reset();
    if (stored)
        return;
    failure = error;
    MessageBox::ShowFailure(kRatesNotStored, error);
}

void InfiltrationPage::RefreshGrids()
{
    // The recharge rate is read from row "All_Scenarios" of CalRchgRate. Columns missing from the
    // row reach GridDisplay as empty strings.
    ShowRow(RechargeGrid, Infiltration::ReadSingleRow(QStringLiteral("CalRchgRate"), {QStringLiteral("All_Scenarios")}));
}

void InfiltrationPage::ShowRow(DataGrid* grid, const QStringList& stored, double sciFrom)
{
    // The grid is emptied first so it always holds exactly one row. That row is added as
    // tab-separated cells, one for each grid column; sciFrom is passed through to GridDisplay
    // unchanged.
    grid->RemoveAll();
    QStringList shown;
    for (int col = 0; col < grid->Cols(); ++col)
        shown.append(Infiltration::GridDisplay(stored.value(col), sciFrom));
    grid->AddItem(shown.join('\t'));
}

void InfiltrationPage::SetMode(int mode)
{
    AnalysisState& state = AnalysisState::Get();
    // A change is marked only after the load, and only when the mode really differs, so picking
    // the current option again changes nothing.
    if (loadFinished_ && state.infiltrationMode != mode)
        Analysis::MarkAnalysisChanged();
    state.infiltrationMode = mode;
}

void InfiltrationPage::SwitchPage(int mode, const QString& targetForm)
{
    // A rate refused as its edit ended keeps the page, and the option that chose it.
    if (!BeforeLeaving()) {
        (mode == 0 ? optYes : optNo)->setChecked(true);
        return;
    }
    StoreGeometryOnly();
    SetMode(mode);
    // The target form is loaded before it is shown so that its lblCity can take this page's city
    // text; this page is then unloaded.
    const QString city = lblCity->text();
    if (ChildForm* target = Forms::Load(targetForm))
        if (auto* label = target->findChild<QLabel*>(QStringLiteral("lblCity")))
            label->setText(city);
    Forms::Show(targetForm);
    Unload();
}

void InfiltrationPage::OnTabClicked(int)
{
    // The tab that is now current is read, not the argument. Tab 1 acts as Previous, tab 3 as
    // Next, and any other tab does nothing.
    switch (SSTab1->CurrentTab()) {
    case 1: OnPrevious(); break;
    case 3: OnNext(); break;
    default: break;
    }
}

void InfiltrationPage::OnNext()
{
    // Tab 2 is made current again first, so when any check below refuses, the strip still shows
    // this step.
    SSTab1->SetCurrentTabSilently(2);
    if (!BeforeLeaving() || !NextChecks())
        return;
    // The table would hold the rates of an earlier choice.
    for (const std::optional<QString>* failure : {&rateStoreFailure_, &impoundmentStoreFailure_}) {
        if (*failure) {
            MessageBox::ShowFailure(kRatesNotStored, **failure);
            return;
        }
    }
    if (!depthProblem_.isEmpty()) {
        MessageBox::Show(depthProblem_, MessageBox::Buttons::Ok, kDepthProblemTitle, MessageBox::Icon::Information);
        return;
    }
    if (!rateProblem_.isEmpty()) {
        MessageBox::Show(rateProblem_, MessageBox::Buttons::Ok, kMissingDataTitle, MessageBox::Icon::Information);
        return;
    }

    AnalysisState& state = AnalysisState::Get();
    Infiltration::SiteChoices choices;
    const int soil = SelectedSoil();
    choices.soilType = state.soilType;
    choices.soilTypeText = soilEntries_.at(soil).text;
    choices.climateCenter = state.climateCenterId;
    choices.climateCenterText = state.climateCenterName;
    AddWasteChoices(choices, false);
    // The soil and climate centre must be stored before the recharge rate is read and the screen
    // runs; a failure stops Next here.
    if (!Infiltration::StoreSiteChoices(choices, true)) {
        MessageBox::Show(QStringLiteral("ZELK could not store the soil type and climate center in the analysis "
                                        "database.") +
                             kCrLf + kCrLf + QStringLiteral("Please try again."),
                         MessageBox::Buttons::Ok, QStringLiteral("Cannot Proceed"), MessageBox::Icon::Information);
        return;
    }

    // The stored rate, not the rounded one the grid shows.
    const Db::ReadList<QString> stored =
        Infiltration::ReadSingleRow(QStringLiteral("CalRchgRate"), {QStringLiteral("All_Scenarios")});
    if (stored.Failed()) {
        // An unread rate is not a rate the model draws: the aquifer would pass unchecked.
        MessageBox::ShowFailure(QStringLiteral("The recharge rate could not be read from the analysis database, so "
                                               "the aquifer cannot be checked."),
                                stored.Error());
        return;
    }
    // Column 0 of the stored row holds the recharge rate.
    const QString recharge = stored.value(0);
    // A rate the model draws itself is not given, whatever an earlier Next stored.
    state.rechargeRate = -1.0;
    if (recharge != Infiltration::kMonteCarlo)
        if (const auto rate = Infiltration::RateValue(recharge))
            state.rechargeRate = *rate;

    // The check runs only when the aquifer thickness, the conductivity and the recharge are all
    // given. A No answer keeps the page.
    if (state.aquiferThickness != -1.0 && state.aquiferConductivity != -1.0 && state.rechargeRate != -1.0 &&
        !Analysis::CheckTransmissivity(state.aquiferThickness, state.aquiferConductivity, state.rechargeRate)) {
        const QString question =
            QStringLiteral("ZELK has determined that the aquifer system you have described is not likely to support "
                           "a drinking water well.") +
            kCrLf + kCrLf +
            QStringLiteral("If this is inconsistent with your site conditions, you may wish to increase the value of "
                           "aquifer thickness or aquifer hydraulic conductivity.") +
            QStringLiteral("If either of these changes are inappropriate for your site, you may still proceed with "
                           "the analysis.") +
            kCrLf + kCrLf + QStringLiteral("Do you wish to proceed with this analysis?");
        if (MessageBox::Show(question, MessageBox::Buttons::YesNo, QStringLiteral("Transmissivity Check Warning")) !=
            MessageBox::Answer::Yes)
            return;
    }

    // The page stays disabled while the screen runs. It is enabled again only when the screen
    // fails; on success the wizard moves on to the constituent list.
    setEnabled(false);
    const bool feasible = Morvane::RunFeasibilityScreen();
    if (!feasible) {
        setEnabled(true);
        return;
    }
    NavigateTo(QStringLiteral("frmLAEChemList"));
}

bool InfiltrationPage::StoreBeforeSave()
{
    // An open edit is committed first, so the stored choices match what the page shows.
    BeforeLeaving();
    const AnalysisState& state = AnalysisState::Get();
    Infiltration::SiteChoices choices;
    // A soil is written only when one is selected, and a centre only when one has a name;
    // otherwise those fields of choices stay unset.
    if (SelectedSoil() >= 0) {
        choices.soilType = state.soilType;
        choices.soilTypeText = SelectedSoilText();
    }
    if (!state.climateCenterName.isEmpty()) {
        choices.climateCenter = state.climateCenterId;
        choices.climateCenterText = state.climateCenterName;
    }
    AddWasteChoices(choices, true);
    QString error;
    if (Infiltration::StoreSiteChoices(choices, false, &error))
        return true;
    MessageBox::ShowFailure(QStringLiteral("The choices on this page could not be stored in the analysis database; "
                                           "none of them was changed."),
                            error);
    return false;
}

void InfiltrationPage::OnPrevious()
{
    // Either refusal puts tab 2 back as current, because a click on tab 1 also arrives here.
    if (!BeforeLeaving() || !StoreBeforeSave()) {
        SSTab1->SetCurrentTabSilently(2);
        return;
    }
    NavigateTo(QStringLiteral("frmLAESubParams"));
}

void InfiltrationPage::LayoutControls()
{
    // The strip and buttons are placed first, so the tab page has its final size before LayoutTab
    // reads it.
    PageKit::PlaceStripAndButtons(this, SSTab1, BackButton, NextButton);
    LayoutTab();
}

bool InfiltrationPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == SSTab1->TabPage(2) && event->type() == QEvent::Resize)
        LayoutTab();
    // The base filter's result is returned, so the resize event still reaches the tab page.
    return WizardPage::eventFilter(watched, event);
}

void InfiltrationPage::LayoutTab()
{
    const QWidget* page = SSTab1->TabPage(2);
    scroll_->setGeometry(page->rect());
    const int margin = Px(120);
    const int gap = Px(45);
    // The options' long captions read whole: a page narrower than they are scrolls sideways.
    const int wanted = 2 * margin + Px(240) + std::max(optYes->sizeHint().width(), optNo->sizeHint().width());
    const int rowWidth = std::max(page->width(), wanted) - 2 * margin;
    // Rows of equal height while that shows every frame whole; otherwise each row gets
    // what its frames need and any rest is shared, the panel growing beyond the page.
    int needs[3] = {0, 0, 0};
    for (int row = 0; row < 3; ++row) {
        const QList<QWidget*> frames = RowFrames(row);
        for (const QWidget* frame : frames) {
            // A wrapping label needs more lines in a narrow frame.
            const int width = rowWidth / static_cast<int>(frames.size());
            const int wrapped = frame->hasHeightForWidth() ? frame->heightForWidth(width) : 0;
            needs[row] = std::max({needs[row], frame->minimumSizeHint().height(), wrapped});
        }
    }
    const int lineHeight = std::max(Label1->sizeHint().height(), optYes->sizeHint().height());
    // The options block is the top margin, the label and the two options (each one line high) and
    // the Px(30) and Px(90) spacings used below.
    const int optionsHeight = margin + 3 * lineHeight + Px(30) + Px(90);
    const int needed = optionsHeight + needs[0] + needs[1] + needs[2] + 2 * gap + margin;
    const int barWidth = scroll_->verticalScrollBar()->sizeHint().width();
    const int barHeight = scroll_->horizontalScrollBar()->sizeHint().height();
    // A horizontal bar is needed when the captions do not fit. A vertical bar is needed when the
    // content is taller than the view, with room left for any horizontal bar. A vertical bar
    // narrows the view by barWidth, so the horizontal bar is decided again; for example, with
    // wanted 600 and a page 610 wide, a 15-pixel vertical bar makes both bars appear.
    bool sideways = wanted > page->width();
    const bool downwards = needed > page->height() - (sideways ? barHeight : 0);
    if (downwards && wanted > page->width() - barWidth)
        sideways = true;
    const int viewWidth = page->width() - (downwards ? barWidth : 0);
    const int viewHeight = page->height() - (sideways ? barHeight : 0);
    // The panel is at least as large as the view and never narrower than 1 pixel, so it always
    // fills the visible area.
    content_->resize(std::max({viewWidth, wanted, 1}), std::max(viewHeight, needed));
    const QWidget* tab = content_;
    const int inner = std::max(tab->width() - 2 * margin, Px(1000));
    int top = margin;
    Label1->setGeometry(margin, top, inner, lineHeight);
    top += lineHeight + Px(30);
    optYes->setGeometry(margin + Px(240), top, inner - Px(240), lineHeight);
    top += lineHeight;
    optNo->setGeometry(margin + Px(240), top, inner - Px(240), lineHeight);
    top += lineHeight + Px(90);

    // available is never below 3 × Px(600).
    const int available = std::max(tab->height() - margin - top - 2 * gap, 3 * Px(600));
    const int total = needs[0] + needs[1] + needs[2];
    int heights[3];
    // Example: with available 600 and needs {150, 250, 100}, a third (200) is below the largest
    // need, so each row gets its need plus (600 − 500) / 3 = 33, which gives {183, 283, 133}. If
    // every need were 200 or less, each row would get 200.
    for (int row = 0; row < 3; ++row) {
        if (available / 3 >= std::max({needs[0], needs[1], needs[2]}))
            heights[row] = available / 3;
        else
            heights[row] = needs[row] + std::max(available - total, 0) / 3;
    }
    const QRect rowOne(margin, top, inner, heights[0]);
    const QRect rowTwo(margin, rowOne.bottom() + 1 + gap, inner, heights[1]);
    const QRect rowThree(margin, rowTwo.bottom() + 1 + gap, inner, heights[2]);
    LayoutRows(rowOne, rowTwo, rowThree);
}

void InfiltrationPage::AskFullHeight(QListWidget* list, int lines)
{
    // Each item counts as the font height plus 4, and the frame is counted twice. For example, six
    // soils at a font height of 16 ask for 120 pixels plus two frame widths.
    const int line = QFontMetrics(list->font()).height() + 4;
    list->setMinimumHeight(lines * line + 2 * list->frameWidth());
}

void InfiltrationPage::AskFullHeight(DataGrid* grid)
{
    // This is the header, one default-height row, the frame on both sides and 2 more pixels.
    grid->setMinimumHeight(grid->horizontalHeader()->sizeHint().height() +
                           grid->verticalHeader()->defaultSectionSize() + 2 * grid->frameWidth() + 2);
}
