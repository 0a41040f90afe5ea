#pragma once

// What the lock tests put at a lock's path or beside it.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QSysInfo>

#include <sys/stat.h>
#include <unistd.h>

// Things that are no plain file, each of which a read that is not careful waits on or reads
// for ever; kind: what a message calls it.
struct NoPlainFile {
    const char* what;
    const char* kind;
    int (*make)(const char* path);
};

inline const NoPlainFile kNoPlainFiles[] = {
    {"a fifo", "a fifo", [](const char* path) { return ::mkfifo(path, 0600); }},
    {"a folder", "a folder", [](const char* path) { return ::mkdir(path, 0700); }},
    {"a link to a device that reads for ever", "a link", [](const char* path) { return ::symlink("/dev/zero", path); }},
};

// Writes at path a lock file as a program of this computer that has ended left it: its
// number, its name and the computer's. Its bytes; empty when it could not be written.
inline QByteArray LeaveDeadProgramsLock(const QString& path)
{
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    const qint64 pid = ended.waitForStarted() ? ended.processId() : 0;
    ended.waitForFinished();
    const QByteArray names = QByteArray::number(pid) + "\nzelk\n" + QSysInfo::machineHostName().toUtf8() + "\n";
    QFile lock(path);
    if (pid <= 0 || !lock.open(QIODevice::WriteOnly) || lock.write(names) != names.size())
        return QByteArray();
    return names;
}

// Another program holding a lock (tests/support/lockholder), until it is killed: "take" takes
// it as every program does (and looks at it once more itself), "make" makes its file by hand
// and stops before writing its lines until Write().
class LockHolder {
public:
    ~LockHolder() { Kill(); }

    // Starts it; the lines it printed up to its "ready" ("made" for make), empty when it
    // never got there.
    QByteArrayList Start(const char* mode, const QString& lock, const QString& program = QStringLiteral(ZELK_LOCK_HOLDER))
    {
        process_.start(program, {QString::fromLatin1(mode), lock});
        return ReadUntil(QByteArray(mode) == "make" ? "made" : "ready");
    }

    // Lets a holder that makes the file write its lines; the lines it printed up to "ready".
    QByteArrayList Write()
    {
        process_.write("go\n");
        return ReadUntil("ready");
    }

    qint64 Pid() const { return process_.processId(); }

    void Kill()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.kill();
        process_.waitForFinished(10000);
    }

private:
    QByteArrayList ReadUntil(const QByteArray& last)
    {
        QByteArrayList lines;
        for (int wait = 0; wait < 300; ++wait) {
            while (process_.canReadLine()) {
                lines.append(process_.readLine().trimmed());
                if (lines.last() == last)
                    return lines;
            }
            if (process_.state() == QProcess::NotRunning && !process_.canReadLine())
                break;
            process_.waitForReadyRead(100);
        }
        return {};
    }

    QProcess process_;
};
