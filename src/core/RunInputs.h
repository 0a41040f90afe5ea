#pragma once

#include <QString>

// The run inputs as they stood when model runs last started, and what changed since.
namespace Analysis {

// Run-change status of GetRunChangeStatus.
enum RunChangeStatus : int {
    NeverRun = 0,           // the snapshot of the constituents is empty
    NothingChanged = 1,
    ConstituentsChanged = 2, // added or changed, none removed
    SiteChanged = 3,         // a site input or the WMU type
    ConstituentsRemoved = 4, // removed, none added or changed
    RemovedAndChanged = 5,
};

// Copies the live run inputs into the six snapshot tables, all or nothing: false, with
// the reason, when the database refused a read or a write or passed over a row (the
// snapshot is then as it was).
bool SnapshotRunInputs(QString* error = nullptr);

struct SaveResult;

// Returns the run inputs to the snapshot (status from GetRunChangeStatus; the removed
// constituents leave the snapshot first), all or nothing: when the database refuses a read
// or a write, or passes over a row, every input stays as it was and the reason names the
// table.
SaveResult ReturnInputsToLastRun(int status);

// The run inputs as they stand, kept while a save returns them to the last run, so that a save
// that fails afterwards puts back what the user typed. The copy goes when this does.
class KeptInputs {
public:
    KeptInputs() = default;
    ~KeptInputs();
    KeptInputs(const KeptInputs&) = delete;
    KeptInputs& operator=(const KeptInputs&) = delete;

    // Copies every table that ReturnInputsToLastRun changes; false, with the reason, when it cannot.
    bool Keep(QString* error);
    // Puts the kept rows back into those tables, all or nothing; false, with the reason, when
    // the database refuses. Nothing to do when nothing was kept.
    bool PutBack(QString* error);

private:
    int made_ = 0;   // copies made, which go with this
    bool kept_ = false;
};

// Compares the live run inputs with the snapshot. Unless the result is 0 or 3 it
// rebuilds the change lists of AnalysisState: each list has one slot per row of its
// table (index 0 is the first position), entries first and 0 in the slots after them.
// Inputs that cannot be read count as changed site inputs (3).
int GetRunChangeStatus();

} // namespace Analysis
