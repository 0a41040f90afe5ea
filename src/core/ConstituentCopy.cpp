#include "core/ConstituentCopy.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

const QStringList& ConstituentCopyColumns()
{
    static const QStringList columns = {
        QStringLiteral("ChemicalName"), QStringLiteral("MWt_Value"),     QStringLiteral("Solubility_Value"),
        QStringLiteral("Solubility_Source"), QStringLiteral("Log Koc"),  QStringLiteral("Log Koc_Source"),
        QStringLiteral("Ka"),           QStringLiteral("Ka_Source"),     QStringLiteral("Kn"),
        QStringLiteral("Kn_Source"),    QStringLiteral("Kb"),            QStringLiteral("Kb_Source"),
        QStringLiteral("ChemicalType"), QStringLiteral("Carcinogen"),    QStringLiteral("DA"),
        QStringLiteral("DA_Source"),    QStringLiteral("DW"),            QStringLiteral("DW_Source"),
        QStringLiteral("HLC"),          QStringLiteral("HLC_Source")};
    return columns;
}

std::optional<QVariantList> CopyConstituentData(int cas, const QSqlDatabase& db)
{
    QSqlQuery chemical(db);
    chemical.setForwardOnly(true);
    chemical.prepare(QStringLiteral("SELECT * FROM [Chemical Data] WHERE [CAS] = ? ORDER BY rowid LIMIT 1"));
    chemical.addBindValue(cas);
    if (!chemical.exec() || !chemical.next())
        return std::nullopt;
    const QSqlRecord data = chemical.record();

    // The first source recorded for each property; the names compare without regard
    // to case, as the reference data was keyed by hand.
    QHash<QString, QVariant> sources;
    QSqlQuery lookup(db);
    lookup.setForwardOnly(true);
    lookup.prepare(QStringLiteral(
        "SELECT [SourceBridge].[SourceRef], [Source_Ref].[Source] FROM [SourceBridge] "
        "INNER JOIN [Source_Ref] ON [SourceBridge].[RefNumber] = [Source_Ref].[Reference Number] "
        "WHERE [SourceBridge].[CAS] = ? ORDER BY [SourceBridge].rowid, [Source_Ref].rowid"));
    lookup.addBindValue(cas);
    if (lookup.exec()) {
        while (lookup.next()) {
            const QString ref = lookup.value(0).toString().toLower();
            if (!sources.contains(ref))
                sources.insert(ref, lookup.value(1));
        }
    }

    QVariantList values;
    values.reserve(ConstituentCopyColumns().size());
    for (const QString& column : ConstituentCopyColumns()) {
        if (column.endsWith(QLatin1String("_Source")))
            values << sources.value(column.toLower());
        else
            values << data.value(column);
    }
    return values;
}
