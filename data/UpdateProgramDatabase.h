#pragma once

#include <QString>

#include <functional>

// The build's update of the program folder's zelk.mdb from the shipped database
// (UpdateProgramDatabase.cpp says what it does), as zelk_update_database runs it.
namespace ProgramDatabaseUpdate {

// Brings folder's zelk.mdb up to the shipped database; the record file holds what it was last
// made from. Says on standard output what it did and on standard error why it did not; the
// result is the program's exit status.
int Run(const QString& shippedPath, const QString& folder, const QString& recordPath);

namespace Testing {
enum class Step {
    Kept,      // the copy of the folder's database as it was is in place, the new one not yet
    Replaced,  // the new database has taken the folder's database's place; nothing said yet
};
// Called at each step, so that a test can stop the update there (null: nothing is called).
void SetStepHook(std::function<void(Step)> hook);
} // namespace Testing

} // namespace ProgramDatabaseUpdate
