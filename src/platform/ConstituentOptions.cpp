/*
 * Builds the search, sort and constituent-type frames on a tab and ties them to the filter and
 * sort order kept in AnalysisState. ShowOnChange connects the radio options so a newly checked one
 * calls back and records the choice. SearchIn connects the search boxes to a master list and a
 * finder, and Place lays the three frames side by side.
 */
#include "platform/ConstituentOptions.h"

#include "core/AnalysisState.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The frame's layout must already exist, since the option is added to it; the constructor gives
// each option frame a QVBoxLayout first.
QRadioButton* MakeOption(QGroupBox* frame, const QString& objectName, const QString& caption)
{
    auto* option = new QRadioButton(caption, frame);
    option->setObjectName(objectName);
    frame->layout()->addWidget(option);
    return option;
}

} // namespace

// The page is the QObject parent, so this object is destroyed with the page; the frames are
// children of the tab.
ConstituentOptions::ConstituentOptions(QWidget* page, QWidget* tab, const QString& allCaption) : QObject(page)
{
    searchFrame = new QGroupBox(QStringLiteral("Search By"), tab);
    auto* searchLayout = new QFormLayout(searchFrame);
    searchLayout->setContentsMargins(6, 2, 6, 2);
    txtChemical = new QLineEdit(searchFrame);
    txtChemical->setObjectName(QStringLiteral("txtChemical"));
    txtChemical->setAccessibleName(QStringLiteral("Constituent Name:"));
    txtCAS = new QLineEdit(searchFrame);
    txtCAS->setObjectName(QStringLiteral("txtCAS"));
    txtCAS->setAccessibleName(QStringLiteral("CAS Number:"));
    searchLayout->addRow(QStringLiteral("Constituent Name:"), txtChemical);
    searchLayout->addRow(QStringLiteral("CAS Number:"), txtCAS);

    sortFrame = new QGroupBox(QStringLiteral("Sort By"), tab);
    (new QVBoxLayout(sortFrame))->setContentsMargins(6, 2, 2, 2);
    optSortChem = MakeOption(sortFrame, QStringLiteral("optSortChem"), QStringLiteral("Constituent Name"));
    optSortCas = MakeOption(sortFrame, QStringLiteral("optSortCas"), QStringLiteral("CAS Number"));

    typeFrame = new QGroupBox(QStringLiteral("Type of Constituent"), tab);
    (new QVBoxLayout(typeFrame))->setContentsMargins(6, 2, 2, 2);
    optAll = MakeOption(typeFrame, QStringLiteral("optAll"), allCaption);
    optOrganic = MakeOption(typeFrame, QStringLiteral("optOrganic"), QStringLiteral("Organics"));
    optMetal = MakeOption(typeFrame, QStringLiteral("optMetal"), QStringLiteral("Metals"));
    optSortChem->setChecked(true);
    optAll->setChecked(true);
}

QString ConstituentOptions::SelectedFilter() const
{
    if (optOrganic->isChecked())
        return QStringLiteral("Organics");
    if (optMetal->isChecked())
        return QStringLiteral("Metals");
    return QStringLiteral("All");
}

QString ConstituentOptions::SelectedSortOrder() const
{
    return optSortCas->isChecked() ? QStringLiteral("CAS") : QStringLiteral("Name");
}

// Any recorded value other than All or Organics, an empty one included, checks Metals.
void ConstituentOptions::RestoreFilter()
{
    const QString& filter = AnalysisState::Get().constituentFilter;
    if (filter == QLatin1String("All"))
        optAll->setChecked(true);
    else if (filter == QLatin1String("Organics"))
        optOrganic->setChecked(true);
    else
        optMetal->setChecked(true);
}

void ConstituentOptions::ShowOnChange(std::function<bool()> armed,
                                      std::function<void(const QString&, const QString&)> show)
{
    const auto onFilter = [this, armed, show](QRadioButton* option, const QString& filter) {
        connect(option, &QRadioButton::toggled, this, [this, armed, show, filter](bool checked) {
            // toggled fires for the option being left as well as for the one taking its place;
            // only the newly checked one acts, and nothing happens while armed() is false.
            if (!checked || !armed())
                return;
            // The page is shown before the choice is recorded, so show still sees the previous
            // filter in AnalysisState.
            show(filter, SelectedSortOrder());
            AnalysisState::Get().constituentFilter = filter;
        });
    };
    onFilter(optAll, QStringLiteral("All"));
    onFilter(optOrganic, QStringLiteral("Organics"));
    onFilter(optMetal, QStringLiteral("Metals"));
    const auto onSort = [this, armed, show](QRadioButton* option, const QString& order) {
        connect(option, &QRadioButton::toggled, this, [this, armed, show, order](bool checked) {
            if (!checked || !armed())
                return;
            show(SelectedFilter(), order);
            AnalysisState::Get().constituentSortOrder = order;
        });
    };
    onSort(optSortChem, QStringLiteral("Name"));
    onSort(optSortCas, QStringLiteral("CAS"));
}

// The search boxes are connected only here, and each search uses the list and finder stored by
// this call.
void ConstituentOptions::SearchIn(QListWidget* master, FindEntry find)
{
    master_ = master;
    find_ = find;
    connect(txtCAS, &QLineEdit::textChanged, this, [this] { Search(txtCAS, false); });
    connect(txtChemical, &QLineEdit::textChanged, this, [this] { Search(txtChemical, true); });
}

void ConstituentOptions::Search(QLineEdit* box, bool byName)
{
    // Every keystroke clears the selection and copies all entry texts for find; a negative result
    // leaves nothing selected.
    master_->clearSelection();
    QStringList entries;
    entries.reserve(master_->count());
    for (int i = 0; i < master_->count(); ++i)
        entries.append(master_->item(i)->text());
    const int found = find_(entries, box->text(), byName);
    if (found < 0)
        return;
    // The found entry becomes the list's current one too, so the arrows go on from it.
    master_->setCurrentItem(master_->item(found), QItemSelectionModel::Select);
    master_->scrollToItem(master_->currentItem());
}

void ConstituentOptions::Place(int left, int top, int width, int height)
{
    // The option frames keep room for their captions; the search frame gives way.
    const int typeWidth = std::max(width / 4, typeFrame->minimumSizeHint().width());
    // For width 800, type and sort each get 200 unless their size hints are wider, and search gets
    // the remaining 400; with a type hint of 260, search shrinks to 340, but never below 1.
    const int sortWidth = std::max(width - width / 2 - width / 4, sortFrame->minimumSizeHint().width());
    const int searchWidth = std::max(width - sortWidth - typeWidth, 1);
    searchFrame->setGeometry(left, top, searchWidth, height);
    sortFrame->setGeometry(left + searchWidth, top, sortWidth, height);
    // The type frame is pinned to the right edge, so it sits after the search and sort frames.
    typeFrame->setGeometry(left + width - typeWidth, top, typeWidth, height);
}
