// The Tier 1 report's saved queries count the selected constituents by minimum liner.

#include "core/Database.h"
#include "support/TestProgramFolder.h"

#include <QSqlRecord>
#include <gtest/gtest.h>

#include <vector>

namespace {

struct Group {
    QString code;       // WMU code of the query names
    int wmuType;        // WMUType of LCTV
    QString column;     // MCLLCTV or HBNLCTV
    QString standard;   // MCL or HBN
};

const std::vector<Group> kGroups = {
    {"LF", 0, "MCLLCTV", "MCL"}, {"LF", 0, "HBNLCTV", "HBN"}, {"SI", 1, "MCLLCTV", "MCL"},
    {"SI", 1, "HBNLCTV", "HBN"}, {"WP", 2, "MCLLCTV", "MCL"}, {"WP", 2, "HBNLCTV", "HBN"},
    {"LAU", 3, "MCLLCTV", "MCL"}, {"LAU", 3, "HBNLCTV", "HBN"}};

int Count(const QString& view)
{
    return Db::Scalar("SELECT * FROM " + view).toInt();
}

void Select(qint64 cas, const QVariant& concentration)
{
    ASSERT_TRUE(Db::Exec("INSERT INTO [SelChems] (CASNumber, Leachateconc) VALUES (?, ?)", {cas, concentration}));
}

// Constituents whose thresholds of this group rise strictly from liner to liner.
QList<QSqlRecord> RisingThresholds(const Group& g)
{
    return Db::Rows("SELECT a.CAS, a." + g.column + " AS t0, b." + g.column + " AS t1, c." + g.column +
                        " AS t2 FROM [LCTV] a JOIN [LCTV] b ON b.CAS = a.CAS AND b.WMUType = a.WMUType "
                        "AND b.Liner = 1 JOIN [LCTV] c ON c.CAS = a.CAS AND c.WMUType = a.WMUType AND c.Liner = 2 "
                        "WHERE a.WMUType = ? AND a.Liner = 0 AND a." + g.column + " < b." + g.column +
                        " AND b." + g.column + " < c." + g.column + " ORDER BY a.CAS",
                    {g.wmuType});
}

TEST(SavedQueries, CountSelectedConstituentsByMinimumLiner)
{
    TestProgramFolder folder(TestProgramFolder::Database::Built);
    for (const Group& g : kGroups) {
        SCOPED_TRACE(g.code.toStdString() + " " + g.standard.toStdString());
        ASSERT_TRUE(Db::Exec("DELETE FROM [SelChems]"));
        const qint64 noThreshold = Db::Scalar("SELECT CAS FROM [LCTV] WHERE WMUType = ? AND Liner = 0 AND " +
                                              g.column + " IS NULL", {g.wmuType}).toLongLong();
        ASSERT_NE(noThreshold, 0) << "no constituent without a threshold";
        Select(noThreshold, 0.001);  // no minimum liner: counted nowhere

        if (g.code == "LAU") {
            const QList<QSqlRecord> rows = Db::Rows("SELECT CAS, " + g.column + " AS t0 FROM [LCTV] WHERE "
                                                    "WMUType = 3 AND " + g.column + " IS NOT NULL ORDER BY CAS LIMIT 3");
            ASSERT_EQ(rows.size(), 3);
            Select(rows[0].value("CAS").toLongLong(), rows[0].value("t0"));               // equal protects
            Select(rows[1].value("CAS").toLongLong(), rows[1].value("t0").toDouble() / 2);
            Select(rows[2].value("CAS").toLongLong(), rows[2].value("t0").toDouble() * 1.5);  // not protective
            Select(rows[2].value("CAS").toLongLong() + 1000000000, 1.0);                 // no LCTV rows at all
            EXPECT_EQ(Count(g.code + "_" + g.standard + "_NL_C"), 2);
            continue;
        }

        const QList<QSqlRecord> rising = RisingThresholds(g);
        ASSERT_GE(rising.size(), 5);
        auto t = [&](int row, const char* column) { return rising[row].value(column).toDouble(); };
        auto cas = [&](int row) { return rising[row].value("CAS").toLongLong(); };
        Select(cas(0), t(0, "t0"));                          // no liner (equality protects)
        Select(cas(1), (t(1, "t0") + t(1, "t1")) / 2);       // single liner
        Select(cas(2), t(2, "t1"));                          // single liner (equality protects)
        Select(cas(3), t(3, "t2"));                          // composite liner
        Select(cas(4), t(4, "t2") * 1.5);                    // even the composite liner fails
        Select(cas(4) + 1000000000, QVariant());             // no concentration, no LCTV rows
        EXPECT_EQ(Count(g.code + "_" + g.standard + "_NL_C"), 1);
        EXPECT_EQ(Count(g.code + "_" + g.standard + "_SL_C"), 2);
        EXPECT_EQ(Count(g.code + "_" + g.standard + "_CL_C"), 1);
    }
}

} // namespace
