// Reading a companion: its checks (plain tables, their columns, numbers where numbers
// belong, its size) and the copy of its rows into the analysis tables, within a time.
#include "core/SavedAnalysisInternal.h"

#include "core/Database.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <numeric>

namespace Analysis {

namespace Internal {

namespace {

// What reading one companion may take: its save identity, its checks and the copy of its
// rows end within this time, and its tables hold no more rows than this in all.
std::chrono::milliseconds& CompanionReadTime()
{
    static std::chrono::milliseconds time = std::chrono::seconds(10);
    return time;
}
constexpr qint64 kCompanionMaxRows = 100000;

const QDeadlineTimer*& CurrentOpenDeadline()
{
    static const QDeadlineTimer* current = nullptr;
    return current;
}

QDeadlineTimer ReadDeadline()
{
    const QDeadlineTimer* open = CurrentOpenDeadline();
    return open ? *open : QDeadlineTimer(CompanionReadTime());
}

// The journal of unfinished changes that SQLite would roll into a database it opens: a
// rollback journal, or frames of a write-ahead log. Empty when there is none.
QString JournalBeside(const QString& path)
{
    for (const char* suffix : {"-journal", "-wal"}) {
        const QFileInfo journal(path + QLatin1String(suffix));
        if (journal.exists() && (!journal.isFile() || journal.size() > 0))
            return journal.fileName();
    }
    return QString();
}

} // namespace

OpenReadTime::OpenReadTime(QDeadlineTimer deadline) : deadline_(deadline), outer_(CurrentOpenDeadline())
{
    // An open within an open keeps the outer one's time.
    if (!outer_)
        CurrentOpenDeadline() = &deadline_;
}

OpenReadTime::~OpenReadTime()
{
    if (!outer_)
        CurrentOpenDeadline() = nullptr;
}

const QDeadlineTimer* OpenReadTime::Current()
{
    return CurrentOpenDeadline();
}

QDeadlineTimer OpenReadTime::Start()
{
    return QDeadlineTimer(CompanionReadTime());
}

// The deadline is set before the attach, which reads the file's whole schema.
CompanionRead::CompanionRead(const QString& path)
    : path_(path), deadline_(Db::Connection(), ReadDeadline()), journalBeside_(!JournalBeside(path).isEmpty()),
      attached_(journalBeside_ ? QString() : path, &attachFailure_, true)
{
}

CompanionRead::~CompanionRead()
{
    // Detaching must not be interrupted: the schema name would stay taken.
    deadline_.Remove();
}

QString CompanionRead::Refusal() const
{
    failurePath_ = path_;
    forNow_ = false;
    if (journalBeside_) {
        return QStringLiteral("the journal %1 of changes not finished lies beside it; reading it would change it.")
            .arg(JournalBeside(path_));
    }
    if (!attached_.IsAttached()) {
        const QString clause = Failure(attached_.Failure());
        // A plain file that may not be read now: its rights may change.
        if (!QFileInfo(path_).isReadable())
            forNow_ = true;
        return clause;
    }
    if (!deadline_.IsSet()) {
        forNow_ = true;
        return QStringLiteral("it cannot be read under a time limit.");
    }
    // Anything else in its schema runs or is read whenever the file is: a save writes
    // only the analysis tables, their indexes and the identity.
    QVariantList params;
    const QString marks = Placeholders(AnalysisTables() + QStringList{kIdentityTable}, &params);
    QSqlQuery other = Db::Run(QStringLiteral("SELECT [type], [name] FROM %1.sqlite_master WHERE [tbl_name] COLLATE "
                                             "NOCASE NOT IN (%2) ORDER BY rowid LIMIT 1")
                                  .arg(Db::Quoted(kCompanionSchema), marks),
                              params);
    if (other.next())
        return QStringLiteral("its %1 %2 is not part of a saved analysis.")
            .arg(other.value(0).toString(), other.value(1).toString());
    if (!other.isActive() || other.lastError().isValid())
        return Failure(other.lastError());
    return QString();
}

QString CompanionRead::Failure(const QSqlError& error) const
{
    failurePath_ = path_;
    // A slow device may read it in time later.
    forNow_ = deadline_.Expired() || MayPass(error);
    if (deadline_.Expired())
        return QStringLiteral("it takes longer than %1 s to read.")
            .arg(QString::number(std::chrono::duration<double>(CompanionReadTime()).count()));
    return Clause(FailureText(error));
}

QString CompanionRead::ProgramDatabaseFailure(const QSqlError& error) const
{
    const QString clause = Failure(error);
    if (!deadline_.Expired())
        failurePath_ = Db::Connection().databaseName();
    return clause;
}

ReadFailure CompanionRead::LastFailure(const QString& clause) const
{
    return FailureReading(failurePath_, ReadFailure::Kind::DamagedCompanion, clause, forNow_);
}

bool ArePlainTables(const CompanionRead& read, const QStringList& names, QString* reason)
{
    QVariantList params;
    const QString list = Placeholders(names, &params);
    QSqlQuery query = Db::Run(QStringLiteral("SELECT [name], [tbl_name], [sql] FROM %1.sqlite_master "
                                             "WHERE [name] COLLATE NOCASE IN (%2) OR [tbl_name] COLLATE NOCASE IN (%2)")
                                  .arg(Db::Quoted(kCompanionSchema), list),
                              params + params);
    static const QRegularExpression kIndex(QStringLiteral("^CREATE (UNIQUE )?INDEX "),
                                           QRegularExpression::CaseInsensitiveOption);
    while (query.next()) {
        const QString name = query.value(0).toString();
        // SQLite writes each entry's statement itself, from "CREATE" on.
        const QString statement = query.value(2).toString();
        const auto creates = [&statement](const char* what) {
            return statement.startsWith(QLatin1String(what), Qt::CaseInsensitive);
        };
        // An index SQLite makes for a key has no statement.
        if (statement.isEmpty() || creates("CREATE TABLE ") || kIndex.match(statement).hasMatch())
            continue;
        if (creates("CREATE VIEW "))
            *reason = QStringLiteral("its %1 is a view, not a table.").arg(name);
        else if (creates("CREATE TRIGGER "))
            *reason = QStringLiteral("its table %1 has a trigger.").arg(query.value(1).toString());
        else
            *reason = QStringLiteral("its %1 is not a plain table.").arg(name);
        return false;
    }
    if (!query.isActive() || query.lastError().isValid()) {
        *reason = read.Failure(query.lastError());
        return false;
    }
    return true;
}

namespace {

// The whole numbers a whole-number column may take: SQLite's 64-bit integers.
constexpr double kWholeLimit = 9223372036854775808.0;   // 2^63

// A value that a number column may take from a saved file: nothing, a finite number
// (a whole number in a whole-number column), or a text that is one.
bool IsSavedNumber(const QVariant& value, bool whole)
{
    if (value.isNull())
        return true;
    const auto fits = [whole](double number) {
        return std::isfinite(number) &&
               (!whole || (number == std::trunc(number) && number >= -kWholeLimit && number < kWholeLimit));
    };
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return true;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return !whole || value.toULongLong() <= static_cast<qulonglong>(std::numeric_limits<qint64>::max());
    case QMetaType::Double:
        return fits(value.toDouble());
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        bool ok = false;
        if (whole) {
            text.toLongLong(&ok);
            if (ok)
                return true;
        }
        const double number = text.toDouble(&ok);
        return ok && fits(number);
    }
    default:
        return false;
    }
}

// The columns of an analysis table that the companion's table must have: the same
// names (compared as SQLite compares them), in any order. inOrder: whether they also
// stand in the same order.
bool CompanionColumns(const QList<ColumnDefinition>& live, const QList<ColumnDefinition>& saved, bool* inOrder)
{
    *inOrder = !live.isEmpty() && live.size() == saved.size();
    for (qsizetype i = 0; i < live.size() && *inOrder; ++i)
        *inOrder = live.at(i).name.compare(saved.at(i).name, Qt::CaseInsensitive) == 0;
    if (*inOrder)
        return true;
    QSet<QString> savedNames;
    for (const ColumnDefinition& column : saved)
        savedNames.insert(column.name.toLower());
    bool sameColumns = !live.isEmpty() && live.size() == saved.size();
    for (qsizetype i = 0; i < live.size() && sameColumns; ++i)
        sameColumns = savedNames.remove(live.at(i).name.toLower());
    return sameColumns && savedNames.isEmpty();
}

// The condition, with its bound values, that a number column's value plainly holds a
// number; a null compares with nothing, so the condition is neither true nor false for it.
// A value compares without affinity ("+"): in a number column it lies between the finite
// bounds (texts and blobs order after every number); in a whole-number column it equals
// its 64-bit integer part, which a fraction, a real beyond the integers and a blob do not
// (a text does when it reads as a whole number, and is stored as one).
QString PlainNumber(const ColumnDefinition& column, QVariantList* params)
{
    const QString name = Db::Quoted(column.name);
    if (column.whole)
        return QStringLiteral("(+%1 = CAST(+%1 AS INTEGER))").arg(name);
    *params << -std::numeric_limits<double>::max() << std::numeric_limits<double>::max();
    return QStringLiteral("(+%1 BETWEEN ? AND ?)").arg(name);
}

// Whether the attached companion's table holds in its number columns only what
// IsSavedNumber accepts: SQLite passes over the values that plainly hold numbers and the
// nulls, and every other value (text, blob, an infinity, a fraction in a whole-number
// column) is judged as the program reads it. reason: the first column that does not.
bool HoldsOnlyNumbers(const CompanionRead& read, const QString& table, const QList<ColumnDefinition>& live,
                      QString* reason)
{
    QList<ColumnDefinition> numberColumns;
    QStringList names, doubtful;
    QVariantList params;
    for (const ColumnDefinition& column : live) {
        if (!column.number)
            continue;
        numberColumns << column;
        names << column.name;
        doubtful << PlainNumber(column, &params) + QStringLiteral(" IS FALSE");
    }
    if (numberColumns.isEmpty())
        return true;
    QSqlQuery query = Db::Run(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                  .arg(ColumnList(names), InCompanion(table), doubtful.join(QStringLiteral(" OR "))),
                              params);
    while (query.next()) {
        for (int i = 0; i < numberColumns.size(); ++i) {
            const ColumnDefinition& column = numberColumns.at(i);
            if (!IsSavedNumber(query.value(i), column.whole)) {
                *reason = QStringLiteral("the column %1 of its table %2 holds a value that is not a %3.")
                              .arg(column.name, table,
                                   column.whole ? QStringLiteral("whole number") : QStringLiteral("finite number"));
                return false;
            }
        }
    }
    if (!query.isActive() || query.lastError().isValid()) {
        *reason = read.Failure(query.lastError());
        return false;
    }
    return true;
}

// The number of rows of each analysis table in the attached companion, in table order;
// nothing, with the reason, when they cannot be counted or are more than a companion
// may hold. (SQLite counts a plain table's rows from its pages, faster than any bound on
// the count would.)
std::optional<QList<qint64>> CompanionRowCounts(const CompanionRead& read, QString* reason)
{
    QStringList counts;
    QVariantList params;
    for (qsizetype i = 0; i < AnalysisTables().size(); ++i) {
        counts << QStringLiteral("SELECT ?, count(*) FROM %1").arg(InCompanion(AnalysisTables().at(i)));
        params << i;
    }
    QSqlQuery query = Db::Run(counts.join(QStringLiteral(" UNION ALL ")), params);
    QList<qint64> rows(AnalysisTables().size(), -1);
    while (query.next())
        rows[query.value(0).toInt()] = query.value(1).toLongLong();
    if (!query.isActive() || query.lastError().isValid() || rows.contains(-1)) {
        *reason = read.Failure(query.lastError());
        return std::nullopt;
    }
    if (std::accumulate(rows.cbegin(), rows.cend(), qint64(0)) > kCompanionMaxRows) {
        *reason = QStringLiteral("it holds more than %1 rows.").arg(QLocale(QLocale::English).toString(kCompanionMaxRows));
        return std::nullopt;
    }
    return rows;
}

// Copies the companion's rows of a table into the emptied analysis table, in the
// companion's order. The number columns are checked in the same pass: the copy leaves
// behind a row whose number columns do not all plainly hold numbers, and then the
// table's values are judged as the program reads them (HoldsOnlyNumbers) and, when they
// pass, copied again whole. inOrder: the companion's columns stand in the analysis
// table's order; savedRows: the companion table's row count.
bool CopySavedTable(const CompanionRead& read, const QString& table, const QList<ColumnDefinition>& live,
                    bool inOrder, qint64 savedRows, QString* reason)
{
    QString copy;
    if (inOrder) {
        copy = QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(InMain(table), InCompanion(table));
    } else {
        QStringList names;
        for (const ColumnDefinition& column : live)
            names << column.name;
        copy = QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                   .arg(InMain(table), ColumnList(names), InCompanion(table));
    }
    const QString order = QStringLiteral(" ORDER BY rowid");
    QStringList plain;
    QVariantList params;
    for (const ColumnDefinition& column : live)
        if (column.number)
            plain << PlainNumber(column, &params) + QStringLiteral(" IS NOT FALSE");
    const QString where = plain.isEmpty() ? QString() : QStringLiteral(" WHERE ") + plain.join(QStringLiteral(" AND "));
    QSqlQuery insert(Db::Connection());
    const bool copied = insert.prepare(copy + where + order) && [&] {
        for (qsizetype i = 0; i < params.size(); ++i)
            insert.bindValue(static_cast<int>(i), params.at(i));
        return insert.exec();
    }();
    // The companion's schema was read in this transaction already: what holds the copy up
    // now is the program's own database.
    if (!copied) {
        *reason = read.ProgramDatabaseFailure(insert.lastError());
        return false;
    }
    if (insert.numRowsAffected() == savedRows)
        return true;
    if (!HoldsOnlyNumbers(read, table, live, reason))
        return false;
    QString error;
    if (Db::Exec(QStringLiteral("DELETE FROM %1").arg(InMain(table)), {}, &error) && Db::Exec(copy + order, {}, &error))
        return true;
    *reason = read.Failure(QSqlError(QString(), error));
    return false;
}

// Replaces the analysis tables' rows by the attached companion's, all or nothing; false,
// with the reason, when a table is missing, unreadable or not a plain table, its columns
// are not those of the analysis table, a number column holds anything but a finite number
// (a whole number in a whole-number column), or the companion is beyond the bounds of a read.
bool LoadTablesFromCompanion(const CompanionRead& read, QString* reason)
{
    if (*reason = read.Refusal(); !reason->isEmpty())
        return false;
    if (!ArePlainTables(read, AnalysisTables(), reason))
        return false;
    // The checks read in the same transaction as the copy, so both see one state of the file.
    Db::Transaction transaction;
    if (!transaction.IsActive()) {
        *reason = Clause(transaction.Error());
        return false;
    }
    bool liveOk = false, savedOk = false;
    const TableDefinitions live = AnalysisTableDefinitions(QStringLiteral("main"), &liveOk);
    QSqlError failure;
    const TableDefinitions saved = AnalysisTableDefinitions(kCompanionSchema, &savedOk, &failure);
    if (!liveOk) {
        *reason = QStringLiteral("the program's own analysis tables cannot be read.");
        return false;
    }
    if (!savedOk) {
        *reason = read.Failure(failure);
        return false;
    }
    QList<bool> inOrder;
    for (const QString& table : AnalysisTables()) {
        bool ordered = false;
        const QList<ColumnDefinition> columns = saved.value(table.toLower());
        if (columns.isEmpty()) {
            *reason = QStringLiteral("its table %1 is missing.").arg(table);
            return false;
        }
        if (!CompanionColumns(live.value(table.toLower()), columns, &ordered)) {
            *reason = QStringLiteral("the columns of its table %1 are not those of the program's.").arg(table);
            return false;
        }
        inOrder.append(ordered);
    }
    const std::optional<QList<qint64>> savedRows = CompanionRowCounts(read, reason);
    if (!savedRows)
        return false;
    QString error;
    for (const QString& table : AnalysisTables()) {
        QSqlQuery empty = Db::Run(QStringLiteral("DELETE FROM %1").arg(InMain(table)));
        if (!empty.isActive()) {
            *reason = read.ProgramDatabaseFailure(empty.lastError());
            return false;
        }
    }
    for (qsizetype i = 0; i < AnalysisTables().size(); ++i) {
        const QString& table = AnalysisTables().at(i);
        if (!CopySavedTable(read, table, live.value(table.toLower()), inOrder.at(i), savedRows->at(i), reason))
            return false;
    }
    if (!transaction.Commit()) {
        *reason = Clause(transaction.Error());
        return false;
    }
    return true;
}

} // namespace

} // namespace Internal

namespace Internal {

ReadFailure LoadCompanionTables(const QString& companion)
{
    // Attaching a path that names no file would make one.
    if (!QFileInfo(companion).isFile())
        return FailureReading(companion, ReadFailure::Kind::DamagedCompanion, QStringLiteral("it is not a file."), false);
    const CompanionRead read(companion);
    QString reason;
    if (LoadTablesFromCompanion(read, &reason))
        return {};
    return read.LastFailure(reason);
}

} // namespace Internal

bool LoadCompanion(const QString& companion, QString* reason)
{
    const Internal::ReadFailure failure = Internal::LoadCompanionTables(companion);
    if (reason)
        *reason = failure.clause;
    return !failure;
}

namespace Testing {

void SetCompanionReadTime(std::chrono::milliseconds time)
{
    Internal::CompanionReadTime() = time;
}

} // namespace Testing

} // namespace Analysis
