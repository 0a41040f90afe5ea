#include "core/Database.h"

#include "core/OutsideFile.h"
#include "core/ProgramFolder.h"

#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QtDebug>

#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <cmath>

namespace Db {

namespace {

const QString kConnection = QStringLiteral("zelk");

bool PrepareBound(QSqlQuery& query, const QString& sql, const QVariantList& params)
{
    if (!query.prepare(sql))
        return false;
    for (int i = 0; i < params.size(); ++i)
        query.bindValue(i, params.at(i));
    return true;
}

} // namespace

// The transactions open on one connection, outermost first. When a failed statement made
// SQLite roll back the whole transaction itself, the statements after it would each be
// committed on their own: while any transaction is open, only the outermost one's own end
// may commit, and every other commit is turned into a rollback.
struct TransactionGuard {
    sqlite3* handle = nullptr;
    QList<const Transaction*> open;
    bool ending = false;      // the outermost transaction is releasing its savepoint
    bool rolledBack = false;  // the database ended the transaction while these were open

    static int OnCommit(void* guard)
    {
        const auto* self = static_cast<TransactionGuard*>(guard);
        return self->open.isEmpty() || self->ending ? 0 : 1;
    }
    static void OnRollback(void* guard)
    {
        auto* self = static_cast<TransactionGuard*>(guard);
        if (!self->open.isEmpty())
            self->rolledBack = true;
    }

    // The guard of a connection, installed on it the first time it is asked for.
    static std::shared_ptr<TransactionGuard> Of(const QSqlDatabase& db)
    {
        sqlite3* handle = SqliteHandle(db);
        if (!handle)
            return {};
        std::shared_ptr<TransactionGuard>& guard = All()[db.connectionName()];
        if (!guard || guard->handle != handle) {
            guard = std::make_shared<TransactionGuard>();
            guard->handle = handle;
            sqlite3_commit_hook(handle, &OnCommit, guard.get());
            sqlite3_rollback_hook(handle, &OnRollback, guard.get());
        }
        return guard;
    }
    // Called once the connection is closed: no hook refers to its guard any more.
    static void Forget(const QString& connection) { All().remove(connection); }

private:
    static QHash<QString, std::shared_ptr<TransactionGuard>>& All()
    {
        static QHash<QString, std::shared_ptr<TransactionGuard>> guards;
        return guards;
    }
};

namespace {

// Whether each of the values is a null or plainly a number as stored, of the kind its
// letter names (plain_numbers in Database.h).
bool PlainValues(sqlite3_value** values, int count, const char* kinds)
{
    constexpr double kWholeLimit = 9223372036854775808.0;   // 2^63
    for (int i = 0; i < count; ++i) {
        switch (sqlite3_value_type(values[i])) {
        case SQLITE_NULL:
        case SQLITE_INTEGER:
            break;
        case SQLITE_FLOAT: {
            const double number = sqlite3_value_double(values[i]);
            if (!std::isfinite(number) ||
                (kinds[i] == 'w' && (number != std::trunc(number) || number < -kWholeLimit || number >= kWholeLimit)))
                return false;
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

// The kinds of count values, a blob of a letter each, which SQLite passes as it is (a text
// would be converted for each row); null when it is not that.
const char* Kinds(sqlite3_value* kinds, int count)
{
    if (count == 0)
        return "";
    if (sqlite3_value_type(kinds) != SQLITE_BLOB || sqlite3_value_bytes(kinds) != count)
        return nullptr;
    return static_cast<const char*>(sqlite3_value_blob(kinds));
}

// plain_numbers(kinds, value, ...): one call per row instead of an expression per value.
void PlainNumbers(sqlite3_context* context, int count, sqlite3_value** values)
{
    const char* kinds = count > 0 ? Kinds(values[0], count - 1) : nullptr;
    if (!kinds) {
        sqlite3_result_error(context, "plain_numbers takes a blob of one kind for each value", -1);
        return;
    }
    sqlite3_result_int(context, PlainValues(values + 1, count - 1, kinds) ? 1 : 0);
}

// plain_rows(kinds, rows, value, ...): the rows are counted as they pass, so that no count
// need be made before.
void PlainRows(sqlite3_context* context, int count, sqlite3_value** values)
{
    const char* kinds = count > 1 ? Kinds(values[0], count - 2) : nullptr;
    if (!kinds || sqlite3_value_type(values[1]) != SQLITE_INTEGER) {
        sqlite3_result_error(context, "plain_rows takes a blob of one kind for each value and a count of rows", -1);
        return;
    }
    // Kept with the count, a constant, for the statement's life.
    auto* passed = static_cast<sqlite3_int64*>(sqlite3_get_auxdata(context, 1));
    if (!passed) {
        auto* first = static_cast<sqlite3_int64*>(sqlite3_malloc64(sizeof(sqlite3_int64)));
        if (!first) {
            sqlite3_result_error_nomem(context);
            return;
        }
        *first = 0;
        sqlite3_set_auxdata(context, 1, first, &sqlite3_free);
        // SQLite may let it go at once, and then no row could be counted.
        passed = static_cast<sqlite3_int64*>(sqlite3_get_auxdata(context, 1));
        if (!passed) {
            sqlite3_result_error(context, "plain_rows cannot count the rows", -1);
            return;
        }
    }
    if (++*passed > sqlite3_value_int64(values[1])) {
        sqlite3_result_error(context, kTooManyRows, -1);
        return;
    }
    if (!PlainValues(values + 2, count - 2, kinds)) {
        sqlite3_result_error(context, kNotPlainNumbers, -1);
        return;
    }
    sqlite3_result_int(context, 1);
}

void Configure(QSqlDatabase& db)
{
    QSqlQuery pragma(db);
    pragma.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    // The journal that a statement which may stop part-way keeps of the pages it changes (a
    // copy into the analysis tables, say) stays in memory: the program's databases are
    // small, and a file for it would be written for each such statement.
    pragma.exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
    // Only statements of the program call them, never a file's schema.
    if (sqlite3* handle = SqliteHandle(db)) {
        sqlite3_create_function_v2(handle, "plain_numbers", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY,
                                   nullptr, &PlainNumbers, nullptr, nullptr, nullptr);
        // Not deterministic: it counts what it is called for.
        sqlite3_create_function_v2(handle, "plain_rows", -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, &PlainRows,
                                   nullptr, nullptr, nullptr);
    }
    // A new handle gets hooks of its own, even where SQLite reused a closed one's address.
    TransactionGuard::Forget(db.connectionName());
    TransactionGuard::Of(db);
}

} // namespace

// The failure watches open on each connection.
struct OpenWatches {
    static QList<FailureWatch*>& Of(const QString& connection)
    {
        static QHash<QString, QList<FailureWatch*>> open;
        return open[connection];
    }
    static void Note(const QString& connection, const QString& error)
    {
        for (FailureWatch* watch : Of(connection))
            if (watch->failure_.isEmpty())
                watch->failure_ = error.isEmpty() ? QStringLiteral("A statement failed.") : error;
    }
};

namespace {

void NoteFailure(const QString& connection, const QString& sql, const QString& error)
{
    qWarning().noquote() << "SQL failed:" << sql << "-" << error;
    OpenWatches::Note(connection, error);
}

void NoteFailure(const QSqlDatabase& db, const QString& sql, const QString& error)
{
    NoteFailure(db.connectionName(), sql, error);
}

// A query knows its connection only by the driver, which every connection has its own of.
void NoteFailure(const QSqlQuery& query, const QString& error)
{
    QString connection;
    for (const QString& name : QSqlDatabase::connectionNames())
        if (QSqlDatabase::database(name, false).driver() == query.driver())
            connection = name;
    NoteFailure(connection, query.lastQuery(), error);
}

// SQLite opens the files it is given (and attaches) itself, after the program has looked at
// them: what lies at the path may have been swapped since. Its opens are those of any file from
// outside, and what they opened must be a file or a folder (which it opens to sync).
int OpenWithoutWaiting(const char* path, int flags, int mode)
{
    OutsideFile::File file =
        OutsideFile::Open(path, flags, OutsideFile::Accepts::PlainFileOrFolder, OutsideFile::Links::Followed, mode_t(mode));
    if (!file.IsOpen()) {
        errno = file.Refused() ? ENXIO : file.Error();
        return -1;
    }
    return file.Release();
}

// SQLite never keeps a database on descriptor 0, 1 or 2 (a stray write to the standard error
// would land in it): where one of them is closed it fills it with the null device, which its
// hooked open refuses as a device. A program started with one closed would open no database.
void TakeStandardDescriptors()
{
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int null = ::open("/dev/null", O_RDWR);
        if (null > 2)
            ::close(null);
    }
}

// Before the first database is opened: the system calls of SQLite's file system layer are
// shared by every connection and set once.
void OpenFilesWithoutWaiting()
{
    TakeStandardDescriptors();
    static const bool set = [] {
        // SQLite seeds its random numbers once, from a device: before its opens take none.
        unsigned char seed = 0;
        sqlite3_randomness(1, &seed);
        sqlite3_vfs* const files = sqlite3_vfs_find(nullptr);
        return files && files->iVersion >= 3 && files->xSetSystemCall &&
               files->xSetSystemCall(files, "open", reinterpret_cast<sqlite3_syscall_ptr>(&OpenWithoutWaiting)) ==
                   SQLITE_OK;
    }();
    (void)set;
}

} // namespace

QSqlDatabase OpenFile(const QString& path, const QString& connectionName, QString* error)
{
    OpenFilesWithoutWaiting();
    CloseFile(connectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(path);
    // Files attached to it may be named by URI, so that one is attached read-only.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    if (!QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("The database file %1 does not exist.").arg(path);
        return db;
    }
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return db;
    }
    Configure(db);
    return db;
}

void CloseFile(const QString& connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    TransactionGuard::Forget(connectionName);
    QSqlDatabase::removeDatabase(connectionName);
}

bool Open(const QString& path, QString* error)
{
    Close();
    QSqlDatabase db = OpenFile(path, kConnection, error);
    return db.isOpen();
}

bool OpenProgramDatabase(QString* error)
{
    return Open(ProgramFolder::File(QStringLiteral("zelk.mdb")), error);
}

bool IsOpen()
{
    return QSqlDatabase::contains(kConnection) && QSqlDatabase::database(kConnection, false).isOpen();
}

void Close()
{
    CloseFile(kConnection);
}

sqlite3* SqliteHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

QSqlDatabase Connection()
{
    return QSqlDatabase::database(kConnection, false);
}

QSqlQuery Run(const QSqlDatabase& db, const QString& sql, const QVariantList& params)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!PrepareBound(query, sql, params) || !query.exec())
        NoteFailure(db, query.lastQuery().isEmpty() ? sql : query.lastQuery(), query.lastError().text());
    return query;
}

QSqlQuery Run(const QString& sql, const QVariantList& params)
{
    return Run(Connection(), sql, params);
}

bool Next(QSqlQuery& query)
{
    if (query.next())
        return true;
    if (query.lastError().isValid())
        NoteFailure(query, query.lastError().text());
    return false;
}

bool Exec(const QSqlDatabase& db, const QString& sql, const QVariantList& params, QString* error)
{
    QSqlQuery query(db);
    if (PrepareBound(query, sql, params) && query.exec())
        return true;
    if (error)
        *error = query.lastError().text();
    NoteFailure(db, sql, query.lastError().text());
    return false;
}

bool Exec(const QString& sql, const QVariantList& params, QString* error)
{
    return Exec(Connection(), sql, params, error);
}

bool Prepare(QSqlQuery& query, const QSqlDatabase& db, const QString& sql, QString* error)
{
    query = QSqlQuery(db);
    query.setForwardOnly(true);
    if (query.prepare(sql))
        return true;
    if (error)
        *error = query.lastError().text();
    NoteFailure(db, sql, query.lastError().text());
    return false;
}

bool ExecPrepared(QSqlQuery& query, const QVariantList& params, QString* error)
{
    for (int i = 0; i < params.size(); ++i)
        query.bindValue(i, params.at(i));
    if (query.exec())
        return true;
    if (error)
        *error = query.lastError().text();
    NoteFailure(query, query.lastError().text());
    return false;
}

RowSet Rows(const QSqlDatabase& db, const QString& sql, const QVariantList& params)
{
    RowSet rows;
    QSqlQuery query = Run(db, sql, params);
    if (!query.isActive()) {
        rows.SetFailed(query.lastError().text());
        return rows;
    }
    while (query.next())
        rows.append(query.record());
    if (query.lastError().isValid()) {
        rows.SetFailed(query.lastError().text());
        NoteFailure(db, sql, query.lastError().text());
    }
    return rows;
}

RowSet Rows(const QString& sql, const QVariantList& params)
{
    return Rows(Connection(), sql, params);
}

Value Scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& params)
{
    QSqlQuery query = Run(db, sql, params);
    Value value;
    if (!query.isActive()) {
        value.SetFailed(query.lastError().text());
        return value;
    }
    if (query.next())
        return Value(query.value(0));
    if (query.lastError().isValid()) {
        value.SetFailed(query.lastError().text());
        NoteFailure(db, sql, query.lastError().text());
    }
    return value;
}

Value Scalar(const QString& sql, const QVariantList& params)
{
    return Scalar(Connection(), sql, params);
}

QStringList Columns(const QSqlDatabase& db, const QString& table)
{
    QStringList names;
    const QSqlRecord record = db.record(table);
    for (int i = 0; i < record.count(); ++i)
        names.append(record.fieldName(i));
    return names;
}

QString Quoted(const QString& name)
{
    QString inner = name;
    inner.remove('[').remove(']');
    return '[' + inner + ']';
}

bool IsNull(const QSqlRecord& row, const QString& column)
{
    const int index = row.indexOf(column);
    return index < 0 || row.isNull(index);
}

QString Text(const QSqlRecord& row, const QString& column)
{
    return IsNull(row, column) ? QString() : row.value(column).toString();
}

double Number(const QSqlRecord& row, const QString& column, double ifNull)
{
    if (IsNull(row, column))
        return ifNull;
    bool ok = false;
    const double value = row.value(column).toDouble(&ok);
    return ok ? value : ifNull;
}

int Integer(const QSqlRecord& row, const QString& column, int ifNull)
{
    if (IsNull(row, column))
        return ifNull;
    bool ok = false;
    const int value = row.value(column).toInt(&ok);
    return ok ? value : ifNull;
}

FailureWatch::FailureWatch(const QSqlDatabase& db) : connection_(db.connectionName())
{
    OpenWatches::Of(connection_).append(this);
}

FailureWatch::~FailureWatch()
{
    OpenWatches::Of(connection_).removeOne(this);
}

Transaction::Transaction(QSqlDatabase db) : db_(std::move(db)), watch_(db_)
{
    if (!db_.isOpen()) {
        error_ = QStringLiteral("The database is not open.");
        return;
    }
    guard_ = TransactionGuard::Of(db_);
    static quint64 counter = 0;
    savepoint_ = QStringLiteral("zelk_%1").arg(++counter);
    QSqlQuery begin(db_);
    if (!begin.exec(QStringLiteral("SAVEPOINT ") + savepoint_)) {
        failure_ = begin.lastError();
        error_ = failure_.text();
        return;
    }
    if (guard_)
        guard_->open.append(this);
    active_ = true;
}

Transaction::~Transaction()
{
    if (active_)
        RollBack();
}

bool Transaction::IsOutermost() const
{
    return guard_ && !guard_->open.isEmpty() && guard_->open.first() == this;
}

void Transaction::End()
{
    active_ = false;
    if (!guard_)
        return;
    guard_->open.removeOne(this);
    if (guard_->open.isEmpty())
        guard_->rolledBack = false;
}

void Transaction::RollBack()
{
    const bool outermost = IsOutermost();
    if (outermost)
        guard_->ending = true;
    QSqlQuery undo(db_);
    undo.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint_);
    undo.exec(QStringLiteral("RELEASE SAVEPOINT ") + savepoint_);
    // A transaction begun on the connection after the database had ended this one.
    if (outermost && SqliteHandle(db_) == guard_->handle && !sqlite3_get_autocommit(guard_->handle))
        undo.exec(QStringLiteral("ROLLBACK"));
    if (outermost)
        guard_->ending = false;
    End();
}

bool Transaction::Commit()
{
    if (!active_) {
        if (error_.isEmpty())
            error_ = QStringLiteral("The transaction is no longer open.");
        return false;
    }
    if (watch_.Failed() || (guard_ && guard_->rolledBack)) {
        error_ = watch_.Failed() ? watch_.Error()
                                 : QStringLiteral("The database rolled the transaction back after a failed statement.");
        RollBack();
        return false;
    }
    const bool outermost = IsOutermost();
    if (outermost)
        guard_->ending = true;
    QSqlQuery release(db_);
    const bool released = release.exec(QStringLiteral("RELEASE SAVEPOINT ") + savepoint_);
    if (outermost)
        guard_->ending = false;
    if (!released) {
        failure_ = release.lastError();
        error_ = failure_.text();
        RollBack();
        return false;
    }
    End();
    return true;
}

} // namespace Db
