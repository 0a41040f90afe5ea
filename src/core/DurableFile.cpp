#include "core/DurableFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DurableFile {

namespace {

std::function<bool(const QString&)>& Fault()
{
    static std::function<bool(const QString&)> fault;
    return fault;
}

std::function<bool(const QString&)>& RenameFault()
{
    static std::function<bool(const QString&)> fault;
    return fault;
}

std::function<int(const QString&)>& LinkFault()
{
    static std::function<int(const QString&)> fault;
    return fault;
}

QString ErrorText(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

// Opened without waiting (a fifo waits for the other end), a file's writes then wait as
// usual for room on its device.
void ClearNonBlocking(int descriptor)
{
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
}

bool SyncDescriptor(int descriptor, QString* error)
{
    if (::fsync(descriptor) == 0)
        return true;
    if (error)
        *error = ErrorText(errno);
    return false;
}

} // namespace

bool WriteAll(const QString& path, const QByteArray& bytes, QString* error, bool sync)
{
    // Written by hand rather than through QFile: after a write cut short part-way (a full
    // device, a file size limit) QFile keeps no reason, and the user should learn why.
    // Not waiting for a reader when a fifo lies at the path.
    const int descriptor = ::open(QFile::encodeName(path).constData(),
                                  O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (descriptor < 0) {
        if (error)
            *error = ErrorText(errno);
        return false;
    }
    ClearNonBlocking(descriptor);
    const auto fail = [&](int number) {
        ::close(descriptor);
        if (error)
            *error = ErrorText(number);
        return false;
    };
    if (Fault() && Fault()(path))
        return fail(ENOSPC);
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t step = ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
        if (step < 0 && errno == EINTR)
            continue;
        if (step < 0)
            return fail(errno);
        // A write that takes nothing and names no error would loop for ever.
        if (step == 0)
            return fail(EIO);
        written += step;
    }
    // Devices that are not regular files (a terminal, /dev/full) cannot be synced; their
    // errors showed in the writes already.
    if (sync) {
        struct stat status {};
        if (::fstat(descriptor, &status) != 0)
            return fail(errno);
        if (S_ISREG(status.st_mode) && ::fsync(descriptor) != 0)
            return fail(errno);
    }
    if (::close(descriptor) != 0) {
        if (error)
            *error = ErrorText(errno);
        return false;
    }
    return true;
}

bool Sync(const QString& path, QString* error)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        if (error)
            *error = ErrorText(errno);
        return false;
    }
    const bool synced = SyncDescriptor(descriptor, error);
    ::close(descriptor);
    return synced;
}

bool SyncFolder(const QString& folder)
{
    const int descriptor =
        ::open(QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder).constData(),
               O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

bool Replace(const QString& from, const QString& to, QString* error)
{
    const auto failed = [error](int code) {
        if (error)
            *error = ErrorText(code);
        return false;
    };
    if (RenameFault() && RenameFault()(to))
        return failed(EIO);
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return failed(errno);
    // The rename is done; a folder that cannot be synced (some file systems refuse)
    // does not undo it.
    SyncFolder(QFileInfo(to).absolutePath());
    return true;
}

bool Link(const QString& from, const QString& to, QString* error)
{
    const int fault = LinkFault() ? LinkFault()(to) : 0;
    if (fault == 0 && ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (error)
        *error = ErrorText(fault != 0 ? fault : errno);
    return false;
}

namespace Testing {

void SetWriteFault(std::function<bool(const QString&)> fault)
{
    Fault() = std::move(fault);
}

void SetRenameFault(std::function<bool(const QString&)> fault)
{
    RenameFault() = std::move(fault);
}

void SetLinkFault(std::function<int(const QString&)> fault)
{
    LinkFault() = std::move(fault);
}

} // namespace Testing

} // namespace DurableFile
