// The save identity: a table of the program's own beside the 18 analysis tables, holding
// the hash of the ".zlk" bytes written with it, so that Open knows a pair that was not
// saved together.
#include "core/SavedAnalysisInternal.h"

#include "core/Database.h"

#include <QCryptographicHash>
#include <QSqlQuery>

namespace Analysis::Internal {

namespace {

const QString kIdentityColumn = QStringLiteral("ProjectFileHash");

} // namespace

QString IdentityOf(const QByteArray& savedFileBytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(savedFileBytes, QCryptographicHash::Sha256).toHex());
}

bool WriteIdentity(const QString& identity, QString* error)
{
    return Db::Exec(QStringLiteral("CREATE TABLE %1 (%2 TEXT NOT NULL)")
                        .arg(InCompanion(kIdentityTable), Db::Quoted(kIdentityColumn)),
                    {}, error) &&
           Db::Exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)")
                        .arg(InCompanion(kIdentityTable), Db::Quoted(kIdentityColumn)),
                    {identity}, error);
}

// The identity a companion was saved with.
IdentityRead CompanionIdentity(const QString& companion)
{
    // Attaching a path that names no file would make one.
    if (!QFileInfo(companion).isFile())
        return {std::nullopt, FailureReading(companion, ReadFailure::Kind::DamagedCompanion,
                                             QStringLiteral("it is not a file."), false)};
    const CompanionRead read(companion);
    if (const ReadFailure refusal = read.Refusal())
        return {std::nullopt, refusal};
    if (const ReadFailure failure = PlainTablesFailure(read, {kIdentityTable}))
        return {std::nullopt, failure};
    QSqlQuery table = Db::Run(QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE [type] = ? AND [name] = ? COLLATE NOCASE")
                                  .arg(Db::Quoted(kCompanionSchema)),
                              {QStringLiteral("table"), kIdentityTable});
    if (!table.next()) {
        if (!table.isActive() || table.lastError().isValid()) {
            return {std::nullopt, read.Failure(table.lastError())};
        }
        return {};
    }
    QSqlQuery value =
        Db::Run(QStringLiteral("SELECT %1 FROM %2 LIMIT 1").arg(Db::Quoted(kIdentityColumn), InCompanion(kIdentityTable)));
    if (value.next())
        return {value.value(0).toString(), {}};
    if (!value.isActive() || value.lastError().isValid()) {
        return {std::nullopt, read.Failure(value.lastError())};
    }
    return {QString(), {}};
}

} // namespace Analysis::Internal
