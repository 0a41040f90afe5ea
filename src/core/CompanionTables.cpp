// The companion database beside a ".zlk": its tables, how they are named on the analysis
// database's connection, and attaching it there.
#include "core/SavedAnalysisInternal.h"

#include "core/Database.h"
#include "core/TextFile.h"

#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QUrl>

#include <sqlite3.h>

namespace Analysis {

namespace Internal {

namespace {

// Whether a column of this declared type holds numbers (SQLite's rule of type affinity:
// integer, real or numeric).
bool IsNumberType(const QString& declaredType)
{
    const QString type = declaredType.toUpper();
    if (type.contains(QLatin1String("INT")))
        return true;
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) ||
        type.contains(QLatin1String("TEXT")) || type.contains(QLatin1String("BLOB")) || type.isEmpty())
        return false;
    return true;
}

// A table's columns as the database defines them, those SQLite computes included; empty when
// the table is missing. schema: "main", or the name of an attached database.
QList<ColumnDefinition> TableDefinition(const QString& schema, const QString& table, QSqlError* error)
{
    QSqlQuery query(Db::Connection());
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT [name], [type], [notnull], [hidden] FROM pragma_table_xinfo(?, ?) ORDER BY [cid]"));
    query.addBindValue(table);
    query.addBindValue(schema);
    QList<ColumnDefinition> columns;
    if (!query.exec()) {
        *error = query.lastError();
        return columns;
    }
    while (query.next()) {
        const QString type = query.value(1).toString();
        const int hidden = query.value(3).toInt();
        columns.append({query.value(0).toString(), type, query.value(2).toInt() != 0, IsNumberType(type),
                        type.contains(QLatin1String("INT"), Qt::CaseInsensitive), hidden == 2 || hidden == 3});
    }
    if (query.lastError().isValid())
        *error = query.lastError();
    return columns;
}

} // namespace

QString InMain(const QString& table)
{
    return QStringLiteral("main.") + Db::Quoted(table);
}

QString InCompanion(const QString& table)
{
    return Db::Quoted(kCompanionSchema) + QLatin1Char('.') + Db::Quoted(table);
}

// Why a statement failed, in the database's own words.
QString FailureText(const QSqlError& error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

QString Placeholders(const QStringList& values, QVariantList* params)
{
    QStringList marks;
    for (const QString& value : values) {
        marks << QStringLiteral("?");
        *params << value;
    }
    return marks.join(QLatin1Char(','));
}

ReadFailure FailureReading(const QString& path, ReadFailure::Kind damaged, const QString& clause, bool mayPass)
{
    const bool forNow = mayPass && QFileInfo(path).isFile();
    return {forNow ? ReadFailure::Kind::ForNow : damaged, path, clause};
}

QString ReasonOf(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    const QString text = FailureText(error);
    // SQLite's detail, after the reason, where it tells which part of the file is wrong.
    const auto detailed = [](const QString& reason, const QString& detail) {
        return detail.isEmpty() ? Clause(reason) : Clause(QStringLiteral("%1 (the database reports: %2)").arg(reason, detail));
    };
    switch (ok ? code : -1) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("another program is using it.");
    case SQLITE_NOMEM:
        return QStringLiteral("the computer ran out of memory while it was read.");
    case SQLITE_IOERR:
        return QStringLiteral("the disk or device that holds it failed while it was read or written.");
    case SQLITE_FULL:
        return QStringLiteral("the disk that holds it is full.");
    case SQLITE_READONLY:
        return QStringLiteral("it cannot be written: it, its folder or its disk is read-only.");
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN:
        return QStringLiteral("it cannot be opened: it or its folder may not be readable.");
    case SQLITE_NOTADB:
        return QStringLiteral("it is not a database file (it holds something else, or is encrypted).");
    case SQLITE_TOOBIG:
        return QStringLiteral("it holds a value larger than the program reads.");
    case SQLITE_CORRUPT: {
        // SQLite names the entry of the schema whose statement it cannot make sense of.
        static const QRegularExpression kSchema(QStringLiteral("^malformed database schema \\((.*)\\)(?: - (.*))?$"));
        const QRegularExpressionMatch schema = kSchema.match(text);
        if (!schema.hasMatch())
            return kDamagedPages;
        const QString name = schema.captured(1);
        const bool table = (AnalysisTables() + QStringList{kIdentityTable}).contains(name, Qt::CaseInsensitive);
        return detailed(table ? QStringLiteral("the definition of its table %1 is damaged").arg(name)
                              : QStringLiteral("the definition of %1 in it is damaged").arg(name),
                        schema.captured(2));
    }
    default:
        return detailed(QStringLiteral("it cannot be read as a saved analysis's database"), text);
    }
}

bool MayPass(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    return ok && (code == SQLITE_BUSY || code == SQLITE_LOCKED || code == SQLITE_NOMEM || code == SQLITE_IOERR);
}

// A reason as the user reads it after a colon: a clause that ends with a period.
QString Clause(const QString& text)
{
    QString clause = text.trimmed();
    if (clause.isEmpty())
        clause = QStringLiteral("it cannot be read");
    if (!clause.endsWith(QLatin1Char('.')))
        clause += QLatin1Char('.');
    return clause;
}

namespace {

// Whether a database is in write-ahead log mode (its header says so) with no log of its
// own beside it: all of it is in the file. SQLite would make a log and its index beside
// it to read it, even read-only, and leave them there.
bool LogModeWithoutLog(const QString& path)
{
    const QFileInfo log(path + QStringLiteral("-wal"));
    if (log.exists() && !(log.isFile() && log.size() == 0))
        return false;
    const std::unique_ptr<QFile> file = TextFile::OpenToRead(path);
    return file && SqliteSchema::AsksForLog(file->read(SqliteSchema::FileHeader::kSize));
}

} // namespace

AttachedCompanion::AttachedCompanion(const QString& path, QString* error, bool readOnly)
{
    // No path attaches nothing (an empty name would attach a new temporary database).
    if (path.isEmpty())
        return;
    // SQLite takes the file's name as a URI only on a connection opened for URIs, as Db's are.
    // A file wholly in itself though its header asks for a log is read as one that does not
    // change, so that reading it makes no file beside it.
    const QString name =
        readOnly ? QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
                       QStringLiteral("?mode=ro") +
                       (LogModeWithoutLog(path) ? QStringLiteral("&immutable=1") : QString())
                 : path;
    const QSqlQuery attach =
        Db::Run(QStringLiteral("ATTACH DATABASE ? AS %1").arg(Db::Quoted(kCompanionSchema)), {name});
    attached_ = attach.isActive();
    if (!attached_) {
        // The reason names the file as the user knows it, not by the URI.
        const QSqlError failure = attach.lastError();
        failure_ = QSqlError(QString(failure.driverText()).replace(name, path),
                             QString(failure.databaseText()).replace(name, path), failure.type(),
                             failure.nativeErrorCode());
        if (error)
            *error = FailureText(failure_);
    }
}

bool AttachedCompanion::Detach(QString* error)
{
    if (attached_ && Db::Exec(QStringLiteral("DETACH DATABASE %1").arg(Db::Quoted(kCompanionSchema)), {}, error))
        attached_ = false;
    return !attached_;
}

namespace {

TableDefinitions ReadAnalysisTableDefinitions(const QString& schema, bool* ok, QSqlError* error)
{
    const QString table = QStringLiteral("table");
    QVariantList params = {table, QStringLiteral("view")};
    const QString marks = Placeholders(AnalysisTables(), &params);
    QSqlQuery query = Db::Run(QStringLiteral("SELECT [name], [sql], [type] FROM %1.sqlite_master WHERE [type] IN (?, ?) "
                                             "AND [name] COLLATE NOCASE IN (%2)")
                                  .arg(Db::Quoted(schema), marks),
                              params);
    QList<SchemaEntry> entries;
    while (query.next())
        entries.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString() == table});
    if (!query.isActive() || query.lastError().isValid()) {
        *ok = false;
        if (error)
            *error = query.lastError();
        return {};
    }
    return ColumnsOf(schema, entries, ok, error);
}

} // namespace

TableDefinitions AnalysisTableDefinitions(const QString& schema, bool* ok, QSqlError* error)
{
    if (schema != QLatin1String("main"))
        return ReadAnalysisTableDefinitions(schema, ok, error);
    // The program's own tables change only with its schema, which SQLite numbers anew with
    // each change: they are read again for another schema or another connection.
    struct Kept {
        QPointer<QSqlDriver> connection;
        qint64 schemaVersion = -1;
        TableDefinitions tables;
    };
    static Kept kept;
    const QSqlDatabase db = Db::Connection();
    const Db::Value version = Db::Scalar(QStringLiteral("PRAGMA main.schema_version"));
    if (!version.Failed() && version.isValid() && kept.connection && kept.connection == db.driver() &&
        kept.schemaVersion == version.toLongLong()) {
        *ok = true;
        return kept.tables;
    }
    const TableDefinitions tables = ReadAnalysisTableDefinitions(schema, ok, error);
    kept = {};
    if (*ok && !version.Failed() && version.isValid())
        kept = {db.driver(), version.toLongLong(), tables};
    return tables;
}

TableDefinitions ColumnsOf(const QString& schema, const QList<SchemaEntry>& entries, bool* ok, QSqlError* error)
{
    // A table's columns follow from the statement that created it, as SQLite keeps it,
    // and SQLite reads them with a statement of its own per table: each statement's
    // columns are read once. (A view's follow from the tables it reads, too.)
    static QHash<QString, QList<ColumnDefinition>> columnsByStatement;
    constexpr qsizetype kStatementsKept = 256;
    QSqlError failure;
    *ok = true;
    TableDefinitions tables;
    for (const SchemaEntry& entry : entries) {
        auto known = columnsByStatement.constFind(entry.statement);
        if (!entry.isTable || known == columnsByStatement.constEnd()) {
            const QList<ColumnDefinition> columns = TableDefinition(schema, entry.name, &failure);
            if (failure.isValid()) {
                *ok = false;
                if (error)
                    *error = failure;
                return {};
            }
            if (!entry.isTable) {
                tables.insert(entry.name.toLower(), columns);
                continue;
            }
            if (columnsByStatement.size() >= kStatementsKept)
                columnsByStatement.clear();
            known = columnsByStatement.insert(entry.statement, columns);
        }
        tables.insert(entry.name.toLower(), *known);
    }
    return tables;
}

QString ColumnList(const QStringList& columns)
{
    QStringList names;
    for (const QString& column : columns)
        names << Db::Quoted(column);
    return names.join(',');
}

} // namespace Internal

const QStringList& AnalysisTables()
{
    static const QStringList tables = {
        QStringLiteral("CalInfRate"),
        QStringLiteral("CalRchgRate"),
        QStringLiteral("Facility"),
        QStringLiteral("LocationParameters"),
        QStringLiteral("LocChems"),
        QStringLiteral("LocDChems"),
        QStringLiteral("SelChems"),
        QStringLiteral("SiteSpecific"),
        QStringLiteral("Subsurface Parameters"),
        QStringLiteral("Parent Results"),
        QStringLiteral("Daughter Results"),
        QStringLiteral("Infiltration Controls"),
        QStringLiteral("Snapshot of Location Parameters"),
        QStringLiteral("Snapshot of Infiltration Controls"),
        QStringLiteral("Snapshot of Subsurface Parameters"),
        QStringLiteral("Snapshot of Site Specific Infiltration"),
        QStringLiteral("Snapshot of LocChems"),
        QStringLiteral("Snapshot of LocDChems"),
    };
    return tables;
}

} // namespace Analysis
