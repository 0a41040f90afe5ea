/*
 * Modal dialog for choosing a climate center from the [Climate] table, sorted by city or by state.
 * Each list row is a padded "city state" entry, and positionMap_ holds the ID# of each row at the
 * same index. FormLoad fills the list and then selects the center already in AnalysisState. OK
 * writes the chosen entry text and id back to AnalysisState, marks the analysis changed when
 * either differs, and sets lblCity on the calling infiltration page named in the hidden
 * CallingFormBox_.
 */
#include "tier2_site/frmCities2.h"

#include "core/AnalysisOps.h"
#include "core/AnalysisState.h"
#include "core/Database.h"
#include "core/Display.h"
#include "platform/DisplayWindows.h"
#include "platform/MessageBox.h"
#include "platform/ShippedFonts.h"
#include "platform/Twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QKeyEvent>

ZELK_REGISTER_FORM(frmCities2)

namespace {

// Width in characters of the city column; with the fixed-pitch list font, states line up after it.
constexpr int kCityColumn = 25;
// Also the size FormLoad gives the dialog.
constexpr int kMinWidthTwips = 4500;
constexpr int kMinHeightTwips = 5790;

// Only these pages get their lblCity label updated on OK.
bool IsInfiltrationPage(const QString& formName)
{
    return formName == QLatin1String("frmLAEInfiltLF") || formName == QLatin1String("frmLAEInfiltWP") ||
           formName == QLatin1String("frmLAEInfiltUD");
}

} // namespace

frmCities2::frmCities2() : ChildForm(QStringLiteral("frmCities2"), Kind::Modal)
{
    SetCaption(QStringLiteral("Climate Center List (19a)"));
    SetHelpContextId(108);
    setMinimumSize(Twips::ToPixels(kMinWidthTwips), Twips::ToPixels(kMinHeightTwips));

    Label1_ = new QLabel(QStringLiteral("Please select a city from this list:"), this);
    Label1_->setObjectName(QStringLiteral("Label1"));

    ClimateList_ = new QListWidget(this);
    ClimateList_->setObjectName(QStringLiteral("ClimateList"));
    ClimateList_->setAccessibleName(QStringLiteral("Please select a city from this list:"));
    // A fixed-pitch font is what makes EntryText's blank padding align the states.
    QFont fixed(ShippedFonts::Mono(), 9);
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setFixedPitch(true);
    ClimateList_->setFont(fixed);
    Label1_->setBuddy(ClimateList_);
    // A selection change refreshes the "You selected" line, and a double-click acts as OK.
    connect(ClimateList_, &QListWidget::itemSelectionChanged, this, &frmCities2::ClimateList_Click);
    connect(ClimateList_, &QListWidget::itemDoubleClicked, this, &frmCities2::OKButton_Click);

    // A read-only, frameless line edit painted in the window colour, so it looks like a label.
    lblSelect_ = new QLineEdit(this);
    lblSelect_->setObjectName(QStringLiteral("lblSelect"));
    lblSelect_->setAccessibleName(QStringLiteral("Selected climate center"));
    lblSelect_->setReadOnly(true);
    lblSelect_->setFrame(false);
    lblSelect_->setFocusPolicy(Qt::NoFocus);
    QPalette palette = lblSelect_->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    lblSelect_->setPalette(palette);

    CitySortOption_ = new QRadioButton(QStringLiteral("Sort by City"), this);
    CitySortOption_->setObjectName(QStringLiteral("CitySortOption"));
    StateSortOption_ = new QRadioButton(QStringLiteral("Sort by State"), this);
    StateSortOption_->setObjectName(QStringLiteral("StateSortOption"));
    // Each option rebuilds the list in its own order.
    connect(CitySortOption_, &QRadioButton::clicked, this, [this] { FillList(false); });
    connect(StateSortOption_, &QRadioButton::clicked, this, [this] { FillList(true); });

    OKButton_ = new QPushButton(QStringLiteral("&OK"), this);
    OKButton_->setObjectName(QStringLiteral("OKButton"));
    OKButton_->setDefault(true);
    CancelButton_ = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelButton_->setObjectName(QStringLiteral("CancelButton"));
    connect(OKButton_, &QPushButton::clicked, this, &frmCities2::OKButton_Click);
    // Cancel closes the dialog without touching AnalysisState.
    connect(CancelButton_, &QPushButton::clicked, this, [this] { Unload(); });
    SetEscapeButton(CancelButton_);
    // The keys a dialog answers to: Enter on an entry chooses it, Esc cancels.
    ClimateList_->installEventFilter(this);

    // Tab follows the screen: Cancel at the left, the sort options in the middle, OK at the right.
    setTabOrder(ClimateList_, CancelButton_);
    setTabOrder(CancelButton_, CitySortOption_);
    setTabOrder(CitySortOption_, StateSortOption_);
    setTabOrder(StateSortOption_, OKButton_);

    // Hidden holder of the calling form's name, which OK reads.
    CallingFormBox_ = new QLineEdit(this);
    CallingFormBox_->setObjectName(QStringLiteral("CallingFormBox"));
    CallingFormBox_->setAccessibleName(QStringLiteral("Calling form"));
    CallingFormBox_->setVisible(false);
}

QString frmCities2::EntryText(const QString& city, const QString& state)
{
    const QString name = city.trimmed();
    // A name that fills the column still keeps a blank before its state.
    const int blanks = name.size() > kCityColumn ? 1 : kCityColumn - static_cast<int>(name.size());
    // The outer trim drops the trailing padding when the state is empty.
    return (name + QString(blanks, QLatin1Char(' ')) + state.trimmed()).trimmed();
}

QString frmCities2::SelectionText(const QString& entry)
{
    if (entry.size() < 2)
        return QStringLiteral("You selected ") + entry;
    // Treats the last two characters as the state: "Dayton … OH" becomes "You selected Dayton,
    // OH"; entries shorter than two characters are shown whole.
    return QStringLiteral("You selected ") + entry.left(entry.size() - 2).trimmed() + QStringLiteral(", ") +
           entry.right(2);
}

void frmCities2::FormLoad()
{
    // The list is filled first, because SelectCenter looks the id up in positionMap_; an unknown
    // id leaves nothing selected.
    FillList(false);
    SelectCenter(AnalysisState::Get().climateCenterId);
    // Marked without filling the list again, so the selection stays.
    CitySortOption_->setChecked(true);
    resize(Twips::ToPixels(kMinWidthTwips), Twips::ToPixels(kMinHeightTwips));
    zelk::Display::CenterForm(this);
    // Scrolled once the list has its size on the screen.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (QListWidgetItem* item = ClimateList_->currentItem())
                ClimateList_->scrollToItem(item, QAbstractItemView::PositionAtCenter);
        },
        Qt::QueuedConnection);
}

void frmCities2::FillList(bool byState)
{
    // A new order keeps the city chosen, so the list, the selection text and OK agree.
    const auto selected = ClimateList_->selectedItems();
    // The chosen id is read before positionMap_ is cleared below.
    const int chosenId = selected.isEmpty() ? -1 : positionMap_.value(ClimateList_->row(selected.first()), -1);
    ClimateList_->clear();
    positionMap_.clear();
    const auto rows = Db::Rows(byState ? QStringLiteral("Select * from [Climate] order by State, City")
                                       : QStringLiteral("Select * from [Climate] order by City"));
    for (const QSqlRecord& row : rows) {
        ClimateList_->addItem(EntryText(Db::Text(row, QStringLiteral("City")), Db::Text(row, QStringLiteral("State"))));
        // Appended in step with addItem, so list row i and positionMap_[i] always refer to the
        // same center.
        positionMap_.append(Db::Integer(row, QStringLiteral("ID#")));
    }
    if (chosenId >= 0)
        SelectCenter(chosenId);
}

void frmCities2::SelectCenter(int id)
{
    // Finds the first row with this id; -1 means the id is not listed.
    const int position = static_cast<int>(positionMap_.indexOf(id));
    if (position < 0)
        return;
    // Setting the current row also selects it, which fires ClimateList_Click and refreshes the
    // selection text.
    ClimateList_->setCurrentRow(position);
    ClimateList_->scrollToItem(ClimateList_->item(position), QAbstractItemView::PositionAtCenter);
}

void frmCities2::ClimateList_Click()
{
    const auto selected = ClimateList_->selectedItems();
    if (!selected.isEmpty())
        lblSelect_->setText(SelectionText(selected.first()->text()));
}

void frmCities2::OKButton_Click()
{
    const auto selected = ClimateList_->selectedItems();
    const int position = selected.isEmpty() ? -1 : ClimateList_->row(selected.first());
    // The check against positionMap_'s size guards the at() call below.
    if (position < 0 || position >= positionMap_.size()) {
        MessageBox::Show(QStringLiteral("If you want to exit this form without making a selection, please click the "
                                        "<Cancel> button."),
                         MessageBox::Buttons::Ok, QStringLiteral("No Climate Center Selected"),
                         MessageBox::Icon::Warning);
        return;
    }
    AnalysisState& state = AnalysisState::Get();
    const QString name = selected.first()->text();
    const int id = positionMap_.at(position);
    // The stored name is the padded entry text, so the change mark depends on that text as well as
    // on the id.
    if (state.climateCenterName != name || state.climateCenterId != id)
        Analysis::MarkAnalysisChanged();
    state.climateCenterName = name;
    state.climateCenterId = id;

    const QString caller = CallingFormBox_->text();
    if (IsInfiltrationPage(caller)) {
        if (ChildForm* page = Forms::Find(caller)) {
            // Setting the "text" property works whether lblCity is a QLabel or a QLineEdit.
            if (QWidget* label = page->findChild<QWidget*>(QStringLiteral("lblCity")))
                label->setProperty("text", name);
        }
    }
    Unload();
}

bool frmCities2::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ClimateList_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return or Enter on the list chooses the entry; returning true stops the key from going
        // any further.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OKButton_Click();
            return true;
        }
    }
    return ChildForm::eventFilter(watched, event);
}

void frmCities2::resizeEvent(QResizeEvent* event)
{
    ChildForm::resizeEvent(event);
    // A minimized window keeps its last layout.
    if (isMinimized())
        return;
    LayoutControls();
}

void frmCities2::LayoutControls()
{
    // The layout is worked out in twips from the current window size.
    const int width = Twips::FromPixels(this->width());
    const int height = Twips::FromPixels(this->height());
    const int left = 165;
    // Margins of 165 twips on each side, with a list at least 1000 twips wide.
    const int listWidth = std::max(width - 330, 1000);
    Label1_->setGeometry(Twips::ToPixels(left), Twips::ToPixels(120), Twips::ToPixels(listWidth),
                         Twips::ToPixels(285));
    const int listTop = 450;
    // Example: at the minimum height of 5790 the list is 3474 high, the selection line sits at
    // 4134 and the buttons at 4709.
    const int listHeight = static_cast<int>(height * 0.6);
    ClimateList_->setGeometry(Twips::ToPixels(left), Twips::ToPixels(listTop), Twips::ToPixels(listWidth),
                              Twips::ToPixels(listHeight));
    const int selectHeight = 285;
    lblSelect_->setGeometry(Twips::ToPixels(left), Twips::ToPixels(listTop + listHeight + 210),
                            Twips::ToPixels(listWidth), Twips::ToPixels(selectHeight));
    const int buttonTop = listTop + listHeight + selectHeight + 500;
    const int buttonWidth = 1095;
    // OK is right-aligned to the list's right edge and Cancel to its left edge.
    OKButton_->setGeometry(Twips::ToPixels(left + listWidth - buttonWidth), Twips::ToPixels(buttonTop),
                           Twips::ToPixels(buttonWidth), Twips::ToPixels(375));
    CancelButton_->setGeometry(Twips::ToPixels(left), Twips::ToPixels(buttonTop), Twips::ToPixels(buttonWidth),
                               Twips::ToPixels(375));
    const int optionWidth = 1500;
    // The two sort options are centred across the window and stacked 255 twips apart in the button
    // row.
    CitySortOption_->setGeometry(Twips::ToPixels((width - optionWidth) / 2), Twips::ToPixels(buttonTop),
                                 Twips::ToPixels(optionWidth), Twips::ToPixels(255));
    StateSortOption_->setGeometry(Twips::ToPixels((width - optionWidth) / 2), Twips::ToPixels(buttonTop + 255),
                                  Twips::ToPixels(optionWidth), Twips::ToPixels(255));
}
