#pragma once

#include "core/WorkDeadline.h"

#include <QSqlDatabase>

#include <chrono>

struct sqlite3;

// Stops each statement on a SQLite connection once *deadline has passed (the work of the thread
// that set it): SQLite's progress handler reads it as the statement runs, so its owner may
// move it between statements. Null takes that away.
void StopStatementsAt(sqlite3* handle, const WorkDeadline* deadline);

// Every allocation SQLite makes on this thread fails once *deadline has passed, while it is
// set: what SQLite does outside a statement's steps (preparing a statement, which expands
// its common table expressions and views; parsing a file's schema) never reaches the
// progress handler, but it allocates as it goes, so it stops soon after, failing as out of
// memory. Null takes that away. False when SQLite's allocator could not be wrapped.
bool StopAllocationsAt(const WorkDeadline* deadline);

// Every statement on a connection stops once the thread has done so much work, while this lives:
// SQLite's progress handler interrupts the statement that runs past it (a recursive view
// that never ends, say), which then fails like any other. One at a time per connection.
class StatementDeadline {
public:
    StatementDeadline(const QSqlDatabase& db, std::chrono::milliseconds limit);
    StatementDeadline(const QSqlDatabase& db, WorkDeadline deadline);
    ~StatementDeadline() { Remove(); }
    StatementDeadline(const StatementDeadline&) = delete;
    StatementDeadline& operator=(const StatementDeadline&) = delete;

    // False when the connection is not SQLite's own: nothing bounds it then.
    bool IsSet() const { return handle_ != nullptr; }
    bool Expired() const { return deadline_.hasExpired(); }
    const WorkDeadline& Deadline() const { return deadline_; }
    // Statements run after this are no longer bounded (those that undo or detach).
    void Remove();

private:
    sqlite3* handle_ = nullptr;
    WorkDeadline deadline_;
};
