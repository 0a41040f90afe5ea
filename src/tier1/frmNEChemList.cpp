/*
 * Wizard page "Constituent List (7)", on which the user moves constituents between the shipped
 * master list and the selected list. FormLoad restores the filter, builds the master list through
 * ConstituentOptions and fills the selected list from the stored selection. Add and Remove change
 * only the on-screen list, marking the analysis changed. Store writes the whole selected list
 * through Tier1Selection::StoreSelection, and Next, Previous and a save each go through it.
 * unread_ holds a failed load's error, and while it is set Store refuses to overwrite the table.
 */
#include "tier1/frmNEChemList.h"

#include "core/AnalysisOps.h"
#include "core/Database.h"
#include "core/AnalysisState.h"
#include "platform/BusyPointer.h"
#include "platform/ConstituentOptions.h"
#include "platform/MessageBox.h"
#include "platform/PageKit.h"
#include "platform/TabStrip.h"
#include "platform/Twips.h"
#include "tier1/Tier1Selection.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

ZELK_REGISTER_FORM(frmNEChemList)

namespace {

// The caption label is named objectName plus "Label" and has the list as its buddy; LayoutControls
// finds it again by that name, so the two names must stay in step.
QListWidget* MakeList(QWidget* parent, const QString& objectName, const QString& label)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(objectName);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setAccessibleName(label);
    auto* caption = new QLabel(label, parent);
    caption->setObjectName(objectName + QStringLiteral("Label"));
    caption->setBuddy(list);
    return list;
}

} // namespace

frmNEChemList::frmNEChemList() : WizardPage(QStringLiteral("frmNEChemList"), Placement::FollowPage)
{
    SetCaption(QStringLiteral("Tier 1 Input"));
    SetHelpContextId(88);

    SSTab1 = new TabStrip(this);
    SSTab1->AddTab(QStringLiteral("WMU Type (6)"));
    SSTab1->AddTab(QStringLiteral("Constituent List (7)"));
    SSTab1->AddTab(QStringLiteral("Leachate Concentration (8)"));
    // This page's controls are built on the second tab's page, TabPage(1).
    SSTab1->SetCurrentTabSilently(1);
    QWidget* tab = SSTab1->TabPage(1);

    // The options object owns the filter and sort controls that FormLoad and BuildMasterList read.
    options_ = new ConstituentOptions(this, tab, QStringLiteral("All Constituents"));

    lstMaster = MakeList(tab, QStringLiteral("lstMaster"), QStringLiteral("All Constituents"));
    lstSelected = MakeList(tab, QStringLiteral("lstSelected"), QStringLiteral("Selected Constituents"));

    cmdAdd = PageKit::MakeIconButton(tab, QStringLiteral("cmdAdd"), style()->standardIcon(QStyle::SP_ArrowRight),
                                     QStringLiteral("Add Constituent"));
    cmdRemove = PageKit::MakeIconButton(tab, QStringLiteral("cmdRemove"), style()->standardIcon(QStyle::SP_ArrowLeft),
                                        QStringLiteral("Delete Constituent"));

    NextButton = PageKit::MakeButton(this, QStringLiteral("NextButton"), QStringLiteral("&Next >>"));
    BackButton = PageKit::MakeButton(this, QStringLiteral("BackButton"), QStringLiteral("<< &Previous"));
    // Tab follows the screen: the master list, the buttons that move between the lists,
    // the selection, then Previous and Next.
    QWidget::setTabOrder(lstMaster, cmdAdd);
    QWidget::setTabOrder(cmdAdd, cmdRemove);
    QWidget::setTabOrder(cmdRemove, lstSelected);
    QWidget::setTabOrder(lstSelected, BackButton);
    QWidget::setTabOrder(BackButton, NextButton);

    // Add is the page's default button: Enter adds the selected constituents.
    PageKit::EnterPresses(this, cmdAdd);

    connect(cmdAdd, &QPushButton::clicked, this, &frmNEChemList::Add);
    connect(cmdRemove, &QPushButton::clicked, this, &frmNEChemList::Remove);
    connect(lstMaster, &QListWidget::itemDoubleClicked, this, &frmNEChemList::Add);
    connect(lstSelected, &QListWidget::itemDoubleClicked, this, &frmNEChemList::Remove);
    // Typed searches run over lstMaster through FindEntry, which matches either the whole entry or
    // the name alone.
    options_->SearchIn(lstMaster, Tier1Selection::FindEntry);
    // The master list is rebuilt for a filter or sort change only once filterReady_ is true, which
    // FormLoad sets after restoring the stored filter.
    options_->ShowOnChange([this] { return filterReady_; },
                           [this](const QString& filter, const QString& sortOrder) { BuildMasterList(filter, sortOrder); });

    connect(NextButton, &QPushButton::clicked, this, &frmNEChemList::Next);
    connect(BackButton, &QPushButton::clicked, this, &frmNEChemList::Previous);
    // Clicks on the other tabs step through Previous and Next, so they store the selection first
    // as the buttons do.
    PageKit::StepOnTabClick(this, SSTab1, 1, [this] { Previous(); }, [this] { Next(); });
    PageKit::RelayoutOnResize(SSTab1->TabPage(1), [this] { LayoutControls(); });
}

frmNEChemList::~frmNEChemList()
{
    // Tab strip signals are blocked during destruction so no tab change reaches the page while it
    // is being torn down.
    SSTab1->blockSignals(true);
}

void frmNEChemList::FormLoad()
{
    BusyPointer busy;
    ApplyLayout();
    // filterReady_ is set only after the filter is restored, so restoring it does not rebuild the
    // list on the way.
    options_->RestoreFilter();
    filterReady_ = true;
    const bool byName = AnalysisState::Get().constituentSortOrder == QLatin1String("Name");
    QRadioButton* sort = byName ? options_->optSortChem : options_->optSortCas;
    // If the stored sort order's button is already checked, checking it again would cause no
    // change, so the list is built here; otherwise checking it rebuilds the list through the
    // change callback.
    if (sort->isChecked())
        BuildMasterList(options_->SelectedFilter(), options_->SelectedSortOrder());
    else
        sort->setChecked(true);
    const Db::ReadList<QString> stored = Tier1Selection::StoredEntries();
    // After a failed read, whatever entries were read are still shown.
    lstSelected->addItems(stored);
    UpdateNextEnabled();
    loaded_ = true;
    // An empty unread_ means the read succeeded; Store and NothingToStore both depend on this.
    unread_ = stored.Failed() ? stored.Error() : QString();
    if (stored.Failed()) {
        // The busy pointer is released before the message box so the pointer is normal while the
        // message waits.
        busy.Release();
        MessageBox::Show(QStringLiteral("The constituent selection could not be read from the analysis database."
                                        "\r\n\r\n") + unread_,
                         MessageBox::Buttons::Ok, QString(), MessageBox::Icon::Critical);
    }
}

void frmNEChemList::BuildMasterList(const QString& filter, const QString& sortOrder)
{
    lstMaster->clear();
    lstMaster->addItems(Tier1Selection::MasterEntries(filter, sortOrder));
}

void frmNEChemList::Add()
{
    // Changes made before FormLoad finishes do not mark the analysis changed.
    if (loaded_)
        Analysis::MarkAnalysisChanged();
    for (int i = 0; i < lstMaster->count(); ++i) {
        const QListWidgetItem* item = lstMaster->item(i);
        if (!item->isSelected())
            continue;
        // An entry already in the selection is not added twice; the match is exact and
        // case-sensitive.
        if (lstSelected->findItems(item->text(), Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty())
            lstSelected->addItem(item->text());
    }
    UpdateNextEnabled();
}

void frmNEChemList::Remove()
{
    if (loaded_)
        Analysis::MarkAnalysisChanged();
    // The loop walks backwards, so taking out an item does not shift the indices still to be
    // visited; each taken item is deleted here.
    for (int i = lstSelected->count() - 1; i >= 0; --i) {
        if (lstSelected->item(i)->isSelected())
            delete lstSelected->takeItem(i);
    }
    UpdateNextEnabled();
}

void frmNEChemList::UpdateNextEnabled()
{
    // Next and the concentration tab are enabled only while at least one constituent is selected.
    const bool any = lstSelected->count() > 0;
    NextButton->setEnabled(any);
    SSTab1->SetTabEnabled(2, any);
}

QStringList frmNEChemList::SelectedEntries() const
{
    QStringList entries;
    for (int i = 0; i < lstSelected->count(); ++i)
        entries.append(lstSelected->item(i)->text());
    return entries;
}

bool frmNEChemList::Store()
{
    // What the list shows is not the stored selection: storing it would delete the
    // constituents that could not be read, with their concentrations.
    if (!unread_.isEmpty()) {
        MessageBox::Show(QStringLiteral("The constituent selection could not be read from the analysis database, so "
                                        "it cannot be stored; nothing of it was changed.\r\n\r\n") + unread_,
                         MessageBox::Buttons::Ok, QString(), MessageBox::Icon::Critical);
        return false;
    }
    QString error;
    if (Tier1Selection::StoreSelection(SelectedEntries(), &error))
        return true;
    MessageBox::Show(QStringLiteral("The constituent selection could not be stored in the analysis database; "
                                    "nothing of it was changed.\r\n\r\n") + error,
                     MessageBox::Buttons::Ok, QString(), MessageBox::Icon::Critical);
    return false;
}

void frmNEChemList::Next()
{
    // Next can also be reached through a tab click, so the empty selection is checked here as well
    // as by the disabled button.
    if (lstSelected->count() == 0) {
        MessageBox::Show(QStringLiteral("You must select at least one constituent before proceeding."),
                         MessageBox::Buttons::Ok, QStringLiteral("No Constituents Selected"),
                         MessageBox::Icon::Information);
        return;
    }
    // The page moves only after the store succeeds; a failed store keeps the user on this page.
    if (Store())
        NavigateTo(QStringLiteral("frmNEConc"));
}

// For example, if the load failed and the list is empty, a save or Previous goes ahead without
// touching the table; if the load failed but the user added entries, Store refuses.
bool frmNEChemList::NothingToStore() const
{
    // A page that could not read the selection and was given nothing has nothing to keep.
    return !unread_.isEmpty() && lstSelected->count() == 0;
}

bool frmNEChemList::StoreBeforeSave()
{
    // Same rule as Previous.
    return NothingToStore() || Store();
}

void frmNEChemList::Previous()
{
    if (NothingToStore() || Store())
        NavigateTo(QStringLiteral("frmNEWMUType"));
}

void frmNEChemList::LayoutControls()
{
    PageKit::PlaceStripAndButtons(this, SSTab1, BackButton, NextButton);
    const QWidget* tab = SSTab1->TabPage(1);
    // Layout sizes are given in twips and converted to pixels, so the proportions do not depend on
    // screen resolution.
    const int margin = Twips::ToPixels(60);
    const int width = std::max(tab->width() - 2 * margin, 1);
    const int frameHeight = Twips::ToPixels(1500);
    options_->Place(margin, margin, width, frameHeight);

    const int labelTop = margin + frameHeight + margin;
    const int labelHeight = Twips::ToPixels(255);
    const int listTop = labelTop + labelHeight;
    const int listHeight = std::max(tab->height() - listTop - margin, 1);
    // Each list takes 43% of the width, and the 14% between them holds the buttons. With width
    // 700, listWidth is 301 and selectedLeft is margin plus 399.
    const int listWidth = static_cast<int>(width * 0.43);
    const int selectedLeft = margin + width - listWidth;
    lstMaster->setGeometry(margin, listTop, listWidth, listHeight);
    lstSelected->setGeometry(selectedLeft, listTop, listWidth, listHeight);
    if (auto* label = tab->findChild<QLabel*>(QStringLiteral("lstMasterLabel")))
        label->setGeometry(margin, labelTop, listWidth, labelHeight);
    if (auto* label = tab->findChild<QLabel*>(QStringLiteral("lstSelectedLabel")))
        label->setGeometry(selectedLeft, labelTop, listWidth, labelHeight);

    const int buttonSize = Twips::ToPixels(495);
    // gapCentre is the middle of the gap between the lists. With width 700 it is margin + 301 +
    // 98/2, that is margin + 350.
    const int gapCentre = margin + listWidth + (selectedLeft - margin - listWidth) / 2;
    const int middle = listTop + listHeight / 2;
    // Add sits just above the lists' vertical middle and Remove just below, each one margin away
    // from it.
    cmdAdd->setGeometry(gapCentre - buttonSize / 2, middle - buttonSize - margin, buttonSize, buttonSize);
    cmdRemove->setGeometry(gapCentre - buttonSize / 2, middle + margin, buttonSize, buttonSize);
}
