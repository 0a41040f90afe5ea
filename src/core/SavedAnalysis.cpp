// Opening and saving an analysis: the steps of each, over the files that hold its parts.
#include "core/SavedAnalysisInternal.h"

#include "core/Database.h"
#include "core/LockFiles.h"
#include "core/OutsideFile.h"
#include "core/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <future>
#include <memory>
#include <vector>

#include <unistd.h>

namespace Analysis {

struct AnalysisLockFiles {
    std::vector<std::unique_ptr<LockFiles::LockFile>> held;
};

using namespace Internal;

namespace {

bool SameFile(const QString& a, const QString& b)
{
    const QFileInfo first(a), second(b);
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return QDir::cleanPath(first.absoluteFilePath()) == QDir::cleanPath(second.absoluteFilePath());
}

// The files of the saved analysis that a path names: the ".zlk" at the end of its links and the
// companion that the name beside that file leads to, each as the system resolves it, there or
// not yet. A save through a link writes the file at its end and keeps the link, as editors do,
// and locks that file, as a program on the file itself does; so for a companion that is a link.
struct PairFiles {
    OutsideFile::Named text;
    OutsideFile::Named companion;
    QString companionName;   // the companion's name beside the ".zlk"
};

PairFiles FilesNamedBy(const QString& path)
{
    PairFiles files;
    files.text = OutsideFile::FileNamedBy(path);
    files.companionName = CompanionPath(files.text.file);
    files.companion = OutsideFile::FileNamedBy(files.companionName);
    return files;
}

// The pair a save at path writes, known before anything changes: each file a plain file, or
// none yet in a folder that exists. Empty otherwise, with why (a sentence) in refusal: a save
// never writes over a device, a fifo, a socket or a folder, nor puts its file in their place.
std::optional<PairFiles> SaveFilesNamedBy(const QString& path, QString* refusal)
{
    const PairFiles files = FilesNamedBy(path);
    if (files.text.error == ELOOP) {
        *refusal = QStringLiteral("The file %1 is a link that leads to no file: %2.")
                       .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(ELOOP)));
        return std::nullopt;
    }
    const struct {
        const char* what;
        QString name;
        const OutsideFile::Named& named;
    } both[] = {{"The file", path, files.text}, {"The database file", files.companionName, files.companion}};
    for (const auto& file : both) {
        if (const QString why = OutsideFile::PlainFileRefusal(file.named); !why.isEmpty()) {
            *refusal = QStringLiteral("%1 %2 cannot be written: %3")
                           .arg(QLatin1String(file.what), QDir::toNativeSeparators(file.name), why);
            return std::nullopt;
        }
    }
    return files;
}

// A saved analysis must never lay its files over the program's own database.
bool TouchesAnalysisDatabase(const QString& path, const QString& companion)
{
    const QString database = Db::Connection().databaseName();
    return !database.isEmpty() && (SameFile(path, database) || SameFile(companion, database));
}

// The open stops at a file it cannot read: one it may read later is left to a later
// open, a damaged one is refused with the reason. The file is changed in place: a call
// that moved it in would leave its paths empty for the other arguments where the compiler
// evaluates the move first.
void Refuse(SavedFile& file, const ReadFailure& failure)
{
    switch (failure.kind) {
    case ReadFailure::Kind::None:
        break;
    case ReadFailure::Kind::ForNow:
        file.problem = OpenProblem::CannotReadNow;
        file.reason = failure.Text();
        break;
    case ReadFailure::Kind::DamagedText:
        file.problem = OpenProblem::FileUnreadable;
        file.unreadable = failure.path;
        file.reason = failure.clause;
        break;
    case ReadFailure::Kind::DamagedCompanion:
        file.problem = OpenProblem::CompanionUnreadable;
        file.unreadable = failure.path;
        file.reason = failure.clause;
        break;
    }
}

// Takes the analysis's locks, the ".zlk"'s and then its companion's, waiting briefly while
// another program holds one; refusal says why they could not be taken, as a sentence. Every
// name that shares a companion takes its lock, so no two programs write or tidy it at once.
// A folder where no program can write is used without them: none can write the pair there.
AnalysisLock LockAnalysis(const QString& path, const QString& companion, QString* refusal)
{
    constexpr std::chrono::milliseconds kWait(2000);
    auto locks = std::make_shared<AnalysisLockFiles>();
    for (const QString& locked : {path, companion}) {
        // A lock whose program is gone from this computer, or that names no program, is taken
        // over at once; another computer's once it is far older than an open or a save takes.
        auto lock = std::make_unique<LockFiles::LockFile>(locked + kLockSuffix, std::chrono::minutes(5));
        const LockFiles::Taking taking = LockFiles::Take(*lock, kWait);
        switch (taking.outcome) {
        case LockFiles::Taking::Outcome::Taken:
            locks->held.push_back(std::move(lock));
            break;
        case LockFiles::Taking::Outcome::FolderCannotBeWritten:
            break;
        case LockFiles::Taking::Outcome::Held:
            *refusal = QStringLiteral("Another program is using the analysis. ") +
                       LockFiles::RemoveIfNoProgramRuns(lock->Path());
            return {};
        case LockFiles::Taking::Outcome::Failed:
            *refusal = taking.reason;
            return {};
        }
    }
    return locks;
}

// Which save is at path, the fingerprint of its ".zlk"'s bytes just read (empty when there is
// no ".zlk"); read under the analysis's lock, so that no other save comes between the bytes,
// the time and the companion. None, with the failure, when the companion cannot be read.
std::optional<SavedVersion> VersionOf(const QString& path, const QString& companion, const QString& text,
                                      ReadFailure* failure)
{
    const std::optional<QString> companionPrint = CompanionFingerprint(companion, failure);
    if (!companionPrint)
        return std::nullopt;
    return SavedVersion{text, text.isEmpty() ? QDateTime() : QFileInfo(path).lastModified(), *companionPrint, {}};
}

// Which save is at path now, whatever its ".zlk" holds (one that cannot be read for good is
// known by why); none, with the failure, when a file cannot be read for now.
std::optional<SavedVersion> CurrentVersion(const QString& path, const QString& companion, ReadFailure* failure)
{
    if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink())
        return VersionOf(path, companion, QString(), failure);
    ReadFailure unread;
    const std::optional<QByteArray> bytes = FileBytes(path, &unread);
    if (!bytes && unread.kind == ReadFailure::Kind::ForNow) {
        *failure = unread;
        return std::nullopt;
    }
    return VersionOf(path, companion, bytes ? Fingerprint(*bytes) : QStringLiteral("unreadable: ") + unread.clause,
                     failure);
}

SaveResult CannotTell(const ReadFailure& failure)
{
    return {false, QStringLiteral("It cannot be read to see whether another program saved it since: ") +
                       (failure.path.isEmpty() ? failure.clause : failure.Text())};
}

// What is there is not what a save may replace unasked: nothing was written.
SaveResult AskFirst(const SavedVersion& found, const QString& companionOf)
{
    SaveResult changed{false, companionOf.isEmpty()
                                  ? QStringLiteral("Another program saved it after it was opened or last saved here.")
                                  : QStringLiteral("Its database file goes with %1 too.")
                                        .arg(QDir::toNativeSeparators(companionOf))};
    changed.changedOnDisk = true;
    changed.version = found;
    changed.companionOf = companionOf;
    return changed;
}

// CheckExpectedSave under a lock the caller holds. A companion that another name's file goes
// with is never replaced unasked, whether the save at path was expected or not.
SaveResult CheckExpectedSaveLocked(const QString& path, const QString& companion,
                                   const std::optional<SavedVersion>& expected)
{
    // The reads of one check share one time.
    const OpenReadTime time;
    // A save killed half-way is either save, whichever recovery makes of it.
    TidyBeforeUse(path, companion);
    // What may not be replaced is refused before anything is asked.
    if (const QString notWritable = SaveRefusal(path, companion); !notWritable.isEmpty())
        return {false, notWritable};
    ReadFailure failure;
    std::optional<SavedVersion> found = CurrentVersion(path, companion, &failure);
    if (!found)
        return CannotTell(failure);
    found->sharedWith = OtherFilesOfCompanion(path, companion, &failure);
    if (failure)
        return CannotTell(failure);
    QStringList unasked = found->sharedWith;
    if (expected)
        for (const QString& accepted : expected->sharedWith)
            unasked.removeAll(accepted);
    // Only the save expected is this analysis's to replace; another file that the user chose is
    // replaced as it is, and so is a ".zlk" gone since (none of its saves is there).
    bool changed = false;
    if (expected) {
        const bool gone = found->text.isEmpty() && !expected->text.isEmpty();
        changed = !gone && (found->text != expected->text || found->written != expected->written ||
                            found->companion != expected->companion);
    }
    if (!changed && unasked.isEmpty())
        return {};
    return AskFirst(*found, unasked.isEmpty() ? found->sharedWith.value(0) : unasked.first());
}

// Whether a save left a companion under a temporary name beside where the companion goes.
bool CompanionKeptBeside(const QString& companion)
{
    return !TemporariesBeside(companion, FolderEntries(FolderOf(companion))).isEmpty();
}

} // namespace

QString CompanionPath(const QString& path)
{
    const qsizetype folderEnd = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1;
    const QString name = path.mid(folderEnd);
    const qsizetype period = name.lastIndexOf(QLatin1Char('.'));
    QString stem = period < 0 ? name : name.left(period);
    if (period >= 0 && name.mid(period).compare(QLatin1String(".mdb"), Qt::CaseInsensitive) == 0)
        stem = name;
    return path.left(folderEnd) + stem + QStringLiteral(".mdb");
}

namespace {

// ReadSavedFile; attached: where the companion, attached to read its identity, stays attached
// for the load that follows (none detaches it).
SavedFile ReadSaved(const QString& named, std::optional<CompanionRead>* attached)
{
    SavedFile file;
    const OpenReadTime time;
    file.readDeadline = *OpenReadTime::Current();
    const PairFiles files = FilesNamedBy(named);
    const QString& path = files.text.file;
    file.companion = files.companion.file;
    // A link is followed only to a plain file, or to none; and what is not a plain file is not
    // opened, nor locked beside, whatever name leads to it.
    const auto notAFile = [](const OutsideFile::Named& at) {
        return at.error == 0 || at.error == ELOOP ? OutsideFile::PlainFileRefusal(at) : QString();
    };
    if (const QString why = notAFile(files.text); !why.isEmpty()) {
        file.problem = OpenProblem::FileUnreadable;
        file.unreadable = named;
        file.reason = why;
        return file;
    }
    if (const QString why = notAFile(files.companion); !why.isEmpty()) {
        file.problem = OpenProblem::CompanionUnreadable;
        file.unreadable = files.companionName;
        file.reason = why;
        return file;
    }
    if (TouchesAnalysisDatabase(path, file.companion)) {
        file.problem = OpenProblem::UnrecognizedFormat;
        return file;
    }
    QString refusal;
    file.lock = LockAnalysis(path, file.companion, &refusal);
    if (!refusal.isEmpty()) {
        file.problem = OpenProblem::CannotReadNow;
        file.reason = refusal;
        return file;
    }
    // Before the companion is looked for: a first save killed between its renames gets
    // its companion here.
    if (const ReadFailure failure = TidyBeforeUse(path, file.companion)) {
        Refuse(file, failure);
        return file;
    }
    // Something at its path that is not a file is there, but no companion.
    if (!QFileInfo(file.companion).isFile() && !QFileInfo(file.companion).exists()) {
        // A first save killed between its renames keeps its companion under a temporary
        // name when its ".zlk", damaged since, could not take it back: then the ".zlk" is
        // what is wrong, not a lost companion.
        ReadFailure ignored;
        const std::optional<QByteArray> bytes =
            CompanionKeptBeside(file.companion) ? FileBytes(path, &ignored) : std::nullopt;
        file.problem = bytes && !ReadHeader(*bytes) ? OpenProblem::UnrecognizedFormat : OpenProblem::CompanionMissing;
        return file;
    }

    ReadFailure failure;
    const std::optional<QByteArray> bytes = FileBytes(path, &failure);
    if (!bytes) {
        file.problem = OpenProblem::FileUnreadable;
        file.unreadable = path;
        file.reason = failure.clause;
        return file;
    }
    const std::optional<SavedFields> fields = ReadHeader(*bytes);
    if (!fields) {
        file.problem = OpenProblem::UnrecognizedFormat;
        return file;
    }
    // The file's identity and the version of both files are worked out from their bytes,
    // each on a thread of its own, beside the companion's attach and reads, which take
    // about as long. Where no thread can be started, or the program has one processor, on
    // which threads would only wait for each other, the work is done here, when asked for.
    const auto kBeside = QThread::idealThreadCount() > 1 ? std::launch::async | std::launch::deferred
                                                         : std::launch::deferred;
    std::future<QString> ownIdentity = std::async(kBeside, [bytes = *bytes] { return IdentityOf(bytes); });
    ReadFailure versionFailure;
    std::future<std::optional<SavedVersion>> version =
        std::async(kBeside, [&path, &versionFailure, companion = file.companion, text = Fingerprint(*bytes),
                             openTime = file.readDeadline] {
            // The hash of the companion takes as long as the file is, and the open's clock does
            // not see this thread's work: it counts against what is left of the open's time on
            // this thread's own clock.
            const OpenReadTime ownTime(openTime.ForThisThread());
            return VersionOf(path, companion, text, &versionFailure);
        });
    const IdentityRead identity = CompanionIdentity(file.companion, attached);
    const QString identityOfFile = ownIdentity.get();
    const std::optional<SavedVersion> versionAtOpen = version.get();
    if (identity.Failed()) {
        Refuse(file, identity.failure);
        return file;
    }
    // A companion without an identity (an earlier save) goes with any file.
    if (identity.identity && *identity.identity != identityOfFile) {
        file.problem = OpenProblem::CompanionMismatch;
        return file;
    }
    if (!versionAtOpen) {
        Refuse(file, versionFailure);
        return file;
    }
    file.fields = *fields;
    file.resultLines = SavedResultLinesOf(TextFile::Decode(*bytes));
    file.version = *versionAtOpen;
    return file;
}

// LoadCompanion, from the companion as ReadSaved left it attached, or attached anew.
bool LoadSaved(SavedFile& file, const std::optional<CompanionRead>& attached)
{
    const OpenReadTime time(file.readDeadline);
    if (!QFileInfo::exists(file.companion)) {
        file.problem = OpenProblem::CompanionMissing;
        return false;
    }
    Refuse(file, attached ? LoadCompanionTables(*attached) : LoadCompanionTables(file.companion));
    return file.problem == OpenProblem::None;
}

} // namespace

SavedFile ReadSavedFile(const QString& path)
{
    return ReadSaved(path, nullptr);
}

bool LoadCompanion(SavedFile& file)
{
    return LoadSaved(file, std::nullopt);
}

SavedFile OpenSavedFile(const QString& path)
{
    std::optional<CompanionRead> attached;
    SavedFile file = ReadSaved(path, &attached);
    if (file.problem == OpenProblem::None)
        LoadSaved(file, attached);
    return file;
}

SaveResult CheckSaveTarget(const QString& path)
{
    QString refusal;
    const std::optional<PairFiles> files = SaveFilesNamedBy(path, &refusal);
    if (!files)
        return {false, refusal};
    if (TouchesAnalysisDatabase(files->text.file, files->companion.file))
        return {false, QStringLiteral("It would replace the program's own database.")};
    // Such a file would be taken for the lock of the name without it, and never for an
    // analysis that shares a companion.
    if (IsLockFileName(QFileInfo(path).fileName()))
        return {false, QStringLiteral("A name that ends in %1 is kept for the files that hold other programs off "
                                      "an analysis while it is opened or saved.")
                           .arg(kLockSuffix)};
    return {};
}

std::optional<SavedVersion> ExpectedSave(const QString& path, const AnalysisFile& open)
{
    if (open.untitled || !SameFile(path, open.path))
        return std::nullopt;
    return open.version;
}

SaveResult CheckExpectedSave(const QString& named, const std::optional<SavedVersion>& expected)
{
    QString refusal;
    const std::optional<PairFiles> files = SaveFilesNamedBy(named, &refusal);
    if (!files)
        return {false, refusal};
    const AnalysisLock lock = LockAnalysis(files->text.file, files->companion.file, &refusal);
    if (!refusal.isEmpty())
        return {false, refusal};
    return CheckExpectedSaveLocked(files->text.file, files->companion.file, expected);
}

SaveResult WriteSavedAnalysis(const QString& named, const AnalysisState& state, const QStringList& carriedOver,
                              const std::optional<SavedVersion>& expected, const std::optional<int>& lastRun)
{
    QString refusal;
    const std::optional<PairFiles> files = SaveFilesNamedBy(named, &refusal);
    if (!files)
        return {false, refusal};
    const QString& path = files->text.file;
    const QString& companion = files->companion.file;
    const AnalysisLock lock = LockAnalysis(path, companion, &refusal);
    if (!refusal.isEmpty())
        return {false, refusal};
    if (SaveResult current = CheckExpectedSaveLocked(path, companion, expected); !current.saved)
        return current;
    SaveResult result = WriteSave(path, companion, {HeaderLines(state), carriedOver, lastRun});
    if (result.saved)
        result.version.written = QFileInfo(path).lastModified();
    return result;
}

} // namespace Analysis
