#pragma once

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

// While one lives, SQLite's writes to every file it opens whose name contains a given text fail
// with the result given: SQLITE_FULL as on a full disk, SQLITE_IOERR_WRITE as on a failed
// device. It wraps the opening of files of the default file system layer, which every
// connection and every attached database uses.
class SqliteWriteFault {
public:
    SqliteWriteFault(const char* nameContains, int result)
    {
        State& state = Current();
        state.nameContains = nameContains;
        state.result = result;
        state.vfs = sqlite3_vfs_find(nullptr);
        state.open = state.vfs->xOpen;
        state.vfs->xOpen = &Open;
    }
    ~SqliteWriteFault()
    {
        State& state = Current();
        state.vfs->xOpen = state.open;
    }
    SqliteWriteFault(const SqliteWriteFault&) = delete;
    SqliteWriteFault& operator=(const SqliteWriteFault&) = delete;

private:
    struct State {
        const char* nameContains = nullptr;
        int result = SQLITE_OK;
        sqlite3_vfs* vfs = nullptr;
        int (*open)(sqlite3_vfs*, sqlite3_filename, sqlite3_file*, int, int*) = nullptr;
        sqlite3_io_methods failing{};
    };
    static State& Current()
    {
        static State state;
        return state;
    }
    // The system's error number as a write that failed so leaves it.
    static int Write(sqlite3_file*, const void*, int, sqlite3_int64)
    {
        errno = (Current().result & 0xff) == SQLITE_FULL ? ENOSPC : EIO;
        return Current().result;
    }
    static int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
    {
        State& state = Current();
        const int opened = state.open(vfs, name, file, flags, outFlags);
        if (opened == SQLITE_OK && name && file->pMethods && std::strstr(name, state.nameContains)) {
            // The file's own methods, but for its writes.
            state.failing = *file->pMethods;
            state.failing.xWrite = &Write;
            file->pMethods = &state.failing;
        }
        return opened;
    }
};
