#include "BenchSupport.h"
#include "core/AnalysisState.h"
#include "core/Database.h"
#include "platform/Forms.h"
#include "tier2_results/Tier2Results.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

// The standards and their [Chemical Data] columns; "User Defined" takes the constituent's own value.
const char* const kStandards[][2] = {
    {"MCL", "[MCL]"},
    {"HBN - Inhalation, Cancer", "[C_Inhale_HBN]"},
    {"HBN - Inhalation, NonCancer", "[NC_Inhale_HBN]"},
    {"HBN - Ingestion, Cancer", "[C_Ingest_HBN]"},
    {"HBN - Ingestion, NonCancer", "[NC_Ingest_HBN]"},
    {"User Defined", "[Standard_Value]"},
};

// A copy of the shipped database with every shipped constituent under "All Available",
// every daughter pair, and a result row per liner and standard with a value.
class ShippedResults {
public:
    ShippedResults()
    {
        if (!folder_.CopyBuiltDatabase())
            return;
        Db::Transaction transaction;
        ok_ = Db::Exec("Insert into [LocChems] (CAS, ChemicalName, ChemicalType, Leachateconc, Standard_Name, "
                       "Standard_Value) Select CAS, ChemicalName, ChemicalType, ?, 'All Available', ? "
                       "from [Chemical Data] order by CAS",
                       {1.5, 0.05}) &&
              Db::Exec("Insert into [LocDChems] (CAS, ChemicalName, ChemicalType, Leachateconc, Standard_Name, "
                       "Standard_Value, Parent_CAS) Select d.CAS, c.ChemicalName, c.ChemicalType, "
                       "? * d.LeachateFactor, 'All Available', ?, d.ParentCAS from [DChemicals] d "
                       "join [Chemical Data] c on c.CAS = d.CAS",
                       {1.5, 0.05});
        for (const auto& standard : kStandards) {
            const QString value = QString::fromLatin1(standard[1]);
            const QString column =
                (value.startsWith(QLatin1String("[Standard")) ? QStringLiteral("l.") : QStringLiteral("c.")) + value;
            // Results around the standard's share of the concentration: some liners protect, some do not.
            ok_ = ok_ &&
                  Db::Exec(QStringLiteral("Insert into [Parent Results] (CAS, Liner, Standard, result, Protective) "
                                          "Select l.CAS, n.Liner, ?, %1 * (0.2 + n.Liner * 0.5), "
                                          "case when n.Liner = 1 then 'No' else 'Yes' end from [LocChems] l "
                                          "left join [Chemical Data] c on c.CAS = l.CAS, "
                                          "(Select 0 as Liner union Select 1 union Select 2) n "
                                          "where %1 is not null")
                               .arg(column),
                           {QString::fromLatin1(standard[0])}) &&
                  Db::Exec(QStringLiteral("Insert into [Daughter Results] (CAS, Parent_CAS, Liner, Standard, result, "
                                          "Protective) Select l.CAS, l.Parent_CAS, n.Liner, ?, %1 * 0.001, 'Yes' "
                                          "from [LocDChems] l left join [Chemical Data] c on c.CAS = l.CAS, "
                                          "(Select 0 as Liner union Select 1 union Select 2) n "
                                          "where %1 is not null")
                               .arg(column),
                           {QString::fromLatin1(standard[0])});
        }
        ok_ = ok_ && transaction.Commit();
        rows_ = Db::Scalar("Select (Select count(*) from [Parent Results]) + (Select count(*) from [Daughter Results])")
                    .toInt();
        AnalysisState& state = AnalysisState::Get();
        state.wmuTypeIndex = 0;
        state.wmuTypeCode = QStringLiteral("LF");
        state.infiltrationMode = 0;
        state.runAborted = false;
    }
    bool Ok() const { return ok_; }
    int Rows() const { return rows_; }

private:
    Bench::ProgramFolder folder_;
    bool ok_ = false;
    int rows_ = 0;
};

ShippedResults& Analysis()
{
    static ShippedResults analysis;
    return analysis;
}

// The bare cost of the pass's database work: every result row selected, then seven
// constant columns written to each by rowid, in one transaction.
void BaselineSelectAndWriteEveryRow(benchmark::State& state)
{
    if (!Analysis().Ok()) {
        state.SkipWithError("the built program folder holds no usable zelk.mdb");
        return;
    }
    for (auto _ : state) {
        Db::Transaction transaction;
        for (const char* table : {"Parent Results", "Daughter Results"}) {
            QList<qint64> rowids;
            QSqlQuery select(Db::Connection());
            select.setForwardOnly(true);
            select.exec(QStringLiteral("Select rowid, * from %1").arg(Db::Quoted(QString::fromLatin1(table))));
            while (select.next())
                rowids.append(select.value(0).toLongLong());
            QSqlQuery update(Db::Connection());
            update.prepare(QStringLiteral("Update %1 set [DAF]=?, [LCTV]=?, [TC_Cap]=?, [1K_Cap]=?, [Sol_Cap]=?, "
                                          "[std_value]=?, [Protective]=? where rowid=?")
                               .arg(Db::Quoted(QString::fromLatin1(table))));
            for (const qint64 rowid : rowids) {
                update.bindValue(0, 1.0);
                update.bindValue(1, 2.0);
                update.bindValue(2, QStringLiteral("FALSE"));
                update.bindValue(3, QStringLiteral("FALSE"));
                update.bindValue(4, QStringLiteral("FALSE"));
                update.bindValue(5, 0.5);
                update.bindValue(6, QStringLiteral("Yes"));
                update.bindValue(7, rowid);
                update.exec();
            }
        }
        transaction.Commit();
    }
    state.SetLabel(std::to_string(Analysis().Rows()) + " result rows");
}
BENCHMARK(BaselineSelectAndWriteEveryRow)->Unit(benchmark::kMillisecond);

void PostProcessEveryResultRow(benchmark::State& state)
{
    if (!Analysis().Ok()) {
        state.SkipWithError("the built program folder holds no usable zelk.mdb");
        return;
    }
    for (auto _ : state) {
        const Tier2Results::SummaryResult summary = Tier2Results::PostProcessAnalysis(0, QStringLiteral("LF"), false);
        if (!summary.error.isEmpty())
            state.SkipWithError(summary.error.toStdString().c_str());
        benchmark::DoNotOptimize(summary.outcome.overall.text);
    }
    state.SetLabel(std::to_string(Analysis().Rows()) + " result rows");
}
BENCHMARK(PostProcessEveryResultRow)->Unit(benchmark::kMillisecond);

// A page's whole load: created, loaded (the summary post-processes), then unloaded.
void LoadPage(benchmark::State& state, const QString& formName)
{
    if (!Analysis().Ok()) {
        state.SkipWithError("the built program folder holds no usable zelk.mdb");
        return;
    }
    for (auto _ : state) {
        ChildForm* page = Forms::Load(formName);
        if (!page) {
            state.SkipWithError("the page is not registered");
            return;
        }
        page->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK_CAPTURE(LoadPage, OutputSummary, QStringLiteral("frmLAEOutSum"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadPage, DetailedResults, QStringLiteral("frmLAEOutDetails"))->Unit(benchmark::kMillisecond);

} // namespace
