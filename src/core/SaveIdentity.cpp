// The save identity: a table of the program's own beside the 18 analysis tables, holding
// the hash of the ".zlk" bytes written with it, so that Open knows a pair that was not
// saved together.
#include "core/SavedAnalysisInternal.h"

#include "core/Database.h"
#include "core/OutsideFile.h"
#include "core/Sha256.h"

#include <QDir>
#include <QHash>
#include <QSqlQuery>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace Analysis::Internal {

namespace {

const QString kIdentityColumn = QStringLiteral("ProjectFileHash");

// The identity in a companion attached for reading.
IdentityRead IdentityIn(const CompanionRead& read)
{
    if (const ReadFailure refusal = read.Refusal())
        return {std::nullopt, refusal};
    TableDefinitions identityTable;
    if (const ReadFailure failure = PlainTablesFailure(read, {kIdentityTable}, &identityTable))
        return {std::nullopt, failure};
    if (!identityTable.contains(kIdentityTable.toLower()))
        return {};
    QSqlQuery value =
        Db::Run(QStringLiteral("SELECT %1 FROM %2 LIMIT 1").arg(Db::Quoted(kIdentityColumn), InCompanion(kIdentityTable)));
    if (value.next())
        return {value.value(0).toString(), {}};
    if (!value.isActive() || value.lastError().isValid()) {
        return {std::nullopt, read.Failure(value.lastError())};
    }
    return {QString(), {}};
}

} // namespace

QString IdentityOf(const QByteArray& savedFileBytes)
{
    return QString::fromLatin1(Sha256Digest(savedFileBytes).toHex());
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

IdentityRead CompanionIdentity(const QString& companion, std::optional<CompanionRead>* attached)
{
    // Attaching a path that names no file would make one.
    if (!QFileInfo(companion).isFile())
        return {std::nullopt, FailureReading(companion, ReadFailure::Kind::DamagedCompanion,
                                             QStringLiteral("it is not a file."), false)};
    std::optional<CompanionRead> own;
    std::optional<CompanionRead>& read = attached ? *attached : own;
    read.emplace(companion);
    return IdentityIn(*read);
}

QString Fingerprint(QByteArrayView bytes, size_t seed)
{
    return QString::number(qHashBits(bytes.data(), size_t(bytes.size()), seed), 16);
}

std::optional<QString> CompanionFingerprint(const QString& companion, ReadFailure* failure)
{
    const auto failed = [&](const QString& clause) {
        *failure = FailureReading(companion, ReadFailure::Kind::DamagedCompanion, clause, true);
        return std::nullopt;
    };
    const OutsideFile::File file = OutsideFile::Open(companion, O_RDONLY, OutsideFile::Accepts::PlainFile);
    if (file.Missing())
        return QString();
    if (file.Refused())
        return kNotAFile;
    if (!file.IsOpen())
        return failed(Clause(QString::fromLocal8Bit(std::strerror(file.Error()))));
    const int descriptor = file.Descriptor();
    const WorkDeadline deadline = OpenReadTime::Current() ? *OpenReadTime::Current() : OpenReadTime::Start();
    char chunk[64 * 1024];
    // Each piece's hash seeds the next one's.
    size_t hash = 0;
    for (;;) {
        if (deadline.hasExpired()) {
            *failure = TooLongToRead(companion);
            return std::nullopt;
        }
        const ssize_t read = ::read(descriptor, chunk, sizeof chunk);
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return failed(Clause(QString::fromLocal8Bit(std::strerror(errno))));
        if (read == 0)
            break;
        hash = qHashBits(chunk, size_t(read), hash);
    }
    return QString::number(hash, 16);
}

namespace {

// The names among a folder's entries whose companion is companion, as paths; never the
// companion's own journals ("site.mdb-wal"), whose names the rule maps to it too.
QStringList NamesWithCompanion(const QString& companion, const QDir& folder, const QStringList& folderEntries)
{
    // The companion's own journals ("site.mdb-wal"), the lock of a name without an extension
    // ("site.lock") and a save's temporaries ("site.zelk-new-…") end in names the rule maps to it
    // too: none is a saved analysis, and reading a lock this program holds would let it go.
    const QString journalStart = QFileInfo(companion).fileName() + QLatin1Char('-');
    QStringList names;
    for (const QString& name : folderEntries)
        if (!name.startsWith(journalStart) && !IsLockFileName(name) && !IsSaveTemporary(name) &&
            CompanionPath(folder.filePath(name)) == companion)
            names << folder.filePath(name);
    return names;
}

} // namespace

QStringList NamesSharingCompanion(const QString& path, const QStringList& folderEntries)
{
    const QFileInfo info(path);
    QStringList names = NamesWithCompanion(CompanionPath(info.absoluteFilePath()), info.absoluteDir(), folderEntries);
    names.removeAll(info.absoluteDir().filePath(info.fileName()));
    return names;
}

QStringList OtherFilesOfCompanion(const QString& path, const QString& companion, ReadFailure* failure)
{
    if (!QFileInfo(companion).isFile())
        return {};
    const QStringList entries = FolderEntries(FolderOf(path));
    QList<NameInPlace> others = OtherNamesInPlace(path, entries, failure);
    // A companion reached through a link goes with the names beside the file it leads to, too.
    const bool companionBeside = companion == CompanionPath(path);
    const QStringList companionEntries = companionBeside ? entries : FolderEntries(FolderOf(companion));
    if (!companionBeside && !*failure)
        for (const NameInPlace& other :
             NamesInPlace(path, NamesWithCompanion(companion, QFileInfo(companion).absoluteDir(), companionEntries), failure))
            if (std::none_of(others.cbegin(), others.cend(), [&](const NameInPlace& name) { return name.path == other.path; }))
                others << other;
    if (*failure || others.isEmpty())
        return {};
    const IdentityRead read = CompanionIdentity(companion);
    if (read.Failed()) {
        // A damaged companion opens with no file: it is nobody's to keep.
        if (read.failure.kind == ReadFailure::Kind::ForNow)
            *failure = read.failure;
        return {};
    }
    if (!read.identity || read.identity->isEmpty())
        return {};
    QStringList savedWith;
    for (const NameInPlace& other : others) {
        bool goesWith = other.identity == *read.identity;
        // A save of that name stopped between its renames: the companion is its new one, and
        // its ".zlk" follows at its next open.
        const QStringList& otherEntries = FolderOf(other.path) == FolderOf(path) ? entries : companionEntries;
        for (const QString& text : TemporariesBeside(other.path, otherEntries, kNewMark)) {
            ReadFailure unread;
            const std::optional<QByteArray> bytes = goesWith ? std::nullopt : FileBytes(text, &unread);
            if (!bytes && unread.kind == ReadFailure::Kind::ForNow) {
                *failure = unread;
                return {};
            }
            goesWith = goesWith || (bytes && IdentityOf(*bytes) == *read.identity);
        }
        if (goesWith)
            savedWith << other.path;
    }
    return savedWith;
}

} // namespace Analysis::Internal
