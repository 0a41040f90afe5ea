#pragma once

#include "core/DurableFile.h"

#include <QFile>
#include <QString>

#include <sqlite3.h>

#include <cerrno>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// While one lives, the calls that reach the system for a file are counted: those of SQLite's
// file layer (opening, reading, writing, truncating, looking at and removing a file), which
// every connection and attached database shares, and the program's own durable writes,
// renames and links (core/DurableFile.h). One call fails as the system fails it, a write with a
// full device and anything else with an I/O error: the one numbered failAt (from 1; 0 for
// none), or the first for which fails is true, given the call ("pwrite", "rename"...) and the
// file's path. With Lasting::FullDevice every write after it fails too, as on a device that
// stays full.
class FileCallFaults {
public:
    using Chooser = std::function<bool(const QString& call, const QString& file)>;
    enum class Lasting { No, FullDevice };

    explicit FileCallFaults(int failAt, Lasting lasting = Lasting::No) : FileCallFaults(failAt, {}, lasting) {}
    explicit FileCallFaults(Chooser fails) : FileCallFaults(0, std::move(fails), Lasting::No) {}
    ~FileCallFaults()
    {
        State& state = Current();
        for (const Call& call : state.calls)
            if (call.original)
                state.vfs->xSetSystemCall(state.vfs, call.name, call.original);
        DurableFile::Testing::SetWriteFault({});
        DurableFile::Testing::SetRenameFault({});
        DurableFile::Testing::SetLinkFault({});
    }
    FileCallFaults(const FileCallFaults&) = delete;
    FileCallFaults& operator=(const FileCallFaults&) = delete;

    // The calls made so far.
    static int Calls() { return Current().count; }
    // The file whose call failed, as the system names it, and the call; empty while none has.
    static QString FailedFile() { return Current().failedFile; }
    static QString FailedCall() { return Current().failedCall; }

private:
    FileCallFaults(int failAt, Chooser fails, Lasting lasting)
    {
        State& state = Current();
        state = State{};
        state.failAt = failAt;
        state.lasting = lasting;
        state.chooser = std::move(fails);
        state.vfs = sqlite3_vfs_find(nullptr);
        for (Call& call : state.calls) {
            call.original = state.vfs->xGetSystemCall(state.vfs, call.name);
            if (call.original)
                state.vfs->xSetSystemCall(state.vfs, call.name, call.replacement);
        }
        DurableFile::Testing::SetWriteFault([](const QString& path) { return Fails("durable write", path); });
        DurableFile::Testing::SetRenameFault([](const QString& to) { return Fails("rename", to); });
        DurableFile::Testing::SetLinkFault([](const QString& to) { return Fails("link", to) ? EIO : 0; });
    }

    struct Call {
        const char* name;
        sqlite3_syscall_ptr replacement;
        sqlite3_syscall_ptr original = nullptr;
    };
    struct State {
        int failAt = 0;
        Lasting lasting = Lasting::No;
        Chooser chooser;
        int count = 0;
        QString failedFile;
        QString failedCall;
        sqlite3_vfs* vfs = nullptr;
        Call calls[11] = {
            {"open", reinterpret_cast<sqlite3_syscall_ptr>(&Open)},
            {"read", reinterpret_cast<sqlite3_syscall_ptr>(&Read)},
            {"pread", reinterpret_cast<sqlite3_syscall_ptr>(&Pread)},
            {"pread64", reinterpret_cast<sqlite3_syscall_ptr>(&Pread)},
            {"write", reinterpret_cast<sqlite3_syscall_ptr>(&Write)},
            {"pwrite", reinterpret_cast<sqlite3_syscall_ptr>(&Pwrite)},
            {"pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(&Pwrite)},
            {"ftruncate", reinterpret_cast<sqlite3_syscall_ptr>(&Ftruncate)},
            {"fstat", reinterpret_cast<sqlite3_syscall_ptr>(&Fstat)},
            {"unlink", reinterpret_cast<sqlite3_syscall_ptr>(&Unlink)},
            {"fallocate", reinterpret_cast<sqlite3_syscall_ptr>(&Fallocate)},
        };
    };
    static State& Current()
    {
        static State state;
        return state;
    }
    template <typename Function> static Function Original(int index)
    {
        return reinterpret_cast<Function>(Current().calls[index].original);
    }
    // Counts a call on the file; true when it is the one that fails.
    static bool Fails(const char* call, const QString& file)
    {
        State& state = Current();
        ++state.count;
        const QString name = QString::fromLatin1(call);
        if (!state.failedCall.isEmpty())
            return state.lasting == Lasting::FullDevice &&
                   (name.contains(QLatin1String("write")) || name == QLatin1String("fallocate"));
        if (state.count != state.failAt && !(state.chooser && state.chooser(name, file)))
            return false;
        state.failedCall = name;
        state.failedFile = file;
        return true;
    }
    static QString FileOf(int descriptor)
    {
        char path[4096];
        const ssize_t length =
            ::readlink(("/proc/self/fd/" + std::to_string(descriptor)).c_str(), path, sizeof path - 1);
        return length > 0 ? QFile::decodeName(QByteArray(path, int(length))) : QString();
    }
    static bool FailsOn(const char* call, int descriptor, int error)
    {
        if (!Fails(call, FileOf(descriptor)))
            return false;
        errno = error;
        return true;
    }

    static int Open(const char* path, int flags, int mode)
    {
        if (Fails("open", QFile::decodeName(path))) {
            errno = EIO;
            return -1;
        }
        return Original<int (*)(const char*, int, int)>(0)(path, flags, mode);
    }
    static ssize_t Read(int fd, void* buffer, size_t count)
    {
        return FailsOn("read", fd, EIO) ? -1 : Original<ssize_t (*)(int, void*, size_t)>(1)(fd, buffer, count);
    }
    static ssize_t Pread(int fd, void* buffer, size_t count, off_t offset)
    {
        const bool wide = Current().calls[3].original != nullptr;
        return FailsOn("pread", fd, EIO) ? -1 : Original<ssize_t (*)(int, void*, size_t, off_t)>(wide ? 3 : 2)(fd, buffer, count, offset);
    }
    static ssize_t Write(int fd, const void* buffer, size_t count)
    {
        return FailsOn("write", fd, ENOSPC) ? -1 : Original<ssize_t (*)(int, const void*, size_t)>(4)(fd, buffer, count);
    }
    static ssize_t Pwrite(int fd, const void* buffer, size_t count, off_t offset)
    {
        const bool wide = Current().calls[6].original != nullptr;
        return FailsOn("pwrite", fd, ENOSPC)
                   ? -1
                   : Original<ssize_t (*)(int, const void*, size_t, off_t)>(wide ? 6 : 5)(fd, buffer, count, offset);
    }
    static int Ftruncate(int fd, off_t size)
    {
        return FailsOn("ftruncate", fd, EIO) ? -1 : Original<int (*)(int, off_t)>(7)(fd, size);
    }
    static int Fstat(int fd, struct stat* status)
    {
        return FailsOn("fstat", fd, EIO) ? -1 : Original<int (*)(int, struct stat*)>(8)(fd, status);
    }
    static int Unlink(const char* path)
    {
        if (Fails("unlink", QFile::decodeName(path))) {
            errno = EIO;
            return -1;
        }
        return Original<int (*)(const char*)>(9)(path);
    }
    static int Fallocate(int fd, off_t offset, off_t length)
    {
        return FailsOn("fallocate", fd, ENOSPC) ? -1 : Original<int (*)(int, off_t, off_t)>(10)(fd, offset, length);
    }
};
