// What killed saves leave beside a saved analysis, and what the next open or save does
// with it. A save writes its two files under temporary names beside their targets
// (SaveRenames.cpp), "<name>.zelk-new-…" for the new ".zlk" and the new companion and
// "<companion>.zelk-old-…" for a link to the previous companion, then renames them into
// place. Each leftover means:
// - a new ".zlk": the save stopped after its companion went into place; it goes into place
//   when the companion there carries its identity.
// - a new companion: a first save stopped after its ".zlk" went into place; it goes into
//   place when no companion is there and it carries the identity of the ".zlk" there, or of
//   that of another name sharing the companion (the tidy of any of them completes that save
//   before anything else may take the companion's place).
// - a previous companion: the save stopped before its ".zlk" went into place; it goes back
//   when the companion there does not go with the ".zlk" there and it does (or it was
//   saved before identities), and when a first save took it away for its ".zlk" and
//   neither file is there. Never while the companion there goes with another name there that
//   shares it ("site.zlk" for "site.ZLK"): that is the other name's finished save, and the
//   previous companion what it left.
// A leftover companion whose bytes are not a whole database (empty, cut, anything else)
// is of unknown content: it replaces nothing. At most one leftover moves, and every
// identity the choice rests on is read first: when one cannot be read, nothing moves.
// A leftover is deleted only once a complete pair that can be read stands without it:
// a ".zlk" whose lines 1 to 12 read and a companion saved with it (or before identities).
// The tidy of one name looks at every name that shares its companion: a name's leftovers go
// once its own pair stands, the companion's once any of these pairs stands, but for a new
// companion that carries the identity of a ".zlk" there without its pair, which that name's
// first save needs. A new ".zlk" of a name with no ".zlk" in place is a first save's that
// stopped before any rename: nothing completes it, and the next open or save of that name
// deletes it at once, with its new companion.
// Journals of unfinished changes beside the companion that a save replaces move with the
// previous companion ("<companion>.zelk-old-…-wal"), and go with it as one: they return
// beside the companion while the previous companion is still that very file, come back
// with it when it goes back (the file first, then its journals, so journals whose file is
// gone are those of the companion in place), and are deleted before it, never alone. A
// journal that cannot go back, as one of its suffix lies beside the companion already, is
// kept with its file.
// Only names of the form a save gives its temporaries are leftovers: "<name>.zelk-new-" or
// "<name>.zelk-old-" and six letters or digits, with a journal's suffix after a previous
// companion's; anything else beside the pair is not this program's to delete.
// The analysis's locks (SavedAnalysis.cpp) are held throughout, so no other program moves
// these files meanwhile; their files ("<name>.lock", "<companion>.lock") are not leftovers.
#include "core/SavedAnalysisInternal.h"

#include "core/DurableFile.h"
#include "core/TextFile.h"

#include <QFile>
#include <QSet>

namespace Analysis::Internal {

namespace {

// Whether name is one a save gives a temporary beside finalName's file: the mark, the kind
// (either when kind is empty), "-" and six letters or digits, as the file itself (journal
// empty) or with the suffix of a journal SQLite keeps beside it (journal that suffix).
bool IsTemporaryName(const QString& name, const QString& finalName, const QString& kind, QString* journal)
{
    if (!name.startsWith(finalName) || !QStringView(name).mid(finalName.size()).startsWith(kTemporaryMark))
        return false;
    QStringView rest = QStringView(name).mid(finalName.size() + kTemporaryMark.size());
    const auto takeKind = [&rest](const QString& marked) {
        if (!rest.startsWith(marked) || !rest.mid(marked.size()).startsWith(QLatin1Char('-')))
            return false;
        rest = rest.mid(marked.size() + 1);
        return true;
    };
    if (!(kind.isEmpty() ? takeKind(kNewMark) || takeKind(kPreviousMark) : takeKind(kind)))
        return false;
    constexpr int kRandomLetters = 6;
    if (rest.size() < kRandomLetters)
        return false;
    for (const QChar letter : rest.first(kRandomLetters))
        if (letter.unicode() > 127 || !letter.isLetterOrNumber())
            return false;
    rest = rest.mid(kRandomLetters);
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        if (rest == QLatin1String(suffix)) {
            *journal = QString::fromLatin1(suffix);
            return true;
        }
    }
    return false;
}

// Journals left under a save's temporary name beside the companion whose file is no longer
// there: the previous companion went back into place before them.
QStringList JournalsWithoutTheirFile(const QString& companion, const QStringList& folderEntries)
{
    const QFileInfo info(companion);
    QStringList journals;
    QString suffix;
    for (const QString& entry : folderEntries)
        if (IsTemporaryName(entry, info.fileName(), QString(), &suffix) && !suffix.isEmpty() &&
            !folderEntries.contains(entry.chopped(suffix.size())))
            journals << info.absoluteDir().filePath(entry);
    return journals;
}

// Whether the bytes of a file show that it is no whole database: no SQLite header, or fewer
// pages than the header says it has (when it says so reliably), as in an empty file or a cut
// copy, or anything but a plain file (a fifo is not opened: that would wait for a writer).
// A file that cannot be read shows nothing: the identity read then says why.
bool ShowsNoWholeDatabase(const QString& path)
{
    const std::unique_ptr<QFile> file = TextFile::OpenToRead(path);
    if (!file)
        return !QFileInfo(path).isFile();
    const std::optional<SqliteSchema::FileHeader> header =
        SqliteSchema::ReadHeader(file->read(SqliteSchema::FileHeader::kSize));
    if (file->error() != QFileDevice::NoError)
        return false;
    if (!header)
        return true;
    if (!header->PageCountValid())
        return false;
    return file->size() < qint64(header->pageCount) * header->pageSize;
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

// Whether the companion, of this identity, is the save of another name that shares it: a file
// there other than target's own whose bytes carry the identity. failure: such a file cannot be
// read for now.
bool AnotherNameGoesWith(const QString& target, const QString& identity, const QStringList& folderEntries,
                         ReadFailure* failure)
{
    for (const NameInPlace& other : OtherNamesInPlace(target, folderEntries, failure))
        if (other.identity == identity)
            return true;
    return false;
}

// A companion left under a temporary name, and the identity it was saved with (none for one
// saved before identities).
struct Leftover {
    QString path;
    std::optional<QString> identity;
};

// The leftover companions of one kind whose bytes are those of a whole database, with their
// identities; the failure when one cannot be read.
ReadFailure WholeLeftovers(const QString& companion, const QStringList& folderEntries, const QString& kind,
                           QList<Leftover>* found)
{
    for (const QString& other : TemporariesBeside(companion, folderEntries, kind)) {
        if (ShowsNoWholeDatabase(other))
            continue;
        const IdentityRead read = CompanionIdentity(other);
        if (read.Failed())
            return read.failure;
        found->append({other, read.identity});
    }
    return {};
}

// A save killed between its two renames leaves one half of the new pair in place beside
// the other half of the previous one (or beside nothing, for a first save), and both
// halves of each pair still there under temporary names. Completes the new pair when its
// other half is whole, else puts the previous companion back; a pair that belongs
// together is left alone. Every identity that the choice rests on is read before
// anything moves: when one cannot be read, nothing is changed and the failure is
// returned. None when the pair is complete or nothing could complete it.
ReadFailure RecoverInterruptedSave(const QString& target, const QString& companion, const QStringList& folderEntries,
                                   const QStringList& companionEntries)
{
    // A companion takes its journals along, after it: any left behind by a kill are then
    // known for the companion's (JournalsReturned).
    const auto replace = [](const QString& from, const QString& to) {
        QString why;
        if (!DurableFile::Replace(from, to, &why))
            return ReadFailure{ReadFailure::Kind::ForNow, to,
                               QStringLiteral("it cannot be replaced by %1: %2.").arg(QDir::toNativeSeparators(from), why)};
        for (const QString& journal : JournalsBeside(from)) {
            const QString beside = to + journal.mid(from.size());
            if (!QFileInfo::exists(beside) && !QFileInfo(beside).isSymLink())
                DurableFile::Replace(journal, beside);
        }
        return ReadFailure();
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
    // A companion that another name there goes with is that name's finished save, and a
    // previous companion beside it is what that save left: it never goes back over it.
    if (hasCompanion && companionIdentity.identity && !companionIdentity.identity->isEmpty()) {
        if (AnotherNameGoesWith(target, *companionIdentity.identity, folderEntries, &failure))
            return {};
        if (failure)
            return failure;
    }
    // Where no companion is in place, a first save whose ".zlk" is in place, this name's or that
    // of another name sharing the companion, gets its companion: what its own next open would
    // do, before anything else may take the companion's place.
    if (!hasCompanion) {
        QStringList inPlace;
        if (hasText)
            inPlace << *textIdentity;
        for (const NameInPlace& other : OtherNamesInPlace(target, folderEntries, &failure))
            inPlace << other.identity;
        if (failure)
            return failure;
        QList<Leftover> made;
        if (ReadFailure unread = WholeLeftovers(companion, companionEntries, kNewMark, &made))
            return unread;
        for (const QString& identity : std::as_const(inPlace))
            for (const Leftover& file : std::as_const(made))
                if (file.identity == identity)
                    return replace(file.path, companion);
        if (hasText)
            return {};
    }
    // The previous companion goes back beside the previous ".zlk", or alone where a first save
    // that could not finish took it away.
    QList<Leftover> previous;
    if (ReadFailure unread = WholeLeftovers(companion, companionEntries, kPreviousMark, &previous))
        return unread;
    for (const Leftover& file : std::as_const(previous))
        if (!hasText || file.identity == textIdentity || (hasCompanion && !file.identity))
            return replace(file.path, companion);
    return {};
}

// Puts back beside the companion the journals of unfinished changes that a save moved away
// from it and that belong to it still: those beside another link to the very file in place
// (the save stopped before its companion was replaced, possibly between two journals), and
// those whose file went back into place before them. A journal whose suffix lies beside the
// companion already stays where it is. True when one moved.
bool JournalsReturned(const QString& companion, const QStringList& folderEntries)
{
    if (!QFileInfo::exists(companion))
        return false;
    const auto returned = [&](const QString& journal, const QString& suffix) {
        const QString beside = companion + suffix;
        return !QFileInfo::exists(beside) && !QFileInfo(beside).isSymLink() && DurableFile::Replace(journal, beside);
    };
    bool moved = false;
    for (const QString& previous : TemporariesBeside(companion, folderEntries, kPreviousMark)) {
        const QStringList journals = JournalsBeside(previous);
        if (journals.isEmpty() || !OneFile(previous, companion))
            continue;
        for (const QString& journal : journals)
            moved = returned(journal, journal.mid(previous.size())) || moved;
    }
    QString suffix;
    for (const QString& journal : JournalsWithoutTheirFile(companion, folderEntries))
        if (IsTemporaryName(QFileInfo(journal).fileName(), QFileInfo(companion).fileName(), QString(), &suffix))
            moved = returned(journal, suffix) || moved;
    return moved;
}

} // namespace

bool IsSaveTemporary(const QString& name)
{
    const qsizetype mark = name.lastIndexOf(kTemporaryMark);
    QString journal;
    return mark > 0 && IsTemporaryName(name, name.left(mark), QString(), &journal);
}

bool IsLockFileName(const QString& name)
{
    return name.endsWith(kLockSuffix, Qt::CaseInsensitive);
}

QList<NameInPlace> OtherNamesInPlace(const QString& target, const QStringList& folderEntries, ReadFailure* failure)
{
    return NamesInPlace(target, NamesSharingCompanion(target, folderEntries), failure);
}

QList<NameInPlace> NamesInPlace(const QString& target, const QStringList& sharing, ReadFailure* failure)
{
    QList<NameInPlace> names;
    for (const QString& other : sharing) {
        if (OneFile(other, target) || !QFileInfo(other).isFile())
            continue;
        ReadFailure unread;
        const std::optional<QByteArray> bytes = FileBytes(other, &unread);
        if (!bytes && unread.kind == ReadFailure::Kind::ForNow) {
            *failure = unread;
            return {};
        }
        if (bytes)
            names.append({other, IdentityOf(*bytes)});
    }
    return names;
}

QStringList FolderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

QStringList TemporariesBeside(const QString& finalPath, const QStringList& folderEntries, const QString& kind)
{
    const QFileInfo info(finalPath);
    QStringList paths;
    QString journal;
    for (const QString& entry : folderEntries)
        if (IsTemporaryName(entry, info.fileName(), kind, &journal) && journal.isEmpty())
            paths << info.absoluteDir().filePath(entry);
    return paths;
}

// Brings the pair at target back to one complete save and removes what killed saves left
// beside it, once a complete pair stands without it. Without such files there is nothing
// to bring back. When an identity that this rests on cannot be read, nothing is changed
// and the failure is returned.
ReadFailure TidyBeforeUse(const QString& target, const QString& companion)
{
    // Every other name that shares the companion lies in the target's folder, whose saves leave
    // their temporaries there too; the companion's lie beside it, in another folder where a link
    // leads there.
    QStringList entries = FolderEntries(FolderOf(target));
    const bool companionBeside = FolderOf(companion) == FolderOf(target);
    QStringList companionEntries = companionBeside ? entries : FolderEntries(FolderOf(companion));
    const QStringList names = QStringList{target} + NamesSharingCompanion(target, entries);
    const auto leftovers = [&] {
        QStringList found =
            TemporariesBeside(companion, companionEntries) + JournalsWithoutTheirFile(companion, companionEntries);
        for (const QString& name : names)
            found += TemporariesBeside(name, entries);
        return found;
    };
    const auto lookAgain = [&] {
        entries = FolderEntries(FolderOf(target));
        companionEntries = companionBeside ? entries : FolderEntries(FolderOf(companion));
    };
    if (leftovers().isEmpty())
        return {};
    if (JournalsReturned(companion, companionEntries))
        lookAgain();
    if (ReadFailure failure = RecoverInterruptedSave(target, companion, entries, companionEntries))
        return failure;
    // What a name's saves left goes once its complete pair stands; the companion's, once any
    // name's does (the companion in place is then that name's save).
    QStringList standing;
    for (const QString& name : names)
        if (CompletePairStands(name, companion))
            standing << name;
    lookAgain();
    // The identities of the ".zlk" files in place without their pair: a new companion of one of
    // them is what that name's first save needs, which no tidy deletes.
    ReadFailure failure;
    QSet<QString> unfinished;
    for (const NameInPlace& other : OtherNamesInPlace(target, entries, &failure))
        if (!standing.contains(other.path))
            unfinished.insert(other.identity);
    if (failure)
        return failure;
    if (!standing.contains(target) && QFileInfo(target).isFile()) {
        const std::optional<QByteArray> bytes = FileBytes(target, &failure);
        if (!bytes && failure.kind == ReadFailure::Kind::ForNow)
            return failure;
        if (bytes)
            unfinished.insert(IdentityOf(*bytes));
    }
    // With no ".zlk" in place, a new one that the recovery did not put there is a first save's
    // that stopped before its ".zlk" went in place, which nothing completes: it goes at once, and
    // so does its new companion. Otherwise target's go once its pair stands.
    const bool textInPlace = QFileInfo::exists(target) || QFileInfo(target).isSymLink();
    const QStringList abandoned =
        !textInPlace || standing.contains(target) ? TemporariesBeside(target, entries, kNewMark) : QStringList();
    QSet<QString> abandonedIdentities;
    for (const QString& text : abandoned)
        if (const std::optional<QByteArray> bytes = FileBytes(text))
            abandonedIdentities.insert(IdentityOf(*bytes));
    QStringList left = abandoned;
    for (const QString& previous : TemporariesBeside(companion, companionEntries, kPreviousMark))
        if (!standing.isEmpty())
            left << previous;
    for (const QString& made : TemporariesBeside(companion, companionEntries, kNewMark)) {
        const IdentityRead read = ShowsNoWholeDatabase(made) ? IdentityRead() : CompanionIdentity(made);
        if (read.Failed() || (read.identity && unfinished.contains(*read.identity)))
            continue;
        if (!standing.isEmpty() || (read.identity && abandonedIdentities.contains(*read.identity)))
            left << made;
    }
    for (const QString& name : std::as_const(standing))
        if (name != target)
            left += TemporariesBeside(name, entries);
    bool removed = false;
    for (const QString& path : std::as_const(left)) {
        const QStringList journals = JournalsBeside(path);
        // The companion's own journals, which could not go back beside it.
        if (!journals.isEmpty() && OneFile(path, companion))
            continue;
        // Its journals first: any left without their file would be taken for the companion's.
        bool whole = true;
        for (const QString& journal : journals)
            whole = QFile::remove(journal) && whole;
        removed = (whole && QFile::remove(path)) || removed;
    }
    if (removed) {
        DurableFile::SyncFolder(FolderOf(target));
        if (!companionBeside)
            DurableFile::SyncFolder(FolderOf(companion));
    }
    return {};
}

} // namespace Analysis::Internal
