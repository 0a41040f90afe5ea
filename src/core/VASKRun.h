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
// missing, larger than 16 MiB or not as the model writes it: a count n (columns 25-30
// of line 1) of at least 1, twelve header lines of which one reads "Realizations: n
// Percentile: P", the realization lines numbered 1 to n, then the line labelled "Pth
// percentile" of exactly 100 columns, and after it nothing but empty lines. A field that
// is not a value as the model writes it (ResultFields::ModelField) gives -999 for all four:
// its neighbours may hold what was shifted out of it.
double ReadSatResult(const QString& path, const QString& standardName);
// The same from the lines of a result file read before (several results of one file).
double ReadSatResult(const QStringList& lines, const QString& standardName);

} // namespace VASKRun
