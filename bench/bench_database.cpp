// Opening the analysis database and reading one constituent's Tier 1 thresholds, as the
// Tier 1 summary page does for every selected constituent.

#include "BenchSupport.h"
#include "core/Database.h"

#include <QSqlRecord>
#include <benchmark/benchmark.h>

namespace {

const QString kPath = Bench::BuiltDatabase();
const QString kLctvQuery = QStringLiteral("Select * from [LCTV] where CAS=? and WMUType=? order by Liner");
constexpr qint64 kBenzene = 71432;

void OpenAndReadLctv(benchmark::State& state)
{
    const QString connection = QStringLiteral("bench_database_open");
    for (auto _ : state) {
        {
            QSqlDatabase db = Db::OpenFile(kPath, connection);
            if (!db.isOpen()) {
                state.SkipWithError("cannot open the built zelk.mdb");
                break;
            }
            const QList<QSqlRecord> rows = Db::Rows(db, kLctvQuery, {kBenzene, 0});
            if (rows.size() != 3) {
                state.SkipWithError("unexpected LCTV rows");
                break;
            }
            benchmark::DoNotOptimize(rows.first().value(QStringLiteral("MCLLCTV")));
        }
        Db::CloseFile(connection);
    }
}
BENCHMARK(OpenAndReadLctv)->Unit(benchmark::kMicrosecond);

void ReadLctvOfOpenDatabase(benchmark::State& state)
{
    const QString connection = QStringLiteral("bench_database_read");
    {
        QSqlDatabase db = Db::OpenFile(kPath, connection);
        if (!db.isOpen()) {
            state.SkipWithError("cannot open the built zelk.mdb");
            return;
        }
        for (auto _ : state)
            for (int wmu = 0; wmu < 4; ++wmu)
                benchmark::DoNotOptimize(Db::Rows(db, kLctvQuery, {kBenzene, wmu}));
        state.SetItemsProcessed(state.iterations() * 4);
    }
    Db::CloseFile(connection);
}
BENCHMARK(ReadLctvOfOpenDatabase)->Unit(benchmark::kMicrosecond);

} // namespace
