#pragma once

#include <QByteArray>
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
    // Held: the program that holds it as its lock file names it (its executable's file
    // name); empty when the lock cannot be read while it is held.
    QString holder;
};

// A lock file that every running copy of the program respects. The program that holds it
// made it (no two programs can make one file) and wrote into it HolderLines(). It keeps it
// open with the system's lock on it, which ends with the program however it ends, and
// removes the file when it lets the lock go.
class LockFile {
public:
    // staleAfter: how old another computer's lock (or one whose process number this one
    // cannot look up) must be to hold nothing any more; zero: no age makes a lock stale.
    LockFile(const QString& path, std::chrono::milliseconds staleAfter);
    ~LockFile() { Release(); }
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    const QString& Path() const { return path_; }
    bool IsHeld() const { return fd_ >= 0; }
    // Removes the lock file, when this holds it.
    void Release();

private:
    friend Taking Take(LockFile& lock, std::chrono::milliseconds wait);

    QString path_;
    std::chrono::milliseconds staleAfter_;
    int fd_ = -1;
};

// Takes `lock`, waiting up to `wait` while another program holds it. A lock that names no
// program (its program was killed as it made the file), or one whose program is gone from
// this computer (ended, or this computer started again since; a process that took its number
// since is another), is taken over at once, as is another computer's once it is older than
// the lock's stale time; none that a running program holds with the system's lock, nor one
// whose program still runs on this computer, whatever the file's times say. Where the file
// system has no such locks, a lock file still empty (or with its last line not ended) is one
// being made: it is waited for, a few seconds at most by this program's clock, before it
// counts as a killed program's. The system's lock is asked before the file is read (where it
// is enforced, a held lock cannot be read), and a lock this process holds is never opened
// again (on NFS, closing any descriptor of a file lets go of the process's lock on it).
// Anything at the lock's path that is not a plain file (a folder, a link, a fifo, a device) is
// neither opened nor read, and a plain file larger than a lock file or holding other text is
// not removed: the lock then fails at once saying what is there. A stale lock in a folder
// that cannot be written cannot be taken over and holds nothing: the outcome says that the
// folder cannot be written. Nothing else beside the lock's path is looked at (the
// "<lock>.rmlock" that a QLockFile makes included).
Taking Take(LockFile& lock, std::chrono::milliseconds wait);

// The lines of a lock file that this process makes: its number, its executable's file name,
// its computer's name, machine id and boot id (a Qt lock file's lines), the start of the
// process in clock ticks since the computer started, and the namespace of its process
// number. A line that cannot be known is empty.
QByteArray HolderLines();

// What the user may do about a lock found held, as a sentence naming the lock file: a
// program this one cannot tell from a running one (another computer's, another user's that
// /proc hides) keeps it until the user removes it.
QString RemoveIfNoProgramRuns(const QString& lockPath);

} // namespace LockFiles
