#include "core/RunInputs.h"

#include "core/AnalysisState.h"
#include "core/Database.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <optional>

namespace Analysis {

namespace {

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

const QStringList kInfiltrationColumns = {
    QStringLiteral("Soil_Type"),          QStringLiteral("Soil_Type_Text"),
    QStringLiteral("Climate_Center"),     QStringLiteral("Climate_Center_Text"),
    QStringLiteral("Waste_Conductivity"), QStringLiteral("Waste_Cond_Text"),
    QStringLiteral("Aquifer_Selection"),  QStringLiteral("Aquifer_Description")};
const QStringList kSiteSpecificColumns = {QStringLiteral("Caption"), QStringLiteral("Default"),
                                          QStringLiteral("Value"), QStringLiteral("Justification"),
                                          QStringLiteral("ParameterID")};

QList<QSqlRecord> TableRows(const QString& table)
{
    return Db::Rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(Db::Quoted(table)));
}

std::optional<QSqlRecord> FirstRow(const QString& table)
{
    const QList<QSqlRecord> rows =
        Db::Rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid LIMIT 1").arg(Db::Quoted(table)));
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QVariant Field(const QSqlRecord& row, const QString& column)
{
    const int index = row.indexOf(column);
    return index < 0 ? QVariant() : row.value(index);
}

bool IsNullValue(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

bool IsNumber(const QVariant& value)
{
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

bool ValuesDiffer(const QVariant& a, const QVariant& b)
{
    const bool numberA = IsNumber(a);
    if (numberA != IsNumber(b))
        return true;
    if (numberA)
        return a.toDouble() != b.toDouble();
    return a.toString() != b.toString();
}

bool PlainDiffers(const QVariant& snapshot, const QVariant& live)
{
    if (IsNullValue(snapshot) || IsNullValue(live))
        return false;
    return ValuesDiffer(snapshot, live);
}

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
    const QVariant value = Field(row, column);
    if (IsNullValue(value))
        return std::nullopt;
    return value.toLongLong();
}

std::optional<QString> ParameterKey(const QSqlRecord& row)
{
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
    return QString::number(*cas) + QLatin1Char('|') + QString::number(*parent);
}

bool ConstituentDiffers(const QSqlRecord& snapshot, const QSqlRecord& live)
{
    const QString leachate = QStringLiteral("Leachateconc");
    if (PlainDiffers(Field(snapshot, leachate), Field(live, leachate)))
        return true;
    for (const QString& column : {QStringLiteral("Kd"), QStringLiteral("Decay_Coeff"),
                                  QStringLiteral("Exposure_Duration")})
        if (NullAwareDiffers(Field(snapshot, column), Field(live, column)))
            return true;
    return false;
}

// Copies every row of one table into another by column position.
void CopyRowsByPosition(const QString& from, const QString& to)
{
    const QStringList target = Db::Columns(Db::Connection(), to);
    const QList<QSqlRecord> rows = TableRows(from);
    if (rows.isEmpty() || target.isEmpty())
        return;
    const int count = std::min<int>(static_cast<int>(target.size()), rows.first().count());
    QStringList names, marks;
    for (int i = 0; i < count; ++i) {
        names.append(Db::Quoted(target.at(i)));
        marks.append(QStringLiteral("?"));
    }
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(Db::Quoted(to), names.join(','), marks.join(','));
    QSqlQuery insert;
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

void CopyFirstRow(const QString& from, const QString& to, const QStringList& columns,
                  const QString& extraColumn = QString(), const QVariant& extraValue = QVariant())
{
    Db::Exec(QStringLiteral("DELETE FROM %1").arg(Db::Quoted(to)));
    const std::optional<QSqlRecord> row = FirstRow(from);
    if (!row)
        return;
    QStringList names, marks;
    QVariantList values;
    for (const QString& column : columns) {
        names.append(Db::Quoted(column));
        marks.append(QStringLiteral("?"));
        values.append(Field(*row, column));
    }
    if (!extraColumn.isEmpty()) {
        names.append(Db::Quoted(extraColumn));
        marks.append(QStringLiteral("?"));
        values.append(extraValue);
    }
    Db::Exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                 .arg(Db::Quoted(to), names.join(','), marks.join(',')),
             values);
}

QList<int> ZeroSlots(qsizetype count)
{
    return QList<int>(count, 0);
}

} // namespace

bool SnapshotRunInputs(QString* error)
{
    // One transaction, so that a failure never leaves a half-copied snapshot behind; any
    // statement that fails on the way, a read among them, keeps it from being committed.
    Db::Transaction transaction;

    QSqlQuery setParameter;
    if (Db::Prepare(setParameter, Db::Connection(),
                    QStringLiteral("UPDATE %1 SET [ent_value] = ?, [Justification] = ? "
                                   "WHERE [ID] = ? AND [WMU_Type] = ?")
                        .arg(Db::Quoted(kSnapLocationParameters))))
        for (const QSqlRecord& row : TableRows(kLocationParameters))
            Db::ExecPrepared(setParameter, {Field(row, QStringLiteral("ent_value")),
                                            Field(row, QStringLiteral("Justification")),
                                            Field(row, QStringLiteral("ID")), Field(row, QStringLiteral("WMU_Type"))});

    CopyFirstRow(kInfiltrationControls, kSnapInfiltrationControls, kInfiltrationColumns,
                 QStringLiteral("WMU_Type"), AnalysisState::Get().wmuTypeIndex);

    QSqlQuery setSubsurface;
    if (Db::Prepare(setSubsurface, Db::Connection(),
                    QStringLiteral("UPDATE %1 SET [ent_value] = ?, [Justification] = ? WHERE [ID] = ?")
                        .arg(Db::Quoted(kSnapSubsurface))))
        for (const QSqlRecord& row : TableRows(kSubsurface))
            Db::ExecPrepared(setSubsurface, {Field(row, QStringLiteral("ent_value")),
                                             Field(row, QStringLiteral("Justification")),
                                             Field(row, QStringLiteral("ID"))});

    CopyFirstRow(kSiteSpecific, kSnapSiteSpecific, kSiteSpecificColumns);

    Db::Exec(QStringLiteral("DELETE FROM %1").arg(Db::Quoted(kSnapLocChems)));
    CopyRowsByPosition(kLocChems, kSnapLocChems);
    Db::Exec(QStringLiteral("DELETE FROM %1").arg(Db::Quoted(kSnapLocDChems)));
    CopyRowsByPosition(kLocDChems, kSnapLocDChems);

    // The prepared statements end before the commit.
    setParameter = QSqlQuery();
    setSubsurface = QSqlQuery();
    if (transaction.Commit())
        return true;
    if (error)
        *error = transaction.Error();
    return false;
}

namespace {

int CompareWithSnapshot()
{
    const QList<QSqlRecord> snapshotParents = TableRows(kSnapLocChems);
    if (snapshotParents.isEmpty())
        return NeverRun;

    AnalysisState& state = AnalysisState::Get();

    // Site inputs: the first difference decides.
    const std::optional<QSqlRecord> snapshotInfiltration = FirstRow(kSnapInfiltrationControls);
    if (snapshotInfiltration &&
        PlainDiffers(Field(*snapshotInfiltration, QStringLiteral("WMU_Type")), state.wmuTypeIndex))
        return SiteChanged;

    QHash<QString, QSqlRecord> liveParameters;
    for (const QSqlRecord& row : TableRows(kLocationParameters))
        if (const auto key = ParameterKey(row); key && !liveParameters.contains(*key))
            liveParameters.insert(*key, row);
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
        if (NullAwareDiffers(Field(snapshot, QStringLiteral("ent_value")),
                             Field(liveSubsurface.value(*id), QStringLiteral("ent_value"))))
            return SiteChanged;
    }

    const std::optional<QSqlRecord> snapshotSite = FirstRow(kSnapSiteSpecific);
    const std::optional<QSqlRecord> liveSite = FirstRow(kSiteSpecific);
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
    state.changedDaughters = QList<QPair<int, int>>(liveDaughters.size(), qMakePair(0, 0));
    int daughterCount = 0;
    for (const QSqlRecord& snapshot : TableRows(kSnapLocDChems)) {
        const auto key = DaughterKey(snapshot);
        if (!key)
            continue;
        const auto live = liveDaughterByKey.constFind(*key);
        if (live == liveDaughterByKey.constEnd() || !ConstituentDiffers(snapshot, *live))
            continue;
        if (daughterCount < state.changedDaughters.size())
            state.changedDaughters[daughterCount++] =
                qMakePair(static_cast<int>(*WholeKey(snapshot, QStringLiteral("CAS"))),
                          static_cast<int>(*WholeKey(snapshot, QStringLiteral("Parent_CAS"))));
        changed = true;
    }

    state.addedConstituents = ZeroSlots(liveParents.size());
    int addedCount = 0;
    for (const QSqlRecord& row : liveParents) {
        const auto cas = WholeKey(row, QStringLiteral("CAS"));
        if (!cas || snapshotCas.contains(*cas))
            continue;
        state.addedConstituents[addedCount++] = static_cast<int>(*cas);
        added = true;
    }

    if (added || changed)
        return removed ? RemovedAndChanged : ConstituentsChanged;
    return removed ? ConstituentsRemoved : NothingChanged;
}

} // namespace

int GetRunChangeStatus()
{
    Db::FailureWatch watch;
    const int status = CompareWithSnapshot();
    // Inputs that could not be read are not known to be unchanged: every run is redone.
    return watch.Failed() ? SiteChanged : status;
}

} // namespace Analysis
