#include "platform/ModalAnswer.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace ModalAnswer {

namespace {

// Generous: a loaded machine is slow to hand a window the keyboard, and waiting longer costs
// nothing, as the window is answered as soon as it has it.
constexpr int kPatience = 60000;

// Waits, while events run, until done holds or the patience runs out.
bool WaitFor(const std::function<bool()>& done)
{
    const QDeadlineTimer patience(kPatience);
    while (!done() && !patience.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return done();
}

} // namespace

int Exec(QDialog* dialog, const std::function<void()>& answer, const std::function<void(const QString&)>& onFault)
{
    const QPointer<QWidget> before = QApplication::activeWindow();
    const QPointer<QTimer> poll = new QTimer(dialog);
    poll->setInterval(5);
    const QDeadlineTimer patience(kPatience);
    QObject::connect(poll, &QTimer::timeout, dialog, [dialog, poll, patience, &answer, &onFault] {
        const bool shown = dialog->isVisible() && QApplication::activeWindow() == dialog;
        if (!shown && !patience.hasExpired())
            return;
        poll->stop();
        if (!shown)
            onFault(QStringLiteral("The window \"%1\" never took the keyboard.").arg(dialog->windowTitle()));
        answer();
        poll->deleteLater();
    });
    poll->start();
    const int result = dialog->exec();
    // Closed by other means than the answer, the window is answered no more.
    if (poll)
        poll->stop();
    if (before && before->isVisible() && QApplication::activeWindow() != before) {
        before->activateWindow();
        if (!WaitFor([&before] { return !before || QApplication::activeWindow() == before; }))
            onFault(QStringLiteral("The window \"%1\" did not get the keyboard back.").arg(before->windowTitle()));
    }
    return result;
}

} // namespace ModalAnswer
