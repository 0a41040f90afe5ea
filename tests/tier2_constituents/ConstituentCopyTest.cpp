/*
 * Checks CopyConstituentData against the fixture rows. It reads one constituent's Chemical Data
 * row and, for each property source, the Source_Ref text that SourceBridge points to. The results
 * come back as positional values in the order ConstituentCopyColumns gives. The tests tell three
 * outcomes apart: a copied row, a CAS the database lacks (no values, not failed), and a read that
 * fails (no values, failed, with the database error).
 */
#include "Tier2ChemFixture.h"

#include "core/ConstituentCopy.h"

namespace {

using ConstituentCopyTest = Tier2ChemTest;

// Values are positional, so the column's name is turned into its index in ConstituentCopyColumns
// before reading.
QVariant ValueOf(const QVariantList& values, const char* column)
{
    return values.at(ConstituentCopyColumns().indexOf(QString::fromLatin1(column)));
}

TEST_F(ConstituentCopyTest, ColumnsInTheirFillOrder)
{
    // Callers read the values by position, so this order is part of the contract, not only the set
    // of names.
    EXPECT_EQ(ConstituentCopyColumns().join(','),
              "ChemicalName,MWt_Value,Solubility_Value,Solubility_Source,Log Koc,Log Koc_Source,Ka,Ka_Source,"
              "Kn,Kn_Source,Kb,Kb_Source,ChemicalType,Carcinogen,DA,DA_Source,DW,DW_Source,HLC,HLC_Source");
}

TEST_F(ConstituentCopyTest, ValuesAndTheFirstSourceOfEachProperty)
{
    const std::optional<QVariantList> benzene = CopyConstituentData(71432).values;
    ASSERT_TRUE(benzene);
    ASSERT_EQ(benzene->size(), ConstituentCopyColumns().size());
    EXPECT_EQ(ValueOf(*benzene, "ChemicalName").toString(), "Benzene");
    EXPECT_EQ(ValueOf(*benzene, "ChemicalType").toString(), "O");
    EXPECT_DOUBLE_EQ(ValueOf(*benzene, "Log Koc").toDouble(), 1.8);
    EXPECT_EQ(ValueOf(*benzene, "Solubility_Source").toString(), "Handbook");
    // Benzene has two bridge rows for Log Koc_Source: reference 2 (Survey) and then reference 1
    // (Handbook). Survey is expected because it is the first joined row.
    EXPECT_EQ(ValueOf(*benzene, "Log Koc_Source").toString(), "Survey") << "the first joined row wins";
    EXPECT_EQ(ValueOf(*benzene, "Kn_Source").toString(), "Review");
    // A bridge row whose reference is missing joins nothing; a property without a row stays Null.
    for (const char* column : {"HLC_Source", "Ka_Source", "DA_Source"})
        EXPECT_TRUE(ValueOf(*benzene, column).isNull()) << column;

    const std::optional<QVariantList> arsenic = CopyConstituentData(7440382).values;
    ASSERT_TRUE(arsenic);
    // The fixture gives arsenic NULL for solubility, Log Koc and HLC, and these must come back as
    // Null, not as 0.
    for (const char* column : {"Solubility_Value", "Log Koc", "HLC"})
        EXPECT_TRUE(ValueOf(*arsenic, column).isNull()) << column;

    // The fixture has no row with CAS 123456.
    const ConstituentData missing = CopyConstituentData(123456);
    EXPECT_FALSE(missing.values) << "no Chemical Data row";
    EXPECT_FALSE(missing.failed);
}

TEST_F(ConstituentCopyTest, AConstituentThatCannotBeReadIsNotOneTheDatabaseLacks)
{
    // Every read of the constituent, or of the source lookup, fails.
    for (const char* table : {"Chemical Data", "Source_Ref"}) {
        SCOPED_TRACE(table);
        // The rename makes every query on that table fail with "no such table". The table is
        // renamed back at the end of each pass so that the next table, and later tests, find the
        // database whole.
        ASSERT_TRUE(Db::Exec(QStringLiteral("ALTER TABLE [%1] RENAME TO [Gone]").arg(table)));
        const ConstituentData copied = CopyConstituentData(71432);
        EXPECT_TRUE(copied.failed);
        EXPECT_FALSE(copied.values);
        EXPECT_TRUE(copied.error.contains("no such table")) << copied.error.toStdString();
        ASSERT_TRUE(Db::Exec(QStringLiteral("ALTER TABLE [Gone] RENAME TO [%1]").arg(table)));
    }
}

} // namespace
