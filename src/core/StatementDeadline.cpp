#include "core/StatementDeadline.h"

#include "core/Database.h"

#include <sqlite3.h>

namespace {

// SQLite calls back after this many steps of its virtual machine, a small fraction of a
// millisecond; a statement of fewer steps is never interrupted.
constexpr int kStepsPerCheck = 1000;

int Interrupt(void* deadline)
{
    // A non-zero answer makes SQLite stop the statement.
    return static_cast<const WorkDeadline*>(deadline)->hasExpired() ? 1 : 0;
}

// A look at the thread's clock costs a call into the kernel, far more than an allocation: one
// look every so many allocations, a few microseconds of SQLite's work.
constexpr unsigned kAllocationsPerCheck = 32;

thread_local const WorkDeadline* allocationDeadline = nullptr;
thread_local unsigned allocationsSinceCheck = 0;
thread_local bool allocationDeadlinePassed = false;
sqlite3_mem_methods sqliteAllocator{};

bool AllocationsStopped()
{
    if (!allocationDeadline)
        return false;
    if (!allocationDeadlinePassed && ++allocationsSinceCheck >= kAllocationsPerCheck) {
        allocationsSinceCheck = 0;
        allocationDeadlinePassed = allocationDeadline->hasExpired();
    }
    return allocationDeadlinePassed;
}

void* Allocate(int bytes)
{
    return AllocationsStopped() ? nullptr : sqliteAllocator.xMalloc(bytes);
}

void* Reallocate(void* memory, int bytes)
{
    return AllocationsStopped() ? nullptr : sqliteAllocator.xRealloc(memory, bytes);
}

// SQLite takes another allocator only before it first starts, which is before main.
const bool allocatorWrapped = [] {
    if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &sqliteAllocator) != SQLITE_OK || !sqliteAllocator.xMalloc)
        return false;
    sqlite3_mem_methods wrapped = sqliteAllocator;
    wrapped.xMalloc = &Allocate;
    wrapped.xRealloc = &Reallocate;
    return sqlite3_config(SQLITE_CONFIG_MALLOC, &wrapped) == SQLITE_OK;
}();

} // namespace

bool StopAllocationsAt(const WorkDeadline* deadline)
{
    allocationDeadline = deadline;
    allocationsSinceCheck = 0;
    allocationDeadlinePassed = deadline && deadline->hasExpired();
    return allocatorWrapped;
}

void StopStatementsAt(sqlite3* handle, const WorkDeadline* deadline)
{
    if (deadline)
        sqlite3_progress_handler(handle, kStepsPerCheck, &Interrupt, const_cast<WorkDeadline*>(deadline));
    else
        sqlite3_progress_handler(handle, 0, nullptr, nullptr);
}

StatementDeadline::StatementDeadline(const QSqlDatabase& db, std::chrono::milliseconds limit)
    : StatementDeadline(db, WorkDeadline(limit))
{
}

StatementDeadline::StatementDeadline(const QSqlDatabase& db, WorkDeadline deadline) : deadline_(deadline)
{
    handle_ = Db::SqliteHandle(db);
    if (handle_)
        StopStatementsAt(handle_, &deadline_);
}

void StatementDeadline::Remove()
{
    if (handle_)
        StopStatementsAt(handle_, nullptr);
    handle_ = nullptr;
}
