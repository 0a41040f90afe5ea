/*
 * Copies the live site and constituent input tables into their snapshot tables, copies them back,
 * and compares the two to say what changed since the last snapshot. Snapshot and return share the
 * same copy steps: parameter values matched by key, one-row tables by their first row, and
 * constituent tables column by column in position. Each direction runs in one transaction, and a
 * failure names its table. The comparison reads the connection's tables and fills AnalysisState's
 * lists of removed, changed and added constituents. ReturnInputsToLastRun then uses the removed
 * list, with the status it is given, to delete those parents from the snapshots.
 */
#include "core/RunInputs.h"

#include "core/AnalysisState.h"
#include "core/Database.h"
#include "core/SavedAnalysisInternal.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <optional>

namespace Analysis {

namespace {

// Each live table is paired with its snapshot table, and the copy steps below use them in pairs in
// both directions.
const QString kLocationParameters = QStringLiteral("LocationParameters");
const QString kSnapLocationParameters = QStringLiteral("Snapshot of Location Parameters");
const QString kInfiltrationControls = QStringLiteral("Infiltration Controls");
const QString kSnapInfiltrationControls = QStringLiteral("Snapshot of Infiltration Controls");
const QString kSubsurface = QStringLiteral("Subsurface Parameters");
const QString kSnapSubsurface = QStringLiteral("Snapshot of Subsurface Parameters");
const QString kSiteSpecific = QStringLiteral("SiteSpecific");
const QString kSnapSiteSpecific = QStringLiteral("Snapshot of Site Specific Infiltration");
const QString kLocChems = QStringLiteral("LocChems");
const QString kSnapLocChems = QStringLiteral("Snapshot of LocChems");
const QString kLocDChems = QStringLiteral("LocDChems");
const QString kSnapLocDChems = QStringLiteral("Snapshot of LocDChems");

// Copied by name from the first live infiltration row. The snapshot also gets WMU_Type, taken from
// AnalysisState, but that column is not in this list and so is not copied back.
const QStringList kInfiltrationColumns = {
    QStringLiteral("Soil_Type"),          QStringLiteral("Soil_Type_Text"),
    QStringLiteral("Climate_Center"),     QStringLiteral("Climate_Center_Text"),
    QStringLiteral("Waste_Conductivity"), QStringLiteral("Waste_Cond_Text"),
    QStringLiteral("Aquifer_Selection"),  QStringLiteral("Aquifer_Description")};
const QStringList kSiteSpecificColumns = {QStringLiteral("Caption"), QStringLiteral("Default"),
                                          QStringLiteral("Value"), QStringLiteral("Justification"),
                                          QStringLiteral("ParameterID")};

// The connection's own schema; ReturnInputsToLastRun may be given an attached companion's schema
// instead.
const QString kMain = QStringLiteral("main");

// A table of a schema of the analysis database's connection: its own, or a companion attached
// to it as a save writes one.
QString In(const QString& schema, const QString& table)
{
    // Schema and table are quoted separately, so names with blanks such as "Snapshot of LocChems"
    // work.
    return Db::Quoted(schema) + QLatin1Char('.') + Db::Quoted(table);
}

Db::RowSet TableRows(const QString& table, const QString& schema = kMain)
{
    // Rowid order keeps rows in their stored order for positional copies, and makes the
    // comparisons keep the first stored row of a duplicate key.
    return Db::Rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(In(schema, table)));
}

std::optional<QSqlRecord> FirstRow(const QString& table)
{
    // The table is named without a schema, so SQLite's usual lookup applies (temp, then main, then
    // attached schemas).
    const QList<QSqlRecord> rows =
        Db::Rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid LIMIT 1").arg(Db::Quoted(table)));
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QVariant Field(const QSqlRecord& row, const QString& column)
{
    // A column the row lacks gives an invalid QVariant, which IsNullValue treats as Null.
    const int index = row.indexOf(column);
    return index < 0 ? QVariant() : row.value(index);
}

bool IsNullValue(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

bool IsNumber(const QVariant& value)
{
    // Only these numeric types compare as numbers, so a text "1" against an Int 1 is a difference.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// Numbers compare by value, so Int 3 and Double 3.0 are equal; anything else compares by its text.
bool ValuesDiffer(const QVariant& a, const QVariant& b)
{
    const bool numberA = IsNumber(a);
    if (numberA != IsNumber(b))
        return true;
    if (numberA)
        return a.toDouble() != b.toDouble();
    return a.toString() != b.toString();
}

// Null or absent on either side is no difference, so a cleared field or a missing column never
// marks a change.
bool PlainDiffers(const QVariant& snapshot, const QVariant& live)
{
    if (IsNullValue(snapshot) || IsNullValue(live))
        return false;
    return ValuesDiffer(snapshot, live);
}

// Here a value appearing or disappearing counts: Null against 5 differs, while Null against Null
// does not.
bool NullAwareDiffers(const QVariant& snapshot, const QVariant& live)
{
    const bool snapshotNull = IsNullValue(snapshot);
    const bool liveNull = IsNullValue(live);
    if (snapshotNull || liveNull)
        return snapshotNull != liveNull;
    return ValuesDiffer(snapshot, live);
}

// Row keys; a row whose key column is Null has no key and is never matched.
std::optional<qint64> WholeKey(const QSqlRecord& row, const QString& column)
{
    // toLongLong gives 0 for a text that is no number, so such a row gets the key 0 rather than
    // none.
    const QVariant value = Field(row, column);
    if (IsNullValue(value))
        return std::nullopt;
    return value.toLongLong();
}

std::optional<QString> ParameterKey(const QSqlRecord& row)
{
    // ID 12 with WMU_Type "lf" gives the key "12|LF".
    const auto id = WholeKey(row, QStringLiteral("ID"));
    const QVariant type = Field(row, QStringLiteral("WMU_Type"));
    if (!id || IsNullValue(type))
        return std::nullopt;
    // WMU codes are matched without regard to letter case, as the database does.
    return QString::number(*id) + QLatin1Char('|') + type.toString().toUpper();
}

std::optional<QString> DaughterKey(const QSqlRecord& row)
{
    const auto cas = WholeKey(row, QStringLiteral("CAS"));
    const auto parent = WholeKey(row, QStringLiteral("Parent_CAS"));
    if (!cas || !parent)
        return std::nullopt;
    // CAS 5 with Parent_CAS 7 gives "5|7"; a daughter without both has no key.
    return QString::number(*cas) + QLatin1Char('|') + QString::number(*parent);
}

bool ConstituentDiffers(const QSqlRecord& snapshot, const QSqlRecord& live)
{
    // Leachateconc differs only when both sides hold a value. Kd, Decay_Coeff and
    // Exposure_Duration also differ when a value is set or cleared.
    const QString leachate = QStringLiteral("Leachateconc");
    if (PlainDiffers(Field(snapshot, leachate), Field(live, leachate)))
        return true;
    for (const QString& column : {QStringLiteral("Kd"), QStringLiteral("Decay_Coeff"),
                                  QStringLiteral("Exposure_Duration")})
        if (NullAwareDiffers(Field(snapshot, column), Field(live, column)))
            return true;
    return false;
}

// The failure of a copy step, naming the table that could not be read or written, with the
// system's reason where the database gives one.
bool CopyFailed(QString* error, const QString& table, const QString& reason)
{
    // Writes "table: reason" and returns false, so a step can return its result directly.
    if (error)
        *error = QStringLiteral("%1: %2").arg(table, Internal::Clause(Internal::WriteReason(reason)));
    return false;
}

// Inserts one row through a prepared statement; a row that the database passed over
// without an error (a conflict clause or a trigger may) is a failure too.
bool InsertRow(QSqlQuery& insert, const QVariantList& values, const QString& table, QString* error)
{
    QString reason;
    if (!Db::ExecPrepared(insert, values, &reason))
        return CopyFailed(error, table, reason);
    if (insert.numRowsAffected() != 1)
        return CopyFailed(error, table, QStringLiteral("the database did not write a row."));
    return true;
}

bool PrepareInsert(QSqlQuery& insert, const QString& schema, const QString& table, const QStringList& columns,
                   QString* error)
{
    // One mark per column, so the values must be bound in the same order as columns.
    QStringList names, marks;
    for (const QString& column : columns) {
        names.append(Db::Quoted(column));
        marks.append(QStringLiteral("?"));
    }
    QString reason;
    if (Db::Prepare(insert, Db::Connection(),
                    QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(In(schema, table), names.join(','), marks.join(',')),
                    &reason))
        return true;
    return CopyFailed(error, table, reason);
}

bool EmptyTable(const QString& schema, const QString& table, QString* error)
{
    QString reason;
    // CopyFailed runs only when the delete fails, and then makes the result false.
    return Db::Exec(QStringLiteral("DELETE FROM %1").arg(In(schema, table)), {}, &reason) ||
           CopyFailed(error, table, reason);
}

// Replaces every row of one table by those of another, column by column in their order.
bool ReplaceRowsByPosition(const QString& schema, const QString& from, const QString& to, QString* error)
{
    // The target is emptied before the source is read, so a later failure leaves it empty. The
    // caller then does not commit.
    if (!EmptyTable(schema, to, error))
        return false;
    const Db::RowSet rows = TableRows(from, schema);
    if (rows.Failed())
        return CopyFailed(error, from, rows.Error());
    // An empty source leaves the target empty without looking up its columns.
    if (rows.isEmpty())
        return true;
    QStringList target;
    for (const QSqlRecord& column :
         Db::Rows(QStringLiteral("SELECT [name] FROM pragma_table_info(?, ?) ORDER BY [cid]"), {to, schema}))
        target << column.value(0).toString();
    if (target.isEmpty())
        return CopyFailed(error, to, QStringLiteral("its columns cannot be read."));
    // Only the leading columns both sides have are copied: 5 source columns into a 7-column target
    // fill the first 5. The rest are left to their defaults. Columns are matched by position, not
    // name.
    const int count = std::min<int>(static_cast<int>(target.size()), rows.first().count());
    QSqlQuery insert;
    if (!PrepareInsert(insert, schema, to, target.mid(0, count), error))
        return false;
    for (const QSqlRecord& row : rows) {
        QVariantList values;
        // Values are taken by index, in the same order as the target's column names.
        for (int i = 0; i < count; ++i)
            values.append(row.value(i));
        if (!InsertRow(insert, values, to, error))
            return false;
    }
    return true;
}

// The one-row site tables, live and snapshot, with the columns the snapshot keeps.
struct OneRowTable {
    QString live, snapshot;
    QStringList columns;
};
// The live and snapshot table of each one-row site table, with the columns copied between them.
const OneRowTable kInfiltration = {kInfiltrationControls, kSnapInfiltrationControls, kInfiltrationColumns};
const OneRowTable kSiteSpecificInfiltration = {kSiteSpecific, kSnapSiteSpecific, kSiteSpecificColumns};

// Replaces the rows of `to` by the first row of `from` (with one further column and its
// value, where given); a `from` without rows leaves `to` empty.
bool ReplaceByFirstRow(const QString& schema, const QString& from, const QString& to, const QStringList& columns,
                       QString* error, const QString& extraColumn = QString(), const QVariant& extraValue = QVariant())
{
    if (!EmptyTable(schema, to, error))
        return false;
    const Db::RowSet rows =
        Db::Rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid LIMIT 1").arg(In(schema, from)));
    if (rows.Failed())
        return CopyFailed(error, from, rows.Error());
    if (rows.isEmpty())
        return true;
    // Columns are taken by name from the first row, so the two tables' column orders need not
    // match.
    QStringList names = columns;
    QVariantList values;
    for (const QString& column : columns)
        values.append(Field(rows.first(), column));
    // The extra column and its value both go last, keeping names and values aligned.
    if (!extraColumn.isEmpty()) {
        names.append(extraColumn);
        values.append(extraValue);
    }
    QSqlQuery insert;
    // InsertRow runs only once the statement is prepared.
    return PrepareInsert(insert, schema, to, names, error) && InsertRow(insert, values, to, error);
}

// The parameter tables keep their rows: the value and justification of each row of `from`
// go to the row of `to` with the same key; a row without one is passed over.
bool CopyParameterValues(const QString& schema, const QString& from, const QString& to, const QStringList& keys,
                         QString* error)
{
    // One "= ?" test per key, joined with AND. Bound values are ent_value, Justification, then the
    // keys in the order given.
    QStringList matches;
    for (const QString& key : keys)
        matches.append(Db::Quoted(key) + QStringLiteral(" = ?"));
    QSqlQuery update;
    QString reason;
    if (!Db::Prepare(update, Db::Connection(),
                     QStringLiteral("UPDATE %1 SET [ent_value] = ?, [Justification] = ? WHERE %2")
                         .arg(In(schema, to), matches.join(QStringLiteral(" AND "))),
                     &reason))
        return CopyFailed(error, to, reason);
    const Db::RowSet rows = TableRows(from, schema);
    if (rows.Failed())
        return CopyFailed(error, from, rows.Error());
    // A row whose key matches no target row updates nothing and is no failure, and a Null key
    // matches nothing under "=". Rows are never added or removed here.
    for (const QSqlRecord& row : rows) {
        QVariantList values = {Field(row, QStringLiteral("ent_value")), Field(row, QStringLiteral("Justification"))};
        for (const QString& key : keys)
            values.append(Field(row, key));
        if (!Db::ExecPrepared(update, values, &reason))
            return CopyFailed(error, to, reason);
    }
    return true;
}

const QStringList kParameterKeys = {QStringLiteral("ID"), QStringLiteral("WMU_Type")};
const QStringList kSubsurfaceKeys = {QStringLiteral("ID")};

// A list of zeros that the comparison fills from its start; the 0 left in unused slots is skipped
// when removed parents are forgotten.
QList<int> ZeroSlots(qsizetype count)
{
    return QList<int>(count, 0);
}

} // namespace

// Runs the six copy steps in a fixed order; && stops at the first failure, whose message stays in
// failure. The infiltration snapshot is given AnalysisState's current wmuTypeIndex as WMU_Type.
// The error is the commit's when every copy succeeded, otherwise the failed step's message.
bool SnapshotRunInputs(QString* error)
{
    // One transaction, so that a failure never leaves a half-copied snapshot behind; any
    // statement that fails on the way, a read among them, keeps it from being committed.
    Db::Transaction transaction;
    QString failure;
    const bool copied =
        CopyParameterValues(kMain, kLocationParameters, kSnapLocationParameters, kParameterKeys, &failure) &&
        ReplaceByFirstRow(kMain, kInfiltration.live, kInfiltration.snapshot, kInfiltration.columns, &failure,
                          QStringLiteral("WMU_Type"), AnalysisState::Get().wmuTypeIndex) &&
        CopyParameterValues(kMain, kSubsurface, kSnapSubsurface, kSubsurfaceKeys, &failure) &&
        ReplaceByFirstRow(kMain, kSiteSpecificInfiltration.live, kSiteSpecificInfiltration.snapshot,
                          kSiteSpecificInfiltration.columns, &failure) &&
        ReplaceRowsByPosition(kMain, kLocChems, kSnapLocChems, &failure) &&
        ReplaceRowsByPosition(kMain, kLocDChems, kSnapLocDChems, &failure);
    if (copied && transaction.Commit())
        return true;
    if (error)
        *error = copied ? transaction.Error() : failure;
    return false;
}

// Copies the snapshots back to the live tables of schema. When status says constituents were
// removed, their rows are first deleted from the snapshots, using AnalysisState's
// removedConstituents as the comparison left it.
bool ReturnInputsToLastRun(int status, const QString& schema, QString* error)
{
    Db::Transaction transaction;
    QString failure;
    // A removed parent leaves the snapshot, with its results and daughter products; a companion
    // holds no results' snapshot.
    QList<std::pair<QString, QString>> forgotten = {{kSnapLocChems, QStringLiteral("CAS")},
                                                    {kSnapLocDChems, QStringLiteral("Parent_CAS")}};
    if (schema == kMain)
        forgotten += {{QStringLiteral("Snapshot of Parent Results"), QStringLiteral("CAS")},
                      {QStringLiteral("Snapshot of Daughter Results"), QStringLiteral("Parent_CAS")}};
    // Deletes that CAS from each table in turn and stops at the first failure. Daughter tables
    // match Parent_CAS, so a removed parent's daughters go too.
    const auto forgetRemoved = [&](int cas) {
        for (const auto& [table, column] : std::as_const(forgotten)) {
            QString reason;
            if (!Db::Exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(In(schema, table), Db::Quoted(column)),
                          {cas}, &reason))
                return CopyFailed(&failure, table, reason);
        }
        return true;
    };
    bool returned = true;
    // A cas of 0 is an unused slot. Once a delete fails, returned stays false and the remaining
    // ones are skipped.
    if (status == ConstituentsRemoved || status == RemovedAndChanged)
        for (const int cas : std::as_const(AnalysisState::Get().removedConstituents))
            if (returned && cas != 0)
                returned = forgetRemoved(cas);
    // A one-row table whose snapshot has no row keeps its live row.
    const auto restoreOneRow = [&](const OneRowTable& table) {
        // The count is read from the given schema, as the snapshot may be a companion's.
        const Db::Value count = Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(In(schema, table.snapshot)));
        if (count.Failed())
            return CopyFailed(&failure, table.snapshot, count.Error());
        // With a snapshot row, the live table is emptied and given that row's listed columns;
        // WMU_Type is not among them and is not restored.
        return count.toLongLong() == 0 ||
               ReplaceByFirstRow(schema, table.snapshot, table.live, table.columns, &failure);
    };
    // The same steps as SnapshotRunInputs in reverse direction; this runs only if every removed
    // parent was forgotten.
    returned = returned &&
               CopyParameterValues(schema, kSnapLocationParameters, kLocationParameters, kParameterKeys, &failure) &&
               restoreOneRow(kInfiltration) &&
               CopyParameterValues(schema, kSnapSubsurface, kSubsurface, kSubsurfaceKeys, &failure) &&
               restoreOneRow(kSiteSpecificInfiltration) &&
               ReplaceRowsByPosition(schema, kSnapLocChems, kLocChems, &failure) &&
               ReplaceRowsByPosition(schema, kSnapLocDChems, kLocDChems, &failure);
    if (returned && transaction.Commit())
        return true;
    // A failed commit's reason is shaped into a clause here; a step's failure already is one.
    if (error)
        *error = returned ? Internal::Clause(Internal::WriteReason(transaction.Error())) : failure;
    return false;
}

namespace {

// Returns at the first site difference, in which case AnalysisState's constituent lists are left
// untouched. Otherwise it rebuilds those lists and returns a constituent status.
int CompareWithSnapshot()
{
    const QList<QSqlRecord> snapshotParents = TableRows(kSnapLocChems);
    // No snapshot parents is taken as NeverRun, before any other table is read.
    if (snapshotParents.isEmpty())
        return NeverRun;

    AnalysisState& state = AnalysisState::Get();

    // Site inputs: the first difference decides.
    const std::optional<QSqlRecord> snapshotInfiltration = FirstRow(kSnapInfiltrationControls);
    // Compares the WMU_Type stored at the snapshot with the current index; with no snapshot row
    // this check is skipped.
    if (snapshotInfiltration &&
        PlainDiffers(Field(*snapshotInfiltration, QStringLiteral("WMU_Type")), state.wmuTypeIndex))
        return SiteChanged;

    // Only the first stored live row of each key is kept; rows without a key are left out.
    QHash<QString, QSqlRecord> liveParameters;
    for (const QSqlRecord& row : TableRows(kLocationParameters))
        if (const auto key = ParameterKey(row); key && !liveParameters.contains(*key))
            liveParameters.insert(*key, row);
    // A parameter on one side only is no change. Only ent_value is compared, and Null on either
    // side counts as equal.
    for (const QSqlRecord& snapshot : TableRows(kSnapLocationParameters)) {
        const auto key = ParameterKey(snapshot);
        if (!key || !liveParameters.contains(*key))
            continue;
        if (PlainDiffers(Field(snapshot, QStringLiteral("ent_value")),
                         Field(liveParameters.value(*key), QStringLiteral("ent_value"))))
            return SiteChanged;
    }

    const std::optional<QSqlRecord> liveInfiltration = FirstRow(kInfiltrationControls);
    if (snapshotInfiltration && liveInfiltration) {
        // Only the four code columns are compared, not their texts.
        for (const QString& column : {QStringLiteral("Soil_Type"), QStringLiteral("Climate_Center"),
                                      QStringLiteral("Waste_Conductivity"), QStringLiteral("Aquifer_Selection")})
            if (PlainDiffers(Field(*snapshotInfiltration, column), Field(*liveInfiltration, column)))
                return SiteChanged;
    }

    QHash<qint64, QSqlRecord> liveSubsurface;
    for (const QSqlRecord& row : TableRows(kSubsurface))
        if (const auto id = WholeKey(row, QStringLiteral("ID")); id && !liveSubsurface.contains(*id))
            liveSubsurface.insert(*id, row);
    for (const QSqlRecord& snapshot : TableRows(kSnapSubsurface)) {
        const auto id = WholeKey(snapshot, QStringLiteral("ID"));
        if (!id || !liveSubsurface.contains(*id))
            continue;
        // Unlike the location parameters, a subsurface value that is set or cleared counts as a
        // change.
        if (NullAwareDiffers(Field(snapshot, QStringLiteral("ent_value")),
                             Field(liveSubsurface.value(*id), QStringLiteral("ent_value"))))
            return SiteChanged;
    }

    const std::optional<QSqlRecord> snapshotSite = FirstRow(kSnapSiteSpecific);
    const std::optional<QSqlRecord> liveSite = FirstRow(kSiteSpecific);
    // Only the Value of the first row on each side is compared.
    if (snapshotSite && liveSite &&
        PlainDiffers(Field(*snapshotSite, QStringLiteral("Value")), Field(*liveSite, QStringLiteral("Value"))))
        return SiteChanged;

    // Parent constituents.
    const QList<QSqlRecord> liveParents = TableRows(kLocChems);
    QHash<qint64, QSqlRecord> liveByCas;
    for (const QSqlRecord& row : liveParents)
        if (const auto cas = WholeKey(row, QStringLiteral("CAS")); cas && !liveByCas.contains(*cas))
            liveByCas.insert(*cas, row);

    bool removed = false, changed = false, added = false;
    // One removed slot per snapshot parent, so removedCount cannot outrun its list. The changed
    // list has one slot per live parent, and the size check below stops at its end.
    state.removedConstituents = ZeroSlots(snapshotParents.size());
    state.changedConstituents = ZeroSlots(liveParents.size());
    int removedCount = 0, changedCount = 0;
    QSet<qint64> snapshotCas;
    for (const QSqlRecord& snapshot : snapshotParents) {
        const auto cas = WholeKey(snapshot, QStringLiteral("CAS"));
        if (!cas)
            continue;
        snapshotCas.insert(*cas);
        const auto live = liveByCas.constFind(*cas);
        if (live == liveByCas.constEnd()) {
            // A snapshot CAS with no live row is a removed parent.
            state.removedConstituents[removedCount++] = static_cast<int>(*cas);
            removed = true;
        } else if (ConstituentDiffers(snapshot, *live) && changedCount < state.changedConstituents.size()) {
            state.changedConstituents[changedCount++] = static_cast<int>(*cas);
            changed = true;
        }
    }

    // Daughter products: a snapshot row whose live row is gone is passed over.
    const QList<QSqlRecord> liveDaughters = TableRows(kLocDChems);
    QHash<QString, QSqlRecord> liveDaughterByKey;
    for (const QSqlRecord& row : liveDaughters)
        if (const auto key = DaughterKey(row); key && !liveDaughterByKey.contains(*key))
            liveDaughterByKey.insert(*key, row);
    // One (0, 0) pair per live daughter; pairs are filled from the start.
    state.changedDaughters = QList<QPair<int, int>>(liveDaughters.size(), qMakePair(0, 0));
    int daughterCount = 0;
    for (const QSqlRecord& snapshot : TableRows(kSnapLocDChems)) {
        const auto key = DaughterKey(snapshot);
        if (!key)
            continue;
        const auto live = liveDaughterByKey.constFind(*key);
        // Daughters missing on either side set no flag; only a changed one with a live match
        // counts.
        if (live == liveDaughterByKey.constEnd() || !ConstituentDiffers(snapshot, *live))
            continue;
        // changed is set even when the list is full, so a change past the last slot still counts
        // though it is not listed.
        if (daughterCount < state.changedDaughters.size())
            state.changedDaughters[daughterCount++] =
                qMakePair(static_cast<int>(*WholeKey(snapshot, QStringLiteral("CAS"))),
                          static_cast<int>(*WholeKey(snapshot, QStringLiteral("Parent_CAS"))));
        changed = true;
    }

    // A live CAS the snapshot lacks is added. A live row without a CAS is skipped, and a repeated
    // live CAS is listed once per row.
    state.addedConstituents = ZeroSlots(liveParents.size());
    int addedCount = 0;
    for (const QSqlRecord& row : liveParents) {
        const auto cas = WholeKey(row, QStringLiteral("CAS"));
        if (!cas || snapshotCas.contains(*cas))
            continue;
        state.addedConstituents[addedCount++] = static_cast<int>(*cas);
        added = true;
    }

    // Additions count as changes: one parent dropped and one added gives RemovedAndChanged, while
    // only a drop gives ConstituentsRemoved.
    if (added || changed)
        return removed ? RemovedAndChanged : ConstituentsChanged;
    return removed ? ConstituentsRemoved : NothingChanged;
}

} // namespace

int GetRunChangeStatus()
{
    // The watch covers every read of the comparison, each table included.
    Db::FailureWatch watch;
    const int status = CompareWithSnapshot();
    // Inputs that could not be read are not known to be unchanged: every run is redone.
    return watch.Failed() ? SiteChanged : status;
}

} // namespace Analysis
