#include "core/DurableFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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

QString ErrorText(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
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
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (Fault() && Fault()(path)) {
        file.close();
        if (error)
            *error = ErrorText(ENOSPC);
        return false;
    }
    // QFile buffers: the write may succeed while the flush to the device fails.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Devices that are not regular files (a terminal, /dev/full) cannot be synced; their
    // errors showed in the flush already.
    if (sync && QFileInfo(path).isFile() && !SyncDescriptor(file.handle(), error))
        return false;
    file.close();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool Sync(const QString& path, QString* error)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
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

bool Replace(const QString& from, const QString& to)
{
    if (RenameFault() && RenameFault()(to))
        return false;
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return false;
    // The rename is done; a folder that cannot be synced (some file systems refuse)
    // does not undo it.
    SyncFolder(QFileInfo(to).absolutePath());
    return true;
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

} // namespace Testing

} // namespace DurableFile
