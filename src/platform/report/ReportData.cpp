#include "platform/report/ReportData.h"

#include "core/Database.h"
#include "core/Display.h"
#include "core/OutsideFile.h"
#include "core/SqliteSchema.h"
#include "core/StatementDeadline.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Report {

namespace {

// SQLite stops a statement only between the steps of its program, never inside one function
// call, so a report may call only functions whose work is of the order of their arguments,
// which are no longer than a value may be: those the templates need and a few of their kind.
// The last ones below can take far longer than that; they are allowed only on arguments that
// keep them short.
const QSet<QString>& AllowedFunctions()
{
    static const QSet<QString> allowed = {
        QStringLiteral("abs"),    QStringLiteral("avg"),    QStringLiteral("coalesce"),  QStringLiteral("count"),
        QStringLiteral("ifnull"), QStringLiteral("iif"),    QStringLiteral("length"),    QStringLiteral("lower"),
        QStringLiteral("max"),    QStringLiteral("min"),    QStringLiteral("nullif"),    QStringLiteral("round"),
        QStringLiteral("substr"), QStringLiteral("sum"),    QStringLiteral("substring"), QStringLiteral("total"),
        QStringLiteral("typeof"), QStringLiteral("upper"),
        QStringLiteral("instr"),  QStringLiteral("trim"),   QStringLiteral("ltrim"),     QStringLiteral("rtrim"),
        QStringLiteral("printf"), QStringLiteral("format"),
        QStringLiteral("shown"),
    };
    return allowed;
}

// shown(value, form): a number as the screens show it, through the program's own formatter, so
// that a value reads the same on a screen and in a report; any other value as it is.
void Shown(sqlite3_context* context, int, sqlite3_value** values)
{
    static const QHash<QString, zelk::Display::NumberForm> forms = {
        {QStringLiteral("value"), zelk::Display::NumberForm::Computed},
        {QStringLiteral("scientific"), zelk::Display::NumberForm::Scientific},
        {QStringLiteral("property"), zelk::Display::NumberForm::Property},
        {QStringLiteral("stored"), zelk::Display::NumberForm::Stored},
    };
    const auto form = forms.constFind(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(values[1]))));
    if (form == forms.constEnd()) {
        sqlite3_result_error(context, "shown: the form is none of value, scientific, property and stored", -1);
        return;
    }
    const int type = sqlite3_value_type(values[0]);
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) {
        sqlite3_result_value(context, values[0]);
        return;
    }
    const QByteArray text = zelk::Display::Format(sqlite3_value_double(values[0]), *form).toUtf8();
    sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// Searching a value for another, or trimming the characters of one from another, compares
// each part of the one with each of the other: the lengths of the two multiplied, in bytes, at
// most this (some hundredths of a second).
constexpr qint64 kMaxComparisons = 10'000'000;
// printf writes a width or precision character by character, whatever the length limit: at
// most this, and never one taken from an argument.
constexpr int kMaxPrintfWidth = 100;
// What SQLite may hold in memory for the statement that runs, beyond what it held before: far
// more than a report's statements need, far less than the machine has.
constexpr sqlite3_int64 kStatementMemory = 256 * 1024 * 1024;
// The largest data file a report reads, a copy of it in memory: the program's database is a few
// hundred KB.
constexpr sqlite3_int64 kMaxDataFileBytes = 64 * 1024 * 1024;
// The bytes of a data file read between two looks at the work done.
constexpr qint64 kBytesPerRead = 1024 * 1024;

std::function<void()>& CopyHook()
{
    static std::function<void()> hook;
    return hook;
}

QString Clause(int error)
{
    QString text = QString::fromLocal8Bit(std::strerror(error));
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text + QLatin1Char('.');
}

// A file of a report's, opened to be read as it is now, as any file from outside: never through
// a link, read only when it is a plain file, no further than the size it had then.
class FileReader {
public:
    explicit FileReader(const QString& path)
        : file_(OutsideFile::Open(path, O_RDONLY, OutsideFile::Accepts::PlainFile, OutsideFile::Links::NotFollowed))
    {
        if (file_.IsOpen())
            opened_ = file_.Info();
        else if (file_.Missing())
            refusal_ = QStringLiteral("there is no such file.");
        else if (file_.Refused() && S_ISLNK(*file_.Refused()))
            refusal_ = QStringLiteral("it is a link, which a report does not follow; give the file it leads to.");
        else if (file_.Refused())
            refusal_ = QStringLiteral("it is not a plain file.");
        else
            refusal_ = Clause(file_.Error());
    }
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    bool Missing() const { return file_.Missing(); }
    // Why the file cannot be read (a clause ending in a period); empty when it can.
    const QString& Refusal() const { return refusal_; }
    qint64 Size() const { return opened_.st_size; }

    enum class Read { Same, Changed, TooLong, Failed };
    // Reads the file's Size() bytes into bytes, and then once more, compared with the first
    // read: the same bytes twice, of a file that kept its size and its time of last writing,
    // are one version of it, where a program that writes it in place without SQLite's locks
    // would give a copy of two. Failed sets Refusal().
    Read ReadTwice(char* bytes, const WorkDeadline& deadline)
    {
        const qint64 size = Size();
        QByteArray again(int(std::min(kBytesPerRead, std::max<qint64>(size, 1))), Qt::Uninitialized);
        for (const bool first : {true, false}) {
            for (qint64 at = 0; at < size;) {
                if (deadline.hasExpired())
                    return Read::TooLong;
                char* const into = first ? bytes + at : again.data();
                const ssize_t read = ::pread(file_.Descriptor(), into, size_t(std::min(kBytesPerRead, size - at)), off_t(at));
                if (read < 0 && errno == EINTR)
                    continue;
                if (read < 0) {
                    refusal_ = Clause(errno);
                    return Read::Failed;
                }
                if (read == 0 || (!first && std::memcmp(bytes + at, into, size_t(read)) != 0))
                    return Read::Changed;
                if (first && at == 0 && CopyHook())
                    CopyHook()();
                at += read;
            }
            char beyond = 0;
            if (::pread(file_.Descriptor(), &beyond, 1, off_t(size)) != 0)
                return Read::Changed;
        }
        struct stat now {};
        if (::fstat(file_.Descriptor(), &now) != 0) {
            refusal_ = Clause(errno);
            return Read::Failed;
        }
        const auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
        return now.st_size == size && same(now.st_mtim, opened_.st_mtim) ? Read::Same : Read::Changed;
    }

    // Whether the file holds anything, and its first byte is not zero.
    bool StartsWithData()
    {
        char first = 0;
        return refusal_.isEmpty() && Size() > 0 && ::pread(file_.Descriptor(), &first, 1, 0) == 1 && first != 0;
    }

private:
    OutsideFile::File file_;
    struct stat opened_ {};
    QString refusal_;
};

enum class Journal { Log, Rollback };

// The name of the journal at path when one lies there that holds changes of the data file: a
// log that is not empty, or a rollback journal that SQLite would roll back (its first byte is
// not zero); what cannot be read or is no plain file may be either. Empty when none does.
QString JournalBeside(const QString& path, Journal kind)
{
    FileReader journal(path);
    if (journal.Missing())
        return QString();
    const bool holdsChanges = !journal.Refusal().isEmpty()
                              || (kind == Journal::Log ? journal.Size() > 0 : journal.StartsWithData());
    return holdsChanges ? QFileInfo(path).fileName() : QString();
}

struct Bounded {
    enum class Check { Comparisons, Format };
    const char* name;
    int arguments;   // -1: any number
    Check check;
};

// The allowed functions that can take longer than their arguments' length: SQLite's own
// function is called only once the arguments are checked. One argument trims blanks, in a
// single pass.
constexpr Bounded kBounded[] = {
    {"instr", 2, Bounded::Check::Comparisons}, {"trim", 2, Bounded::Check::Comparisons},
    {"ltrim", 2, Bounded::Check::Comparisons}, {"rtrim", 2, Bounded::Check::Comparisons},
    {"printf", -1, Bounded::Check::Format},    {"format", -1, Bounded::Check::Format},
};

// Why printf's format may not be written: a width or precision from an argument ("*") or
// above kMaxPrintfWidth. Every run of digits between a "%" and its conversion letter is one
// of them, whatever flags stand around it.
QString FormatRefusal(sqlite3_value* format, const char* name)
{
    const auto* text = sqlite3_value_text(format);
    const int size = sqlite3_value_bytes(format);
    const QString refused = QStringLiteral("calls %1 with a width or precision ").arg(QLatin1String(name));
    for (int i = 0; text && i < size; ++i) {
        if (text[i] != '%')
            continue;
        int j = i + 1;
        qint64 number = 0;
        for (; j < size; ++j) {
            const char c = char(text[j]);
            if (c == '*')
                return refused + QStringLiteral("taken from an argument");
            if (c >= '0' && c <= '9') {
                number = std::min<qint64>(number * 10 + (c - '0'), kMaxPrintfWidth + 1);
                if (number > kMaxPrintfWidth)
                    return refused + QStringLiteral("over %1").arg(kMaxPrintfWidth);
                continue;
            }
            number = 0;
            if (c != '.' && c != '-' && c != '+' && c != ' ' && c != '#' && c != '!' && c != ',')
                break;
        }
        i = j;   // the conversion letter, "%" of "%%" too
    }
    return QString();
}

} // namespace

struct DataFiles::Private {
    std::chrono::milliseconds statementTime;
    int maxValueBytes = 0;
    QHash<QString, QString> connections;   // connection names by path, of files opened whole
    QStringList refused;                    // connections of files that could not be, closed
    WorkDeadline deadline;
    QString refusal;
    bool running = false;
    sqlite3_int64 heapLimitBefore = 0;

    // SQLite's own bounded functions, on a connection of nothing but them.
    sqlite3* functions = nullptr;
    QHash<QString, sqlite3_stmt*> calls;   // by "name/arguments"

    struct Registered {
        Private* owner;
        const Bounded* function;
    };
    std::vector<Registered> registered;

    ~Private()
    {
        for (sqlite3_stmt* call : std::as_const(calls))
            sqlite3_finalize(call);
        if (functions)
            sqlite3_close(functions);
    }

    void Refuse(const QString& reason)
    {
        if (refusal.isEmpty())
            refusal = reason;
    }

    static int Authorize(void* self, int action, const char*, const char* name, const char*, const char*)
    {
        auto* data = static_cast<Private*>(self);
        switch (action) {
        case SQLITE_SELECT:
        case SQLITE_READ:
        case SQLITE_RECURSIVE:
            return SQLITE_OK;
        case SQLITE_FUNCTION:
            if (AllowedFunctions().contains(QString::fromUtf8(name).toLower()))
                return SQLITE_OK;
            data->Refuse(QStringLiteral("calls the function %1, which a report may not call").arg(QString::fromUtf8(name)));
            return SQLITE_DENY;
        default:
            data->Refuse(QStringLiteral("does more than read the data file"));
            return SQLITE_DENY;
        }
    }

    // SQLite's statement that calls the function with so many arguments, made once.
    sqlite3_stmt* Call(const Bounded& function, int arguments)
    {
        const QString key = QStringLiteral("%1/%2").arg(QLatin1String(function.name)).arg(arguments);
        if (sqlite3_stmt* call = calls.value(key))
            return call;
        if (!functions) {
            if (sqlite3_open_v2(":memory:", &functions, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
                return nullptr;
            sqlite3_limit(functions, SQLITE_LIMIT_LENGTH, maxValueBytes);
        }
        QByteArray sql = QByteArray("SELECT ") + function.name + '(';
        for (int i = 0; i < arguments; ++i)
            sql += i ? ",?" : "?";
        sql += ')';
        sqlite3_stmt* call = nullptr;
        if (sqlite3_prepare_v2(functions, sql.constData(), int(sql.size()), &call, nullptr) != SQLITE_OK)
            return nullptr;
        calls.insert(key, call);
        return call;
    }

    static void CallBounded(sqlite3_context* context, int count, sqlite3_value** values)
    {
        const auto* registered = static_cast<const Registered*>(sqlite3_user_data(context));
        Private& data = *registered->owner;
        const Bounded& function = *registered->function;
        // Every call is a moment to stop at, too.
        if (data.deadline.hasExpired()) {
            sqlite3_result_error_code(context, SQLITE_INTERRUPT);
            return;
        }
        QString refusal;
        if (function.check == Bounded::Check::Format) {
            if (count > 0)
                refusal = FormatRefusal(values[0], function.name);
        } else if (qint64(sqlite3_value_bytes(values[0])) * sqlite3_value_bytes(values[1]) > kMaxComparisons) {
            refusal = QStringLiteral("calls %1 on values too long for it (%2 and %3 bytes; at most %4 multiplied)")
                          .arg(QLatin1String(function.name))
                          .arg(sqlite3_value_bytes(values[0]))
                          .arg(sqlite3_value_bytes(values[1]))
                          .arg(kMaxComparisons);
        }
        if (!refusal.isEmpty()) {
            data.Refuse(refusal);
            sqlite3_result_error(context, refusal.toUtf8().constData(), -1);
            return;
        }
        sqlite3_stmt* call = data.Call(function, count);
        if (!call) {
            sqlite3_result_error(context, "the function cannot be called", -1);
            return;
        }
        for (int i = 0; i < count; ++i)
            sqlite3_bind_value(call, i + 1, values[i]);
        const int step = sqlite3_step(call);
        if (step == SQLITE_ROW)
            sqlite3_result_value(context, sqlite3_column_value(call, 0));
        else if (step == SQLITE_TOOBIG)
            sqlite3_result_error_toobig(context);
        else
            sqlite3_result_error(context, sqlite3_errmsg(data.functions), -1);
        sqlite3_reset(call);
        sqlite3_clear_bindings(call);
    }

    // A table whose column SQLite computes from the schema's own expression as it reads it:
    // that expression is never shown to the authorizer, and one call of it may never return to
    // the progress handler. Empty when there is none.
    QString GeneratedColumn(sqlite3* handle) const
    {
        sqlite3_stmt* find = nullptr;
        const char sql[] = "SELECT m.name, x.name FROM sqlite_schema m JOIN pragma_table_xinfo(m.name) x "
                           "WHERE m.type = 'table' AND x.hidden IN (2, 3) LIMIT 1";
        QString found;
        if (sqlite3_prepare_v2(handle, sql, -1, &find, nullptr) != SQLITE_OK)
            return QStringLiteral("its schema cannot be read (%1)").arg(QString::fromUtf8(sqlite3_errmsg(handle)));
        const int step = sqlite3_step(find);
        if (step == SQLITE_ROW)
            found = QStringLiteral("its table %1 has a column computed from the file's own expression (%2), "
                                   "which a report does not read")
                        .arg(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(find, 0))),
                             QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(find, 1))));
        else if (step != SQLITE_DONE)
            found = QStringLiteral("its schema cannot be read (%1)").arg(QString::fromUtf8(sqlite3_errmsg(handle)));
        sqlite3_finalize(find);
        return found;
    }

    // Puts a copy of the data file at path, as it is now, into the memory of the connection,
    // read-only: the report reads that copy, whatever becomes of the file while it runs, and
    // SQLite parses the copy's schema only once it is measured. False with the reason.
    bool Copy(sqlite3* handle, const QString& path, QString* error) const
    {
        const QString shown = QDir::toNativeSeparators(path);
        // A log's changes are the file's too, and a rollback journal's undo a change that was
        // not finished: the file alone is then no version of itself.
        if (const QString log = JournalBeside(path + QStringLiteral("-wal"), Journal::Log); !log.isEmpty()) {
            *error = QStringLiteral("The data file %1 cannot be read by a report: the log %2 of changes not yet in it "
                                    "lies beside it.")
                         .arg(shown, log);
            return false;
        }
        if (const QString journal = JournalBeside(path + QStringLiteral("-journal"), Journal::Rollback);
            !journal.isEmpty()) {
            *error = QStringLiteral("The data file %1 cannot be read by a report: the journal %2 of a change not "
                                    "finished lies beside it; once the program that writes the file has finished or "
                                    "undone that change, it can be read.")
                         .arg(shown, journal);
            return false;
        }
        FileReader file(path);
        if (!file.Refusal().isEmpty()) {
            *error = QStringLiteral("The data file %1 cannot be opened: %2").arg(shown, file.Refusal());
            return false;
        }
        if (file.Size() > kMaxDataFileBytes) {
            *error = TooLarge(path);
            return false;
        }
        // SQLite takes an empty file for a database without tables, which each statement would
        // report as a table it lacks.
        if (file.Size() == 0) {
            *error = QStringLiteral("The data file %1 cannot be read by a report: it is empty.").arg(shown);
            return false;
        }
        const qint64 size = file.Size();
        auto* owned = static_cast<unsigned char*>(sqlite3_malloc64(sqlite3_uint64(std::max<qint64>(size, 1))));
        if (!owned) {
            *error = deadline.hasExpired() ? TakesTooLong(path) : CannotBeRead(path, SQLITE_NOMEM);
            return false;
        }
        const auto refuse = [&](const QString& reason) {
            sqlite3_free(owned);
            *error = reason;
            return false;
        };
        const FileReader::Read read = file.ReadTwice(reinterpret_cast<char*>(owned), deadline);
        switch (read) {
        case FileReader::Read::Same:
            break;
        case FileReader::Read::TooLong:
            return refuse(TakesTooLong(path));
        case FileReader::Read::Changed:
            return refuse(QStringLiteral("The data file %1 cannot be read by a report: it changed while it was read "
                                         "(another program writes it); once it no longer changes, it can be read.")
                              .arg(shown));
        case FileReader::Read::Failed:
            return refuse(QStringLiteral("The data file %1 cannot be read: %2").arg(shown, file.Refusal()));
        }
        // Its schema is parsed with its first statement, where nothing stops SQLite.
        const SqliteSchema::Measure schema =
            SqliteSchema::MeasuredBytes(QByteArray::fromRawData(reinterpret_cast<const char*>(owned), size));
        if (schema.outcome != SqliteSchema::Measure::Outcome::Within)
            return refuse(QStringLiteral("The data file %1 cannot be read: %2").arg(shown, schema.clause));
        // The copy has no log: it is read as a file that asks for none (versions 2 are a log's),
        // and a file that asks for a log it does not have holds all of itself.
        for (const qint64 version : {18, 19})
            if (size > version && owned[version] == 2)
                owned[version] = 1;
        const int result = sqlite3_deserialize(handle, "main", owned, size, size,
                                               SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
        if (result != SQLITE_OK)
            *error = CannotBeRead(path, result);
        return result == SQLITE_OK;
    }

    static QString TooLarge(const QString& path)
    {
        return QStringLiteral("The data file %1 cannot be read by a report: it is larger than %2 MiB.")
            .arg(QDir::toNativeSeparators(path))
            .arg(kMaxDataFileBytes / (1024 * 1024));
    }

    static QString CannotBeRead(const QString& path, int result)
    {
        return QStringLiteral("The data file %1 cannot be read: %2.")
            .arg(QDir::toNativeSeparators(path), QString::fromUtf8(sqlite3_errstr(result)));
    }

    QString TakesTooLong(const QString& path) const
    {
        return QStringLiteral("The data file %1 takes longer than %2 s to open.")
            .arg(QDir::toNativeSeparators(path))
            .arg(std::chrono::duration<double>(statementTime).count());
    }

    // Turns off, on the connection, what a report never needs, and bounds what it may ask.
    bool Restrict(sqlite3* handle)
    {
        const auto set = [handle](int option, int value) {
            int now = -1;
            return sqlite3_db_config(handle, option, value, &now) == SQLITE_OK && now == value;
        };
        if (!set(SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0) || !set(SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0)
            || !set(SQLITE_DBCONFIG_DEFENSIVE, 1) || !set(SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0))
            return false;
        sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, maxValueBytes);
        sqlite3_limit(handle, SQLITE_LIMIT_SQL_LENGTH, maxValueBytes);
        for (const Registered& function : registered) {
            if (sqlite3_create_function_v2(handle, function.function->name, function.function->arguments,
                                           SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                           const_cast<Registered*>(&function), &CallBounded, nullptr, nullptr, nullptr)
                != SQLITE_OK)
                return false;
        }
        if (sqlite3_create_function_v2(handle, "shown", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                       nullptr, &Shown, nullptr, nullptr, nullptr)
            != SQLITE_OK)
            return false;
        StopStatementsAt(handle, &deadline);
        return sqlite3_set_authorizer(handle, &Authorize, this) == SQLITE_OK;
    }
};

DataFiles::DataFiles(std::chrono::milliseconds statementTime, int maxValueBytes) : d_(std::make_unique<Private>())
{
    d_->statementTime = statementTime;
    d_->maxValueBytes = maxValueBytes;
    for (const Bounded& function : kBounded)
        d_->registered.push_back({d_.get(), &function});
}

DataFiles::~DataFiles()
{
    Stop();
    for (const QString& connection : QStringList(d_->connections.values()) + d_->refused) {
        QSqlDatabase::database(connection, false).close();
        QSqlDatabase::removeDatabase(connection);
    }
}

void DataFiles::Start(const WorkDeadline& report)
{
    d_->deadline = WorkDeadline::Earlier(report, WorkDeadline(d_->statementTime));
    d_->refusal.clear();
    StopAllocationsAt(&d_->deadline);
    if (!d_->running)
        d_->heapLimitBefore = sqlite3_hard_heap_limit64(sqlite3_memory_used() + kStatementMemory);
    d_->running = true;
}

void DataFiles::Stop()
{
    if (!d_->running)
        return;
    StopAllocationsAt(nullptr);
    sqlite3_hard_heap_limit64(d_->heapLimitBefore);
    d_->running = false;
}

bool DataFiles::TimedOut() const
{
    return d_->deadline.hasExpired();
}

QString DataFiles::Refusal() const
{
    return d_->refusal;
}

bool DataFiles::Get(const QString& path, QSqlDatabase* db, QString* error)
{
    if (path.isEmpty()) {
        *error = QStringLiteral("No data file was given.");
        return false;
    }
    if (const auto found = d_->connections.constFind(path); found != d_->connections.constEnd()) {
        *db = QSqlDatabase::database(*found, false);
        return true;
    }
    static int serial = 0;
    const QString connection = QStringLiteral("report-data-%1").arg(++serial);
    QSqlDatabase opened = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    // A file that cannot be opened whole is not kept: asked for again, it fails again.
    const auto refuse = [&](const QString& reason) {
        opened.close();
        d_->refused << connection;
        *error = reason;
        return false;
    };
    // The connection's database is a copy of the file in its own memory.
    opened.setDatabaseName(QStringLiteral(":memory:"));
    opened.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    // Its memory, too, is the statement's to take within its time.
    if (!opened.open())
        return refuse(TimedOut() ? d_->TakesTooLong(path)
                                 : QStringLiteral("The data file %1 cannot be opened.").arg(QDir::toNativeSeparators(path)));
    sqlite3* const handle = Db::SqliteHandle(opened);
    if (!handle)
        return refuse(QStringLiteral("The data file %1 cannot be read within the bounds of a report.")
                          .arg(QDir::toNativeSeparators(path)));
    StopStatementsAt(handle, &d_->deadline);
    QString copyFailure;
    if (!d_->Copy(handle, path, &copyFailure))
        return refuse(copyFailure);
    if (const QString generated = d_->GeneratedColumn(handle); !generated.isEmpty()) {
        return refuse(TimedOut() ? d_->TakesTooLong(path)
                                 : QStringLiteral("The data file %1 cannot be read by a report: %2.")
                                       .arg(QDir::toNativeSeparators(path), generated));
    }
    if (!d_->Restrict(handle))
        return refuse(QStringLiteral("The data file %1 cannot be read within the bounds of a report.")
                          .arg(QDir::toNativeSeparators(path)));
    d_->connections.insert(path, connection);
    *db = opened;
    return true;
}

namespace Testing {

void SetCopyHook(std::function<void()> hook)
{
    CopyHook() = std::move(hook);
}

} // namespace Testing

} // namespace Report
