// The Tier 2 results on every shipped constituent (76) under "All Available", with every
// daughter pair, each against a bare baseline of the same work in the same run:
// - PostProcessEveryResultRow: the output summary's pass (read, judge, post-process, write)
//   against the same rows read, the same lookups made in hashes by hand and the same
//   columns written by rowid, from a plain quotient instead of the rounding and the caps.
// - OutputSummary, DetailedResults: the page shown in the main window until its events are
//   done, against plain QTableWidgets in a window of the page's size filled with the same
//   texts (checked equal first), made from the same rows and lookups by hand, each column
//   sized once to its widest distinct text.

#include "BenchSupport.h"
#include "core/AnalysisState.h"
#include "core/Database.h"
#include "core/Display.h"
#include "platform/Forms.h"
#include "shell/frmMain.h"
#include "tier2_results/Tier2Results.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <functional>
#include <vector>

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
    // Every [Chemical Data] row becomes a parent at 1.5 with its own standard value 0.05 under
    // "All Available". Every [DChemicals] pair becomes a daughter at 1.5 times its factor. If the
    // database cannot be copied, ok_ stays false and Ready skips every benchmark.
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
            // "[Standard_Value]" is read from the entry's own row (l.), and every other standard's
            // column from [Chemical Data] (c.).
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
        // The commit is attempted only if every insert succeeded. rows_ counts the parent and
        // daughter result rows together.
        ok_ = ok_ && transaction.Commit();
        rows_ = Db::Scalar("Select (Select count(*) from [Parent Results]) + (Select count(*) from [Daughter Results])")
                    .toInt();
        // The shared analysis state is set here before the post-processing and the pages read it.
        AnalysisState& state = AnalysisState::Get();
        state.wmuTypeIndex = 0;
        state.wmuTypeCode = QStringLiteral("LF");
        state.infiltrationMode = 0;
        state.runAborted = false;
        // The details page shows what the summary's pass stored.
        ok_ = ok_ && Tier2Results::PostProcessAnalysis(0, state.wmuTypeCode, false).error.isEmpty();
    }
    bool Ok() const { return ok_; }
    int Rows() const { return rows_; }

private:
    // Kept as a member so the copied database lasts as long as this object does.
    Bench::ProgramFolder folder_;
    bool ok_ = false;
    int rows_ = 0;
};

ShippedResults& Analysis()
{
    // Built on first use and shared by every benchmark in this file, so each one runs on the
    // database that earlier benchmarks left behind.
    static ShippedResults analysis;
    return analysis;
}

bool Ready(benchmark::State& state)
{
    if (Analysis().Ok())
        return true;
    state.SkipWithError("the built program folder holds no usable zelk.mdb");
    return false;
}

// ---- The bare post-processing ----------------------------------------------------------

struct HandConstituent {
    QVariant leachateConc;
    QVariant standardValue;
    // Set when the entry's ChemicalType is "M"; it scales LCTV by 0.85 in BarePostProcess.
    bool metal = false;
};

// The tables the post-processing looks its rows up in, read by hand into hashes.
struct HandTables {
    QHash<qint64, HandConstituent> constituents;     // (parent CAS << 32) | CAS; parents under 0
    QHash<int, std::array<QVariant, 6>> chemicalData; // the five standards, then the solubility
    QHash<int, QVariant> tcLevels;
    QHash<qint64, QVariant> leachateFactors;          // (parent CAS << 32) | CAS
    QHash<QString, QVariant> firstDaughterResults;    // parent, daughter, liner, standard
    // Daughter CAS numbers under their parent's CAS, in the order the [LocDChems] rows are read.
    QHash<int, QList<int>> daughtersOf;
};

qint64 PairKey(int parentCas, int cas)
{
    // The parent goes in the high 32 bits. The CAS is cast to unsigned so its sign cannot spill
    // into them. For example, parent 1 and CAS 2 give 0x100000002, and parent 0 gives just the
    // CAS.
    return (static_cast<qint64>(parentCas) << 32) | static_cast<quint32>(cas);
}

int StandardIndex(const QString& standard)
{
    // Indexes 0 to 4 follow the first five entries of kStandards. Any other name, including "User
    // Defined" or an unknown one, gives 5, which means the entry's own value.
    for (int i = 0; i < 5; ++i)
        if (standard == QLatin1String(kStandards[i][0]))
            return i;
    return 5;
}

HandTables ReadHandTables()
{
    HandTables tables;
    QSqlQuery query(Db::Connection());
    query.setForwardOnly(true);
    // Parents are read with 0 as their parent, and daughters under their real parent, matching the
    // keys that BarePostProcess looks up.
    for (const bool daughters : {false, true}) {
        query.exec(daughters ? QStringLiteral("Select CAS, Parent_CAS, Leachateconc, Standard_Value, ChemicalType "
                                              "from [LocDChems]")
                             : QStringLiteral("Select CAS, 0, Leachateconc, Standard_Value, ChemicalType "
                                              "from [LocChems]"));
        while (query.next()) {
            const int cas = query.value(0).toInt();
            const int parent = query.value(1).toInt();
            tables.constituents.insert(PairKey(parent, cas), {query.value(2), query.value(3),
                                                              query.value(4).toString() == QLatin1String("M")});
            if (daughters)
                tables.daughtersOf[parent].append(cas);
        }
    }
    query.exec(QStringLiteral("Select CAS, MCL, C_Inhale_HBN, NC_Inhale_HBN, C_Ingest_HBN, NC_Ingest_HBN, "
                              "Solubility_Value from [Chemical Data]"));
    // When a CAS appears more than once, only its first row is kept. The array holds the five
    // standards in kStandards order, with the solubility at index 5.
    while (query.next())
        if (!tables.chemicalData.contains(query.value(0).toInt()))
            tables.chemicalData.insert(query.value(0).toInt(), {query.value(1), query.value(2), query.value(3),
                                                                query.value(4), query.value(5), query.value(6)});
    query.exec(QStringLiteral("Select CASNumber, TCLevel from [TCRule]"));
    // The first TC level read for a CAS wins.
    while (query.next())
        if (!tables.tcLevels.contains(query.value(0).toInt()))
            tables.tcLevels.insert(query.value(0).toInt(), query.value(1));
    query.exec(QStringLiteral("Select ParentCAS, CAS, LeachateFactor from [DChemicals]"));
    // A repeated (parent, CAS) pair keeps the last factor read, since insert replaces an existing
    // entry.
    while (query.next())
        tables.leachateFactors.insert(PairKey(query.value(0).toInt(), query.value(1).toInt()), query.value(2));
    return tables;
}

// The summary's database work and lookups without its rules: every result row selected,
// its constituent, standard value, TC level and (for a parent) each daughter product's
// result and factor looked up, and the same columns written by rowid in one transaction,
// from a plain quotient, product and comparisons instead of the rounding and the caps' rules. Each constituent's
// verdict per liner (No over Yes) is gathered on the way.
using HandVerdicts = QHash<qint64, std::array<QString, 3>>;
// verdicts is filled only when given. The timed post-processing passes nothing.
bool BarePostProcess(HandVerdicts* verdicts = nullptr)
{
    HandTables tables = ReadHandTables();
    Db::Transaction transaction;
    // Daughters go first, so that firstDaughterResults is complete before any parent row checks
    // its daughters for the daughter cap.
    for (const bool daughters : {true, false}) {
        const QString table = daughters ? QStringLiteral("[Daughter Results]") : QStringLiteral("[Parent Results]");
        QSqlQuery select(Db::Connection());
        select.setForwardOnly(true);
        // Parents select 0 as their parent CAS, the same key ReadHandTables stored them under.
        select.exec(QStringLiteral("Select rowid, CAS, %1, Liner, Standard, result, Protective from %2 "
                                  "order by Liner, rowid")
                        .arg(daughters ? QStringLiteral("Parent_CAS") : QStringLiteral("0"), table));
        QSqlQuery update(Db::Connection());
        // [Dtr_Cap] exists only in the parent statement, so the positions after it shift by one.
        // The running index i below keeps the bindings aligned.
        update.prepare(QStringLiteral("Update %1 set [DAF]=?, [LCTV]=?, [TC_Cap]=?, [1K_Cap]=?, %2[Sol_Cap]=?, "
                                      "[std_value]=? where rowid=?")
                           .arg(table, daughters ? QString() : QStringLiteral("[Dtr_Cap]=?, ")));
        while (select.next()) {
            const int cas = select.value(1).toInt();
            const int parent = select.value(2).toInt();
            const QString standard = select.value(4).toString();
            const double result = select.value(5).toDouble();
            if (daughters) {
                // The key is parent/daughter/liner/standard, and the first result seen for a key
                // is the one kept.
                const QString key = QStringLiteral("%1/%2/%3/%4").arg(parent).arg(cas).arg(select.value(3).toInt()).arg(standard);
                if (!tables.firstDaughterResults.contains(key))
                    tables.firstDaughterResults.insert(key, select.value(5));
            }
            const int liner = select.value(3).toInt();
            // Per entry and liner, a "No" overrides whatever was gathered, and a "Yes" fills only
            // an empty slot. Standards seen as Yes, No, Yes therefore leave "No". Liners outside 0
            // to 2 are ignored.
            if (verdicts && liner >= 0 && liner <= 2) {
                QString& verdict = (*verdicts)[PairKey(parent, cas)][liner];
                const QString protective = select.value(6).toString();
                if (protective == QLatin1String("No") || (protective == QLatin1String("Yes") && verdict.isEmpty()))
                    verdict = protective;
            }
            // A negative result is still counted in the verdicts, but its row is not written.
            if (result < 0)
                continue;
            const HandConstituent own = tables.constituents.value(PairKey(parent, cas));
            const int index = StandardIndex(standard);
            const std::array<QVariant, 6> chemical = tables.chemicalData.value(cas);
            const double value = index == 5 ? own.standardValue.toDouble() : chemical.at(index).toDouble();
            // DAF is leachate concentration over result, and a zero result gives 1e30. For
            // example, 1.5 / 0.003 gives 500.
            const double daf = result > 0 ? own.leachateConc.toDouble() / result : 1e30;
            // The product is scaled by 0.85 for a metal and held at 1000 at most. For example, a
            // value of 0.01 times a DAF of 500 gives 5.
            double lctv = std::min(value * daf * (own.metal ? 0.85 : 1.0), 1000.0);
            const QVariant tc = tables.tcLevels.value(cas);
            // Flagged only when a TC level exists and lies below LCTV.
            const bool tcCap = !tc.isNull() && tc.toDouble() < lctv;
            bool dtrCap = false;
            if (!daughters) {
                // The daughter cap is set if any daughter has a positive first result for the same
                // liner and standard, and a factor above 1.
                for (const int daughter : tables.daughtersOf.value(cas)) {
                    const QVariant first = tables.firstDaughterResults.value(
                        QStringLiteral("%1/%2/%3/%4").arg(cas).arg(daughter).arg(select.value(3).toInt()).arg(standard));
                    const QVariant factor = tables.leachateFactors.value(PairKey(cas, daughter));
                    dtrCap = dtrCap || (!first.isNull() && first.toDouble() > 0 && factor.toDouble() > 1.0);
                }
            }
            int i = 0;
            update.bindValue(i++, daf);
            update.bindValue(i++, lctv);
            update.bindValue(i++, tcCap ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            // Set exactly when LCTV reached the 1000 ceiling.
            update.bindValue(i++, lctv >= 1000.0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            if (!daughters)
                update.bindValue(i++, dtrCap ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            // A missing solubility reads as 0, so it flags any positive LCTV.
            update.bindValue(i++, chemical.at(5).toDouble() < lctv ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            update.bindValue(i++, value);
            update.bindValue(i++, select.value(0));
            if (!update.exec())
                return false;
        }
    }
    return transaction.Commit();
}

void PostProcessEveryResultRow(benchmark::State& state)
{
    if (!Ready(state))
        return;
    Bench::CompareWithBaseline(
        state,
        [] {
            QString error;
            const double seconds = Bench::Seconds([&] {
                // The program's own pass over the same rows, with the same arguments the setup
                // used.
                error = Tier2Results::PostProcessAnalysis(0, QStringLiteral("LF"), false).error;
            });
            return error.isEmpty() ? seconds : -1.0;
        },
        [] {
            bool written = false;
            const double seconds = Bench::Seconds([&] { written = BarePostProcess(); });
            return written ? seconds : -1.0;
        });
    // The pages after this one show the program's values, not the baseline's.
    Tier2Results::PostProcessAnalysis(0, QStringLiteral("LF"), false);
    // The count comes from setup, before any post-processing ran.
    state.SetLabel(std::to_string(Analysis().Rows()) + " result rows");
}
BENCHMARK(PostProcessEveryResultRow)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- The pages --------------------------------------------------------------------------

// Lets everything the page left for later run: the grids' fitting, the page's growing to
// its contents and the first paint.
void Settle()
{
    // Three rounds let events posted while earlier ones were handled run in a later round.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

double ThreadCpuSeconds()
{
    // Processor time of the calling thread only, on the POSIX thread CPU clock.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The seconds the work takes, with the processor time it took added to cpu: a loaded
// machine stretches the wall-clock time of both sides, and not always alike.
double Measure(std::vector<double>* cpu, const std::function<void()>& work)
{
    const double start = ThreadCpuSeconds();
    const double seconds = Bench::Seconds(work);
    // The processor time is recorded only when a list is given; the untimed comparison turns pass
    // none.
    if (cpu)
        cpu->push_back(ThreadCpuSeconds() - start);
    return seconds;
}

// The page shown in the main window, as the user reaches it, until its events are done.
double ShowPage(const QString& formName, std::vector<double>* cpu)
{
    bool shown = false;
    const double seconds = Measure(cpu, [&] {
        // A null form counts as a failed turn. Settle runs inside the timing, so layout and the
        // first paint are counted.
        shown = Forms::Show(formName) != nullptr;
        Settle();
    });
    // Unloading stays outside the timing. Flushing deferred deletes destroys any widgets queued
    // for deletion before the next turn.
    Forms::Unload(formName);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return shown ? seconds : -1.0;
}

QStringList GridTexts(const QTableWidget* grid)
{
    // One string per grid row with the cells joined by tabs, and an empty text for a cell without
    // an item, so two grids compare as plain lists.
    QStringList rows;
    for (int row = 0; row < grid->rowCount(); ++row) {
        QStringList cells;
        for (int col = 0; col < grid->columnCount(); ++col)
            cells << (grid->item(row, col) ? grid->item(row, col)->text() : QString());
        rows << cells.join(QLatin1Char('\t'));
    }
    return rows;
}

// Columns as wide as their widest text and their caption's longest word, each distinct
// text measured once, and the header as high as its wrapped captions.
void SizeColumns(QTableWidget* grid, const QList<QHash<QString, int>>& texts)
{
    // Cells are measured in the grid's font plus 8, and captions word by word in bold plus 10, so
    // a caption can wrap at its spaces. The header takes the height of the tallest caption wrapped
    // to its column's width, plus 10.
    const QFontMetrics cells(grid->font());
    QFont bold = grid->horizontalHeader()->font();
    bold.setBold(true);
    const QFontMetrics captions(bold);
    int headerHeight = 0;
    for (int col = 0; col < grid->columnCount(); ++col) {
        const QString caption = grid->horizontalHeaderItem(col)->text();
        int width = 0;
        for (const QString& word : caption.split(QLatin1Char(' ')))
            width = std::max(width, captions.horizontalAdvance(word) + 10);
        // Only the hash keys are used: each distinct text is measured once per column, however
        // many rows repeat it.
        for (auto text = texts.at(col).cbegin(); text != texts.at(col).cend(); ++text)
            width = std::max(width, cells.horizontalAdvance(text.key()) + 8);
        grid->setColumnWidth(col, width);
        headerHeight = std::max(headerHeight, captions.boundingRect(QRect(0, 0, width, 1000), Qt::TextWordWrap,
                                                                      caption).height());
    }
    grid->horizontalHeader()->setFixedHeight(headerHeight + 10);
}

// Rows of texts into a plain QTableWidget: one setItem per cell, the alignments of the
// columns, the colour of the verdict column, the columns sized once.
void FillGrid(QTableWidget* grid, const QStringList& captions, const QList<QStringList>& rows,
              const QList<Qt::Alignment>& alignments, int verdictColumn, const QStringList& green,
              const QStringList& red)
{
    grid->setColumnCount(static_cast<int>(captions.size()));
    grid->setHorizontalHeaderLabels(captions);
    // Captions are centred and wrap to the column widths set by SizeColumns.
    grid->horizontalHeader()->setDefaultAlignment(Qt::Alignment::fromInt(Qt::AlignCenter | Qt::TextWordWrap));
    grid->verticalHeader()->hide();
    grid->setRowCount(static_cast<int>(rows.size()));
    // One hash per column collects that column's distinct texts for SizeColumns.
    QList<QHash<QString, int>> texts(captions.size());
    for (int row = 0; row < rows.size(); ++row) {
        for (int col = 0; col < captions.size(); ++col) {
            const QString& text = rows.at(row).at(col);
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(alignments.at(col));
            // Only the verdict column is coloured. Texts in green turn green. When red is empty,
            // any other non-empty text turns red; otherwise only the texts in red do. The details
            // page passes an empty red list, so "No" shows red there.
            if (col == verdictColumn && green.contains(text))
                item->setForeground(QColor(0, 128, 0));
            else if (col == verdictColumn && (red.isEmpty() ? !text.isEmpty() : red.contains(text)))
                item->setForeground(QColor(255, 0, 0));
            grid->setItem(row, col, item);
            texts[col].insert(text, 0);
        }
    }
    SizeColumns(grid, texts);
    // A current cell is set only when there is a row to hold it.
    if (!rows.isEmpty())
        grid->setCurrentCell(0, 0);
}

// ---- The details page by hand ------------------------------------------------------------

struct HandResult {
    QString standard;
    QVariant result;
    QString protective;
    QVariant daf;
    QVariant lctv;
};

QString ValueText(const QVariant& value)
{
    // A null value gives an empty text. Any other value is formatted after narrowing to float.
    return value.isNull() ? QString() : zelk::Display::FormatValue(static_cast<float>(value.toDouble()));
}

const QString kYes = QStringLiteral("Yes");
const QString kNotApplicable = QStringLiteral("N/A");

// The details page's three grids of texts, from the five tables read by plain queries and
// looked up in hashes: a constituent's results by CAS (a daughter entry's by its pair),
// the reference value by the standard's [Chemical Data] column or the entry's own value.
std::array<QList<QStringList>, 3> HandDetailRows()
{
    QSqlQuery query(Db::Connection());
    query.setForwardOnly(true);
    QHash<int, std::array<QVariant, 5>> chemicalData;
    query.exec(QStringLiteral("Select CAS, MCL, C_Inhale_HBN, NC_Inhale_HBN, C_Ingest_HBN, NC_Ingest_HBN "
                              "from [Chemical Data] order by rowid"));
    while (query.next())
        if (!chemicalData.contains(query.value(0).toInt()))
            chemicalData.insert(query.value(0).toInt(), {query.value(1), query.value(2), query.value(3),
                                                         query.value(4), query.value(5)});
    // Results are keyed by (parent, CAS), with -1 as the parent of a parent entry, matching the -1
    // selected from [LocChems] below. Rows arrive ordered by liner, then rowid.
    QHash<qint64, std::array<QList<HandResult>, 3>> results;
    for (const char* table : {"[Parent Results]", "[Daughter Results]"}) {
        const bool daughters = QLatin1String(table) == QLatin1String("[Daughter Results]");
        query.exec(QStringLiteral("Select CAS, %1, Liner, Standard, result, Protective, DAF, LCTV from %2 "
                                  "order by Liner, rowid")
                       .arg(daughters ? QStringLiteral("Parent_CAS") : QStringLiteral("-1"),
                            QString::fromLatin1(table)));
        while (query.next()) {
            const int liner = query.value(2).toInt();
            if (liner >= 0 && liner <= 2)
                results[PairKey(query.value(1).toInt(), query.value(0).toInt())][liner].append(
                    {query.value(3).toString(), query.value(4), query.value(5).toString(), query.value(6),
                     query.value(7)});
        }
    }

    std::array<QList<QStringList>, 3> grids;
    for (const bool daughters : {false, true}) {
        // Parents are read first and daughters after, each in rowid order, so every grid lists all
        // parents before any daughter.
        query.exec(daughters ? QStringLiteral("Select CAS, Parent_CAS, ChemicalName, Leachateconc, Standard_Value "
                                              "from [LocDChems] order by rowid")
                             : QStringLiteral("Select CAS, -1, ChemicalName, Leachateconc, Standard_Value "
                                              "from [LocChems] order by rowid"));
        while (query.next()) {
            const int cas = query.value(0).toInt();
            const QString casText = zelk::Display::FormatCAS(cas);
            const QString name = query.value(2).toString();
            const QString leachate = ValueText(query.value(3));
            const QVariant own = query.value(4);
            const auto chemical = chemicalData.constFind(cas);
            const auto reference = [&](int index) {
                // Index 5 gives the entry's own value. A CAS missing from [Chemical Data] gives a
                // null value and so an empty text.
                return index == 5 ? own : chemical == chemicalData.constEnd() ? QVariant() : chemical->at(index);
            };
            const std::array<QList<HandResult>, 3> liners = results.value(PairKey(query.value(1).toInt(), cas));
            // Per standard index: 5 means not yet protective, 0 means protective with no liner,
            // and 1 means first protective with a single liner.
            std::array<int, 6> marks;
            marks.fill(5);
            const auto row = [&](const HandResult& r, const QString& verdict) {
                // A result of -999 is shown as an empty cell.
                const QString result = r.result.toDouble() == -999.0 ? QString() : ValueText(r.result);
                return QStringList{casText,          name.trimmed(),
                                   leachate,         ValueText(r.daf),
                                   ValueText(r.lctv), r.standard,
                                   ValueText(reference(StandardIndex(r.standard))), result,
                                   verdict};
            };
            // A row for a liner that has no results of its own, repeating an earlier verdict with
            // N/A in the computed columns. Daughters keep their untrimmed name and a GeneralNumber
            // reference; parents use a trimmed name and ValueText.
            const auto carried = [&](const HandResult& r, const QString& label) {
                const QVariant value = reference(StandardIndex(r.standard));
                const QString referenceText = !daughters        ? ValueText(value)
                                              : value.isNull() ? QString()
                                                               : zelk::Display::GeneralNumber(value.toDouble());
                return QStringList{casText,        daughters ? name : name.trimmed(),
                                   leachate,       kNotApplicable,
                                   kNotApplicable, r.standard,
                                   referenceText,  kNotApplicable,
                                   label};
            };
            // Grid 0 shows every no-liner result with its stored verdict, and each Yes marks its
            // standard 0.
            for (const HandResult& r : liners[0]) {
                if (r.protective == kYes)
                    marks[StandardIndex(r.standard)] = 0;
                grids[0].append(row(r, r.protective));
            }
            // When single-liner results exist, each is shown. A standard already at 0 shows
            // kSeeNoLiner, and a first Yes sets the mark to 1. Otherwise, each no-liner Yes is
            // carried over.
            if (!liners[1].isEmpty()) {
                for (const HandResult& r : liners[1]) {
                    int& mark = marks[StandardIndex(r.standard)];
                    if (mark == 5 && r.protective == kYes)
                        mark = 1;
                    grids[1].append(row(r, mark == 0 ? Tier2Results::kSeeNoLiner : r.protective));
                }
            } else {
                for (const HandResult& r : liners[0])
                    if (r.protective == kYes)
                        grids[1].append(carried(r, Tier2Results::kSeeNoLiner));
            }
            // Composite results show kSeeNoLiner for mark 0, kSeeSingleLiner for mark 1, and the
            // stored verdict otherwise. For example, parents set up as Yes, No, Yes get
            // kSeeNoLiner in grids 1 and 2.
            if (!liners[2].isEmpty()) {
                for (const HandResult& r : liners[2]) {
                    const int mark = marks[StandardIndex(r.standard)];
                    grids[2].append(row(r, mark == 0   ? Tier2Results::kSeeNoLiner
                                           : mark == 1 ? Tier2Results::kSeeSingleLiner
                                                       : r.protective));
                }
                continue;
            }
            // Without composite results, each no-liner Yes is carried as kSeeNoLiner. For parents,
            // a no-liner row that is not Yes but whose standard reached mark 1 is carried as
            // kSeeSingleLiner.
            for (const HandResult& r : liners[0]) {
                if (r.protective == kYes)
                    grids[2].append(carried(r, Tier2Results::kSeeNoLiner));
                else if (!daughters && marks[StandardIndex(r.standard)] == 1)
                    grids[2].append(carried(r, Tier2Results::kSeeSingleLiner));
            }
            // Daughters instead carry their single-liner Yes rows whose standard reached mark 1.
            if (daughters)
                for (const HandResult& r : liners[1])
                    if (r.protective == kYes && marks[StandardIndex(r.standard)] == 1)
                        grids[2].append(carried(r, Tier2Results::kSeeSingleLiner));
        }
    }
    return grids;
}

const QStringList kDetailCaptions{QStringLiteral("CAS"),
                                  QStringLiteral("Constituent Name"),
                                  QStringLiteral("Leachate Concentration (mg/L)"),
                                  QStringLiteral("DAF"),
                                  QStringLiteral("LCTV (mg/L)"),
                                  QStringLiteral("Toxicity Standard"),
                                  QStringLiteral("Reference Groundwater Concentration (mg/L)"),
                                  QStringLiteral("90th Percentile Exposure Level (mg/L)"),
                                  QStringLiteral("Protective?")};


// The output summary by hand: the bare post-processing, then one grid of CAS number, name
// and the least liner that is Yes above every No, coloured, with the overall text.
double BareSummaryTurn(QMdiArea* area, const QSize& frame, std::vector<double>* cpu, QStringList* texts)
{
    // The position of each text in the list equals its liner number, so kLiners.at(i) names liner
    // i.
    static const QStringList kLiners{QStringLiteral("No Liner"), QStringLiteral("Single Liner"),
                                     QStringLiteral("Composite Liner")};
    static const QString kNotProtective = QStringLiteral("Composite Liner Not Protective*");
    QMdiSubWindow* sub = nullptr;
    QTableWidget* grid = nullptr;
    bool written = false;
    // The timing covers building the window, the bare post-processing, the queries, filling the
    // grid and settling.
    const double seconds = Measure(cpu, [&] {
        auto* content = new QWidget;
        grid = new QTableWidget(content);
        auto* overall = new QLabel(content);
        sub = area->addSubWindow(content);
        sub->resize(frame);
        HandVerdicts verdicts;
        written = BarePostProcess(&verdicts);
        QList<QStringList> rows;
        QSqlQuery query(Db::Connection());
        query.setForwardOnly(true);
        int worst = -1;
        for (const bool daughters : {false, true}) {
            // Parents use 0 as their parent CAS here, the key BarePostProcess gathered their
            // verdicts under.
            query.exec(daughters ? QStringLiteral("Select CAS, Parent_CAS, ChemicalName from [LocDChems] order by rowid")
                                 : QStringLiteral("Select CAS, 0, ChemicalName from [LocChems] order by rowid"));
            while (query.next()) {
                const std::array<QString, 3> liners =
                    verdicts.value(PairKey(query.value(1).toInt(), query.value(0).toInt()));
                int lastNo = -1;
                // lastNo is the highest liner with a "No". If the composite liner is No, the text
                // reads not protective. Otherwise it names the first Yes above lastNo, falling
                // back to NotCompleted. Parents set up as Yes, No, Yes give lastNo 1 and
                // "Composite Liner".
                for (int i = 0; i < 3; ++i)
                    if (liners[i] == QLatin1String("No"))
                        lastNo = i;
                QString text = lastNo == 2 ? kNotProtective : Tier2Results::NotCompleted();
                for (int i = lastNo + 1; i < 3 && lastNo < 2; ++i)
                    if (liners[i] == kYes) {
                        text = kLiners.at(i);
                        // worst tracks the highest liner recommended for any row. Rows that are
                        // not protective or not completed leave it unchanged.
                        worst = std::max(worst, i);
                        break;
                    }
                rows.append({zelk::Display::FormatCAS(query.value(0).toInt()), query.value(2).toString(), text});
            }
        }
        // With no liner recommended for any row, the overall text falls back to NotCompleted.
        overall->setText(worst < 0 ? Tier2Results::NotCompleted() : kLiners.at(worst));
        const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
        FillGrid(grid, {QStringLiteral("CAS Number"), QStringLiteral("Constituent Name"),
                        QStringLiteral("Minimum Liner Recommendation")},
                 rows, {left, left, left}, 2, kLiners, {kNotProtective});
        sub->show();
        // Geometry is set after show, so the content's rect already has the frame's size. The
        // space left under the grid holds the overall label.
        grid->setGeometry(content->rect().adjusted(8, 8, -8, -80));
        overall->setGeometry(8, content->height() - 70, content->width() - 16, 40);
        Settle();
    });
    // The texts are read after the timing and before the window is deleted.
    if (texts)
        *texts = GridTexts(grid);
    // Deleting the sub window also removes its content widget, which addSubWindow placed under it.
    delete sub;
    return written ? seconds : -1.0;
}

// The details page by hand: three plain grids on a tab widget in a window of the page's
// size, filled with the texts of HandDetailRows, sized and shown.
double BareDetailsTurn(QMdiArea* area, const QSize& frame, std::vector<double>* cpu,
                       std::array<QStringList, 3>* texts)
{
    QMdiSubWindow* sub = nullptr;
    std::array<QTableWidget*, 3> grids{};
    const double seconds = Measure(cpu, [&] {
        auto* content = new QWidget;
        auto* tabs = new QTabWidget(content);
        for (int i = 0; i < 3; ++i) {
            grids[i] = new QTableWidget(tabs);
            tabs->addTab(grids[i], QStringLiteral("Results (%1)").arg(26 + i));
        }
        sub = area->addSubWindow(content);
        sub->resize(frame);
        const std::array<QList<QStringList>, 3> rows = HandDetailRows();
        const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
        const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
        for (int i = 0; i < 3; ++i)
            FillGrid(grids[i], kDetailCaptions, rows[i],
                     {left, left, right, right, right, left, right, right, Qt::AlignCenter}, 8,
                     {kYes, Tier2Results::kSeeNoLiner, Tier2Results::kSeeSingleLiner}, {});
        sub->show();
        tabs->setGeometry(content->rect().adjusted(4, 4, -4, -60));
        Settle();
    });
    // Each grid's texts are read after the timing and before the sub window, and the grids with
    // it, are deleted.
    if (texts)
        for (int i = 0; i < 3; ++i)
            (*texts)[i] = GridTexts(grids[i]);
    delete sub;
    return seconds;
}

double MedianMs(std::vector<double> seconds)
{
    if (seconds.empty())
        return 0;
    // The vector is taken by copy, so nth_element reorders only the copy. With an even count this
    // picks the upper middle: 4 values give the third smallest. An empty list gives 0.
    std::nth_element(seconds.begin(), seconds.begin() + seconds.size() / 2, seconds.end());
    return seconds[seconds.size() / 2] * 1e3;
}

// The processor times' medians beside the wall-clock ones, and their quotient.
void ReportCpu(benchmark::State& state, const std::vector<double>& program, const std::vector<double>& baseline)
{
    state.counters["program_cpu_ms"] = MedianMs(program);
    state.counters["baseline_cpu_ms"] = MedianMs(baseline);
    // The ratio is 0 when the baseline median is 0, rather than a division by zero.
    state.counters["cpu_ratio"] = MedianMs(baseline) > 0 ? MedianMs(program) / MedianMs(baseline) : 0.0;
}

// A page shown once: its frame's size and its grids' texts, for the baseline to match.
struct ShownPage {
    QSize frame;
    QList<QStringList> texts;
};
ShownPage ShowOnce(const QString& formName, const QStringList& gridNames)
{
    ShownPage shown;
    // The page is shown once, untimed, to learn its frame size and grid texts. A grid not found by
    // its name is left out, so a later comparison finds an empty list in its place.
    ChildForm* page = Forms::Show(formName);
    if (!page)
        return shown;
    Settle();
    shown.frame = page->FrameWindow()->size();
    for (const QString& name : gridNames)
        if (const auto* grid = page->findChild<QTableWidget*>(name))
            shown.texts.append(GridTexts(grid));
    Forms::Unload(formName);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return shown;
}

// The main window the pages open in, at the size of a common screen.
struct MainWindow {
    MainWindow()
    {
        // Set to the size of a common screen before showing, so every page opens in the same main
        // window.
        window.resize(1366, 768);
        window.show();
        Settle();
    }
    QMdiArea* Area() const { return Forms::MdiArea(); }
    frmMain window;
};

void OutputSummary(benchmark::State& state)
{
    if (!Ready(state))
        return;
    MainWindow main;
    // The baseline is run once untimed and must match the page cell for cell, and be non-empty,
    // before anything is timed.
    const ShownPage page = ShowOnce(QStringLiteral("frmLAEOutSum"), {QStringLiteral("SummaryGrid")});
    QStringList bare;
    BareSummaryTurn(main.Area(), page.frame, nullptr, &bare);
    if (page.texts.value(0) != bare || bare.isEmpty()) {
        state.SkipWithError("the baseline's summary differs from the page's");
        return;
    }
    std::vector<double> programCpu, baselineCpu;
    Bench::CompareWithBaseline(
        state, [&] { return ShowPage(QStringLiteral("frmLAEOutSum"), &programCpu); },
        [&] { return BareSummaryTurn(main.Area(), page.frame, &baselineCpu, nullptr); });
    ReportCpu(state, programCpu, baselineCpu);
    state.SetLabel(std::to_string(bare.size()) + " rows");
}
// A fixed number of iterations limits how many pages are shown and destroyed.
BENCHMARK(OutputSummary)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

void DetailedResults(benchmark::State& state)
{
    if (!Ready(state))
        return;
    MainWindow main;
    const ShownPage page =
        ShowOnce(QStringLiteral("frmLAEOutDetails"),
                 {QStringLiteral("ResultsGrid(0)"), QStringLiteral("ResultsGrid(1)"), QStringLiteral("ResultsGrid(2)")});
    std::array<QStringList, 3> bare;
    BareDetailsTurn(main.Area(), page.frame, nullptr, &bare);
    for (int i = 0; i < 3; ++i) {
        // value(i) gives an empty list for a grid the page did not have, which then fails the
        // comparison unless the baseline's grid is empty too.
        if (page.texts.value(i) != bare[i]) {
            state.SkipWithError(QStringLiteral("the baseline's grid %1 differs from the page's").arg(i).toStdString().c_str());
            return;
        }
    }
    std::vector<double> programCpu, baselineCpu;
    Bench::CompareWithBaseline(
        state, [&] { return ShowPage(QStringLiteral("frmLAEOutDetails"), &programCpu); },
        [&] { return BareDetailsTurn(main.Area(), page.frame, &baselineCpu, nullptr); });
    ReportCpu(state, programCpu, baselineCpu);
    // The label gives the total row count of all three grids.
    state.SetLabel(std::to_string(bare[0].size() + bare[1].size() + bare[2].size()) + " rows");
}
BENCHMARK(DetailedResults)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
