/*
 * Builds and lays out the parts shared by the numbered introduction pages: a centred bold title
 * band, an optional read-only body text box, the show-at-start check box, and Previous and Next
 * buttons that move to the neighbouring page by form name. The constructor creates only the
 * controls the page number calls for. FormLoad lays them out, copies the saved show-intro setting
 * into the check box, and then calls the page's LoadBody hook. LayoutControls places every control
 * in twips from the window's current size and ends with LayoutBody, so a page can place its own
 * extra controls last. Clicking the check box writes straight back to the shared settings.
 */
#include "intro/IntroPage.h"

#include "core/AnalysisState.h"
#include "platform/ShippedFonts.h"
#include "platform/Twips.h"

#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

namespace {

// Heights in twips of the title band, the check box and the buttons; LayoutControls and BodyHeight
// both depend on them.
constexpr int kTitleHeight = 480;
constexpr int kCheckBoxHeight = 255;
constexpr int kButtonHeight = 465;

// Converts a twips rectangle to pixels. A very small window makes the size arithmetic go negative,
// so a negative width or height is clamped to zero and the control collapses instead of getting an
// invalid size.
QRect TwipsRect(int left, int top, int width, int height)
{
    return QRect(Twips::ToPixels(left), Twips::ToPixels(top), Twips::ToPixels(std::max(width, 0)),
                 Twips::ToPixels(std::max(height, 0)));
}

// Form name of an intro page, e.g. 3 gives "frmIntro3". The constructor names this page with it
// and the buttons target pageNumber - 1 and + 1 with it, so navigation relies on every page being
// registered under this pattern.
QString PageFormName(int pageNumber)
{
    return QStringLiteral("frmIntro") + QString::number(pageNumber);
}

} // namespace

// Page 1 gets the IntroFirst placement and every later page gets IntroFollow.
IntroPage::IntroPage(int pageNumber, const QString& title, int helpContextId, bool hasTextBox)
    : WizardPage(PageFormName(pageNumber), pageNumber == 1 ? Placement::IntroFirst : Placement::IntroFollow),
      pageNumber_(pageNumber)
{
    SetCaption(QStringLiteral("Introduction"));
    SetHelpContextId(helpContextId);

    Label2_ = new QLabel(title, this);
    Label2_->setObjectName(QStringLiteral("Label2"));
    Label2_->setAlignment(Qt::AlignCenter);
    Label2_->setAutoFillBackground(true);
    QPalette titlePalette = Label2_->palette();
    // The title band takes the page's button colour as its background, with navy text.
    titlePalette.setColor(QPalette::Window, palette().color(QPalette::Button));
    titlePalette.setColor(QPalette::WindowText, QColor(0, 0, 128));
    Label2_->setPalette(titlePalette);
    QFont titleFont(ShippedFonts::Sans());
    titleFont.setPointSizeF(18);
    titleFont.setBold(true);
    Label2_->setFont(titleFont);

    if (hasTextBox) {
        Text1_ = new QPlainTextEdit(this);
        Text1_->setObjectName(QStringLiteral("Text1"));
        Text1_->setAccessibleName(title);
        Text1_->setReadOnly(true);
        Text1_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        QFont bodyFont(ShippedFonts::Sans());
        bodyFont.setPointSizeF(9.75);
        Text1_->setFont(bodyFont);
        // Only page 1 keeps a permanent vertical scroll bar; the other pages never show one, so
        // their body text must fit the box.
        Text1_->setVerticalScrollBarPolicy(pageNumber == 1 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        Text1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

    chkIntro_ = new QCheckBox(QStringLiteral("Show these introductory screens each time ZELK starts."), this);
    chkIntro_->setObjectName(QStringLiteral("chkIntro"));
    // Connected to clicked rather than toggled, so the setChecked call in FormLoad does not write
    // the setting back.
    connect(chkIntro_, &QCheckBox::clicked, this, &IntroPage::ShowIntroChanged);

    // Previous exists only from page 2 on and Next only up to page 4, so for pages 1 to 5 the
    // lambdas never target page 0 or page 6.
    if (pageNumber >= 2) {
        btnBack_ = new QPushButton(QStringLiteral("<< &Previous"), this);
        btnBack_->setObjectName(QStringLiteral("btnBack"));
        connect(btnBack_, &QPushButton::clicked, this, [this] { NavigateTo(PageFormName(pageNumber_ - 1)); });
    }
    if (pageNumber <= 4) {
        btnNext_ = new QPushButton(QStringLiteral("&Next >>"), this);
        btnNext_->setObjectName(QStringLiteral("btnNext"));
        // Enter reads on through the introduction, unless another button has the keyboard
        // (ChildForm's Enter).
        btnNext_->setDefault(true);
        connect(btnNext_, &QPushButton::clicked, this, [this] { NavigateTo(PageFormName(pageNumber_ + 1)); });
    }
}

// Layout runs first so that LoadBody works on controls already at their final size. The check box
// is refreshed from the shared setting on every load.
void IntroPage::FormLoad()
{
    ApplyLayout();
    chkIntro_->setChecked(AppSettings::Get().showIntroChecked);
    LoadBody();
}

void IntroPage::ShowIntroChanged(bool checked)
{
    AppSettings::Get().showIntroChecked = checked;
}

void IntroPage::SetBodyText(const QString& text)
{
    // Pages built without a text box ignore the call. Windows line endings are turned into plain
    // newlines before display.
    if (Text1_)
        Text1_->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

int IntroPage::ControlsLeft() const
{
    // Page 3 uses a left edge of 120 twips and every other page uses 195.
    return pageNumber_ == 3 ? 120 : 195;
}

int IntroPage::CheckBoxTop() const
{
    // e.g. a window 6000 twips tall puts the check box at 4650.
    return HeightTwips() - 1350;
}

int IntroPage::BodyHeight() const
{
    // With the check box at 4650 this gives 4650 - 30 - 480 - 120 = 4020 twips. A body box
    // starting at 615 then ends at 4635, 15 twips above the check box.
    return CheckBoxTop() - 30 - kTitleHeight - 120;
}

void IntroPage::LayoutControls()
{
    // A minimised page cannot be laid out; it keeps its controls where they are.
    if (WindowStateCode() == 1)
        return;
    const int width = WidthTwips();
    const int height = HeightTwips();
    // The title spans the window; its frame is not part of the page.
    Label2_->setGeometry(TwipsRect(0, 0, width, kTitleHeight) & rect());
    if (Text1_)
        Text1_->setGeometry(TwipsRect(195, 615, width - 660, BodyHeight()));
    // Buttons sit 915 twips above the bottom edge. Next is placed 2880 twips in from the right
    // edge, so a width of 9000 puts its left edge at 6120.
    const int buttonTop = height - 915;
    if (btnNext_)
        btnNext_->setGeometry(TwipsRect(width - 2880, buttonTop, 2325, kButtonHeight));
    if (btnBack_)
        btnBack_->setGeometry(TwipsRect(ControlsLeft(), buttonTop, 2340, kButtonHeight));
    // The check box follows the same page-3 exception as ControlsLeft, but at 180 twips instead of
    // 195.
    chkIntro_->setGeometry(TwipsRect(pageNumber_ == 3 ? 120 : 180, CheckBoxTop(), 8790, kCheckBoxHeight));
    // Page-specific layout runs last, after every shared control has been placed.
    LayoutBody(width, height);
}
