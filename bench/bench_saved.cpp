// Saving and opening the large analysis (support/LargeAnalysis.h), each against a bare
// baseline of the same work in the same run:
// - Save: SaveAnalysis, against the run folder's result files read with their four
//   values picked out, the ".zlk" lines written, and the 18 tables copied by
//   CREATE TABLE ... AS SELECT into a new companion attached to the analysis database;
//   both files synced and renamed into place.
// - Open: OpenAnalysis up to its question for the tier (the pages shown after it are not
//   the open's work), against the ".zlk" read and the companion attached, its 18 tables
//   copied into the emptied analysis tables by INSERT ... SELECT in one transaction, on a
//   connection of the baseline's own with SQLite's defaults; both on one processor.
// Neither baseline checks anything, keeps a previous save, or can be undone: the least
// any save or open of these files must do.

#include "LargeAnalysis.h"
#include "core/AnalysisState.h"
#include "core/Database.h"
#include "core/DurableFile.h"
#include "core/ProgramFolder.h"
#include "core/SavedAnalysis.h"
#include "platform/Forms.h"
#include "shell/AnalysisCommands.h"
#include "shell/frmOpen.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <sched.h>

namespace {

const QString kBareSchema = QStringLiteral("bare");

QString HeaderLine(double value)
{
    return QLatin1Char(' ') + QString::number(value) + QLatin1Char(' ');
}

// Lines 1 to 12 from the analysis record, as plainly as they can be written.
QStringList BareHeader(const AnalysisState& state)
{
    return {QStringLiteral("ZELK Project File"), HeaderLine(state.wmuTypeIndex), state.wmuTypeCode,
            QStringLiteral("False"), HeaderLine(state.surfaceWaterDistance), HeaderLine(state.aquiferIndex),
            HeaderLine(state.soilType), state.soilTypeName, HeaderLine(state.climateCenterId),
            state.climateCenterName, HeaderLine(state.wasteConductivity), HeaderLine(state.infiltrationMode)};
}

// A result file's line: its name in 40 columns and the four values of its values line.
QString BareResultLine(const QString& folder, const QString& name)
{
    QFile file(folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QList<QByteArray> lines = file.readAll().split('\n');
    const QByteArray values = lines.value(lines.value(0).mid(24, 6).trimmed().toInt() + 13);
    QString line = name.leftJustified(40);
    for (int k = 0; k < 4; ++k)
        line += QString::number(values.mid(52 + 12 * k, 12).trimmed().toDouble(), 'E', 4) + QStringLiteral("   ");
    return line;
}

double BareSave(const QString& target)
{
    const QString companion = Analysis::CompanionPath(target);
    const QString newText = target + QStringLiteral(".new");
    const QString newCompanion = companion + QStringLiteral(".new");
    QFile::remove(newCompanion);
    QElapsedTimer timer;
    timer.start();

    QStringList lines = BareHeader(AnalysisState::Get());
    const QString run = ProgramFolder::RunFolder();
    for (const QString& name : QDir(run).entryList({QStringLiteral("*.sat")}, QDir::Files, QDir::Name))
        lines << BareResultLine(run, name);
    if (!DurableFile::WriteAll(newText, lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n"))
        return -1;

    bool copied = Db::Exec(QStringLiteral("ATTACH DATABASE ? AS %1").arg(kBareSchema), {newCompanion});
    copied = copied && Db::Exec(QStringLiteral("PRAGMA %1.journal_mode = OFF").arg(kBareSchema)) &&
             Db::Exec(QStringLiteral("PRAGMA %1.synchronous = OFF").arg(kBareSchema));
    if (copied) {
        Db::Transaction transaction;
        for (const QString& table : Analysis::AnalysisTables())
            copied = copied && Db::Exec(QStringLiteral("CREATE TABLE %1.%2 AS SELECT * FROM main.%2")
                                            .arg(kBareSchema, Db::Quoted(table)));
        copied = copied && transaction.Commit();
    }
    Db::Exec(QStringLiteral("DETACH DATABASE %1").arg(kBareSchema));
    if (!copied || !DurableFile::Sync(newCompanion) || !DurableFile::Replace(newCompanion, companion) ||
        !DurableFile::Replace(newText, target))
        return -1;
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

void SaveLargeAnalysis(benchmark::State& state)
{
    Bench::LargeAnalysis& analysis = Bench::LargeAnalysis::Get();
    const QString bare = analysis.FolderFile(QStringLiteral("bare.zlk"));
    Bench::CompareWithBaseline(
        state,
        [&] {
            bool saved = false;
            const double seconds = Bench::Seconds([&] { saved = Analysis::SaveAnalysis(analysis.File()); });
            return saved ? seconds : -1;
        },
        [&] { return BareSave(bare); });
}
BENCHMARK(SaveLargeAnalysis)->Unit(benchmark::kMillisecond)->UseManualTime();

// The program's database on a connection of the baseline's own, as SQLite opens it: none of
// what the program sets on its connection helps the baseline.
class BareConnection {
public:
    BareConnection()
    {
        const QByteArray path = QFile::encodeName(Db::Connection().databaseName());
        if (sqlite3_open_v2(path.constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }
    ~BareConnection() { sqlite3_close(db_); }
    BareConnection(const BareConnection&) = delete;
    BareConnection& operator=(const BareConnection&) = delete;

    bool IsOpen() const { return db_; }
    bool Exec(const QString& sql) const
    {
        return sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }

private:
    sqlite3* db_ = nullptr;
};

double BareOpen(const BareConnection& db, const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.readAll().split('\n').size() < 12)
        return -1;

    const QString companion = QString(Analysis::CompanionPath(path)).replace(QLatin1Char('\''), QStringLiteral("''"));
    bool copied = db.Exec(QStringLiteral("ATTACH DATABASE '%1' AS %2").arg(companion, kBareSchema));
    if (copied) {
        copied = db.Exec(QStringLiteral("BEGIN"));
        for (const QString& table : Analysis::AnalysisTables())
            copied = copied && db.Exec(QStringLiteral("DELETE FROM main.%1").arg(Db::Quoted(table))) &&
                     db.Exec(QStringLiteral("INSERT INTO main.%2 SELECT * FROM %1.%2").arg(kBareSchema, Db::Quoted(table)));
        copied = copied ? db.Exec(QStringLiteral("COMMIT")) : (db.Exec(QStringLiteral("ROLLBACK")), false);
    }
    db.Exec(QStringLiteral("DETACH DATABASE %1").arg(kBareSchema));
    return copied ? static_cast<double>(timer.nsecsElapsed()) / 1e9 : -1;
}

// Every thread of the process on one processor while this lives, and so every thread started
// meanwhile: the open's threads gain nothing from processors that a busy machine does not have.
class OneProcessor {
public:
    OneProcessor()
    {
        CPU_ZERO(&previous_);
        sched_getaffinity(0, sizeof previous_, &previous_);
        cpu_set_t one;
        CPU_ZERO(&one);
        const int current = sched_getcpu();
        CPU_SET(current >= 0 ? current : 0, &one);
        pinned_ = SetAll(one);
    }
    ~OneProcessor() { SetAll(previous_); }
    OneProcessor(const OneProcessor&) = delete;
    OneProcessor& operator=(const OneProcessor&) = delete;

    bool Pinned() const { return pinned_; }

private:
    static bool SetAll(const cpu_set_t& set)
    {
        bool all = true;
        for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            all = sched_setaffinity(task.toInt(), sizeof set, &set) == 0 && all;
        return all;
    }

    cpu_set_t previous_;
    bool pinned_ = false;
};

void OpenLargeAnalysis(benchmark::State& state)
{
    Bench::LargeAnalysis& analysis = Bench::LargeAnalysis::Get();
    if (!Analysis::SaveAnalysis(analysis.File())) {
        state.SkipWithError("the analysis could not be saved");
        return;
    }
    const OneProcessor pinned;
    const BareConnection bare;
    if (!pinned.Pinned() || !bare.IsOpen()) {
        state.SkipWithError(bare.IsOpen() ? "the benchmark cannot be held to one processor"
                                          : "the baseline's connection cannot be opened");
        return;
    }
    // The open's clock stops where it asks for the tier; the dialog is answered at once.
    QElapsedTimer timer;
    double askedAfter = -1;
    Forms::Register(QStringLiteral("frmOpen"), [&] {
        askedAfter = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        auto* dialog = new frmOpen;
        QTimer::singleShot(0, dialog, [dialog] {
            dialog->findChild<QPushButton*>(QStringLiteral("btnOpen"))->click();
        });
        return dialog;
    });
    Bench::CompareWithBaseline(
        state,
        [&] {
            // The page the previous open showed goes first, outside the clock.
            Analysis::CloseWindowsForOpen();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            askedAfter = -1;
            timer.start();
            return Analysis::OpenAnalysis(analysis.File()) ? askedAfter : -1;
        },
        [&] { return BareOpen(bare, analysis.File()); });
}
BENCHMARK(OpenLargeAnalysis)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
