// What killed saves leave beside a saved analysis, and what the next open or save does
// with it. A save writes its two files under temporary names beside their targets
// (SaveRenames.cpp), "<name>.zelk-new-…" for the new ".zlk" and the new companion and
// "<companion>.zelk-old-…" for a link to the previous companion, then renames them into
// place. Each leftover means:
// - a new ".zlk": the save stopped after its companion went into place; it goes into place
//   when the companion there carries its identity.
// - a new companion: a first save stopped after its ".zlk" went into place; it goes into
//   place when no companion is there and it carries the identity of the ".zlk" there.
// - a previous companion: the save stopped before its ".zlk" went into place; it goes back
//   when the companion there does not go with the ".zlk" there and it does (or it was
//   saved before identities), and when a first save took it away for its ".zlk" and
//   neither file is there.
// A leftover companion whose bytes are not a whole database (empty, cut, anything else)
// is of unknown content: it replaces nothing. At most one leftover moves, and every
// identity the choice rests on is read first: when one cannot be read, nothing moves.
// A leftover is deleted only once a complete pair that can be read stands without it:
// a ".zlk" whose lines 1 to 12 read and a companion saved with it (or before identities).
// Journals of unfinished changes beside the companion that a save replaces move with the
// previous companion ("<companion>.zelk-old-…-journal"), and go as leftovers with it.
// The analysis's locks (SavedAnalysis.cpp) are held throughout, so no other program moves
// these files meanwhile; their files ("<name>.lock", "<companion>.lock") are not leftovers.
#include "core/SavedAnalysisInternal.h"

#include "core/DurableFile.h"

#include <QFile>

namespace Analysis::Internal {

namespace {

// The temporary files of one kind ("new", "old", or any kind when empty) that saves left
// beside a saved file, among the names of its folder's entries.
QStringList TemporariesBeside(const QString& finalPath, const QStringList& folderEntries,
                              const QString& kind = QString())
{
    const QFileInfo info(finalPath);
    const QString prefix = info.fileName() + kTemporaryMark + kind;
    QStringList paths;
    for (const QString& name : folderEntries)
        if (name.startsWith(prefix) && name.size() > prefix.size())
            paths << info.absoluteDir().filePath(name);
    return paths;
}

// Whether the bytes of a file show that it is no whole database: no SQLite header, or fewer
// pages than the header says it has (when it says so reliably), as in an empty file or a cut
// copy, or anything but a plain file (a fifo is not opened: that would wait for a writer).
// A file that cannot be read shows nothing: the identity read then says why.
bool ShowsNoWholeDatabase(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const std::optional<SqliteSchema::FileHeader> header =
        SqliteSchema::ReadHeader(file.read(SqliteSchema::FileHeader::kSize));
    if (file.error() != QFileDevice::NoError)
        return false;
    if (!header)
        return true;
    if (!header->PageCountValid())
        return false;
    return file.size() < qint64(header->pageCount) * header->pageSize;
}

// Whether a complete pair that can be read stands at target: its lines 1 to 12 read, and
// its companion reads and was saved with it (or before identities).
bool CompletePairStands(const QString& target, const QString& companion)
{
    if (!QFileInfo(target).isFile() || !QFileInfo(companion).isFile())
        return false;
    const std::optional<QByteArray> bytes = FileBytes(target);
    if (!bytes || !ReadHeader(*bytes))
        return false;
    const IdentityRead read = CompanionIdentity(companion);
    return !read.Failed() && (!read.identity || *read.identity == IdentityOf(*bytes));
}

// A save killed between its two renames leaves one half of the new pair in place beside
// the other half of the previous one (or beside nothing, for a first save), and both
// halves of each pair still there under temporary names. Completes the new pair when its
// other half is whole, else puts the previous companion back; a pair that belongs
// together is left alone. Every identity that the choice rests on is read before
// anything moves: when one cannot be read, nothing is changed and the failure is
// returned. None when the pair is complete or nothing could complete it.
ReadFailure RecoverInterruptedSave(const QString& target, const QString& companion, const QStringList& folderEntries)
{
    const auto replace = [](const QString& from, const QString& to) {
        QString why;
        if (DurableFile::Replace(from, to, &why))
            return ReadFailure();
        return ReadFailure{ReadFailure::Kind::ForNow, to,
                           QStringLiteral("it cannot be replaced by %1: %2.").arg(QDir::toNativeSeparators(from), why)};
    };
    const bool hasText = QFileInfo::exists(target);
    const bool hasCompanion = QFileInfo::exists(companion);
    ReadFailure failure;
    std::optional<QString> textIdentity;
    if (hasText) {
        const std::optional<QByteArray> bytes = FileBytes(target, &failure);
        if (!bytes)
            return failure;
        textIdentity = IdentityOf(*bytes);
    }
    IdentityRead companionIdentity;
    if (hasCompanion) {
        companionIdentity = CompanionIdentity(companion);
        if (companionIdentity.Failed())
            return companionIdentity.failure;
        // A companion from before identities goes with any file.
        if (hasText && (!companionIdentity.identity || *companionIdentity.identity == *textIdentity))
            return {};
        // The new companion is in place: its ".zlk" follows.
        for (const QString& text : TemporariesBeside(target, folderEntries, kNewMark)) {
            const std::optional<QByteArray> newBytes = FileBytes(text, &failure);
            if (!newBytes)
                return failure;
            if (companionIdentity.identity && IdentityOf(*newBytes) == *companionIdentity.identity)
                return replace(text, target);
        }
    }
    if (!hasText && hasCompanion)
        return {};
    // A first save's ".zlk" is in place: its companion follows. Otherwise the previous
    // companion goes back beside the previous ".zlk", or alone where a first save that
    // could not finish took it away.
    const QString kind = hasText && !hasCompanion ? kNewMark : kPreviousMark;
    for (const QString& other : TemporariesBeside(companion, folderEntries, kind)) {
        if (ShowsNoWholeDatabase(other))
            continue;
        const IdentityRead read = CompanionIdentity(other);
        if (read.Failed())
            return read.failure;
        if (!hasText || read.identity == textIdentity || (hasCompanion && !read.identity))
            return replace(other, companion);
    }
    return {};
}

// A save killed after it moved the journals of unfinished changes beside the companion to
// the previous companion's name, but before the new companion took its place, leaves them
// beside another link to the very companion that is still in place: they go back beside it,
// as the save found them. True when they did.
bool JournalsReturned(const QString& companion, const QStringList& folderEntries)
{
    if (!JournalsBeside(companion).isEmpty())
        return false;
    for (const QString& previous : TemporariesBeside(companion, folderEntries, kPreviousMark)) {
        if (JournalsBeside(previous).isEmpty())
            continue;
        if (OneFile(previous, companion))
            return MoveJournals(previous, companion);
    }
    return false;
}

} // namespace

// Brings the pair at target back to one complete save and removes what killed saves left
// beside it, once a complete pair stands without it. Without such files there is nothing
// to bring back. When an identity that this rests on cannot be read, nothing is changed
// and the failure is returned.
ReadFailure TidyBeforeUse(const QString& target, const QString& companion)
{
    // The companion lies in the target's folder.
    QStringList entries = QDir(FolderOf(target)).entryList(QDir::Files | QDir::Hidden | QDir::System);
    const QStringList leftBehind = TemporariesBeside(target, entries) + TemporariesBeside(companion, entries);
    if (leftBehind.isEmpty())
        return {};
    if (JournalsReturned(companion, entries))
        entries = QDir(FolderOf(target)).entryList(QDir::Files | QDir::Hidden | QDir::System);
    if (ReadFailure failure = RecoverInterruptedSave(target, companion, entries))
        return failure;
    if (!CompletePairStands(target, companion))
        return {};
    bool removed = false;
    for (const QString& path : leftBehind)
        removed = QFile::remove(path) || removed;
    if (removed)
        DurableFile::SyncFolder(FolderOf(target));
    return {};
}

} // namespace Analysis::Internal
