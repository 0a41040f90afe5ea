#include "core/LockFiles.h"

#include "core/OutsideFile.h"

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
#include <ctime>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LockFiles {

namespace {

// A lock file holds a program's number, name and computer in a few lines: a larger file
// is none, and is not read past this.
constexpr qint64 kMaxLockFileBytes = 4096;

// Where the file system has no system lock, how long an empty lock file counts as one that
// its program is still making (it writes its lines right after making the file).
constexpr std::chrono::milliseconds kBeingMade(2000);

// A lock file's opens never follow a link (it may lead to a device that reads for ever), and
// its reads never wait: a lock that the file system enforces refuses them at once.
OutsideFile::File OpenLockFile(const QByteArray& name, int flags)
{
    return OutsideFile::Open(name.constData(), flags | O_NONBLOCK, OutsideFile::Accepts::PlainFile,
                             OutsideFile::Links::NotFollowed);
}

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The locks this process holds, by their open descriptors, and the turns its threads take at
// looking at locks and taking or letting them go. A lock held here is never opened a second
// time: on NFS, where the system's lock is the whole file's POSIX lock, closing any
// descriptor of the file lets go of the process's lock on it.
// Both outlive every static: a lock held for the program's life (the program folder's) is let
// go as statics are destroyed, in an order no file decides.
std::mutex& Turns()
{
    static auto* const turns = new std::mutex;
    return *turns;
}

std::vector<int>& HeldHere()
{
    static auto* const held = new std::vector<int>;
    return *held;
}

bool IsHeldHere(const struct stat& info)
{
    for (const int fd : HeldHere()) {
        struct stat held {};
        if (::fstat(fd, &held) == 0 && SameFile(held, info))
            return true;
    }
    return false;
}

// Whether the file open as fd is still the one at path: a lock is judged, taken over or
// let go only while it is.
bool StillAt(int fd, const QByteArray& path)
{
    struct stat opened {}, there {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &there) == 0 && SameFile(opened, there);
}

// The name of a running program by its number, as a Qt lock file names it: its executable's
// file name. Empty when it cannot be known (the program is another user's, or gone).
QByteArray ProgramName(qint64 pid)
{
    char target[4096];
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    if (length <= 0 || length == static_cast<ssize_t>(sizeof target))
        return QByteArray();
    QByteArray path(target, length);
    // An executable replaced while it runs (a new build) is still the same program.
    const QByteArray replaced(" (deleted)");
    if (path.endsWith(replaced))
        path.chop(replaced.size());
    return path.mid(path.lastIndexOf('/') + 1);
}

QByteArray OwnContents()
{
    const qint64 pid = ::getpid();
    return QByteArray::number(pid) + '\n' + ProgramName(pid) + '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
}

// Whether the lock's folder really cannot be written: a read-only device, no right to, or
// no such folder.
bool FolderCannotBeWritten(const QString& lockPath)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(QFileInfo(lockPath).absolutePath()).constData(), W_OK,
                       AT_EACCESS) != 0 &&
           (errno == EROFS || errno == EACCES || errno == ENOENT || errno == ENOTDIR);
}

// The system's lock on an open lock file, taken without waiting. Only another holder's
// lock refuses it; any other answer (no such locks on this file system, or none for a file
// open as this one is) leaves what the file says to decide alone.
enum class SystemLock { Taken, Held, None };

SystemLock LockSystemWide(int fd)
{
    int result;
    do
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0)
        return SystemLock::Taken;
    return errno == EWOULDBLOCK ? SystemLock::Held : SystemLock::None;
}

// How long ago, either way (another computer's clock may be ahead), the file was last
// written.
std::chrono::milliseconds Age(const struct stat& info)
{
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 ageMs = (static_cast<qint64>(now.tv_sec) - info.st_mtim.tv_sec) * 1000 +
                         (now.tv_nsec - info.st_mtim.tv_nsec) / 1000000;
    return std::chrono::milliseconds(std::abs(ageMs));
}

// A lock file found at the path, open, with what it says.
struct Found {
    enum class Kind {
        Lock,
        // It went, or changed, as it was looked at: look again.
        Changed,
        // Something that is no lock file, or that cannot be read: refusal says so.
        Refused,
        // A lock that this process holds: not opened.
        HeldHere
    };
    Kind kind = Kind::Changed;
    QString refusal;
    int fd = -1;
    struct stat info {};
    SystemLock system = SystemLock::None;
    qint64 pid = 0;   // 0: it names no program
    QByteArray program;
    QByteArray host;

    Found() = default;
    Found(const Found&) = delete;
    Found& operator=(const Found&) = delete;
    ~Found()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Looks at what lies at the lock's path: anything but a plain file is neither opened nor
// read, and a plain file is read, no more of it than a lock file holds, from the file the
// open found (what lies at the path may change in between).
void LookAt(const QString& path, Found& found)
{
    const auto refuse = [&](const QString& what) {
        found.kind = Found::Kind::Refused;
        found.refusal = QStringLiteral("%1 is %2.").arg(Native(path), what);
    };
    const auto cannotRead = [&] {
        const int error = errno;
        found.kind = Found::Kind::Refused;
        found.refusal = QStringLiteral("The lock file %1 cannot be read: %2.").arg(Native(path), SystemReason(error));
    };
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0) {
        if (errno != ENOENT)
            cannotRead();
        return;
    }
    if (!S_ISREG(info.st_mode))
        return refuse(OutsideFile::KindOf(info.st_mode) + QStringLiteral(", not a lock file"));
    if (IsHeldHere(info)) {
        found.kind = Found::Kind::HeldHere;
        return;
    }
    // Open for writing, as NFS wants it for the system's lock; read-only where it cannot be
    // (a folder that cannot be written may still hold a lock to respect), what the file says
    // then deciding alone.
    OutsideFile::File opened = OpenLockFile(name, O_RDWR);
    if (!opened.IsOpen() && (opened.Error() == EACCES || opened.Error() == EROFS || opened.Error() == EPERM))
        opened = OpenLockFile(name, O_RDONLY);
    if (opened.Refused())
        return refuse(OutsideFile::KindOf(*opened.Refused()) + QStringLiteral(", not a lock file"));
    if (!opened.IsOpen()) {
        // Gone, or something else put there since: the next look tells which.
        errno = opened.Error();
        if (errno == ENOENT || errno == ELOOP || errno == ENXIO || errno == EWOULDBLOCK || errno == EISDIR)
            return;
        return cannotRead();
    }
    found.info = opened.Info();
    found.fd = opened.Release();
    // Asked before the file is read: where the file system enforces it (CIFS), another
    // holder's lock refuses every read.
    found.system = LockSystemWide(found.fd);
    QByteArray bytes;
    while (bytes.size() <= kMaxLockFileBytes) {
        char buffer[1024];
        const ssize_t count = ::read(found.fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (found.system == SystemLock::Held || errno == EACCES || errno == EAGAIN)) {
            // Held, by a lock that keeps out readers too: who holds it cannot be known.
            found.system = SystemLock::Held;
            found.kind = Found::Kind::Lock;
            return;
        }
        if (count < 0)
            return cannotRead();
        if (count == 0)
            break;
        bytes.append(buffer, count);
    }
    if (found.system == SystemLock::Held) {
        // A running program holds it, whatever it has written so far.
        const QList<QByteArray> lines = bytes.split('\n');
        found.program = bytes.size() <= kMaxLockFileBytes ? lines.value(1).trimmed() : QByteArray();
        found.kind = Found::Kind::Lock;
        return;
    }
    if (bytes.size() > kMaxLockFileBytes)
        return refuse(QStringLiteral("too large to be a lock file"));
    // As a Qt lock file holds them: the number, the program's name, the computer's. A
    // program killed as it made its file leaves it empty.
    const QList<QByteArray> lines = bytes.split('\n');
    if (!bytes.trimmed().isEmpty()) {
        bool ok = false;
        found.pid = lines.value(0).trimmed().toLongLong(&ok);
        if (!ok || found.pid <= 0)
            return refuse(QStringLiteral("a file that names no program, not a lock file"));
    }
    found.program = lines.value(1).trimmed();
    found.host = lines.value(2).trimmed();
    found.kind = Found::Kind::Lock;
}

// Whether a lock that no running program holds with the system's lock holds nothing: it
// names no program (without such locks: once it is too old to be one being made), or one
// of this computer (which would hold the system's lock while it runs; without such locks:
// one gone, or whose number another program, this one included, has taken since), or it is
// older than its stale time.
bool HoldsNothing(const Found& found, std::chrono::milliseconds staleAfter)
{
    if (found.pid == 0)
        return found.system == SystemLock::Taken || Age(found.info) > kBeingMade;
    const bool here = found.host.isEmpty() || found.host == QSysInfo::machineHostName().toUtf8();
    if (here) {
        // This process's number in a lock it does not hold: an earlier program's, that had it.
        if (found.system == SystemLock::Taken || found.pid == ::getpid())
            return true;
        if (::kill(static_cast<pid_t>(found.pid), 0) != 0 && errno == ESRCH)
            return true;
        const QByteArray running = ProgramName(found.pid);
        if (!running.isEmpty() && !found.program.isEmpty() && running != found.program)
            return true;
    }
    return staleAfter.count() > 0 && Age(found.info) > staleAfter;
}

// What one try at a lock came to: beingMade when it was held as a lock file still being
// made, which is waited for even by a take that does not wait.
struct Try {
    Taking taking;
    bool beingMade = false;
};

// One try at the lock: Taken, Held, or what stops it. Each lock file is made new by the
// program that holds it, never written over: a stale one is removed, under the system's
// lock on it and while it is still the file at the path, so that two programs taking
// over one stale lock never both remove it, nor one of them the other's new lock.
Try TryOnce(const QString& path, std::chrono::milliseconds staleAfter, int* held)
{
    using Outcome = Taking::Outcome;
    const auto heldBy = [](const QByteArray& program) {
        return Try{{Outcome::Held, QString(), QString::fromLocal8Bit(program)}, false};
    };
    const QByteArray name = QFile::encodeName(path);
    // A lock that goes, or changes, as it is looked at is looked at again, a few times.
    for (int look = 0; look < 8; ++look) {
        OutsideFile::File made = OpenLockFile(name, O_RDWR | O_CREAT | O_EXCL);
        if (made.IsOpen()) {
            const int fd = made.Release();
            // Another program may take the new, empty file for a killed program's before
            // this one holds it: then it is that program's to remove.
            if (LockSystemWide(fd) == SystemLock::Held || !StillAt(fd, name)) {
                ::close(fd);
                continue;
            }
            const QByteArray contents = OwnContents();
            qint64 written = 0;
            while (written < contents.size()) {
                const ssize_t count = ::write(fd, contents.constData() + written, contents.size() - written);
                if (count < 0 && errno == EINTR)
                    continue;
                if (count <= 0) {
                    const int error = count < 0 ? errno : EIO;
                    ::unlink(name.constData());
                    ::close(fd);
                    return {{Outcome::Failed,
                             QStringLiteral("The lock file %1 cannot be made: %2.").arg(Native(path), SystemReason(error)),
                             QString()},
                            false};
                }
                written += count;
            }
            *held = fd;
            HeldHere().push_back(fd);
            return {{Outcome::Taken, QString(), QString()}, false};
        }
        const int error = made.Error();
        if (error != EEXIST) {
            if (FolderCannotBeWritten(path))
                return {{Outcome::FolderCannotBeWritten, QString(), QString()}, false};
            return {{Outcome::Failed,
                     QStringLiteral("The lock file %1 cannot be made: %2.").arg(Native(path), SystemReason(error)),
                     QString()},
                    false};
        }

        Found found;
        LookAt(path, found);
        if (found.kind == Found::Kind::Refused)
            return {{Outcome::Failed, found.refusal, QString()}, false};
        if (found.kind == Found::Kind::HeldHere)
            return heldBy(ProgramName(::getpid()));
        if (found.kind == Found::Kind::Changed)
            continue;
        if (found.system == SystemLock::Held)
            return heldBy(found.program);
        if (!StillAt(found.fd, name))
            continue;
        if (!HoldsNothing(found, staleAfter)) {
            Try busy = heldBy(found.program);
            busy.beingMade = found.pid == 0;
            return busy;
        }
        if (::unlink(name.constData()) != 0) {
            const int unlinkError = errno;
            if (unlinkError == ENOENT)
                continue;
            if (FolderCannotBeWritten(path))
                return {{Outcome::FolderCannotBeWritten, QString(), QString()}, false};
            return {{Outcome::Failed,
                     QStringLiteral("The stale lock file %1 cannot be removed: %2.")
                         .arg(Native(path), SystemReason(unlinkError)),
                     QString()},
                    false};
        }
    }
    return {{Outcome::Held, QString(), QString()}, false};
}

} // namespace

LockFile::LockFile(const QString& path, std::chrono::milliseconds staleAfter) : path_(path), staleAfter_(staleAfter) {}

void LockFile::Release()
{
    if (fd_ < 0)
        return;
    const std::lock_guard<std::mutex> turn(Turns());
    const QByteArray name = QFile::encodeName(path_);
    if (StillAt(fd_, name))
        ::unlink(name.constData());
    std::vector<int>& held = HeldHere();
    held.erase(std::remove(held.begin(), held.end(), fd_), held.end());
    ::close(fd_);
    fd_ = -1;
}

Taking Take(LockFile& lock, std::chrono::milliseconds wait)
{
    if (lock.IsHeld())
        return {Taking::Outcome::Taken, QString(), QString()};
    const QDeadlineTimer deadline(wait);
    // A lock file being made is written within moments; one still empty after this is a
    // killed program's, however often it was looked at.
    const QDeadlineTimer madeBy(wait + 2 * kBeingMade);
    for (;;) {
        Try attempt;
        {
            const std::lock_guard<std::mutex> turn(Turns());
            attempt = TryOnce(lock.path_, lock.staleAfter_, &lock.fd_);
        }
        if (attempt.taking.outcome != Taking::Outcome::Held ||
            (deadline.hasExpired() && (!attempt.beingMade || madeBy.hasExpired())))
            return attempt.taking;
        QThread::msleep(static_cast<unsigned long>(
            std::clamp<qint64>(attempt.beingMade ? 100 : deadline.remainingTime(), 0, 100)));
    }
}

} // namespace LockFiles
