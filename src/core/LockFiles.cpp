#include "core/LockFiles.h"

#include "core/OutsideFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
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
#include <optional>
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

// Where the file system has no system lock, how long, by this program's clock, an empty lock
// file counts as one that its program is still making (it writes its lines right after
// making the file).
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

// What a running process is, as far as /proc tells another: when it started, in clock ticks
// since the computer started (a number taken again later is another process's by this), and
// its user. None when it cannot be read (it is gone, or /proc hides it).
struct ProcessFacts {
    qint64 started = -1;
    uid_t user = 0;
};

std::optional<ProcessFacts> FactsOf(qint64 pid)
{
    const QByteArray path = "/proc/" + QByteArray::number(pid) + "/stat";
    const OutsideFile::File file = OpenLockFile(path, O_RDONLY);
    if (!file.IsOpen())
        return std::nullopt;
    const int fd = file.Descriptor();
    // One line: the command's name (up to 64 bytes, in brackets) and some fifty numbers.
    char buffer[4096];
    qint64 size = 0;
    for (;;) {
        const ssize_t count = ::read(fd, buffer + size, sizeof buffer - size);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        size += count;
        if (size == qint64(sizeof buffer))
            break;
    }
    const QByteArray line(buffer, size);
    // The name may hold blanks and brackets; the numbers come after its last bracket, from the
    // third field on: the start is the 22nd.
    const qsizetype nameEnd = line.lastIndexOf(')');
    const QList<QByteArray> fields = line.mid(nameEnd + 1).simplified().split(' ');
    bool ok = false;
    const qint64 started = fields.value(19).toLongLong(&ok);
    if (nameEnd < 0 || !ok)
        return std::nullopt;
    return ProcessFacts{started, file.Info().st_uid};
}

// Which system a process number belongs to: the computer (its machine id, or its name where
// it has none), its start (a number of an earlier start names nobody now) and the process
// numbers' namespace (a container's numbers mean nothing outside it).
struct System {
    QByteArray host;
    QByteArray machine;
    QByteArray boot;
    QByteArray processNumbers;
};

QByteArray OneLine(QByteArray text)
{
    return text.replace('\n', ' ').trimmed();
}

System ThisSystem()
{
    char target[256];
    const ssize_t length = ::readlink("/proc/self/ns/pid", target, sizeof target);
    return {OneLine(QSysInfo::machineHostName().toUtf8()), OneLine(QSysInfo::machineUniqueId()),
            OneLine(QSysInfo::bootUniqueId()),
            length > 0 && length < ssize_t(sizeof target) ? QByteArray(target, length) : QByteArray()};
}

} // namespace

QByteArray HolderLines()
{
    const qint64 pid = ::getpid();
    const System here = ThisSystem();
    const std::optional<ProcessFacts> facts = FactsOf(pid);
    // The first three lines are a Qt lock file's, the machine and boot ids its later lines:
    // every program that reads those judges this one's lock as before.
    return QByteArray::number(pid) + '\n' + OneLine(ProgramName(pid)) + '\n' + here.host + '\n' + here.machine +
           '\n' + here.boot + '\n' + (facts ? QByteArray::number(facts->started) : QByteArray()) + '\n' +
           here.processNumbers + '\n';
}

namespace {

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
    qint64 pid = 0;   // 0: it names no program yet
    QByteArray program;
    // Where its program runs and when it started, as far as the file says: empty (-1), in the
    // lock of an earlier version or where it could not be known.
    System where;
    qint64 started = -1;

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
    // The lines that HolderLines() writes; an earlier version wrote the first three. A program
    // killed as it made its file leaves it empty, or its last line without its end.
    const QList<QByteArray> lines = bytes.split('\n');
    found.kind = Found::Kind::Lock;
    if (bytes.trimmed().isEmpty())
        return;
    bool ok = false;
    const qint64 pid = lines.value(0).trimmed().toLongLong(&ok);
    if (!ok || pid <= 0)
        return refuse(QStringLiteral("a file that names no program, not a lock file"));
    if (!bytes.endsWith('\n'))
        return;
    found.pid = pid;
    found.program = lines.value(1).trimmed();
    found.where = {lines.value(2).trimmed(), lines.value(3).trimmed(), lines.value(4).trimmed(),
                   lines.value(6).trimmed()};
    found.started = lines.value(5).trimmed().toLongLong(&ok);
    if (!ok || found.started < 0)
        found.started = -1;
}

// A lock file being made as one take has seen it, timed by this process's clock: the file's
// own times are its file server's, which may be minutes off.
struct Sighting {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    QElapsedTimer since;

    // Whether the file has been seen as it is for longer than a program takes to write its
    // lines.
    bool SeenBeingMadeTooLong(const struct stat& info)
    {
        if (since.isValid() && info.st_dev == device && info.st_ino == inode && info.st_size == size)
            return since.elapsed() > kBeingMade.count();
        device = info.st_dev;
        inode = info.st_ino;
        size = info.st_size;
        since.start();
        return false;
    }
};

bool Known(const QByteArray& a, const QByteArray& b)
{
    return !a.isEmpty() && !b.isEmpty();
}

// Whether a lock that no running program holds with the system's lock holds nothing. One that
// names no program yet is being made, until it has been seen so for longer than that takes
// (with the system's lock, no program holds it). Another computer's, or one whose program this
// one cannot see, holds nothing once it is older than staleAfter (zero: never). One of this
// computer holds nothing when it is of an earlier start of the computer, when no program holds
// its system lock, or when no process runs under its number, or another than the one that made
// it (this one included); never by its age: its times may be anything the file server's clock
// says. A lock of an earlier version, without the start of its process, tells that by its
// program's name and its user only.
bool HoldsNothing(const Found& found, std::chrono::milliseconds staleAfter, Sighting& sighting)
{
    if (found.pid == 0)
        return found.system == SystemLock::Taken || sighting.SeenBeingMadeTooLong(found.info);
    const auto aged = [&] { return staleAfter.count() > 0 && Age(found.info) > staleAfter; };
    const System here = ThisSystem();
    // Both the name and the machine id: computers copied from one image may share the id.
    const bool thisComputer = (found.where.host.isEmpty() || found.where.host == here.host) &&
                              (!Known(found.where.machine, here.machine) || found.where.machine == here.machine);
    if (!thisComputer)
        return aged();
    if (Known(found.where.boot, here.boot) && found.where.boot != here.boot)
        return true;
    if (found.system == SystemLock::Taken)
        return true;
    if (Known(found.where.processNumbers, here.processNumbers) &&
        found.where.processNumbers != here.processNumbers)
        return aged();
    // This process's number in a lock it does not hold: an earlier program's, that had it.
    if (found.pid == ::getpid())
        return true;
    const auto gone = [&] { return ::kill(static_cast<pid_t>(found.pid), 0) != 0 && errno == ESRCH; };
    if (gone())
        return true;
    const std::optional<ProcessFacts> running = FactsOf(found.pid);
    if (!running && gone())
        return true;
    if (running && found.started >= 0)
        return running->started != found.started;
    const QByteArray program = ProgramName(found.pid);
    if (!program.isEmpty() && !found.program.isEmpty() && program != found.program)
        return true;
    // A file this user made is no other user's lock (where the file server maps users to
    // others, the file is not this user's and this tells nothing).
    return running && found.info.st_uid == ::geteuid() && running->user != found.info.st_uid;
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
Try TryOnce(const QString& path, std::chrono::milliseconds staleAfter, Sighting& sighting, int* held)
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
            const QByteArray contents = HolderLines();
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
        if (!HoldsNothing(found, staleAfter, sighting)) {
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

QString RemoveIfNoProgramRuns(const QString& lockPath)
{
    // The path on a line of its own: a line broken inside it would leave a slash at the end.
    return QStringLiteral("If you are sure that no such program is running, try again once you have removed its "
                          "lock file:\n%1")
        .arg(Native(lockPath));
}

Taking Take(LockFile& lock, std::chrono::milliseconds wait)
{
    if (lock.IsHeld())
        return {Taking::Outcome::Taken, QString(), QString()};
    const QDeadlineTimer deadline(wait);
    // A lock file being made is written within moments; one still empty after this is a
    // killed program's, however often it was looked at.
    const QDeadlineTimer madeBy(wait + 2 * kBeingMade);
    Sighting sighting;
    for (;;) {
        Try attempt;
        {
            const std::lock_guard<std::mutex> turn(Turns());
            attempt = TryOnce(lock.path_, lock.staleAfter_, sighting, &lock.fd_);
        }
        if (attempt.taking.outcome != Taking::Outcome::Held ||
            (deadline.hasExpired() && (!attempt.beingMade || madeBy.hasExpired())))
            return attempt.taking;
        QThread::msleep(static_cast<unsigned long>(
            std::clamp<qint64>(attempt.beingMade ? 100 : deadline.remainingTime(), 0, 100)));
    }
}

} // namespace LockFiles
