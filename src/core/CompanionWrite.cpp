// Writing a new companion: the analysis tables with their columns and rows, and the save
// identity of the ".zlk" written with it.
#include "core/SavedAnalysisInternal.h"

#include "core/Database.h"
#include "core/DurableFile.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include <cstring>

namespace Analysis::Internal {

namespace {

// A companion table's column definitions: each analysis table column's name, type and
// whether it is required. A type that is not plain words (a check, a default) is left out.
QString CompanionColumnDefinitions(const QList<ColumnDefinition>& columns)
{
    static const QRegularExpression kPlainType(QStringLiteral("^[A-Za-z0-9 _(),]*$"));
    QStringList definitions;
    for (const ColumnDefinition& column : columns) {
        const QString type = kPlainType.match(column.type).hasMatch() ? column.type : QString();
        definitions << (Db::Quoted(column.name) + (type.isEmpty() ? QString() : QLatin1Char(' ') + type) +
                        (column.required ? QStringLiteral(" NOT NULL") : QString()));
    }
    return definitions.join(QStringLiteral(", "));
}

// Creates the 18 tables in the attached companion with the analysis tables' columns and
// copies their rows in table order, in one transaction.
bool CopyTablesIntoCompanion(QString* error)
{
    Db::Transaction transaction;
    if (!transaction.IsActive()) {
        *error = transaction.Error();
        return false;
    }
    bool ok = false;
    const TableDefinitions definitions = AnalysisTableDefinitions(QStringLiteral("main"), &ok);
    for (const QString& table : AnalysisTables()) {
        const QList<ColumnDefinition> columns = definitions.value(table.toLower());
        if (!ok || columns.isEmpty()) {
            *error = QStringLiteral("The table %1 of the analysis database cannot be read.").arg(table);
            return false;
        }
        // The new table has the analysis table's columns in their order, and SQLite reads
        // a table in rowid order: a whole-table copy keeps both.
        if (!Db::Exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(InCompanion(table), CompanionColumnDefinitions(columns)),
                      {}, error) ||
            !Db::Exec(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(InCompanion(table), InMain(table)), {},
                      error))
            return false;
    }
    if (!transaction.Commit()) {
        *error = transaction.Error();
        return false;
    }
    return true;
}

} // namespace

bool WriteCompanion(const QString& path, const QString& identity, QString* error)
{
    bool written = false;
    {
        AttachedCompanion companion(path, error);
        // The file is new and takes the companion's place only once complete and synced
        // below, so a rollback journal or a sync at each commit would only cost time.
        written = companion.IsAttached() &&
                  Db::Exec(QStringLiteral("PRAGMA %1.journal_mode = OFF").arg(Db::Quoted(kCompanionSchema)), {},
                           error) &&
                  Db::Exec(QStringLiteral("PRAGMA %1.synchronous = OFF").arg(Db::Quoted(kCompanionSchema)), {},
                           error) &&
                  CopyTablesIntoCompanion(error) && WriteIdentity(identity, error);
        // SQLite says "disk I/O error" for every failed write: the system's own reason (a
        // file larger than the process may write, say) goes with it.
        if (!written && error && Db::SqliteHandle(Db::Connection())) {
            if (const int code = sqlite3_system_errno(Db::SqliteHandle(Db::Connection())); code != 0)
                *error += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(code)));
        }
        written = companion.Detach(written ? error : nullptr) && written;
    }
    // Synced before it takes the companion's place, so that a power loss cannot leave
    // an empty file there.
    return written && DurableFile::Sync(path, error);
}

} // namespace Analysis::Internal
