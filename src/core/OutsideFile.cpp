/*
 * Opens and reads files named from outside the program, refusing anything but a plain file, or a
 * folder when the caller accepts one, and putting each refusal into words. Open looks at the path
 * first so that devices, fifos and sockets are not opened, opens with its own safety flags and
 * then checks with fstat what it really got. File owns the descriptor and keeps the error or
 * refused mode that Refusal reports. ReadAll reads an open File up to a byte bound; FileNamedBy
 * follows links one step at a time to name the file a path leads to, and PlainFileRefusal turns
 * that into a sentence, empty when there is nothing to refuse.
 */
#include "core/OutsideFile.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace OutsideFile {

namespace {

bool Takes(Accepts accepts, mode_t mode)
{
    // Links, fifos, sockets and devices are never taken.
    return S_ISREG(mode) || (accepts == Accepts::PlainFileOrFolder && S_ISDIR(mode));
}

QString SystemClause(int error)
{
    return QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char('.');
}

// What lies at path, looked at as the open would find it; none when nothing can be seen there.
std::optional<mode_t> LookAt(const char* path, Links links)
{
    struct stat info {};
    // lstat under NotFollowed sees a final link as a link, which Takes refuses, just as O_NOFOLLOW
    // makes open fail.
    const int looked = links == Links::Followed ? ::stat(path, &info) : ::lstat(path, &info);
    return looked == 0 ? std::optional<mode_t>(info.st_mode) : std::nullopt;
}

} // namespace

QString KindOf(mode_t mode)
{
    // Anything not matched before, character or block, is called a device.
    return S_ISREG(mode)    ? QStringLiteral("a file")
           : S_ISDIR(mode)  ? QStringLiteral("a folder")
           : S_ISLNK(mode)  ? QStringLiteral("a link")
           : S_ISFIFO(mode) ? QStringLiteral("a fifo")
           : S_ISSOCK(mode) ? QStringLiteral("a socket")
                            : QStringLiteral("a device");
}

File::File(File&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), info_(other.info_), error_(other.error_),
      refused_(other.refused_)
{
}

File& File::operator=(File&& other) noexcept
{
    // Without the guard, a self-move would close the descriptor it keeps.
    if (this != &other) {
        if (descriptor_ >= 0)
            ::close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
        info_ = other.info_;
        error_ = other.error_;
        refused_ = other.refused_;
    }
    return *this;
}

File::~File()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

int File::Release()
{
    // The caller now owns the descriptor; this File no longer closes it. An unopened File gives
    // -1.
    return std::exchange(descriptor_, -1);
}

QString File::Refusal() const
{
    if (IsOpen())
        return QString();
    // A refused kind is reported before the system error.
    if (refused_)
        return QStringLiteral("it is %1, not a file.").arg(KindOf(*refused_));
    if (error_ == ENOENT)
        return QStringLiteral("it does not exist.");
    return SystemClause(error_);
}

File Open(const char* path, int flags, Accepts accepts, Links links, mode_t mode)
{
    File file;
    // An open that makes a new file finds nothing else, or fails for what is there.
    const bool makesNew = (flags & O_CREAT) && (flags & O_EXCL);
    // What is plainly of another kind is not opened at all: opening a device may do something
    // (a tape rewinds when it is closed).
    if (const std::optional<mode_t> seen = makesNew ? std::nullopt : LookAt(path, links);
        seen && !Takes(accepts, *seen)) {
        file.refused_ = *seen;
        return file;
    }
    // O_NONBLOCK keeps an open of a fifo from waiting for a writer, O_CLOEXEC keeps the descriptor
    // from started programs, and O_NOCTTY keeps a terminal from becoming the controlling one.
    const int own = O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (links == Links::NotFollowed ? O_NOFOLLOW : 0);
    int descriptor;
    do
        descriptor = ::open(path, flags | own, mode);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        file.error_ = errno;
        // Refused by the kind of what came there meanwhile (a link where none is followed, a
        // socket, a fifo no program reads, a folder opened to be written): say what it is.
        if (file.error_ != ENOENT && !makesNew)
            if (const std::optional<mode_t> seen = LookAt(path, links); seen && !Takes(accepts, *seen))
                file.refused_ = *seen;
        return file;
    }
    // fstat describes what was actually opened, so a swap between the look and the open is still
    // caught.
    if (::fstat(descriptor, &file.info_) != 0) {
        file.error_ = errno;
        ::close(descriptor);
        return file;
    }
    if (!Takes(accepts, file.info_.st_mode)) {
        file.refused_ = file.info_.st_mode;
        ::close(descriptor);
        return file;
    }
    // Non-blocking mode was needed only for the open; unless the caller asked for it, reads then
    // block as usual.
    if (!(flags & O_NONBLOCK))
        ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    file.descriptor_ = descriptor;
    return file;
}

File Open(const QString& path, int flags, Accepts accepts, Links links, mode_t mode)
{
    return Open(QFile::encodeName(path).constData(), flags, accepts, links, mode);
}

QString SizeText(qint64 bytes)
{
    constexpr qint64 kKiB = 1024;
    // Only exact multiples take a unit: 2048 gives "2 KiB", 1536 gives "1536 bytes".
    if (bytes >= kKiB * kKiB && bytes % (kKiB * kKiB) == 0)
        return QStringLiteral("%1 MiB").arg(bytes / (kKiB * kKiB));
    if (bytes >= kKiB && bytes % kKiB == 0)
        return QStringLiteral("%1 KiB").arg(bytes / kKiB);
    return QStringLiteral("%1 bytes").arg(bytes);
}

std::optional<QByteArray> ReadAll(const File& file, qint64 maxBytes, QString* refusal)
{
    const auto fail = [refusal](const QString& why) {
        if (refusal)
            *refusal = why;
        return std::nullopt;
    };
    if (!file.IsOpen())
        return fail(file.Refusal());
    const auto tooLarge = [&] { return fail(QStringLiteral("it is larger than %1.").arg(SizeText(maxBytes))); };
    // A size already past the bound is refused before any read.
    if (file.Info().st_size > maxBytes)
        return tooLarge();
    QByteArray bytes;
    constexpr qint64 kPiece = 64 * 1024;
    for (;;) {
        // One byte beyond the bound tells a file that grew past it.
        const qint64 want = std::min(kPiece, maxBytes + 1 - bytes.size());
        // With maxBytes 100 the first read asks for 101 bytes; after 101 arrive the next want is 0
        // and the file is too large. After 100, one more byte is asked for, and a read of 0
        // returns the 100.
        if (want <= 0)
            return tooLarge();
        const qsizetype at = bytes.size();
        bytes.resize(at + want);
        const ssize_t read = ::read(file.Descriptor(), bytes.data() + at, size_t(want));
        if (read < 0 && errno == EINTR) {
            // The space added for the interrupted read is dropped before retrying.
            bytes.resize(at);
            continue;
        }
        if (read < 0) {
            const int error = errno;
            return fail(SystemClause(error));
        }
        bytes.resize(at + read);
        // End of file returns what was read, possibly nothing.
        if (read == 0)
            return bytes;
    }
}

Named FileNamedBy(const QString& path)
{
    // As many links as the system follows in one path.
    constexpr int kMostLinks = 40;
    Named named;
    // A relative path is taken from the current folder. Each round drops trailing slashes,
    // resolves the folder with realpath and lstats the last name; a link is replaced by its target
    // and the round repeats.
    QByteArray current = QFile::encodeName(QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path);
    for (int followed = 0;; ++followed) {
        while (current.size() > 1 && current.endsWith('/'))
            current.chop(1);
        const qsizetype slash = current.lastIndexOf('/');
        // "/x" has its slash at 0, so its folder is the root.
        const QByteArray folder = slash == 0 ? QByteArray("/") : current.left(slash);
        const QByteArray name = current.mid(slash + 1);
        char real[PATH_MAX];
        if (name.isEmpty() || name == "." || name == "..") {
            // It names a folder: the system's own answer.
            if (::realpath(current.constData(), real))
                current = real;
            named.file = QFile::decodeName(current);
            return named;
        }
        if (!::realpath(folder.constData(), real)) {
            named.error = errno;
            // Left as it is: cutting its ".." would name another file than the one the system
            // does not find.
            named.file = QFile::decodeName(current);
            return named;
        }
        const QByteArray realFolder(real);
        current = realFolder + (realFolder.endsWith('/') ? "" : "/") + name;
        struct stat info {};
        if (::lstat(current.constData(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            named.file = QFile::decodeName(current);
            return named;
        }
        if (followed == kMostLinks) {
            named.error = ELOOP;
            named.file = QFile::decodeName(current);
            return named;
        }
        char target[PATH_MAX];
        // readlink adds no terminating zero, so only `length` bytes are taken.
        const ssize_t length = ::readlink(current.constData(), target, sizeof target - 1);
        if (length < 0) {
            named.error = errno;
            named.file = QFile::decodeName(current);
            return named;
        }
        named.throughLink = true;
        const QByteArray to(target, length);
        // An absolute target replaces the path; a relative one is taken from the link's real
        // folder.
        current = to.startsWith('/') ? to : realFolder + (realFolder.endsWith('/') ? "" : "/") + to;
    }
}

QString PlainFileRefusal(const Named& named)
{
    // Empty means nothing to refuse: a plain file, nothing there, or a failed lookup not reached
    // through a link.
    if (named.error == ELOOP)
        return QStringLiteral("it is a link that leads to no file: ") + SystemClause(ELOOP);
    const QString link = QStringLiteral("it is a link to %1").arg(QDir::toNativeSeparators(named.file));
    if (named.error != 0) {
        if (!named.throughLink)
            return QString();
        return named.error == ENOENT
                   ? link + QStringLiteral(", in a folder that does not exist.")
                   : link + QStringLiteral(", in a folder that cannot be looked into: ") + SystemClause(named.error);
    }
    struct stat info {};
    if (::lstat(QFile::encodeName(named.file).constData(), &info) != 0) {
        const int error = errno;
        return error == ENOENT ? QString() : QStringLiteral("it cannot be looked at: ") + SystemClause(error);
    }
    if (S_ISREG(info.st_mode))
        return QString();
    const QString kind = KindOf(info.st_mode);
    return named.throughLink ? link + QStringLiteral(", which is %1, not a file.").arg(kind)
                             : QStringLiteral("it is %1, not a file.").arg(kind);
}

} // namespace OutsideFile
