/*
 * Builds and runs the Constituent List tab of the Tier 2 wizard. A searchable, filterable master
 * list of constituents sits on the left, and a grid of the selected constituents with their
 * leachate concentrations on the right. FormLoad fills the master list from the saved filter and
 * sort order, and the grid from [LocChems]. Add and Remove change the grid, marking the analysis
 * changed once the page has loaded. Next checks every concentration for presence, range and
 * solubility, then stores the list with StoreTier2Constituents and moves to the properties page.
 * Previous and StoreBeforeSave store it without those checks, and a failed read of the stored list
 * blocks every store.
 */
#include "tier2_constituents/frmLAEChemList.h"

#include "core/AnalysisOps.h"
#include "core/AnalysisState.h"
#include "core/ConstituentEntry.h"
#include "core/Database.h"
#include "core/Display.h"
#include "platform/BusyPointer.h"
#include "platform/ConstituentOptions.h"
#include "platform/DataGrid.h"
#include "platform/GridEditing.h"
#include "platform/GridFit.h"
#include "platform/MessageBox.h"
#include "platform/PageKit.h"
#include "platform/TabStrip.h"
#include "platform/Twips.h"
#include "tier2_constituents/ChemListRules.h"
#include "tier2_constituents/Tier2Store.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

ZELK_REGISTER_FORM(frmLAEChemList)

namespace {

// Column of the concentration in ChemGrid; columns 0 and 1 hold the CAS text and the name and are
// locked.
constexpr int kConcCol = 2;

// Shown both when a typed concentration leaves the range and when Next finds a stored one outside
// it. The range is the one ConcentrationInRange applies.
const NumberRule::Refusal kBadData{QStringLiteral("KRUVASK cannot process contaminants with leachate concentrations "
                                                  "greater than 1000 mg/L.or less than or equal to 0"),
                                   QStringLiteral("Bad Data"), MessageBox::Icon::Information};

// The rule of the concentration column: a number the model can take, said as it is typed
// and not first at Next ("1E400" is too large, not 0).
std::optional<NumberRule::Refusal> ConcentrationRefusal(const QString& text)
{
    // Unreadable text gets the warning icon, and a readable number outside the model's range gets
    // the information icon: "abc" is refused as not a number, "0" and "1500" as bad data.
    const zelk::Display::TypedNumber conc = ChemList::ReadConcentration(text);
    if (!conc.isNumber)
        return NumberRule::Refusal{QStringLiteral("Your entry cannot be interpreted as a number."),
                                   QStringLiteral("Data Entry Error"), MessageBox::Icon::Warning};
    if (!ChemList::ConcentrationInRange(conc.value))
        return kBadData;
    return std::nullopt;
}

} // namespace

frmLAEChemList::frmLAEChemList() : WizardPage(QStringLiteral("frmLAEChemList"), Placement::FollowPage)
{
    SetCaption(QStringLiteral("Tier 2 Input"));
    SetHelpContextId(109);

    SSTab1 = new TabStrip(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->AddTab(QStringLiteral("Subsurface Parameters (18)"));
    SSTab1->AddTab(QStringLiteral("Infiltration (19)"));
    SSTab1->AddTab(QStringLiteral("Constituent List (20)"));
    SSTab1->AddTab(QStringLiteral("Constituent Properties (21)"));
    // Only tab 2, the constituent list, receives controls on this page.
    SSTab1->SetCurrentTabSilently(2);
    QWidget* tab = SSTab1->TabPage(2);

    options_ = new ConstituentOptions(this, tab, QStringLiteral("All constituents"));
    options_->searchFrame->setObjectName(QStringLiteral("Frame1"));
    options_->sortFrame->setObjectName(QStringLiteral("Frame2"));
    options_->typeFrame->setObjectName(QStringLiteral("Frame3"));

    lstMaster = new QListWidget(tab);
    lstMaster->setObjectName(QStringLiteral("lstMaster"));
    // Extended selection lets Add move several master entries at once.
    lstMaster->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstMaster->setAccessibleName(QStringLiteral("All Constituents"));
    Label3 = new QLabel(QStringLiteral("All Constituents"), tab);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setBuddy(lstMaster);

    cmdAdd = PageKit::MakeIconButton(tab, QStringLiteral("cmdAdd"), style()->standardIcon(QStyle::SP_ArrowRight),
                                     QStringLiteral("Add Constituent"));
    cmdRemove = PageKit::MakeIconButton(tab, QStringLiteral("cmdRemove"), style()->standardIcon(QStyle::SP_ArrowLeft),
                                        QStringLiteral("Delete Constituent"));

    ChemGrid = new DataGrid(tab);
    ChemGrid->setObjectName(QStringLiteral("ChemGrid"));
    ChemGrid->SetColumns({QStringLiteral("CAS Number"), QStringLiteral("Constituent Name"),
                          QStringLiteral("Leachate Concentration (mg/L)")});
    // With the first two columns locked, only the concentration can be edited.
    ChemGrid->SetColumnLocked(0, true);
    ChemGrid->SetColumnLocked(1, true);
    ChemGrid->SetRecordSelectors(true);
    ChemGrid->horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    // The design shares: a fifth for the CAS number, two fifths each for the name and the
    // concentration; each caption breaks at its blanks, bold or plain ("(mg/L)" whole).
    GridFit::Attach(ChemGrid, {20, 40, 40});
    gridCaption_ = PageKit::MakeGridCaption(tab, ChemGrid, QStringLiteral("Selected Constituents"));
    // Every character reaches the concentration cell, whose check says what is wrong with
    // the text: a letter dropped while typing would change the number without a word.
    new GridEditing(ChemGrid, [](int col, QChar) { return col == kConcCol; });
    // Each concentration is judged by ConcentrationRefusal when its edit ends, so a bad value is
    // answered before Next.
    ChemGrid->SetNumberColumn(kConcCol, {[](int, const QString& text, bool) { return ConcentrationRefusal(text); }});
    connect(ChemGrid, &DataGrid::BeforeUpdate, this, &frmLAEChemList::ChemGrid_BeforeUpdate);

    cmdAddNew = PageKit::MakeButton(tab, QStringLiteral("cmdAddNew"), QStringLiteral("&Add New Constituent"));
    NextButton = PageKit::MakeButton(this, QStringLiteral("NextButton"), QStringLiteral("&Next >>"));
    BackButton = PageKit::MakeButton(this, QStringLiteral("BackButton"), QStringLiteral("<< &Previous"));
    // Tab follows the screen: search, options, the master list, the arrows, the grid,
    // the new-constituent button, then Previous and Next. In the grid Tab goes from one
    // concentration cell to the next, and past the last row's on to the new-constituent button.
    QWidget::setTabOrder(options_->txtChemical, options_->txtCAS);
    QWidget::setTabOrder(options_->txtCAS, options_->optSortChem);
    QWidget::setTabOrder(options_->optSortChem, options_->optSortCas);
    QWidget::setTabOrder(options_->optSortCas, options_->optAll);
    QWidget::setTabOrder(options_->optAll, options_->optOrganic);
    QWidget::setTabOrder(options_->optOrganic, options_->optMetal);
    QWidget::setTabOrder(options_->optMetal, lstMaster);
    QWidget::setTabOrder(lstMaster, cmdAdd);
    QWidget::setTabOrder(cmdAdd, cmdRemove);
    QWidget::setTabOrder(cmdRemove, ChemGrid);
    QWidget::setTabOrder(ChemGrid, cmdAddNew);
    QWidget::setTabOrder(cmdAddNew, BackButton);
    QWidget::setTabOrder(BackButton, NextButton);

    // Add is the page's default button; in the grid Enter ends the edit instead.
    PageKit::EnterPresses(this, cmdAdd, ChemGrid);

    connect(cmdAdd, &QPushButton::clicked, this, &frmLAEChemList::Add);
    connect(lstMaster, &QListWidget::itemDoubleClicked, this, &frmLAEChemList::Add);
    connect(cmdRemove, &QPushButton::clicked, this, &frmLAEChemList::Remove);
    connect(cmdAddNew, &QPushButton::clicked, this, [this] {
        // The page keeps the keyboard on the button, so it has it again when the
        // new-constituent windows close, by their Alt key too.
        cmdAddNew->setFocus(Qt::OtherFocusReason);
        Forms::Show(QStringLiteral("frmValidateConstituent"));
    });
    // Typing in the search boxes looks entries up in the master list through FindEntry.
    options_->SearchIn(lstMaster, ChemList::FindEntry);
    // Changing the filter or sort rebuilds the master list only once optionsArmed_ is set.
    // FormLoad sets it after restoring the saved filter, so restoring the filter rebuilds nothing.
    options_->ShowOnChange([this] { return optionsArmed_; },
                           [this](const QString& filter, const QString& sortOrder) {
                               ShowMasterEntries(ChemList::MasterEntries(filter, sortOrder));
                           });

    connect(NextButton, &QPushButton::clicked, this, &frmLAEChemList::Next);
    connect(BackButton, &QPushButton::clicked, this, &frmLAEChemList::Previous);
    // Clicking another tab runs Previous or Next, with all their checks and the store.
    PageKit::StepOnTabClick(this, SSTab1, 2, [this] { Previous(); }, [this] { Next(); });
    // The tab's controls are laid out again whenever its page is resized.
    PageKit::RelayoutOnResize(SSTab1->TabPage(2), [this] { LayoutControls(); });
}

frmLAEChemList::~frmLAEChemList()
{
    // The tab strip's signals are blocked before the children are destroyed, so no tab change
    // emitted during teardown reaches Previous or Next.
    SSTab1->blockSignals(true);
}

void frmLAEChemList::FormLoad()
{
    BusyPointer busy;
    // loaded_ stays false while the grid is filled, so filling it marks nothing changed.
    loaded_ = false;
    ApplyLayout();
    // The Subsurface Parameters tab cannot be reached from this page.
    SSTab1->SetTabEnabled(0, false);

    options_->RestoreFilter();
    optionsArmed_ = true;
    // Any stored sort order other than "Name" falls back to CAS, and the resulting value is
    // written back to the analysis state.
    const QString order = AnalysisState::Get().constituentSortOrder == QLatin1String("Name") ? QStringLiteral("Name")
                                                                                             : QStringLiteral("CAS");
    (order == QLatin1String("Name") ? options_->optSortChem : options_->optSortCas)->setChecked(true);
    ShowMasterEntries(ChemList::MasterEntries(options_->SelectedFilter(), order));
    AnalysisState::Get().constituentSortOrder = order;

    // Rows carried over from Tier 1 may lack a name or a concentration.
    const Db::RowSet rows = Db::Rows(QStringLiteral("SELECT [CAS], [ChemicalName], [Leachateconc] FROM [LocChems]"));
    for (const QSqlRecord& row : rows) {
        // A Null concentration shows as an empty cell, which Next later asks the user to fill.
        const QString conc = row.isNull(2) ? QString() : zelk::Display::GeneralNumber(row.value(2).toDouble());
        ChemGrid->AddItem(zelk::Display::FormatCAS(row.value(0).toInt()) + QLatin1Char('\t') +
                          row.value(1).toString() + QLatin1Char('\t') + conc);
    }
    ChemGrid->clearSelection();
    loaded_ = true;
    // The read error is kept until the page loads again; Store refuses to write while it is set.
    unread_ = rows.Failed() ? rows.Error() : QString();
    if (rows.Failed()) {
        // The busy pointer is released before the message box opens, so the box is shown with the
        // normal pointer.
        busy.Release();
        MessageBox::Show(QStringLiteral("The constituent list could not be read from the analysis database.\r\n\r\n") +
                             unread_,
                         MessageBox::Buttons::Ok, QString(), MessageBox::Icon::Critical);
    }
}

void frmLAEChemList::ShowMasterEntries(const QStringList& entries)
{
    lstMaster->clear();
    lstMaster->addItems(entries);
}

// Shows every constituent in CAS order, whatever filter and sort options are shown.
void frmLAEChemList::RebuildMasterList()
{
    ShowMasterEntries(ChemList::MasterEntries(QStringLiteral("All"), QStringLiteral("CAS")));
}

bool frmLAEChemList::AppendChemGridRow(const QString& casText, const QString& name)
{
    // A CAS already in the grid is not added again, found by a scan of column 0; the return value
    // says whether a row was appended.
    for (int row = 0; row < ChemGrid->Rows(); ++row)
        if (ChemGrid->CellText(row, 0) == casText)
            return false;
    // The new row has no concentration text, so Next will ask for one.
    ChemGrid->AddItem(casText + QLatin1Char('\t') + name);
    return true;
}

void frmLAEChemList::Add()
{
    // The analysis is marked changed even when nothing is selected or every selected entry is
    // already in the grid.
    if (loaded_)
        Analysis::MarkAnalysisChanged();
    for (int i = 0; i < lstMaster->count(); ++i) {
        const QListWidgetItem* item = lstMaster->item(i);
        if (item->isSelected())
            AppendChemGridRow(ConstituentEntry::CasText(item->text()), ConstituentEntry::Name(item->text()));
    }
}

void frmLAEChemList::Remove()
{
    const QList<int> rows = ChemGrid->SelectedRows();
    if (rows.isEmpty()) {
        MessageBox::Show(QStringLiteral("In order to remove chemicals, please select the row(s) to be deleted by "
                                        "clicking the selector column (just left of the CAS number column) in the "
                                        "grid.  The entire row will be highlighted when the row is selected."),
                         MessageBox::Buttons::Ok, QStringLiteral("Nothing Selected"), MessageBox::Icon::Information);
        return;
    }
    if (loaded_)
        Analysis::MarkAnalysisChanged();
    // Rows are removed in the reverse of the SelectedRows order; when that order is ascending,
    // each removal leaves the indexes still to go unchanged.
    for (auto row = rows.crbegin(); row != rows.crend(); ++row)
        ChemGrid->removeRow(*row);
}

// Only marks the analysis changed; it never refuses the edit and leaves the last argument
// untouched.
void frmLAEChemList::ChemGrid_BeforeUpdate(int, int col, const QString& oldText, const QString& newText, bool*)
{
    // Emptying a concentration is no change until Next asks for one.
    if (col == kConcCol && !newText.isEmpty() && newText != oldText)
        Analysis::MarkAnalysisChanged();
}

QList<ChemListRow> frmLAEChemList::ListRows() const
{
    QList<ChemListRow> rows;
    // Rows are taken in grid order, each concentration exactly as typed.
    for (int row = 0; row < ChemGrid->Rows(); ++row)
        rows.append({ChemGrid->CellText(row, 0), ChemGrid->CellText(row, 1), ChemGrid->CellText(row, kConcCol)});
    return rows;
}

// Both failure paths show a critical message and return false, so a caller only has to stop.
bool frmLAEChemList::Store(bool refreshDaughters)
{
    // What the grid shows is not the stored list: storing it would drop the constituents
    // that could not be read.
    if (!unread_.isEmpty()) {
        MessageBox::Show(QStringLiteral("The constituent list could not be read from the analysis database, so it "
                                        "cannot be stored; nothing of it was changed.\r\n\r\n") + unread_,
                         MessageBox::Buttons::Ok, QString(), MessageBox::Icon::Critical);
        return false;
    }
    QString error;
    // refreshDaughters is passed through: Next refreshes the daughter rows, while Previous and
    // StoreBeforeSave do not.
    if (StoreTier2Constituents(ListRows(), refreshDaughters, &error))
        return true;
    MessageBox::Show(QStringLiteral("The constituent list could not be stored in the analysis database; "
                                    "nothing of it was changed.\r\n\r\n") + error,
                     MessageBox::Buttons::Ok, QString(), MessageBox::Icon::Critical);
    return false;
}

bool frmLAEChemList::StoreBeforeSave()
{
    // An empty grid is not stored, so saving with no constituents leaves [LocChems] as it was.
    if (ChemGrid->Rows() == 0)
        return true;
    return Store(false);
}

void frmLAEChemList::Next()
{
    // The list tab is selected first, so Next's messages and cell marks appear over the grid even
    // when it was started by a tab click.
    SSTab1->SetCurrentTabSilently(2);
    // A concentration refused as its edit ended stays in its cell to be corrected.
    if (!ChemGrid->CommitPendingEdit())
        return;
    if (ChemGrid->Rows() == 0) {
        MessageBox::Show(QStringLiteral("You must select at least one constituent before proceeding."),
                         MessageBox::Buttons::Ok, QStringLiteral("No Chemicals Selected"),
                         MessageBox::Icon::Information);
        return;
    }
    // Empty concentration cells are all caught here, before any row's range is checked.
    if (MarkEmptyCells(ChemGrid, kConcCol)) {
        MessageBox::Show(QStringLiteral("You must specify the leachate concentration for all the selected chemicals."),
                         MessageBox::Buttons::Ok, QStringLiteral("Missing Data"), MessageBox::Icon::Information);
        ChemGrid->setFocus();
        return;
    }
    for (int row = 0; row < ChemGrid->Rows(); ++row) {
        // Loaded concentrations never passed the cell check, so the range is checked again here: a
        // stored 2000 mg/L stops Next at its row.
        const std::optional<double> typed = ChemList::ReadConcentration(ChemGrid->CellText(row, kConcCol)).value;
        if (!ChemList::ConcentrationInRange(typed)) {
            // The first out-of-range row is marked and Next stops; later rows are not checked.
            ChemGrid->SetCellStyle(row, kConcCol, QStringLiteral("Missing"));
            kBadData.Show();
            return;
        }
        // Each row's solubility is read from [Chemical Data] by the CAS parsed from the grid's
        // text.
        const Db::RowSet chemical =
            Db::Rows(QStringLiteral("SELECT [ChemicalName], [Solubility_Value] FROM [Chemical Data] WHERE [CAS] = ?"),
                     {zelk::Display::ParseCAS(ChemGrid->CellText(row, 0))});
        // A solubility that could not be read is not one that is not recorded.
        if (chemical.Failed()) {
            MessageBox::ShowFailure(QStringLiteral("The solubility of ") + ChemGrid->CellText(row, 1) +
                                        QStringLiteral(" could not be read from the constituent database, so the "
                                                       "leachate concentrations cannot be checked."),
                                    chemical.Error());
            return;
        }
        // A constituent missing from [Chemical Data], or with no recorded solubility, passes
        // without a question.
        if (chemical.isEmpty() || Db::IsNull(chemical.first(), QStringLiteral("Solubility_Value")))
            continue;
        const double solubility = Db::Number(chemical.first(), QStringLiteral("Solubility_Value"));
        // A concentration equal to the solubility passes; only a larger one brings the question.
        if (*typed <= solubility)
            continue;
        const MessageBox::Answer answer = MessageBox::Show(
            QStringLiteral("The leachate concentration specified for ") +
                Db::Text(chemical.first(), QStringLiteral("ChemicalName")) +
                QStringLiteral(" is greater than the cited solubility value in the database of ") +
                zelk::Display::GeneralNumber(solubility) +
                QStringLiteral(" mg/l.\r\nDo you want to change the leachate concentration ?"),
            MessageBox::Buttons::YesNo);
        // Yes marks the cell and stops. No accepts the concentration and goes on, so several rows
        // can ask in turn before the list is stored.
        if (answer == MessageBox::Answer::Yes) {
            ChemGrid->SetCellStyle(row, kConcCol, QStringLiteral("Missing"));
            return;
        }
    }
    {
        // The inner block ends the busy pointer before navigating to the properties page.
        BusyPointer busy;
        if (!Store(true))
            return;
    }
    NavigateTo(QStringLiteral("frmLAEChemProps"));
}

void frmLAEChemList::Previous()
{
    // Previous stores without Next's checks, so an empty concentration is stored as 0 and an
    // out-of-range one as typed.
    if (!ChemGrid->CommitPendingEdit())
        return;
    if (ChemGrid->Rows() > 0 && !Store(false))
        return;
    const AnalysisState& state = AnalysisState::Get();
    // Goes back to the infiltration page that matches the analysis's infiltration mode and unit
    // type code.
    NavigateTo(Analysis::InfiltrationPageName(state.infiltrationMode, state.wmuTypeCode));
}

void frmLAEChemList::LayoutControls()
{
    PageKit::PlaceStripAndButtons(this, SSTab1, BackButton, NextButton);
    const QWidget* tab = SSTab1->TabPage(2);
    // Sizes are given in twips and converted to pixels; a 60-twip margin separates the controls.
    const int margin = Twips::ToPixels(60);
    const int width = std::max(tab->width() - 2 * margin, 1);
    const int frameHeight = Twips::ToPixels(1500);
    options_->Place(margin, margin, width, frameHeight);

    const int labelTop = margin + frameHeight + margin;
    const int labelHeight = Twips::ToPixels(255);
    const int listTop = labelTop + labelHeight;
    const int buttonHeight = Twips::ToPixels(420);
    // The list and grid take the height left below the options frame and the label, after room for
    // the Add New button and three margins, and never less than 1 pixel.
    const int listHeight = std::max(tab->height() - listTop - buttonHeight - 3 * margin, 1);
    // The master list takes a third of the width, the arrows follow 90 twips to its right, and the
    // grid takes the rest after another 90 twips.
    const int listWidth = static_cast<int>(width * 0.33);
    lstMaster->setGeometry(margin, listTop, listWidth, listHeight);
    Label3->setGeometry(margin, labelTop, listWidth, labelHeight);

    const int arrowSize = Twips::ToPixels(495);
    const int arrowLeft = margin + listWidth + Twips::ToPixels(90);
    // Add sits one and a half arrow heights below the list's top, and Remove 150 twips under Add.
    cmdAdd->setGeometry(arrowLeft, listTop + arrowSize * 3 / 2, arrowSize, arrowSize);
    cmdRemove->setGeometry(arrowLeft, cmdAdd->y() + arrowSize + Twips::ToPixels(150), arrowSize, arrowSize);

    const int gridLeft = arrowLeft + arrowSize + Twips::ToPixels(90);
    const int gridWidth = std::max(margin + width - gridLeft, 1);
    gridCaption_->setGeometry(gridLeft, labelTop, gridWidth, labelHeight);
    ChemGrid->setGeometry(gridLeft, listTop, gridWidth, listHeight);

    // Centred below the list and the grid, so that it comes after the grid in reading order
    // as it does for Tab.
    const int addNewWidth = std::max(Twips::ToPixels(2200), cmdAddNew->sizeHint().width());
    // The button is at least 2200 twips wide, or as wide as its text needs when that is more.
    cmdAddNew->setGeometry(tab->width() / 2 - addNewWidth / 2, listTop + listHeight + margin, addNewWidth,
                           buttonHeight);
}
