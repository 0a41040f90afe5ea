/*
 * Tests rebuilding the Tier 2 constituent tables from the Tier 1 selection, and the final screen's
 * Continue button that runs that rebuild and opens Tier 2. Each test starts from the shipped
 * tables filled with kFixture and an open main window. The transfer tests call
 * Final::RebuildTier2Constituents directly and read LocChems and LocDChems back as rows of text.
 * The button tests go through frmFinal with message-box answers queued in advance and check
 * AnalysisState afterwards. Failures come from SQLite triggers, renamed tables and a view that
 * fails on one row, and each failure test checks that the earlier Tier 2 rows survive.
 */
#include "core/AnalysisState.h"
#include "core/Database.h"
#include "final/Tier2Transfer.h"
#include "platform/Forms.h"
#include "platform/MessageBox.h"
#include "support/MainWindowFixture.h"
#include "support/TestProgramFolder.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

// Parent One (50000) forms Daughter Shared (60000) and Parent Three (61000); Metal Two
// (74400, no concentration) forms Daughter Shared too and a daughter the constituent
// database lacks (98880). Missing Four (99990) is selected but not in the database.
// Earlier Tier 2 rows, a result and a snapshot row stand beside them.
const char* const kFixture = R"SQL(
INSERT INTO [Chemical Data] ([CAS], [ChemicalName], [ChemicalType], [Carcinogen], [MWt_Value], [Solubility_Value], [Log Koc], [DA], [HLC])
  VALUES (50000, 'Parent One', 'O', 'C', 30.0, 1000.0, 1.5, 0.1, 0.002);
INSERT INTO [Chemical Data] ([CAS], [ChemicalName], [ChemicalType], [MWt_Value]) VALUES (74400, 'Metal Two', 'M', 200.6);
INSERT INTO [Chemical Data] ([CAS], [ChemicalName], [ChemicalType], [HLC]) VALUES (60000, 'Daughter Shared', 'O', 0.5);
INSERT INTO [Chemical Data] ([CAS], [ChemicalName], [ChemicalType], [Log Koc]) VALUES (61000, 'Parent Three', 'O', 2.5);
INSERT INTO [Source_Ref] VALUES (1, 'Source One', 'Source One, full citation', 1);
INSERT INTO [Source_Ref] VALUES (2, 'Source Two', 'Source Two, full citation', 2);
INSERT INTO [SourceBridge] VALUES (50000, 'Solubility_Source', 1);
INSERT INTO [SourceBridge] VALUES (50000, 'log koc_source', 2);
INSERT INTO [SourceBridge] VALUES (50000, 'Log Koc_Source', 1);
INSERT INTO [SourceBridge] VALUES (60000, 'HLC_Source', 2);
INSERT INTO [DChemicals] VALUES (50000, 60000, 0.5);
INSERT INTO [DChemicals] VALUES (50000, 61000, 0.1);
INSERT INTO [DChemicals] VALUES (74400, 60000, 0.25);
INSERT INTO [DChemicals] VALUES (74400, 98880, 1.0);
INSERT INTO [SelChems] VALUES (50000, '50-00-0', 'Parent One', 2.0);
INSERT INTO [SelChems] VALUES (74400, '74-40-0', 'Metal Two', NULL);
INSERT INTO [SelChems] VALUES (99990, '99-99-0', 'Missing Four', 1.0);
INSERT INTO [SelChems] VALUES (61000, '61-00-0', 'Parent Three', 3.0);
INSERT INTO [LocChems] ([CAS], [ChemicalName], [Standard_Name]) VALUES (12345, 'Earlier', 'MCL');
INSERT INTO [LocDChems] ([CAS], [ChemicalName], [Parent_CAS]) VALUES (23456, 'Earlier daughter', 12345);
INSERT INTO [Parent Results] ([CAS], [Liner], [Standard]) VALUES (12345, 0, 'MCL');
INSERT INTO [Snapshot of LocChems] ([CAS], [ChemicalName]) VALUES (12345, 'Earlier');
)SQL";

// Reads every record of the query as strings, with "<null>" for SQL NULL so that an empty value
// and a missing one compare differently; as the expectations show, a stored 2.0 reads as "2".
QList<QStringList> Rows(const QString& sql)
{
    QList<QStringList> rows;
    for (const QSqlRecord& record : Db::Rows(sql)) {
        QStringList row;
        for (int i = 0; i < record.count(); ++i)
            row << (record.isNull(i) ? QStringLiteral("<null>") : record.value(i).toString());
        rows << row;
    }
    return rows;
}

class ContinueFixture : public MainWindowFixture {
protected:
    // The shipped tables must exist before kFixture inserts into them, and only then does the main
    // window open.
    void SetUp() override
    {
        folder_.CreateShippedTables();
        folder_.ExecuteSql(QString::fromUtf8(kFixture));
        OpenMainWindow();
    }

    TestProgramFolder folder_;
};

using TransferTest = ContinueFixture;

TEST_F(TransferTest, RebuildsTheTier2TablesFromTheSelectionAndItsDaughterProducts)
{
    // Daughter concentrations are the parent's concentration times the DChemicals factor: Parent
    // One at 2.0 gives 2.0 x 0.5 = 1 for Daughter Shared and 2.0 x 0.1 = 0.2 for Parent Three.
    // Metal Two's NULL concentration gives a NULL daughter concentration. 98880 has no Chemical
    // Data row and 99990 is selected without one, so neither gets a row.
    const Final::TransferResult result = Final::RebuildTier2Constituents();
    ASSERT_TRUE(result.ok) << result.error.toStdString();

    // The earlier rows are gone; a constituent that is also a daughter product has a row in each table.
    EXPECT_EQ(Rows("SELECT [CAS], [ChemicalName], [Leachateconc], [Standard_Name] FROM [LocChems] ORDER BY rowid"),
              (QList<QStringList>{{"50000", "Parent One", "2", "<null>"},
                                  {"74400", "Metal Two", "<null>", "<null>"},
                                  {"61000", "Parent Three", "3", "<null>"}}));
    // Two daughters with their own factors; a shared daughter once per parent; an empty
    // concentration stays empty in the daughter rows.
    EXPECT_EQ(Rows("SELECT [Parent_CAS], [Parent_Name], [CAS], [ChemicalName], [Leachateconc] FROM [LocDChems] ORDER BY rowid"),
              (QList<QStringList>{{"50000", "Parent One", "60000", "Daughter Shared", "1"},
                                  {"50000", "Parent One", "61000", "Parent Three", "0.2"},
                                  {"74400", "Metal Two", "60000", "Daughter Shared", "<null>"}}));

    // Values and sources: the first source row of each property, names compared without
    // case; no source row leaves the column empty; daughters by their own CAS number.
    EXPECT_EQ(Rows("SELECT [MWt_Value], [Solubility_Value], [Solubility_Source], [Log Koc], [Log Koc_Source], "
                   "[DA], [DA_Source], [Carcinogen], [ChemicalType] FROM [LocChems] WHERE [CAS] = 50000"),
              (QList<QStringList>{{"30", "1000", "Source One", "1.5", "Source Two", "0.1", "<null>", "C", "O"}}));
    // Daughter Shared has two daughter rows, one under each parent, hence DISTINCT. Its HLC of 0.5
    // comes from Chemical Data, and its HLC_Source from its own SourceBridge row, reference 2,
    // "Source Two".
    EXPECT_EQ(Rows("SELECT DISTINCT [HLC], [HLC_Source] FROM [LocDChems] WHERE [CAS] = 60000"),
              (QList<QStringList>{{"0.5", "Source Two"}}));

    // Metal Two is of ChemicalType 'M', which sets the flag.
    EXPECT_TRUE(result.metalSelected);
    // CAS numbers are written with hyphens, 98880 as "98-88-0". The daughter that is passed over
    // names its parent; the selected constituent missing from the database names itself as
    // SelChems gives it.
    EXPECT_EQ(result.passedOver, (QStringList{"98-88-0 (daughter product of Metal Two)", "99-99-0 Missing Four"}));

    // Results, snapshots and the selection stay as they were.
    EXPECT_EQ(Db::Scalar("SELECT count(*) FROM [Parent Results]").toInt(), 1);
    EXPECT_EQ(Db::Scalar("SELECT count(*) FROM [Snapshot of LocChems]").toInt(), 1);
    EXPECT_EQ(Db::Scalar("SELECT count(*) FROM [SelChems]").toInt(), 4);
}

TEST_F(TransferTest, WithoutAMetalTheResultLeavesTheMetalFlagAlone)
{
    // Metal Two is the fixture's only constituent of type 'M'; every remaining constituent and
    // daughter is 'O'.
    Db::Exec("DELETE FROM [SelChems] WHERE [CASNumber] = 74400");
    const Final::TransferResult result = Final::RebuildTier2Constituents();
    ASSERT_TRUE(result.ok);
    EXPECT_FALSE(result.metalSelected);
}

TEST_F(TransferTest, ADatabaseFailureKeepsTheEarlierTier2List)
{
    // Every insert into LocDChems aborts with "refused". Because both tables still hold only their
    // earlier rows afterwards, whatever the rebuild had already changed must be undone along with
    // the failure.
    Db::Exec("CREATE TRIGGER [refuse] BEFORE INSERT ON [LocDChems] BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const Final::TransferResult result = Final::RebuildTier2Constituents();
    EXPECT_FALSE(result.ok);
    // The error carries SQLite's own message, so the trigger's text shows through.
    EXPECT_TRUE(result.error.contains("refused")) << result.error.toStdString();
    EXPECT_EQ(Rows("SELECT [CAS] FROM [LocChems]"), (QList<QStringList>{{"12345"}}));
    EXPECT_EQ(Rows("SELECT [CAS] FROM [LocDChems]"), (QList<QStringList>{{"23456"}}));
}

// Parent Three's own row cannot be read: the read fails when it reaches that row.
const char* const kParentThreeUnreadable =
    "ALTER TABLE [Chemical Data] RENAME TO [Chemical Data Stored];\n"
    "CREATE VIEW [Chemical Data] AS SELECT *, abs(CASE WHEN [CAS] = 61000 THEN -9223372036854775807 - 1 ELSE 0 END) "
    "AS [Broken] FROM [Chemical Data Stored];\n";

// In kParentThreeUnreadable, the smallest 64-bit integer has no positive counterpart, so SQLite's
// abs() raises an integer overflow only when the row with CAS 61000 is read. That breaks the read
// partway through rather than at its start.
TEST_F(TransferTest, AReadFailureIsAFailureNotAConstituentPassedOver)
{
    struct Case {
        const char* what;
        const char* breaks;
        const char* mends;
    };
    const Case cases[] = {
        {"no constituent can be read", "ALTER TABLE [Chemical Data] RENAME TO [Gone];\n",
         "ALTER TABLE [Gone] RENAME TO [Chemical Data];\n"},
        {"one constituent cannot be read", kParentThreeUnreadable,
         "DROP VIEW [Chemical Data];\nALTER TABLE [Chemical Data Stored] RENAME TO [Chemical Data];\n"},
        {"the daughter products cannot be read", "ALTER TABLE [DChemicals] RENAME TO [Gone];\n",
         "ALTER TABLE [Gone] RENAME TO [DChemicals];\n"},
    };
    // Each case breaks the database, checks, then mends it, so the next case and the final rebuild
    // start from a working schema.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder_.ExecuteSql(QString::fromLatin1(c.breaks));
        const Final::TransferResult result = Final::RebuildTier2Constituents();
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.error.isEmpty());
        // A constituent that could not be read must not be listed as passed over. Otherwise the
        // second case would report Parent Three as missing from the database.
        EXPECT_TRUE(result.passedOver.isEmpty());
        // The earlier row's Standard_Name, "MCL", shows that the old row itself survived, not a
        // rebuilt one with the same CAS.
        EXPECT_EQ(Rows("SELECT [CAS], [Standard_Name] FROM [LocChems]"), (QList<QStringList>{{"12345", "MCL"}}));
        EXPECT_EQ(Rows("SELECT [CAS] FROM [LocDChems]"), (QList<QStringList>{{"23456"}}));
        folder_.ExecuteSql(QString::fromLatin1(c.mends));
    }
    // After every mend a rebuild succeeds, so the failures above came from the breaks alone.
    EXPECT_TRUE(Final::RebuildTier2Constituents().ok) << "the database mended, the transfer goes through";
}

class ContinueButton : public ContinueFixture {
protected:
    void OpenFinalScreen()
    {
        // The state of a Tier 1 final screen reached from frmNEOutSum. With modified cleared, the
        // test can see whether Continue marks the analysis as changed.
        AnalysisState& state = AnalysisState::Get();
        state.currentTier = "Tier 1";
        state.wmuTypeIndex = 0;
        state.wmuTypeCode = "LF";
        state.returnFormName = "frmNEOutSum";
        state.analysisFile.modified = false;
        ASSERT_NE(Forms::Show("frmFinal"), nullptr);
    }
    void Click()
    {
        Forms::Find("frmFinal")->findChild<QPushButton*>("btnContinue")->click();
        Settle();
    }
};

TEST_F(ContinueButton, CarriesTheSelectionIntoTier2AndOpensItsFirstPage)
{
    // Cleared first, so that the true checked afterwards can only come from the transfer.
    AnalysisState::Get().metalSelected = false;
    OpenFinalScreen();
    // A single Ok is queued for the box listing what was passed over, one entry per line.
    MessageBox::Testing::QueueAnswer(MessageBox::Answer::Ok);
    Click();

    const auto& shown = MessageBox::Testing::ShownBoxes();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.at(0).text.contains("98-88-0 (daughter product of Metal Two)\n99-99-0 Missing Four"));

    const AnalysisState& state = AnalysisState::Get();
    // Continue replaces the final screen with the first Tier 2 page. The tier moves on, Previous
    // on that page leads back to frmFinal, the WMU type is kept, the analysis is not marked
    // modified, and the busy cursor is gone.
    EXPECT_EQ(Forms::Find("frmFinal"), nullptr);
    ChildForm* wmuPage = Forms::Find("frmLAEWMUType");
    ASSERT_NE(wmuPage, nullptr);
    EXPECT_TRUE(wmuPage->isVisible());
    EXPECT_EQ(state.currentTier, "Tier 2");
    EXPECT_EQ(state.returnFormName, "frmFinal");
    EXPECT_EQ(state.wmuTypeIndex, 0);
    EXPECT_TRUE(state.metalSelected);
    EXPECT_FALSE(state.analysisFile.modified);
    EXPECT_EQ(Db::Scalar("SELECT count(*) FROM [LocChems]").toInt(), 3);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ContinueButton, AnEmptySelectionStillOpensTier2)
{
    // With nothing selected, nothing is passed over, so no box is expected. The earlier Tier 2
    // rows are still cleared.
    Db::Exec("DELETE FROM [SelChems]");
    OpenFinalScreen();
    Click();
    EXPECT_NE(Forms::Find("frmLAEWMUType"), nullptr);
    EXPECT_EQ(AnalysisState::Get().currentTier, "Tier 2");
    EXPECT_EQ(Db::Scalar("SELECT count(*) FROM [LocChems]").toInt(), 0);
    EXPECT_EQ(Db::Scalar("SELECT count(*) FROM [LocDChems]").toInt(), 0);
}

TEST_F(ContinueButton, ADatabaseFailureStaysOnTheFinalScreen)
{
    // On failure a box explains why, the screen and the tier stay, the single earlier LocChems row
    // remains, and the override cursor is restored.
    Db::Exec("CREATE TRIGGER [refuse] BEFORE INSERT ON [LocChems] BEGIN SELECT RAISE(ABORT, 'refused'); END");
    OpenFinalScreen();
    MessageBox::Testing::QueueAnswer(MessageBox::Answer::Ok);
    Click();
    ASSERT_EQ(MessageBox::Testing::ShownBoxes().size(), 1);
    EXPECT_TRUE(MessageBox::Testing::ShownBoxes().at(0).text.startsWith(
        "The constituents could not be carried into Tier 2"));
    EXPECT_NE(Forms::Find("frmFinal"), nullptr);
    EXPECT_EQ(Forms::Find("frmLAEWMUType"), nullptr);
    EXPECT_EQ(AnalysisState::Get().currentTier, "Tier 1");
    EXPECT_EQ(Db::Scalar("SELECT count(*) FROM [LocChems]").toInt(), 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ContinueButton, AReadFailureKeepsTheTier2ListAndStays)
{
    // A read error gets the same box as a write error, saying the Tier 2 list is unchanged; the
    // "MCL" row shows it.
    folder_.ExecuteSql(QString::fromLatin1(kParentThreeUnreadable));
    OpenFinalScreen();
    MessageBox::Testing::QueueAnswer(MessageBox::Answer::Ok);
    Click();
    ASSERT_EQ(MessageBox::Testing::ShownBoxes().size(), 1);
    EXPECT_TRUE(MessageBox::Testing::ShownBoxes().at(0).text.startsWith(
        "The constituents could not be carried into Tier 2; the Tier 2 list is unchanged."));
    EXPECT_NE(Forms::Find("frmFinal"), nullptr);
    EXPECT_EQ(Forms::Find("frmLAEWMUType"), nullptr);
    EXPECT_EQ(AnalysisState::Get().currentTier, "Tier 1");
    EXPECT_EQ(Rows("SELECT [CAS], [Standard_Name] FROM [LocChems]"), (QList<QStringList>{{"12345", "MCL"}}));
}

} // namespace
