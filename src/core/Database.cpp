#include "core/Database.h"

#include "core/ProgramFolder.h"

#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QtDebug>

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

void Configure(QSqlDatabase& db)
{
    QSqlQuery pragma(db);
    pragma.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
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

} // namespace

QSqlDatabase OpenFile(const QString& path, const QString& connectionName, QString* error)
{
    if (QSqlDatabase::contains(connectionName))
        QSqlDatabase::removeDatabase(connectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(path);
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
    static quint64 counter = 0;
    savepoint_ = QStringLiteral("zelk_%1").arg(++counter);
    QSqlQuery begin(db_);
    if (!begin.exec(QStringLiteral("SAVEPOINT ") + savepoint_)) {
        error_ = begin.lastError().text();
        return;
    }
    active_ = true;
}

Transaction::~Transaction()
{
    if (active_)
        RollBack();
}

void Transaction::RollBack()
{
    QSqlQuery undo(db_);
    undo.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint_);
    undo.exec(QStringLiteral("RELEASE SAVEPOINT ") + savepoint_);
    active_ = false;
}

bool Transaction::Commit()
{
    if (!active_) {
        if (error_.isEmpty())
            error_ = QStringLiteral("The transaction is no longer open.");
        return false;
    }
    if (watch_.Failed()) {
        error_ = watch_.Error();
        RollBack();
        return false;
    }
    QSqlQuery release(db_);
    if (!release.exec(QStringLiteral("RELEASE SAVEPOINT ") + savepoint_)) {
        error_ = release.lastError().text();
        RollBack();
        return false;
    }
    active_ = false;
    return true;
}

} // namespace Db
