#pragma once

#include <QLockFile>
#include <QString>

#include <chrono>

namespace LockFiles {

// What taking a lock came to.
struct Taking {
    enum class Outcome {
        Taken,
        // Another program holds it.
        Held,
        // The lock's folder cannot be written (read-only, no right to, or not there): no
        // program can write there either, so the work goes on without the lock.
        FolderCannotBeWritten,
        // Anything else: something at the lock's path that is no lock file, a device that
        // fails. reason says so, as a sentence naming the path.
        Failed
    };
    Outcome outcome = Outcome::Failed;
    QString reason;
};

// Takes `lock`, waiting up to `wait` while another program holds it. A lock file that still
// names no program after a moment more was left by a program killed as it made the file,
// and is taken over; one that names a program is taken over only as QLockFile judges it
// stale (its program gone from this computer, or older than its stale lock time). Anything
// at the lock's path that is not a plain file of a lock's size (a folder, a link, a fifo, a
// device) is never read: the lock then fails with that reason. A stale lock in a folder
// that cannot be written cannot be taken over, and holds nothing: the outcome says that
// the folder cannot be written.
Taking Take(QLockFile& lock, std::chrono::milliseconds wait);

} // namespace LockFiles
