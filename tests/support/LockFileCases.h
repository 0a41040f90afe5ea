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
