#include "core/StatementDeadline.h"

#include "core/Database.h"

#include <QVariant>

#include <sqlite3.h>

namespace {

// SQLite calls back after this many steps of its virtual machine, well under a
// millisecond; a statement of fewer steps is never interrupted.
constexpr int kStepsPerCheck = 10000;

} // namespace

StatementDeadline::StatementDeadline(const QSqlDatabase& db, std::chrono::milliseconds limit) : deadline_(limit)
{
    handle_ = Db::SqliteHandle(db);
    if (handle_)
        sqlite3_progress_handler(handle_, kStepsPerCheck, &Interrupt, &deadline_);
}

void StatementDeadline::Remove()
{
    if (handle_)
        sqlite3_progress_handler(handle_, 0, nullptr, nullptr);
    handle_ = nullptr;
}

int StatementDeadline::Interrupt(void* deadline)
{
    // A non-zero answer makes SQLite stop the statement.
    return static_cast<const QDeadlineTimer*>(deadline)->hasExpired() ? 1 : 0;
}
