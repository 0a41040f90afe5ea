#include "final/Tier2Transfer.h"

#include "core/ConstituentCopy.h"
#include "core/Display.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace Final {

namespace {

// "INSERT INTO [table] ([lead columns], [copied columns], [Leachateconc]) VALUES (?, ...)"
QString InsertStatement(const QString& table, const QStringList& leadColumns)
{
    QStringList names;
    for (const QString& column : leadColumns + ConstituentCopyColumns() + QStringList{QStringLiteral("Leachateconc")})
        names << Db::Quoted(column);
    QStringList marks(names.size(), QStringLiteral("?"));
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(Db::Quoted(table), names.join(','), marks.join(','));
}

bool Insert(QSqlQuery& insert, const QVariantList& values, QString* error)
{
    for (int i = 0; i < values.size(); ++i)
        insert.bindValue(i, values.at(i));
    if (insert.exec())
        return true;
    *error = insert.lastError().text();
    return false;
}

// The product is empty when either factor is.
QVariant Concentration(const QVariant& parent, const QVariant& factor)
{
    if (parent.isNull() || factor.isNull())
        return QVariant(QMetaType(QMetaType::Double));
    return parent.toDouble() * factor.toDouble();
}

} // namespace

TransferResult RebuildTier2Constituents(const QSqlDatabase& db)
{
    TransferResult result;
    Db::Transaction transaction(db);
    if (!transaction.IsActive()) {
        result.error = db.lastError().text();
        return result;
    }
    const auto fail = [&result](const QString& error) {
        result.error = error;
        return result;
    };
    QString error;
    if (!Db::Exec(db, QStringLiteral("DELETE FROM [LocDChems]"), {}, &error)
        || !Db::Exec(db, QStringLiteral("DELETE FROM [LocChems]"), {}, &error))
        return fail(error);

    QSqlQuery insertParent(db);
    QSqlQuery insertDaughter(db);
    if (!insertParent.prepare(InsertStatement(QStringLiteral("LocChems"), {QStringLiteral("CAS")})))
        return fail(insertParent.lastError().text());
    if (!insertDaughter.prepare(InsertStatement(
            QStringLiteral("LocDChems"), {QStringLiteral("Parent_CAS"), QStringLiteral("Parent_Name"), QStringLiteral("CAS")})))
        return fail(insertDaughter.lastError().text());
    const qsizetype typeColumn = ConstituentCopyColumns().indexOf(QStringLiteral("ChemicalType"));

    QSqlQuery selection(db);
    if (!selection.exec(QStringLiteral("SELECT [CASNumber], [ChemicalName], [Leachateconc] FROM [SelChems] ORDER BY rowid")))
        return fail(selection.lastError().text());
    QList<QSqlRecord> selected;
    while (selection.next())
        selected << selection.record();

    for (const QSqlRecord& row : std::as_const(selected)) {
        const int cas = row.value(0).toInt();
        const QVariant name = row.value(1);
        const QVariant concentration = row.value(2);
        const std::optional<QVariantList> data = CopyConstituentData(cas, db);
        if (!data) {
            result.passedOver << zelk::Display::FormatCAS(cas) + QLatin1Char(' ') + name.toString();
            continue;
        }
        if (!Insert(insertParent, QVariantList{cas} + *data + QVariantList{concentration}, &error))
            return fail(error);
        if (data->at(typeColumn).toString() == QLatin1String("M"))
            result.metalSelected = true;

        const QList<QSqlRecord> daughters = Db::Rows(
            db, QStringLiteral("SELECT [CAS], [LeachateFactor] FROM [DChemicals] WHERE [ParentCAS] = ? ORDER BY rowid"),
            {cas});
        for (const QSqlRecord& daughter : daughters) {
            const int daughterCas = daughter.value(0).toInt();
            const std::optional<QVariantList> daughterData = CopyConstituentData(daughterCas, db);
            if (!daughterData) {
                result.passedOver << zelk::Display::FormatCAS(daughterCas) +
                                         QStringLiteral(" (daughter product of %1)").arg(name.toString());
                continue;
            }
            const QVariantList values = QVariantList{cas, name, daughterCas} + *daughterData +
                                        QVariantList{Concentration(concentration, daughter.value(1))};
            if (!Insert(insertDaughter, values, &error))
                return fail(error);
        }
    }
    if (!transaction.Commit())
        return fail(db.lastError().text());
    result.ok = true;
    return result;
}

} // namespace Final
