#include "core/LockFiles.h"

namespace LockFiles {

namespace {

bool NamesAProgram(const QLockFile& lock)
{
    qint64 pid = 0;
    QString host;
    QString application;
    return lock.getLockInfo(&pid, &host, &application);
}

} // namespace

bool Take(QLockFile& lock, std::chrono::milliseconds wait)
{
    if (lock.tryLock(wait))
        return true;
    if (lock.error() != QLockFile::LockFailedError || NamesAProgram(lock))
        return false;
    // A program writes who it is into the lock file right after making it: give one that is
    // doing so now the moment it needs before taking its file for a killed program's.
    constexpr std::chrono::milliseconds kMakingTime(500);
    if (lock.tryLock(kMakingTime))
        return true;
    if (lock.error() != QLockFile::LockFailedError || NamesAProgram(lock))
        return false;
    lock.removeStaleLockFile();
    return lock.tryLock(std::chrono::milliseconds(0));
}

} // namespace LockFiles
