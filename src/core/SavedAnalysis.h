#pragma once

#include "core/AnalysisState.h"
#include "core/WorkDeadline.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Saved analyses: the ".zlk" file with its companion database. The Open and Save
// commands that ask and tell the user are in shell/AnalysisCommands.h.
namespace Analysis {

// The 18 tables that make up an analysis, in the order save and open copy them.
const QStringList& AnalysisTables();

// The companion database beside a saved analysis: the file name's extension
// replaced by ".mdb" (appended when the name has none, or is itself ".mdb").
QString CompanionPath(const QString& path);

// A model result value as a saved result line holds it: "1.2345E-03".
QString FormatResultValue(double value);
// One saved result line: the result file's name in 40 columns, then the values.
QString FormatSavedResultLine(const QString& resultFileName, const QList<double>& values);
// The values of a saved result line: after the name's 40 columns, the MCL, cancer and
// non-cancer results and, where the line has one, the user-defined result, each as
// ResultFields::SavedValues reads it. None when any of it is otherwise: a cut line, a name
// column one short, a blank inside a number, an exponent the program never writes.
std::optional<QList<double>> SavedResultValues(const QString& line);
// The result lines of a saved analysis file: every non-empty line after line 12. None,
// with ok false and the reason (a clause) in error, when the file cannot be read.
QStringList ReadSavedResultLines(const QString& path, bool* ok = nullptr, QString* error = nullptr);

// Why opening a saved analysis stops before anything is loaded; none of them changes a file.
// FileUnreadable, CompanionUnreadable: a ".zlk" or a companion database that the open
// rests on is damaged, too large or not a file. CompanionMismatch: the companion was
// saved with another ".zlk" (a save that did not finish and cannot be completed, or files
// put together by hand). CannotReadNow: a file that the open rests on cannot be read for
// now (another program holds it, the device failed).
enum class OpenProblem {
    None,
    CompanionMissing,
    UnrecognizedFormat,
    FileUnreadable,
    CompanionUnreadable,
    CompanionMismatch,
    CannotReadNow
};

// The analysis record's fields that lines 2 to 12 of a saved analysis hold.
struct SavedFields {
    int wmuTypeIndex = -1;
    QString wmuTypeCode;
    bool distanceTyped = true;
    double surfaceWaterDistance = -1.0;
    int surfaceWaterDistanceChoice = -1;
    int aquiferIndex = -1;
    int soilType = 4;
    QString soilTypeName;
    int climateCenterId = 0;
    QString climateCenterName;
    int wasteConductivity = 3;
    int infiltrationMode = 0;
};

// The locks of one analysis, files beside its ".zlk" named after it and after its companion
// with ".lock" added ("site.zlk.lock" and "site.mdb.lock"): while this program holds them,
// no other program opens, saves or tidies the analysis's files, nor those of another name
// that shares its companion ("site", "site.ZLK"). A lock whose program is gone is taken over.
struct AnalysisLockFiles;
using AnalysisLock = std::shared_ptr<AnalysisLockFiles>;

struct SavedFile {
    OpenProblem problem = OpenProblem::None;
    // Held from the checks until the companion is loaded, so that no other program's save
    // comes between them; release it once loaded.
    AnalysisLock lock;
    QString companion;   // the companion database's path
    SavedFields fields;  // valid when problem is None
    // Valid when problem is None: the file's result lines and which save it is, both read
    // under the lock, for the program to hold while the analysis is open.
    QStringList resultLines;
    SavedVersion version;
    // CannotReadNow: the file's path and why it cannot be read now; FileUnreadable,
    // CompanionUnreadable: why the file cannot be read (a clause ending in a period).
    QString reason;
    QString unreadable;  // FileUnreadable, CompanionUnreadable: the file's path
    // When the reads of this open must have ended: its companion's load shares the time.
    WorkDeadline readDeadline;
};

// Checks a saved analysis before anything is loaded, under its lock: its companion exists
// and is not the program's own database, the file reads, lines 1 to 12 are valid and the
// companion was saved with this file. While another program holds the lock, the open waits
// briefly and then cannot read the analysis now. A save killed half-way at this path is first
// brought back to one complete save, and what killed saves left beside it is removed;
// when a file that this rests on cannot be read, every file is left as it is.
SavedFile ReadSavedFile(const QString& path);
// Replaces the analysis tables' rows by the companion's, all or nothing; false, with the
// reason (a clause ending in a period), when a table is missing, unreadable or not a plain
// table (a view, a virtual table, one with a trigger), its columns differ from the
// analysis table's by name, a number column holds anything but a finite number or a
// whole-number column anything but a whole number, or it cannot be loaded. The read
// ends within a time limit and refuses a companion of more than 100,000 rows.
bool LoadCompanion(const QString& companion, QString* reason = nullptr);
// The same for the companion of a file ReadSavedFile read, within the time of that read:
// false with file.problem and file.reason set as ReadSavedFile sets them (the file held
// for now, the program's own database among them, or the companion damaged or gone).
bool LoadCompanion(SavedFile& file);
// ReadSavedFile and, when it found nothing wrong, LoadCompanion(file), the companion attached
// once for both.
SavedFile OpenSavedFile(const QString& path);
// Puts the saved fields into the analysis record.
void ApplySavedFields(const SavedFields& fields, AnalysisState& state);

// The outcome of a save step; reason says why it failed, as the user is told.
struct SaveResult {
    SaveResult() = default;
    SaveResult(bool ok, QString why, bool unchanged = true)
        : saved(ok), reason(std::move(why)), previousUnchanged(unchanged)
    {
    }

    bool saved = true;
    QString reason;
    // False when a failed save could neither finish nor undo its renames: the files that
    // can are kept beside the target, and the next open or save there completes the pair.
    bool previousUnchanged = true;
    // What is there may not be replaced unasked: another program saved the file after the
    // save this one expected there, or the companion was last saved with companionOf. Nothing
    // was written, and version is the save found (expect it to save over it).
    bool changedOnDisk = false;
    // The other file that shares the companion ("site.ZLK" for "site.zlk") and that the
    // companion was last saved with; empty when it is this file's or nobody's.
    QString companionOf;
    // A save written: which save it is, and the result lines it holds.
    SavedVersion version;
    QStringList resultLines;
    // A save written with the inputs of the last run that could not return the analysis
    // database's inputs to them: why (a sentence). They stay as typed.
    QString inputsKept;
};

// Refuses a path whose files would lie over the program's own database, a name that ends in
// ".lock" (the name of a lock file), or one whose name (or its companion's name) leads to anything
// but a plain file, or a name not there yet in a folder that exists: a fifo, a device, a socket, a
// folder, links that loop. The reason says what is there.
SaveResult CheckSaveTarget(const QString& path);
// The save that a save at path may replace unasked: the one this program opened or wrote
// there last, ".zlk" and companion, when path is the open analysis's own file; none
// (the ".zlk" may be replaced, as the user chose that file) for another file or an untitled
// analysis.
std::optional<SavedVersion> ExpectedSave(const QString& path, const AnalysisFile& open);
// Whether the pair at path is still the expected save (or no ".zlk" is there, or none is
// expected: another file that the user chose), under the
// analysis's lock, after what killed saves left there is brought back to one complete save,
// and whether its companion is another file's: one that shares it and that it was last saved
// with. Not saved, with changedOnDisk, when another program saved either file since, or when
// the companion is another file's that the save expected does not cover (companionOf names
// it); not saved with the reason when they cannot be read or the lock cannot be had, or when
// what is there may not be replaced (a folder, a read-only file), which no answer changes.
SaveResult CheckExpectedSave(const QString& path, const std::optional<SavedVersion>& expected);
// Writes the ".zlk" lines (from state, then the result lines of the run folder's
// result files or those carried over) and the companion database beside them; both
// replace a previous save only together, so a failure, or a kill at any moment, leaves
// it (or the complete new save) in place, or the files that the next open or save there
// completes one of them from. A first save's ".zlk" goes in place first: a kill between
// the renames leaves it, and its next open puts its companion beside it. All of it happens
// under the analysis's lock; while another program holds it, the save waits briefly and
// then fails, changing nothing. What CheckSaveTarget refuses it refuses before anything, the
// locks included; it then checks under the lock what CheckExpectedSave checks, writing nothing
// when the pair may not be replaced unasked, and refuses what is there when it may not be
// replaced (a read-only file, another user's in a folder where only owners replace files),
// before anything changes. With lastRun (the run-change status) the files hold the inputs of the
// last run, and the analysis database's inputs return to them only once both files are in
// place: until then, whatever fails, they stay as typed (a failure to return them after that is
// inputsKept).
SaveResult WriteSavedAnalysis(const QString& path, const AnalysisState& state, const QStringList& carriedOver,
                              const std::optional<SavedVersion>& expected = std::nullopt,
                              const std::optional<int>& lastRun = std::nullopt);

namespace Testing {
// The moments of a save at which the kill test stops it: both new files written and
// synced, the first of them renamed into place (the companion; a first save's ".zlk"),
// both renamed into place; and, over a companion with more than one journal beside it, one
// journal moved and another not yet.
enum class SaveStep { BeforeRenames, BetweenRenames, AfterRenames, BetweenJournals };
// Called at each of those moments while set (null removes it).
void SetSaveStepHook(std::function<void(SaveStep)> hook);
// The time a companion's read may take (10 s unless set).
void SetCompanionReadTime(std::chrono::milliseconds time);
} // namespace Testing

} // namespace Analysis
