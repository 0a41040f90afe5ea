// A save's files: both written under temporary names beside the target, then renamed
// into place so that they replace the previous pair only together.
#include "core/SavedAnalysisInternal.h"

#include "core/Database.h"
#include "core/DurableFile.h"
#include "core/OutsideFile.h"
#include "core/RunInputs.h"

#include <QFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Analysis {

namespace Internal {

namespace {

std::function<void(Testing::SaveStep)>& SaveStepHook()
{
    static std::function<void(Testing::SaveStep)> hook;
    return hook;
}

void ReachSaveStep(Testing::SaveStep step)
{
    if (SaveStepHook())
        SaveStepHook()(step);
}

// Temporary files beside the target, removed unless moved into place.
class TemporaryFiles {
public:
    ~TemporaryFiles()
    {
        for (const QString& path : std::as_const(paths_))
            QFile::remove(path);
    }
    // Empty, with why (a sentence), when the folder takes no new file.
    QString Beside(const QString& finalPath, const QString& kind, QString* why)
    {
        QTemporaryFile file(finalPath + kTemporaryMark + kind + QStringLiteral("-XXXXXX"));
        file.setAutoRemove(false);
        if (!file.open()) {
            *why = QStringLiteral("The folder %1 cannot be written: %2.")
                       .arg(QDir::toNativeSeparators(FolderOf(finalPath)), file.errorString());
            return QString();
        }
        paths_.append(file.fileName());
        // The saved file keeps the permissions of the one it replaces; a new one gets
        // the usual ones rather than a temporary file's owner-only access.
        const QFileInfo previous(finalPath);
        file.setPermissions(previous.exists() ? previous.permissions()
                                              : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                                    QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
        return file.fileName();
    }
    void Forget(const QString& path) { paths_.removeAll(path); }

private:
    QStringList paths_;
};

// Keeps the previous companion under a second name until the new save is in place: another
// link to it where the folder makes one, else a copy. linkRefused: why no link was made.
bool KeepCopy(const QString& from, const QString& to, QString* why, QString* linkRefused)
{
    QFile::remove(to);
    return DurableFile::Link(from, to, linkRefused) || DurableFile::Copy(from, to, why);
}

SaveResult SaveFailed(const QString& reason, bool previousUnchanged = true)
{
    return {false, reason, previousUnchanged};
}

// Why the analysis database could not take the inputs of the last run; reason is a clause.
QString InputsNotReturned(const QString& reason)
{
    return QStringLiteral("The inputs could not be returned to those of the last run in the program's database "
                          "%1: %2")
        .arg(QDir::toNativeSeparators(Db::Connection().databaseName()), reason);
}

bool Exists(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// Moves the journals of the companion that the save replaces to lie beside the name it is
// kept under: beside the new companion, SQLite would roll them into it. They can go only
// with the very file (another link to it), not with a copy that the new companion outlives.
bool KeepJournalsWith(const QString& companion, const QString& kept, const QString& linkRefused, QString* error)
{
    const QStringList journals = JournalsBeside(companion);
    if (journals.isEmpty())
        return true;
    if (!OneFile(companion, kept)) {
        *error = QStringLiteral("The journal %1 of unfinished changes lies beside the database file %2, which cannot "
                                "be given a second name to keep the journal with it: %3.")
                     .arg(QDir::toNativeSeparators(journals.first()), QDir::toNativeSeparators(companion), linkRefused);
        return false;
    }
    return MoveJournals(companion, kept, error);
}

// What is at a path where a save puts a file must be a file that this user may replace, or
// nothing: a save never replaces a folder, a fifo or a device, nor a file that whoever made it
// read-only meant to keep, nor another user's file in a folder where only a file's owner may
// replace it (a rename over it would fail half-way, with the previous companion kept under a
// second name that this user could not remove).
bool MayReplace(const QString& path, const QString& what, const struct stat& folder, QString* error)
{
    const QString native = QDir::toNativeSeparators(path);
    struct stat found {};
    if (::stat(QFile::encodeName(path).constData(), &found) != 0) {
        if (errno == ENOENT)
            return true;
        *error = QStringLiteral("%1 %2 cannot be looked at: %3.")
                     .arg(what, native, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (!S_ISREG(found.st_mode)) {
        *error = QStringLiteral("%1 %2 is %3, not a file.").arg(what, native, OutsideFile::KindOf(found.st_mode));
        return false;
    }
    if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) != 0) {
        *error = QStringLiteral("%1 %2 may not be written: %3.")
                     .arg(what, native, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    const uid_t user = ::geteuid();
    if ((folder.st_mode & S_ISVTX) && user != 0 && found.st_uid != user && folder.st_uid != user) {
        *error = QStringLiteral("%1 %2 may not be replaced: %3 (another user owns it, in a folder where only a "
                                "file's owner may replace it).")
                     .arg(what, native, QString::fromLocal8Bit(std::strerror(EPERM)));
        return false;
    }
    return true;
}

} // namespace

QString SaveRefusal(const QString& target, const QString& companion)
{
    // The companion's folder is the target's, or another where a link leads.
    for (const auto& [path, what] : {std::pair{target, QStringLiteral("The file")},
                                     std::pair{companion, QStringLiteral("The database file")}}) {
        const QString folder = FolderOf(path);
        struct stat folderStatus {};
        if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) != 0 ||
            ::stat(QFile::encodeName(folder).constData(), &folderStatus) != 0)
            return QStringLiteral("The folder %1 cannot be written: %2.")
                .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(std::strerror(errno)));
        if (QString error; !MayReplace(path, what, folderStatus, &error))
            return error;
    }
    return QString();
}

bool OneFile(const QString& a, const QString& b)
{
    struct stat first {}, second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

QStringList JournalsBeside(const QString& database)
{
    QStringList journals;
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        if (Exists(database + QLatin1String(suffix)))
            journals << database + QLatin1String(suffix);
    return journals;
}

bool MoveJournals(const QString& from, const QString& to, QString* error)
{
    QStringList moved;
    const auto undo = [&] {
        for (const QString& suffix : std::as_const(moved))
            DurableFile::Replace(to + suffix, from + suffix);
    };
    for (const QString& journal : JournalsBeside(from)) {
        const QString suffix = journal.mid(from.size());
        QString why = QStringLiteral("a file of that name is there");
        if (Exists(to + suffix) || !DurableFile::Replace(journal, to + suffix, &why)) {
            undo();
            if (error)
                *error = QStringLiteral("The journal %1 cannot be moved to %2: %3.")
                             .arg(QDir::toNativeSeparators(journal), QDir::toNativeSeparators(to + suffix), why);
            return false;
        }
        moved << suffix;
        if (!JournalsBeside(from).isEmpty())
            ReachSaveStep(Testing::SaveStep::BetweenJournals);
    }
    return true;
}

// Both new files are written and synced under temporary names first; the companion then
// takes its place, then the ".zlk", and the previous companion is kept until the new
// ".zlk" is in place. A first save (no ".zlk" there yet) puts its ".zlk" first, so that a
// kill between the renames leaves a ".zlk" that can be opened rather than a companion
// that cannot. Either way the next open or save completes or undoes a save killed
// between them (RecoverInterruptedSave), and a failed rename that cannot be undone keeps
// the files that can.
SaveResult WriteSave(const QString& target, const QString& companion, const SaveContent& content)
{
    QString error = SaveRefusal(target, companion);
    if (!error.isEmpty())
        return SaveFailed(error);
    TemporaryFiles temporary;
    const QString textFile = temporary.Beside(target, kNewMark, &error);
    if (textFile.isEmpty())
        return SaveFailed(error);
    const QString databaseFile = temporary.Beside(companion, kNewMark, &error);
    if (databaseFile.isEmpty())
        return SaveFailed(error);
    // Each failure names the file the user saves, not the temporary one written beside it. The
    // companion comes first: the ".zlk" lists the results of the constituents it holds.
    SavedText text;
    if (!WriteCompanion(databaseFile, companion, content, &text, &error))
        return SaveFailed(error);
    if (!DurableFile::WriteAll(textFile, text.bytes, &error))
        return SaveFailed(
            QStringLiteral("The file %1 cannot be written: %2.").arg(QDir::toNativeSeparators(target), error));
    // Read back before it goes in place, for the version of this save.
    ReadFailure unread;
    const std::optional<QString> fingerprint = CompanionFingerprint(databaseFile, &unread);
    if (!fingerprint)
        return SaveFailed(QStringLiteral("The new database file %1 cannot be read back: %2")
                              .arg(QDir::toNativeSeparators(companion), unread.clause));

    // Each refusal gives the system's reason for the rename that failed.
    QString why;
    const auto companionRefused = [&] {
        return QStringLiteral("The database file %1 cannot be replaced: %2.").arg(companion, why);
    };
    const auto textRefused = [&] { return QStringLiteral("The file %1 cannot be replaced: %2.").arg(target, why); };
    // The inputs as typed are kept in the analysis database until both files are in place: its
    // transaction ends with this save, committed only once they are.
    std::optional<Db::Transaction> returning;
    if (content.lastRun) {
        returning.emplace();
        if (!returning->IsActive() || !ReturnInputsToLastRun(*content.lastRun, QStringLiteral("main"), &error))
            return SaveFailed(InputsNotReturned(returning->IsActive() ? error : Clause(returning->Error())));
    }
    const bool hadText = QFileInfo::exists(target);
    const bool hadCompanion = QFileInfo::exists(companion);
    QString previousCompanion;
    if (hadCompanion) {
        previousCompanion = temporary.Beside(companion, kPreviousMark, &error);
        if (previousCompanion.isEmpty())
            return SaveFailed(error);
        QString linkRefused;
        if (!KeepCopy(companion, previousCompanion, &why, &linkRefused))
            return SaveFailed(companionRefused());
        // Journals of unfinished changes that another program left go with the previous
        // companion (and come back with it): the new one must not lie beside them.
        if (!KeepJournalsWith(companion, previousCompanion, linkRefused, &error))
            return SaveFailed(error);
    }
    // Until the previous companion is replaced, its journals lie beside it again on failure.
    const auto journalsBack = [&] {
        if (!hadCompanion || MoveJournals(previousCompanion, companion))
            return true;
        // Kept beside the previous companion, which then stays too.
        temporary.Forget(previousCompanion);
        return false;
    };
    DurableFile::SyncFolder(FolderOf(target));
    if (FolderOf(companion) != FolderOf(target))
        DurableFile::SyncFolder(FolderOf(companion));
    ReachSaveStep(Testing::SaveStep::BeforeRenames);
    // Puts the previous companion back, with its journals; when it cannot, it is kept beside.
    const auto restorePrevious = [&] {
        if (!hadCompanion)
            return true;
        if (DurableFile::Replace(previousCompanion, companion)) {
            temporary.Forget(previousCompanion);
            return MoveJournals(previousCompanion, companion);
        }
        temporary.Forget(previousCompanion);
        return false;
    };

    if (!hadText) {
        // A companion without its ".zlk" goes first (it is kept until the save is done).
        if (hadCompanion) {
            if (std::remove(QFile::encodeName(companion).constData()) != 0) {
                why = QString::fromLocal8Bit(std::strerror(errno));
                return SaveFailed(companionRefused(), journalsBack());
            }
            DurableFile::SyncFolder(FolderOf(companion));
        }
        if (!DurableFile::Replace(textFile, target, &why)) {
            const bool restored = restorePrevious();
            return SaveFailed(textRefused(), restored);
        }
        temporary.Forget(textFile);
        ReachSaveStep(Testing::SaveStep::BetweenRenames);
        if (!DurableFile::Replace(databaseFile, companion, &why)) {
            if (!QFile::remove(target)) {
                // The new companion stays beside its ".zlk", for the next open to put in place.
                temporary.Forget(databaseFile);
                if (hadCompanion)
                    temporary.Forget(previousCompanion);
                return SaveFailed(companionRefused(), false);
            }
            DurableFile::SyncFolder(FolderOf(target));
            const bool restored = restorePrevious();
            return SaveFailed(companionRefused(), restored);
        }
        temporary.Forget(databaseFile);
    } else {
        if (!DurableFile::Replace(databaseFile, companion, &why))
            return SaveFailed(companionRefused(), journalsBack());
        temporary.Forget(databaseFile);
        ReachSaveStep(Testing::SaveStep::BetweenRenames);
        if (!DurableFile::Replace(textFile, target, &why)) {
            if (hadCompanion ? restorePrevious() : QFile::remove(companion))
                return SaveFailed(textRefused());
            // Neither the new pair nor the previous one is whole: the new ".zlk" stays beside
            // its companion (and the previous companion beside its ".zlk"), for the next
            // open or save to complete one of them.
            temporary.Forget(textFile);
            return SaveFailed(textRefused(), false);
        }
        temporary.Forget(textFile);
    }
    SaveResult saved;
    if (returning && !returning->Commit())
        saved.inputsKept = InputsNotReturned(Clause(WriteReason(returning->Error())));
    returning.reset();
    ReachSaveStep(Testing::SaveStep::AfterRenames);
    if (hadCompanion) {
        // Its journals first: any left without their file would be taken for the companion's.
        bool whole = true;
        for (const QString& journal : JournalsBeside(previousCompanion))
            whole = QFile::remove(journal) && whole;
        if (whole)
            QFile::remove(previousCompanion);
        temporary.Forget(previousCompanion);
    }
    // What earlier saves left, and the tidy before could not yet delete, goes now that
    // this pair stands.
    TidyBeforeUse(target, companion);
    saved.version.text = Fingerprint(text.bytes);
    saved.version.companion = *fingerprint;
    saved.resultLines = text.resultLines;
    return saved;
}

} // namespace Internal

namespace Testing {

void SetSaveStepHook(std::function<void(SaveStep)> hook)
{
    Internal::SaveStepHook() = std::move(hook);
}

} // namespace Testing

} // namespace Analysis
