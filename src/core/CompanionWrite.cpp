// Writing a new companion: the analysis tables with their columns and rows, and the save
// identity of the ".zlk" written with it.
#include "core/SavedAnalysisInternal.h"

#include "core/Database.h"
#include "core/DurableFile.h"
#include "core/RunInputs.h"
#include "core/TextFile.h"

#include <QDir>
#include <QRegularExpression>

#include <sqlite3.h>

#include <cerrno>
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
// copies their rows in table order, then returns its inputs to the last run where asked, in one
// transaction. analysisTableRead: false when the failure is a table of the analysis database
// that cannot be read (error is then a sentence).
bool CopyTablesIntoCompanion(const std::optional<int>& lastRun, QString* error, bool* analysisTableRead)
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
            *analysisTableRead = false;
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
    if (lastRun && !ReturnInputsToLastRun(*lastRun, kCompanionSchema, error))
        return false;
    if (!transaction.Commit()) {
        *error = transaction.Error();
        return false;
    }
    return true;
}

} // namespace

QString WriteReason(const QString& text)
{
    if (text.startsWith(QString::fromUtf8(sqlite3_errstr(SQLITE_FULL))))
        return QString::fromLocal8Bit(std::strerror(ENOSPC));
    if (!text.startsWith(QString::fromUtf8(sqlite3_errstr(SQLITE_IOERR))))
        return text.trimmed();
    // SQLite keeps the system's error number of a failed read or write (not of a full disk).
    sqlite3* handle = Db::SqliteHandle(Db::Connection());
    const int system = handle ? sqlite3_system_errno(handle) : 0;
    return QString::fromLocal8Bit(std::strerror(system != 0 ? system : EIO));
}

bool WriteCompanion(const QString& path, const QString& named, const SaveContent& content, SavedText* text,
                    QString* error)
{
    bool written = false;
    QString reason;
    // A failure that is no failed write of the companion: its sentence as it stands.
    QString refusal;
    bool analysisTableRead = true;
    const auto makeText = [&] {
        // The constituents are those the companion holds; one that could not be read would
        // leave its result lines out of the file.
        const Db::FailureWatch reading;
        text->resultLines = ResultLines(content.carriedOver, kCompanionSchema);
        if (reading.Failed()) {
            refusal = QStringLiteral("The results of the runs could not be listed: the database file %1 cannot be "
                                     "read: %2")
                          .arg(QDir::toNativeSeparators(named), Clause(WriteReason(reading.Error())));
            return false;
        }
        text->bytes = TextFile::Encode(content.header + text->resultLines);
        if (text->bytes.size() > kMaxSavedFileBytes) {
            refusal = QStringLiteral("Its result lines would make the file larger than %1 MiB, more than an open reads.")
                          .arg(kMaxSavedFileBytes / (1024 * 1024));
            return false;
        }
        return true;
    };
    {
        AttachedCompanion companion(path, &reason);
        // The file is new and takes the companion's place only once complete and synced
        // below, so a rollback journal or a sync at each commit would only cost time.
        written = companion.IsAttached() &&
                  Db::Exec(QStringLiteral("PRAGMA %1.journal_mode = OFF").arg(Db::Quoted(kCompanionSchema)), {},
                           &reason) &&
                  Db::Exec(QStringLiteral("PRAGMA %1.synchronous = OFF").arg(Db::Quoted(kCompanionSchema)), {},
                           &reason) &&
                  CopyTablesIntoCompanion(content.lastRun, &reason, &analysisTableRead) && makeText() &&
                  WriteIdentity(IdentityOf(text->bytes), &reason);
        if (!written && analysisTableRead)
            reason = WriteReason(reason);
        written = companion.Detach(written ? &reason : nullptr) && written;
    }
    // Synced before it takes the companion's place, so that a power loss cannot leave
    // an empty file there.
    if (written && DurableFile::Sync(path, &reason))
        return true;
    if (error)
        *error = !refusal.isEmpty()     ? refusal
                 : analysisTableRead ? QStringLiteral("The database file %1 cannot be written: %2")
                                           .arg(QDir::toNativeSeparators(named), Clause(reason))
                                     : reason;
    return false;
}

} // namespace Analysis::Internal
