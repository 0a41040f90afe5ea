#include "core/Database.h"
#include "tier1/Tier1Evaluation.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const char* const kWmuCodes[] = {"LF", "SI", "WP", "LAU"};

// A copy of the shipped database with every shipped constituent selected.
bool PrepareDatabase(const QTemporaryDir& dir)
{
    const QString path = dir.path() + QStringLiteral("/zelk.mdb");
    if (!QFile::copy(QStringLiteral(ZELK_BUILT_PROGRAM_DIR "/zelk.mdb"), path))
        return false;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    if (!Db::Open(path))
        return false;
    Db::Exec("Delete from [SelChems]");
    return Db::Exec("Insert into [SelChems] (CASNumber, CAS_Str, ChemicalName, Leachateconc) "
                    "Select CAS, CAS_Str, ChemicalName, ? from [Chemical Data] where NewChem <> ?",
                    {0.75, QStringLiteral("TRUE")});
}

void EvaluateEveryConstituentOnEachWmuType(benchmark::State& state)
{
    QTemporaryDir dir;
    if (!PrepareDatabase(dir)) {
        state.SkipWithError("the built program folder holds no zelk.mdb");
        return;
    }
    const int constituents = Db::Scalar("Select count(*) from [SelChems]").toInt();
    for (auto _ : state) {
        for (int wmu = 0; wmu < 4; ++wmu) {
            const Tier1::Evaluation evaluation = Tier1::EvaluateAnalysis(wmu, QString::fromLatin1(kWmuCodes[wmu]));
            benchmark::DoNotOptimize(evaluation.overallMclRank);
        }
    }
    state.SetLabel(std::to_string(constituents) + " constituents x 4 WMU types");
    state.SetItemsProcessed(state.iterations() * constituents * 4);
    Db::Close();
}
BENCHMARK(EvaluateEveryConstituentOnEachWmuType)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
