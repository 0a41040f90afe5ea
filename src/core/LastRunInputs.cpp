// Returning the run inputs to the snapshot of the last run, which a save may do first.
#include "core/SavedAnalysis.h"

#include "core/AnalysisState.h"
#include "core/Database.h"
#include "core/RunInputs.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace Analysis {

namespace {

// Copies every snapshot row into the target, pairing columns by position, not by name: with 12
// target columns and 10 in the snapshot, only the first 10 are named in the insert. An empty
// snapshot prepares nothing, and the first failed insert ends the copy.
void CopyByPosition(const QString& from, const QString& to)
{
    // The target's column names come from the live table, in its own order.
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
    // The table is emptied before the insert, so it ends holding just the snapshot's row.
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

} // namespace

// Restores the live inputs from the snapshot tables within one transaction: parameters are updated
// in place, single-row site tables are replaced, and constituent tables are emptied and refilled.
// The status decides only whether removed constituents are first dropped from the snapshots.
SaveResult ReturnInputsToLastRun(int status)
{
    // Every statement below goes through Db, so any that fails keeps the commit from happening.
    Db::Transaction transaction;
    // Removed constituents are deleted from the four snapshot tables before the copy below, so
    // refilling LocChems and LocDChems does not bring them back; daughter rows match on their
    // parent's CAS, and a CAS of 0 is passed over.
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

    // Location parameters are updated in place by ID and WMU_Type: a live row without a snapshot
    // row keeps its values, and a snapshot row that matches nothing changes nothing.
    for (const QSqlRecord& row :
         Db::Rows(QStringLiteral("SELECT [ID], [WMU_Type], [ent_value], [Justification] "
                                 "FROM [Snapshot of Location Parameters] ORDER BY rowid")))
        Db::Exec(QStringLiteral("UPDATE [LocationParameters] SET [ent_value] = ?, [Justification] = ? "
                                "WHERE [ID] = ? AND [WMU_Type] = ?"),
                 {row.value(2), row.value(3), row.value(0), row.value(1)});

    // The infiltration controls row is restored through these eight named columns only.
    RestoreSingleRow(QStringLiteral("Snapshot of Infiltration Controls"), QStringLiteral("Infiltration Controls"),
                     {QStringLiteral("Soil_Type"), QStringLiteral("Soil_Type_Text"), QStringLiteral("Climate_Center"),
                      QStringLiteral("Climate_Center_Text"), QStringLiteral("Waste_Conductivity"),
                      QStringLiteral("Waste_Cond_Text"), QStringLiteral("Aquifer_Selection"),
                      QStringLiteral("Aquifer_Description")});

    // Subsurface parameters match on ID alone.
    for (const QSqlRecord& row :
         Db::Rows(QStringLiteral("SELECT [ID], [ent_value], [Justification] "
                                 "FROM [Snapshot of Subsurface Parameters] ORDER BY rowid")))
        Db::Exec(QStringLiteral("UPDATE [Subsurface Parameters] SET [ent_value] = ?, [Justification] = ? "
                                "WHERE [ID] = ?"),
                 {row.value(1), row.value(2), row.value(0)});

    RestoreSingleRow(QStringLiteral("Snapshot of Site Specific Infiltration"), QStringLiteral("SiteSpecific"),
                     {QStringLiteral("Caption"), QStringLiteral("Default"), QStringLiteral("Value"),
                      QStringLiteral("Justification"), QStringLiteral("ParameterID")});

    // Each live constituent table is emptied and then refilled; an empty snapshot leaves it empty,
    // since CopyByPosition then inserts nothing.
    Db::Exec(QStringLiteral("DELETE FROM [LocChems]"));
    CopyByPosition(QStringLiteral("Snapshot of LocChems"), QStringLiteral("LocChems"));
    Db::Exec(QStringLiteral("DELETE FROM [LocDChems]"));
    CopyByPosition(QStringLiteral("Snapshot of LocDChems"), QStringLiteral("LocDChems"));
    // Success returns a default result; on failure, the transaction's own error text is appended
    // to the message.
    if (transaction.Commit())
        return {};
    return {false, QStringLiteral("The inputs of the last run could not be restored: ") + transaction.Error()};
}

} // namespace Analysis
