#pragma once

// What the files of a saved analysis share among themselves; callers use SavedAnalysis.h.
// SavedFileFormat.cpp: the ".zlk" lines; SavedResultLines.cpp: its result lines;
// CompanionTables.cpp, CompanionWrite.cpp, CompanionRead.cpp: the companion database;
// SaveIdentity.cpp: what ties the pair together; SaveRenames.cpp: a save's renames;
// SaveRecovery.cpp: what killed saves left; SavedAnalysis.cpp: the open and the save.

#include "core/SavedAnalysis.h"
#include "core/SqliteSchema.h"
#include "core/StatementDeadline.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QString>
#include <QStringList>

#include <optional>

namespace Analysis::Internal {

// ---------------------------------------------------------------------------------------
// The ".zlk" file (SavedFileFormat.cpp)

constexpr int kHeaderLines = 12;

// The most a ".zlk" may hold: its header and more than 12,000 result lines, some forty
// times what an analysis of every shipped constituent and daughter writes. A save that
// would write more is refused.
constexpr qint64 kMaxSavedFileBytes = 1024 * 1024;

// Why a file that an open rests on could not be read: for now (another program holds it,
// the device or memory failed, the read ran out of time), when opening again later may
// read it, or for good (not a file, too large, damaged), when the open refuses it.
struct ReadFailure {
    enum class Kind { None, ForNow, DamagedText, DamagedCompanion };
    Kind kind = Kind::None;
    QString path;
    QString clause;   // ends in a period

    explicit operator bool() const { return kind != Kind::None; }
    // The path and the reason, as the open tells a failure for now.
    QString Text() const { return QDir::toNativeSeparators(path) + QStringLiteral(": ") + clause; }
};

// Held against damaged, decided here for every file an open reads: a failure that may pass
// by itself (another program holds the file; the device, memory or time ran out; a plain
// file that may not be read now, whose rights may change) is for now; any other, and
// anything at the path that is not a plain file, is the file's for good (damaged).
ReadFailure FailureReading(const QString& path, ReadFailure::Kind damaged, const QString& clause, bool mayPass);
// Whether a database failure may pass by itself: busy, locked, out of memory, an I/O error.
bool MayPass(const QSqlError& error);

// Lines 1 to 12 as a save writes them.
QStringList HeaderLines(const AnalysisState& state);
// The fields of lines 1 to 12 of a ".zlk"'s bytes; none when they are not those of a saved
// analysis.
std::optional<SavedFields> ReadHeader(const QByteArray& bytes);
// The bytes of a ".zlk"; failure: why they could not be read.
std::optional<QByteArray> FileBytes(const QString& path, ReadFailure* failure = nullptr);

// ---------------------------------------------------------------------------------------
// Result lines (SavedResultLines.cpp)

// The result lines a save writes for the constituents of a schema's analysis tables (a companion
// as it is written): those of the run folder's result files, or those carried over for
// constituents without one.
QStringList ResultLines(const QStringList& carriedOver, const QString& schema);
// The result lines among the lines of a saved analysis file: every non-empty line after line 12.
QStringList SavedResultLinesOf(const QStringList& fileLines);

// ---------------------------------------------------------------------------------------
// The companion database (CompanionTables.cpp)

// A save or an open attaches the companion to the analysis database's connection under
// this name, so that SQLite copies each table in one statement instead of the driver
// binding every value.
inline const QString kCompanionSchema = QStringLiteral("zelk_companion");

QString InMain(const QString& table);
QString InCompanion(const QString& table);
QString ColumnList(const QStringList& columns);
// "?,?,…", one mark per value, for a list in a statement; the values go to params in order.
QString Placeholders(const QStringList& values, QVariantList* params);
// Why a statement failed, in the database's own words.
QString FailureText(const QSqlError& error);
// Why a statement on a file failed, as a user reads it after the file's name: what is wrong
// with the file (another program uses it, it is no database, a table's definition is
// damaged...), with the database's own words after it only where they name the part that
// is wrong. A clause that ends with a period.
QString ReasonOf(const QSqlError& error);
// The reason given for a file whose pages are not those of a whole database.
inline const QString kDamagedPages = QStringLiteral("its pages are damaged: it is not a whole database.");
// A reason as the user reads it after a colon: a clause that ends with a period.
QString Clause(const QString& text);
// Why SQLite could not read or write, in the system's words where it has them (a full disk, a
// file larger than the process may write, a failed device): for a failed write SQLite says only
// "disk I/O error" or "database or disk is full". Other texts as they are.
QString WriteReason(const QString& text);

// The companion file attached while this lives. Detaching needs every statement on it
// finished and no transaction open, so those live in narrower scopes.
class AttachedCompanion {
public:
    // readOnly: attached so that SQLite never writes it. An empty path attaches nothing.
    explicit AttachedCompanion(const QString& path, QString* error = nullptr, bool readOnly = false);
    ~AttachedCompanion() { Detach(); }
    AttachedCompanion(const AttachedCompanion&) = delete;
    AttachedCompanion& operator=(const AttachedCompanion&) = delete;

    bool IsAttached() const { return attached_; }
    // Why attaching failed.
    const QSqlError& Failure() const { return failure_; }
    bool Detach(QString* error = nullptr);

private:
    bool attached_ = false;
    QSqlError failure_;
};

struct ColumnDefinition {
    QString name;
    QString type;
    bool required = false;
    bool number = false;   // of number affinity
    bool whole = false;    // a number column of integer affinity: whole numbers only
    bool generated = false;   // computed by SQLite from the row as it is read
};

// The columns of the analysis tables in a schema of the analysis database's connection
// ("main", or the attached companion), by table name in lower case, as SQLite compares
// names; a missing table is not among them. error: why they could not be read.
using TableDefinitions = QHash<QString, QList<ColumnDefinition>>;
TableDefinitions AnalysisTableDefinitions(const QString& schema, bool* ok, QSqlError* error = nullptr);
// A table or view of a schema, as its sqlite_master entry names it.
struct SchemaEntry {
    QString name;
    QString statement;   // the entry's sql
    bool isTable = false;
};
// The columns of these entries' tables and views, as AnalysisTableDefinitions gives them.
TableDefinitions ColumnsOf(const QString& schema, const QList<SchemaEntry>& entries, bool* ok,
                           QSqlError* error = nullptr);

// ---------------------------------------------------------------------------------------
// Writing the companion (CompanionWrite.cpp)

// What a save writes: lines 1 to 12 of the ".zlk", the result lines it carries over, and, when
// it returns the inputs to the last run, the run-change status they return from.
struct SaveContent {
    QStringList header;
    QStringList carriedOver;
    std::optional<int> lastRun;
};
// The ".zlk" that a companion is written with.
struct SavedText {
    QByteArray bytes;
    QStringList resultLines;
};
// Writes the analysis tables into a new companion file, with the inputs of the last run where
// the save returns to them (the analysis database itself is only read), makes the ".zlk" from
// the header and the result lines of the constituents that the companion holds, writes its
// identity into the companion and syncs it. The failure is a sentence that names the companion
// it is written for (named), with the reason.
bool WriteCompanion(const QString& path, const QString& named, const SaveContent& content, SavedText* text,
                    QString* error);

// ---------------------------------------------------------------------------------------
// Reading the companion (CompanionRead.cpp)

// An entry of a companion's schema as sqlite_master holds it.
struct SchemaRow {
    QString type;
    QString name;
    QString table;       // tbl_name: the table it belongs to
    QString statement;   // sql
};

// A companion attached for reading: every statement on the connection stops once the
// read has taken its time.
// It is attached read-only, and not at all when a journal of unfinished changes lies
// beside it (attaching would roll that into it) or its schema is beyond what SQLite may
// parse (SqliteSchema.h), so that reading it changes no byte and ends in time. The read's
// time counts from its start, or from the start of the open it is part of (OpenReadTime),
// and covers the attach, whose parsing of the schema stops with it too.
// Every failure of the read is classified here, with the file it is about and its kind.
class CompanionRead {
public:
    explicit CompanionRead(const QString& path);
    ~CompanionRead();
    CompanionRead(const CompanionRead&) = delete;
    CompanionRead& operator=(const CompanionRead&) = delete;

    // Why the companion cannot be read at all (it cannot be attached, or holds schema
    // objects that no save writes); none when it can. Found once for the read's life.
    ReadFailure Refusal() const;
    // The entries of its schema in the file's order, read once for the read's life; the
    // failure when they cannot be read.
    ReadFailure Schema(QList<SchemaRow>* rows) const;
    // Why its pages are not those of a whole database, by SQLite's own check (a page that
    // two tables claim, one of them read as the other's rows); none when they are.
    ReadFailure StructureFailure() const;
    // Why a statement that reads the companion failed: for now when it may pass by itself
    // (another program holds it, the device, memory or the time ran out), else the
    // companion's for good.
    ReadFailure Failure(const QSqlError& error) const;
    // The companion's for good, for the reason given (a view, a missing table).
    ReadFailure Damaged(const QString& clause) const;
    // Why a statement on the program's own database failed: that file is named, and the
    // analysis may be read once it can be written again.
    ReadFailure ProgramDatabaseFailure(const QString& text) const;

private:
    QString path_;
    StatementDeadline deadline_;
    bool journalBeside_ = false;
    SqliteSchema::Measure schema_;
    QString attachFailure_;
    std::optional<AttachedCompanion> attached_;
    mutable std::optional<ReadFailure> refusal_;
    mutable std::optional<QList<SchemaRow>> schemaRows_;

    ReadFailure FindRefusal() const;
};

// While this lives, every companion read on its thread shares one time, counted from here,
// instead of each taking its own: the reads of one open (its recovery, the identity, the load)
// end within it together. A thread that does part of the open starts its own with what is left
// (WorkDeadline::ForThisThread), so that its work counts on its own clock.
class OpenReadTime {
public:
    // deadline: when the open's reads must have ended (Start() for an open that starts now).
    explicit OpenReadTime(WorkDeadline deadline = Start());
    static WorkDeadline Start();
    ~OpenReadTime();
    OpenReadTime(const OpenReadTime&) = delete;
    OpenReadTime& operator=(const OpenReadTime&) = delete;

    // The deadline of the open under way on this thread; null when none is.
    static const WorkDeadline* Current();

private:
    WorkDeadline deadline_;
    const WorkDeadline* outer_;
};

// The failure of a companion that could not be read within the time of a read or an open.
ReadFailure TooLongToRead(const QString& path);

// Replaces the analysis tables' rows by the companion's (LoadCompanion); the failure when
// it cannot.
ReadFailure LoadCompanionTables(const QString& companion);
// The same from a companion attached for reading.
ReadFailure LoadCompanionTables(const CompanionRead& read);

// Whether the companion's objects of these names are plain tables: a view, a virtual
// table, a trigger or a generated column would run what the file itself says whenever it
// is read. Each is judged by the statement that SQLite makes it from, whatever its entry
// calls it. A name the companion lacks passes. The failure otherwise. definitions: the
// columns of the tables, as the check read them.
ReadFailure PlainTablesFailure(const CompanionRead& read, const QStringList& names,
                               TableDefinitions* definitions = nullptr);

// ---------------------------------------------------------------------------------------
// The save identity (SaveIdentity.cpp)

// What reading a file's save identity found. A file that could not be read has none
// that anything may rely on: failure then says why.
struct IdentityRead {
    // None: a companion from before identities were written. An empty text: an identity
    // table without its value, which matches no file.
    std::optional<QString> identity;
    ReadFailure failure;

    bool Failed() const { return static_cast<bool>(failure); }
};

// The companion's table that holds its identity.
inline const QString kIdentityTable = QStringLiteral("SaveIdentity");

// The identity of a ".zlk"'s bytes, which its companion is written with.
QString IdentityOf(const QByteArray& savedFileBytes);
// Writes the identity into the attached companion.
bool WriteIdentity(const QString& identity, QString* error);
// The identity a companion was saved with. attached: where the companion stays attached for
// the caller's further reads, so that they need not attach it again; none detaches it.
IdentityRead CompanionIdentity(const QString& companion, std::optional<CompanionRead>* attached = nullptr);

// A fingerprint of bytes for SavedVersion, which tells whether a file changed while this
// process holds its version: a fast 64-bit hash (Qt's own, which stays the same within a
// process), as it never leaves the process and guards against no forger.
QString Fingerprint(QByteArrayView bytes, size_t seed = 0);
// The fingerprint of anything at a companion's path that is not a plain file, which is never read.
inline const QString kNotAFile = QStringLiteral("not a file");
// The fingerprint of a companion's bytes (SavedVersion::companion), read within the time of the
// open under way or a time of its own: empty when nothing is there, kNotAFile for anything that
// is not a plain file. None, with the failure, when its bytes cannot be read.
std::optional<QString> CompanionFingerprint(const QString& companion, ReadFailure* failure);
// The other names among a folder's entries whose companion is path's ("site" and "site.ZLK"
// for "site.zlk"), as paths.
QStringList NamesSharingCompanion(const QString& path, const QStringList& folderEntries);
// The files other than path that its companion (the file path's companion name leads to) goes
// with: names sharing it, beside path or beside that file, whose bytes carry its identity, or
// whose save stopped between its renames with the companion its new one (another file than
// path's own, for a folder that ignores letter case). None for no companion, or one that cannot
// tell (damaged, saved before identities). failure: the companion or such a file cannot be read
// now.
QStringList OtherFilesOfCompanion(const QString& path, const QString& companion, ReadFailure* failure);

// ---------------------------------------------------------------------------------------
// A save's files (SaveRenames.cpp, SaveRecovery.cpp)

// Temporary files of a save lie beside its target under the target's name and one of
// these marks, so that those left by a killed save are known for this program's own.
inline const QString kTemporaryMark = QStringLiteral(".zelk-");
inline const QString kNewMark = QStringLiteral("new");
inline const QString kPreviousMark = QStringLiteral("old");

inline QString FolderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

// Whether two names are links to one file.
bool OneFile(const QString& a, const QString& b);
// The journals of unfinished changes that SQLite keeps beside a database ("-journal",
// "-wal" and the log's index "-shm"), those that are there, whatever they are.
QStringList JournalsBeside(const QString& database);
// Moves the journals beside database `from` to lie beside `to` under the same suffixes;
// when one cannot be moved (or one of `to` is in the way) those moved go back, and false
// with the reason.
bool MoveJournals(const QString& from, const QString& to, QString* error = nullptr);

// Whether a file name is one a save gives its temporaries ("site.zlk.zelk-new-…"), whatever
// name it is beside.
bool IsSaveTemporary(const QString& name);
// An analysis's locks are its files' names with this added ("site.zlk.lock", "site.mdb.lock").
inline const QString kLockSuffix = QStringLiteral(".lock");
// Whether a file name is that of a lock ("site.lock" for "site"), in any letter case, as a
// folder that ignores it would take it.
bool IsLockFileName(const QString& name);

// Another name sharing a companion whose ".zlk" is in place, and the identity of its bytes.
struct NameInPlace {
    QString path;
    QString identity;
};
// The other names among a folder's entries that share target's companion and whose ".zlk" is
// there (not target's own file under another name), each with its identity; one that cannot be
// read for good is left out. None, with the failure, when one cannot be read for now.
QList<NameInPlace> OtherNamesInPlace(const QString& target, const QStringList& folderEntries, ReadFailure* failure);
// The same of the given names, paths that share a companion with target.
QList<NameInPlace> NamesInPlace(const QString& target, const QStringList& names, ReadFailure* failure);

// The names of a folder's entries, as the leftovers of saves are looked for among them.
QStringList FolderEntries(const QString& folder);
// The temporary files of one kind (kNewMark, kPreviousMark, or either when empty) that saves
// left beside a saved file, among its folder's entries: only names of the form a save makes,
// "<name>.zelk-<kind>-" and six letters or digits, never a journal beside one.
QStringList TemporariesBeside(const QString& finalPath, const QStringList& folderEntries,
                              const QString& kind = QString());

// Why a save at target may not write, known before anything is written: its folder takes no
// new file, or a file there that this user may not write (whoever made it read-only meant to
// keep it). Empty when nothing refuses it.
QString SaveRefusal(const QString& target, const QString& companion);
// Writes the ".zlk" and the companion so that they replace a previous save only together,
// under the analysis's lock once what killed saves left there is tidied (a pair that could not
// be read then keeps it; this save replaces it). The journals of unfinished changes beside the
// companion it replaces go with that companion. A save that returns the inputs to the last run
// writes them so into its files, and into the analysis database in a transaction that commits
// only once both files are in place: until then, whatever fails, the inputs stay as typed.
// Saved: the version's identity and companion fingerprints and the result lines are this save's.
SaveResult WriteSave(const QString& target, const QString& companion, const SaveContent& content);
// Brings the pair at target back to one complete save and removes what killed saves left
// beside it; see SaveRecovery.cpp.
ReadFailure TidyBeforeUse(const QString& target, const QString& companion);

} // namespace Analysis::Internal
