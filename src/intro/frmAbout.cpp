/*
 * Shows a modal About box over the main window: a white, fixed-size window with a painted emblem,
 * the title, the version, a warning paragraph and OK and System Info buttons. The constructor
 * places everything at fixed twips positions, then FitContents widens the window until the warning
 * fits and both captions show. FormLoad only centres the window. StartSysInfo looks up the Windows
 * system-information program under two registry keys and starts it detached, or shows a message if
 * it cannot. paintEvent draws two separator lines across the current window width.
 */
#include "intro/frmAbout.h"

#include "core/Display.h"
#include "platform/DisplayWindows.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/ShippedFonts.h"
#include "platform/Twips.h"
#include "shell/frmMain.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QPushButton>

#include <algorithm>

// Registers the form under its class name.
ZELK_REGISTER_FORM(frmAbout)

namespace {

// Message shown when no system-information program can be found.
const QString kUnavailable = QStringLiteral("System Information Is Unavailable At This Time");

// This version does no clamping; every caller in this file passes positive sizes.
QRect TwipsRect(int left, int top, int width, int height)
{
    return QRect(Twips::ToPixels(left), Twips::ToPixels(top), Twips::ToPixels(width), Twips::ToPixels(height));
}

// The emblem: a waste management unit on its liner above the ground water.
QPixmap Emblem()
{
    // Drawn in paint order: the soil band from y 58, the water band from y 88, the grey unit whose
    // base sits on the soil top, and finally the navy line along the unit's base at y 60.
    QPixmap pixmap(120, 116);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 170, 120));
    painter.drawRect(0, 58, 120, 30);
    painter.setBrush(QColor(80, 140, 210));
    painter.drawRect(0, 88, 120, 28);
    painter.setBrush(QColor(105, 105, 105));
    painter.drawPolygon(QPolygon({QPoint(20, 58), QPoint(100, 58), QPoint(84, 26), QPoint(36, 26)}));
    painter.setPen(QPen(QColor(0, 0, 128), 4));
    painter.drawLine(16, 60, 104, 60);
    return pixmap;
}

} // namespace

frmAbout::frmAbout() : ChildForm(QStringLiteral("frmAbout"), Kind::Modal, frmMain::Instance())
{
    // A fixed-size dialog frame with only a title and a close button, so there are no minimise or
    // maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::CustomizeWindowHint);
    SetCaption(QStringLiteral("About "));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    setPalette(white);
    // Initial fixed size. FitContents may widen it but keeps this height.
    setFixedSize(Twips::ToPixels(6405), Twips::ToPixels(3360));

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("picIcon"));
    icon->setPixmap(Emblem());
    icon->move(Twips::ToPixels(240), Twips::ToPixels(240));
    // The label takes the emblem pixmap's 120 x 116 pixel size.
    icon->adjustSize();

    auto* title = new QLabel(QStringLiteral("Zelkwerk (ZELK)"), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont(ShippedFonts::Sans());
    titleFont.setPointSize(12);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setGeometry(TwipsRect(2220, 180, 3915, 555));

    auto* version = new QLabel(QStringLiteral("Version 1.0"), this);
    version->setObjectName(QStringLiteral("lblVersion"));
    version->setGeometry(TwipsRect(2280, 1320, 3885, 225));

    auto* disclaimer = new QLabel(
        QStringLiteral("Warning: We strongly encourage users to review the risk assessment section of Chapter 7, "
                       "Protecting Ground Water, of the Zelkwerk Waste Management Guide for a description of the "
                       "model and a discussion of key parameters and some critical issues that affect modeling "
                       "results."),
        this);
    disclaimer->setObjectName(QStringLiteral("lblDisclaimer"));
    disclaimer->setWordWrap(true);
    disclaimer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont small = disclaimer->font();
    small.setPointSizeF(7.5);
    disclaimer->setFont(small);
    disclaimer->setGeometry(TwipsRect(120, 2220, 4455, 1035));

    cmdOK_ = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    // Default button, so Enter presses OK.
    cmdOK_->setDefault(true);
    cmdOK_->setGeometry(TwipsRect(4920, 2280, 1260, 345));

    cmdSysInfo_ = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo_->setObjectName(QStringLiteral("cmdSysInfo"));
    cmdSysInfo_->setGeometry(TwipsRect(4920, 2760, 1245, 345));

    connect(cmdOK_, &QPushButton::clicked, this, [this] { Unload(); });
    // OK is both the default and the cancel button.
    SetEscapeButton(cmdOK_);
    connect(cmdSysInfo_, &QPushButton::clicked, this, &frmAbout::StartSysInfo);
    // Must run after both buttons exist, because it reads their sizes and moves them.
    FitContents(disclaimer);
}

void frmAbout::FitContents(QLabel* disclaimer)
{
    // The box grows to the right until the warning reads whole in its place and both
    // buttons show their captions, whatever the fonts on this screen.
    const int buttonWidth = std::max({cmdOK_->width(), cmdOK_->sizeHint().width(), cmdSysInfo_->sizeHint().width()});
    int textWidth = disclaimer->width();
    // Widens the warning in 150-twip steps until its wrapped height fits the fixed label height.
    // The loop is capped at three times the original width, so text that never fits still stops
    // growing.
    while (disclaimer->heightForWidth(textWidth) > disclaimer->height() && textWidth < 3 * disclaimer->width())
        textWidth += Twips::ToPixels(150);
    // The window grows by the text's added width plus however much the buttons widened.
    const int extra = textWidth - disclaimer->width() + std::max(buttonWidth - cmdOK_->width(), 0);
    disclaimer->resize(textWidth, disclaimer->height());
    for (QPushButton* button : {cmdOK_, cmdSysInfo_}) {
        button->resize(buttonWidth, button->height());
        // Each button moves right by the text's growth beyond its 4455-twip design width, which
        // keeps the gap between the text and the buttons.
        button->move(button->x() + textWidth - Twips::ToPixels(4455), button->y());
    }
    // Only the width changes; the height stays as the constructor set it.
    setFixedSize(Twips::ToPixels(6405) + extra, height());
}

void frmAbout::FormLoad()
{
    zelk::Display::CenterForm(this);
}

bool frmAbout::GetKeyValue(uint32_t keyRoot, const QString& keyName, const QString& subKeyRef, QString& keyVal)
{
    // Passes straight through to Registry::GetKeyValue and returns its result.
    return Registry::GetKeyValue(keyRoot, keyName, subKeyRef, keyVal);
}

void frmAbout::StartSysInfo()
{
    QString path;
    QString value;
    // First choice: the PATH value under the MSINFO key, taken as the full path to the program.
    if (GetKeyValue(Registry::HKeyLocalMachine, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"),
                    QStringLiteral("PATH"), value)) {
        path = value;
    } else if (GetKeyValue(Registry::HKeyLocalMachine, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"),
                           QStringLiteral("MSINFO"), value)
               && QFileInfo(QDir(value).filePath(QStringLiteral("MSINFO32.EXE"))).isFile()) {
        path = QDir(value).filePath(QStringLiteral("MSINFO32.EXE"));
    }
    // Only an existing file is started, as a program with no arguments, never through a shell.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        MessageBox::Show(kUnavailable, MessageBox::Buttons::Ok, QStringLiteral("ZELK"), MessageBox::Icon::None);
        return;
    }
    // Started detached, so the program runs on its own apart from the About box. A failure to
    // start is reported together with the path.
    if (!QProcess::startDetached(path, {}))
        MessageBox::Show(QStringLiteral("The System Information program could not be started:\r\n") + path,
                         MessageBox::Buttons::Ok, QStringLiteral("ZELK"), MessageBox::Icon::Warning);
}

void frmAbout::paintEvent(QPaintEvent* event)
{
    // The base class paints the white background first, so the lines land on top of it.
    ChildForm::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(QColor(128, 128, 128), 1));
    // The grey line at 2160 twips and the white 2-pixel line at 2460 twips end a fixed distance
    // from the right edge, so they stretch when FitContents widens the window.
    painter.drawLine(Twips::ToPixels(120), Twips::ToPixels(2160), width() - Twips::ToPixels(135), Twips::ToPixels(2160));
    painter.setPen(QPen(Qt::white, 2));
    painter.drawLine(Twips::ToPixels(105), Twips::ToPixels(2460), width() - Twips::ToPixels(165), Twips::ToPixels(2460));
}
