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

// Returns the run inputs to the snapshot (status from GetRunChangeStatus; the removed
// constituents leave the snapshot first), all or nothing, in the analysis tables of a schema of
// the analysis database's connection: its own ("main"), or a companion that a save writes, which
// holds no results' snapshot. When the database refuses a read or a write, or passes over a
// row, every input stays as it was and error names the table, with the system's reason where
// there is one.
bool ReturnInputsToLastRun(int status, const QString& schema = QStringLiteral("main"), QString* error = nullptr);

// Compares the live run inputs with the snapshot. Unless the result is 0 or 3 it
// rebuilds the change lists of AnalysisState: each list has one slot per row of its
// table (index 0 is the first position), entries first and 0 in the slots after them.
// Inputs that cannot be read count as changed site inputs (3).
int GetRunChangeStatus();

} // namespace Analysis
