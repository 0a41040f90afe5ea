/*
 * Reads and rewrites the Tier 1 selection in [SelChems], and lists the shipped constituents from
 * [Chemical Data] as entries built by ConstituentEntry. MasterEntries and FindEntry serve the
 * selection page's master list, and StoredEntries fills its selected list. StoreSelection writes
 * that list back in one transaction: it inserts rows that are missing, then deletes rows whose CAS
 * text is not among the entries. Rows that are kept are left untouched, so their concentrations
 * survive.
 */
#include "tier1/Tier1Selection.h"

#include "core/ConstituentEntry.h"
#include "core/Database.h"
#include "core/Display.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

namespace Tier1Selection {

QStringList MasterEntries(const QString& filter, const QString& sortOrder)
{
    // The bound parameter leaves out every row whose NewChem equals the text TRUE.
    QString sql = QStringLiteral("Select CAS, ChemicalName from [Chemical Data] where NewChem <> ?");
    QVariantList params{QStringLiteral("TRUE")};
    // Any other filter text, such as "All", adds no type condition.
    if (filter == QLatin1String("Metals") || filter == QLatin1String("Organics")) {
        sql += QStringLiteral(" and ChemicalType = ?");
        params.append(filter == QLatin1String("Metals") ? QStringLiteral("M") : QStringLiteral("O"));
    }
    // Any sort order other than exactly "CAS" sorts by name.
    sql += sortOrder == QLatin1String("CAS") ? QStringLiteral(" order by CAS") : QStringLiteral(" order by ChemicalName");
    QStringList entries;
    QSqlQuery query = Db::Run(sql, params);
    while (query.next())
        entries.append(ConstituentEntry::Text(query.value(0).toInt(), query.value(1).toString()));
    return entries;
}

int FindEntry(const QStringList& entries, const QString& typed, bool byName)
{
    for (int i = 0; i < entries.size(); ++i) {
        // With byName only the name part of an entry is compared; otherwise the entry's whole text
        // is.
        const QString compared = byName ? ConstituentEntry::Name(entries.at(i)) : entries.at(i);
        // The first match wins, so when several entries begin with typed, the earliest in list
        // order is returned.
        if (compared.startsWith(typed, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

Db::ReadList<QString> StoredEntries()
{
    Db::ReadList<QString> entries;
    const Db::RowSet rows = Db::Rows(QStringLiteral("Select CASNumber, ChemicalName from [SelChems]"));
    // The failure is recorded on the list, but the loop below still appends whatever rows the set
    // holds.
    if (rows.Failed())
        entries.SetFailed(rows.Error());
    // Names are trimmed before the entry is built, which MasterEntries does not do.
    for (const QSqlRecord& row : rows)
        entries.append(ConstituentEntry::Text(row.value(0).toInt(), row.value(1).toString().trimmed()));
    return entries;
}

bool StoreSelection(const QStringList& entries, QString* error)
{
    // Every insert and delete below runs inside this transaction; an early return skips the
    // commit.
    Db::Transaction transaction;
    QSet<QString> kept;
    for (const QString& entry : entries) {
        const QString casText = ConstituentEntry::CasText(entry);
        // kept holds the CAS text as the entry gives it, and the deletion pass compares it with
        // FormatCAS of each stored number, so both must produce the same text for a row to be
        // kept.
        kept.insert(casText);
        const int32_t cas = zelk::Display::ParseCAS(casText);
        // An existing row is skipped, so it keeps its Leachateconc; an entry listed twice is
        // inserted only once, because the second count sees the first insert.
        if (Db::Scalar(QStringLiteral("Select count(*) from [SelChems] where CASNumber=?"), {cas}).toInt() > 0)
            continue;
        if (!Db::Exec(QStringLiteral("Insert into [SelChems] (CASNumber, CAS_Str, ChemicalName) values (?, ?, ?)"),
                      {cas, zelk::Display::FormatCAS(cas), ConstituentEntry::Name(entry)}, error))
            return false;
    }
    // Deletions are collected first and run only after the listing query is finished, so the table
    // is not changed while it is being read.
    QList<int32_t> removed;
    QSqlQuery query = Db::Run(QStringLiteral("Select CASNumber from [SelChems]"));
    while (Db::Next(query)) {
        const int32_t cas = query.value(0).toInt();
        if (!kept.contains(zelk::Display::FormatCAS(cas)))
            removed.append(cas);
    }
    // Releases the select before the deletes run against the same table.
    query.finish();
    for (int32_t cas : removed) {
        if (!Db::Exec(QStringLiteral("Delete from [SelChems] where CASNumber=?"), {cas}, error))
            return false;
    }
    // A count or a listing that could not be read keeps the transaction from committing.
    if (transaction.Commit())
        return true;
    // error may be null, and then the reason is dropped.
    if (error)
        *error = transaction.Error();
    return false;
}

} // namespace Tier1Selection
