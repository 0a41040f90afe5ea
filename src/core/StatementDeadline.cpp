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
    return static_cast<const QDeadlineTimer*>(deadline)->hasExpired() ? 1 : 0;
}

} // namespace

void StopStatementsAt(sqlite3* handle, const QDeadlineTimer* deadline)
{
    if (deadline)
        sqlite3_progress_handler(handle, kStepsPerCheck, &Interrupt, const_cast<QDeadlineTimer*>(deadline));
    else
        sqlite3_progress_handler(handle, 0, nullptr, nullptr);
}

StatementDeadline::StatementDeadline(const QSqlDatabase& db, std::chrono::milliseconds limit)
    : StatementDeadline(db, QDeadlineTimer(limit))
{
}

StatementDeadline::StatementDeadline(const QSqlDatabase& db, QDeadlineTimer deadline) : deadline_(deadline)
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
