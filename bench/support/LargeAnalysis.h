#pragma once

#include "BenchSupport.h"

#include <QString>

namespace Bench {

// A landfill analysis with 50 constituents, two daughter products each, every result
// table full (six standards, three liners: about 3,000 rows), the snapshot taken and the
// model's result files in the run folder. Made once per bench program, on first use, in
// a program folder in memory (Storage::Memory): its saves and opens are compared without
// the device's sync latency, which program and baseline pay alike.
class LargeAnalysis {
public:
    static LargeAnalysis& Get();

    // Where the save benchmarks write the analysis.
    QString File() const { return folder_.File(QStringLiteral("large.zlk")); }
    // A file of the analysis's program folder.
    QString FolderFile(const QString& relative) const { return folder_.File(relative); }

private:
    LargeAnalysis();

    ProgramFolder folder_{Storage::Memory};
};

} // namespace Bench
