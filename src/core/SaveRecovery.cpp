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
//   saved before identities).
// At most one of them moves. Every identity the choice rests on is read first: when one
// cannot be read, nothing moves and nothing is deleted. Otherwise the leftovers are
// deleted once the one move is done or none applies.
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
        if (DurableFile::Replace(from, to))
            return ReadFailure();
        return ReadFailure{ReadFailure::Kind::ForNow, to,
                           QStringLiteral("it cannot be replaced by %1.").arg(QDir::toNativeSeparators(from))};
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
    if (!hasText)
        return {};
    // A first save's ".zlk" is in place: its companion follows. Otherwise the previous
    // companion goes back beside the previous ".zlk".
    const QString kind = hasCompanion ? kPreviousMark : kNewMark;
    for (const QString& other : TemporariesBeside(companion, folderEntries, kind)) {
        const IdentityRead read = CompanionIdentity(other);
        if (read.Failed())
            return read.failure;
        if (read.identity == textIdentity || (hasCompanion && !read.identity))
            return replace(other, companion);
    }
    return {};
}

} // namespace

// Brings the pair at target back to one complete save and removes what killed saves left
// beside it. Without such files there is nothing to bring back. When an identity that
// this rests on cannot be read, nothing is changed and the failure is returned.
ReadFailure TidyBeforeUse(const QString& target, const QString& companion)
{
    // The companion lies in the target's folder.
    const QStringList entries =
        QDir(FolderOf(target)).entryList(QDir::Files | QDir::Hidden | QDir::System);
    const QStringList leftBehind = TemporariesBeside(target, entries) + TemporariesBeside(companion, entries);
    if (leftBehind.isEmpty())
        return {};
    if (ReadFailure failure = RecoverInterruptedSave(target, companion, entries))
        return failure;
    bool removed = false;
    for (const QString& path : leftBehind)
        removed = QFile::remove(path) || removed;
    if (removed)
        DurableFile::SyncFolder(FolderOf(target));
    return {};
}

} // namespace Analysis::Internal
