#include "platform/report/ReportData.h"

#include "core/Database.h"
#include "core/Display.h"
#include "core/SqliteSchema.h"
#include "core/StatementDeadline.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QThread>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <vector>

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
// The pages of a data file copied between two looks at the clock.
constexpr int kPagesPerCopyStep = 1024;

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
    QDeadlineTimer deadline{QDeadlineTimer::Forever};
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

    // The data file at path as SQLite reads it now, copied into a database in memory of a
    // connection of its own; null with the reason when it cannot be. The file is opened
    // read-only, and as one that does not change where SQLite would otherwise make a log and
    // its index beside it.
    sqlite3* Snapshot(const QString& path, bool unchanging, QString* error) const
    {
        const QByteArray name = (QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)
                                 + QStringLiteral("?mode=ro") + (unchanging ? QStringLiteral("&immutable=1") : QString()))
                                    .toUtf8();
        sqlite3* source = nullptr;
        sqlite3* copy = nullptr;
        int result = sqlite3_open_v2(name.constData(), &source, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (result == SQLITE_OK)
            result = sqlite3_open_v2("copy", &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "memdb");
        // The copy is journalled nowhere, and grows no larger than a data file may be, should the
        // file grow while it is copied.
        sqlite3_int64 limit = kMaxDataFileBytes;
        if (result == SQLITE_OK)
            result = sqlite3_exec(copy, "PRAGMA journal_mode = OFF", nullptr, nullptr, nullptr);
        if (result == SQLITE_OK)
            result = sqlite3_file_control(copy, "main", SQLITE_FCNTL_SIZE_LIMIT, &limit);
        sqlite3_backup* backup = result == SQLITE_OK ? sqlite3_backup_init(copy, "main", source, "main") : nullptr;
        if (result == SQLITE_OK && !backup)
            result = sqlite3_errcode(copy);
        // Between its steps another program may write the file: the copy then starts again.
        while (backup && !deadline.hasExpired()) {
            result = sqlite3_backup_step(backup, kPagesPerCopyStep);
            if (result == SQLITE_BUSY || result == SQLITE_LOCKED)
                QThread::msleep(5);
            else if (result != SQLITE_OK)
                break;
        }
        if (backup && sqlite3_backup_finish(backup) != SQLITE_OK && result == SQLITE_DONE)
            result = sqlite3_errcode(copy);
        sqlite3_close(source);
        if (result == SQLITE_DONE)
            return copy;
        sqlite3_close(copy);
        if (deadline.hasExpired())
            *error = TakesTooLong(path);
        else if (result == SQLITE_FULL)
            *error = TooLarge(path);
        else
            *error = CannotBeRead(path, result);
        return nullptr;
    }

    // Puts a copy of the data file at path, as SQLite reads it now, into the memory of the
    // connection, read-only: the report reads that copy, whatever becomes of the file while it
    // runs, and SQLite parses the copy's schema only once it is measured. False with the reason.
    bool Copy(sqlite3* handle, const QString& path, QString* error) const
    {
        // A log's changes are the file's too, and reading them makes an index beside it.
        const QFileInfo log(path + QStringLiteral("-wal"));
        if (log.exists() && (!log.isFile() || log.size() > 0)) {
            *error = QStringLiteral("The data file %1 cannot be read by a report: the log %2 of changes not yet in it "
                                    "lies beside it.")
                         .arg(QDir::toNativeSeparators(path), log.fileName());
            return false;
        }
        if (QFileInfo(path).size() > kMaxDataFileBytes) {
            *error = TooLarge(path);
            return false;
        }
        QFile file(path);
        const bool logMode =
            file.open(QIODevice::ReadOnly) && SqliteSchema::AsksForLog(file.read(SqliteSchema::FileHeader::kSize));
        file.close();
        // A file that asks for a log it does not have, or has an empty one, holds all of itself.
        sqlite3* const copy = Snapshot(path, logMode || log.exists(), error);
        if (!copy)
            return false;
        sqlite3_int64 size = 0;
        const unsigned char* bytes = sqlite3_serialize(copy, "main", &size, SQLITE_SERIALIZE_NOCOPY);
        const SqliteSchema::Measure schema =
            SqliteSchema::MeasuredBytes(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), bytes ? size : 0));
        auto* owned = schema.outcome == SqliteSchema::Measure::Outcome::Within
                          ? static_cast<unsigned char*>(sqlite3_malloc64(sqlite3_uint64(std::max<sqlite3_int64>(size, 1))))
                          : nullptr;
        if (owned && size > 0)
            std::memcpy(owned, bytes, size_t(size));
        sqlite3_close(copy);
        // Its schema is parsed with its first statement, where nothing stops SQLite.
        if (schema.outcome != SqliteSchema::Measure::Outcome::Within) {
            *error = QStringLiteral("The data file %1 cannot be read: %2").arg(QDir::toNativeSeparators(path), schema.clause);
            return false;
        }
        if (!owned) {
            *error = deadline.hasExpired() ? TakesTooLong(path) : CannotBeRead(path, SQLITE_NOMEM);
            return false;
        }
        // The copy has no log: it is read as a file that asks for none (versions 2 are a log's).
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

void DataFiles::Start(const QDeadlineTimer& report)
{
    const QDeadlineTimer statement{d_->statementTime};
    d_->deadline = report < statement ? report : statement;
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
    // A fifo or a device is never opened: reading it would wait for a writer, or never end.
    if (!QFileInfo(path).isFile() || !opened.open())
        return refuse(QStringLiteral("The data file %1 cannot be opened.").arg(QDir::toNativeSeparators(path)));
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

} // namespace Report
