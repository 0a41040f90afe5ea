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
#include <condition_variable>
#include <limits>
#include <mutex>
#include <numeric>
#include <thread>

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
      schema_(journalBeside_ ? SqliteSchema::Measure{} : SqliteSchema::Measured(path))
{
    const bool attach = !journalBeside_ && schema_.outcome == SqliteSchema::Measure::Outcome::Within;
    StopAllocationsAt(&deadline_.Deadline());
    attached_.emplace(attach ? path : QString(), &attachFailure_, true);
    StopAllocationsAt(nullptr);
}

CompanionRead::~CompanionRead()
{
    // Detaching must not be interrupted: the schema name would stay taken.
    deadline_.Remove();
}

ReadFailure CompanionRead::Damaged(const QString& clause) const
{
    return FailureReading(path_, ReadFailure::Kind::DamagedCompanion, clause, false);
}

ReadFailure CompanionRead::Refusal() const
{
    if (journalBeside_) {
        return Damaged(QStringLiteral("the journal %1 of changes not finished lies beside it; reading it would change it.")
                           .arg(JournalBeside(path_)));
    }
    switch (schema_.outcome) {
    case SqliteSchema::Measure::Outcome::Within:
        break;
    case SqliteSchema::Measure::Outcome::Unreadable:
        return FailureReading(path_, ReadFailure::Kind::DamagedCompanion, schema_.clause, true);
    case SqliteSchema::Measure::Outcome::TooLarge:
    case SqliteSchema::Measure::Outcome::Damaged:
        return Damaged(schema_.clause);
    }
    if (!attached_->IsAttached()) {
        // A plain file that may not be read now: its rights may change.
        if (!QFileInfo(path_).isReadable())
            return FailureReading(path_, ReadFailure::Kind::DamagedCompanion, Clause(FailureText(attached_->Failure())), true);
        return Failure(attached_->Failure());
    }
    if (!deadline_.IsSet())
        return FailureReading(path_, ReadFailure::Kind::DamagedCompanion,
                              QStringLiteral("it cannot be read under a time limit."), true);
    // Anything else in its schema runs or is read whenever the file is: a save writes
    // only the analysis tables, their indexes and the identity.
    QVariantList params;
    const QString marks = Placeholders(AnalysisTables() + QStringList{kIdentityTable}, &params);
    QSqlQuery other = Db::Run(QStringLiteral("SELECT [type], [name] FROM %1.sqlite_master WHERE [tbl_name] COLLATE "
                                             "NOCASE NOT IN (%2) ORDER BY rowid LIMIT 1")
                                  .arg(Db::Quoted(kCompanionSchema), marks),
                              params);
    if (other.next())
        return Damaged(QStringLiteral("its %1 %2 is not part of a saved analysis.")
                           .arg(other.value(0).toString(), other.value(1).toString()));
    if (!other.isActive() || other.lastError().isValid())
        return Failure(other.lastError());
    return {};
}

namespace {

// SQLite walks a file's pages for its check in one step of its machine, which the progress
// handler never sees: only sqlite3_interrupt, from another thread, stops it at a deadline.
class InterruptAt {
public:
    InterruptAt(sqlite3* handle, const QDeadlineTimer& deadline)
        : watch_([this, handle, when = deadline.deadline<std::chrono::steady_clock>()] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!ended_.wait_until(lock, when, [this] { return done_; }))
                  sqlite3_interrupt(handle);
          })
    {
    }
    ~InterruptAt()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        watch_.join();
    }
    InterruptAt(const InterruptAt&) = delete;
    InterruptAt& operator=(const InterruptAt&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread watch_;   // last: it starts once the rest is made
};

} // namespace

ReadFailure CompanionRead::StructureFailure() const
{
    sqlite3* handle = Db::SqliteHandle(Db::Connection());
    if (!handle)
        return Failure(QSqlError());
    QString finding;
    QSqlError error;
    {
        const InterruptAt interrupt(handle, deadline_.Deadline());
        // Its first finding is enough to refuse the file.
        QSqlQuery check = Db::Run(QStringLiteral("PRAGMA %1.quick_check(1)").arg(Db::Quoted(kCompanionSchema)));
        if (check.next())
            finding = check.value(0).toString();
        error = check.lastError();
    }
    if (finding == QLatin1String("ok"))
        return {};
    if (finding.isEmpty() || deadline_.Expired())
        return Failure(error);
    // SQLite heads its findings with the name the file is attached under, which no user knows.
    QStringList lines = finding.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.removeIf([](const QString& line) { return line.startsWith(QLatin1String("*** in database ")); });
    return Damaged(QStringLiteral("its structure is damaged: %1").arg(Clause(lines.join(QStringLiteral("; ")))));
}

ReadFailure CompanionRead::Failure(const QSqlError& error) const
{
    // A slow device may read it in time later.
    if (deadline_.Expired())
        return FailureReading(path_, ReadFailure::Kind::DamagedCompanion,
                              QStringLiteral("it takes longer than %1 s to read.")
                                  .arg(QString::number(std::chrono::duration<double>(CompanionReadTime()).count())),
                              true);
    return FailureReading(path_, ReadFailure::Kind::DamagedCompanion, Clause(FailureText(error)), MayPass(error));
}

ReadFailure CompanionRead::ProgramDatabaseFailure(const QString& text) const
{
    if (deadline_.Expired())
        return Failure(QSqlError());
    // The program's own database is no part of what was saved: once it can be written
    // again, the analysis opens.
    return {ReadFailure::Kind::ForNow, Db::Connection().databaseName(), Clause(text)};
}

ReadFailure PlainTablesFailure(const CompanionRead& read, const QStringList& names)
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
            return read.Damaged(QStringLiteral("its %1 is a view, not a table.").arg(name));
        if (creates("CREATE TRIGGER "))
            return read.Damaged(QStringLiteral("its table %1 has a trigger.").arg(query.value(1).toString()));
        return read.Damaged(QStringLiteral("its %1 is not a plain table.").arg(name));
    }
    if (!query.isActive() || query.lastError().isValid())
        return read.Failure(query.lastError());
    // A column SQLite computes as it reads the table, which no save writes.
    QSqlQuery generated =
        Db::Run(QStringLiteral("SELECT m.[name], x.[name] FROM %1.sqlite_master m JOIN pragma_table_xinfo(m.[name], ?) x "
                               "WHERE m.[type] = 'table' AND m.[name] COLLATE NOCASE IN (%2) AND x.[hidden] IN (2, 3) "
                               "LIMIT 1")
                    .arg(Db::Quoted(kCompanionSchema), list),
                QVariantList{kCompanionSchema} + params);
    if (generated.next())
        return read.Damaged(QStringLiteral("its table %1 has the generated column %2, which no save writes.")
                                .arg(generated.value(0).toString(), generated.value(1).toString()));
    if (!generated.isActive() || generated.lastError().isValid())
        return read.Failure(generated.lastError());
    return {};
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
// column) is judged as the program reads it. The failure names the first column that does
// not.
ReadFailure NumbersFailure(const CompanionRead& read, const QString& table, const QList<ColumnDefinition>& live)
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
        return {};
    QSqlQuery query = Db::Run(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                  .arg(ColumnList(names), InCompanion(table), doubtful.join(QStringLiteral(" OR "))),
                              params);
    while (query.next()) {
        for (int i = 0; i < numberColumns.size(); ++i) {
            const ColumnDefinition& column = numberColumns.at(i);
            if (!IsSavedNumber(query.value(i), column.whole))
                return read.Damaged(QStringLiteral("the column %1 of its table %2 holds a value that is not a %3.")
                                        .arg(column.name, table,
                                             column.whole ? QStringLiteral("whole number")
                                                          : QStringLiteral("finite number")));
        }
    }
    if (!query.isActive() || query.lastError().isValid())
        return read.Failure(query.lastError());
    return {};
}

// The number of rows of each analysis table in the attached companion, in table order;
// nothing, with the reason, when they cannot be counted or are more than a companion
// may hold. (SQLite counts a plain table's rows from its pages, faster than any bound on
// the count would.)
std::optional<QList<qint64>> CompanionRowCounts(const CompanionRead& read, ReadFailure* failure)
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
        *failure = read.Failure(query.lastError());
        return std::nullopt;
    }
    if (std::accumulate(rows.cbegin(), rows.cend(), qint64(0)) > kCompanionMaxRows) {
        *failure = read.Damaged(
            QStringLiteral("it holds more than %1 rows.").arg(QLocale(QLocale::English).toString(kCompanionMaxRows)));
        return std::nullopt;
    }
    return rows;
}

// Whose a failed copy is: a statement that could not be made, or rows that the program's
// table does not take, are the companion's (its columns were checked against the program's
// own tables); a file that is held, full, read-only or failing is the program's database,
// which the copy writes (the companion was read in this transaction already, so it is held
// for it).
ReadFailure CopyFailure(const CompanionRead& read, const QSqlQuery& statement, bool prepared)
{
    bool ok = false;
    const int code = statement.lastError().nativeErrorCode().toInt(&ok) & 0xff;
    const bool programDatabase = prepared && ok &&
                                 (code == SQLITE_BUSY || code == SQLITE_LOCKED || code == SQLITE_FULL ||
                                  code == SQLITE_READONLY || code == SQLITE_IOERR || code == SQLITE_NOMEM ||
                                  code == SQLITE_CANTOPEN || code == SQLITE_PERM);
    if (programDatabase)
        return read.ProgramDatabaseFailure(FailureText(statement.lastError()));
    return read.Failure(statement.lastError());
}

QString TransactionFailure(const Db::Transaction& transaction)
{
    return transaction.Failure().isValid() ? FailureText(transaction.Failure()) : transaction.Error();
}

// Runs the copy with its bound values; the failure when it fails.
ReadFailure RunCopy(const CompanionRead& read, const QString& sql, const QVariantList& params, int* rows = nullptr)
{
    QSqlQuery copy(Db::Connection());
    if (!copy.prepare(sql))
        return CopyFailure(read, copy, false);
    for (qsizetype i = 0; i < params.size(); ++i)
        copy.bindValue(static_cast<int>(i), params.at(i));
    if (!copy.exec())
        return CopyFailure(read, copy, true);
    if (rows)
        *rows = copy.numRowsAffected();
    return {};
}

// Copies the companion's rows of a table into the emptied analysis table, in the
// companion's order. The number columns are checked in the same pass: the copy leaves
// behind a row whose number columns do not all plainly hold numbers, and then the
// table's values are judged as the program reads them (NumbersFailure) and, when they
// pass, copied again whole. inOrder: the companion's columns stand in the analysis
// table's order; savedRows: the companion table's row count.
ReadFailure CopySavedTable(const CompanionRead& read, const QString& table, const QList<ColumnDefinition>& live,
                           bool inOrder, qint64 savedRows)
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
    int copied = 0;
    if (const ReadFailure failure = RunCopy(read, copy + where + order, params, &copied))
        return failure;
    if (copied == savedRows)
        return {};
    if (const ReadFailure failure = NumbersFailure(read, table, live))
        return failure;
    if (const ReadFailure failure = RunCopy(read, QStringLiteral("DELETE FROM %1").arg(InMain(table)), {}))
        return failure;
    return RunCopy(read, copy + order, {});
}

// Replaces the analysis tables' rows by the attached companion's, all or nothing; the
// failure when a table is missing, unreadable or not a plain table, its columns are not
// those of the analysis table, a number column holds anything but a finite number (a
// whole number in a whole-number column), the companion is beyond the bounds of a read,
// or the program's own database cannot take the rows.
ReadFailure LoadTablesFromCompanion(const CompanionRead& read)
{
    if (const ReadFailure refusal = read.Refusal())
        return refusal;
    if (const ReadFailure failure = PlainTablesFailure(read, AnalysisTables()))
        return failure;
    // The checks read in the same transaction as the copy, so both see one state of the file.
    Db::Transaction transaction;
    if (!transaction.IsActive())
        return read.ProgramDatabaseFailure(TransactionFailure(transaction));
    if (const ReadFailure failure = read.StructureFailure())
        return failure;
    bool liveOk = false, savedOk = false;
    const TableDefinitions live = AnalysisTableDefinitions(QStringLiteral("main"), &liveOk);
    QSqlError savedFailure;
    const TableDefinitions saved = AnalysisTableDefinitions(kCompanionSchema, &savedOk, &savedFailure);
    if (!liveOk)
        return read.ProgramDatabaseFailure(QStringLiteral("the program's own analysis tables cannot be read."));
    if (!savedOk)
        return read.Failure(savedFailure);
    QList<bool> inOrder;
    for (const QString& table : AnalysisTables()) {
        bool ordered = false;
        const QList<ColumnDefinition> columns = saved.value(table.toLower());
        if (columns.isEmpty())
            return read.Damaged(QStringLiteral("its table %1 is missing.").arg(table));
        if (!CompanionColumns(live.value(table.toLower()), columns, &ordered))
            return read.Damaged(QStringLiteral("the columns of its table %1 are not those of the program's.").arg(table));
        inOrder.append(ordered);
    }
    ReadFailure countFailure;
    const std::optional<QList<qint64>> savedRows = CompanionRowCounts(read, &countFailure);
    if (!savedRows)
        return countFailure;
    for (const QString& table : AnalysisTables()) {
        if (const ReadFailure failure = RunCopy(read, QStringLiteral("DELETE FROM %1").arg(InMain(table)), {}))
            return failure;
    }
    for (qsizetype i = 0; i < AnalysisTables().size(); ++i) {
        const QString& table = AnalysisTables().at(i);
        if (const ReadFailure failure =
                CopySavedTable(read, table, live.value(table.toLower()), inOrder.at(i), savedRows->at(i)))
            return failure;
    }
    if (!transaction.Commit())
        return read.ProgramDatabaseFailure(TransactionFailure(transaction));
    return {};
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
    return LoadTablesFromCompanion(read);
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
