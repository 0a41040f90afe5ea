#pragma once

#include <QString>

// The model program: its result file.
namespace VASKRun {

// One result from a model result file, chosen by the standard's name ("MCL",
// "NonCancer", "Cancer", "User", tested in that order); -999 when the file is
// missing or cannot be read.
double ReadSatResult(const QString& path, const QString& standardName);

} // namespace VASKRun
