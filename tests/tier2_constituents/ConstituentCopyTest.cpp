#include "Tier2ChemFixture.h"

#include "core/ConstituentCopy.h"

namespace {

using ConstituentCopyTest = Tier2ChemTest;

QVariant ValueOf(const QVariantList& values, const char* column)
{
    return values.at(ConstituentCopyColumns().indexOf(QString::fromLatin1(column)));
}

TEST_F(ConstituentCopyTest, ColumnsInTheirFillOrder)
{
    EXPECT_EQ(ConstituentCopyColumns().join(','),
              "ChemicalName,MWt_Value,Solubility_Value,Solubility_Source,Log Koc,Log Koc_Source,Ka,Ka_Source,"
              "Kn,Kn_Source,Kb,Kb_Source,ChemicalType,Carcinogen,DA,DA_Source,DW,DW_Source,HLC,HLC_Source");
}

TEST_F(ConstituentCopyTest, ValuesAndTheFirstSourceOfEachProperty)
{
    const std::optional<QVariantList> benzene = CopyConstituentData(71432);
    ASSERT_TRUE(benzene);
    ASSERT_EQ(benzene->size(), ConstituentCopyColumns().size());
    EXPECT_EQ(ValueOf(*benzene, "ChemicalName").toString(), "Benzene");
    EXPECT_EQ(ValueOf(*benzene, "ChemicalType").toString(), "O");
    EXPECT_DOUBLE_EQ(ValueOf(*benzene, "Log Koc").toDouble(), 1.8);
    EXPECT_EQ(ValueOf(*benzene, "Solubility_Source").toString(), "Handbook");
    EXPECT_EQ(ValueOf(*benzene, "Log Koc_Source").toString(), "Survey") << "the first joined row wins";
    EXPECT_EQ(ValueOf(*benzene, "Kn_Source").toString(), "Review");
    // A bridge row whose reference is missing joins nothing; a property without a row stays Null.
    for (const char* column : {"HLC_Source", "Ka_Source", "DA_Source"})
        EXPECT_TRUE(ValueOf(*benzene, column).isNull()) << column;

    const std::optional<QVariantList> arsenic = CopyConstituentData(7440382);
    ASSERT_TRUE(arsenic);
    for (const char* column : {"Solubility_Value", "Log Koc", "HLC"})
        EXPECT_TRUE(ValueOf(*arsenic, column).isNull()) << column;

    EXPECT_FALSE(CopyConstituentData(123456)) << "no Chemical Data row";
}

} // namespace
