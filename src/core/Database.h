#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

// Access to the analysis database. Every statement is fixed SQL text; every
// value reaches it as a bound parameter ("?" placeholders, bound in order).
namespace Db {

// Opens (or reopens) the analysis database at path as the program's connection.
bool Open(const QString& path, QString* error = nullptr);
// Opens the program folder's zelk.mdb.
bool OpenProgramDatabase(QString* error = nullptr);
bool IsOpen();
void Close();
QSqlDatabase Connection();

// Opens a further database file under its own connection name (companion files, tests).
QSqlDatabase OpenFile(const QString& path, const QString& connectionName, QString* error = nullptr);
void CloseFile(const QString& connectionName);

// Runs a statement; the returned query is positioned before the first row.
// A failed statement is logged and returns an inactive query.
QSqlQuery Run(const QString& sql, const QVariantList& params = {});
QSqlQuery Run(const QSqlDatabase& db, const QString& sql, const QVariantList& params = {});

// Runs a statement that returns no rows; false (with the reason) on failure.
bool Exec(const QString& sql, const QVariantList& params = {}, QString* error = nullptr);
bool Exec(const QSqlDatabase& db, const QString& sql, const QVariantList& params = {},
          QString* error = nullptr);

// All rows of a query.
QList<QSqlRecord> Rows(const QString& sql, const QVariantList& params = {});
QList<QSqlRecord> Rows(const QSqlDatabase& db, const QString& sql, const QVariantList& params = {});

// The first column of the first row; an invalid QVariant when there is none.
QVariant Scalar(const QString& sql, const QVariantList& params = {});
QVariant Scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& params = {});

// Column names of a table, in their stored order.
QStringList Columns(const QSqlDatabase& db, const QString& table);

// "[name]" for a table or column name taken from the program's own fixed lists.
QString Quoted(const QString& name);

// Reading a column of a row: Null and a missing column read as empty text / the given default.
QString Text(const QSqlRecord& row, const QString& column);
double Number(const QSqlRecord& row, const QString& column, double ifNull = 0.0);
int Integer(const QSqlRecord& row, const QString& column, int ifNull = 0);
bool IsNull(const QSqlRecord& row, const QString& column);

// A transaction that rolls back unless committed.
class Transaction {
public:
    explicit Transaction(QSqlDatabase db = Connection());
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool Commit();
    bool IsActive() const { return active_; }

private:
    QSqlDatabase db_;
    bool active_ = false;
};

} // namespace Db
