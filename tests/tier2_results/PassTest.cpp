/*
 * Runs PostProcessAnalysis end to end against a program folder holding the shipped tables and the
 * results fixture, then checks both the returned summary and the columns written back to the
 * result tables. Each test gets a fresh folder from SetUp, so triggers, inserts and dropped tables
 * from one test never reach another. The tests read each stored row from PostProcessedColumns as a
 * list: index 3 is the DAF, 4 the LCTV, 5 to 8 the TC, 1K, DTR and solubility flags, and 9 the
 * standard value.
 */
#include "tier2_results/ResultsFixture.h"
#include "tier2_results/Tier2Results.h"

#include <gtest/gtest.h>

namespace {

using namespace Tier2Results;

class ResultsPass : public ::testing::Test {
protected:
    // The shipped tables are created before the fixture script runs, and later Sql calls add to
    // that same folder.
    void SetUp() override
    {
        folder_.CreateShippedTables();
        folder_.ExecuteSql(QString::fromUtf8(kResultsFixture));
    }
    void Sql(const QString& script) { folder_.ExecuteSql(script); }

    TestProgramFolder folder_;
};

// Formats each summary row as "CAS name: recommendation" in the outcome's own order, so comparing
// lists checks order as well as verdicts; trimming keeps padded names comparable.
QStringList Recommendations(const PassOutcome& outcome)
{
    QStringList texts;
    for (const SummaryRow& row : outcome.rows)
        texts << QStringLiteral("%1 %2: %3").arg(row.cas).arg(row.name.trimmed(), row.recommendation);
    return texts;
}

TEST_F(ResultsPass, StoresEveryUsableRowAndJudgesParentsBeforeDaughters)
{
    const SummaryResult summary = PostProcessAnalysis(0, "LF", false);
    ASSERT_TRUE(summary.error.isEmpty()) << summary.error.toStdString();
    EXPECT_EQ(Recommendations(summary.outcome),
              QStringList({"71432 Parent A: No Liner", "7440382 Parent B: Single Liner",
                           "108883 Daughter: No Liner", "108883 Daughter: Single Liner"}));
    EXPECT_EQ(summary.outcome.overall.text, "Single Liner");

    const QList<QVariantList> parents = PostProcessedColumns("Parent Results");
    ASSERT_EQ(parents.size(), 6);
    // Failed, unreadable and missing results stay unprocessed.
    for (const int i : {0, 2, 3})
        for (int c = 3; c < 10; ++c)
            EXPECT_TRUE(parents[i][c].isNull()) << "row " << i << " column " << c;
    // 1 / 0.01: DAF 100, LCTV 5, TC level 4 (the first TCRule row), then the daughter of its
    // own pair: 0.002 x RoundDaf(0.5, 0.001) / 0.5 = 2.
    ExpectColumns(parents[1], {71432, 0, 0.01, 100.0, 2.0, "TRUE", "FALSE", "TRUE", "FALSE", 0.05}, "parent A");
    // The metal: 4 / 0.04 = 100, 0.01 x 100 x 0.85; its daughter has no no-liner row.
    EXPECT_EQ(parents[4][3], 100.0);
    // EXPECT_DOUBLE_EQ because the product 0.01 x 100 x 0.85 need not be exactly the double 0.85.
    EXPECT_DOUBLE_EQ(parents[4][4].toDouble(), 0.85);
    EXPECT_EQ(parents[4][7], "FALSE");
    // Single liner: 4 / 0.004 = 1000, LCTV 8.5; the daughter's 0.002 x 10000 / 0.25 = 80 does not cap.
    EXPECT_EQ(parents[5][3], 1000.0);
    EXPECT_DOUBLE_EQ(parents[5][4].toDouble(), 8.5);
    EXPECT_EQ(parents[5][7], "FALSE");

    // Each daughter pair with its own concentration.
    const QList<QVariantList> daughters = PostProcessedColumns("Daughter Results");
    // Daughter rows leave column 7 null because a daughter row takes no daughter cap; index 1 is
    // the liner, so parent B's pair sits at liner 1 and parent A's at liner 0.
    ASSERT_EQ(daughters.size(), 2);
    ExpectColumns(daughters[0], {108883, 1, 0.0001, 10000.0, 20.0, "FALSE", "FALSE", QVariant(), "FALSE", 0.002},
                  "pair of parent B");
    ExpectColumns(daughters[1], {108883, 0, 0.001, 500.0, 1.0, "FALSE", "FALSE", QVariant(), "FALSE", 0.002},
                  "pair of parent A");

    // A second pass stores the same values.
    ASSERT_TRUE(PostProcessAnalysis(0, "LF", false).error.isEmpty());
    // Matching the first pass's columns shows a rerun overwrites the stored values with the same
    // numbers instead of building on them.
    EXPECT_EQ(PostProcessedColumns("Parent Results"), parents);
    EXPECT_EQ(PostProcessedColumns("Daughter Results"), daughters);
}

TEST_F(ResultsPass, AbortedRunsWriteNothing)
{
    // With the third argument true, all four summary rows and the overall verdict read "Not
    // Completed", and DAF, LCTV and TC flag stay null in both tables.
    const SummaryResult summary = PostProcessAnalysis(0, "LF", true);
    EXPECT_TRUE(summary.error.isEmpty());
    for (const SummaryRow& row : summary.outcome.rows)
        EXPECT_EQ(row.recommendation, "Not Completed");
    EXPECT_EQ(summary.outcome.rows.size(), 4);
    EXPECT_EQ(summary.outcome.overall.text, "Not Completed");
    for (const QString& table : {QStringLiteral("Parent Results"), QStringLiteral("Daughter Results")})
        for (const QVariantList& row : PostProcessedColumns(table))
            EXPECT_TRUE(row[3].isNull() && row[4].isNull() && row[5].isNull()) << table.toStdString();
}

TEST_F(ResultsPass, FailingDatabaseRollsBackAndIsNotCompleted)
{
    // The trigger aborts any update of [Daughter Results]; null column 3 in every parent row shows
    // the parent updates were undone too, and the error carries the trigger's message.
    Sql("CREATE TRIGGER [refuse] BEFORE UPDATE ON [Daughter Results] BEGIN SELECT RAISE(ABORT, 'disk is full'); END;");
    const SummaryResult summary = PostProcessAnalysis(0, "LF", false);
    EXPECT_TRUE(summary.error.contains("disk is full")) << summary.error.toStdString();
    EXPECT_EQ(summary.outcome.overall.text, "Not Completed");
    for (const SummaryRow& row : summary.outcome.rows)
        EXPECT_EQ(row.recommendation, "Not Completed");
    for (const QVariantList& row : PostProcessedColumns("Parent Results"))
        EXPECT_TRUE(row[3].isNull()) << "the parent rows written first were rolled back";

    Sql("DROP TABLE [Daughter Results];");
    EXPECT_FALSE(PostProcessAnalysis(0, "LF", false).error.isEmpty());
}

TEST_F(ResultsPass, UnknownLinerNumbersAndDaughterCapsFromOtherStandards)
{
    // A row of liner 7 (from an opened file) is post-processed but judges no liner; a
    // daughter judged on another standard caps nothing.
    Sql("INSERT INTO [Parent Results] ([CAS], [Liner], [Standard], [result], [Protective]) VALUES "
        "(7440382, 7, 'MCL', 0.04, 'No');\n"
        "INSERT INTO [Daughter Results] ([CAS], [Parent_CAS], [Liner], [Standard], [result], [Protective]) VALUES "
        "(108883, 7440382, 0, 'HBN - Ingestion, NonCancer', 0.9, 'No');\n");
    // The inserted liner-7 row lands at parents[6] and still gets DAF 100, yet row 1's
    // recommendation stays Single Liner; the daughter judged on the ingestion standard leaves
    // parents[4]'s DTR flag FALSE.
    const SummaryResult summary = PostProcessAnalysis(0, "LF", false);
    ASSERT_TRUE(summary.error.isEmpty());
    EXPECT_EQ(summary.outcome.rows[1].recommendation, "Single Liner");
    const QList<QVariantList> parents = PostProcessedColumns("Parent Results");
    EXPECT_EQ(parents[6][3], 100.0);
    EXPECT_EQ(parents[4][7], "FALSE");
}

} // namespace
