// The database kill tests' helper: carries the Tier 1 selection into Tier 2 (Continue),
// or adds a new constituent to the constituent database, over and over until it is
// killed.
//
//   zelk_db_loop continue|add ITERATIONS [reference | row N K | commit N]
//
// ZELK_HOME names a program folder whose zelk.mdb the operation changes. It prints
// "ready", then "done n" after each of ITERATIONS operations (add n adds the n-th kill
// test constituent) and "idle", and waits to be killed. "reference" prints after each
// operation the rows it wrote and the database's fingerprint ("done n rows R FINGERPRINT")
// and ends after the last. "row N K" stops operation N after its K-th row write, "commit
// N" at its commit, each announcing "at row K" or "at commit" and waiting there.
#include "constituent_db/ConstituentDatabase.h"
#include "core/Database.h"
#include "final/Tier2Transfer.h"
#include "support/DatabaseFingerprint.h"

#include <QCoreApplication>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

struct Stop {
    enum class At { Nowhere, Row, Commit } at = At::Nowhere;
    int operation = 0;
    int row = 0;
};

Stop stop;
int operation = 0;       // the operation under way, 0 between operations
int rowsWritten = 0;     // by the operation under way

[[noreturn]] void WaitToBeKilled(const char* announcement)
{
    std::printf("%s\n", announcement);
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

void OnRowWritten(void*, int, const char*, const char*, sqlite3_int64)
{
    if (operation == 0)
        return;
    ++rowsWritten;
    if (stop.at == Stop::At::Row && stop.operation == operation && stop.row == rowsWritten)
        WaitToBeKilled(qPrintable(QStringLiteral("at row %1").arg(rowsWritten)));
}

int OnCommit(void*)
{
    if (operation != 0 && stop.at == Stop::At::Commit && stop.operation == operation)
        WaitToBeKilled("at commit");
    return 0;
}

// A CAS number with a valid check digit that no shipped constituent has.
int KillTestCas(int n)
{
    for (int cas = 900000000 + 10 * n;; ++cas)
        if (ConstituentDb::HasValidCheckDigit(cas))
            return cas;
}

ConstituentDb::NewConstituent KillTestConstituent(int n)
{
    ConstituentDb::NewConstituent c;
    c.cas = KillTestCas(n);
    c.name = QStringLiteral("Kill test constituent %1").arg(n);
    c.values = {{QStringLiteral("MWt_Value"), 100.0 + n}, {QStringLiteral("Solubility_Value"), 1000.0},
                {QStringLiteral("Log Koc"), 2.5},         {QStringLiteral("DW"), 0.02},
                {QStringLiteral("MCL"), 0.005},           {QStringLiteral("RfD"), 0.004}};
    c.sources = {{QStringLiteral("Solubility_Source"), 1}, {QStringLiteral("Log Koc_Source"), 1},
                 {QStringLiteral("DW_Source"), std::nullopt}, {QStringLiteral("MCL_Source"), 1},
                 {QStringLiteral("NC_Ingest_HBN_Source"), std::nullopt}, {QStringLiteral("Rfd_Source"), 1}};
    return c;
}

bool Run(const QString& what, int n, QString* error)
{
    if (what == QLatin1String("continue")) {
        const Final::TransferResult result = Final::RebuildTier2Constituents();
        *error = result.error;
        return result.ok;
    }
    return ConstituentDb::AddConstituent(KillTestConstituent(n), Db::Connection(), error)
           == ConstituentDb::AddResult::Added;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString what = args.value(1);
    const int iterations = args.value(2).toInt();
    if ((what != QLatin1String("continue") && what != QLatin1String("add")) || iterations < 1) {
        std::fprintf(stderr, "usage: zelk_db_loop continue|add ITERATIONS [reference | row N K | commit N]\n");
        return 2;
    }
    const bool reference = args.value(3) == QLatin1String("reference");
    if (args.value(3) == QLatin1String("row"))
        stop = {Stop::At::Row, args.value(4).toInt(), args.value(5).toInt()};
    else if (args.value(3) == QLatin1String("commit"))
        stop = {Stop::At::Commit, args.value(4).toInt(), 0};

    QString error;
    if (!Db::OpenProgramDatabase(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    sqlite3* handle = Db::SqliteHandle(Db::Connection());
    if (!handle) {
        std::fprintf(stderr, "the database connection is not SQLite's\n");
        return 2;
    }
    sqlite3_update_hook(handle, OnRowWritten, nullptr);
    // In place of the store's own commit hook, which refuses only the commits that follow a
    // transaction the database rolled back itself: none can here, a failed operation ends
    // the helper.
    sqlite3_commit_hook(handle, OnCommit, nullptr);

    std::printf("ready\n");
    std::fflush(stdout);
    for (int n = 1; n <= iterations; ++n) {
        operation = n;
        rowsWritten = 0;
        const bool done = Run(what, n, &error);
        operation = 0;
        if (!done) {
            std::fprintf(stderr, "%s %d failed: %s\n", qPrintable(what), n, qPrintable(error));
            return 1;
        }
        if (reference)
            std::printf("done %d rows %d %s\n", n, rowsWritten, qPrintable(DatabaseFingerprint(Db::Connection())));
        else
            std::printf("done %d\n", n);
        std::fflush(stdout);
    }
    if (reference)
        return 0;
    WaitToBeKilled("idle");
}
