/*
 * Supplies the benchmarks with temporary program folders and with timing of program work against a
 * baseline. A ProgramFolder picks its directory, lays out Run/, then either copies the built
 * zelk.mdb or builds one from the shipped schema and source-tree scripts, opening it through Db.
 * Its destructor closes the database before its members remove the directory. CompareWithBaseline
 * gathers each iteration's seconds from both callables and reports their medians.
 */
#include "BenchSupport.h"

#include "core/Database.h"
#include "support/SqlScript.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <algorithm>
#include <vector>

namespace Bench {

namespace {

bool RunScript(const QString& script)
{
    // An empty script counts as a failure rather than as nothing to run.
    if (script.isEmpty())
        return false;
    for (const QString& sql : SqlStatements(script))
        if (!QSqlQuery(Db::Connection()).exec(sql))
            return false;
    return true;
}

QTemporaryDir TemporaryDir(Storage storage)
{
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    // Without a writable /dev/shm, Memory falls back to the system temporary location, the same as
    // Disk.
    if (storage == Storage::Memory && memory.isDir() && memory.isWritable())
        return QTemporaryDir(memory.filePath() + QStringLiteral("/zelk-bench-XXXXXX"));
    return QTemporaryDir();
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    if (values.size() % 2 == 1)
        return *middle;
    // For an even count, nth_element leaves the lower half before middle, and that half's maximum
    // is the other middle value: {4,1,3,2} puts 3 at middle, the lower half's maximum is 2, and
    // the median is 2.5.
    return (*middle + *std::max_element(values.begin(), middle)) / 2;
}

} // namespace

QString BuiltDatabase()
{
    return QStringLiteral(ZELK_SHIPPED_DATABASE);
}

ProgramFolder::ProgramFolder(Storage storage) : dir_(TemporaryDir(storage))
{
    QDir(dir_.path()).mkpath(QStringLiteral("Run"));
}

ProgramFolder::~ProgramFolder()
{
    Db::Close();
}

QString ProgramFolder::File(const QString& relative) const
{
    return dir_.filePath(relative);
}

bool ProgramFolder::CopyBuiltDatabase()
{
    const QString path = File(QStringLiteral("zelk.mdb"));
    if (!QFile::copy(BuiltDatabase(), path))
        return false;
    // Owner read and write are set so that Db can write the copy whatever permissions it came
    // with.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return Db::Open(path);
}

bool ProgramFolder::CreateDatabase(const QStringList& sourceScripts)
{
    const QString path = File(QStringLiteral("zelk.mdb"));
    // Opening for writing creates the empty file that Db::Open then takes as the new database.
    if (!QFile(path).open(QIODevice::WriteOnly) || !Db::Open(path))
        return false;
    if (!RunScript(ShippedSchemaScript()))
        return false;
    for (const QString& script : sourceScripts) {
        QFile file(QStringLiteral(ZELK_SOURCE_DIR "/") + script);
        if (!file.open(QIODevice::ReadOnly) || !RunScript(QString::fromUtf8(file.readAll())))
            return false;
    }
    return true;
}

double Seconds(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

void CompareWithBaseline(benchmark::State& state, const std::function<double()>& program,
                         const std::function<double()>& baseline, benchmark::TimeUnit unit)
{
    std::vector<double> programSeconds, baselineSeconds;
    bool programFirst = true;
    for (auto _ : state) {
        double programTurn = 0, baselineTurn = 0;
        if (programFirst) {
            programTurn = program();
            baselineTurn = baseline();
        } else {
            baselineTurn = baseline();
            programTurn = program();
        }
        programFirst = !programFirst;
        // A negative time from either side ends the run with an error, and no counters are
        // reported.
        if (programTurn < 0 || baselineTurn < 0) {
            state.SkipWithError(programTurn < 0 ? "the program's work failed" : "the baseline failed");
            break;
        }
        state.SetIterationTime(programTurn);
        programSeconds.push_back(programTurn);
        baselineSeconds.push_back(baselineTurn);
    }
    if (state.error_occurred())
        return;
    const double programMedian = Median(programSeconds);
    const double baselineMedian = Median(baselineSeconds);
    const bool milliseconds = unit == benchmark::kMillisecond;
    const double scale = milliseconds ? 1e3 : 1e6;
    state.counters[milliseconds ? "program_ms" : "program_us"] = programMedian * scale;
    state.counters[milliseconds ? "baseline_ms" : "baseline_us"] = baselineMedian * scale;
    // A zero baseline median yields a ratio of 0 rather than a division by zero.
    state.counters["ratio"] = baselineMedian > 0 ? programMedian / baselineMedian : 0.0;
}

} // namespace Bench
