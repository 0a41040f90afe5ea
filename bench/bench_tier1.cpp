#include "core/Database.h"
#include "tier1/Tier1Evaluation.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const char* const kWmuCodes[] = {"LF", "SI", "WP", "LAU"};

// Until the shipped database is built, a stand-in of the same size and shape.
void BuildStandIn()
{
    const char* schema[] = {
        "CREATE TABLE [SelChems] ([CASNumber] INTEGER, [CAS_Str] TEXT, [ChemicalName] TEXT COLLATE NOCASE, "
        "[Leachateconc] REAL)",
        "CREATE TABLE [Chemical Data] ([CAS] INTEGER, [ChemicalName] TEXT COLLATE NOCASE, [NewChem] TEXT COLLATE NOCASE)",
        "CREATE TABLE [LCTV] ([CAS] INTEGER, [WMUType] INTEGER, [Liner] INTEGER, [MCLLCTV] REAL, [HBNLCTV] REAL, "
        "[MCL_DAF] REAL, [HBN_DAF] REAL, [HBNPath] TEXT, [HBNEffect] TEXT, [HBN_CAP_TDP] TEXT COLLATE NOCASE)",
        "CREATE INDEX [LCTV by constituent] ON [LCTV] ([CAS], [WMUType], [Liner])",
    };
    for (const char* sql : schema)
        Db::Exec(QString::fromLatin1(sql));
    Db::Transaction transaction;
    for (int i = 0; i < 80; ++i) {
        const int cas = 50000 + i * 137;
        Db::Exec("Insert into [Chemical Data] values (?, ?, 'FALSE')", {cas, QStringLiteral("Constituent %1").arg(i)});
        for (int wmu = 0; wmu < 4; ++wmu) {
            for (int liner = 0; liner < (wmu == 3 ? 1 : 3); ++liner) {
                const double scale = (i % 9 + 1) * 0.1 * (liner + 1) * 10.0;
                Db::Exec("Insert into [LCTV] values (?, ?, ?, ?, ?, 10, 10, 'Ingestion', 'Cancer', 'FALSE')",
                         {cas, wmu, liner, i % 11 == 0 ? QVariant() : QVariant(scale), scale * 0.5});
            }
        }
    }
    transaction.Commit();
}

// A copy of the built database (or the stand-in) with every shipped constituent selected.
bool PrepareDatabase(QTemporaryDir& dir, std::string* source)
{
    const QString path = dir.path() + QStringLiteral("/zelk.mdb");
    const QString built = QStringLiteral(ZELK_BUILT_PROGRAM_DIR "/zelk.mdb");
    bool shipped = QFile::exists(built) && QFile::copy(built, path);
    if (shipped) {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        shipped = Db::Open(path) && Db::Scalar("Select count(*) from [LCTV]").toInt() > 0;
    }
    if (!shipped) {
        Db::Close();
        QFile::remove(path);
        QFile create(path);
        create.open(QIODevice::WriteOnly);
        create.close();
        if (!Db::Open(path))
            return false;
        BuildStandIn();
    }
    *source = shipped ? "shipped database" : "stand-in database";
    Db::Exec("Delete from [SelChems]");
    Db::Exec("Insert into [SelChems] (CASNumber, ChemicalName, Leachateconc) "
             "Select CAS, ChemicalName, ? from [Chemical Data] where NewChem <> ?",
             {0.75, QStringLiteral("TRUE")});
    return true;
}

void EvaluateEveryConstituentOnEachWmuType(benchmark::State& state)
{
    QTemporaryDir dir;
    std::string source;
    if (!PrepareDatabase(dir, &source)) {
        state.SkipWithError("no database");
        return;
    }
    const int constituents = Db::Scalar("Select count(*) from [SelChems]").toInt();
    for (auto _ : state) {
        for (int wmu = 0; wmu < 4; ++wmu) {
            const Tier1::Evaluation evaluation = Tier1::EvaluateAnalysis(wmu, QString::fromLatin1(kWmuCodes[wmu]));
            benchmark::DoNotOptimize(evaluation.overallMclRank);
        }
    }
    state.SetLabel(source + ", " + std::to_string(constituents) + " constituents x 4 WMU types");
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
