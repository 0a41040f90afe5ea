#include "core/ConstituentCopy.h"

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
    return ConstituentCopier(db).Copy(cas);
}

ConstituentCopier::ConstituentCopier(const QSqlDatabase& db) : chemical_(db)
{
    chemical_.setForwardOnly(true);
    chemical_.prepare(QStringLiteral("SELECT * FROM [Chemical Data] WHERE [CAS] = ? ORDER BY rowid LIMIT 1"));

    // The property names compare without regard to case, as the reference data was keyed by hand.
    QSqlQuery lookup(db);
    lookup.setForwardOnly(true);
    if (!lookup.exec(QStringLiteral(
            "SELECT [SourceBridge].[CAS], [SourceBridge].[SourceRef], [Source_Ref].[Source] FROM [SourceBridge] "
            "INNER JOIN [Source_Ref] ON [SourceBridge].[RefNumber] = [Source_Ref].[Reference Number] "
            "ORDER BY [SourceBridge].rowid, [Source_Ref].rowid")))
        return;
    while (lookup.next()) {
        QHash<QString, QVariant>& ofConstituent = sources_[lookup.value(0).toInt()];
        const QString ref = lookup.value(1).toString().toLower();
        if (!ofConstituent.contains(ref))
            ofConstituent.insert(ref, lookup.value(2));
    }
}

std::optional<QVariantList> ConstituentCopier::Copy(int cas)
{
    chemical_.bindValue(0, cas);
    if (!chemical_.exec() || !chemical_.next())
        return std::nullopt;
    const QSqlRecord data = chemical_.record();
    chemical_.finish();

    const QHash<QString, QVariant> sources = sources_.value(cas);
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
