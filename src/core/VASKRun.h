#pragma once

#include <QString>
#include <QStringList>

// The model program: its result file.
namespace VASKRun {

// One result from a model result file, chosen by the standard's name ("MCL",
// "NonCancer", "Cancer", "User", tested in that order); -999 when the file is
// missing or cannot be read: a count that is negative or cut by the line's end,
// too few lines, a value line that ends before its last field, or a value that
// is no number of at least 0.
double ReadSatResult(const QString& path, const QString& standardName);
// The same from the lines of a result file read before (several results of one file).
double ReadSatResult(const QStringList& lines, const QString& standardName);

} // namespace VASKRun
