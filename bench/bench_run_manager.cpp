// The run manager's Start against the model program run bare: a landfill with 20
// organic constituents of the shipped database, each with a "User Defined" standard too
// low for any liner, so Start makes all 60 runs (no liner, single and composite liner).
// (a) Start through the real page, from the click to Next enabled; (b) the same 60
// input files run back to back with LaunchVask and WaitForRunEnd; (c) the next arrival
// on the page, reading the 60 result files, also under "All Available".
#include "BenchSupport.h"
#include "core/AnalysisState.h"
#include "core/Database.h"
#include "core/ModelInputFiles.h"
#include "core/ProgramFolder.h"
#include "platform/Forms.h"
#include "shell/frmMain.h"
#include "tier2_runs/ModelProcess.h"
#include "tier2_runs/RunList.h"
#include "tier2_runs/RunsFixture.h"
#include "tier2_runs/frmLAERunManager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSqlRecord>
#include <benchmark/benchmark.h>

namespace {

constexpr int kConstituents = 20;

bool RunScript(const QString& script)
{
    for (const QString& statement : script.split(QStringLiteral(";\n"), Qt::SkipEmptyParts))
        if (!statement.trimmed().isEmpty() && !Db::Exec(statement.trimmed()))
            return false;
    return true;
}

// The 20 organic constituents with the properties a model input file needs.
bool AddConstituents()
{
    return Db::Exec(QStringLiteral(
        "INSERT INTO [LocChems] ([CAS], [ChemicalName], [ChemicalType], [Carcinogen], [MWt_Value], "
        "[Solubility_Value], [Log Koc], [Ka], [Kn], [Kb], [DA], [DW], [HLC], [Leachateconc], [Standard_Name], "
        "[Standard_Value], [Exposure_Duration]) SELECT [CAS], [ChemicalName], [ChemicalType], [Carcinogen], "
        "[MWt_Value], [Solubility_Value], [Log Koc], [Ka], [Kn], [Kb], [DA], [DW], [HLC], 1, 'User Defined', "
        "0, 30 FROM [Chemical Data] WHERE [ChemicalType] = 'O' AND [MWt_Value] IS NOT NULL AND [Log Koc] IS "
        "NOT NULL AND [DW] IS NOT NULL ORDER BY [CAS] LIMIT ?"),
        {kConstituents});
}

void StartAgainstBareRuns(benchmark::State& state)
{
    Bench::ProgramFolder folder;
    const QString run = ProgramFolder::RunFolder() + QLatin1Char('/');
    if (!folder.CopyBuiltDatabase() ||
        !QFile::copy(QFileInfo(Bench::BuiltDatabase()).path() + QStringLiteral("/Run/KRUVASK_V2.EXE"),
                     run + QStringLiteral("KRUVASK_V2.EXE")) ||
        !RunScript(RunsFixture::kSiteRows) || !AddConstituents()) {
        state.SkipWithError("no program folder with the model and the shipped constituents");
        return;
    }
    RunsFixture::ResetState(QStringLiteral("LF"));
    frmMain main;
    main.resize(1400, 1000);
    main.show();

    for (auto _ : state) {
        auto* page = qobject_cast<frmLAERunManager*>(Forms::Show(QStringLiteral("frmLAERunManager")));
        QApplication::processEvents();
        auto* start = page->findChild<QPushButton*>(QStringLiteral("cmd_StartVASK"));
        auto* next = page->findChild<QPushButton*>(QStringLiteral("Next_Button"));

        // (b) The bare runs, once before and once after (a), so neither side gains from
        // what the other left in the caches: the same 60 input files, written as Start writes them.
        QStringList inputs;
        const RunList::RunSetup setup = RunList::RunSetup::For(AnalysisState::Get());
        const QList<RunList::Constituent> constituents =
            RunList::LoadConstituents().value.value_or(QList<RunList::Constituent>());
        for (const RunList::Constituent& c : constituents) {
            const QSqlRecord row =
                Db::Rows(QStringLiteral("SELECT * FROM [LocChems] WHERE [CAS] = ?"), {c.cas}).value(0);
            for (int i = 0; i < setup.linerCount; ++i) {
                inputs << run + RunList::InputFileName(c, setup, i);
                Analysis::WriteChemInputFile(inputs.last(), setup.wmuCode, setup.linerCodes.at(i), row);
            }
        }
        auto bareRuns = [&inputs] {
            QElapsedTimer bare;
            bare.start();
            for (const QString& input : inputs)
                if (VASKRun::LaunchVask(input, QStringLiteral("constituent")) != 0)
                    VASKRun::WaitForRunEnd();
            return bare.nsecsElapsed() / 1e9;
        };
        const double bareBefore = bareRuns();

        // (a) Start through the page.
        QElapsedTimer timer;
        timer.start();
        start->click();
        const double pageSeconds = timer.nsecsElapsed() / 1e9;
        const bool nextEnabled = next->isEnabled();

        const double bareAfter = bareRuns();
        const double bareSeconds = (bareBefore + bareAfter) / 2;

        // (c) The next arrival with the 60 result files, then under "All Available".
        timer.restart();
        page->Activate();
        const double arrivalSeconds = timer.nsecsElapsed() / 1e9;
        Db::Exec(QStringLiteral("UPDATE [LocChems] SET [Standard_Name] = 'All Available'"));
        timer.restart();
        page->Activate();
        const double allAvailableSeconds = timer.nsecsElapsed() / 1e9;
        Db::Exec(QStringLiteral("UPDATE [LocChems] SET [Standard_Name] = 'User Defined'"));

        const QStringList written = QDir(run).entryList({QStringLiteral("*_LF??1.sat")}, QDir::Files);
        if (written.size() != 3 * kConstituents || !nextEnabled)
            state.SkipWithError(
                QStringLiteral("Start left %1 results, Next %2").arg(written.size()).arg(nextEnabled).toStdString().c_str());
        state.counters["a_page_s"] = pageSeconds;
        state.counters["b_bare_s"] = bareSeconds;
        state.counters["b_before_s"] = bareBefore;
        state.counters["b_after_s"] = bareAfter;
        state.counters["a_over_b"] = pageSeconds / bareSeconds;
        state.counters["c_arrival_s"] = arrivalSeconds;
        state.counters["c_all_available_s"] = allAvailableSeconds;
        state.counters["runs"] = static_cast<double>(written.size());
        page->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Db::Exec(QStringLiteral("DELETE FROM [Snapshot of LocChems]"));
    }
}

} // namespace

BENCHMARK(StartAgainstBareRuns)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
