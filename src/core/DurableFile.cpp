#include "core/DurableFile.h"

#include "core/OutsideFile.h"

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

// Why a file was not opened, as the other reasons here give it.
QString OpenFailure(const OutsideFile::File& opened)
{
    return opened.Refused() ? QStringLiteral("it is %1, not a file").arg(OutsideFile::KindOf(*opened.Refused()))
                            : ErrorText(opened.Error());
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
    // Only into a plain file: a file that must be whole on disk is never a device, nor a fifo
    // that some program reads.
    OutsideFile::File opened =
        OutsideFile::Open(path, O_WRONLY | O_CREAT | O_TRUNC, OutsideFile::Accepts::PlainFile);
    if (!opened.IsOpen()) {
        if (error)
            *error = OpenFailure(opened);
        return false;
    }
    const int descriptor = opened.Release();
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
    if (sync && ::fsync(descriptor) != 0)
        return fail(errno);
    if (::close(descriptor) != 0) {
        if (error)
            *error = ErrorText(errno);
        return false;
    }
    return true;
}

bool Copy(const QString& from, const QString& to, QString* error)
{
    const OutsideFile::File in = OutsideFile::Open(from, O_RDONLY, OutsideFile::Accepts::PlainFile);
    if (!in.IsOpen()) {
        if (error)
            *error = OpenFailure(in);
        return false;
    }
    OutsideFile::File out = OutsideFile::Open(to, O_WRONLY | O_CREAT | O_TRUNC, OutsideFile::Accepts::PlainFile);
    if (!out.IsOpen()) {
        if (error)
            *error = OpenFailure(out);
        return false;
    }
    const auto fail = [error](int number) {
        if (error)
            *error = ErrorText(number);
        return false;
    };
    // A copy that may go back in place of its file has that file's permissions.
    if (::fchmod(out.Descriptor(), in.Info().st_mode & 07777) != 0)
        return fail(errno);
    char piece[64 * 1024];
    for (;;) {
        const ssize_t read = ::read(in.Descriptor(), piece, sizeof piece);
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return fail(errno);
        if (read == 0)
            break;
        for (ssize_t written = 0; written < read;) {
            const ssize_t step = ::write(out.Descriptor(), piece + written, size_t(read - written));
            if (step < 0 && errno == EINTR)
                continue;
            if (step <= 0)
                return fail(step < 0 ? errno : EIO);
            written += step;
        }
    }
    if (!SyncDescriptor(out.Descriptor(), error))
        return false;
    const int descriptor = out.Release();
    return ::close(descriptor) == 0 || fail(errno);
}

bool Sync(const QString& path, QString* error)
{
    const OutsideFile::File opened = OutsideFile::Open(path, O_RDONLY, OutsideFile::Accepts::PlainFile);
    if (!opened.IsOpen()) {
        if (error)
            *error = OpenFailure(opened);
        return false;
    }
    return SyncDescriptor(opened.Descriptor(), error);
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
