/*
 * Tests the snapshot of a run's inputs and the later comparison against it. SnapshotRunInputs
 * copies the live constituent and site tables into their "Snapshot of" tables; GetRunChangeStatus
 * compares live against snapshot, returns a status and fills the state's removed, changed and
 * added constituent lists and the changed daughter pairs. Each test builds a known baseline with
 * RunOnBaseline, changes tables by SQL and checks the status and lists. Inputs that cannot be
 * read, or snapshot rows that are not written, must neither compare as unchanged nor replace the
 * last snapshot.
 */
#include "SavedFixture.h"

#include "core/Database.h"
#include "core/RunInputs.h"

#include <optional>

namespace {

class RunChangeTest : public SavedFixture {
protected:
    // A landfill site with two parents and one daughter product, snapshot taken.
    void RunOnBaseline()
    {
        // Sets every table to a known state so each case starts equal: the only location values
        // are ID 8, 1000 for LF with a justification and 500 for SI, and the only subsurface value
        // is ID 15 at 7.5.
        Sql("DELETE FROM [LocChems];\n DELETE FROM [LocDChems];\n"
            "UPDATE [Infiltration Controls] SET [Soil_Type] = 2, [Soil_Type_Text] = 'SANDY LOAM', "
            "[Climate_Center] = 5, [Climate_Center_Text] = 'Boise, ID', [Waste_Conductivity] = NULL, "
            "[Aquifer_Selection] = 3;\n"
            "UPDATE [LocationParameters] SET [ent_value] = NULL, [Justification] = NULL;\n"
            "UPDATE [LocationParameters] SET [ent_value] = 1000, [Justification] = 'site survey' "
            "WHERE [ID] = 8 AND [WMU_Type] = 'LF';\n"
            "UPDATE [LocationParameters] SET [ent_value] = 500 WHERE [ID] = 8 AND [WMU_Type] = 'SI';\n"
            "UPDATE [Subsurface Parameters] SET [ent_value] = NULL;\n"
            "UPDATE [Subsurface Parameters] SET [ent_value] = 7.5 WHERE [ID] = 15;\n"
            "UPDATE [SiteSpecific] SET [Value] = NULL;\n");
        // The snapshot records this index; a later index of 1 alone gives status 3.
        AnalysisState::Get().wmuTypeIndex = 0;
        AddParent(50000, 1.0);
        // This parent has a Null concentration; a value set later for it still compares as nothing
        // changed.
        AddParent(71432, QVariant());
        AddDaughter(75014, 71432, 0.5);
        // Taken last, so the snapshot holds exactly the inputs above.
        Analysis::SnapshotRunInputs();
    }
};

TEST_F(RunChangeTest, SnapshotCopiesTheRunInputs)
{
    RunOnBaseline();
    EXPECT_EQ(Rows("Snapshot of LocChems"), Rows("LocChems"));
    EXPECT_EQ(Rows("Snapshot of LocDChems"), Rows("LocDChems"));
    const QList<QVariantList> infiltration = Rows("Snapshot of Infiltration Controls");
    ASSERT_EQ(infiltration.size(), 1);
    // The snapshot row has one column more than the live row: its first eight columns match, and
    // the ninth holds the index.
    EXPECT_EQ(infiltration.first().mid(0, 8), Rows("Infiltration Controls").first());
    EXPECT_EQ(infiltration.first().at(8).toInt(), 0) << "WMU_Type holds the WMU index";
    EXPECT_EQ(Db::Scalar("SELECT [ent_value] FROM [Snapshot of Location Parameters] WHERE [ID] = 8 AND "
                         "[WMU_Type] = 'SI'").toDouble(), 500.0);
    EXPECT_EQ(Db::Scalar("SELECT [Justification] FROM [Snapshot of Location Parameters] WHERE [ID] = 8 AND "
                         "[WMU_Type] = 'LF'").toString(), "site survey");
    EXPECT_EQ(Db::Scalar("SELECT [ent_value] FROM [Snapshot of Subsurface Parameters] WHERE [ID] = 15").toDouble(), 7.5);
    EXPECT_EQ(Rows("Snapshot of Site Specific Infiltration"), Rows("SiteSpecific"));
    EXPECT_EQ(Analysis::GetRunChangeStatus(), Analysis::NothingChanged);

    // A second start replaces the constituent snapshot instead of adding to it.
    Analysis::SnapshotRunInputs();
    // Two parents give two rows, not four.
    EXPECT_EQ(Rows("Snapshot of LocChems").size(), 2);
    EXPECT_EQ(Rows("Snapshot of Infiltration Controls").size(), 1);
}

TEST_F(RunChangeTest, StatusAndChangeListsFollowWhatChanged)
{
    using Pairs = QList<QPair<int, int>>;
    struct Lists {
        QList<int> removed, changed, added;
        Pairs daughters;
    };
    const struct Case {
        const char* what;
        const char* sql;
        int wmuTypeIndex;
        // 1 is nothing changed, and 3 is given for site-level changes, which leave the lists
        // untouched.
        int status;
        std::optional<Lists> lists;   // none: the lists keep what they held
    } cases[] = {
        {"nothing changed", "", 0, 1, Lists{{0, 0}, {0, 0}, {0, 0}, {{0, 0}}}},
        {"only the WMU type", "", 1, 3, std::nullopt},
        {"a site input and a removed parent", "UPDATE [Subsurface Parameters] SET [ent_value] = 9 WHERE [ID] = 15;\n"
                                              "DELETE FROM [LocChems] WHERE [CAS] = 50000", 0, 3, std::nullopt},
        {"one parent removed", "DELETE FROM [LocChems] WHERE [CAS] = 50000", 0, 4,
         Lists{{50000, 0}, {0}, {0}, {{0, 0}}}},
        {"only a daughter's Kd", "UPDATE [LocDChems] SET [Kd] = 2.5", 0, 2,
         Lists{{0, 0}, {0, 0}, {0, 0}, {{75014, 71432}}}},
        {"one removed, another's concentration changed",
         "DELETE FROM [LocChems] WHERE [CAS] = 71432;\n UPDATE [LocChems] SET [Leachateconc] = 2", 0, 5,
         Lists{{71432, 0}, {50000}, {0}, {{0, 0}}}},
        {"Kd Null before, set now", "UPDATE [LocChems] SET [Kd] = 0.5 WHERE [CAS] = 50000", 0, 2,
         Lists{{0, 0}, {50000, 0}, {0, 0}, {{0, 0}}}},
        {"concentration Null on one side", "UPDATE [LocChems] SET [Leachateconc] = 3 WHERE [CAS] = 71432", 0, 1,
         std::nullopt},
        {"exposure duration set now", "UPDATE [LocChems] SET [Exposure_Duration] = 30 WHERE [CAS] = 71432", 0, 2,
         Lists{{0, 0}, {71432, 0}, {0, 0}, {{0, 0}}}},
        {"a tiny concentration change", "UPDATE [LocChems] SET [Leachateconc] = 1.0000001 WHERE [CAS] = 50000", 0, 2,
         std::nullopt},
        {"location value set where the snapshot had none",
         "UPDATE [LocationParameters] SET [ent_value] = 4 WHERE [ID] = 13", 0, 1, std::nullopt},
        {"location value of another WMU type", "UPDATE [LocationParameters] SET [ent_value] = 600 "
                                               "WHERE [ID] = 8 AND [WMU_Type] = 'SI'", 0, 3, std::nullopt},
        {"subsurface value set where the snapshot had none",
         "UPDATE [Subsurface Parameters] SET [ent_value] = 20 WHERE [ID] = 17", 0, 3, std::nullopt},
        {"subsurface value emptied", "UPDATE [Subsurface Parameters] SET [ent_value] = NULL WHERE [ID] = 15", 0, 3,
         std::nullopt},
        {"site-specific rate set where the snapshot had none", "UPDATE [SiteSpecific] SET [Value] = 0.2", 0, 1,
         std::nullopt},
        {"soil type", "UPDATE [Infiltration Controls] SET [Soil_Type] = 3", 0, 3, std::nullopt},
        {"only texts and data sources",
         "UPDATE [Infiltration Controls] SET [Soil_Type_Text] = 'x', [Climate_Center_Text] = 'y';\n"
         "UPDATE [LocationParameters] SET [Justification] = 'other';\n"
         "UPDATE [LocChems] SET [Kd_Justification] = 'z', [Solubility_Source] = 'w'", 0, 1, std::nullopt},
        {"a daughter whose live row is gone", "DELETE FROM [LocDChems]", 0, 1, Lists{{0, 0}, {0, 0}, {0, 0}, {}}},
        {"a new parent with a daughter",
         "INSERT INTO [LocChems] ([CAS], [Leachateconc]) VALUES (108883, 4);\n"
         "INSERT INTO [LocDChems] ([CAS], [Parent_CAS], [Leachateconc]) VALUES (100414, 108883, 2)", 0, 2,
         Lists{{0, 0}, {0, 0, 0}, {108883, 0, 0}, {{0, 0}, {0, 0}}}},
    };
    // No CAS number is -7, so a list still holding -7 after the call was never written.
    const Lists sentinel{{-7}, {-7}, {-7}, {{-7, -7}}};
    for (const Case& c : cases) {
        // The baseline is rebuilt for each case, so the changes of one case do not carry into the
        // next.
        RunOnBaseline();
        if (*c.sql)
            Sql(c.sql);
        AnalysisState& state = AnalysisState::Get();
        // Set after RunOnBaseline, whose snapshot recorded index 0.
        state.wmuTypeIndex = c.wmuTypeIndex;
        state.removedConstituents = sentinel.removed;
        state.changedConstituents = sentinel.changed;
        state.addedConstituents = sentinel.added;
        state.changedDaughters = sentinel.daughters;

        EXPECT_EQ(Analysis::GetRunChangeStatus(), c.status) << c.what;
        // A status of 3 must leave the removed and daughter lists as seeded.
        if (c.status == 3) {
            EXPECT_EQ(state.removedConstituents, sentinel.removed) << c.what << ": lists untouched";
            EXPECT_EQ(state.changedDaughters, sentinel.daughters) << c.what;
        }
        // Cases without expected lists check only the status.
        if (c.lists) {
            EXPECT_EQ(state.removedConstituents, c.lists->removed) << c.what;
            EXPECT_EQ(state.changedConstituents, c.lists->changed) << c.what;
            EXPECT_EQ(state.addedConstituents, c.lists->added) << c.what;
            EXPECT_EQ(state.changedDaughters, c.lists->daughters) << c.what;
        }
    }
}

TEST_F(RunChangeTest, NeverRunLeavesTheListsAlone)
{
    // No snapshot is taken here, so the status is NeverRun and the seeded list keeps its -7.
    AddParent(50000, 1.0);
    AnalysisState::Get().removedConstituents = {-7};
    EXPECT_EQ(Analysis::GetRunChangeStatus(), Analysis::NeverRun);
    EXPECT_EQ(AnalysisState::Get().removedConstituents, QList<int>{-7});
}

TEST_F(RunChangeTest, InputsThatCannotBeReadAreNotUnchanged)
{
    RunOnBaseline();
    // Every live site table read as empty would have compared as unchanged.
    for (const char* table : {"Subsurface Parameters", "LocChems"}) {
        SCOPED_TRACE(table);
        // Renaming the table makes every read of it fail with "no such table".
        Sql(QStringLiteral("ALTER TABLE [%1] RENAME TO [Gone];\n").arg(table));
        EXPECT_EQ(Analysis::GetRunChangeStatus(), Analysis::SiteChanged) << "every run is redone";
        // Nor is a snapshot taken of what could not be read: the last one stays.
        const QList<QVariantList> before = Rows("Snapshot of LocChems");
        QString error;
        // The snapshot fails with the database's error instead of copying an empty table.
        EXPECT_FALSE(Analysis::SnapshotRunInputs(&error));
        EXPECT_TRUE(error.contains("no such table")) << error.toStdString();
        EXPECT_EQ(Rows("Snapshot of LocChems"), before);
        // The table is restored before the next one; the final NothingChanged shows that neither
        // failed snapshot touched the baseline's.
        Sql(QStringLiteral("ALTER TABLE [Gone] RENAME TO [%1];\n").arg(table));
    }
    EXPECT_EQ(Analysis::GetRunChangeStatus(), Analysis::NothingChanged);
}

TEST_F(RunChangeTest, ASnapshotRowThatIsNotWrittenKeepsTheLastSnapshot)
{
    RunOnBaseline();
    // A parent added after the baseline makes a new snapshot differ from the last one, so a kept
    // snapshot is visible.
    AddParent(108883, 4.0);
    for (const char* table : {"Snapshot of LocChems", "Snapshot of Infiltration Controls"}) {
        SCOPED_TRACE(table);
        // The database passes the row over without an error.
        Sql(QStringLiteral("CREATE TRIGGER [Refused] BEFORE INSERT ON [%1] BEGIN SELECT RAISE(IGNORE); END").arg(table));
        const QList<QVariantList> parents = Rows("Snapshot of LocChems");
        const QList<QVariantList> infiltration = Rows("Snapshot of Infiltration Controls");
        QString error;
        EXPECT_FALSE(Analysis::SnapshotRunInputs(&error));
        EXPECT_EQ(error, QStringLiteral("%1: the database did not write a row.").arg(table));
        // Both snapshot tables keep their rows, even the one whose inserts were not refused.
        EXPECT_EQ(Rows("Snapshot of LocChems"), parents);
        EXPECT_EQ(Rows("Snapshot of Infiltration Controls"), infiltration);
        // Dropped so the next table's trigger is the only one in place.
        Sql("DROP TRIGGER [Refused]");
    }
}

} // namespace
