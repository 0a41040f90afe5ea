/*
 * Shared test data for the tier-2 results pages: an SQL script that fills chemical, location and
 * result tables, and helpers that read back and compare post-processed result columns. The results
 * hold the cases the pages must handle: a failed run marked "N/A", an unreadable -999 result, a
 * NULL result, and a daughter formed from two parents. The script also holds names with stray
 * spaces and two TCRule rows for one CAS. Tests load the script into a program folder, let the
 * summary page post-process, then read rows with PostProcessedColumns and check them with
 * ExpectColumns.
 */
#pragma once

#include "core/Database.h"
#include "support/TestProgramFolder.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QVariant>

// Two parents, one metal, and a daughter product formed by both of them, each pair with
// its own concentration: pair (71432, 108883) 0.5 mg/L, pair (7440382, 108883) 1 mg/L.
inline const char* kResultsFixture = R"SQL(
INSERT INTO [Chemical Data] ([CAS], [ChemicalName], [ChemicalType], [Solubility_Value], [MCL], [C_Inhale_HBN],
  [NC_Inhale_HBN], [C_Ingest_HBN], [NC_Ingest_HBN]) VALUES
  (71432, 'Parent A', 'O', 1000, 0.05, NULL, NULL, NULL, 0.5),
  (7440382, 'Parent B', 'M', NULL, 0.01, NULL, NULL, NULL, NULL),
  (108883, 'Daughter', 'O', NULL, 0.002, NULL, NULL, NULL, 0.2);
INSERT INTO [TCRule] ([CASNumber], [TCLevel], [ChemicalName]) VALUES (71432, 4, 'Parent A'), (71432, 1, 'Second row');
INSERT INTO [DChemicals] ([ParentCAS], [CAS], [LeachateFactor]) VALUES (71432, 108883, 0.5), (7440382, 108883, 0.25);
INSERT INTO [LocChems] ([CAS], [ChemicalName], [ChemicalType], [Leachateconc], [Standard_Name], [Standard_Value])
  VALUES (71432, ' Parent A ', 'O', 1, 'MCL', 0.05), (7440382, 'Parent B', 'M', 4, 'MCL', 0.01);
INSERT INTO [LocDChems] ([CAS], [ChemicalName], [ChemicalType], [Leachateconc], [Standard_Name], [Standard_Value],
  [Parent_CAS]) VALUES
  (108883, 'Daughter ', 'O', 0.5, 'MCL', 0.002, 71432), (108883, 'Daughter ', 'O', 1, 'MCL', 0.002, 7440382);
INSERT INTO [Parent Results] ([CAS], [Liner], [Standard], [result], [Protective]) VALUES
  (71432, 1, 'MCL', -1, 'N/A'),
  (71432, 0, 'MCL', 0.01, 'Yes'),
  (71432, 2, 'MCL', -999, ''),
  (71432, 2, 'MCL', NULL, ''),
  (7440382, 0, 'MCL', 0.04, 'No'),
  (7440382, 1, 'MCL', 0.004, 'Yes');
INSERT INTO [Daughter Results] ([CAS], [Parent_CAS], [Liner], [Standard], [result], [Protective]) VALUES
  (108883, 7440382, 1, 'MCL', 0.0001, 'Yes'),
  (108883, 71432, 0, 'MCL', 0.001, 'Yes');
)SQL";

// The post-processed columns of every row of a results table, in stored order.
inline QList<QVariantList> PostProcessedColumns(const QString& table)
{
    // Only Parent Results is read for [Dtr_Cap]. For any other table the eighth select item is a
    // NULL literal, so every table yields the same ten columns at the same positions (CAS 0, Liner
    // 1, result 2, DAF 3, …, std_value 9).
    const bool parents = table == QLatin1String("Parent Results");
    // Ordering by rowid returns rows in insertion order, so expected lists can follow the fixture
    // script.
    QSqlQuery query = Db::Run(
        QStringLiteral("Select [CAS], [Liner], [result], [DAF], [LCTV], [TC_Cap], [1K_Cap], %1, [Sol_Cap], "
                       "[std_value] from %2 order by rowid")
            .arg(parents ? QStringLiteral("[Dtr_Cap]") : QStringLiteral("NULL"), Db::Quoted(table)));
    QList<QVariantList> rows;
    while (query.next()) {
        QVariantList row;
        // The 10 must match the select list. A database Null becomes an invalid QVariant, so
        // ExpectColumns can tell Null from a value with isValid.
        for (int i = 0; i < 10; ++i)
            row << (query.value(i).isNull() ? QVariant() : query.value(i));
        rows << row;
    }
    return rows;
}

// Compares a row of PostProcessedColumns: numbers to within rounding, texts and Nulls exactly.
inline void ExpectColumns(const QVariantList& actual, const QVariantList& expected, const char* what)
{
    // On a size mismatch ASSERT_EQ leaves this helper before any index is read past the end. The
    // caller's test goes on.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (qsizetype i = 0; i < actual.size(); ++i) {
        const QVariant& a = actual.at(i);
        const QVariant& e = expected.at(i);
        if (!e.isValid())
            EXPECT_FALSE(a.isValid()) << what << ", column " << i;
        else if (e.typeId() == QMetaType::QString || e.typeId() == QMetaType::Char)
            EXPECT_EQ(a.toString(), e.toString()) << what << ", column " << i;
        else
            EXPECT_DOUBLE_EQ(a.toDouble(), e.toDouble()) << what << ", column " << i;
    }
}
