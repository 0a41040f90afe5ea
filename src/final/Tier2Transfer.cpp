/*
 * Rebuilds LocChems and LocDChems inside one database transaction. It empties both tables and
 * prepares two inserts whose columns are the lead columns, then ConstituentCopyColumns, then
 * Leachateconc. It walks SelChems in rowid order and copies each constituent's data through one
 * ConstituentCopier. Each found constituent is inserted, and then so are its DChemicals daughters,
 * whose concentration is the parent's times the leachate factor. Every failure returns through
 * fail before Commit, and ok is set only after the commit succeeds.
 */
#include "final/Tier2Transfer.h"

#include "core/ConstituentCopy.h"
#include "core/Display.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace Final {

namespace {

// "INSERT INTO [table] ([lead columns], [copied columns], [Leachateconc]) VALUES (?, ...)"
QString InsertStatement(const QString& table, const QStringList& leadColumns)
{
    // The value lists passed to ExecPrepared must follow this same column order.
    QStringList names;
    for (const QString& column : leadColumns + ConstituentCopyColumns() + QStringList{QStringLiteral("Leachateconc")})
        names << Db::Quoted(column);
    // One placeholder for each named column.
    QStringList marks(names.size(), QStringLiteral("?"));
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(Db::Quoted(table), names.join(','), marks.join(','));
}

// The product is empty when either factor is.
QVariant Concentration(const QVariant& parent, const QVariant& factor)
{
    // A typed double Null keeps the column Null instead of 0. A parent of 2.0 with a factor of 0.5
    // gives 1.0.
    if (parent.isNull() || factor.isNull())
        return QVariant(QMetaType(QMetaType::Double));
    return parent.toDouble() * factor.toDouble();
}

} // namespace

TransferResult RebuildTier2Constituents(const QSqlDatabase& db)
{
    TransferResult result;
    // Every delete and insert below belongs to this transaction.
    Db::Transaction transaction(db);
    if (!transaction.IsActive()) {
        result.error = transaction.Error();
        return result;
    }
    // A failed run reports no passed-over names and no metal, even if some were gathered before
    // the failure.
    const auto fail = [&result](const QString& error) {
        result.error = error;
        result.passedOver.clear();
        result.metalSelected = false;
        return result;
    };
    QString error;
    // Both tables are emptied before any read, and the daughter table first.
    if (!Db::Exec(db, QStringLiteral("DELETE FROM [LocDChems]"), {}, &error)
        || !Db::Exec(db, QStringLiteral("DELETE FROM [LocChems]"), {}, &error))
        return fail(error);

    QSqlQuery insertParent;
    QSqlQuery insertDaughter;
    const QStringList daughterLead = {QStringLiteral("Parent_CAS"), QStringLiteral("Parent_Name"),
                                      QStringLiteral("CAS")};
    if (!Db::Prepare(insertParent, db, InsertStatement(QStringLiteral("LocChems"), {QStringLiteral("CAS")}), &error) ||
        !Db::Prepare(insertDaughter, db, InsertStatement(QStringLiteral("LocDChems"), daughterLead), &error))
        return fail(error);
    // The position of ChemicalType among the copied columns, used to read the type from
    // data.values at the same index.
    const qsizetype typeColumn = ConstituentCopyColumns().indexOf(QStringLiteral("ChemicalType"));

    // A read that fails is never taken for a constituent the database lacks: the
    // earlier list would be replaced by what little could be read.
    const Db::RowSet selected = Db::Rows(
        db, QStringLiteral("SELECT [CASNumber], [ChemicalName], [Leachateconc] FROM [SelChems] ORDER BY rowid"));
    if (selected.Failed())
        return fail(selected.Error());
    ConstituentCopier copier(db);

    for (const QSqlRecord& row : selected) {
        const int cas = row.value(0).toInt();
        const QVariant name = row.value(1);
        const QVariant concentration = row.value(2);
        const ConstituentData data = copier.Copy(cas);
        if (data.failed)
            return fail(data.error);
        // A constituent without data skips the daughter loop, so its daughters are neither read
        // nor named.
        if (!data.values) {
            result.passedOver << zelk::Display::FormatCAS(cas) + QLatin1Char(' ') + name.toString();
            continue;
        }
        if (!Db::ExecPrepared(insertParent, QVariantList{cas} + *data.values + QVariantList{concentration}, &error))
            return fail(error);
        // Only the exact type "M" counts as a metal.
        if (data.values->at(typeColumn).toString() == QLatin1String("M"))
            result.metalSelected = true;

        const Db::RowSet daughters = Db::Rows(
            db, QStringLiteral("SELECT [CAS], [LeachateFactor] FROM [DChemicals] WHERE [ParentCAS] = ? ORDER BY rowid"),
            {cas});
        if (daughters.Failed())
            return fail(daughters.Error());
        for (const QSqlRecord& daughter : daughters) {
            const int daughterCas = daughter.value(0).toInt();
            const ConstituentData daughterData = copier.Copy(daughterCas);
            if (daughterData.failed)
                return fail(daughterData.error);
            if (!daughterData.values) {
                result.passedOver << zelk::Display::FormatCAS(daughterCas) +
                                         QStringLiteral(" (daughter product of %1)").arg(name.toString());
                continue;
            }
            // Parent CAS, parent name and daughter CAS, then the daughter's copied data, then the
            // derived concentration.
            const QVariantList values = QVariantList{cas, name, daughterCas} + *daughterData.values +
                                        QVariantList{Concentration(concentration, daughter.value(1))};
            if (!Db::ExecPrepared(insertDaughter, values, &error))
                return fail(error);
        }
    }
    // ok is set only after a successful commit.
    if (!transaction.Commit())
        return fail(transaction.Error());
    result.ok = true;
    return result;
}

} // namespace Final
