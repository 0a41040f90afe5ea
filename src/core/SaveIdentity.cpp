// The save identity: a table of the program's own beside the 18 analysis tables, holding
// the hash of the ".zlk" bytes written with it, so that Open knows a pair that was not
// saved together.
#include "core/SavedAnalysisInternal.h"

#include "core/Database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QHash>
#include <QSqlQuery>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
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
    // Not blocking: a fifo put there would wait for a writer.
    const int descriptor = ::open(QFile::encodeName(companion).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        if (errno == ENOENT)
            return QString();
        return failed(Clause(QString::fromLocal8Bit(std::strerror(errno))));
    }
    struct Closer {
        int descriptor;
        ~Closer() { ::close(descriptor); }
    } closer{descriptor};
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return failed(Clause(QString::fromLocal8Bit(std::strerror(errno))));
    if (!S_ISREG(status.st_mode))
        return kNotAFile;
    // A plain file's reads wait for nothing but a lock the file system enforces, which they
    // should wait for rather than fail.
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    const WorkDeadline deadline = OpenReadTime::Current() ? *OpenReadTime::Current() : OpenReadTime::Start();
    char chunk[64 * 1024];
    // Each piece's hash seeds the next one's.
    size_t hash = 0;
    for (;;) {
        if (deadline.hasExpired())
            return failed(QStringLiteral("it cannot be read within the time an open may take."));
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

QStringList NamesSharingCompanion(const QString& path, const QStringList& folderEntries)
{
    const QFileInfo info(path);
    const QString companion = CompanionPath(info.absoluteFilePath());
    // The companion's own journals ("site.mdb-wal"), the lock of a name without an extension
    // ("site.lock") and a save's temporaries ("site.zelk-new-…") end in names the rule maps to it
    // too: none is a saved analysis, and reading a lock this program holds would let it go.
    const QString journalStart = QFileInfo(companion).fileName() + QLatin1Char('-');
    QStringList names;
    for (const QString& name : folderEntries)
        if (name != info.fileName() && !name.startsWith(journalStart) && !IsLockFileName(name) &&
            !IsSaveTemporary(name) && CompanionPath(info.absoluteDir().filePath(name)) == companion)
            names << info.absoluteDir().filePath(name);
    return names;
}

QStringList OtherFilesOfCompanion(const QString& path, ReadFailure* failure)
{
    const QString companion = CompanionPath(path);
    if (!QFileInfo(companion).isFile())
        return {};
    const QStringList entries = FolderEntries(FolderOf(path));
    const QList<NameInPlace> others = OtherNamesInPlace(path, entries, failure);
    if (others.isEmpty())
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
        for (const QString& text : TemporariesBeside(other.path, entries, kNewMark)) {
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
