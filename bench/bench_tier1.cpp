#include "BenchSupport.h"
#include "core/Database.h"
#include "tier1/Tier1Evaluation.h"

#include <benchmark/benchmark.h>

namespace {

const char* const kWmuCodes[] = {"LF", "SI", "WP", "LAU"};

// A copy of the shipped database with every shipped constituent selected.
bool PrepareDatabase(Bench::ProgramFolder& folder)
{
    if (!folder.CopyBuiltDatabase())
        return false;
    Db::Exec("Delete from [SelChems]");
    return Db::Exec("Insert into [SelChems] (CASNumber, CAS_Str, ChemicalName, Leachateconc) "
                    "Select CAS, CAS_Str, ChemicalName, ? from [Chemical Data] where NewChem <> ?",
                    {0.75, QStringLiteral("TRUE")});
}

void EvaluateEveryConstituentOnEachWmuType(benchmark::State& state)
{
    Bench::ProgramFolder folder;
    if (!PrepareDatabase(folder)) {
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
}
BENCHMARK(EvaluateEveryConstituentOnEachWmuType)->Unit(benchmark::kMillisecond);

} // namespace
