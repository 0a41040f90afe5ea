/*
 * Tests the tier dialog frmOpen. Choosing a tier sets the current tier. Choosing Tier 2 also
 * carries the Tier 1 selection in SelChems into LocChems, with properties from Chemical Data and
 * source names looked up through SourceBridge and Source_Ref. The fixture adds three known
 * constituents, one CAS that Chemical Data lacks, Benzene already in LocChems, and a daughter of
 * it. Each test queues its answer with ChooseTierWhenAsked before the modal dialog is shown, then
 * checks the tables and AnalysisState.
 */
#include "SavedFixture.h"

#include "core/Database.h"
#include "platform/Forms.h"
#include "platform/MessageBox.h"
#include "shell/frmOpen.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

class TierChoiceTest : public SavedFixture {
protected:
    void SetUp() override
    {
        SavedFixture::SetUp();
        // Formaldehyde has every property and a source for each of them. Arsenic is a metal ('M')
        // with only a molecular weight and a NULL concentration in SelChems. CAS 999999 has no
        // Chemical Data row, and the Tier 2 test expects it not to be carried over.
        Sql("INSERT INTO [Chemical Data] ([CAS], [ChemicalName], [ChemicalType], [Carcinogen], [MWt_Value], "
            "[Solubility_Value], [Log Koc], [Ka], [Kn], [Kb], [DA], [DW], [HLC]) VALUES "
            "(50000, 'Formaldehyde', 'O', 'C', 30.03, 550000, 0.35, 0, 0, 0, 0.18, 1.98E-05, 3.4E-07);\n"
            "INSERT INTO [Chemical Data] ([CAS], [ChemicalName], [ChemicalType], [MWt_Value]) VALUES "
            "(7440382, 'Arsenic', 'M', 74.92);\n"
            "INSERT INTO [Chemical Data] ([CAS], [ChemicalName], [ChemicalType]) VALUES (71432, 'Benzene', 'O');\n"
            "INSERT INTO [Source_Ref] ([Reference Number], [Source]) VALUES (1, 'Handbook');\n"
            "INSERT INTO [Source_Ref] ([Reference Number], [Source]) VALUES (2, 'Survey');\n"
            "INSERT INTO [SourceBridge] VALUES (50000, 'MWt_Value_Source', 1);\n"
            "INSERT INTO [SourceBridge] VALUES (50000, 'Solubility_Source', 1);\n"
            "INSERT INTO [SourceBridge] VALUES (50000, 'Log Koc_Source', 2);\n"
            "INSERT INTO [SourceBridge] VALUES (50000, 'Ka_Source', 1);\n"
            "INSERT INTO [SourceBridge] VALUES (50000, 'Kn_Source', 1);\n"
            "INSERT INTO [SourceBridge] VALUES (50000, 'Kb_Source', 1);\n"
            "INSERT INTO [SourceBridge] VALUES (50000, 'DA_Source', 2);\n"
            "INSERT INTO [SourceBridge] VALUES (50000, 'DW_Source', 2);\n"
            "INSERT INTO [SourceBridge] VALUES (50000, 'HLC_Source', 1);\n"
            "INSERT INTO [SelChems] VALUES (50000, '50-00-0', 'Formaldehyde', 2.5);\n"
            "INSERT INTO [SelChems] VALUES (7440382, '7440-38-2', 'Arsenic', NULL);\n"
            "INSERT INTO [SelChems] VALUES (71432, '71-43-2', 'Benzene', 1.0);\n"
            "INSERT INTO [SelChems] VALUES (999999, '999-99-9', 'Not in the database', 1.0)");
        // Benzene is already in LocChems at 9.0 while SelChems holds 1.0, so the test can see that
        // an existing row keeps its value.
        AddParent(71432, 9.0);
        // The daughter lets the tests check that carrying constituents over leaves LocDChems
        // unchanged.
        AddDaughter(108952, 71432, 0.9);
    }

    // Shows the dialog as the commands do and picks a tier in it.
    static void ChooseTier(int tier)
    {
        // The click must be queued first because Forms::Show does not return until the modal
        // dialog is done. After it returns, the dialog must have been unloaded.
        ChooseTierWhenAsked(tier);
        Forms::Show("frmOpen");
        EXPECT_EQ(Forms::Find("frmOpen"), nullptr);
    }
};

TEST_F(TierChoiceTest, ATier1ConstituentThatCannotBeReadCarriesNothingOver)
{
    const QList<QVariantList> before = Rows("LocChems");
    // Without the Chemical Data table the lookup fails, so the carry-over cannot complete.
    Sql("ALTER TABLE [Chemical Data] RENAME TO [Gone]");
    // Cleared first, so a true value afterwards would show the metal being counted despite the
    // failure.
    AnalysisState::Get().metalSelected = false;
    MessageBox::Testing::QueueAnswer(MessageBox::Answer::Ok);
    ChooseTier(2);
    ASSERT_EQ(MessageBox::Testing::ShownBoxes().size(), 1);
    EXPECT_TRUE(MessageBox::Testing::ShownBoxes().first().text.startsWith(
        "The Tier 1 constituents could not be carried into Tier 2; the Tier 2 list is unchanged."));
    // Nothing is carried over at all, not even the rows that came before the failure, yet the tier
    // still changes to Tier 2.
    EXPECT_EQ(Rows("LocChems"), before);
    EXPECT_FALSE(AnalysisState::Get().metalSelected);
    EXPECT_EQ(AnalysisState::Get().currentTier, "Tier 2");
}

TEST_F(TierChoiceTest, Tier2CarriesOverTheMissingTier1Constituents)
{
    const QList<QVariantList> daughters = Rows("LocDChems");
    ChooseTier(2);
    EXPECT_EQ(AnalysisState::Get().currentTier, "Tier 2");
    EXPECT_TRUE(AnalysisState::Get().metalSelected);
    // Only parents are carried over; daughter products are untouched.
    EXPECT_EQ(Rows("LocDChems"), daughters);

    const QList<QSqlRecord> rows = Db::Rows("SELECT * FROM [LocChems] ORDER BY rowid");
    // Three rows: Benzene first and not duplicated, then Formaldehyde and Arsenic in SelChems
    // order. CAS 999999 is skipped.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(Db::Number(rows.at(0), "Leachateconc"), 9.0) << "a constituent already in Tier 2 keeps its value";

    const QSqlRecord& formaldehyde = rows.at(1);
    EXPECT_EQ(Db::Integer(formaldehyde, "CAS"), 50000);
    EXPECT_EQ(Db::Text(formaldehyde, "ChemicalName"), "Formaldehyde");
    // The concentration comes from the last SelChems column, not from Chemical Data.
    EXPECT_EQ(Db::Number(formaldehyde, "Leachateconc"), 2.5);
    EXPECT_EQ(Db::Number(formaldehyde, "DW"), 1.98e-5);
    EXPECT_EQ(Db::Text(formaldehyde, "Carcinogen"), "C");
    // Reference number 1 resolves to "Handbook" and 2 to "Survey" through Source_Ref.
    for (const char* column : {"Solubility_Source", "Ka_Source", "Kn_Source", "Kb_Source", "HLC_Source"})
        EXPECT_EQ(Db::Text(formaldehyde, column), "Handbook") << column;
    for (const char* column : {"Log Koc_Source", "DA_Source", "DW_Source"})
        EXPECT_EQ(Db::Text(formaldehyde, column), "Survey") << column;
    // Columns that have no value in the source data stay NULL.
    for (const char* column : {"Kd", "Standard_Name", "Exposure_Duration"})
        EXPECT_TRUE(Db::IsNull(formaldehyde, column)) << column;

    const QSqlRecord& arsenic = rows.at(2);
    EXPECT_EQ(Db::Integer(arsenic, "CAS"), 7440382);
    // Arsenic's NULL concentration stays NULL, and with no SourceBridge rows its source columns
    // are NULL too.
    EXPECT_TRUE(Db::IsNull(arsenic, "Leachateconc"));
    EXPECT_TRUE(Db::IsNull(arsenic, "Solubility_Source"));
    EXPECT_EQ(Db::Number(arsenic, "MWt_Value"), 74.92);
}

TEST_F(TierChoiceTest, Tier1ChangesNoTableAndOrganicsLeaveTheMetalFlag)
{
    const QList<QVariantList> before = Rows("LocChems");
    // Choosing Tier 1 only sets the tier; LocChems is unchanged.
    ChooseTier(1);
    EXPECT_EQ(AnalysisState::Get().currentTier, "Tier 1");
    EXPECT_EQ(Rows("LocChems"), before);

    // With the only metal removed, Tier 2 adds just Formaldehyde beside Benzene, and the metal
    // flag is not set.
    Sql("DELETE FROM [SelChems] WHERE [CASNumber] = 7440382");
    ChooseTier(2);
    EXPECT_FALSE(AnalysisState::Get().metalSelected);
    EXPECT_EQ(Rows("LocChems").size(), 2);
}

TEST_F(TierChoiceTest, TheDialogOpensOnTier1AndCannotBeClosedWithoutAChoice)
{
    // The checks run inside the dialog's modal loop. Closing it is refused, and Return on a radio
    // button then presses btnOpen with the default Tier 1 choice.
    QTimer::singleShot(0, [] {
        ChildForm* dialog = Forms::Find("frmOpen");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Caption(), "Open File For...");
        EXPECT_TRUE(dialog->findChild<QRadioButton*>("optOpen_0")->isChecked());
        EXPECT_EQ(dialog->findChild<QRadioButton*>("optOpen_1")->text(), "Tier 2 Analysis");
        // Wide enough for its title beside the title bar's icon and buttons.
        EXPECT_GE(dialog->width(), QFontMetrics(dialog->font()).horizontalAdvance(dialog->Caption()) + 80);
        dialog->close();
        ASSERT_EQ(Forms::Find("frmOpen"), dialog) << "closing without a choice is refused";
        // Enter presses the default button wherever the focus is.
        QTest::keyClick(dialog->findChild<QRadioButton*>("optOpen_0"), Qt::Key_Return);
    });
    Forms::Show("frmOpen");
    EXPECT_EQ(AnalysisState::Get().currentTier, "Tier 1");
}

} // namespace
