#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>

namespace KillTrials {

// ZELK_KILL_TRIALS, else 100.
inline int Count()
{
    return qEnvironmentVariableIsSet("ZELK_KILL_TRIALS") ? qEnvironmentVariableIntValue("ZELK_KILL_TRIALS") : 100;
}

// Waits until the helper process announces line on its output; false when it ends or
// the time runs out first.
inline bool WaitFor(QProcess& helper, const QByteArray& line, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        while (helper.canReadLine())
            if (helper.readLine().trimmed() == line)
                return true;
        if (helper.state() == QProcess::NotRunning)
            return false;
        helper.waitForReadyRead(50);
    }
    return false;
}

// After the helper's first operation (announced by firstDone), waits a random time within
// the next two operations' time; false when the first operation never ends.
inline bool WaitIntoALaterOperation(QProcess& helper, const QByteArray& firstDone, QRandomGenerator& random)
{
    QElapsedTimer first;
    first.start();
    if (!WaitFor(helper, firstDone))
        return false;
    QThread::usleep(random.bounded(static_cast<quint32>(2000 * std::max<qint64>(first.elapsed(), 1))));
    return true;
}

} // namespace KillTrials
