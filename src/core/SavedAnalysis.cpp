// Opening and saving an analysis: the steps of each, over the files that hold its parts.
#include "core/SavedAnalysisInternal.h"

#include "core/Database.h"
#include "core/LockFiles.h"

#include <QFileInfo>
#include <QLockFile>

namespace Analysis {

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

// Takes the analysis's lock, waiting briefly while another program holds it; refusal
// says why it could not, as a sentence. A folder where the lock cannot be made at all
// (read-only) is used without it: no program can write the pair there either.
AnalysisLock LockAnalysis(const QString& path, QString* refusal)
{
    constexpr int kWaitMs = 2000;
    auto lock = std::make_shared<QLockFile>(path + QStringLiteral(".lock"));
    // A lock whose program is gone from this computer, or that names no program, is taken
    // over at once; another computer's once it is far older than an open or a save takes.
    lock->setStaleLockTime(std::chrono::minutes(5));
    if (LockFiles::Take(*lock, std::chrono::milliseconds(kWaitMs)))
        return lock;
    if (lock->error() == QLockFile::LockFailedError)
        *refusal = QStringLiteral("Another program is using the analysis (it holds %1).")
                       .arg(QDir::toNativeSeparators(lock->fileName()));
    return {};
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
    file.lock = LockAnalysis(path, &refusal);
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
        file.problem = OpenProblem::CompanionMissing;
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

SaveResult WriteSavedAnalysis(const QString& path, const AnalysisState& state, const QStringList& carriedOver)
{
    // Constituents that could not be read would leave their result lines out of the file.
    const Db::FailureWatch reading;
    const QStringList lines = HeaderLines(state) + ResultLines(carriedOver);
    if (reading.Failed())
        return {false, QStringLiteral("The results of the runs could not be listed: ") + reading.Error()};
    QString refusal;
    const AnalysisLock lock = LockAnalysis(path, &refusal);
    if (!refusal.isEmpty())
        return {false, refusal};
    return WriteSave(path, CompanionPath(path), lines);
}

} // namespace Analysis
