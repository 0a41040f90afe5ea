// Storing the Tier 2 constituent list: every shipped constituent as a parent with its
// daughter products into empty tables, then again with every concentration changed
// (as Next stores it), each beside a bare baseline that reads the same [Chemical Data]
// rows and inserts or updates with prepared statements in one transaction.

#include "BenchSupport.h"
#include "core/ConstituentCopy.h"
#include "core/Database.h"
#include "core/Display.h"
#include "tier2_constituents/Tier2Store.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>

namespace {

// Every shipped constituent, as the list shows it, with the concentration text given.
QList<ChemListRow> EveryShippedConstituent(const QString& conc)
{
    QList<ChemListRow> rows;
    // Only rows whose [NewChem] is not the text "TRUE" are listed, in CAS order, and every row
    // gets the same concentration text, so a whole list can be stored at one concentration.
    QSqlQuery query = Db::Run(QStringLiteral("SELECT [CAS], [ChemicalName] FROM [Chemical Data] "
                                             "WHERE [NewChem] <> ? ORDER BY [CAS]"),
                              {QStringLiteral("TRUE")});
    while (query.next())
        rows.append({zelk::Display::FormatCAS(query.value(0).toInt()), query.value(1).toString(), conc});
    return rows;
}

bool EmptyTables()
{
    // The && stops at the first failed delete, leaving [LocDChems] untouched. A false result makes
    // the calling turn report -1 in place of a time.
    return Db::Exec(QStringLiteral("DELETE FROM [LocChems]")) && Db::Exec(QStringLiteral("DELETE FROM [LocDChems]"));
}

QString Label(const QList<ChemListRow>& rows)
{
    // Counted after the last turn, so the label gives the daughter rows that the last store
    // actually left in the table.
    const int daughters = Db::Scalar(QStringLiteral("SELECT count(*) FROM [LocDChems]")).toInt();
    return QString::number(rows.size()) + QStringLiteral(" parents, ") + QString::number(daughters) +
           QStringLiteral(" daughter rows");
}

// The baseline of a first store: each parent's and daughter's [Chemical Data] row read and
// inserted, without the source lookup or any rule.
void BareInsert(const QList<ChemListRow>& rows)
{
    // Each copied column is quoted and paired with a placeholder. Both inserts then list the
    // columns in ConstituentCopyColumns order, which copy depends on when it binds by position.
    QStringList names, marks;
    for (const QString& column : ConstituentCopyColumns()) {
        names << Db::Quoted(column);
        marks << QStringLiteral("?");
    }
    // All the inserts of one turn run in a single transaction, committed after the last row.
    Db::Transaction transaction;
    // The four statements are prepared once and reused for every parent and daughter.
    QSqlQuery read(Db::Connection()), daughters(Db::Connection()), parent(Db::Connection()),
        daughter(Db::Connection());
    read.prepare(QStringLiteral("SELECT * FROM [Chemical Data] WHERE [CAS] = ?"));
    daughters.prepare(QStringLiteral("SELECT [CAS], [LeachateFactor] FROM [DChemicals] WHERE [ParentCAS] = ?"));
    parent.prepare(QStringLiteral("INSERT INTO [LocChems] ([CAS], [Leachateconc], %1) VALUES (?, ?, %2)")
                       .arg(names.join(','), marks.join(',')));
    daughter.prepare(QStringLiteral("INSERT INTO [LocDChems] ([Parent_CAS], [CAS], [Leachateconc], %1) "
                                    "VALUES (?, ?, ?, %2)")
                         .arg(names.join(','), marks.join(',')));
    // Binds the copied columns from position first onward: 2 for the parent insert, after CAS and
    // concentration, and 3 for the daughter insert, after parent CAS, CAS and concentration. It
    // reads the [Chemical Data] row by CAS, takes each value by column name, and finishes the read
    // so it can run again before the insert executes.
    const auto copy = [&](QSqlQuery& insert, int first, int cas) {
        read.bindValue(0, cas);
        read.exec();
        read.next();
        const QSqlRecord data = read.record();
        for (int i = 0; i < ConstituentCopyColumns().size(); ++i)
            insert.bindValue(first + i, data.value(ConstituentCopyColumns().at(i)));
        read.finish();
        insert.exec();
    };
    for (const ChemListRow& row : rows) {
        const int cas = zelk::Display::ParseCAS(row.casText);
        const double conc = row.concentration.toDouble();
        parent.bindValue(0, cas);
        parent.bindValue(1, conc);
        copy(parent, 2, cas);
        daughters.bindValue(0, cas);
        daughters.exec();
        // The daughter pairs are gathered and the select is finished before any insert runs, so
        // that query is closed while the other statements execute on the same connection.
        QList<QPair<int, double>> found;
        while (daughters.next())
            found.append({daughters.value(0).toInt(), daughters.value(1).toDouble()});
        daughters.finish();
        for (const auto& [daughterCas, factor] : found) {
            daughter.bindValue(0, cas);
            daughter.bindValue(1, daughterCas);
            // A daughter's concentration is its factor times the parent's. For example, a factor
            // of 0.5 on the parent's 1.5 stores 0.75.
            daughter.bindValue(2, factor * conc);
            copy(daughter, 3, daughterCas);
        }
    }
    transaction.Commit();
}

// The baseline of a store with new concentrations: each parent and its daughters updated.
void BareUpdate(const QList<ChemListRow>& rows)
{
    Db::Transaction transaction;
    QSqlQuery parent(Db::Connection()), daughters(Db::Connection());
    parent.prepare(QStringLiteral("UPDATE [LocChems] SET [Leachateconc] = ? WHERE [CAS] = ?"));
    // One statement per parent updates every daughter row of that parent. The correlated subquery
    // multiplies the bound concentration by the [DChemicals] factor of each row's own (parent,
    // CAS) pair.
    daughters.prepare(QStringLiteral(
        "UPDATE [LocDChems] SET [Leachateconc] = ? * (SELECT [LeachateFactor] FROM [DChemicals] WHERE "
        "[ParentCAS] = [LocDChems].[Parent_CAS] AND [CAS] = [LocDChems].[CAS]) WHERE [Parent_CAS] = ?"));
    for (const ChemListRow& row : rows) {
        const int cas = zelk::Display::ParseCAS(row.casText);
        const double conc = row.concentration.toDouble();
        parent.bindValue(0, conc);
        parent.bindValue(1, cas);
        parent.exec();
        daughters.bindValue(0, conc);
        daughters.bindValue(1, cas);
        daughters.exec();
    }
    transaction.Commit();
}

void StoreIntoEmptyTables(benchmark::State& state)
{
    // The folder holds a copy of the built database, so the stores never touch the shipped file.
    Bench::ProgramFolder folder;
    if (!folder.CopyBuiltDatabase()) {
        state.SkipWithError("the built program folder holds no zelk.mdb");
        return;
    }
    // Every parent is stored at 1.5 on both sides.
    const QList<ChemListRow> rows = EveryShippedConstituent(QStringLiteral("1.5"));
    Bench::CompareWithBaseline(
        state,
        [&] {
            // Both sides start each turn from empty tables, and the clearing happens outside the
            // timed part.
            if (!EmptyTables())
                return -1.0;
            bool stored = false;
            const double seconds = Bench::Seconds([&] { stored = StoreTier2Constituents(rows, true); });
            return stored ? seconds : -1.0;
        },
        [&] { return EmptyTables() ? Bench::Seconds([&] { BareInsert(rows); }) : -1.0; });
    state.SetLabel(Label(rows).toStdString());
}
// With UseManualTime the library reports the times that the turns measure, rather than its own
// clock around the loop.
BENCHMARK(StoreIntoEmptyTables)->Name("StoreTier2Constituents/new")->UseManualTime()->Unit(benchmark::kMillisecond);

void StoreChangedConcentrations(benchmark::State& state)
{
    Bench::ProgramFolder folder;
    // The list is stored once at concentration 1 before timing starts, so that every timed turn
    // changes rows that already exist. A failure at any step skips the benchmark.
    if (!folder.CopyBuiltDatabase() || !EmptyTables() ||
        !StoreTier2Constituents(EveryShippedConstituent(QStringLiteral("1")), true)) {
        state.SkipWithError("the built program folder holds no zelk.mdb");
        return;
    }
    // Each turn, whichever side takes it, changes every concentration from the last turn's.
    const QList<ChemListRow> changed[2] = {EveryShippedConstituent(QStringLiteral("2")),
                                           EveryShippedConstituent(QStringLiteral("3"))};
    // Both lambdas share turn and each call advances it, so calls alternate between the lists
    // regardless of side. Calls 0, 1, 2 use "2", "3", "2", so each store differs from what the
    // previous call left.
    int turn = 0;
    Bench::CompareWithBaseline(
        state,
        [&] {
            const QList<ChemListRow>& rows = changed[turn++ % 2];
            bool stored = false;
            const double seconds = Bench::Seconds([&] { stored = StoreTier2Constituents(rows, true); });
            return stored ? seconds : -1.0;
        },
        [&] {
            const QList<ChemListRow>& rows = changed[turn++ % 2];
            return Bench::Seconds([&] { BareUpdate(rows); });
        });
    // Either list gives the same parent count, and the daughter count comes from the tables as
    // they now stand.
    state.SetLabel(Label(changed[0]).toStdString());
}
BENCHMARK(StoreChangedConcentrations)->Name("StoreTier2Constituents/changed")->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
