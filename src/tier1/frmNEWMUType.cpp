#include "tier1/frmNEWMUType.h"

#include "core/AnalysisOps.h"
#include "core/AnalysisState.h"
#include "core/Database.h"
#include "platform/BusyPointer.h"
#include "platform/DataGrid.h"
#include "platform/MessageBox.h"
#include "platform/PageKit.h"
#include "platform/TabStrip.h"
#include "platform/Twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>

ZELK_REGISTER_FORM(frmNEWMUType)

namespace {

struct WmuType {
    const char* control;
    const char* caption;
    const char* code;
};
constexpr WmuType kWmuTypes[] = {
    {"optLF", "Landfill", "LF"},
    {"optSI", "Surface Impoundment", "SI"},
    {"optWP", "Waste Pile", "WP"},
    {"optLAU", "Land Application Unit", "LAU"},
};

} // namespace

frmNEWMUType::frmNEWMUType() : WizardPage(QStringLiteral("frmNEWMUType"), Placement::FirstPage)
{
    SetCaption(QStringLiteral("Tier 1 Input"));
    SetHelpContextId(87);

    SSTab1 = new TabStrip(this);
    SSTab1->AddTab(QStringLiteral("WMU Type (6)"));
    SSTab1->AddTab(QStringLiteral("Constituent List (7)"));
    SSTab1->AddTab(QStringLiteral("Leachate Concentration (8)"));

    QWidget* tab = SSTab1->TabPage(0);
    Frame1 = new QGroupBox(QStringLiteral("Select WMU Type"), tab);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    for (int i = 0; i < 4; ++i) {
        auto* option = new QRadioButton(QString::fromLatin1(kWmuTypes[i].caption), Frame1);
        option->setObjectName(QString::fromLatin1(kWmuTypes[i].control));
        connect(option, &QRadioButton::toggled, this, [this, i](bool checked) {
            if (checked)
                OptionChosen(i);
        });
        options_.append(option);
    }

    FacInfoGrid = new DataGrid(tab);
    FacInfoGrid->setObjectName(QStringLiteral("FacInfoGrid"));
    FacInfoGrid->SetColumns({QStringLiteral("Facility_Info"), QStringLiteral("Value")});
    FacInfoGrid->SetColumnLocked(0, true);
    PageKit::MakeGridCaption(tab, FacInfoGrid, QStringLiteral("Facility Identification Information"))
        ->setObjectName(QStringLiteral("FacInfoGridCaption"));
    connect(FacInfoGrid, &DataGrid::AfterUpdate, this, &frmNEWMUType::FacilityEdited);

    NextButton = PageKit::MakeButton(this, QStringLiteral("NextButton"), QStringLiteral("&Next >>"));
    connect(NextButton, &QPushButton::clicked, this, &frmNEWMUType::Next);
    // On the first page every tab leads on.
    connect(SSTab1, &TabStrip::TabClicked, this, [this](int previous) {
        SSTab1->SetCurrentTabSilently(previous);
        Next();
    });
    PageKit::RelayoutOnResize(SSTab1->TabPage(0), [this] { LayoutControls(); });
}

frmNEWMUType::~frmNEWMUType()
{
    SSTab1->blockSignals(true);
}

void frmNEWMUType::FormLoad()
{
    BusyPointer busy;
    LoadFacility();
    ApplyLayout();
    const int index = AnalysisState::Get().wmuTypeIndex;
    if (index >= 0 && index < options_.size())
        options_[index]->setChecked(true);
    if (index == -1) {
        SSTab1->SetTabEnabled(1, false);
        NextButton->setEnabled(false);
    }
    SSTab1->SetTabEnabled(2, false);
    loaded_ = true;
}

void frmNEWMUType::FormUnload()
{
    // Facility text still being typed reaches its table however the page is left,
    // so closing the analysis asks to save it.
    FacInfoGrid->CommitPendingEdit();
}

void frmNEWMUType::LoadFacility()
{
    FacInfoGrid->RemoveAll();
    facilityRowIds_.clear();
    facilityValues_.clear();
    QSqlQuery query = Db::Run(QStringLiteral("Select rowid, Facility_Info, Value from [Facility] order by rowid"));
    while (query.next()) {
        facilityRowIds_.append(query.value(0).toLongLong());
        facilityValues_.append(query.value(2).isNull() ? QString() : query.value(2).toString());
        FacInfoGrid->AddItem(query.value(1).toString() + QLatin1Char('\t') + facilityValues_.last());
        FacInfoGrid->SetCellStyle(FacInfoGrid->Rows() - 1, 0, QStringLiteral("Parameter"));
    }
}

void frmNEWMUType::FacilityEdited(int row, int col)
{
    if (col != 1 || row < 0 || row >= facilityRowIds_.size())
        return;
    const QString text = FacInfoGrid->CellText(row, col);
    if (text == facilityValues_.at(row))
        return;
    // An emptied entry is no entry at all.
    const QVariant value = text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
    if (!Db::Exec(QStringLiteral("Update [Facility] set Value=? where rowid=?"), {value, facilityRowIds_.at(row)}))
        return;
    facilityValues_[row] = text;
    Analysis::MarkAnalysisChanged();
}

void frmNEWMUType::OptionChosen(int index)
{
    if (loaded_)
        Analysis::MarkAnalysisChanged();
    AnalysisState::Get().wmuTypeIndex = index;
    SSTab1->SetTabEnabled(1, true);
    NextButton->setEnabled(true);
}

void frmNEWMUType::Next()
{
    AnalysisState& state = AnalysisState::Get();
    for (int i = 0; i < options_.size(); ++i) {
        if (options_[i]->isChecked()) {
            state.wmuTypeIndex = i;
            state.wmuTypeCode = QString::fromLatin1(kWmuTypes[i].code);
        }
    }
    if (state.wmuTypeIndex == -1) {
        MessageBox::Show(QStringLiteral("You must select a WMU type before proceeding."), MessageBox::Buttons::Ok,
                         QStringLiteral("No Selection"), MessageBox::Icon::Information);
        return;
    }
    FacInfoGrid->CommitPendingEdit();
    NavigateTo(QStringLiteral("frmNEChemList"));
}

void frmNEWMUType::LayoutControls()
{
    PageKit::PlaceStripAndButtons(this, SSTab1, nullptr, NextButton);
    const QWidget* tab = SSTab1->TabPage(0);
    const int margin = Twips::ToPixels(60);
    const int frameWidth = std::max(SSTab1->width() - Twips::ToPixels(225), 1);
    const int optionHeight = Twips::ToPixels(300);
    Frame1->setGeometry(margin, margin, std::min(frameWidth, std::max(tab->width() - 2 * margin, 1)),
                        Twips::ToPixels(300) + 4 * optionHeight);
    for (int i = 0; i < options_.size(); ++i)
        options_[i]->setGeometry(Twips::ToPixels(120), Twips::ToPixels(270) + i * optionHeight,
                                 std::max(Frame1->width() - Twips::ToPixels(265), 1), optionHeight);
    auto* caption = tab->findChild<QLabel*>(QStringLiteral("FacInfoGridCaption"));
    const int captionTop = Frame1->geometry().bottom() + margin;
    const int captionHeight = Twips::ToPixels(285);
    caption->setGeometry(Frame1->x(), captionTop, Frame1->width(), captionHeight);
    const int gridHeight = std::max(SSTab1->height() - Twips::ToPixels(1965) - captionHeight, Twips::ToPixels(600));
    FacInfoGrid->setGeometry(Frame1->x(), captionTop + captionHeight, Frame1->width(),
                             std::min(gridHeight, std::max(tab->height() - captionTop - captionHeight - margin, 1)));
    FacInfoGrid->setColumnWidth(0, FacInfoGrid->width() * 2 / 5);
    FacInfoGrid->setColumnWidth(1, FacInfoGrid->width() * 3 / 5 - Twips::ToPixels(60));
}
