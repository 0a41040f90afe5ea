// Opening the analysis database and reading one constituent's Tier 1 thresholds, as the
// Tier 1 summary page does for every selected constituent, and reading them from the open
// database for each WMU type; each against the SQLite library itself doing the same: the
// file opened (and closed), the same statement prepared, its values bound, every column of
// its rows read and the statement finalized. Db goes through Qt's SQL driver (connections
// by name, values as QVariant, rows as records): the ratio is what that layer adds to the
// engine's own work.

#include "BenchSupport.h"
#include "core/Database.h"

#include <QSqlRecord>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

const QString kPath = Bench::BuiltDatabase();
const QString kLctvQuery = QStringLiteral("Select * from [LCTV] where CAS=? and WMUType=? order by Liner");
constexpr qint64 kBenzene = 71432;

// The rows of the threshold statement for a WMU type, every column read; -1 on a failure.
int BareReadLctv(sqlite3* db, int wmu)
{
    static const QByteArray sql = kLctvQuery.toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK)
        return -1;
    sqlite3_bind_int64(statement, 1, kBenzene);
    sqlite3_bind_int64(statement, 2, wmu);
    int rows = 0;
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
        ++rows;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            switch (sqlite3_column_type(statement, i)) {
            case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(statement, i)); break;
            case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(statement, i)); break;
            case SQLITE_TEXT: benchmark::DoNotOptimize(sqlite3_column_text(statement, i)); break;
            default: break;
            }
        }
    }
    sqlite3_finalize(statement);
    return result == SQLITE_DONE ? rows : -1;
}

sqlite3* BareOpen()
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(kPath.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

void OpenAndReadLctv(benchmark::State& state)
{
    const QString connection = QStringLiteral("bench_database_open");
    Bench::CompareWithBaseline(
        state,
        [&] {
            bool read = false;
            const double seconds = Bench::Seconds([&] {
                {
                    QSqlDatabase db = Db::OpenFile(kPath, connection);
                    const QList<QSqlRecord> rows = Db::Rows(db, kLctvQuery, {kBenzene, 0});
                    read = db.isOpen() && rows.size() == 3;
                    if (read)
                        benchmark::DoNotOptimize(rows.first().value(QStringLiteral("MCLLCTV")));
                }
                Db::CloseFile(connection);
            });
            return read ? seconds : -1;
        },
        [] {
            int rows = -1;
            const double seconds = Bench::Seconds([&] {
                sqlite3* db = BareOpen();
                rows = db ? BareReadLctv(db, 0) : -1;
                sqlite3_close(db);
            });
            return rows == 3 ? seconds : -1;
        },
        benchmark::kMicrosecond);
}
BENCHMARK(OpenAndReadLctv)->Unit(benchmark::kMicrosecond)->UseManualTime();

void ReadLctvOfOpenDatabase(benchmark::State& state)
{
    const QString connection = QStringLiteral("bench_database_read");
    sqlite3* bare = BareOpen();
    {
        QSqlDatabase db = Db::OpenFile(kPath, connection);
        if (!db.isOpen() || !bare) {
            state.SkipWithError("cannot open the built zelk.mdb");
        } else {
            Bench::CompareWithBaseline(
                state,
                [&] {
                    return Bench::Seconds([&] {
                        for (int wmu = 0; wmu < 4; ++wmu)
                            benchmark::DoNotOptimize(Db::Rows(db, kLctvQuery, {kBenzene, wmu}));
                    });
                },
                [&] {
                    bool read = true;
                    const double seconds = Bench::Seconds([&] {
                        for (int wmu = 0; wmu < 4; ++wmu)
                            read = BareReadLctv(bare, wmu) >= 0 && read;
                    });
                    return read ? seconds : -1;
                },
                benchmark::kMicrosecond);
        }
    }
    Db::CloseFile(connection);
    sqlite3_close(bare);
}
BENCHMARK(ReadLctvOfOpenDatabase)->Unit(benchmark::kMicrosecond)->UseManualTime();

} // namespace
