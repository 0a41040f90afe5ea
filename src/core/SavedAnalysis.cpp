#include "core/SavedAnalysis.h"

#include "core/AnalysisState.h"
#include "core/Database.h"
#include "core/Display.h"
#include "core/DurableFile.h"
#include "core/ProgramFolder.h"
#include "core/RunInputs.h"
#include "core/StatementDeadline.h"
#include "core/TextFile.h"
#include "core/VASKRun.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <numeric>

namespace Analysis {

namespace {

const QString kFileIdentifier = QStringLiteral("ZELK Project File");
constexpr int kHeaderLines = 12;
constexpr int kResultNameWidth = 40;

// The save identity: a table of the program's own beside the 18 analysis tables,
// holding the hash of the ".zlk" bytes written with it, so that Open knows a pair
// that was not saved together.
const QString kIdentityTable = QStringLiteral("SaveIdentity");
const QString kIdentityColumn = QStringLiteral("ProjectFileHash");

// Temporary files of a save lie beside its target under the target's name and one of
// these marks, so that those left by a killed save are known for this program's own.
const QString kTemporaryMark = QStringLiteral(".zelk-");
const QString kNewMark = QStringLiteral("new");
const QString kPreviousMark = QStringLiteral("old");

const QStringList kWmuCodes = {QStringLiteral("LF"), QStringLiteral("SI"), QStringLiteral("WP"),
                               QStringLiteral("LAU")};
const QStringList kSoilTypeNames = {QString(), QStringLiteral("SANDY LOAM"), QStringLiteral("SILT LOAM"),
                                    QStringLiteral("SILTY CLAY LOAM"), QStringLiteral("UNKNOWN SOIL TYPE")};

// ---------------------------------------------------------------------------------------
// Paths

bool SameFile(const QString& a, const QString& b)
{
    const QFileInfo first(a), second(b);
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return QDir::cleanPath(first.absoluteFilePath()) == QDir::cleanPath(second.absoluteFilePath());
}

// A saved analysis must never lay its files over the program's own database.
bool TouchesAnalysisDatabase(const QString& path, const QString& companion)
{
    const QString database = Db::Connection().databaseName();
    return !database.isEmpty() && (SameFile(path, database) || SameFile(companion, database));
}

// ---------------------------------------------------------------------------------------
// Lines 1 to 12

QString NumberLine(double value)
{
    QString digits = QString::number(std::fabs(value), 'g', 15).toUpper();
    if (digits.startsWith(QLatin1String("0.")))
        digits.remove(0, 1);
    return (value < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + digits + QLatin1Char(' ');
}

QString IntegerLine(int value)
{
    return NumberLine(value);
}

// A text line keeps its text; a line break inside it would shift every later line.
QString TextLine(const QString& text)
{
    QString line = text;
    line.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    return line;
}

QStringList HeaderLines(const AnalysisState& state)
{
    QStringList lines;
    // The index is the user's choice; the code written is the one that belongs to it.
    const bool typeChosen = state.wmuTypeIndex >= 0 && state.wmuTypeIndex < kWmuCodes.size();
    lines << kFileIdentifier << IntegerLine(state.wmuTypeIndex)
          << TextLine(typeChosen ? kWmuCodes.at(state.wmuTypeIndex) : state.wmuTypeCode);
    if (state.surfaceWaterDistanceChoice == -1)
        lines << QStringLiteral("False") << NumberLine(state.surfaceWaterDistance);
    else
        lines << QStringLiteral("True") << IntegerLine(state.surfaceWaterDistanceChoice);
    lines << IntegerLine(state.aquiferIndex) << IntegerLine(state.soilType) << TextLine(state.soilTypeName)
          << IntegerLine(state.climateCenterId) << TextLine(state.climateCenterName)
          << IntegerLine(state.wasteConductivity) << IntegerLine(state.infiltrationMode);
    return lines;
}

// A whole-number line, read leniently and rounded half to even; nothing when the
// value lies outside [low, high].
std::optional<int> IntegerField(const QString& line, int low, int high)
{
    const int64_t value = zelk::Display::RoundHalfEven(zelk::Display::ReadNumber(line));
    if (value < low || value > high)
        return std::nullopt;
    return static_cast<int>(value);
}

// The bytes of lines 1 to 12 (all of them when the file has fewer): an open reads no
// result line.
QByteArray HeaderBytes(const QByteArray& bytes)
{
    qsizetype end = -1;
    for (int line = 0; line < kHeaderLines; ++line) {
        end = bytes.indexOf('\n', end + 1);
        if (end < 0)
            return bytes;
    }
    return bytes.left(end + 1);
}

std::optional<SavedFields> ParseHeader(const QStringList& lines)
{
    if (lines.size() < kHeaderLines)
        return std::nullopt;
    SavedFields fields;

    const auto wmuIndex = IntegerField(lines.at(1), -1, 3);
    if (!wmuIndex)
        return std::nullopt;
    fields.wmuTypeIndex = *wmuIndex;
    // The index is the user's choice and gives the code: a file saved between a choice and
    // the Next that also set the code holds an empty or earlier code.
    if (fields.wmuTypeIndex >= 0) {
        fields.wmuTypeCode = kWmuCodes.at(fields.wmuTypeIndex);
    } else {
        // A new analysis without a WMU type keeps whatever code the analysis before it had.
        fields.wmuTypeCode = lines.at(2);
        if (!fields.wmuTypeCode.isEmpty() && !kWmuCodes.contains(fields.wmuTypeCode))
            return std::nullopt;
    }

    fields.distanceTyped = lines.at(3) == QLatin1String("False");
    if (fields.distanceTyped) {
        fields.surfaceWaterDistance = zelk::Display::ReadNumber(lines.at(4));
    } else {
        // After "True" only a listed distance is saved; -1 would keep the previous analysis's distance.
        const auto choice = IntegerField(lines.at(4), 0, 2);
        if (!choice)
            return std::nullopt;
        fields.surfaceWaterDistanceChoice = *choice;
    }

    const auto aquifer = IntegerField(lines.at(5), -1, 12);
    const auto soil = IntegerField(lines.at(6), 1, 4);
    const auto climate = IntegerField(lines.at(8), 0, std::numeric_limits<int16_t>::max());
    const auto waste = IntegerField(lines.at(10), 0, 3);
    const auto infiltration = IntegerField(lines.at(11), 0, 1);
    if (!aquifer || !soil || !climate || !waste || !infiltration || !kSoilTypeNames.contains(lines.at(7)))
        return std::nullopt;
    fields.aquiferIndex = *aquifer;
    fields.soilType = *soil;
    fields.soilTypeName = lines.at(7);
    fields.climateCenterId = *climate;
    fields.climateCenterName = lines.at(9);
    fields.wasteConductivity = *waste;
    fields.infiltrationMode = *infiltration;
    return fields;
}

// ---------------------------------------------------------------------------------------
// Result lines

enum class ResultKind { Parent, Daughter };

// A result file (or saved line) belongs to a constituent when its name is the CAS
// digits and "_"; a parent's name goes on with the WMU code, a daughter's with the
// parent's CAS digits.
bool BelongsTo(const QString& name, const QString& casDigits, ResultKind kind)
{
    const QString prefix = casDigits + QLatin1Char('_');
    if (!name.startsWith(prefix))
        return false;
    const QChar next = name.size() > prefix.size() ? name.at(prefix.size()).toUpper() : QChar();
    const bool parentName = next == QLatin1Char('L') || next == QLatin1Char('S') || next == QLatin1Char('W');
    return parentName == (kind == ResultKind::Parent);
}

struct ResultSource {
    QString casDigits;
    bool hasExposureDuration = false;
};

// The constituents of one table in table order, each CAS once.
QList<ResultSource> ResultSources(const QString& table)
{
    QList<ResultSource> sources;
    QSet<QString> seen;
    const QList<QSqlRecord> rows = Db::Rows(
        QStringLiteral("SELECT [CAS], [Exposure_Duration] FROM %1 ORDER BY rowid").arg(Db::Quoted(table)));
    for (const QSqlRecord& row : rows) {
        if (row.isNull(0))
            continue;
        const QString digits = QString::number(row.value(0).toLongLong());
        if (seen.contains(digits))
            continue;
        seen.insert(digits);
        sources.append({digits, !row.isNull(1)});
    }
    return sources;
}

// A result file whose earlier result a run voided, and no later run replaced.
bool IsVoidedResult(const QString& name)
{
    const auto& voided = AnalysisState::Get().voidedResults;
    const auto it = voided.find(name.toUpper());
    return it != voided.end() && !it.value();
}

QStringList ResultLines(const QStringList& carriedOver)
{
    // A voided result's saved line is older than the run that voided it.
    const auto& voided = AnalysisState::Get().voidedResults;
    const QString runFolder = ProgramFolder::RunFolder();
    QStringList resultFiles =
        QDir(runFolder).entryList({QStringLiteral("*.sat")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    resultFiles.removeIf([](const QString& name) { return name.size() > kResultNameWidth; });

    QHash<QString, QStringList> filesByCas;
    for (const QString& name : std::as_const(resultFiles))
        filesByCas[name.section(QLatin1Char('_'), 0, 0)].append(name);

    QStringList lines;
    auto addLines = [&](const QString& table, ResultKind kind) {
        for (const ResultSource& source : ResultSources(table)) {
            bool fromFiles = false;
            for (const QString& name : filesByCas.value(source.casDigits)) {
                if (!BelongsTo(name, source.casDigits, kind) || IsVoidedResult(name))
                    continue;
                fromFiles = true;
                // One read of the file serves all its results; a file that cannot be
                // read gives -999 for each of them.
                const VASKRun::SatResults read = VASKRun::ReadSatResults(runFolder + QLatin1Char('/') + name);
                QList<double> values = {read.For(QStringLiteral("MCL")), read.For(QStringLiteral("Cancer")),
                                        read.For(QStringLiteral("NonCancer"))};
                if (source.hasExposureDuration)
                    values.append(read.For(QStringLiteral("User")));
                lines.append(FormatSavedResultLine(name, values));
            }
            if (fromFiles)
                continue;
            for (const QString& line : carriedOver)
                if (BelongsTo(line, source.casDigits, kind) &&
                    !voided.contains(line.left(kResultNameWidth).trimmed().toUpper()))
                    lines.append(line);
        }
    };
    addLines(QStringLiteral("LocChems"), ResultKind::Parent);
    addLines(QStringLiteral("LocDChems"), ResultKind::Daughter);
    return lines;
}

// ---------------------------------------------------------------------------------------
// Returning the run inputs to the last run

void CopyByPosition(const QString& from, const QString& to)
{
    const QStringList target = Db::Columns(Db::Connection(), to);
    const QList<QSqlRecord> rows =
        Db::Rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(Db::Quoted(from)));
    if (rows.isEmpty())
        return;
    const int count = std::min<int>(static_cast<int>(target.size()), rows.first().count());
    QStringList names, marks;
    for (int i = 0; i < count; ++i) {
        names << Db::Quoted(target.at(i));
        marks << QStringLiteral("?");
    }
    QSqlQuery insert;
    const QString sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(Db::Quoted(to), names.join(','), marks.join(','));
    if (!Db::Prepare(insert, Db::Connection(), sql))
        return;
    for (const QSqlRecord& row : rows) {
        QVariantList values;
        for (int i = 0; i < count; ++i)
            values.append(row.value(i));
        if (!Db::ExecPrepared(insert, values))
            return;
    }
}

// Replaces the one row of a site table by the snapshot's first row; a snapshot
// without its row leaves the live row alone.
void RestoreSingleRow(const QString& snapshot, const QString& live, const QStringList& columns)
{
    QStringList names;
    for (const QString& column : columns)
        names << Db::Quoted(column);
    const QList<QSqlRecord> rows = Db::Rows(
        QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid LIMIT 1").arg(names.join(','), Db::Quoted(snapshot)));
    if (rows.isEmpty())
        return;
    Db::Exec(QStringLiteral("DELETE FROM %1").arg(Db::Quoted(live)));
    QVariantList values;
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i) {
        values << rows.first().value(i);
        marks << QStringLiteral("?");
    }
    Db::Exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(Db::Quoted(live), names.join(','), marks.join(',')),
             values);
}

// ---------------------------------------------------------------------------------------
// The companion database

// A save or an open attaches the companion to the analysis database's connection under
// this name, so that SQLite copies each table in one statement instead of the driver
// binding every value.
const QString kCompanionSchema = QStringLiteral("zelk_companion");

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

// Whether a failure may pass by itself: another connection holds the file, or memory or
// the device failed. A damaged file fails alike every time.
bool IsForNow(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    return ok && (code == SQLITE_BUSY || code == SQLITE_LOCKED || code == SQLITE_NOMEM || code == SQLITE_IOERR);
}

// The companion file attached while this lives. Detaching needs every statement on it
// finished and no transaction open, so those live in narrower scopes.
class AttachedCompanion {
public:
    explicit AttachedCompanion(const QString& path, QString* error = nullptr)
    {
        const QSqlQuery attach =
            Db::Run(QStringLiteral("ATTACH DATABASE ? AS %1").arg(Db::Quoted(kCompanionSchema)), {path});
        attached_ = attach.isActive();
        if (!attached_) {
            failure_ = attach.lastError();
            if (error)
                *error = FailureText(failure_);
        }
    }
    ~AttachedCompanion() { Detach(); }
    AttachedCompanion(const AttachedCompanion&) = delete;
    AttachedCompanion& operator=(const AttachedCompanion&) = delete;

    bool IsAttached() const { return attached_; }
    // Why attaching failed.
    const QSqlError& Failure() const { return failure_; }
    bool Detach(QString* error = nullptr)
    {
        if (attached_ && Db::Exec(QStringLiteral("DETACH DATABASE %1").arg(Db::Quoted(kCompanionSchema)), {}, error))
            attached_ = false;
        return !attached_;
    }

private:
    bool attached_ = false;
    QSqlError failure_;
};

// What reading one companion may take: its save identity, its checks and the copy of its
// rows end within this time, and its tables hold no more rows than this in all.
std::chrono::milliseconds& CompanionReadTime()
{
    static std::chrono::milliseconds time = std::chrono::seconds(10);
    return time;
}
constexpr qint64 kCompanionMaxRows = 100000;

// A companion attached for reading: every statement on the connection stops once the
// read has taken its time.
class CompanionRead {
public:
    explicit CompanionRead(const QString& path)
        : attached_(path, &attachFailure_), deadline_(Db::Connection(), CompanionReadTime())
    {
    }
    ~CompanionRead()
    {
        // Detaching must not be interrupted: the schema name would stay taken.
        deadline_.Remove();
    }
    CompanionRead(const CompanionRead&) = delete;
    CompanionRead& operator=(const CompanionRead&) = delete;

    // Why the companion cannot be read at all; empty when it can.
    QString Refusal() const
    {
        if (!attached_.IsAttached()) {
            forNow_ = IsForNow(attached_.Failure());
            return Clause(attachFailure_);
        }
        if (!deadline_.IsSet()) {
            forNow_ = true;
            return QStringLiteral("it cannot be read under a time limit.");
        }
        return QString();
    }
    // Why a statement on it failed.
    QString Failure(const QSqlError& error) const
    {
        // A slow device may read it in time later.
        forNow_ = deadline_.Expired() || IsForNow(error);
        if (deadline_.Expired())
            return QStringLiteral("it takes longer than %1 s to read.")
                .arg(QString::number(std::chrono::duration<double>(CompanionReadTime()).count()));
        return Clause(FailureText(error));
    }
    // Whether the reading failure that Refusal or Failure gave last may pass by itself;
    // any other reason (a view, a missing table) is the file's for good.
    bool LastFailureIsForNow() const { return forNow_; }

private:
    mutable bool forNow_ = false;
    QString attachFailure_;
    AttachedCompanion attached_;
    StatementDeadline deadline_;
};

// Whether the companion's objects of these names are plain tables: a view, a virtual
// table or a trigger would run what the file itself says whenever it is read. Each is
// judged by the statement that SQLite makes it from, whatever its entry calls it. A name
// the companion lacks passes. False with the reason otherwise.
bool ArePlainTables(const CompanionRead& read, const QStringList& names, QString* reason)
{
    QStringList marks;
    QVariantList params;
    for (const QString& name : names) {
        marks << QStringLiteral("?");
        params << name;
    }
    const QString list = marks.join(',');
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

struct ColumnDefinition {
    QString name;
    QString type;
    bool required = false;
    bool number = false;   // IsNumberType(type)
    bool whole = false;    // a number column of integer affinity: whole numbers only
};

// A table's columns as the database defines them; empty when the table is missing.
// schema: "main", or the name of an attached database.
QList<ColumnDefinition> TableDefinition(const QString& schema, const QString& table, QSqlError* error)
{
    QSqlQuery query(Db::Connection());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT [name], [type], [notnull] FROM pragma_table_info(?, ?) ORDER BY [cid]"));
    query.addBindValue(table);
    query.addBindValue(schema);
    QList<ColumnDefinition> columns;
    if (!query.exec()) {
        *error = query.lastError();
        return columns;
    }
    while (query.next()) {
        const QString type = query.value(1).toString();
        columns.append({query.value(0).toString(), type, query.value(2).toInt() != 0, IsNumberType(type),
                        type.contains(QLatin1String("INT"), Qt::CaseInsensitive)});
    }
    if (query.lastError().isValid())
        *error = query.lastError();
    return columns;
}

// The columns of the analysis tables in a schema of the analysis database's connection
// ("main", or the attached companion), by table name in lower case, as SQLite compares
// names; a missing table is not among them. error: why they could not be read.
using TableDefinitions = QHash<QString, QList<ColumnDefinition>>;
TableDefinitions AnalysisTableDefinitions(const QString& schema, bool* ok, QSqlError* error = nullptr)
{
    // A table's columns follow from the statement that created it, as SQLite keeps it,
    // and SQLite reads them with a statement of its own per table: each statement's
    // columns are read once. (A view's follow from the tables it reads, too.)
    static QHash<QString, QList<ColumnDefinition>> columnsByStatement;
    constexpr qsizetype kStatementsKept = 256;
    const QString table = QStringLiteral("table");
    QSqlError failure;

    QStringList marks;
    QVariantList params = {table, QStringLiteral("view")};
    for (const QString& name : AnalysisTables()) {
        marks << QStringLiteral("?");
        params << name;
    }
    QSqlQuery query = Db::Run(QStringLiteral("SELECT [name], [sql], [type] FROM %1.sqlite_master WHERE [type] IN (?, ?) "
                                             "AND [name] COLLATE NOCASE IN (%2)")
                                  .arg(Db::Quoted(schema), marks.join(',')),
                              params);
    struct Entry {
        QString name, statement;
        bool isTable = false;
    };
    QList<Entry> entries;
    while (query.next())
        entries.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString() == table});
    *ok = query.isActive() && !query.lastError().isValid();
    if (!*ok && error)
        *error = query.lastError();
    TableDefinitions tables;
    for (const Entry& entry : std::as_const(entries)) {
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

bool WriteIdentity(const QString& identity, QString* error)
{
    return Db::Exec(QStringLiteral("CREATE TABLE %1 (%2 TEXT NOT NULL)")
                        .arg(InCompanion(kIdentityTable), Db::Quoted(kIdentityColumn)),
                    {}, error) &&
           Db::Exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)")
                        .arg(InCompanion(kIdentityTable), Db::Quoted(kIdentityColumn)),
                    {identity}, error);
}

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
        written = companion.Detach(written ? error : nullptr) && written;
    }
    // Synced before it takes the companion's place, so that a power loss cannot leave
    // an empty file there.
    return written && DurableFile::Sync(path, error);
}

QString IdentityOf(const QByteArray& savedFileBytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(savedFileBytes, QCryptographicHash::Sha256).toHex());
}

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

// What reading a file's save identity found. A file that could not be read has none
// that anything may rely on: failure then says why.
struct IdentityRead {
    // None: a companion from before identities were written. An empty text: an identity
    // table without its value, which matches no file.
    std::optional<QString> identity;
    ReadFailure failure;

    bool Failed() const { return static_cast<bool>(failure); }
};

// The identity a companion was saved with.
IdentityRead CompanionIdentity(const QString& companion)
{
    const auto failed = [&companion](const QString& clause, bool forNow) {
        return IdentityRead{std::nullopt,
                            {forNow ? ReadFailure::Kind::ForNow : ReadFailure::Kind::DamagedCompanion, companion, clause}};
    };
    // Attaching a path that names no file would make one.
    if (!QFileInfo(companion).isFile())
        return failed(QStringLiteral("it is not a file."), false);
    const CompanionRead read(companion);
    if (const QString refusal = read.Refusal(); !refusal.isEmpty())
        return failed(refusal, read.LastFailureIsForNow());
    QString reason;
    if (!ArePlainTables(read, {kIdentityTable}, &reason))
        return failed(reason, read.LastFailureIsForNow());
    QSqlQuery table = Db::Run(QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE [type] = ? AND [name] = ? COLLATE NOCASE")
                                  .arg(Db::Quoted(kCompanionSchema)),
                              {QStringLiteral("table"), kIdentityTable});
    if (!table.next()) {
        if (!table.isActive() || table.lastError().isValid()) {
            const QString failure = read.Failure(table.lastError());
            return failed(failure, read.LastFailureIsForNow());
        }
        return {};
    }
    QSqlQuery value =
        Db::Run(QStringLiteral("SELECT %1 FROM %2 LIMIT 1").arg(Db::Quoted(kIdentityColumn), InCompanion(kIdentityTable)));
    if (value.next())
        return {value.value(0).toString(), {}};
    if (!value.isActive() || value.lastError().isValid()) {
        const QString failure = read.Failure(value.lastError());
        return failed(failure, read.LastFailureIsForNow());
    }
    return {QString(), {}};
}

// The most a ".zlk" may hold: its header and more than 12,000 result lines, some forty
// times what an analysis of every shipped constituent and daughter writes. A save that
// would write more is refused.
constexpr qint64 kMaxSavedFileBytes = 1024 * 1024;

// The bytes of a ".zlk"; failure: why they could not be read.
std::optional<QByteArray> FileBytes(const QString& path, ReadFailure* failure = nullptr)
{
    QString error;
    std::optional<QByteArray> bytes = TextFile::ReadBytes(path, kMaxSavedFileBytes, &error);
    if (!bytes && failure) {
        // A plain file within the bound that cannot be opened is held, or its rights may change.
        const QFileInfo info(path);
        const bool forNow = info.isFile() && info.size() <= kMaxSavedFileBytes;
        *failure = {forNow ? ReadFailure::Kind::ForNow : ReadFailure::Kind::DamagedText, path, error};
    }
    return bytes;
}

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
    if (!copied) {
        *reason = read.Failure(insert.lastError());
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
        if (!Db::Exec(QStringLiteral("DELETE FROM %1").arg(InMain(table)), {}, &error)) {
            *reason = read.Failure(QSqlError(QString(), error));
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

// ---------------------------------------------------------------------------------------
// Writing both files so that they replace the previous save only together

std::function<void(Testing::SaveStep)>& SaveStepHook()
{
    static std::function<void(Testing::SaveStep)> hook;
    return hook;
}

void ReachSaveStep(Testing::SaveStep step)
{
    if (SaveStepHook())
        SaveStepHook()(step);
}

QString FolderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

// The temporary files of one kind ("new", "old", or any kind when empty) that saves left
// beside a saved file, among the names of its folder's entries.
QStringList TemporariesBeside(const QString& finalPath, const QStringList& folderEntries,
                              const QString& kind = QString())
{
    const QFileInfo info(finalPath);
    const QString prefix = info.fileName() + kTemporaryMark + kind;
    QStringList paths;
    for (const QString& name : folderEntries)
        if (name.startsWith(prefix) && name.size() > prefix.size())
            paths << info.absoluteDir().filePath(name);
    return paths;
}

// Temporary files beside the target, removed unless moved into place.
class TemporaryFiles {
public:
    ~TemporaryFiles()
    {
        for (const QString& path : std::as_const(paths_))
            QFile::remove(path);
    }
    QString Beside(const QString& finalPath, const QString& kind)
    {
        QTemporaryFile file(finalPath + kTemporaryMark + kind + QStringLiteral("-XXXXXX"));
        file.setAutoRemove(false);
        if (!file.open())
            return QString();
        paths_.append(file.fileName());
        // The saved file keeps the permissions of the one it replaces; a new one gets
        // the usual ones rather than a temporary file's owner-only access.
        const QFileInfo previous(finalPath);
        file.setPermissions(previous.exists() ? previous.permissions()
                                              : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                                    QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
        return file.fileName();
    }
    void Forget(const QString& path) { paths_.removeAll(path); }

private:
    QStringList paths_;
};

// Keeps the previous companion under a second name until the new save is in place.
bool KeepCopy(const QString& from, const QString& to)
{
    const std::filesystem::path source(QFile::encodeName(from).toStdString());
    const std::filesystem::path target(QFile::encodeName(to).toStdString());
    std::error_code error;
    std::filesystem::remove(target, error);
    std::filesystem::create_hard_link(source, target, error);
    if (!error)
        return true;
    error.clear();
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, error);
    return !error && DurableFile::Sync(to);
}

// A save killed between its two renames leaves one half of the new pair in place beside
// the other half of the previous one (or beside nothing, for a first save), and both
// halves of each pair still there under temporary names. Completes the new pair when its
// other half is whole, else puts the previous companion back; a pair that belongs
// together is left alone. Every identity that the choice rests on is read before
// anything moves: when one cannot be read, nothing is changed and the failure is
// returned. None when the pair is complete or nothing could complete it.
ReadFailure RecoverInterruptedSave(const QString& target, const QString& companion, const QStringList& folderEntries)
{
    const auto replace = [](const QString& from, const QString& to) {
        if (DurableFile::Replace(from, to))
            return ReadFailure();
        return ReadFailure{ReadFailure::Kind::ForNow, to,
                           QStringLiteral("it cannot be replaced by %1.").arg(QDir::toNativeSeparators(from))};
    };
    const bool hasText = QFileInfo::exists(target);
    const bool hasCompanion = QFileInfo::exists(companion);
    ReadFailure failure;
    std::optional<QString> textIdentity;
    if (hasText) {
        const std::optional<QByteArray> bytes = FileBytes(target, &failure);
        if (!bytes)
            return failure;
        textIdentity = IdentityOf(*bytes);
    }
    IdentityRead companionIdentity;
    if (hasCompanion) {
        companionIdentity = CompanionIdentity(companion);
        if (companionIdentity.Failed())
            return companionIdentity.failure;
        // A companion from before identities goes with any file.
        if (hasText && (!companionIdentity.identity || *companionIdentity.identity == *textIdentity))
            return {};
        // The new companion is in place: its ".zlk" follows.
        for (const QString& text : TemporariesBeside(target, folderEntries, kNewMark)) {
            const std::optional<QByteArray> newBytes = FileBytes(text, &failure);
            if (!newBytes)
                return failure;
            if (companionIdentity.identity && IdentityOf(*newBytes) == *companionIdentity.identity)
                return replace(text, target);
        }
    }
    if (!hasText)
        return {};
    // A first save's ".zlk" is in place: its companion follows. Otherwise the previous
    // companion goes back beside the previous ".zlk".
    const QString kind = hasCompanion ? kPreviousMark : kNewMark;
    for (const QString& other : TemporariesBeside(companion, folderEntries, kind)) {
        const IdentityRead read = CompanionIdentity(other);
        if (read.Failed())
            return read.failure;
        if (read.identity == textIdentity || (hasCompanion && !read.identity))
            return replace(other, companion);
    }
    return {};
}

// Brings the pair at target back to one complete save and removes what killed saves left
// beside it. Without such files there is nothing to bring back. When an identity that
// this rests on cannot be read, nothing is changed and the failure is returned.
ReadFailure TidyBeforeUse(const QString& target, const QString& companion)
{
    // The companion lies in the target's folder.
    const QStringList entries =
        QDir(FolderOf(target)).entryList(QDir::Files | QDir::Hidden | QDir::System);
    const QStringList leftBehind = TemporariesBeside(target, entries) + TemporariesBeside(companion, entries);
    if (leftBehind.isEmpty())
        return {};
    if (ReadFailure failure = RecoverInterruptedSave(target, companion, entries))
        return failure;
    bool removed = false;
    for (const QString& path : leftBehind)
        removed = QFile::remove(path) || removed;
    if (removed)
        DurableFile::SyncFolder(FolderOf(target));
    return {};
}

SaveResult SaveFailed(const QString& reason, bool previousUnchanged = true)
{
    return {false, reason, previousUnchanged};
}

// Both new files are written and synced under temporary names first; the companion then
// takes its place, then the ".zlk", and the previous companion is kept until the new
// ".zlk" is in place. A first save (no ".zlk" there yet) puts its ".zlk" first, so that a
// kill between the renames leaves a ".zlk" that can be opened rather than a companion
// that cannot. Either way the next open or save completes or undoes a save killed
// between them (RecoverInterruptedSave), and a failed rename that cannot be undone keeps
// the files that can.
SaveResult WriteSave(const QString& target, const QString& companion, const QStringList& lines)
{
    const QByteArray bytes = TextFile::Encode(lines);
    if (bytes.size() > kMaxSavedFileBytes)
        return SaveFailed(QStringLiteral("Its result lines would make the file larger than %1 MiB, more than an open reads.")
                              .arg(kMaxSavedFileBytes / (1024 * 1024)));
    // A pair that cannot be read now keeps what killed saves left; this save replaces it.
    TidyBeforeUse(target, companion);
    TemporaryFiles temporary;
    const QString textFile = temporary.Beside(target, kNewMark);
    const QString databaseFile = temporary.Beside(companion, kNewMark);
    if (textFile.isEmpty() || databaseFile.isEmpty())
        return SaveFailed(QStringLiteral("The folder cannot be written."));
    QString error;
    if (!DurableFile::WriteAll(textFile, bytes, &error) || !WriteCompanion(databaseFile, IdentityOf(bytes), &error))
        return SaveFailed(error);

    const QString companionRefused = QStringLiteral("The database file %1 cannot be replaced.").arg(companion);
    const QString textRefused = QStringLiteral("The file %1 cannot be replaced.").arg(target);
    const bool hadText = QFileInfo::exists(target);
    const bool hadCompanion = QFileInfo::exists(companion);
    QString previousCompanion;
    if (hadCompanion) {
        previousCompanion = temporary.Beside(companion, kPreviousMark);
        if (previousCompanion.isEmpty() || !KeepCopy(companion, previousCompanion))
            return SaveFailed(companionRefused);
    }
    DurableFile::SyncFolder(FolderOf(target));
    ReachSaveStep(Testing::SaveStep::BeforeRenames);
    // Puts the previous companion back; when it cannot, it is kept beside.
    const auto restorePrevious = [&] {
        if (!hadCompanion)
            return true;
        if (DurableFile::Replace(previousCompanion, companion)) {
            temporary.Forget(previousCompanion);
            return true;
        }
        temporary.Forget(previousCompanion);
        return false;
    };

    if (!hadText) {
        // A companion without its ".zlk" goes first (it is kept until the save is done).
        if (hadCompanion) {
            if (!QFile::remove(companion))
                return SaveFailed(companionRefused);
            DurableFile::SyncFolder(FolderOf(target));
        }
        if (!DurableFile::Replace(textFile, target)) {
            const bool restored = restorePrevious();
            return SaveFailed(textRefused, restored);
        }
        temporary.Forget(textFile);
        ReachSaveStep(Testing::SaveStep::BetweenRenames);
        if (!DurableFile::Replace(databaseFile, companion)) {
            if (!QFile::remove(target)) {
                // The new companion stays beside its ".zlk", for the next open to put in place.
                temporary.Forget(databaseFile);
                if (hadCompanion)
                    temporary.Forget(previousCompanion);
                return SaveFailed(companionRefused, false);
            }
            DurableFile::SyncFolder(FolderOf(target));
            const bool restored = restorePrevious();
            return SaveFailed(companionRefused, restored);
        }
        temporary.Forget(databaseFile);
    } else {
        if (!DurableFile::Replace(databaseFile, companion))
            return SaveFailed(companionRefused);
        temporary.Forget(databaseFile);
        ReachSaveStep(Testing::SaveStep::BetweenRenames);
        if (!DurableFile::Replace(textFile, target)) {
            if (hadCompanion ? restorePrevious() : QFile::remove(companion))
                return SaveFailed(textRefused);
            // Neither the new pair nor the previous one is whole: the new ".zlk" stays beside
            // its companion (and the previous companion beside its ".zlk"), for the next
            // open or save to complete one of them.
            temporary.Forget(textFile);
            return SaveFailed(textRefused, false);
        }
        temporary.Forget(textFile);
    }
    ReachSaveStep(Testing::SaveStep::AfterRenames);
    return {};
}

} // namespace

// ---------------------------------------------------------------------------------------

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

QString CompanionPath(const QString& path)
{
    const qsizetype folderEnd = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1;
    const QString name = path.mid(folderEnd);
    const qsizetype period = name.lastIndexOf(QLatin1Char('.'));
    QString stem = period < 0 ? name : name.left(period);
    if (period >= 0 && name.mid(period).compare(QLatin1String(".mdb"), Qt::CaseInsensitive) == 0)
        stem = name;
    return path.left(folderEnd) + stem + QStringLiteral(".mdb");
}

QString FormatResultValue(double value)
{
    return QString::number(value, 'E', 4);
}

QString FormatSavedResultLine(const QString& resultFileName, const QList<double>& values)
{
    QString line = resultFileName.leftJustified(kResultNameWidth, QLatin1Char(' '));
    for (int i = 0; i < values.size(); ++i) {
        line += FormatResultValue(values.at(i));
        if (i < 3)
            line += QStringLiteral("   ");
    }
    return line;
}

std::optional<QList<double>> SavedResultValues(const QString& line)
{
    // By the line's fixed layout: a negative value is one column wider and moves the fields
    // after it, so each field begins three blanks after the one before ends.
    static const QRegularExpression layout(QStringLiteral(
        "\\A.{40}(-?\\d\\.\\d{4}E[+-]\\d{2,3})   (-?\\d\\.\\d{4}E[+-]\\d{2,3})   (-?\\d\\.\\d{4}E[+-]\\d{2,3})"
        "(?:   (-?\\d\\.\\d{4}E[+-]\\d{2,3})?)? *\\z"));
    const QRegularExpressionMatch match = layout.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    QList<double> values;
    for (int field = 1; field <= match.lastCapturedIndex(); ++field) {
        const double value = match.capturedView(field).toDouble();
        if (!std::isfinite(value))
            return std::nullopt;
        values.append(value);
    }
    return values;
}

QStringList ReadSavedResultLines(const QString& path, bool* ok, QString* error)
{
    bool read = false;
    const QStringList lines = TextFile::ReadLines(path, kMaxSavedFileBytes, &read, error);
    if (ok)
        *ok = read;
    QStringList results;
    if (!read)
        return results;
    for (qsizetype i = kHeaderLines; i < lines.size(); ++i)
        if (!lines.at(i).isEmpty())
            results.append(lines.at(i));
    return results;
}

// ---------------------------------------------------------------------------------------
// Opening

namespace {

// The open stops at a file it cannot read: one it may read later is left to a later
// open, a damaged one is refused with the reason.
SavedFile Refused(SavedFile file, const ReadFailure& failure)
{
    switch (failure.kind) {
    case ReadFailure::Kind::None:
        break;
    case ReadFailure::Kind::ForNow:
        file.problem = OpenProblem::CannotReadNow;
        file.reason = failure.Text();
        break;
    case ReadFailure::Kind::DamagedText:
        file.problem = OpenProblem::FileUnreadable;
        file.unreadable = failure.path;
        file.reason = failure.clause;
        break;
    case ReadFailure::Kind::DamagedCompanion:
        file.problem = OpenProblem::CompanionUnreadable;
        file.unreadable = failure.path;
        file.reason = failure.clause;
        break;
    }
    return file;
}

} // namespace

SavedFile ReadSavedFile(const QString& path)
{
    SavedFile file;
    file.companion = CompanionPath(path);
    if (TouchesAnalysisDatabase(path, file.companion)) {
        file.problem = OpenProblem::UnrecognizedFormat;
        return file;
    }
    // Before the companion is looked for: a first save killed between its renames gets
    // its companion here.
    if (const ReadFailure failure = TidyBeforeUse(path, file.companion))
        return Refused(std::move(file), failure);
    if (!QFileInfo(file.companion).isFile()) {
        file.problem = OpenProblem::CompanionMissing;
        return file;
    }

    ReadFailure failure;
    const std::optional<QByteArray> bytes = FileBytes(path, &failure);
    if (!bytes) {
        file.problem = OpenProblem::FileUnreadable;
        file.unreadable = path;
        file.reason = failure.clause;
        return file;
    }
    const QStringList lines = TextFile::Decode(HeaderBytes(*bytes));
    const std::optional<SavedFields> fields =
        !lines.isEmpty() && lines.first() == kFileIdentifier ? ParseHeader(lines) : std::nullopt;
    if (!fields) {
        file.problem = OpenProblem::UnrecognizedFormat;
        return file;
    }
    const IdentityRead identity = CompanionIdentity(file.companion);
    if (identity.Failed())
        return Refused(std::move(file), identity.failure);
    // A companion without an identity (an earlier save) goes with any file.
    if (identity.identity && *identity.identity != IdentityOf(*bytes)) {
        file.problem = OpenProblem::CompanionMismatch;
        return file;
    }
    file.fields = *fields;
    return file;
}

bool LoadCompanion(const QString& companion, QString* reason)
{
    QString why;
    const bool loaded = [&] {
        // Attaching a path that names no file would make one.
        if (!QFileInfo(companion).isFile()) {
            why = QStringLiteral("it is not a file.");
            return false;
        }
        const CompanionRead read(companion);
        return LoadTablesFromCompanion(read, &why);
    }();
    if (reason)
        *reason = why;
    return loaded;
}

void ApplySavedFields(const SavedFields& fields, AnalysisState& state)
{
    state.voidedResults.clear();
    state.wmuTypeIndex = fields.wmuTypeIndex;
    state.wmuTypeCode = fields.wmuTypeCode;
    if (fields.distanceTyped) {
        state.surfaceWaterDistance = fields.surfaceWaterDistance;
        state.surfaceWaterDistanceChoice = -1;
    } else {
        state.surfaceWaterDistanceChoice = fields.surfaceWaterDistanceChoice;
    }
    state.aquiferIndex = fields.aquiferIndex;
    state.soilType = fields.soilType;
    state.soilTypeName = fields.soilTypeName;
    state.climateCenterId = fields.climateCenterId;
    state.climateCenterName = fields.climateCenterName;
    state.wasteConductivity = fields.wasteConductivity;
    state.infiltrationMode = fields.infiltrationMode;
}

// ---------------------------------------------------------------------------------------
// Saving

SaveResult CheckSaveTarget(const QString& path)
{
    if (TouchesAnalysisDatabase(path, CompanionPath(path)))
        return {false, QStringLiteral("It would replace the program's own database.")};
    return {};
}

std::optional<QStringList> CarriedOverResults(const QString& openFile, QString* reason)
{
    if (openFile.isEmpty() || openFile.compare(QLatin1String("Untitled.zlk"), Qt::CaseInsensitive) == 0 ||
        !QFileInfo::exists(openFile))
        return QStringList();
    bool ok = false;
    QString error;
    const QStringList lines = ReadSavedResultLines(openFile, &ok, &error);
    if (!ok) {
        if (reason)
            *reason = QStringLiteral("The results saved in %1 cannot be read: %2").arg(openFile, error);
        return std::nullopt;
    }
    return lines;
}

SaveResult ReturnInputsToLastRun(int status)
{
    // Every statement below goes through Db, so any that fails keeps the commit from happening.
    Db::Transaction transaction;
    if (status == ConstituentsRemoved || status == RemovedAndChanged) {
        for (const int cas : std::as_const(AnalysisState::Get().removedConstituents)) {
            if (cas == 0)
                continue;
            const QVariantList key = {cas};
            Db::Exec(QStringLiteral("DELETE FROM [Snapshot of LocChems] WHERE [CAS] = ?"), key);
            Db::Exec(QStringLiteral("DELETE FROM [Snapshot of Parent Results] WHERE [CAS] = ?"), key);
            Db::Exec(QStringLiteral("DELETE FROM [Snapshot of LocDChems] WHERE [Parent_CAS] = ?"), key);
            Db::Exec(QStringLiteral("DELETE FROM [Snapshot of Daughter Results] WHERE [Parent_CAS] = ?"), key);
        }
    }

    for (const QSqlRecord& row :
         Db::Rows(QStringLiteral("SELECT [ID], [WMU_Type], [ent_value], [Justification] "
                                 "FROM [Snapshot of Location Parameters] ORDER BY rowid")))
        Db::Exec(QStringLiteral("UPDATE [LocationParameters] SET [ent_value] = ?, [Justification] = ? "
                                "WHERE [ID] = ? AND [WMU_Type] = ?"),
                 {row.value(2), row.value(3), row.value(0), row.value(1)});

    RestoreSingleRow(QStringLiteral("Snapshot of Infiltration Controls"), QStringLiteral("Infiltration Controls"),
                     {QStringLiteral("Soil_Type"), QStringLiteral("Soil_Type_Text"), QStringLiteral("Climate_Center"),
                      QStringLiteral("Climate_Center_Text"), QStringLiteral("Waste_Conductivity"),
                      QStringLiteral("Waste_Cond_Text"), QStringLiteral("Aquifer_Selection"),
                      QStringLiteral("Aquifer_Description")});

    for (const QSqlRecord& row :
         Db::Rows(QStringLiteral("SELECT [ID], [ent_value], [Justification] "
                                 "FROM [Snapshot of Subsurface Parameters] ORDER BY rowid")))
        Db::Exec(QStringLiteral("UPDATE [Subsurface Parameters] SET [ent_value] = ?, [Justification] = ? "
                                "WHERE [ID] = ?"),
                 {row.value(1), row.value(2), row.value(0)});

    RestoreSingleRow(QStringLiteral("Snapshot of Site Specific Infiltration"), QStringLiteral("SiteSpecific"),
                     {QStringLiteral("Caption"), QStringLiteral("Default"), QStringLiteral("Value"),
                      QStringLiteral("Justification"), QStringLiteral("ParameterID")});

    Db::Exec(QStringLiteral("DELETE FROM [LocChems]"));
    CopyByPosition(QStringLiteral("Snapshot of LocChems"), QStringLiteral("LocChems"));
    Db::Exec(QStringLiteral("DELETE FROM [LocDChems]"));
    CopyByPosition(QStringLiteral("Snapshot of LocDChems"), QStringLiteral("LocDChems"));
    if (transaction.Commit())
        return {};
    return {false, QStringLiteral("The inputs of the last run could not be restored: ") + transaction.Error()};
}

SaveResult WriteSavedAnalysis(const QString& path, const AnalysisState& state, const QStringList& carriedOver)
{
    // Constituents that could not be read would leave their result lines out of the file.
    const Db::FailureWatch reading;
    const QStringList lines = HeaderLines(state) + ResultLines(carriedOver);
    if (reading.Failed())
        return {false, QStringLiteral("The results of the runs could not be listed: ") + reading.Error()};
    return WriteSave(path, CompanionPath(path), lines);
}

namespace Testing {

void SetSaveStepHook(std::function<void(SaveStep)> hook)
{
    SaveStepHook() = std::move(hook);
}

void SetCompanionReadTime(std::chrono::milliseconds time)
{
    CompanionReadTime() = time;
}

} // namespace Testing

} // namespace Analysis
