#include "tier1/frmNEChemList.h"

#include "core/AnalysisOps.h"
#include "core/AnalysisState.h"
#include "platform/BusyPointer.h"
#include "platform/MessageBox.h"
#include "platform/PageKit.h"
#include "platform/TabStrip.h"
#include "platform/Twips.h"
#include "tier1/Tier1Selection.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

ZELK_REGISTER_FORM(frmNEChemList)

namespace {

QRadioButton* MakeOption(QGroupBox* frame, const QString& objectName, const QString& caption)
{
    auto* option = new QRadioButton(caption, frame);
    option->setObjectName(objectName);
    frame->layout()->addWidget(option);
    return option;
}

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
    SSTab1->SetCurrentTabSilently(1);
    QWidget* tab = SSTab1->TabPage(1);

    frameSearch_ = new QGroupBox(QStringLiteral("Search By"), tab);
    auto* searchLayout = new QFormLayout(frameSearch_);
    searchLayout->setContentsMargins(6, 2, 6, 2);
    txtChemical = new QLineEdit(frameSearch_);
    txtChemical->setObjectName(QStringLiteral("txtChemical"));
    txtChemical->setAccessibleName(QStringLiteral("Constituent Name:"));
    txtCAS = new QLineEdit(frameSearch_);
    txtCAS->setObjectName(QStringLiteral("txtCAS"));
    txtCAS->setAccessibleName(QStringLiteral("CAS Number:"));
    searchLayout->addRow(QStringLiteral("Constituent Name:"), txtChemical);
    searchLayout->addRow(QStringLiteral("CAS Number:"), txtCAS);

    frameSort_ = new QGroupBox(QStringLiteral("Sort By"), tab);
    (new QVBoxLayout(frameSort_))->setContentsMargins(6, 2, 2, 2);
    optSortChem = MakeOption(frameSort_, QStringLiteral("optSortChem"), QStringLiteral("Constituent Name"));
    optSortCas = MakeOption(frameSort_, QStringLiteral("optSortCas"), QStringLiteral("CAS Number"));

    frameType_ = new QGroupBox(QStringLiteral("Type of Constituent"), tab);
    (new QVBoxLayout(frameType_))->setContentsMargins(6, 2, 2, 2);
    optAll = MakeOption(frameType_, QStringLiteral("optAll"), QStringLiteral("All Constituents"));
    optOrganic = MakeOption(frameType_, QStringLiteral("optOrganic"), QStringLiteral("Organics"));
    optMetal = MakeOption(frameType_, QStringLiteral("optMetal"), QStringLiteral("Metals"));
    optSortChem->setChecked(true);
    optAll->setChecked(true);

    lstMaster = MakeList(tab, QStringLiteral("lstMaster"), QStringLiteral("All Constituents"));
    lstSelected = MakeList(tab, QStringLiteral("lstSelected"), QStringLiteral("Selected Constituents"));

    cmdAdd = PageKit::MakeButton(tab, QStringLiteral("cmdAdd"), QString());
    cmdAdd->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    cmdAdd->setToolTip(QStringLiteral("Add Constituent"));
    cmdAdd->setAccessibleName(QStringLiteral("Add Constituent"));
    cmdRemove = PageKit::MakeButton(tab, QStringLiteral("cmdRemove"), QString());
    cmdRemove->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    cmdRemove->setToolTip(QStringLiteral("Delete Constituent"));
    cmdRemove->setAccessibleName(QStringLiteral("Delete Constituent"));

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
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, cmdAdd, &QPushButton::click);
    }

    connect(cmdAdd, &QPushButton::clicked, this, &frmNEChemList::Add);
    connect(cmdRemove, &QPushButton::clicked, this, &frmNEChemList::Remove);
    connect(lstMaster, &QListWidget::itemDoubleClicked, this, &frmNEChemList::Add);
    connect(lstSelected, &QListWidget::itemDoubleClicked, this, &frmNEChemList::Remove);
    connect(txtCAS, &QLineEdit::textChanged, this, [this] { Search(txtCAS, false); });
    connect(txtChemical, &QLineEdit::textChanged, this, [this] { Search(txtChemical, true); });

    const auto onFilter = [this](QRadioButton* option, const QString& filter) {
        connect(option, &QRadioButton::toggled, this, [this, filter](bool checked) {
            if (!checked || !filterReady_)
                return;
            BuildMasterList(filter, SelectedSortOrder());
            AnalysisState::Get().constituentFilter = filter;
        });
    };
    onFilter(optAll, QStringLiteral("All"));
    onFilter(optMetal, QStringLiteral("Metals"));
    onFilter(optOrganic, QStringLiteral("Organics"));
    const auto onSort = [this](QRadioButton* option, const QString& order) {
        connect(option, &QRadioButton::toggled, this, [this, order](bool checked) {
            if (!checked || !filterReady_)
                return;
            BuildMasterList(SelectedFilter(), order);
            AnalysisState::Get().constituentSortOrder = order;
        });
    };
    onSort(optSortChem, QStringLiteral("Name"));
    onSort(optSortCas, QStringLiteral("CAS"));

    connect(NextButton, &QPushButton::clicked, this, &frmNEChemList::Next);
    connect(BackButton, &QPushButton::clicked, this, &frmNEChemList::Previous);
    connect(SSTab1, &TabStrip::TabClicked, this, [this](int previous) {
        const int target = SSTab1->CurrentTab();
        SSTab1->SetCurrentTabSilently(previous);
        if (target == 2)
            Next();
        else if (target == 0)
            Previous();
    });
    PageKit::RelayoutOnResize(SSTab1->TabPage(1), [this] { LayoutControls(); });
}

frmNEChemList::~frmNEChemList()
{
    SSTab1->blockSignals(true);
}

void frmNEChemList::FormLoad()
{
    BusyPointer busy;
    ApplyLayout();
    const AnalysisState& state = AnalysisState::Get();
    if (state.constituentFilter == QLatin1String("All"))
        optAll->setChecked(true);
    else if (state.constituentFilter == QLatin1String("Organics"))
        optOrganic->setChecked(true);
    else
        optMetal->setChecked(true);
    filterReady_ = true;
    const bool byName = state.constituentSortOrder == QLatin1String("Name");
    QRadioButton* sort = byName ? optSortChem : optSortCas;
    if (sort->isChecked())
        BuildMasterList(SelectedFilter(), SelectedSortOrder());
    else
        sort->setChecked(true);
    lstSelected->addItems(Tier1Selection::StoredEntries());
    UpdateNextEnabled();
    loaded_ = true;
}

QString frmNEChemList::SelectedFilter() const
{
    if (optOrganic->isChecked())
        return QStringLiteral("Organics");
    if (optMetal->isChecked())
        return QStringLiteral("Metals");
    return QStringLiteral("All");
}

QString frmNEChemList::SelectedSortOrder() const
{
    return optSortCas->isChecked() ? QStringLiteral("CAS") : QStringLiteral("Name");
}

void frmNEChemList::BuildMasterList(const QString& filter, const QString& sortOrder)
{
    lstMaster->clear();
    lstMaster->addItems(Tier1Selection::MasterEntries(filter, sortOrder));
}

void frmNEChemList::Search(QLineEdit* box, bool byName)
{
    lstMaster->clearSelection();
    QStringList entries;
    entries.reserve(lstMaster->count());
    for (int i = 0; i < lstMaster->count(); ++i)
        entries.append(lstMaster->item(i)->text());
    const int found = Tier1Selection::FindEntry(entries, box->text(), byName);
    if (found < 0)
        return;
    QListWidgetItem* item = lstMaster->item(found);
    item->setSelected(true);
    lstMaster->scrollToItem(item);
}

void frmNEChemList::Add()
{
    if (loaded_)
        Analysis::MarkAnalysisChanged();
    for (int i = 0; i < lstMaster->count(); ++i) {
        const QListWidgetItem* item = lstMaster->item(i);
        if (!item->isSelected())
            continue;
        if (lstSelected->findItems(item->text(), Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty())
            lstSelected->addItem(item->text());
    }
    UpdateNextEnabled();
}

void frmNEChemList::Remove()
{
    if (loaded_)
        Analysis::MarkAnalysisChanged();
    for (int i = lstSelected->count() - 1; i >= 0; --i) {
        if (lstSelected->item(i)->isSelected())
            delete lstSelected->takeItem(i);
    }
    UpdateNextEnabled();
}

void frmNEChemList::UpdateNextEnabled()
{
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

void frmNEChemList::Next()
{
    if (lstSelected->count() == 0) {
        MessageBox::Show(QStringLiteral("You must select at least one constituent before proceeding."),
                         MessageBox::Buttons::Ok, QStringLiteral("No Constituents Selected"),
                         MessageBox::Icon::Information);
        return;
    }
    Tier1Selection::StoreSelection(SelectedEntries());
    NavigateTo(QStringLiteral("frmNEConc"));
}

bool frmNEChemList::StoreBeforeSave()
{
    Tier1Selection::StoreSelection(SelectedEntries());
    return true;
}

void frmNEChemList::Previous()
{
    Tier1Selection::StoreSelection(SelectedEntries());
    NavigateTo(QStringLiteral("frmNEWMUType"));
}

void frmNEChemList::LayoutControls()
{
    PageKit::PlaceStripAndButtons(this, SSTab1, BackButton, NextButton);
    const QWidget* tab = SSTab1->TabPage(1);
    const int margin = Twips::ToPixels(60);
    const int width = std::max(tab->width() - 2 * margin, 1);
    const int frameHeight = Twips::ToPixels(1500);
    // The option frames keep room for their captions; the search frame gives way.
    const int typeWidth = std::max(width / 4, frameType_->minimumSizeHint().width());
    const int sortWidth = std::max(width - width / 2 - width / 4, frameSort_->minimumSizeHint().width());
    const int searchWidth = std::max(width - sortWidth - typeWidth, 1);
    frameSearch_->setGeometry(margin, margin, searchWidth, frameHeight);
    frameSort_->setGeometry(margin + searchWidth, margin, sortWidth, frameHeight);
    frameType_->setGeometry(margin + width - typeWidth, margin, typeWidth, frameHeight);

    const int labelTop = margin + frameHeight + margin;
    const int labelHeight = Twips::ToPixels(255);
    const int listTop = labelTop + labelHeight;
    const int listHeight = std::max(tab->height() - listTop - margin, 1);
    const int listWidth = static_cast<int>(width * 0.43);
    const int selectedLeft = margin + width - listWidth;
    lstMaster->setGeometry(margin, listTop, listWidth, listHeight);
    lstSelected->setGeometry(selectedLeft, listTop, listWidth, listHeight);
    if (auto* label = tab->findChild<QLabel*>(QStringLiteral("lstMasterLabel")))
        label->setGeometry(margin, labelTop, listWidth, labelHeight);
    if (auto* label = tab->findChild<QLabel*>(QStringLiteral("lstSelectedLabel")))
        label->setGeometry(selectedLeft, labelTop, listWidth, labelHeight);

    const int buttonSize = Twips::ToPixels(495);
    const int gapCentre = margin + listWidth + (selectedLeft - margin - listWidth) / 2;
    const int middle = listTop + listHeight / 2;
    cmdAdd->setGeometry(gapCentre - buttonSize / 2, middle - buttonSize - margin, buttonSize, buttonSize);
    cmdRemove->setGeometry(gapCentre - buttonSize / 2, middle + margin, buttonSize, buttonSize);
}
