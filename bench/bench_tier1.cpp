// The Tier 1 evaluation of every shipped constituent on each WMU type, against a bare
// baseline of the same work in the same run: the same statement (each selected
// constituent with its thresholds for the WMU type, in liner order) run through one
// forward-only query, the two thresholds and the concentration read as numbers, and each
// constituent's least demanding protective liner and the overall most demanding one
// found by plain comparisons, without keeping the rows or texts the pages show.

#include "BenchSupport.h"
#include "core/Database.h"
#include "tier1/Tier1Evaluation.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <algorithm>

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

// The overall MCL and HBN ranks of the selection on a WMU type: 0 no rank, 1 to 3 the
// least demanding liner considered that protects, 4 (5 for a land application unit) when
// none does.
std::pair<int, int> BareOverallRanks(int wmu)
{
    const int liners = wmu == 3 ? 1 : 3;
    const int notProtective = wmu == 3 ? 5 : 4;
    QSqlQuery query(Db::Connection());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("Select s.rowid, s.Leachateconc, l.rowid, l.MCLLCTV, l.HBNLCTV "
                                 "from [SelChems] s left join [LCTV] l on l.CAS = s.CASNumber and l.WMUType = ? "
                                 "order by s.rowid, l.Liner"));
    query.addBindValue(wmu);
    query.exec();
    int overall[2] = {0, 0};
    int rank[2] = {0, 0};
    bool decided[2] = {false, false};
    int considered = 0;
    qint64 selected = -1;
    auto finish = [&] {
        for (int k = 0; k < 2; ++k)
            overall[k] = std::max(overall[k], decided[k] ? rank[k] : considered > 0 ? notProtective : 0);
    };
    while (query.next()) {
        if (query.value(0).toLongLong() != selected) {
            if (selected >= 0)
                finish();
            selected = query.value(0).toLongLong();
            decided[0] = decided[1] = false;
            considered = 0;
        }
        if (query.value(2).isNull() || considered >= liners)
            continue;
        ++considered;
        const QVariant conc = query.value(1);
        for (int k = 0; k < 2; ++k) {
            if (decided[k])
                continue;
            const QVariant threshold = query.value(3 + k);
            if (considered == 1 && threshold.isNull()) {
                rank[k] = 0;
                decided[k] = true;
            } else if (!threshold.isNull() && !conc.isNull() && threshold.toDouble() >= conc.toDouble()) {
                rank[k] = considered;
                decided[k] = true;
            }
        }
    }
    if (selected >= 0)
        finish();
    return {overall[0], overall[1]};
}

void EvaluateEveryConstituentOnEachWmuType(benchmark::State& state)
{
    Bench::ProgramFolder folder;
    if (!PrepareDatabase(folder)) {
        state.SkipWithError("the built program folder holds no zelk.mdb");
        return;
    }
    // The baseline finds the program's overall recommendations, else it did other work.
    for (int wmu = 0; wmu < 4; ++wmu) {
        const Tier1::Evaluation evaluation = Tier1::EvaluateAnalysis(wmu, QString::fromLatin1(kWmuCodes[wmu]));
        if (BareOverallRanks(wmu) != std::pair(evaluation.overallMclRank, evaluation.overallHbnRank)) {
            state.SkipWithError("the baseline's recommendations differ from the program's");
            return;
        }
    }
    const int constituents = Db::Scalar("Select count(*) from [SelChems]").toInt();
    Bench::CompareWithBaseline(
        state,
        [] {
            return Bench::Seconds([] {
                for (int wmu = 0; wmu < 4; ++wmu) {
                    const Tier1::Evaluation evaluation =
                        Tier1::EvaluateAnalysis(wmu, QString::fromLatin1(kWmuCodes[wmu]));
                    benchmark::DoNotOptimize(evaluation.overallMclRank);
                }
            });
        },
        [] {
            return Bench::Seconds([] {
                for (int wmu = 0; wmu < 4; ++wmu)
                    benchmark::DoNotOptimize(BareOverallRanks(wmu));
            });
        });
    state.SetLabel(std::to_string(constituents) + " constituents x 4 WMU types");
}
BENCHMARK(EvaluateEveryConstituentOnEachWmuType)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
