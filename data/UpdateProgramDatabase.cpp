// The build's step that lays the analysis database into the program folder:
//
//     zelk_update_database <shipped zelk.mdb> <program folder> <record file>
//
// The folder's zelk.mdb holds, beside the shipped tables, what users added to it: the
// constituents marked NewChem "TRUE", their SourceBridge rows and the sources of Source_Ref
// that were not shipped. When the shipped database differs from the one the folder's was last
// made from (the record file holds that one's SHA-256, and a copy of it lies beside the record
// under the record's name with ".mdb"), a new database is made from the shipped one with those
// rows carried into it, and replaces the folder's only once it is whole and on disk.
// A source is a user's when a carried constituent names it or when the shipped database the
// folder was made from did not hold it: a shipped source that a release rewords or drops is
// not carried. A user's constituent whose CAS number or name the shipped data now has gives
// way to the shipped one; a copy of the folder's database as it was stays beside the new one
// under another name, the only copy of that constituent, and the build names both. A note
// beside the record names that copy until the build has said so: an update stopped on the way
// (killed, the machine down) is told of by the next build.
// Nothing else of the folder's is carried: a start clears the working analysis anyway, and
// this step never runs beside a program (it takes zelk.lock as the program's start does).
// Whatever cannot be read or carried leaves the folder's zelk.mdb as it is and says why.
// With the shipped database unchanged the folder's zelk.mdb is not opened at all.
#include "UpdateProgramDatabase.h"

#include "constituent_db/ConstituentDatabase.h"
#include "core/Database.h"
#include "core/Display.h"
#include "core/DurableFile.h"
#include "core/LockFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlField>
#include <QSqlRecord>
#include <QTemporaryFile>

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <optional>

#include <sys/stat.h>

namespace ProgramDatabaseUpdate {
namespace {

const QString kPrevious = QStringLiteral("zelk-update-previous");
const QString kNew = QStringLiteral("zelk-update-new");
const QString kShippedBefore = QStringLiteral("zelk-update-shipped-before");

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

void Say(const QString& text)
{
    std::fprintf(stdout, "%s\n", qPrintable(text));
    std::fflush(stdout);
}

int Refuse(const QString& target, const QString& reason)
{
    std::fprintf(stderr, "%s was not brought up to date with the shipped data: %s\n", qPrintable(Native(target)),
                 qPrintable(reason));
    return 1;
}

// Why what lies at path is no database file; empty for a plain file, and for nothing there
// (missing set).
QString NotADatabaseFile(const QString& path, bool* missing)
{
    struct stat info {};
    *missing = ::lstat(QFile::encodeName(path).constData(), &info) != 0 && errno == ENOENT;
    if (*missing || S_ISREG(info.st_mode))
        return QString();
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("it is a folder, not a database file.");
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("it is a link, not a database file.");
    return QStringLiteral("it is not a plain file.");
}

QString ConstituentText(const QSqlRecord& row)
{
    return QStringLiteral("%1 (%2)").arg(Db::Text(row, QStringLiteral("ChemicalName")),
                                         zelk::Display::FormatCAS(Db::Integer(row, QStringLiteral("CAS"))));
}

// What users added to a database: their constituents, those constituents' source rows and
// every source (sources carry no mark of who added them).
struct UserRows {
    Db::RowSet constituents;
    QList<QSqlRecord> bridges;
    Db::RowSet sources;
    bool empty = false;   // a database without any table: it holds nothing
};

// The user's rows of the database open as kPrevious; none, with the reason, when they
// cannot be read.
std::optional<UserRows> ReadUserRows(QString* reason)
{
    const QSqlDatabase db = QSqlDatabase::database(kPrevious, false);
    const Db::RowSet tables =
        Db::Rows(db, QStringLiteral("SELECT [name] FROM sqlite_master WHERE [type] = ?"), {QStringLiteral("table")});
    if (tables.Failed()) {
        *reason = QStringLiteral("it cannot be read (%1).").arg(tables.Error());
        return std::nullopt;
    }
    UserRows rows;
    if (tables.isEmpty()) {
        rows.empty = true;
        return rows;
    }
    QSet<QString> names;
    for (const QSqlRecord& table : tables)
        names.insert(Db::Text(table, QStringLiteral("name")).toLower());
    for (const QString& needed : {QStringLiteral("Chemical Data"), QStringLiteral("SourceBridge"),
                                  QStringLiteral("Source_Ref")}) {
        if (!names.contains(needed.toLower())) {
            *reason = QStringLiteral("it has no table %1, so what users added to it cannot be told.").arg(needed);
            return std::nullopt;
        }
    }
    rows.constituents = Db::Rows(
        db, QStringLiteral("SELECT * FROM [Chemical Data] WHERE [NewChem] = ? COLLATE NOCASE ORDER BY rowid"),
        {QStringLiteral("TRUE")});
    const Db::RowSet bridges = Db::Rows(db, QStringLiteral("SELECT * FROM [SourceBridge] ORDER BY rowid"));
    rows.sources = Db::Rows(db, QStringLiteral("SELECT * FROM [Source_Ref] ORDER BY [Index], rowid"));
    for (const Db::ReadStatus* read : {static_cast<const Db::ReadStatus*>(&rows.constituents),
                                       static_cast<const Db::ReadStatus*>(&bridges),
                                       static_cast<const Db::ReadStatus*>(&rows.sources)}) {
        if (read->Failed()) {
            *reason = QStringLiteral("the constituents and sources that users added to it cannot be read (%1).")
                          .arg(read->Error());
            return std::nullopt;
        }
    }
    QSet<qint64> added;
    for (const QSqlRecord& row : rows.constituents)
        added.insert(row.value(QStringLiteral("CAS")).toLongLong());
    for (const QSqlRecord& row : bridges)
        if (!Db::IsNull(row, QStringLiteral("CAS")) && added.contains(row.value(QStringLiteral("CAS")).toLongLong()))
            rows.bridges.append(row);
    return rows;
}

// Appends a row to table of the database open as kNew, column by column name; a value
// whose column the table no longer has cannot be carried (reason says so).
bool AppendRow(const QString& table, const QSqlRecord& row, const QHash<QString, QVariant>& replaced,
               const QString& what, QString* reason)
{
    const QSqlDatabase db = QSqlDatabase::database(kNew, false);
    QSet<QString> columns;
    for (const QString& column : Db::Columns(db, table))
        columns.insert(column.toLower());
    QStringList names, marks;
    QVariantList values;
    for (int i = 0; i < row.count(); ++i) {
        const QString name = row.fieldName(i);
        const QVariant value = replaced.value(name, row.value(i));
        if (!columns.contains(name.toLower())) {
            if (value.isNull())
                continue;
            *reason = QStringLiteral("%1 has a value in the column %2, which the shipped table %3 no longer has.")
                          .arg(what, name, table);
            return false;
        }
        names << Db::Quoted(name);
        marks << QStringLiteral("?");
        values << value;
    }
    return Db::Exec(db,
                    QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(Db::Quoted(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                    values, reason);
}

// The short texts of the sources of the shipped database that the folder's was made from,
// read from its copy beside the record when that copy is the one the record names; none
// when it is not there (a build directory made before such copies were kept).
std::optional<QSet<QString>> ShippedSourcesBefore(const QString& copyPath, const QByteArray& recordedHash)
{
    QFile copy(copyPath);
    if (recordedHash.isEmpty() || !copy.open(QIODevice::ReadOnly) ||
        QCryptographicHash::hash(copy.readAll(), QCryptographicHash::Sha256).toHex() + '\n' != recordedHash)
        return std::nullopt;
    copy.close();
    std::optional<QSet<QString>> texts;
    {
        const QSqlDatabase db = Db::OpenFile(copyPath, kShippedBefore);
        const Db::RowSet sources = Db::Rows(db, QStringLiteral("SELECT [Source] FROM [Source_Ref]"));
        if (db.isOpen() && !sources.Failed()) {
            texts.emplace();
            for (const QSqlRecord& source : sources)
                texts->insert(Db::Text(source, QStringLiteral("Source")));
        }
    }
    Db::CloseFile(kShippedBefore);
    return texts;
}

struct Carried {
    QStringList constituents;
    int sources = 0;
    // The user's constituents that shipped ones replace, each with the shipped one.
    QStringList replaced;
};

// Carries the user's rows into the database open as kNew, in one transaction: the user's
// sources that the shipped list does not hold (by their short text, which is unique)
// appended after it, then the constituents with their source rows pointing at the same
// sources by their new numbers. A constituent whose CAS number or name the shipped data has
// now is not carried (carried->replaced names it). shippedBefore holds the sources of the
// shipped database the folder's was made from; unknown, every source the shipped list does
// not hold now is kept. False, with the reason, when anything cannot be carried; nothing is
// then kept.
bool CarryUserRows(const UserRows& rows, const std::optional<QSet<QString>>& shippedBefore, Carried* carried,
                   QString* reason)
{
    const QSqlDatabase db = QSqlDatabase::database(kNew, false);
    Db::Transaction transaction(db);
    if (!transaction.IsActive()) {
        *reason = transaction.Error();
        return false;
    }
    QList<QSqlRecord> constituents;
    QSet<qint64> named;   // the sources that the carried constituents name
    for (const QSqlRecord& constituent : rows.constituents) {
        const auto byCas = ConstituentDb::ConstituentByCas(constituent.value(QStringLiteral("CAS")).toLongLong(), db);
        const auto byName = ConstituentDb::ConstituentByName(Db::Text(constituent, QStringLiteral("ChemicalName")), db);
        if (byCas.failed || byName.failed) {
            *reason = byCas.failed ? byCas.error : byName.error;
            return false;
        }
        if (byCas.value || byName.value) {
            carried->replaced << QStringLiteral("%1 by %2").arg(ConstituentText(constituent),
                                                                 ConstituentText(byCas.value ? *byCas.value : *byName.value));
            continue;
        }
        constituents << constituent;
        for (const QSqlRecord& bridge : rows.bridges)
            if (bridge.value(QStringLiteral("CAS")).toLongLong() == constituent.value(QStringLiteral("CAS")).toLongLong() &&
                !Db::IsNull(bridge, QStringLiteral("RefNumber")))
                named.insert(bridge.value(QStringLiteral("RefNumber")).toLongLong());
    }
    QHash<qint64, qint64> numbers;   // a source's number before and now
    for (const QSqlRecord& source : rows.sources) {
        const QString text = Db::Text(source, QStringLiteral("Source"));
        const bool hasNumber = !Db::IsNull(source, QStringLiteral("Reference Number"));
        const qint64 before = source.value(QStringLiteral("Reference Number")).toLongLong();
        if (!(hasNumber && named.contains(before)) && shippedBefore && shippedBefore->contains(text))
            continue;
        const Db::RowSet shipped = Db::Rows(
            db, QStringLiteral("SELECT [Reference Number] FROM [Source_Ref] WHERE [Source] = ? COLLATE BINARY ORDER BY rowid"),
            {text});
        if (shipped.Failed()) {
            *reason = shipped.Error();
            return false;
        }
        qint64 number = 0;
        if (!shipped.isEmpty()) {
            number = shipped.first().value(0).toLongLong();
        } else {
            const std::optional<ConstituentDb::Source> added = ConstituentDb::AddSource(
                text, Db::Text(source, QStringLiteral("Full Source")), db, reason);
            if (!added)
                return false;
            number = added->referenceNumber;
            ++carried->sources;
        }
        if (hasNumber)
            numbers.insert(before, number);
    }
    for (const QSqlRecord& constituent : constituents) {
        const QString what = QStringLiteral("The constituent %1 that a user added").arg(ConstituentText(constituent));
        if (!AppendRow(QStringLiteral("Chemical Data"), constituent, {}, what, reason))
            return false;
        for (const QSqlRecord& bridge : rows.bridges) {
            if (bridge.value(QStringLiteral("CAS")).toLongLong() != constituent.value(QStringLiteral("CAS")).toLongLong())
                continue;
            QHash<QString, QVariant> replaced;
            const int at = bridge.indexOf(QStringLiteral("RefNumber"));
            if (at >= 0 && !bridge.isNull(at)) {
                const auto number = numbers.constFind(bridge.value(at).toLongLong());
                if (number == numbers.constEnd()) {
                    *reason = QStringLiteral("%1 names for %2 the source number %3, which Source_Ref does not hold.")
                                  .arg(what, Db::Text(bridge, QStringLiteral("SourceRef")),
                                       bridge.value(at).toString());
                    return false;
                }
                replaced.insert(bridge.fieldName(at), *number);
            }
            if (!AppendRow(QStringLiteral("SourceBridge"), bridge, replaced, what, reason))
                return false;
        }
        carried->constituents << ConstituentText(constituent);
    }
    if (!transaction.Commit()) {
        *reason = transaction.Error();
        return false;
    }
    return true;
}

// A new database file beside the folder's, removed again unless it took the folder's place.
class NewDatabase {
public:
    explicit NewDatabase(const QString& folder)
    {
        QTemporaryFile file(folder + QStringLiteral("/.zelk-update-XXXXXX.mdb"));
        file.setAutoRemove(false);
        if (file.open())
            path_ = file.fileName();
    }
    ~NewDatabase()
    {
        Db::CloseFile(kNew);
        if (!path_.isEmpty()) {
            QFile::remove(path_);
            QFile::remove(path_ + QStringLiteral("-journal"));
        }
    }
    NewDatabase(const NewDatabase&) = delete;
    NewDatabase& operator=(const NewDatabase&) = delete;

    const QString& Path() const { return path_; }
    // The file took the folder's zelk.mdb's place: it is not removed.
    void Placed() { path_.clear(); }

private:
    QString path_;
};

// Files a killed update left beside the database: never the only copy of anything.
void RemoveLeftovers(const QString& folder)
{
    QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral(".zelk-update-*")}, QDir::Files | QDir::Hidden);
    for (const QString& name : names)
        dir.remove(name);
}

// A file the update keeps beside the record, under the record's name with suffix.
QString BesideRecord(const QString& recordPath, const QString& suffix)
{
    const QFileInfo record(recordPath);
    return record.path() + QLatin1Char('/') + record.completeBaseName() + suffix;
}

// The copy of the shipped database that the folder's was last made from.
QString ShippedCopyPath(const QString& recordPath)
{
    return BesideRecord(recordPath, QStringLiteral(".mdb"));
}

// The note of the copy that an update keeps of the folder's database, there until the update
// has named the copy.
QString KeptNotePath(const QString& recordPath)
{
    return BesideRecord(recordPath, QStringLiteral(".kept"));
}

// Names the copies that a note holds, of an update that stopped before it named them, and
// removes the note. A copy that is not there (the update stopped before making it) is not named.
void TellOfKeptCopies(const QString& notePath, const QString& target)
{
    QFile note(notePath);
    if (!note.open(QIODevice::ReadOnly))
        return;
    // A note of ours holds one path: no more is read than any note could hold.
    const QStringList paths = QString::fromUtf8(note.read(64 * 1024)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    note.close();
    for (const QString& path : paths) {
        bool missing = false;
        NotADatabaseFile(path, &missing);
        if (!missing)
            Say(QStringLiteral("An update of %1 stopped before it could say so: the database as it was before that "
                               "update, with the constituents that users added and that the shipped data replaces, "
                               "is kept as %2.")
                    .arg(Native(target), Native(path)));
    }
    QFile::remove(notePath);
}

// Copies the folder's database to kept, a separate file (never a second name of the live
// database, which the program goes on changing), whole and on disk before it takes that name.
bool KeepCopy(const QString& folder, const QString& target, const QString& kept, QString* reason)
{
    QFile file(target);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *reason = file.errorString();
        return false;
    }
    NewDatabase copy(folder);
    if (copy.Path().isEmpty()) {
        *reason = QStringLiteral("no file can be made in its folder");
        return false;
    }
    QFile::setPermissions(copy.Path(), file.permissions());
    if (!DurableFile::WriteAll(copy.Path(), bytes, reason) || !DurableFile::Replace(copy.Path(), kept, reason))
        return false;
    copy.Placed();
    return true;
}

std::function<void(Testing::Step)>& StepHook()
{
    static std::function<void(Testing::Step)> hook;
    return hook;
}

void AtStep(Testing::Step step)
{
    if (StepHook())
        StepHook()(step);
}

// Puts the shipped database's bytes at the copy's path unless they lie there already.
void KeepShippedCopy(const QString& path, const QByteArray& shipped)
{
    QFile copy(path);
    if (copy.open(QIODevice::ReadOnly) && copy.size() == shipped.size() && copy.readAll() == shipped)
        return;
    copy.close();
    QString error;
    if (!DurableFile::WriteAll(path, shipped, &error))
        std::fprintf(stderr, "%s cannot be written (%s): the next update cannot tell the sources a user added from "
                             "those shipped, and keeps every source the shipped data does not hold.\n",
                     qPrintable(Native(path)), qPrintable(error));
}

// A free name in the folder for the database as it was before an update replaced constituents
// in it; empty when there is none.
QString KeptName(const QString& folder)
{
    for (int n = 1; n <= 1000; ++n) {
        const QString path = folder + (n == 1 ? QStringLiteral("/zelk-before-update.mdb")
                                              : QStringLiteral("/zelk-before-update-%1.mdb").arg(n));
        bool missing = false;
        NotADatabaseFile(path, &missing);
        if (missing)
            return path;
    }
    return QString();
}

} // namespace

namespace Testing {
void SetStepHook(std::function<void(Step)> hook)
{
    StepHook() = std::move(hook);
}
} // namespace Testing

int Run(const QString& shippedPath, const QString& folderPath, const QString& recordPath)
{
    const QString folder = QDir(folderPath).absolutePath();
    const QString target = folder + QStringLiteral("/zelk.mdb");
    const QString keptNote = KeptNotePath(recordPath);
    TellOfKeptCopies(keptNote, target);

    QFile shippedFile(shippedPath);
    if (!shippedFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "The shipped database %s cannot be read: %s\n", qPrintable(Native(shippedPath)),
                     qPrintable(shippedFile.errorString()));
        return 1;
    }
    const QByteArray shipped = shippedFile.readAll();
    const QByteArray hash = QCryptographicHash::hash(shipped, QCryptographicHash::Sha256).toHex() + '\n';
    QFile recordFile(recordPath);
    const QByteArray recorded = recordFile.open(QIODevice::ReadOnly) ? recordFile.read(hash.size() + 1) : QByteArray();
    const bool unchanged = recorded == hash;
    const QString shippedCopy = ShippedCopyPath(recordPath);
    if (unchanged && QFileInfo(target).isFile()) {
        // A build directory from before the copies were kept gets its copy now.
        KeepShippedCopy(shippedCopy, shipped);
        return 0;
    }

    // Taken as a program's start takes it: a program starting meanwhile stops, saying that
    // ZELK is running there, and while a program runs this changes nothing.
    QDir().mkpath(folder);
    LockFiles::LockFile lock(folder + QStringLiteral("/zelk.lock"), std::chrono::milliseconds(0));
    const LockFiles::Taking taking = LockFiles::Take(lock, std::chrono::milliseconds(0));
    switch (taking.outcome) {
    case LockFiles::Taking::Outcome::Taken:
        break;
    case LockFiles::Taking::Outcome::Held:
        return Refuse(target, QStringLiteral("ZELK is running from %1. Close it and build again; until then the "
                                             "file stays as it is. ")
                                      .arg(Native(folder)) +
                                  LockFiles::RemoveIfNoProgramRuns(lock.Path()));
    case LockFiles::Taking::Outcome::FolderCannotBeWritten:
        return Refuse(target, QStringLiteral("its folder cannot be written."));
    case LockFiles::Taking::Outcome::Failed:
        return Refuse(target, taking.reason);
    }
    RemoveLeftovers(folder);

    bool missing = false;
    if (const QString notAFile = NotADatabaseFile(target, &missing); !notAFile.isEmpty())
        return Refuse(target, notAFile + QStringLiteral(" It stays as it is."));

    std::optional<UserRows> rows;
    QString reason;
    if (!missing) {
        const QSqlDatabase previous = Db::OpenFile(target, kPrevious, &reason);
        if (!previous.isOpen())
            return Refuse(target, QStringLiteral("it cannot be opened (%1). It stays as it is.").arg(reason));
        rows = ReadUserRows(&reason);
        if (!rows) {
            Db::CloseFile(kPrevious);
            return Refuse(target, reason + QStringLiteral(" It stays as it is; move it elsewhere to start from the "
                                                          "shipped database, and keep it as the copy of what was "
                                                          "added to it."));
        }
    }

    NewDatabase made(folder);
    if (made.Path().isEmpty() || !DurableFile::WriteAll(made.Path(), shipped, &reason, false)) {
        Db::CloseFile(kPrevious);
        return Refuse(target, QStringLiteral("a new database cannot be written beside it (%1).").arg(reason));
    }
    // The new file is read and written by whoever could the file it replaces.
    QFile::setPermissions(made.Path(), QFileInfo(missing ? shippedPath : target).permissions());
    Carried carried;
    if (rows && !rows->empty) {
        if (!Db::OpenFile(made.Path(), kNew, &reason).isOpen() ||
            !CarryUserRows(*rows, ShippedSourcesBefore(shippedCopy, recorded), &carried, &reason)) {
            Db::CloseFile(kPrevious);
            return Refuse(target, reason + QStringLiteral(" It stays as it is."));
        }
    }
    Db::CloseFile(kNew);
    Db::CloseFile(kPrevious);
    QString kept;
    if (!carried.replaced.isEmpty()) {
        kept = KeptName(folder);
        const auto notKept = [&](const QString& why) {
            return Refuse(target, QStringLiteral("the shipped data replaces constituents that users added in it, and "
                                                 "it cannot be kept beside the new database%1. It stays as it is.")
                                      .arg(why));
        };
        if (kept.isEmpty())
            return notKept(QString());
        // Noted first: from the moment the copy has its name, a build names it, this one or,
        // should this one stop, the next.
        if (!DurableFile::WriteAll(keptNote, kept.toUtf8() + '\n', &reason))
            return notKept(QStringLiteral(" (the note %1 cannot be written: %2)").arg(Native(keptNote), reason));
        if (!KeepCopy(folder, target, kept, &reason)) {
            QFile::remove(keptNote);
            return notKept(QStringLiteral(" as %1 (%2)").arg(Native(kept), reason));
        }
        AtStep(Testing::Step::Kept);
    }
    if (!DurableFile::Sync(made.Path(), &reason) || !DurableFile::Replace(made.Path(), target, &reason)) {
        // The copy is no longer needed: the folder's database stays as it is.
        QString copyLeft;
        if (!kept.isEmpty()) {
            if (!QFile::remove(kept))
                copyLeft = QStringLiteral(" A copy of it stays as %1.").arg(Native(kept));
            QFile::remove(keptNote);
        }
        return Refuse(target, QStringLiteral("the new database cannot be put in its place (%1). It stays as it is.%2")
                                  .arg(reason, copyLeft));
    }
    made.Placed();
    AtStep(Testing::Step::Replaced);
    KeepShippedCopy(shippedCopy, shipped);
    if (!DurableFile::WriteAll(recordPath, hash, &reason))
        std::fprintf(stderr, "%s cannot be written (%s): the next build brings zelk.mdb up to date again.\n",
                     qPrintable(Native(recordPath)), qPrintable(reason));

    if (missing || rows->empty) {
        Say(QStringLiteral("%1: made from the shipped database.").arg(Native(target)));
        return 0;
    }
    if (carried.constituents.isEmpty() && carried.sources == 0) {
        Say(QStringLiteral("%1: brought up to date with the shipped data; it held no %2constituent or source that "
                           "a user added.")
                .arg(Native(target), carried.replaced.isEmpty() ? QString() : QStringLiteral("other ")));
    } else {
        Say(QStringLiteral("%1: brought up to date with the shipped data, keeping what users added: %2 "
                           "constituent(s)%3 and %4 source(s).")
                .arg(Native(target))
                .arg(carried.constituents.size())
                .arg(carried.constituents.isEmpty() ? QString()
                                                    : QStringLiteral(" (") + carried.constituents.join(QStringLiteral(", ")) +
                                                          QLatin1Char(')'))
                .arg(carried.sources));
    }
    if (!carried.replaced.isEmpty())
        Say(QStringLiteral("The shipped data now has the CAS number or name of constituents that a user added; the "
                           "shipped ones replace them: %1. The database as it was, with the user's constituents, is "
                           "kept as %2.")
                .arg(carried.replaced.join(QStringLiteral(", ")), Native(kept)));
    QFile::remove(keptNote);
    return 0;
}

} // namespace ProgramDatabaseUpdate
