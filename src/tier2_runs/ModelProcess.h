#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The groundwater model program's process: one run at a time.
namespace VASKRun {

// The exit code GetRunExitCode gives while the process runs.
constexpr int32_t kStillActive = 259;

// Starts program with the arguments (an argument vector, no shell); non-zero
// when the process started, 0 when it did not.
int StartProcess(const QString& program, const QStringList& arguments);

// The exit code of the process started last: kStillActive while it runs, then
// its final code (a crash counts as -1); the last code read when none was started.
int32_t GetRunExitCode();

// Starts the model program of the run folder on the constituent input file,
// with the run folder and the label (the constituent's name) as arguments;
// non-zero when it started.
int16_t LaunchVask(const QString& inputPath, const QString& label);

// Waits, processing window events, until the process started last has ended
// (without spinning); returns GetRunExitCode().
int32_t WaitForRunEnd();

// Ends the process started last, if it still runs, and waits until it is gone;
// the wait of WaitForRunEnd then returns.
void EndRun();

} // namespace VASKRun
