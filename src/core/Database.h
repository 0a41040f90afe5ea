#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

struct sqlite3;

// Access to the analysis database. Every statement is fixed SQL text; every
// value reaches it as a bound parameter ("?" placeholders, bound in order).
//
// A read the database refuses is not an empty result: Rows and Scalar say so through
// Failed(). Every failed statement run through these functions is also noted by each
// Transaction open on its connection, which then refuses to commit: a store can never
// keep what it wrote after a read or write it did not look at went wrong.
namespace Db {

// Opens (or reopens) the analysis database at path as the program's connection.
bool Open(const QString& path, QString* error = nullptr);
// Opens the program folder's zelk.mdb.
bool OpenProgramDatabase(QString* error = nullptr);
bool IsOpen();
void Close();
QSqlDatabase Connection();
// SQLite's own handle of a connection, for what Qt does not reach (progress handlers,
// limits, hooks); null when the connection is not SQLite's or is closed.
sqlite3* SqliteHandle(const QSqlDatabase& db);

// Every connection has two SQL functions for statements that read rows from outside.
// plain_numbers(kinds, value, ...): 1 when each value is a null or plainly a number as
// stored, 0 otherwise. kinds, a blob, holds a letter per value: 'w' for a whole number (an
// integer, or a real without fraction within the 64-bit integers), any other for a finite
// number. A text or a blob is no plain number, whatever it reads as.
// plain_rows(kinds, rows, value, ...), a statement's filter: 1 when the values are plain
// numbers as plain_numbers takes them; the statement fails with kNotPlainNumbers at the
// first row where they are not, and with kTooManyRows at the first row beyond rows.
inline constexpr char kNotPlainNumbers[] = "a value is not plainly a number";
inline constexpr char kTooManyRows[] = "more rows than may be read";

// Opens a further database file under its own connection name (companion files, tests).
QSqlDatabase OpenFile(const QString& path, const QString& connectionName, QString* error = nullptr);
void CloseFile(const QString& connectionName);

// Runs a statement; the returned query is positioned before the first row.
// A failed statement is logged and returns an inactive query (lastError() says why).
// Walk its rows with Next, which notes a failure part-way.
QSqlQuery Run(const QString& sql, const QVariantList& params = {});
QSqlQuery Run(const QSqlDatabase& db, const QString& sql, const QVariantList& params = {});
// The next row of a query; false at the end and on a failure (query.lastError() is then set).
bool Next(QSqlQuery& query);

// Runs a statement that returns no rows; false (with the reason) on failure.
bool Exec(const QString& sql, const QVariantList& params = {}, QString* error = nullptr);
bool Exec(const QSqlDatabase& db, const QString& sql, const QVariantList& params = {},
          QString* error = nullptr);

// A statement prepared once and run many times: Prepare readies query on db, ExecPrepared
// binds the values in order and runs it. Both are false (with the reason) on failure.
bool Prepare(QSqlQuery& query, const QSqlDatabase& db, const QString& sql, QString* error = nullptr);
bool ExecPrepared(QSqlQuery& query, const QVariantList& params, QString* error = nullptr);

// Whether a read failed, and why.
class ReadStatus {
public:
    bool Failed() const { return failed_; }
    const QString& Error() const { return error_; }
    void SetFailed(const QString& error)
    {
        failed_ = true;
        error_ = error;
    }

private:
    bool failed_ = false;
    QString error_;
};

// What a read found, item by item. A failed read holds nothing, not even what was read
// before the failure: an empty list that has not Failed() is a true "none".
template <typename T> class ReadList : public QList<T>, public ReadStatus {
public:
    void SetFailed(const QString& error)
    {
        QList<T>::clear();
        ReadStatus::SetFailed(error);
    }
};
// The rows of a query.
using RowSet = ReadList<QSqlRecord>;
[[nodiscard]] RowSet Rows(const QString& sql, const QVariantList& params = {});
[[nodiscard]] RowSet Rows(const QSqlDatabase& db, const QString& sql, const QVariantList& params = {});

// The first column of the first row; invalid when there is none, and when the read
// failed, which Failed() tells apart.
class Value : public QVariant, public ReadStatus {
public:
    Value() = default;
    explicit Value(const QVariant& value) : QVariant(value) {}
};
[[nodiscard]] Value Scalar(const QString& sql, const QVariantList& params = {});
[[nodiscard]] Value Scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& params = {});

// What a read for one thing found: the thing, none when the database holds none, or why
// the database could not be read (failed; no value then).
template <typename T> struct Lookup {
    Lookup() = default;
    Lookup(T found) : value(std::move(found)) {}
    static Lookup Failure(const QString& reason)
    {
        Lookup lookup;
        lookup.failed = true;
        lookup.error = reason;
        return lookup;
    }

    std::optional<T> value;
    bool failed = false;
    QString error;
};

// Column names of a table, in their stored order.
QStringList Columns(const QSqlDatabase& db, const QString& table);

// "[name]" for a table or column name taken from the program's own fixed lists.
QString Quoted(const QString& name);

// Reading a column of a row: Null and a missing column read as empty text / the given default.
QString Text(const QSqlRecord& row, const QString& column);
double Number(const QSqlRecord& row, const QString& column, double ifNull = 0.0);
int Integer(const QSqlRecord& row, const QString& column, int ifNull = 0);
bool IsNull(const QSqlRecord& row, const QString& column);

// Whether any statement run through these functions on a connection failed while the
// watch lives: for a piece of work that reads much and must not trust a part of it.
class FailureWatch {
public:
    explicit FailureWatch(const QSqlDatabase& db = Connection());
    ~FailureWatch();
    FailureWatch(const FailureWatch&) = delete;
    FailureWatch& operator=(const FailureWatch&) = delete;

    bool Failed() const { return !failure_.isEmpty(); }
    // The first failure.
    const QString& Error() const { return failure_; }

private:
    friend struct OpenWatches;
    QString connection_;
    QString failure_;
};

struct TransactionGuard;

// A transaction that rolls back unless committed. Opened inside another one on the same
// connection it nests (a savepoint): its rollback undoes only its own changes, its commit
// leaves them to the outer one. Commit refuses, and rolls back, when any statement on the
// connection failed while it was open; an outer transaction then refuses too. When a
// failure made the database roll back the whole transaction itself, nothing written on the
// connection from then until the outermost transaction ends is kept.
class Transaction {
public:
    explicit Transaction(QSqlDatabase db = Connection());
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool Commit();
    bool IsActive() const { return active_; }
    // Why the transaction could not begin or commit.
    const QString& Error() const { return error_; }
    // The database's own failure when its begin or commit failed, with SQLite's code.
    const QSqlError& Failure() const { return failure_; }

private:
    void RollBack();
    bool IsOutermost() const;
    void End();

    QSqlDatabase db_;
    FailureWatch watch_;
    std::shared_ptr<TransactionGuard> guard_;
    QString savepoint_;
    QString error_;
    QSqlError failure_;
    bool active_ = false;
};

} // namespace Db
