#include "core/LockFiles.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LockFiles {

namespace {

using namespace std::chrono_literals;

// A lock file holds a program's number, name and computer in a few lines: a larger file
// is none, and is not read.
constexpr qint64 kMaxLockFileBytes = 4096;

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Why what lies at the lock's path is no lock file; empty when nothing is there, or a plain
// file of a lock's size. A link is not followed (it may lead to a device that reads for
// ever), and a fifo is not opened (that waits for a writer). QLockFile reads the file it
// finds, so this is looked at just before each of its calls.
QString NotALockFile(const QString& path)
{
    struct stat info {};
    // Nothing there, or nothing that can be looked at: QLockFile finds out which.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QString();
    if (S_ISREG(info.st_mode)) {
        if (info.st_size <= kMaxLockFileBytes)
            return QString();
        return QStringLiteral("%1 is too large to be a lock file.").arg(Native(path));
    }
    const QString what = S_ISDIR(info.st_mode)    ? QStringLiteral("a folder")
                         : S_ISLNK(info.st_mode)  ? QStringLiteral("a link")
                         : S_ISFIFO(info.st_mode) ? QStringLiteral("a fifo")
                         : S_ISSOCK(info.st_mode) ? QStringLiteral("a socket")
                                                  : QStringLiteral("a device");
    return QStringLiteral("%1 is %2, not a lock file.").arg(Native(path), what);
}

// The program a lock file names: its number and computer. Read without following a link
// or waiting for a writer, and no more of it than a lock file holds. None when it cannot be
// read; a number of 0 when it names no program.
struct LockOwner {
    qint64 pid = 0;
    QString host;
};

std::optional<LockOwner> ReadOwner(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QByteArray bytes;
    struct stat info {};
    bool read = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    while (read && bytes.size() <= kMaxLockFileBytes) {
        char buffer[1024];
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        read = count >= 0;
        if (count <= 0)
            break;
        bytes.append(buffer, count);
    }
    ::close(fd);
    if (!read || bytes.size() > kMaxLockFileBytes)
        return std::nullopt;
    // As QLockFile writes it: the number, the program's name, the computer's.
    const QList<QByteArray> lines = bytes.split('\n');
    bool ok = false;
    const qint64 pid = lines.value(0).trimmed().toLongLong(&ok);
    return LockOwner{ok && pid > 0 ? pid : 0, QString::fromUtf8(lines.value(2).trimmed())};
}

bool NamesAProgram(const QString& path)
{
    const std::optional<LockOwner> owner = ReadOwner(path);
    return !owner || owner->pid > 0;
}

// Whether the lock holds nothing any more, as QLockFile would judge it: it names no program,
// or one gone from this computer, or it is older than its stale lock time.
bool HoldsNothing(const QLockFile& lock)
{
    const std::optional<LockOwner> owner = ReadOwner(lock.fileName());
    if (!owner)
        return false;
    if (owner->pid == 0)
        return true;
    const bool here = owner->host.isEmpty() || owner->host == QSysInfo::machineHostName();
    if (here && ::kill(static_cast<pid_t>(owner->pid), 0) != 0 && errno == ESRCH)
        return true;
    const QDateTime written = QFileInfo(lock.fileName()).lastModified();
    return lock.staleLockTime() > 0 && written.isValid() &&
           std::abs(written.msecsTo(QDateTime::currentDateTime())) > lock.staleLockTime();
}

// Whether the lock's folder really cannot be written: a read-only device, no right to, or
// no such folder.
bool FolderCannotBeWritten(const QString& lockPath)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(QFileInfo(lockPath).absolutePath()).constData(), W_OK,
                       AT_EACCESS) != 0 &&
           (errno == EROFS || errno == EACCES || errno == ENOENT || errno == ENOTDIR);
}

class Attempt {
public:
    explicit Attempt(QLockFile& lock) : lock_(lock) {}

    // Tries until the lock is taken or the time is out, looking at what lies at the path
    // before each try. False also when that is no lock file (refusal says so).
    bool TryUntil(QDeadlineTimer deadline)
    {
        for (;;) {
            if (TryOnce())
                return true;
            if (!refusal_.isEmpty() || lock_.error() != QLockFile::LockFailedError || deadline.hasExpired())
                return false;
            // A stale lock that cannot be removed will not go by itself.
            if (FolderCannotBeWritten(lock_.fileName()) && HoldsNothing(lock_))
                return false;
            QThread::msleep(static_cast<unsigned long>(std::min<qint64>(100, deadline.remainingTime())));
        }
    }

    // Removes a lock left by a program killed as it made the file, and takes it.
    bool TakeOver()
    {
        if (refusal_ = NotALockFile(lock_.fileName()); !refusal_.isEmpty())
            return false;
        lock_.removeStaleLockFile();
        return TryOnce();
    }

    Taking Outcome() const
    {
        using Outcome = Taking::Outcome;
        if (!refusal_.isEmpty())
            return {Outcome::Failed, refusal_};
        const bool folderReadOnly = FolderCannotBeWritten(lock_.fileName());
        if (lock_.error() == QLockFile::LockFailedError)
            return {folderReadOnly && HoldsNothing(lock_) ? Outcome::FolderCannotBeWritten : Outcome::Held, QString()};
        if (folderReadOnly)
            return {Outcome::FolderCannotBeWritten, QString()};
        const QString why = error_ != 0 && error_ != EEXIST ? QString::fromLocal8Bit(std::strerror(error_))
                                                            : QStringLiteral("it cannot be written");
        return {Outcome::Failed, QStringLiteral("The lock file %1 cannot be made: %2.").arg(Native(lock_.fileName()), why)};
    }

private:
    bool TryOnce()
    {
        if (refusal_ = NotALockFile(lock_.fileName()); !refusal_.isEmpty())
            return false;
        // QLockFile keeps only its own kind of error: the system's is taken at once.
        errno = 0;
        const bool taken = lock_.tryLock(0ms);
        error_ = errno;
        return taken;
    }

    QLockFile& lock_;
    QString refusal_;
    int error_ = 0;
};

} // namespace

Taking Take(QLockFile& lock, std::chrono::milliseconds wait)
{
    Attempt attempt(lock);
    if (attempt.TryUntil(QDeadlineTimer(wait)))
        return {Taking::Outcome::Taken, QString()};
    const Taking failed = attempt.Outcome();
    if (failed.outcome != Taking::Outcome::Held || NamesAProgram(lock.fileName()))
        return failed;
    // A program writes who it is into the lock file right after making it: give one that is
    // doing so now the moment it needs before taking its file for a killed program's.
    constexpr std::chrono::milliseconds kMakingTime(500);
    if (attempt.TryUntil(QDeadlineTimer(kMakingTime)))
        return {Taking::Outcome::Taken, QString()};
    if (const Taking again = attempt.Outcome();
        again.outcome != Taking::Outcome::Held || NamesAProgram(lock.fileName()))
        return again;
    if (attempt.TakeOver())
        return {Taking::Outcome::Taken, QString()};
    return attempt.Outcome();
}

} // namespace LockFiles
