/*
 * Shows a frameless splash window with a painted picture, the program name and a loading label,
 * while start-up runs from a one-second timer. FormLoad centres it on the primary screen, holds a
 * BusyPointer, passes the command-line arguments to the display switches and starts the timer. The
 * first tick reads the settings file and restarts the timer. The second tick unloads the splash
 * and calls StartApplication, keeping the application from quitting while no window is visible.
 * FormUnload stops the timer and drops the BusyPointer.
 */
#include "shell/frmSplash.h"

#include "core/SettingsFile.h"
#include "platform/BusyPointer.h"
#include "platform/Twips.h"
#include "shell/SettingsCommands.h"
#include "shell/StartUp.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

ZELK_REGISTER_FORM(frmSplash)

namespace {

// The splash picture: a unit over its liner above the water table.
QPixmap SplashPicture()
{
    // The picture is painted rather than loaded on a 96-pixel square: a blue band at the bottom, a
    // brown band above it, a grey trapezoid standing on the brown band and a dark line along its
    // base.
    QPixmap pixmap(96, 96);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(0, 60, 96, 36, QColor(90, 150, 210));
    painter.fillRect(0, 40, 96, 20, QColor(190, 160, 110));
    painter.setBrush(QColor(110, 110, 110));
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(QPolygon({QPoint(18, 40), QPoint(78, 40), QPoint(66, 18), QPoint(30, 18)}));
    painter.setPen(QPen(QColor(20, 20, 20), 3));
    painter.drawLine(16, 42, 80, 42);
    return pixmap;
}

} // namespace

frmSplash::frmSplash() : ChildForm(QStringLiteral("frmSplash"), Kind::Tool), timer_(new QTimer(this)), lblLoad_(nullptr)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setFixedSize(Twips::ToPixels(7380), Twips::ToPixels(4245));

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Raised);
    frame->setLineWidth(2);

    auto* image = new QLabel(frame);
    image->setObjectName(QStringLiteral("imgLogo"));
    image->setPixmap(SplashPicture());
    image->setAlignment(Qt::AlignCenter);

    auto* name = new QLabel(QStringLiteral("ZELK"), frame);
    name->setObjectName(QStringLiteral("lblCompany"));
    QFont large = name->font();
    large.setPointSize(28);
    large.setBold(true);
    name->setFont(large);
    name->setAlignment(Qt::AlignCenter);

    auto* product = new QLabel(QStringLiteral("Zelkwerk"), frame);
    product->setObjectName(QStringLiteral("lblProductName"));
    QFont bold = product->font();
    bold.setPointSize(14);
    bold.setBold(true);
    product->setFont(bold);
    product->setAlignment(Qt::AlignCenter);

    auto* version = new QLabel(QStringLiteral("Version 1.0"), frame);
    version->setObjectName(QStringLiteral("lblVersion"));
    version->setAlignment(Qt::AlignCenter);

    lblLoad_ = new QLabel(QStringLiteral("Initializing..."), frame);
    lblLoad_->setObjectName(QStringLiteral("lblLoad"));
    lblLoad_->setAlignment(Qt::AlignCenter);

    auto* inner = new QVBoxLayout(frame);
    inner->addWidget(image);
    inner->addWidget(name);
    inner->addWidget(product);
    inner->addWidget(version);
    inner->addStretch();
    inner->addWidget(lblLoad_);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->addWidget(frame);

    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &frmSplash::Timer1_Timer);
}

frmSplash::~frmSplash() = default;

void frmSplash::FormLoad()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // The window is centred on the primary screen's full geometry, not on a parent window,
        // because the splash is a tool window shown outside the main window.
        move(area.width() / 2 - width() / 2, area.height() / 2 - height() / 2);
    }
    busy_ = std::make_unique<BusyPointer>();
    // mid(1) drops the program path. The remaining arguments are joined with single blanks into
    // one switch string, so an argument that contains a blank reads like two.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    zelk::Display::SetSwitchesFromCommandLine(arguments.join(' '));
    timer_->start();
}

void frmSplash::FormUnload()
{
    timer_->stop();
    busy_.reset();
}

void frmSplash::Timer1_Timer()
{
    // The timer rests while a tick runs, so a message box of the settings reader
    // cannot let the next tick start the program twice.
    timer_->stop();
    // Because the timer is stopped during each tick, the ticks are counted strictly in order, and
    // the second comes at least one second after the settings were read.
    ++ticks_;
    if (ticks_ == 1) {
        zelk::Display::ReadSettingsFile();
        lblLoad_->setText(QStringLiteral("Initializing..."));
        // The timer is restarted only on this path, so the first tick leads to exactly one more.
        timer_->start();
        return;
    }
    // Between the splash closing and the main window showing no window is visible;
    // the program must not take that for its end.
    const bool quitOnClose = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    // The splash is unloaded before StartApplication runs, so it is gone before the main window
    // appears, and the quit setting is restored once StartApplication returns.
    Unload();
    StartApplication();
    QApplication::setQuitOnLastWindowClosed(quitOnClose);
}
