// Opening and saving an analysis: the steps of each, over the files that hold its parts.
#include "core/SavedAnalysisInternal.h"

#include "core/Database.h"
#include "core/LockFiles.h"
#include "core/TextFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <vector>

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
        auto lock = std::make_unique<LockFiles::LockFile>(locked + QStringLiteral(".lock"), std::chrono::minutes(5));
        const LockFiles::Taking taking = LockFiles::Take(*lock, kWait);
        switch (taking.outcome) {
        case LockFiles::Taking::Outcome::Taken:
            locks->held.push_back(std::move(lock));
            break;
        case LockFiles::Taking::Outcome::FolderCannotBeWritten:
            break;
        case LockFiles::Taking::Outcome::Held:
            *refusal = QStringLiteral("Another program is using the analysis (it holds %1).")
                           .arg(QDir::toNativeSeparators(lock->Path()));
            return {};
        case LockFiles::Taking::Outcome::Failed:
            *refusal = taking.reason;
            return {};
        }
    }
    return locks;
}

// Which save the bytes just read from path are; read under the analysis's lock, so that no
// other save comes between the bytes and the time.
SavedVersion VersionOf(const QString& path, const QByteArray& bytes)
{
    return {IdentityOf(bytes), QFileInfo(path).lastModified()};
}

// CheckExpectedSave under a lock the caller holds.
SaveResult CheckExpectedSaveLocked(const QString& path, const std::optional<SavedVersion>& expected)
{
    if (!expected)
        return {};
    // A save killed half-way is either save, whichever recovery makes of it.
    TidyBeforeUse(path, CompanionPath(path));
    if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink())
        return {};
    ReadFailure failure;
    const std::optional<QByteArray> bytes = FileBytes(path, &failure);
    if (!bytes)
        return {false, QStringLiteral("It cannot be read to see whether another program saved it since: ") +
                           failure.clause};
    const SavedVersion found = VersionOf(path, *bytes);
    if (found == *expected)
        return {};
    SaveResult changed{false, QStringLiteral("Another program saved it after it was opened or last saved here.")};
    changed.changedOnDisk = true;
    changed.version = found;
    return changed;
}

// Whether a save left a companion under a temporary name beside where the companion goes.
bool CompanionKeptBeside(const QString& companion)
{
    const QFileInfo info(companion);
    const QString prefix = info.fileName() + kTemporaryMark;
    const QStringList names = info.absoluteDir().entryList(QDir::Files | QDir::Hidden | QDir::System);
    return std::any_of(names.begin(), names.end(), [&](const QString& name) { return name.startsWith(prefix); });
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

SavedFile ReadSavedFile(const QString& path)
{
    SavedFile file;
    const OpenReadTime time;
    file.readDeadline = *OpenReadTime::Current();
    file.companion = CompanionPath(path);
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
    const IdentityRead identity = CompanionIdentity(file.companion);
    if (identity.Failed()) {
        Refuse(file, identity.failure);
        return file;
    }
    // A companion without an identity (an earlier save) goes with any file.
    if (identity.identity && *identity.identity != IdentityOf(*bytes)) {
        file.problem = OpenProblem::CompanionMismatch;
        return file;
    }
    file.fields = *fields;
    file.resultLines = SavedResultLinesOf(TextFile::Decode(*bytes));
    file.version = VersionOf(path, *bytes);
    return file;
}

bool LoadCompanion(SavedFile& file)
{
    const OpenReadTime time(file.readDeadline);
    if (!QFileInfo::exists(file.companion)) {
        file.problem = OpenProblem::CompanionMissing;
        return false;
    }
    Refuse(file, LoadCompanionTables(file.companion));
    return file.problem == OpenProblem::None;
}

SaveResult CheckSaveTarget(const QString& path)
{
    if (TouchesAnalysisDatabase(path, CompanionPath(path)))
        return {false, QStringLiteral("It would replace the program's own database.")};
    return {};
}

std::optional<SavedVersion> ExpectedSave(const QString& path, const AnalysisFile& open)
{
    if (open.untitled || !SameFile(path, open.path))
        return std::nullopt;
    return open.version;
}

SaveResult CheckExpectedSave(const QString& path, const std::optional<SavedVersion>& expected)
{
    if (!expected)
        return {};
    QString refusal;
    const AnalysisLock lock = LockAnalysis(path, CompanionPath(path), &refusal);
    if (!refusal.isEmpty())
        return {false, refusal};
    return CheckExpectedSaveLocked(path, expected);
}

SaveResult WriteSavedAnalysis(const QString& path, const AnalysisState& state, const QStringList& carriedOver,
                              const std::optional<SavedVersion>& expected)
{
    // Constituents that could not be read would leave their result lines out of the file.
    const Db::FailureWatch reading;
    const QStringList results = ResultLines(carriedOver);
    const QStringList lines = HeaderLines(state) + results;
    if (reading.Failed())
        return {false, QStringLiteral("The results of the runs could not be listed: ") + reading.Error()};
    QString refusal;
    const AnalysisLock lock = LockAnalysis(path, CompanionPath(path), &refusal);
    if (!refusal.isEmpty())
        return {false, refusal};
    if (SaveResult current = CheckExpectedSaveLocked(path, expected); !current.saved)
        return current;
    SaveResult result = WriteSave(path, CompanionPath(path), lines);
    if (result.saved) {
        result.version = VersionOf(path, TextFile::Encode(lines));
        result.resultLines = results;
    }
    return result;
}

} // namespace Analysis
