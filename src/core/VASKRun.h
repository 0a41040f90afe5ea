#pragma once

#include <QString>
#include <QStringList>

#include <array>

// The model program: its result file.
namespace VASKRun {

// The four results of one result file, each -999 where ReadSatResult gives -999.
struct SatResults {
    // MCL, non-cancer, cancer and user-defined, in the file's order.
    std::array<double, 4> values = {-999.0, -999.0, -999.0, -999.0};
    // The result ReadSatResult gives for the standard's name.
    double For(const QString& standardName) const;
};

// All four results from one read of a result file, without splitting the whole file
// into lines: the per-realization block in between can be thousands of lines long.
SatResults ReadSatResults(const QString& path);
SatResults ReadSatResults(const QStringList& lines);

// One result from a model result file, chosen by the standard's name ("MCL",
// "NonCancer", "Cancer", "User", tested in that order); -999 when the file is
// missing or cannot be read: a count that is negative or cut by the line's end,
// too few lines, a value line that ends before its last field, or a value that
// is no number of at least 0.
double ReadSatResult(const QString& path, const QString& standardName);
// The same from the lines of a result file read before (several results of one file).
double ReadSatResult(const QStringList& lines, const QString& standardName);

} // namespace VASKRun
