/*
 * Writes the Tier 2 constituent list into [LocChems] and [LocDChems] inside one transaction.
 * StoreTier2Constituents opens the transaction and builds a Store, whose constructor prepares the
 * statements it reuses. Run then walks the rows: new parents are inserted with properties copied
 * by ConstituentCopier plus their daughter products from [DChemicals], and kept parents get their
 * concentration updated. Finally it deletes parents no longer listed and daughter rows left
 * without a parent. The first failure records its reason in Store::error and stops the run, so
 * nothing is committed; metalSelected changes only after a successful commit.
 */
#include "tier2_constituents/Tier2Store.h"

#include "core/AnalysisState.h"
#include "core/ConstituentCopy.h"
#include "core/Display.h"
#include "tier2_constituents/ChemListRules.h"

#include <QSet>
#include <QSqlError>

#include <cmath>
#include <string>

namespace {

// The statements of one store, prepared once.
class Store {
public:
    // A failed prepare does not throw: its reason lands in error, which StoreTier2Constituents
    // checks before calling Run. The copied-property column list is built once, with one
    // placeholder per column. The inserts therefore take CAS and concentration (for daughters,
    // also the parent's CAS and name), then the copied values in ConstituentCopyColumns order.
    explicit Store(const QSqlDatabase& db) : db_(db), copier_(db)
    {
        QStringList names, marks;
        for (const QString& column : ConstituentCopyColumns()) {
            names << Db::Quoted(column);
            marks << QStringLiteral("?");
        }
        Prepare(insertParent_, QStringLiteral("INSERT INTO [LocChems] ([CAS], [Leachateconc], %1) VALUES (?, ?, %2)")
                                   .arg(names.join(','), marks.join(',')));
        Prepare(insertDaughter_, QStringLiteral("INSERT INTO [LocDChems] ([Parent_CAS], [Parent_Name], [CAS], "
                                                "[Leachateconc], %1) VALUES (?, ?, ?, ?, %2)")
                                     .arg(names.join(','), marks.join(',')));
        // Only the chemical type is read; whether any row comes back tells a new parent from a
        // kept one.
        Prepare(findParent_, QStringLiteral("SELECT [ChemicalType] FROM [LocChems] WHERE [CAS] = ? LIMIT 1"));
        Prepare(updateParent_, QStringLiteral("UPDATE [LocChems] SET [Leachateconc] = ? WHERE [CAS] = ?"));
        // Ordered by rowid so that daughters are added, and their factors read, in the order
        // [DChemicals] lists them.
        Prepare(daughtersOf_, QStringLiteral("SELECT [CAS], [LeachateFactor] FROM [DChemicals] "
                                             "WHERE [ParentCAS] = ? ORDER BY rowid"));
        Prepare(storedDaughters_, QStringLiteral("SELECT rowid, [CAS] FROM [LocDChems] WHERE [Parent_CAS] = ?"));
        Prepare(updateDaughter_, QStringLiteral("UPDATE [LocDChems] SET [Leachateconc] = ? WHERE rowid = ?"));
    }

    // Returns false with error set at the first failing statement. *metal ends true when any
    // listed parent is of type M, whether already stored or newly copied.
    bool Run(const QList<ChemListRow>& rows, bool refreshDaughters, bool* metal)
    {
        *metal = false;
        // Holds the CAS text of every listed row, used afterwards to find the parents to drop. The
        // comparison is on FormatCAS text, so casText must be written exactly as FormatCAS writes
        // it.
        QSet<QString> listed;
        for (const ChemListRow& row : rows) {
            listed.insert(row.casText);
            const int cas = zelk::Display::ParseCAS(row.casText);
            // A concentration that is empty or not readable is stored as 0.
            const double conc = ChemList::ReadConcentration(row.concentration).value.value_or(0.0);
            if (!Exec(findParent_, {cas}))
                return false;
            const bool found = Db::Next(findParent_);
            // No next row can mean either the end of the result or a read error; lastError tells
            // them apart.
            if (!found && findParent_.lastError().isValid())
                return Fail(findParent_);
            if (!found) {
                // The select is finished before the copier and the inserts run, releasing its
                // result.
                findParent_.finish();
                const ConstituentData data = copier_.Copy(cas);
                if (data.failed)
                    return Fail(data.error);
                // Without copied properties, the grid row's name goes into the first copied column
                // and Null into each of the others, so the value count still matches the
                // placeholders.
                QVariantList values{cas, conc};
                if (data.values)
                    values << *data.values;
                else
                    values << row.name << Nulls(ConstituentCopyColumns().size() - 1);
                // A new parent gets its full set of daughters, so the set of daughters to skip is
                // empty.
                if (!Exec(insertParent_, values) || !AddDaughters(cas, row.name, conc, {}))
                    return false;
                // The type is read from the copied values at the ChemicalType position, so a new
                // parent without copied values never counts as a metal.
                if (data.values && data.values->at(TypeColumn()).toString() == QLatin1String("M"))
                    *metal = true;
                continue;
            }
            // For a kept parent the type comes from its stored row instead.
            const bool isMetal = findParent_.value(0).toString() == QLatin1String("M");
            findParent_.finish();
            if (!Exec(updateParent_, {conc, cas}))
                return false;
            // Daughters of a kept parent are touched only when refreshDaughters is set. Otherwise
            // their stored concentrations stay as they were, even when the parent's concentration
            // changed.
            if (refreshDaughters && !RefreshDaughters(cas, row.name, conc))
                return false;
            *metal = *metal || isMetal;
        }

        // Parents whose formatted CAS is not among the listed rows are collected by rowid and
        // deleted one by one; every stored row with a listed CAS stays, duplicates included.
        QList<qint64> dropped;
        const Db::RowSet parents = Db::Rows(db_, QStringLiteral("SELECT rowid, [CAS] FROM [LocChems]"));
        if (parents.Failed())
            return Fail(parents.Error());
        for (const QSqlRecord& parent : parents)
            if (!listed.contains(zelk::Display::FormatCAS(parent.value(1).toInt())))
                dropped << parent.value(0).toLongLong();
        QSqlQuery remove;
        if (!Prepare(remove, QStringLiteral("DELETE FROM [LocChems] WHERE rowid = ?")))
            return false;
        for (const qint64 rowid : dropped)
            if (!Exec(remove, {rowid}))
                return false;
        // Daughter rows whose Parent_CAS matches no remaining parent go last, which covers the
        // daughters of every parent just deleted. Db::Exec writes its reason into error directly,
        // and Fail keeps it or supplies the generic text when it is empty.
        return Db::Exec(db_,
                        QStringLiteral("DELETE FROM [LocDChems] WHERE NOT EXISTS "
                                       "(SELECT 1 FROM [LocChems] WHERE [LocChems].[CAS] = [LocDChems].[Parent_CAS])"),
                        {}, &error) ||
               Fail(error);
    }

    // The reason of the first failure; empty while everything has succeeded.
    QString error;

private:
    // Position of ChemicalType among the copied columns, looked up once and then reused.
    static int TypeColumn()
    {
        static const int column = static_cast<int>(ConstituentCopyColumns().indexOf(QStringLiteral("ChemicalType")));
        return column;
    }

    static QVariantList Nulls(qsizetype count) { return QVariantList(count, QVariant()); }

    // Keeps the first prepare failure only: a later one does not overwrite error.
    bool Prepare(QSqlQuery& query, const QString& sql)
    {
        QString reason;
        if (Db::Prepare(query, db_, sql, &reason))
            return true;
        if (error.isEmpty())
            error = reason;
        return false;
    }

    // An empty reason is replaced by a generic message, so any failure reported through Fail
    // carries text for the caller's message box.
    bool Fail(const QString& reason)
    {
        error = reason.isEmpty() ? QStringLiteral("The analysis database could not be read.") : reason;
        return false;
    }

    bool Fail(const QSqlQuery& query) { return Fail(query.lastError().text()); }

    bool Exec(QSqlQuery& query, const QVariantList& values)
    {
        QString reason;
        return Db::ExecPrepared(query, values, &reason) || Fail(reason);
    }

    // The rows of a prepared read, all or none: false when it could not be read whole.
    template <typename Take> bool ReadAll(QSqlQuery& query, const QVariantList& values, Take take)
    {
        if (!Exec(query, values))
            return false;
        while (Db::Next(query))
            take(query);
        // Next stops both at the end of the rows and on an error; only lastError shows whether
        // every row was taken.
        const bool whole = !query.lastError().isValid();
        if (!whole)
            Fail(query);
        query.finish();
        return whole;
    }

    // Appends the daughter rows of a parent from [DChemicals], leaving out those in have.
    bool AddDaughters(int parent, const QString& parentName, double conc, const QSet<int>& have)
    {
        QList<QPair<int, QVariant>> daughters;
        if (!ReadAll(daughtersOf_, {parent},
                     [&](const QSqlQuery& q) { daughters.append({q.value(0).toInt(), q.value(1)}); }))
            return false;
        for (const auto& [cas, factor] : daughters) {
            if (have.contains(cas))
                continue;
            // A daughter's concentration is its leachate factor times the parent's: a factor of
            // 0.5 with a parent at 20 mg/L gives 10 mg/L. A Null factor gives a Null
            // concentration.
            const QVariant leachate = factor.isNull() ? QVariant() : QVariant(factor.toDouble() * conc);
            const ConstituentData data = copier_.Copy(cas);
            if (data.failed)
                return Fail(data.error);
            QVariantList values{parent, parentName, cas, leachate};
            // Without copied properties, every copied column of the daughter is Null.
            values << (data.values ? *data.values : Nulls(ConstituentCopyColumns().size()));
            if (!Exec(insertDaughter_, values))
                return false;
        }
        return true;
    }

    // Recomputes each stored daughter's concentration of this parent from its current factor. It
    // then adds the daughters listed in [DChemicals] that have no stored row yet.
    bool RefreshDaughters(int parent, const QString& parentName, double conc)
    {
        QHash<int, QVariant> factors;
        if (!ReadAll(daughtersOf_, {parent}, [&](const QSqlQuery& q) {
                // When [DChemicals] lists a daughter twice, the first factor in rowid order is
                // kept.
                if (!factors.contains(q.value(0).toInt()))
                    factors.insert(q.value(0).toInt(), q.value(1));
            }))
            return false;
        QList<QPair<qint64, int>> stored;
        if (!ReadAll(storedDaughters_, {parent},
                     [&](const QSqlQuery& q) { stored.append({q.value(0).toLongLong(), q.value(1).toInt()}); }))
            return false;
        QSet<int> have;
        for (const auto& [rowid, cas] : stored) {
            have.insert(cas);
            // A stored daughter no longer listed in [DChemicals] keeps its old concentration but
            // still counts as present.
            if (!factors.contains(cas))
                continue;
            const QVariant factor = factors.value(cas);
            if (!Exec(updateDaughter_, {factor.isNull() ? QVariant() : QVariant(factor.toDouble() * conc), rowid}))
                return false;
        }
        // Constituents carried over from Tier 1 arrive without their daughter products.
        return AddDaughters(parent, parentName, conc, have);
    }

    QSqlDatabase db_;
    ConstituentCopier copier_;
    QSqlQuery insertParent_, insertDaughter_, findParent_, updateParent_, daughtersOf_, storedDaughters_,
        updateDaughter_;
};

} // namespace

bool StoreTier2Constituents(const QList<ChemListRow>& rows, bool refreshDaughters, QString* error,
                            const QSqlDatabase& db)
{
    // The transaction is opened on the same connection the Store prepares its statements on.
    Db::Transaction transaction(db);
    bool metal = false;
    bool stored = false;
    // Starts as the transaction's error, which is the reason reported when it could not begin.
    QString reason = transaction.Error();
    if (transaction.IsActive()) {
        Store store(db);
        // Run is skipped when preparing the statements in the constructor already failed.
        stored = store.error.isEmpty() && store.Run(rows, refreshDaughters, &metal);
        reason = store.error;
    }
    // A failed commit turns success into failure with the transaction's reason.
    if (stored && !transaction.Commit()) {
        stored = false;
        reason = transaction.Error();
    }
    if (!stored) {
        if (error)
            *error = reason;
        return false;
    }
    // metalSelected is set only after a commit, so a failed store leaves it as it was.
    AnalysisState::Get().metalSelected = metal;
    return true;
}
