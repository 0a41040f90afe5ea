// Invariants of the shipped analysis database that the pages, the model writers and the
// reports rely on, checked on the zelk.mdb as the build made it.

#include "core/Database.h"
#include "core/Display.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

QString BuiltDatabasePath()
{
    return QStringLiteral(ZELK_SHIPPED_DATABASE);
}

// Shares one read-only SQLite connection, opened once for the whole suite, among all tests below;
// the static helpers pass that connection to the project's Db::Rows and Db::Scalar so no test
// touches the default connection.
class ShippedDatabase : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Registering under kConnection keeps this connection apart from any default connection
        // the Db helpers might otherwise use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
        db.setDatabaseName(BuiltDatabasePath());
        // Read-only opening means no test can change the shipped file, so the row counts checked
        // below stay those of the build.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        // On failure, FAIL() reports the path and the driver's error and returns, so the suite
        // fails before any query runs against a closed connection.
        if (!db.open())
            FAIL() << "Cannot open " << BuiltDatabasePath().toStdString() << ": "
                   << db.lastError().text().toStdString();
    }

    static void TearDownTestSuite()
    {
        {
            // The handle lives in its own block so it is destroyed before removeDatabase; Qt warns
            // and keeps the connection if a QSqlDatabase copy is still alive at removal.
            QSqlDatabase db = QSqlDatabase::database(kConnection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(kConnection);
    }

    // Passing false fetches the registered connection without reopening it if it has been closed.
    static QSqlDatabase Db() { return QSqlDatabase::database(kConnection, false); }

    static QList<QSqlRecord> Rows(const QString& sql, const QVariantList& params = {})
    {
        return Db::Rows(Db(), sql, params);
    }

    static QVariant Scalar(const QString& sql, const QVariantList& params = {})
    {
        return Db::Scalar(Db(), sql, params);
    }

    // Reads the first value as int; every caller passes a COUNT or MIN-style query that yields a
    // single number.
    static int Count(const QString& sql, const QVariantList& params = {})
    {
        return Scalar(sql, params).toInt();
    }

    // An inline static member, so one name is shared by set-up, tear-down and every helper without
    // a separate definition.
    static inline const QString kConnection = QStringLiteral("test_data_shipped_database");
};

// Checks the CAS check digit: the digits left of the last one, weighted 1, 2, 3 from the right,
// must sum to the last digit modulo 10. For 71556: 5·1 + 5·2 + 1·3 + 7·4 = 46, and 46 % 10 = 6
// matches. A zero input has no digits to weigh, so it passes with sum 0.
bool CasCheckDigitHolds(qint64 cas)
{
    const qint64 check = cas % 10;
    qint64 rest = cas / 10;
    qint64 sum = 0;
    for (int weight = 1; rest > 0; ++weight, rest /= 10)
        sum += (rest % 10) * weight;
    return sum % 10 == check;
}

// Names are bound as parameters against sqlite_master below, so the names with spaces need no
// quoting there.
const QStringList kTables = {
    "CalInfRate", "CalRchgRate", "Facility", "LocationParameters", "LocChems", "LocDChems",
    "SelChems", "SiteSpecific", "Subsurface Parameters", "Parent Results", "Daughter Results",
    "Infiltration Controls", "Snapshot of Location Parameters", "Snapshot of Infiltration Controls",
    "Snapshot of Subsurface Parameters", "Snapshot of Site Specific Infiltration",
    "Snapshot of LocChems", "Snapshot of LocDChems", "Snapshot of Parent Results",
    "Snapshot of Daughter Results", "Chemical Data", "SourceBridge", "Source_Ref",
    "NewChem_PhysicalData", "NewChem_ChemicalData", "LCTV", "DChemicals", "TCRule", "Climate",
    "Infil", "Parameter Limits", "Model File Lines", "Site File Lines", "Aquiferal Model Inputs",
    "Metals"};

// Each name is a WMU code, a standard and a liner class; the LAU codes have only the no-liner
// view, matching LCTV's single liner for that type.
const QStringList kSavedQueries = {
    "LF_MCL_NL_C", "LF_MCL_SL_C", "LF_MCL_CL_C", "LF_HBN_NL_C", "LF_HBN_SL_C", "LF_HBN_CL_C",
    "SI_MCL_NL_C", "SI_MCL_SL_C", "SI_MCL_CL_C", "SI_HBN_NL_C", "SI_HBN_SL_C", "SI_HBN_CL_C",
    "WP_MCL_NL_C", "WP_MCL_SL_C", "WP_MCL_CL_C", "WP_HBN_NL_C", "WP_HBN_SL_C", "WP_HBN_CL_C",
    "LAU_MCL_NL_C", "LAU_HBN_NL_C"};

// Each listed name must exist with exactly the sqlite_master type expected, so a table shipped as
// a view, or the reverse, fails.
TEST_F(ShippedDatabase, HoldsEveryTableAndSavedQuery)
{
    for (const QString& table : kTables)
        EXPECT_EQ(Scalar("SELECT type FROM sqlite_master WHERE name = ?", {table}).toString(), "table")
            << table.toStdString();
    for (const QString& view : kSavedQueries) {
        EXPECT_EQ(Scalar("SELECT type FROM sqlite_master WHERE name = ?", {view}).toString(), "view")
            << view.toStdString();
        // The report reads the first column of the one row as a whole number.
        const QList<QSqlRecord> rows = Rows("SELECT * FROM " + view);
        // SelChems ships empty, so each view must still return exactly one row, holding a count of
        // 0.
        ASSERT_EQ(rows.size(), 1) << view.toStdString();
        // The type is checked as well as the value, since an integer 0 and a text or real 0 would
        // both pass toInt().
        EXPECT_EQ(rows.first().value(0).typeId(), QMetaType::LongLong) << view.toStdString();
        EXPECT_EQ(rows.first().value(0).toInt(), 0) << view.toStdString();
    }
}

// Compares column lists as ordered lists, so a snapshot must hold the live columns in the same
// order, with any extra columns only at the end.
TEST_F(ShippedDatabase, SnapshotTablesRepeatTheirLiveColumnsInOrder)
{
    struct Pair {
        QString live, snapshot;
        QStringList extra;
    };
    const std::vector<Pair> pairs = {
        {"LocationParameters", "Snapshot of Location Parameters", {}},
        {"Infiltration Controls", "Snapshot of Infiltration Controls", {"WMU_Type"}},
        {"Subsurface Parameters", "Snapshot of Subsurface Parameters", {}},
        {"SiteSpecific", "Snapshot of Site Specific Infiltration", {}},
        {"LocChems", "Snapshot of LocChems", {}},
        {"LocDChems", "Snapshot of LocDChems", {}},
        {"Parent Results", "Snapshot of Parent Results", {}},
        {"Daughter Results", "Snapshot of Daughter Results", {}},
        // A daughter row carries every column of a parent row, then its parent.
        {"LocChems", "LocDChems", {"Parent_CAS", "Parent_Name"}},
    };
    for (const Pair& pair : pairs) {
        const QStringList live = Db::Columns(Db(), pair.live);
        // Without this check, a misspelt or missing live table gives an empty list, and a missing
        // snapshot with no extras would then compare equal.
        ASSERT_FALSE(live.isEmpty()) << pair.live.toStdString();
        EXPECT_EQ(Db::Columns(Db(), pair.snapshot), live + pair.extra) << pair.snapshot.toStdString();
    }

    // The keyed snapshots ship with one row per live row, under the same key.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [Snapshot of Location Parameters]"),
              Count("SELECT COUNT(*) FROM [LocationParameters]"));
    // With the equal counts above, every live row finding a snapshot row under the same ID and
    // WMU_Type means no live row lacks its snapshot.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [LocationParameters] l WHERE NOT EXISTS "
                    "(SELECT 1 FROM [Snapshot of Location Parameters] s "
                    " WHERE s.ID = l.ID AND s.WMU_Type = l.WMU_Type)"),
              0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [Snapshot of Subsurface Parameters]"),
              Count("SELECT COUNT(*) FROM [Subsurface Parameters]"));
    // Subsurface Parameters are keyed by ID alone, so only ID is matched here.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [Subsurface Parameters] l WHERE NOT EXISTS "
                    "(SELECT 1 FROM [Snapshot of Subsurface Parameters] s WHERE s.ID = l.ID)"),
              0);
}

// Fixes the row count each table ships with: 1 for the tables a new analysis reads as a single
// settings row, 0 for the tables an analysis fills in.
TEST_F(ShippedDatabase, AnalysisTablesShipTheRowsEveryPageFinds)
{
    struct OneRow {
        QString table;
        int rows;
    };
    const std::vector<OneRow> tables = {
        {"CalInfRate", 1}, {"CalRchgRate", 1}, {"Infiltration Controls", 1}, {"SiteSpecific", 1},
        {"LocChems", 0}, {"LocDChems", 0}, {"SelChems", 0}, {"Parent Results", 0},
        {"Daughter Results", 0}, {"Snapshot of LocChems", 0}, {"Snapshot of LocDChems", 0},
        {"Snapshot of Infiltration Controls", 0}, {"Snapshot of Site Specific Infiltration", 0}};
    // Names go through Db::Quoted because several contain spaces.
    for (const OneRow& t : tables)
        EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Db::Quoted(t.table)), t.rows) << t.table.toStdString();

    // A new analysis reads the recharge back as empty text, not Null.
    EXPECT_EQ(Scalar("SELECT typeof(All_Scenarios) FROM [CalRchgRate]").toString(), "text");
    // Exactly one 'Facility Name' row, and the distinct-count comparison makes every Facility_Info
    // label unique.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [Facility] WHERE Facility_Info = 'Facility Name'"), 1);
    EXPECT_EQ(Count("SELECT COUNT(DISTINCT Facility_Info) FROM [Facility]"),
              Count("SELECT COUNT(*) FROM [Facility]"));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [NewChem_PhysicalData]"), 11);
    // With no ORDER BY, OFFSET 6 picks the seventh row in plain read order, so this pins both the
    // label and its position among the 11 rows.
    EXPECT_EQ(Scalar("SELECT Parameter FROM [NewChem_PhysicalData] LIMIT 1 OFFSET 6").toString(),
              "Neutral Hydrolysis Rate Constant - Kn (/yr)");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [NewChem_ChemicalData]"), 9);
}

// LocationParameters rows are matched two ways, by exact WMU_Type and by containment, so both
// readers find one row per ID and code.
TEST_F(ShippedDatabase, WmuParameterRowsCarryTheIdentitiesTheProgramUses)
{
    // ID and the WMU codes that must have exactly one row with that ID.
    struct Fixed {
        // The parameter ID being looked up.
        int id;
        // Codes that must each have a row of this ID whose WMU_Type is exactly that code.
        QStringList wmuCodes;
    };
    // For example, ID 13 needs rows whose WMU_Type is exactly LF, SI and WP, and no second row of
    // ID 13 may contain any of those codes.
    const std::vector<Fixed> fixedRows = {
        {2, {"SI", "WP", "LAU"}}, {8, {"LF", "SI", "WP", "LAU"}}, {9, {"LF"}},
        {10, {"SI"}}, {11, {"SI"}}, {12, {"SI"}}, {13, {"LF", "SI", "WP"}}};
    for (const Fixed& f : fixedRows)
        for (const QString& code : f.wmuCodes) {
            // The site input writer selects rows of surface impoundments and land application
            // units by an equal code, the pages by containment: both must find the row.
            EXPECT_EQ(Count("SELECT COUNT(*) FROM [LocationParameters] WHERE ID = ? AND "
                            "instr(WMU_Type, ?) > 0", {f.id, code}), 1)
                << "ID " << f.id << " " << code.toStdString();
            EXPECT_EQ(Count("SELECT COUNT(*) FROM [LocationParameters] WHERE ID = ? AND WMU_Type = ?",
                            {f.id, code}), 1)
                << "ID " << f.id << " " << code.toStdString();
        }

    // Row 7 is read by its ID alone, so there is one row, and it serves every WMU type.
    const QList<QSqlRecord> row7 = Rows("SELECT * FROM [LocationParameters] WHERE ID = 7");
    // Both the single row and its WMU_Type holding all four codes are required, because the lookup
    // by ID alone cannot choose between rows.
    ASSERT_EQ(row7.size(), 1);
    for (const char* code : {"LF", "SI", "WP", "LAU"})
        EXPECT_TRUE(Db::Text(row7.first(), "WMU_Type").contains(code));

    EXPECT_EQ(Scalar("SELECT Parameter FROM [LocationParameters] WHERE ID = 12").toString(),
              "Distance to Nearest Surface Water Body (m)");

    // Expected numbers of area and base-depth rows per code; LAU has an area row but no base-depth
    // row.
    struct Words {
        QString code;
        int areaRows, baseRows;
    };
    for (const Words& w : std::vector<Words>{{"LF", 1, 1}, {"SI", 1, 1}, {"WP", 1, 1}, {"LAU", 1, 0}}) {
        const QVariantList code = {w.code};
        // instr is case-sensitive, as the input summary's criteria need.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM [LocationParameters] WHERE instr(WMU_Type, ?) > 0 "
                        "AND instr(Parameter, 'Area') > 0", code), w.areaRows) << w.code.toStdString();
        // Equal counts with the case-sensitive query above mean no label holds 'area' in another
        // case that the pages' case-sensitive criterion would miss.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM [LocationParameters] WHERE instr(WMU_Type, ?) > 0 "
                        "AND instr(upper(Parameter), 'AREA') > 0", code), w.areaRows) << w.code.toStdString();
        EXPECT_EQ(Count("SELECT COUNT(*) FROM [LocationParameters] WHERE instr(WMU_Type, ?) > 0 "
                        "AND instr(Parameter, 'Depth of base') > 0", code), w.baseRows) << w.code.toStdString();
        // Labels must differ even when case is ignored, so a case-insensitive lookup finds one row
        // per label.
        EXPECT_EQ(Count("SELECT COUNT(DISTINCT upper(Parameter)) FROM [LocationParameters] "
                        "WHERE instr(WMU_Type, ?) > 0", code),
                  Count("SELECT COUNT(*) FROM [LocationParameters] WHERE instr(WMU_Type, ?) > 0", code))
            << "labels of " << w.code.toStdString() << " are not unique";
    }
    // The area row of each type is row 8.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [LocationParameters] WHERE instr(Parameter, 'Area') > 0 AND ID <> 8"), 0);
}

// Each of these IDs must have exactly one row with a non-null Value.
TEST_F(ShippedDatabase, SubsurfaceRowsCarryTheIdentitiesTheProgramUses)
{
    for (int id : {4, 15, 16, 17, 18}) {
        const QList<QSqlRecord> rows = Rows("SELECT * FROM [Subsurface Parameters] WHERE ID = ?", {id});
        ASSERT_EQ(rows.size(), 1) << "ID " << id;
        // Without a site value the model writers fall back on the shipped default.
        EXPECT_FALSE(Db::IsNull(rows.first(), "Value")) << "ID " << id;
    }
    // These two labels are looked up by exact text, so each must appear exactly once.
    for (const char* label : {"Aquifer thickness (m)", "Aquifer hydraulic conductivity (m/yr)"})
        EXPECT_EQ(Count("SELECT COUNT(*) FROM [Subsurface Parameters] WHERE Parameter = ?", {QString(label)}), 1)
            << label;
    // No two subsurface labels may differ only in case.
    EXPECT_EQ(Count("SELECT COUNT(DISTINCT upper(Parameter)) FROM [Subsurface Parameters]"),
              Count("SELECT COUNT(*) FROM [Subsurface Parameters]"));
}

TEST_F(ShippedDatabase, ParameterLimitsBoundEveryParameterAndItsDefault)
{
    // Both pages look bounds up by Parameter_ID alone or with the WMU code, so the two
    // parameter tables must not share an ID and each ID has one bounds row.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [LocationParameters] WHERE ID IN (SELECT ID FROM [Subsurface Parameters])"), 0);
    // GROUP BY with HAVING lists each Parameter_ID used more than once; the test needs that list
    // empty.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM (SELECT Parameter_ID FROM [Parameter Limits] "
                    "GROUP BY Parameter_ID HAVING COUNT(*) > 1)"), 0);

    // wmuOf is an SQL expression spliced into the SELECT as the parameter's code list.
    struct Source {
        QString table, wmuOf;
    };
    // Subsurface rows have no WMU_Type column, so they take the literal list of all four codes and
    // their limits must cover every type.
    for (const Source& s : std::vector<Source>{{"LocationParameters", "p.WMU_Type"},
                                               {"Subsurface Parameters", "'LF,SI,WP,LAU'"}}) {
        // The LEFT JOIN keeps parameters without a limits row, with null Min and Max, so the null
        // checks below catch a missing bounds row.
        const QList<QSqlRecord> rows = Rows("SELECT p.ID, p.Parameter, p.Value, " + s.wmuOf + " AS Codes, "
                                            "l.WMU_Type AS LimitCodes, l.Min, l.Max FROM " + Db::Quoted(s.table) +
                                            " p LEFT JOIN [Parameter Limits] l ON l.Parameter_ID = p.ID");
        ASSERT_FALSE(rows.isEmpty());
        for (const QSqlRecord& r : rows) {
            const std::string label = Db::Text(r, "Parameter").toStdString();
            ASSERT_FALSE(Db::IsNull(r, "Min")) << label;
            ASSERT_FALSE(Db::IsNull(r, "Max")) << label;
            // Min must be strictly below Max, so a range with no room between its ends fails.
            EXPECT_LT(Db::Number(r, "Min"), Db::Number(r, "Max")) << label;
            // Every code of the parameter must appear in the limit's WMU_Type text; with Codes
            // 'SI,WP', LimitCodes must contain both 'SI' and 'WP'. trimmed() drops any space after
            // a comma.
            for (const QString& code : Db::Text(r, "Codes").split(','))
                EXPECT_TRUE(Db::Text(r, "LimitCodes").contains(code.trimmed())) << label;
            // A parameter with no shipped default is not range-checked; any default must lie
            // within [Min, Max].
            if (!Db::IsNull(r, "Value")) {
                EXPECT_GE(Db::Number(r, "Value"), Db::Number(r, "Min")) << label;
                EXPECT_LE(Db::Number(r, "Value"), Db::Number(r, "Max")) << label;
            }
        }
    }
    // A sludge thickness of 0 has no defined infiltration, so its bound keeps it above 0.
    EXPECT_GT(Scalar("SELECT Min FROM [Parameter Limits] WHERE Parameter_ID = 11").toDouble(), 0.0);
}

TEST_F(ShippedDatabase, ConstituentDatabaseHoldsRealConstituents)
{
    const QList<QSqlRecord> chems = Rows("SELECT * FROM [Chemical Data]");
    // Lower bounds keep the shipped list from being cut down to a handful of constituents: at
    // least 60 in all, 15 of type 'M' and 40 of type 'O'.
    EXPECT_GE(chems.size(), 60);
    EXPECT_GE(Count("SELECT COUNT(*) FROM [Chemical Data] WHERE ChemicalType = 'M'"), 15);
    EXPECT_GE(Count("SELECT COUNT(*) FROM [Chemical Data] WHERE ChemicalType = 'O'"), 40);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [Chemical Data] WHERE ChemicalType NOT IN ('M', 'O')"), 0);
    // IS NOT also counts NULL rows, so every row must hold exactly 'FALSE'.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [Chemical Data] WHERE NewChem IS NOT 'FALSE'"), 0);
    // Comparing distinct counts with the row count makes CAS numbers unique and names unique when
    // case is ignored.
    EXPECT_EQ(Count("SELECT COUNT(DISTINCT CAS) FROM [Chemical Data]"), chems.size());
    EXPECT_EQ(Count("SELECT COUNT(DISTINCT upper(ChemicalName)) FROM [Chemical Data]"), chems.size());

    // Each health-based number rests on its toxicity factor and exists with it.
    const std::vector<std::pair<QString, QString>> basis = {
        {"C_Ingest_HBN", "CSFo"}, {"NC_Ingest_HBN", "RfD"}, {"C_Inhale_HBN", "CSFi"}, {"NC_Inhale_HBN", "RfC"}};
    for (const QSqlRecord& c : chems) {
        const qint64 cas = c.value("CAS").toLongLong();
        const std::string name = Db::Text(c, "ChemicalName").toStdString();
        EXPECT_TRUE(CasCheckDigitHolds(cas)) << name;
        // The stored CAS text must match the program's own formatting of the number narrowed to
        // int32.
        EXPECT_EQ(Db::Text(c, "CAS_Str"), zelk::Display::FormatCAS(static_cast<int32_t>(cas))) << name;
        EXPECT_GT(Db::Number(c, "MWt_Value"), 0.0) << name;
        // A constituent counts as having a standard if it has an MCL or any of the four
        // health-based numbers.
        bool anyStandard = !Db::IsNull(c, "MCL");
        for (const auto& [hbn, factor] : basis) {
            // A health-based number and its toxicity factor are either both present or both
            // absent.
            EXPECT_EQ(Db::IsNull(c, hbn), Db::IsNull(c, factor)) << name << " " << hbn.toStdString();
            if (!Db::IsNull(c, hbn)) {
                EXPECT_GT(Db::Number(c, hbn), 0.0) << name << " " << hbn.toStdString();
            }
            anyStandard = anyStandard || !Db::IsNull(c, hbn);
        }
        EXPECT_TRUE(anyStandard) << name << " has no standard";
        // Either cancer slope factor makes the constituent a carcinogen, flagged 'C'.
        if (!Db::IsNull(c, "CSFo") || !Db::IsNull(c, "CSFi")) {
            EXPECT_EQ(Db::Text(c, "Carcinogen"), "C") << name;
        }
    }

    // The degradation chains of the chlorinated solvents are there.
    for (qint64 cas : {127184, 79016, 156592, 156605, 75354, 75014, 71556, 75343, 56235, 67663, 75092})
        EXPECT_EQ(Count("SELECT COUNT(*) FROM [Chemical Data] WHERE CAS = ?", {cas}), 1) << cas;
}

TEST_F(ShippedDatabase, EveryStoredPropertyHasASource)
{
    // In plain read order Index runs 2, 3, 4 ... without gaps.
    const QList<QSqlRecord> sources = Rows("SELECT * FROM [Source_Ref]");
    ASSERT_FALSE(sources.isEmpty());
    // No ORDER BY, so Index must run 2, 3, 4 … in the order rows are read, starting at 2.
    for (int i = 0; i < sources.size(); ++i)
        EXPECT_EQ(sources[i].value("Index").toInt(), i + 2);
    EXPECT_EQ(Count("SELECT COUNT(DISTINCT [Reference Number]) FROM [Source_Ref]"), sources.size());
    EXPECT_EQ(Count("SELECT COUNT(DISTINCT upper(Source)) FROM [Source_Ref]"), sources.size());
    // Every bridge row must point to an existing reference.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [SourceBridge] b WHERE NOT EXISTS "
                    "(SELECT 1 FROM [Source_Ref] s WHERE s.[Reference Number] = b.RefNumber)"), 0);
    // GROUP BY 1, 2 groups by CAS and upper-cased SourceRef, so a constituent has one bridge row
    // per property, whatever its case.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM (SELECT CAS, upper(SourceRef) FROM [SourceBridge] "
                    "GROUP BY 1, 2 HAVING COUNT(*) > 1)"), 0);

    // Property column and the SourceRef text that the browser searches for it.
    const std::vector<std::pair<QString, QString>> properties = {
        {"MWt_Value", "Molwt_Source"}, {"Solubility_Value", "Solubility_Source"},
        {"Log Koc", "Log Koc_Source"}, {"Ka", "Ka_Source"}, {"Kn", "Kn_Source"}, {"Kb", "Kb_Source"},
        {"DA", "DA_Source"}, {"DW", "DW_Source"}, {"HLC", "HLC_Source"}, {"MCL", "MCL_Source"},
        {"NC_Ingest_HBN", "NC_Ingest_HBN_Source"}, {"RfD", "RfD_Source"},
        {"NC_Inhale_HBN", "NC_Inhale_HBN_Source"}, {"RfC", "RfC_Source"},
        {"C_Ingest_HBN", "C_Ingest_HBN_Source"}, {"CSFo", "CSFo_Source"},
        {"C_Inhale_HBN", "C_Inhale_HBN_Source"}, {"CSFi", "CSFi_Source"}};
    // Only properties with a stored value need a source; each one must join through the bridge to
    // a non-empty Source text.
    for (const QSqlRecord& c : Rows("SELECT * FROM [Chemical Data]"))
        for (const auto& [column, sourceRef] : properties) {
            if (Db::IsNull(c, column))
                continue;
            EXPECT_FALSE(Scalar("SELECT s.Source FROM [SourceBridge] b INNER JOIN [Source_Ref] s "
                                "ON b.RefNumber = s.[Reference Number] WHERE b.CAS = ? AND b.SourceRef = ?",
                                {c.value("CAS"), sourceRef}).toString().isEmpty())
                << Db::Text(c, "ChemicalName").toStdString() << " " << sourceRef.toStdString();
        }
}

TEST_F(ShippedDatabase, LctvRowsFollowTheLinersOfEveryOfferedConstituent)
{
    // NewChem <> 'TRUE' drops user-added constituents; rows whose NewChem is NULL also drop out,
    // since the comparison is then NULL.
    const QList<QSqlRecord> offered = Rows("SELECT CAS, MCL, ChemicalName FROM [Chemical Data] "
                                           "WHERE NewChem <> 'TRUE' ORDER BY CAS");
    ASSERT_FALSE(offered.isEmpty());
    // WMU types 0 to 2 must have liners 0, 1 and 2; type 3 has only liner 0.
    const std::vector<std::pair<int, std::vector<int>>> linersOf = {
        {0, {0, 1, 2}}, {1, {0, 1, 2}}, {2, {0, 1, 2}}, {3, {0}}};
    for (const QSqlRecord& c : offered) {
        const std::string name = Db::Text(c, "ChemicalName").toStdString();
        for (const auto& [wmu, liners] : linersOf) {
            // The rows as a plain read returns them, which is how the pages meet them too.
            std::vector<int> found;
            // Starting at 0 also makes any negative threshold fail the first comparison.
            double lastMcl = 0.0, lastHbn = 0.0;
            // No ORDER BY: the liners must come back in 0, 1, 2 order as read, which the
            // comparison at the end of the loop checks.
            for (const QSqlRecord& r : Rows("SELECT * FROM [LCTV] WHERE CAS = ? AND WMUType = ?",
                                            {c.value("CAS"), wmu})) {
                found.push_back(r.value("Liner").toInt());
                // A liner threshold against the MCL exists exactly when the constituent has an
                // MCL.
                EXPECT_EQ(Db::IsNull(r, "MCLLCTV"), Db::IsNull(c, "MCL")) << name;
                // A more demanding liner never lowers the threshold.
                if (!Db::IsNull(r, "MCLLCTV")) {
                    EXPECT_GE(Db::Number(r, "MCLLCTV"), lastMcl) << name << " WMU " << wmu;
                    EXPECT_LE(Db::Number(r, "MCLLCTV"), 1000.0) << name;
                    // Updated only for non-null values, so later liners are compared with the last
                    // present threshold.
                    lastMcl = Db::Number(r, "MCLLCTV");
                }
                if (!Db::IsNull(r, "HBNLCTV")) {
                    EXPECT_GE(Db::Number(r, "HBNLCTV"), lastHbn) << name << " WMU " << wmu;
                    lastHbn = Db::Number(r, "HBNLCTV");
                    const QString path = Db::Text(r, "HBNPath"), effect = Db::Text(r, "HBNEffect");
                    // Only these path and effect words are accepted.
                    EXPECT_TRUE(path == "Ingestion" || path == "Inhalation") << name;
                    EXPECT_TRUE(effect == "Cancer" || effect == "Non-cancer") << name;
                }
                // The flag is stored as text, 'TRUE' or 'FALSE'.
                EXPECT_TRUE(Db::Text(r, "HBN_CAP_TDP") == "TRUE" || Db::Text(r, "HBN_CAP_TDP") == "FALSE");
            }
            // Exact list equality catches a missing, repeated or out-of-order liner.
            EXPECT_EQ(found, liners) << name << " WMU " << wmu;
        }
    }
    // No LCTV row may name a CAS absent from the chemical table.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [LCTV] WHERE CAS NOT IN (SELECT CAS FROM [Chemical Data])"), 0);
}

TEST_F(ShippedDatabase, StronglySorbingConstituentsUseTheirOwnDilutionFactor)
{
    // Mobile constituents hold the lowest factor of an unlined unit; lead, which sorbs
    // strongly, must carry its own, far higher one rather than that generic factor.
    const QString daf = QStringLiteral("COALESCE(MCL_DAF, HBN_DAF)");
    for (int wmu = 0; wmu <= 3; ++wmu) {
        // The minimum runs over every unlined row of the type.
        const double lowest =
            Scalar("SELECT MIN(" + daf + ") FROM [LCTV] WHERE WMUType = ? AND Liner = 0", {wmu}).toDouble();
        const double lead =
            Scalar("SELECT " + daf + " FROM [LCTV] WHERE CAS = 7439921 AND WMUType = ? AND Liner = 0", {wmu})
                .toDouble();
        EXPECT_GT(lowest, 1.0) << "WMU " << wmu;
        // Lead's factor must be at least 100 times the lowest; with a lowest of 2, lead needs 200
        // or more.
        EXPECT_GE(lead, 100.0 * lowest) << "WMU " << wmu;
    }
}

TEST_F(ShippedDatabase, InfiltrationCoversEveryClimateCentreAndLookup)
{
    const QList<QSqlRecord> centres = Rows("SELECT * FROM [Climate]");
    // Exactly 102 centres, each with its own ID#.
    ASSERT_EQ(centres.size(), 102);
    EXPECT_EQ(Count("SELECT COUNT(DISTINCT [ID#]) FROM [Climate]"), 102);
    for (const QSqlRecord& c : centres) {
        const QString city = Db::Text(c, "City"), state = Db::Text(c, "State");
        // City names must be non-empty, have no leading or trailing spaces and fit in 25
        // characters.
        EXPECT_TRUE(!city.isEmpty() && city == city.trimmed() && city.size() <= 25) << city.toStdString();
        // State is two characters with no lowercase letters.
        EXPECT_TRUE(state.size() == 2 && state == state.toUpper()) << city.toStdString();
        EXPECT_GT(Db::Number(c, "GW_Temp"), 0.0) << city.toStdString();
        EXPECT_LT(Db::Number(c, "GW_Temp"), 30.0) << city.toStdString();
    }

    // keys are the SoilType values searched for the type; liners are the LinerType values.
    struct Lookup {
        QString wmu;
        QStringList keys, liners;
    };
    const QStringList soils = {"SANDY LOAM", "SILT LOAM", "SILTY CLAY LOAM"};
    const std::vector<Lookup> lookups = {
        {"LF", soils, {"NL", "CL"}},  // landfill rates, and the recharge of every WMU type
        {"SI", soils, {"NL"}},        // site file of an impoundment of unknown soil
        {"WP", {"LOW", "MED", "HIGH"}, {"NL", "CL"}},
        {"LAU", soils, {"NL"}}};      // looked up without a liner condition
    // Counts, per WMU type, the lookups checked below, to compare with the table's total rows.
    std::map<QString, int> rowsPerWmu;
    for (const Lookup& l : lookups)
        for (const QSqlRecord& c : centres)
            for (const QString& key : l.keys) {
                // 'NL' comes first in every liner list, so this holds the unlined rate before 'CL'
                // is compared with it.
                double noLiner = -1.0;
                for (const QString& liner : l.liners) {
                    const QList<QSqlRecord> rows = Rows(
                        "SELECT InfilRate FROM [Infil] WHERE WMUType = ? AND SoilType = ? "
                        "AND ClimateCenter = ? AND LinerType = ?", {l.wmu, key, c.value("ID#"), liner});
                    // Each WMU, soil, centre and liner combination must have exactly one rate.
                    ASSERT_EQ(rows.size(), 1) << l.wmu.toStdString() << " " << key.toStdString() << " "
                                              << Db::Text(c, "City").toStdString() << " " << liner.toStdString();
                    const double rate = Db::Number(rows.first(), "InfilRate");
                    EXPECT_GT(rate, 0.0);
                    if (liner == "NL") {
                        noLiner = rate;
                    } else {
                        // A clay liner passes no more than the cover lets in, nor more than
                        // its own conductivity under a foot of leachate allows.
                        EXPECT_LE(rate, noLiner);
                        // The cap works out to 0.031536 × 1.2192 / 0.9144 = 0.042048, plus 1e-6 of
                        // rounding tolerance.
                        EXPECT_LE(rate, 0.031536 * (0.3048 + 0.9144) / 0.9144 + 1e-6);
                    }
                    ++rowsPerWmu[l.wmu];
                }
            }
    // Matching totals mean the table holds no rows beyond the checked grid, for example 102 × 3 ×
    // 2 = 612 for LF.
    for (const Lookup& l : lookups)
        EXPECT_EQ(Count("SELECT COUNT(*) FROM [Infil] WHERE WMUType = ?", {l.wmu}), rowsPerWmu[l.wmu])
            << l.wmu.toStdString();
}

TEST_F(ShippedDatabase, DaughterProductsAndTcLevelsNameShippedConstituents)
{
    EXPECT_GE(Count("SELECT COUNT(*) FROM [DChemicals]"), 10);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [DChemicals] WHERE CAS NOT IN (SELECT CAS FROM [Chemical Data]) "
                    "OR ParentCAS NOT IN (SELECT CAS FROM [Chemical Data])"), 0);
    // No constituent may be its own daughter, and each leachate factor must be positive.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [DChemicals] WHERE CAS = ParentCAS OR NOT LeachateFactor > 0"), 0);
    // Each parent and daughter pair appears at most once.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM (SELECT 1 FROM [DChemicals] GROUP BY ParentCAS, CAS HAVING COUNT(*) > 1)"), 0);
    // Tetrachloroethylene forms trichloroethylene; vinyl chloride closes the chain.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [DChemicals] WHERE ParentCAS = 127184 AND CAS = 79016"), 1);
    // At least two parents must yield vinyl chloride (CAS 75014).
    EXPECT_GE(Count("SELECT COUNT(*) FROM [DChemicals] WHERE CAS = 75014"), 2);

    EXPECT_EQ(Count("SELECT COUNT(*) FROM [TCRule] WHERE CASNumber NOT IN (SELECT CAS FROM [Chemical Data])"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [TCRule] WHERE NOT TCLevel > 0"), 0);
    // One TC level per CAS number.
    EXPECT_EQ(Count("SELECT COUNT(DISTINCT CASNumber) FROM [TCRule]"), Count("SELECT COUNT(*) FROM [TCRule]"));
}

} // namespace
