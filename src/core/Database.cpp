#include "core/Database.h"

#include "core/ProgramFolder.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QtDebug>

namespace Db {

namespace {

const QString kConnection = QStringLiteral("zelk");

bool Prepare(QSqlQuery& query, const QString& sql, const QVariantList& params)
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
    if (!Prepare(query, sql, params) || !query.exec())
        qWarning().noquote() << "SQL failed:" << sql << "-" << query.lastError().text();
    return query;
}

QSqlQuery Run(const QString& sql, const QVariantList& params)
{
    return Run(Connection(), sql, params);
}

bool Exec(const QSqlDatabase& db, const QString& sql, const QVariantList& params, QString* error)
{
    QSqlQuery query(db);
    if (Prepare(query, sql, params) && query.exec())
        return true;
    if (error)
        *error = query.lastError().text();
    qWarning().noquote() << "SQL failed:" << sql << "-" << query.lastError().text();
    return false;
}

bool Exec(const QString& sql, const QVariantList& params, QString* error)
{
    return Exec(Connection(), sql, params, error);
}

QList<QSqlRecord> Rows(const QSqlDatabase& db, const QString& sql, const QVariantList& params)
{
    QList<QSqlRecord> rows;
    QSqlQuery query = Run(db, sql, params);
    while (query.next())
        rows.append(query.record());
    return rows;
}

QList<QSqlRecord> Rows(const QString& sql, const QVariantList& params)
{
    return Rows(Connection(), sql, params);
}

QVariant Scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& params)
{
    QSqlQuery query = Run(db, sql, params);
    if (query.next())
        return query.value(0);
    return {};
}

QVariant Scalar(const QString& sql, const QVariantList& params)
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

Transaction::Transaction(QSqlDatabase db) : db_(std::move(db))
{
    active_ = db_.isOpen() && db_.transaction();
}

Transaction::~Transaction()
{
    if (active_)
        db_.rollback();
}

bool Transaction::Commit()
{
    if (!active_)
        return false;
    active_ = false;
    return db_.commit();
}

} // namespace Db
