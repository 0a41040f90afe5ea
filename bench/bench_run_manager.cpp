// The run manager against the model program run bare, for a landfill whose constituents
// all have a "User Defined" standard too low for any liner, so that Start makes every
// run (no liner, single and composite liner): 20 organic constituents of the shipped
// database (60 runs) and all 76 of them (228 runs).
// Start: the click through the real page to its end, against the same input files run
// back to back by LaunchVask and WaitForRunEnd (the runs themselves, nothing around
// them). Arrival: the page's next activation with every result file in the run folder,
// against the bare work an arrival cannot do without: the constituents read, every result
// file read with its values picked out, both results tables emptied and the same result
// rows inserted by one prepared statement in one transaction, and a plain table widget
// filled with the same number of rows and columns of text.
#include "BenchSupport.h"
#include "core/AnalysisState.h"
#include "core/Database.h"
#include "core/ModelInputFiles.h"
#include "core/ProgramFolder.h"
#include "core/VASKRun.h"
#include "platform/Forms.h"
#include "shell/frmMain.h"
#include "tier2_runs/ModelProcess.h"
#include "tier2_runs/RunList.h"
#include "tier2_runs/RunsFixture.h"
#include "tier2_runs/frmLAERunManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>

namespace {

bool RunScript(const QString& script)
{
    for (const QString& statement : script.split(QStringLiteral(";\n"), Qt::SkipEmptyParts))
        if (!statement.trimmed().isEmpty() && !Db::Exec(statement.trimmed()))
            return false;
    return true;
}

// The first constituents of the shipped database, organic ones first.
bool AddConstituents(int count)
{
    return Db::Exec(QStringLiteral(
        "INSERT INTO [LocChems] ([CAS], [ChemicalName], [ChemicalType], [Carcinogen], [MWt_Value], "
        "[Solubility_Value], [Log Koc], [Ka], [Kn], [Kb], [DA], [DW], [HLC], [Leachateconc], [Standard_Name], "
        "[Standard_Value], [Exposure_Duration]) SELECT [CAS], [ChemicalName], [ChemicalType], [Carcinogen], "
        "[MWt_Value], [Solubility_Value], [Log Koc], [Ka], [Kn], [Kb], [DA], [DW], [HLC], 1, 'User Defined', "
        "0, 30 FROM [Chemical Data] ORDER BY [ChemicalType] <> 'O', [CAS] LIMIT ?"),
        {count});
}

// A program folder with the model, the site and the constituents, the main window and
// the run manager on it, and the input files of every run written as Start writes them.
class RunManagerBench {
public:
    explicit RunManagerBench(int constituents) : count_(constituents)
    {
        if (!folder_.CopyBuiltDatabase() ||
            !QFile::copy(QStringLiteral(ZELK_BUILT_PROGRAM_DIR "/Run/KRUVASK_V2.EXE"),
                         run_ + QStringLiteral("KRUVASK_V2.EXE")) ||
            !RunScript(RunsFixture::kSiteRows) || !AddConstituents(constituents))
            return;
        RunsFixture::ResetState(QStringLiteral("LF"));
        main_ = std::make_unique<frmMain>();
        main_->resize(1400, 1000);
        main_->show();
        page_ = qobject_cast<frmLAERunManager*>(Forms::Show(QStringLiteral("frmLAERunManager")));
        QApplication::processEvents();
        if (!page_)
            return;
        start_ = page_->findChild<QPushButton*>(QStringLiteral("cmd_StartVASK"));
        next_ = page_->findChild<QPushButton*>(QStringLiteral("Next_Button"));

        const RunList::RunSetup setup = RunList::RunSetup::For(AnalysisState::Get());
        constituents_ = RunList::LoadConstituents().value.value_or(QList<RunList::Constituent>());
        for (const RunList::Constituent& c : std::as_const(constituents_)) {
            const QSqlRecord row =
                Db::Rows(QStringLiteral("SELECT * FROM [LocChems] WHERE [CAS] = ?"), {c.cas}).value(0);
            for (int i = 0; i < setup.linerCount; ++i) {
                inputs_ << run_ + RunList::InputFileName(c, setup, i);
                results_ << run_ + RunList::ResultFileName(c, setup, i);
                if (!Analysis::WriteChemInputFile(inputs_.last(), setup.wmuCode, setup.linerCodes.at(i), row))
                    return;
            }
        }
        ready_ = constituents_.size() == count_ && start_ && next_;
    }
    ~RunManagerBench()
    {
        if (page_)
            page_->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    bool Ready() const { return ready_; }
    int Runs() const { return static_cast<int>(inputs_.size()); }

    // Start from a page that finds no result of any run: the seconds of the click, or -1
    // when it did not make every run.
    double Start()
    {
        for (const QString& result : std::as_const(results_))
            QFile::remove(result);
        page_->Activate();
        if (!start_->isEnabled())
            return -1;
        const double seconds = Bench::Seconds([this] { start_->click(); });
        return next_->isEnabled() && ResultFiles() == Runs() ? seconds : -1;
    }

    double BareRuns() const
    {
        return Bench::Seconds([this] {
            for (const QString& input : inputs_)
                if (VASKRun::LaunchVask(input, QStringLiteral("constituent")) != 0)
                    VASKRun::WaitForRunEnd();
        });
    }

    // The next arrival, with every run's result file in the run folder.
    double Arrival()
    {
        const double seconds = Bench::Seconds([this] { page_->Activate(); });
        return StoredRows() == Runs() && !start_->isEnabled() ? seconds : -1;
    }

    double BareArrival()
    {
        if (!grid_) {
            grid_ = std::make_unique<QTableWidget>(0, 9);
            grid_->resize(1300, 700);
            grid_->show();
        }
        const double seconds = Bench::Seconds([this] {
            QSqlQuery rows(Db::Connection());
            rows.setForwardOnly(true);
            rows.exec(QStringLiteral("SELECT [CAS], [ChemicalName] FROM [LocChems] ORDER BY rowid"));
            QList<QPair<qlonglong, QString>> constituents;
            while (rows.next())
                constituents.append({rows.value(0).toLongLong(), rows.value(1).toString()});
            QSqlDatabase db = Db::Connection();
            db.transaction();
            QSqlQuery(db).exec(QStringLiteral("DELETE FROM [Parent Results]"));
            QSqlQuery(db).exec(QStringLiteral("DELETE FROM [Daughter Results]"));
            QSqlQuery insert(db);
            insert.prepare(QStringLiteral("INSERT INTO [Parent Results] ([CAS], [Liner], [Standard], [result], "
                                          "[Protective]) VALUES (?, ?, ?, ?, ?)"));
            grid_->setRowCount(0);
            grid_->setRowCount(static_cast<int>(constituents.size()));
            const int liners = Runs() / count_;
            for (int row = 0; row < constituents.size(); ++row) {
                const QStringList cells = {QString::number(row + 1), QString::number(constituents.at(row).first),
                                           constituents.at(row).second, QString(), QString(),
                                           QStringLiteral("Completed")};
                for (int col = 0; col < cells.size(); ++col)
                    grid_->setItem(row, col, new QTableWidgetItem(cells.at(col)));
                for (int i = 0; i < liners; ++i) {
                    const double result = VASKRun::ReadSatResults(results_.at(row * liners + i)).values[3];
                    insert.addBindValue(constituents.at(row).first);
                    insert.addBindValue(i);
                    insert.addBindValue(QStringLiteral("User Defined"));
                    insert.addBindValue(result);
                    insert.addBindValue(QStringLiteral("No"));
                    insert.exec();
                    grid_->setItem(row, 6 + i, new QTableWidgetItem(QStringLiteral("Not Protective")));
                }
            }
            db.commit();
        });
        return StoredRows() == Runs() ? seconds : -1;
    }

private:
    int ResultFiles() const
    {
        return static_cast<int>(std::count_if(results_.begin(), results_.end(), [](const QString& f) { return QFile::exists(f); }));
    }
    int StoredRows() const
    {
        return Db::Scalar(QStringLiteral("SELECT count(*) FROM [Parent Results] WHERE [result] >= 0")).toInt();
    }

    const int count_;
    Bench::ProgramFolder folder_;
    const QString run_ = ProgramFolder::RunFolder() + QLatin1Char('/');
    std::unique_ptr<frmMain> main_;
    frmLAERunManager* page_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* next_ = nullptr;
    QList<RunList::Constituent> constituents_;
    QStringList inputs_;
    QStringList results_;
    std::unique_ptr<QTableWidget> grid_;
    bool ready_ = false;
};

// The CPU seconds of this process (the model runs in its own): what the page itself
// spends per run, which the machine's load changes less than the elapsed time.
double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void Start(benchmark::State& state)
{
    RunManagerBench bench(static_cast<int>(state.range(0)));
    if (!bench.Ready()) {
        state.SkipWithError("no program folder with the model and the shipped constituents");
        return;
    }
    double programCpu = 0, baselineCpu = 0;
    const auto withCpu = [](double* cpu, const std::function<double()>& work) {
        const double before = ProcessCpuSeconds();
        const double seconds = work();
        *cpu += ProcessCpuSeconds() - before;
        return seconds;
    };
    Bench::CompareWithBaseline(
        state, [&] { return withCpu(&programCpu, [&bench] { return bench.Start(); }); },
        [&] { return withCpu(&baselineCpu, [&bench] { return bench.BareRuns(); }); });
    const double runs = static_cast<double>(bench.Runs()) * static_cast<double>(state.iterations());
    state.counters["runs"] = bench.Runs();
    state.counters["program_cpu_ms_per_run"] = programCpu * 1e3 / runs;
    state.counters["baseline_cpu_ms_per_run"] = baselineCpu * 1e3 / runs;
}

void Arrival(benchmark::State& state)
{
    RunManagerBench bench(static_cast<int>(state.range(0)));
    if (!bench.Ready() || bench.Start() < 0) {
        state.SkipWithError("no program folder with the model and the shipped constituents, or no runs");
        return;
    }
    Bench::CompareWithBaseline(state, [&bench] { return bench.Arrival(); }, [&bench] { return bench.BareArrival(); });
    state.counters["runs"] = bench.Runs();
}

} // namespace

// Two turns each, so that each side runs once first.
BENCHMARK(Start)->Arg(20)->Arg(76)->Iterations(2)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(Arrival)->Arg(20)->Arg(76)->Iterations(10)->Unit(benchmark::kMillisecond)->UseManualTime();
