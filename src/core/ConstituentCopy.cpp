/*
 * Copies one constituent's chemical properties into a fixed list of twenty values, taking each
 * "_Source" value from a source-reference lookup instead of from the chemical row.
 * ConstituentCopier prepares the per-CAS query and reads the whole source lookup once when built,
 * so one copier can copy many constituents. CopyConstituentData builds a fresh copier for a single
 * copy. A failure while building is kept and returned by every later Copy.
 */
#include "core/ConstituentCopy.h"

#include <QSqlError>
#include <QSqlRecord>

// The order here is the order of the values Copy returns.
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

// Each call reads the whole source lookup again; reuse a ConstituentCopier for several
// constituents.
ConstituentData CopyConstituentData(int cas, const QSqlDatabase& db)
{
    return ConstituentCopier(db).Copy(cas);
}

ConstituentCopier::ConstituentCopier(const QSqlDatabase& db)
{
    if (!Db::Prepare(chemical_, db,
                     QStringLiteral("SELECT * FROM [Chemical Data] WHERE [CAS] = ? ORDER BY rowid LIMIT 1"), &error_))
        return;

    // The property names compare without regard to case, as the reference data was keyed by hand.
    QSqlQuery lookup =
        Db::Run(db, QStringLiteral("SELECT [SourceBridge].[CAS], [SourceBridge].[SourceRef], [Source_Ref].[Source] "
                                   "FROM [SourceBridge] INNER JOIN [Source_Ref] "
                                   "ON [SourceBridge].[RefNumber] = [Source_Ref].[Reference Number] "
                                   "ORDER BY [SourceBridge].rowid, [Source_Ref].rowid"));
    while (Db::Next(lookup)) {
        QHash<QString, QVariant>& ofConstituent = sources_[lookup.value(0).toInt()];
        const QString ref = lookup.value(1).toString().toLower();
        // Refs are lowercased, so refs differing only in case collide; the first row in rowid
        // order wins.
        if (!ofConstituent.contains(ref))
            ofConstituent.insert(ref, lookup.value(2));
    }
    if (lookup.lastError().isValid())
        error_ = lookup.lastError().text();
}

ConstituentData ConstituentCopier::Copy(int cas)
{
    ConstituentData copied;
    const auto fail = [&copied](const QString& error) {
        copied.failed = true;
        copied.error = error.isEmpty() ? QStringLiteral("The constituent database could not be read.") : error;
        return copied;
    };
    if (!error_.isEmpty())
        return fail(error_);
    QString error;
    if (!Db::ExecPrepared(chemical_, {cas}, &error))
        return fail(error);
    // An unknown CAS is no failure: the result has failed false and no values.
    if (!Db::Next(chemical_)) {
        if (chemical_.lastError().isValid())
            return fail(chemical_.lastError().text());
        return copied;
    }
    const QSqlRecord data = chemical_.record();
    // Releases the result so the same prepared query can run again for the next CAS.
    chemical_.finish();

    const QHash<QString, QVariant> sources = sources_.value(cas);
    QVariantList values;
    values.reserve(ConstituentCopyColumns().size());
    for (const QString& column : ConstituentCopyColumns()) {
        // A ref such as "HLC_SOURCE" fills "HLC_Source"; with no matching ref the value is an
        // invalid QVariant.
        if (column.endsWith(QLatin1String("_Source")))
            values << sources.value(column.toLower());
        else
            values << data.value(column);
    }
    copied.values = values;
    return copied;
}
