#pragma once

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <optional>

#include <sys/stat.h>
#include <sys/types.h>

// A file from outside the program: anything may lie at its path (a fifo, a device, a socket, a
// folder), and it may be swapped for anything else between a look at it and its open. Every
// open of such a file goes through Open, whatever it is opened for: it never waits (a fifo waits
// for its other end), never makes a terminal the program's, is not handed to the programs this
// one starts, and what it opened is judged by fstat, never by what lay at the path a moment
// before. Its reads end at a bound (ReadAll).
namespace OutsideFile {

// Whether a link at the path's end is followed; links among its folders always are, as the
// system follows them.
enum class Links { Followed, NotFollowed };

// What a use takes. The program reads and writes plain files only: a device may never end, or
// be written over. SQLite also opens folders, to make the changes of their entries last.
enum class Accepts { PlainFile, PlainFileOrFolder };

// What the mode of a file says it is, as a user calls it: "a file", "a folder", "a link", "a
// fifo", "a socket" or "a device".
QString KindOf(mode_t mode);

// An open file from outside, closed when this goes; or why it could not be opened.
class File {
public:
    File() = default;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool IsOpen() const { return descriptor_ >= 0; }
    int Descriptor() const { return descriptor_; }
    // Hands the descriptor to the caller, who closes it.
    int Release();
    // What fstat said of the file opened.
    const struct stat& Info() const { return info_; }

    // Not opened: nothing is at the path.
    bool Missing() const { return !IsOpen() && error_ == ENOENT && !refused_; }
    // Not opened as what is there is of a kind the use does not take: its mode.
    std::optional<mode_t> Refused() const { return refused_; }
    // Not opened for another reason: the system's error number (0 when open or refused).
    int Error() const { return refused_ ? 0 : error_; }
    // Why it is not open, as a clause ending in a period: "it does not exist.", "it is a fifo,
    // not a file.", or the system's reason.
    QString Refusal() const;

private:
    friend File Open(const char* path, int flags, Accepts accepts, Links links, mode_t mode);
    int descriptor_ = -1;
    struct stat info_ {};
    int error_ = 0;
    std::optional<mode_t> refused_;
};

// Opens the file at path with flags (O_RDONLY, O_WRONLY | O_APPEND, O_RDWR | O_CREAT | O_EXCL,
// ...), and mode for a file it makes. A kind the use does not take is refused without an open
// where a look shows it, and by what the open found otherwise. An open asked for with
// O_NONBLOCK stays so; any other then waits as usual (a plain file's reads and writes wait only
// for a lock the file system enforces, or for room on its device).
File Open(const char* path, int flags, Accepts accepts, Links links = Links::Followed, mode_t mode = 0666);
File Open(const QString& path, int flags, Accepts accepts, Links links = Links::Followed, mode_t mode = 0666);

// A bound as a reader reads it: "1 MiB", "64 KiB", "12 bytes".
QString SizeText(qint64 bytes);

// The whole of a plain file open for reading, read from its start: none when it holds more than
// maxBytes (judged by the size it says it has before a byte is read, and by what it gave once
// read, should it grow meanwhile) or a read fails, with why (a clause ending in a period) in
// refusal. A file is never read in part.
std::optional<QByteArray> ReadAll(const File& file, qint64 maxBytes, QString* refusal = nullptr);

// The file that a path names as the system resolves it: every link among its folders and at its
// end followed to the file it leads to, there or not yet, a relative link from the real folder
// that holds it. A link's ".." is taken where the link lies, not in its text.
struct Named {
    QString file;           // absolute, in its real folder; the path as given when it cannot be resolved
    bool throughLink = false;   // a link at the end was followed
    // Why it cannot be resolved (the system's number): links that lead round (ELOOP), a folder
    // on the way that is missing (ENOENT) or cannot be looked into. 0 when it is resolved.
    int error = 0;
};
Named FileNamedBy(const QString& path);

// Why what named leads to is neither a plain file nor a name free for one, as a clause that
// ends in a period: it is something else ("it is a fifo, not a file.", "it is a link to /x/y,
// which is a device, not a file."), it cannot be looked at, or a link leads round or where no
// folder is. A new file is put in place of the file there only when this is empty. Also empty
// for a name given as it is, in a folder that cannot be used, which the writes there refuse
// naming that folder.
QString PlainFileRefusal(const Named& named);

} // namespace OutsideFile
