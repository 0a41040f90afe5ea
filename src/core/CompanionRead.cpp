// Reading a companion: its checks (plain tables, their columns, numbers where numbers
// belong, its size) and the copy of its rows into the analysis tables, within a time.
#include "core/SavedAnalysisInternal.h"

#include "core/Database.h"
#include "core/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include <sqlite3.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace Analysis {

namespace Internal {

namespace {

// What reading one companion may take: its save identity, its checks and the copy of its
// rows end within this much work of the thread (CPU time, which a busy machine does not
// stretch), and its tables hold no more rows than this in all.
std::chrono::milliseconds& CompanionReadTime()
{
    static std::chrono::milliseconds time = std::chrono::seconds(10);
    return time;
}
constexpr qint64 kCompanionMaxRows = 100000;

// Each thread's own: a bound counts the work of the thread that does it.
const WorkDeadline*& CurrentOpenDeadline()
{
    thread_local const WorkDeadline* current = nullptr;
    return current;
}

WorkDeadline ReadDeadline()
{
    const WorkDeadline* open = CurrentOpenDeadline();
    return open ? *open : WorkDeadline(CompanionReadTime());
}

// Whether a name is one of these as SQLite compares names: letter case aside, in ASCII only.
bool NamedAmong(const QString& name, const QStringList& names)
{
    const auto lower = [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z') ? QChar(c.unicode() + 32) : c; };
    for (const QString& candidate : names) {
        if (candidate.size() != name.size())
            continue;
        qsizetype i = 0;
        while (i < name.size() && lower(name.at(i)) == lower(candidate.at(i)))
            ++i;
        if (i == name.size())
            return true;
    }
    return false;
}

// The text encoding of a database in another than UTF-8, which SQLite attaches to no
// connection in UTF-8, as its header names it; empty for any other file.
QString OtherTextEncoding(const QString& path)
{
    // Opened as any file from outside: what lies at the path may have become a fifo since.
    const std::unique_ptr<QFile> file = TextFile::OpenToRead(path);
    if (!file)
        return QString();
    const std::optional<SqliteSchema::FileHeader> header = SqliteSchema::ReadHeader(file->read(SqliteSchema::FileHeader::kSize));
    if (!header)
        return QString();
    switch (header->textEncoding) {
    case 2:
        return QStringLiteral("UTF-16le");
    case 3:
        return QStringLiteral("UTF-16be");
    default:
        return QString();
    }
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

OpenReadTime::OpenReadTime(WorkDeadline deadline) : deadline_(deadline), outer_(CurrentOpenDeadline())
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

const WorkDeadline* OpenReadTime::Current()
{
    return CurrentOpenDeadline();
}

WorkDeadline OpenReadTime::Start()
{
    return WorkDeadline(CompanionReadTime());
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

ReadFailure CompanionRead::Damaged(const QString& clause) const
{
    return FailureReading(path_, ReadFailure::Kind::DamagedCompanion, clause, false);
}

ReadFailure CompanionRead::Refusal() const
{
    if (!refusal_)
        refusal_ = FindRefusal();
    return *refusal_;
}

ReadFailure CompanionRead::FindRefusal() const
{
    if (journalBeside_) {
        return Damaged(QStringLiteral("the journal %1 of changes not finished lies beside it; reading it would change it.")
                           .arg(JournalBeside(path_)));
    }
    // A schema in UTF-16 measures as no schema SQLite writes in UTF-8, and SQLite attaches no
    // such file: either way the encoding is what is wrong.
    const auto otherEncoding = [this]() -> std::optional<ReadFailure> {
        const QString encoding = OtherTextEncoding(path_);
        if (encoding.isEmpty())
            return std::nullopt;
        return Damaged(QStringLiteral("it is a database in the text encoding %1, and the program reads only "
                                      "databases in UTF-8, as its saves write them.")
                           .arg(encoding));
    };
    switch (schema_.outcome) {
    case SqliteSchema::Measure::Outcome::Within:
        break;
    case SqliteSchema::Measure::Outcome::Unreadable:
        return FailureReading(path_, ReadFailure::Kind::DamagedCompanion, schema_.clause, true);
    case SqliteSchema::Measure::Outcome::TooLarge:
        return Damaged(schema_.clause);
    case SqliteSchema::Measure::Outcome::Damaged:
        return otherEncoding().value_or(Damaged(kDamagedPages));
    }
    if (!attached_->IsAttached()) {
        // A plain file that may not be read now: its rights may change.
        if (!QFileInfo(path_).isReadable())
            return FailureReading(path_, ReadFailure::Kind::DamagedCompanion,
                                  QStringLiteral("its permissions do not let you read it."), true);
        return otherEncoding().value_or(Failure(attached_->Failure()));
    }
    if (!deadline_.IsSet())
        return FailureReading(path_, ReadFailure::Kind::DamagedCompanion,
                              QStringLiteral("it cannot be read under a time limit."), true);
    QList<SchemaRow> rows;
    if (const ReadFailure failure = Schema(&rows))
        return failure;
    // Anything else in its schema runs or is read whenever the file is: a save writes
    // only the analysis tables, their indexes and the identity.
    const QStringList saved = AnalysisTables() + QStringList{kIdentityTable};
    for (const SchemaRow& row : std::as_const(rows)) {
        if (!NamedAmong(row.table, saved))
            return Damaged(QStringLiteral("its %1 %2 is not part of a saved analysis.").arg(row.type, row.name));
    }
    return {};
}

ReadFailure CompanionRead::Schema(QList<SchemaRow>* rows) const
{
    if (!schemaRows_) {
        QSqlQuery query = Db::Run(QStringLiteral("SELECT [type], [name], [tbl_name], [sql] FROM %1.sqlite_master ORDER BY rowid")
                                      .arg(Db::Quoted(kCompanionSchema)));
        QList<SchemaRow> read;
        while (query.next())
            read.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                         query.value(3).toString()});
        if (!query.isActive() || query.lastError().isValid())
            return Failure(query.lastError());
        schemaRows_ = read;
    }
    *rows = *schemaRows_;
    return {};
}

CompanionRead::~CompanionRead()
{
    // Detaching must not be interrupted: the schema name would stay taken.
    deadline_.Remove();
}

namespace {

// SQLite walks a file's pages for its check in one step of its machine, which the progress
// handler never sees: only sqlite3_interrupt, from another thread, stops it at a deadline.
// That thread is started once and waits for the checks of every read, looking at the work
// of the thread it watches once that work could have reached the deadline.
class Interrupter {
public:
    static Interrupter& Get()
    {
        static Interrupter interrupter;
        return interrupter;
    }

    // Interrupts handle's statement once the deadline has passed, while this lives.
    class Watch {
    public:
        Watch(sqlite3* handle, const WorkDeadline& deadline) : owner_(Get())
        {
            const std::lock_guard<std::mutex> lock(owner_.mutex_);
            owner_.handle_ = handle;
            owner_.when_ = deadline;
            ++owner_.watch_;
            owner_.changed_.notify_all();
        }
        // No interrupt comes once it has ended. The watcher is not woken for that, which would
        // take the processor from the thread that checked: it finds out at its next look.
        ~Watch()
        {
            const std::lock_guard<std::mutex> lock(owner_.mutex_);
            owner_.handle_ = nullptr;
        }
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;

    private:
        Interrupter& owner_;
    };

private:
    Interrupter() : thread_([this] { Run(); }) {}
    ~Interrupter()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    void Run()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!quit_) {
            if (!handle_) {
                changed_.wait(lock);
                continue;
            }
            const unsigned watch = watch_;
            if (when_.hasExpired()) {
                sqlite3_interrupt(handle_);
                handle_ = nullptr;
                continue;
            }
            // A thread cannot work longer than the time that passes: until the work left could
            // have been done, or until another watch begins.
            const auto changed = [&] { return quit_ || watch_ != watch; };
            if (when_.IsForever())
                changed_.wait(lock, changed);
            else
                changed_.wait_for(lock, when_.Remaining(), changed);
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    sqlite3* handle_ = nullptr;
    WorkDeadline when_;
    unsigned watch_ = 0;
    bool quit_ = false;
    std::thread thread_;   // last: it starts once the rest is made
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
        const Interrupter::Watch interrupt(handle, deadline_.Deadline());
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
    return Damaged(QStringLiteral("%1 (the database's check reports: %2).")
                       .arg(kDamagedPages.chopped(1), lines.join(QStringLiteral("; "))));
}

ReadFailure TooLongToRead(const QString& path)
{
    // A slow device may read it in time later.
    return FailureReading(path, ReadFailure::Kind::DamagedCompanion,
                          QStringLiteral("it takes longer than %1 s to read.")
                              .arg(QString::number(std::chrono::duration<double>(CompanionReadTime()).count())),
                          true);
}

ReadFailure CompanionRead::Failure(const QSqlError& error) const
{
    if (deadline_.Expired())
        return TooLongToRead(path_);
    return FailureReading(path_, ReadFailure::Kind::DamagedCompanion, ReasonOf(error), MayPass(error));
}

ReadFailure CompanionRead::ProgramDatabaseFailure(const QString& text) const
{
    if (deadline_.Expired())
        return Failure(QSqlError());
    // The program's own database is no part of what was saved: once it can be written
    // again, the analysis opens.
    return {ReadFailure::Kind::ForNow, Db::Connection().databaseName(), Clause(text)};
}

ReadFailure PlainTablesFailure(const CompanionRead& read, const QStringList& names, TableDefinitions* definitions)
{
    QList<SchemaRow> rows;
    if (const ReadFailure failure = read.Schema(&rows))
        return failure;
    static const QRegularExpression kIndex(QStringLiteral("^CREATE (UNIQUE )?INDEX "),
                                           QRegularExpression::CaseInsensitiveOption);
    QList<SchemaEntry> tables;
    for (const SchemaRow& row : std::as_const(rows)) {
        if (!NamedAmong(row.name, names) && !NamedAmong(row.table, names))
            continue;
        const QString& name = row.name;
        // SQLite writes each entry's statement itself, from "CREATE" on.
        const QString& statement = row.statement;
        const auto creates = [&statement](const char* what) {
            return statement.startsWith(QLatin1String(what), Qt::CaseInsensitive);
        };
        if (creates("CREATE TABLE ")) {
            tables.append({name, statement, true});
            continue;
        }
        // An index SQLite makes for a key has no statement.
        if (statement.isEmpty() || kIndex.match(statement).hasMatch())
            continue;
        if (creates("CREATE VIEW "))
            return read.Damaged(QStringLiteral("its %1 is a view, not a table.").arg(name));
        if (creates("CREATE TRIGGER "))
            return read.Damaged(QStringLiteral("its table %1 has a trigger.").arg(row.table));
        return read.Damaged(QStringLiteral("its %1 is not a plain table.").arg(name));
    }
    bool ok = false;
    QSqlError failure;
    const TableDefinitions columns = ColumnsOf(kCompanionSchema, tables, &ok, &failure);
    if (!ok)
        return read.Failure(failure);
    // A column SQLite computes as it reads the table, which no save writes.
    for (const SchemaEntry& table : std::as_const(tables)) {
        for (const ColumnDefinition& column : columns.value(table.name.toLower()))
            if (column.generated)
                return read.Damaged(QStringLiteral("its table %1 has the generated column %2, which no save writes.")
                                        .arg(table.name, column.name));
    }
    if (definitions)
        *definitions = columns;
    return {};
}

namespace {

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

// The number columns of a table, and the blob of their kinds that Db's plain_numbers and
// plain_rows take.
QStringList NumberColumns(const QList<ColumnDefinition>& live, QByteArray* kinds)
{
    QStringList names;
    for (const ColumnDefinition& column : live) {
        if (!column.number)
            continue;
        names << column.name;
        *kinds += column.whole ? 'w' : 'f';
    }
    return names;
}

// A text as the user reads it in a reason: quoted, cut short, and every character that
// shows as nothing or as a blank other than the plain one named by its code (U+00A0).
QString ShownText(const QString& text)
{
    constexpr qsizetype kLongest = 40;
    QString shown;
    for (const QChar c : text.left(kLongest)) {
        const bool plain = c == QLatin1Char(' ') || (c.isPrint() && !c.isSpace());
        shown += plain ? QString(c) : QStringLiteral("<U+%1>").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    }
    if (text.size() > kLongest)
        shown += QStringLiteral("...");
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

// Whether the analysis table, as the copy stored it, holds in its number columns only
// nulls and numbers that fit them: SQLite stores a text that it reads as a number as that
// number, and keeps any other text as it is, which it then compares as above every number.
// The failure names the first column that does not, and the text it holds.
ReadFailure StoredNumbersFailure(const CompanionRead& read, const QString& table, const QList<ColumnDefinition>& live)
{
    QByteArray kinds;
    const QStringList names = NumberColumns(live, &kinds);
    if (names.isEmpty())
        return {};
    // Each column judged by itself, as the row is.
    QStringList stored;
    QVariantList params;
    for (qsizetype i = 0; i < names.size(); ++i) {
        stored << QStringLiteral("plain_numbers(?, %1), typeof(%1), %1").arg(Db::Quoted(names.at(i)));
        params << QByteArray(1, kinds.at(i));
    }
    params << kinds;
    QSqlQuery query = Db::Run(QStringLiteral("SELECT %1 FROM %2 WHERE NOT plain_numbers(?, %3) ORDER BY rowid LIMIT 1")
                                  .arg(stored.join(QStringLiteral(", ")), InMain(table), ColumnList(names)),
                              params);
    if (query.next()) {
        for (int i = 0; i < names.size(); ++i) {
            if (query.value(3 * i).toInt() == 1)
                continue;
            const QString kind = kinds.at(i) == 'w' ? QStringLiteral("whole number") : QStringLiteral("finite number");
            if (query.value(3 * i + 1).toString() == QLatin1String("text"))
                return read.Damaged(QStringLiteral("the column %1 of its table %2 holds the text %3 where a %4 belongs.")
                                        .arg(names.at(i), table, ShownText(query.value(3 * i + 2).toString()), kind));
            return read.Damaged(QStringLiteral("the column %1 of its table %2 holds a value that is not a %3.")
                                    .arg(names.at(i), table, kind));
        }
    }
    if (!query.isActive() || query.lastError().isValid())
        return read.ProgramDatabaseFailure(ReasonOf(query.lastError()));
    return {};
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
        return read.ProgramDatabaseFailure(ReasonOf(statement.lastError()));
    return read.Failure(statement.lastError());
}

QString TransactionFailure(const Db::Transaction& transaction)
{
    return transaction.Failure().isValid() ? ReasonOf(transaction.Failure()) : transaction.Error();
}

// Runs the copy with its bound values; the failure when it fails, and SQLite's own text of
// it in error.
ReadFailure RunCopy(const CompanionRead& read, const QString& sql, const QVariantList& params, int* rows = nullptr,
                    QString* error = nullptr)
{
    QSqlQuery copy(Db::Connection());
    if (!copy.prepare(sql))
        return CopyFailure(read, copy, false);
    for (qsizetype i = 0; i < params.size(); ++i)
        copy.bindValue(static_cast<int>(i), params.at(i));
    if (!copy.exec()) {
        if (error)
            *error = copy.lastError().databaseText();
        return CopyFailure(read, copy, true);
    }
    if (rows)
        *rows = copy.numRowsAffected();
    return {};
}

// Copies the companion's rows of a table into the emptied analysis table, in the
// companion's order, and takes them from rowsLeft, the rows the companion may still hold.
// The number columns are checked in the same pass: the copy stops at a row whose number
// columns do not all plainly hold numbers, and then the table's values are judged as the
// program reads them (NumbersFailure) and, when they pass, copied whole. inOrder: the
// companion's columns stand in the analysis table's order.
ReadFailure CopySavedTable(const CompanionRead& read, const QString& table, const QList<ColumnDefinition>& live,
                           bool inOrder, qint64* rowsLeft)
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
    const auto copyRows = [&](const QStringList& numbers, const QByteArray& kinds, QString* error) {
        const QString checked = numbers.isEmpty() ? QString() : QStringLiteral(", ") + ColumnList(numbers);
        int copied = 0;
        const ReadFailure failure =
            RunCopy(read, copy + QStringLiteral(" WHERE plain_rows(?, ?%1) ORDER BY rowid").arg(checked),
                    {kinds, *rowsLeft}, &copied, error);
        if (!failure)
            *rowsLeft -= copied;
        return failure;
    };
    QByteArray kinds;
    const QStringList numbers = NumberColumns(live, &kinds);
    QString error;
    ReadFailure failure = copyRows(numbers, kinds, &error);
    if (failure && error == QLatin1String(Db::kNotPlainNumbers)) {
        // Emptied again, whatever SQLite kept of the rows copied before the one that stopped
        // it; then copied whole, and its values judged as SQLite stored them.
        failure = RunCopy(read, QStringLiteral("DELETE FROM %1").arg(InMain(table)), {});
        if (!failure)
            failure = copyRows({}, {}, &error);
        if (!failure)
            failure = StoredNumbersFailure(read, table, live);
    }
    if (failure && error == QLatin1String(Db::kTooManyRows))
        return read.Damaged(
            QStringLiteral("it holds more than %1 rows.").arg(QLocale(QLocale::English).toString(kCompanionMaxRows)));
    return failure;
}

// Replaces the analysis tables' rows by those of the attached companion's plain tables, whose
// columns saved gives; the failure when it cannot.
ReadFailure CopyCompanionTables(const CompanionRead& read, const TableDefinitions& saved)
{
    bool liveOk = false;
    const TableDefinitions live = AnalysisTableDefinitions(QStringLiteral("main"), &liveOk);
    if (!liveOk)
        return read.ProgramDatabaseFailure(QStringLiteral("the program's own analysis tables cannot be read."));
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
    for (const QString& table : AnalysisTables()) {
        if (const ReadFailure failure = RunCopy(read, QStringLiteral("DELETE FROM %1").arg(InMain(table)), {}))
            return failure;
    }
    qint64 rowsLeft = kCompanionMaxRows;
    for (qsizetype i = 0; i < AnalysisTables().size(); ++i) {
        const QString& table = AnalysisTables().at(i);
        if (const ReadFailure failure = CopySavedTable(read, table, live.value(table.toLower()), inOrder.at(i), &rowsLeft))
            return failure;
    }
    return {};
}

} // namespace

// Replaces the analysis tables' rows by the attached companion's, all or nothing; the
// failure when a table is missing, unreadable or not a plain table, its columns are not
// those of the analysis table, a number column holds anything but a finite number (a
// whole number in a whole-number column), the companion is beyond the bounds of a read,
// or the program's own database cannot take the rows.
ReadFailure LoadCompanionTables(const CompanionRead& read)
{
    if (const ReadFailure refusal = read.Refusal())
        return refusal;
    // The structure check reads in the same transaction as the copy, so both see one state
    // of the file.
    Db::Transaction transaction;
    if (!transaction.IsActive())
        return read.ProgramDatabaseFailure(TransactionFailure(transaction));
    TableDefinitions saved;
    if (const ReadFailure failure = PlainTablesFailure(read, AnalysisTables(), &saved))
        return failure;
    if (const ReadFailure failure = read.StructureFailure())
        return failure;
    if (const ReadFailure failure = CopyCompanionTables(read, saved))
        return failure;
    if (!transaction.Commit())
        return read.ProgramDatabaseFailure(TransactionFailure(transaction));
    return {};
}

ReadFailure LoadCompanionTables(const QString& companion)
{
    // Attaching a path that names no file would make one.
    if (!QFileInfo(companion).isFile())
        return FailureReading(companion, ReadFailure::Kind::DamagedCompanion, QStringLiteral("it is not a file."), false);
    const CompanionRead read(companion);
    return LoadCompanionTables(read);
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
