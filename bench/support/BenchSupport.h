#pragma once

// What the benchmarks share. Every bench program gets its main() from BenchMain.cpp: an
// offscreen QApplication (the SQL driver plugin and the windows need one) around the
// benchmarks it registers.

#include "support/ScopedHome.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <functional>

namespace Bench {

// The zelk.mdb as this build made it (not the program folder's, which the program changes).
QString BuiltDatabase();

// Where a program folder lies. Memory: on a memory file system where the machine has one
// (else as Disk), for work whose syncs to the device are not what is measured.
enum class Storage { Disk, Memory };

// A temporary program folder: ZELK_HOME points at it while it lives, with Run/ laid out.
// Its zelk.mdb, once made, is the program's open database until the folder goes.
class ProgramFolder {
public:
    explicit ProgramFolder(Storage storage = Storage::Disk);
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    QString File(const QString& relative) const;

    // A copy of the built zelk.mdb, opened.
    bool CopyBuiltDatabase();
    // A new zelk.mdb with the shipped tables (data/schema.sql), then the given scripts of
    // the source tree (paths relative to it) run against it, opened.
    bool CreateDatabase(const QStringList& sourceScripts = {});

private:
    QTemporaryDir dir_;
    ScopedHome home_{dir_.path()};
};

// The seconds that work takes.
double Seconds(const std::function<void()>& work);

// Times the program's way of doing a piece of work against a bare baseline of the same
// work in the same benchmark: every iteration runs both, the order swapped each time, so
// that whatever else the machine does falls on both alike. Each callable does the work
// once and returns the seconds that count (the program's may leave out what is not that
// work, such as a page shown after it), or a negative number when the work failed.
// Reports the medians as the counters "program_ms" and "baseline_ms" (with unit
// kMicrosecond: "program_us", "baseline_us") and their quotient as "ratio"; the
// benchmark's own time is the program's. Register it with UseManualTime().
void CompareWithBaseline(benchmark::State& state, const std::function<double()>& program,
                         const std::function<double()>& baseline,
                         benchmark::TimeUnit unit = benchmark::kMillisecond);

} // namespace Bench
