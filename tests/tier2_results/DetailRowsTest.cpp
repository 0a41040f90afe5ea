#include "tier2_results/Tier2Results.h"

#include <gtest/gtest.h>

namespace {

using namespace Tier2Results;

const char* const kMcl = "MCL";
const char* const kNci = "HBN - Ingestion, NonCancer";

// An analysis built in memory: constituents, their Chemical Data rows and result rows.
class Analysis {
public:
    Constituent& Parent(int32_t cas, const QString& name, double leachateConc)
    {
        Constituent c;
        c.cas = cas;
        c.name = name;
        c.leachateConc = leachateConc;
        data_.parents.append(c);
        return data_.parents.last();
    }
    Constituent& Daughter(int32_t cas, int32_t parentCas, const QString& name, double leachateConc)
    {
        Constituent c;
        c.cas = cas;
        c.parentCas = parentCas;
        c.name = name;
        c.leachateConc = leachateConc;
        data_.daughters.append(c);
        return data_.daughters.last();
    }
    void Standards(int32_t cas, Number mcl, Number ncIngest = {})
    {
        ChemicalData data;
        data.mcl = mcl;
        data.ncIngestHbn = ncIngest;
        data_.chemicalData.insert(cas, data);
    }
    // A result row; daughter rows carry their parent's CAS.
    void Result(int32_t cas, int liner, const QString& standard, Number result, const QString& protective,
                int32_t parentCas = 0, Number daf = {}, Number lctv = {})
    {
        ResultRow row;
        row.rowid = ++rowid_;
        row.cas = cas;
        row.parentCas = parentCas;
        row.liner = liner;
        row.standard = standard;
        row.result = result;
        row.protective = protective;
        row.daf = daf;
        row.lctv = lctv;
        (parentCas ? data_.daughterResults : data_.parentResults).append(row);
    }
    // Rows as the reader orders them: by liner, then stored order.
    DetailGrids Build()
    {
        for (QList<ResultRow>* rows : {&data_.parentResults, &data_.daughterResults})
            std::stable_sort(rows->begin(), rows->end(),
                             [](const ResultRow& a, const ResultRow& b) { return a.liner < b.liner; });
        return BuildDetailRows(data_);
    }

private:
    AnalysisResults data_;
    qint64 rowid_ = 0;
};

// Cells 5 and 8 of every row of a grid: the standard and the verdict.
QStringList Verdicts(const QList<QStringList>& rows)
{
    QStringList texts;
    for (const QStringList& cells : rows)
        texts << cells.at(5) + QStringLiteral(": ") + cells.at(8);
    return texts;
}

TEST(DetailRows, DisplayOfNumbersAndMissingValues)
{
    Analysis a;
    a.Parent(7440382, " Arsenic ", 0.0005).standardValue = 0.3;
    a.Standards(7440382, 0.01);
    a.Result(7440382, 0, kMcl, 0.0, "Yes", 0, 1e30, 1000);
    a.Result(7440382, 0, "User Defined", 0.2, "No", 0, 0.0025, 12.5);
    a.Result(7440382, 0, "All Available", -1, "N/A");
    a.Result(7440382, 0, kNci, -999, "");
    const DetailGrids grids = a.Build();
    ASSERT_EQ(grids.rows[0].size(), 4);
    EXPECT_EQ(grids.rows[0][0], QStringList({"7440-38-2", "Arsenic", "5.00E-04", "1.00E+30", "1000", "MCL", "0.01",
                                             "0.00E+00", "Yes"}));
    EXPECT_EQ(grids.rows[0][1], QStringList({"7440-38-2", "Arsenic", "5.00E-04", "0.0025", "12.5", "User Defined",
                                             "0.3", "0.2", "No"}));
    // A failed run: no DAF or LCTV, -1, and slot 6's own value; an unreadable result: an empty cell.
    EXPECT_EQ(grids.rows[0][2], QStringList({"7440-38-2", "Arsenic", "5.00E-04", "", "", "All Available", "0.3", "-1",
                                             "N/A"}));
    EXPECT_EQ(grids.rows[0][3], QStringList({"7440-38-2", "Arsenic", "5.00E-04", "", "", kNci, "", "", ""}));
}

TEST(DetailRows, ParentCarriedRowsByThinnestProtectiveLiner)
{
    Analysis a;
    // Protective without a liner: a carried row on both thicker tabs.
    a.Parent(71432, "One", 1);
    a.Standards(71432, 0.05);
    a.Result(71432, 0, kMcl, 0.001, "Yes", 0, 1000, 50);
    // "No" without a liner, "Yes" with the single liner.
    a.Parent(108883, "Two", 1);
    a.Standards(108883, 0.05);
    a.Result(108883, 0, kMcl, 0.1, "No");
    a.Result(108883, 1, kMcl, 0.01, "Yes");
    // Four standards, MCL protective without a liner, all four with the single liner.
    a.Parent(50000, "Three", 1).standardValue = 0.7;
    a.Standards(50000, 0.05, 0.5);
    for (const char* standard : {kMcl, "HBN - Inhalation, Cancer", kNci, "User Defined"})
        a.Result(50000, 0, standard, 0.1, standard == kMcl ? "Yes" : "No");
    for (const char* standard : {kMcl, "HBN - Inhalation, Cancer", kNci, "User Defined"})
        a.Result(50000, 1, standard, 0.001, "Yes");
    // Protective only with the composite liner; then one without any result.
    a.Parent(50328, "Four", 1);
    a.Standards(50328, 0.05);
    a.Result(50328, 0, kMcl, 0.1, "No");
    a.Result(50328, 1, kMcl, 0.1, "No");
    a.Result(50328, 2, kMcl, 0.01, "Yes");
    a.Parent(50293, "Never run", 1);
    const DetailGrids grids = a.Build();

    EXPECT_EQ(Verdicts(grids.rows[0]),
              QStringList({"MCL: Yes", "MCL: No", "MCL: Yes", "HBN - Inhalation, Cancer: No",
                           "HBN - Ingestion, NonCancer: No", "User Defined: No", "MCL: No"}));
    EXPECT_EQ(Verdicts(grids.rows[1]),
              QStringList({"MCL: See No Liner Results", "MCL: Yes", "MCL: See No Liner Results",
                           "HBN - Inhalation, Cancer: Yes", "HBN - Ingestion, NonCancer: Yes", "User Defined: Yes",
                           "MCL: No"}));
    EXPECT_EQ(Verdicts(grids.rows[2]),
              QStringList({"MCL: See No Liner Results", "MCL: See Single Liner Results", "MCL: See No Liner Results",
                           "HBN - Inhalation, Cancer: See Single Liner Results",
                           "HBN - Ingestion, NonCancer: See Single Liner Results",
                           "User Defined: See Single Liner Results", "MCL: Yes"}));
    // A carried row is the no-liner row with its results replaced.
    EXPECT_EQ(grids.rows[1][0], QStringList({"71-43-2", "One", "1", "N/A", "N/A", "MCL", "0.05", "N/A",
                                             "See No Liner Results"}));
    EXPECT_EQ(grids.rows[2][1], QStringList({"108-88-3", "Two", "1", "N/A", "N/A", "MCL", "0.05", "N/A",
                                             "See Single Liner Results"}));
    EXPECT_EQ(grids.rows[2][5].at(6), "0.7");
}

TEST(DetailRows, SingleLinerRowsKeepTheirOwnValuesAndMarks)
{
    Analysis a;
    // A failed single-liner run keeps its mark; a missing single-liner row leaves that tab empty.
    a.Parent(100, "Failed single", 1);
    a.Standards(100, 0.05);
    a.Result(100, 0, kMcl, 0.1, "No");
    a.Result(100, 1, kMcl, -1, "N/A");
    a.Result(100, 2, kMcl, 0.01, "Yes");
    a.Parent(200, "Unreadable single", 1);
    a.Standards(200, 0.05);
    a.Result(200, 0, kMcl, 0.1, "No");
    a.Result(200, 2, kMcl, 0.01, "Yes");
    const DetailGrids grids = a.Build();
    EXPECT_EQ(Verdicts(grids.rows[1]), QStringList({"MCL: N/A"}));
    EXPECT_EQ(grids.rows[1][0].at(7), "-1");
    EXPECT_EQ(Verdicts(grids.rows[2]), QStringList({"MCL: Yes", "MCL: Yes"}));
    EXPECT_EQ(grids.rows[2][1].at(1), "Unreadable single");
}

TEST(DetailRows, DaughterEntries)
{
    Analysis a;
    a.Parent(71432, "Parent", 1);
    a.Standards(71432, 0.05);
    a.Result(71432, 0, kMcl, 0.01, "Yes");
    // Swapped verdicts under "All Available": NCI protects without a liner, MCL with the single liner.
    a.Daughter(108883, 71432, "Daughter ", 0.00002);
    a.Standards(108883, 0.002, 0.25);
    a.Result(108883, 0, kMcl, 0.1, "No", 71432);
    a.Result(108883, 0, kNci, 0.001, "Yes", 71432);
    a.Result(108883, 1, kMcl, 0.001, "Yes", 71432);
    a.Result(108883, 1, kNci, 0.0001, "Yes", 71432);
    // The next entry of the same daughter (another parent): the marks start afresh.
    a.Daughter(108883, 50000, "Daughter ", 0.5);
    a.Result(108883, 1, kMcl, 0.001, "Yes", 50000);
    a.Result(108883, 0, kMcl, 0.1, "No", 50000);
    a.Result(108883, 0, "All Available", -1, "N/A", 50000);
    // A user-defined standard, protective without a liner.
    a.Daughter(60571, 71432, "Own standard", 0.1).standardValue = 0.125;
    a.Result(60571, 0, "User Defined", 0.01, "Yes", 71432);
    // Never run: no row anywhere.
    a.Daughter(75014, 71432, "Never run", 0.1);
    const DetailGrids grids = a.Build();

    EXPECT_EQ(Verdicts(grids.rows[0]),
              QStringList({"MCL: Yes", "MCL: No", "HBN - Ingestion, NonCancer: Yes", "MCL: No", "All Available: N/A",
                           "User Defined: Yes"}));
    EXPECT_EQ(Verdicts(grids.rows[1]),
              QStringList({"MCL: See No Liner Results", "MCL: Yes", "HBN - Ingestion, NonCancer: See No Liner Results",
                           "MCL: Yes", "User Defined: See No Liner Results"}));
    // The daughter's two groups: every "See No Liner Results" row before the single-liner ones.
    EXPECT_EQ(Verdicts(grids.rows[2]),
              QStringList({"MCL: See No Liner Results", "HBN - Ingestion, NonCancer: See No Liner Results",
                           "MCL: See Single Liner Results", "MCL: See Single Liner Results",
                           "User Defined: See No Liner Results"}));
    // Results rows: trimmed name, the value through the display format.
    EXPECT_EQ(grids.rows[0][1].mid(0, 3), QStringList({"108-88-3", "Daughter", "2.00E-05"}));
    // Carried rows: the name as stored, the concentration as everywhere, the reference as plain number text.
    EXPECT_EQ(grids.rows[2][1], QStringList({"108-88-3", "Daughter ", "2.00E-05", "N/A", "N/A", kNci, "0.25", "N/A",
                                             "See No Liner Results"}));
    EXPECT_EQ(grids.rows[2][2].at(6), "0.002");
    EXPECT_EQ(grids.rows[2][4].at(6), "0.125");
}

} // namespace
