/*
 * Tests the feasibility-screening library and its wrapper. A fixture builds site tables, installs
 * the library and resets the analysis state to a landfill. Each test then edits the tables with
 * SQL and either calls the exported "Morvane" routine directly through QLibrary or calls
 * Morvane::RunFeasibilityScreen. The routine takes every scalar by pointer and each string
 * followed by an int16_t length. It reads the database registered as "zelk" in datasources.ini and
 * returns a status: 0 when feasible, positive values for the infeasible kinds that ScreenMessage
 * explains, and negative values for fatal errors that ErrorText describes.
 */
#include "InfiltrationFixture.h"

#include "core/TextFile.h"
#include "platform/MessageBox.h"
#include "tier2_site/Morvane.h"

#include <QDir>
#include <QLibrary>
#include <gtest/gtest.h>

#include <cstdint>

namespace {

using Routine = void (*)(int16_t*, const char*, int16_t, const char*, int16_t, char*, int16_t, int16_t*);

// Calls to Call resolve the routine anew each time from the installed library file in folder_.
class FeasibilityLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        InfiltrationFixture::CreateSiteTables(folder_);
        InfiltrationFixture::InstallLibrary(folder_);
        InfiltrationFixture::ResetState("LF");
    }

    // Calls the routine as the program does; the WMU code buffer comes back in *code.
    int Call(const QString& wmu, bool verbose = false, const QString& logPath = QString(), QString* code = nullptr)
    {
        // The library is loaded for each call and unloaded afterwards, so one call's load does not
        // carry into the next.
        QLibrary library(folder_.File(Morvane::kLibraryFileName));
        EXPECT_TRUE(library.load()) << library.errorString().toStdString();
        const auto routine = reinterpret_cast<Routine>(library.resolve("Morvane"));
        EXPECT_NE(routine, nullptr);
        // 1000 matches none of the statuses the tests expect, so an unresolved routine makes the
        // comparison fail.
        if (!routine)
            return 1000;
        // -1 asks the routine for verbose logging and 0 for none; it is passed by pointer like
        // every scalar.
        int16_t flag = verbose ? -1 : 0;
        // The path goes in the local file-name encoding, with its length passed explicitly beside
        // it.
        const QByteArray log = QFile::encodeName(logPath.isEmpty() ? folder_.File("log.txt") : logPath);
        // The WMU code buffer is in and out: whatever the routine leaves in it is copied into
        // *code.
        QByteArray buffer = wmu.toLatin1();
        int16_t status = 0;
        // The data-source name "zelk" is passed with its length 4, and datasources.ini has to
        // register that name.
        routine(&flag, "zelk", 4, log.constData(), static_cast<int16_t>(log.size()), buffer.data(),
                static_cast<int16_t>(buffer.size()), &status);
        if (code)
            *code = QString::fromLatin1(buffer);
        library.unload();
        return status;
    }

    // Static, so the capture-free lambdas in RefusalsAndFailuresAreShown can call it.
    static void Sql(const char* statement) { ASSERT_TRUE(Db::Exec(QString::fromLatin1(statement))); }

    TestProgramFolder folder_;
};

struct ScreenCase {
    const char* name;
    const char* wmu;
    // Applied in order to freshly created tables, so later statements may overwrite earlier ones.
    std::vector<const char*> sql;   // changes to the fixture's site tables
    int status;
};

// A status of 1 to 4 names a kind of infeasibility, and a negative one is a fatal error; the last
// cases show that NaN, infinite, out-of-range or negative values give -18, while a word falls back
// to the default.
TEST_F(FeasibilityLibrary, StatusesOnSmallSiteTables)
{
    const char* lowAquifer = "UPDATE [Subsurface Parameters] SET Value = 0.01 WHERE ID = 16";
    const char* thinAquifer = "UPDATE [Subsurface Parameters] SET Value = 0.3 WHERE ID = 17";
    // Copying every default Value into ent_value marks the aquifer as fully user-specified; with
    // the same mound, status 2 (partly assumed) becomes 4.
    const char* userAquifer = "UPDATE [Subsurface Parameters] SET ent_value = Value";
    const ScreenCase cases[] = {
        {"landfill with table rates", "LF", {"UPDATE CalInfRate SET NoLiner = '.0254'"}, 0},
        {"rates left to the model", "LF", {"UPDATE CalInfRate SET NoLiner = 'Monte Carlo'", lowAquifer, thinAquifer}, 0},
        {"landfill base at the default water table", "LF",
         {"UPDATE LocationParameters SET ent_value = 6.1 WHERE ID = 13 AND WMU_Type = 'LF'"}, 1},
        {"waste pile base below a given water table", "WP",
         {"UPDATE [Subsurface Parameters] SET ent_value = 0.5 WHERE ID = 15"}, 1},
        {"ponded water surface at the water table", "SI",
         {"UPDATE LocationParameters SET ent_value = 10 WHERE ID = 13 AND WMU_Type = 'SI'",
          "UPDATE [Subsurface Parameters] SET ent_value = 5 WHERE ID = 15"}, 1},
        {"impoundment base below, ponded water above the water table", "SI",
         {"UPDATE LocationParameters SET ent_value = 10 WHERE ID = 13 AND WMU_Type = 'SI'",
          "UPDATE LocationParameters SET ent_value = 3.5 WHERE ID = 10 AND WMU_Type = 'SI'",
          "UPDATE [Subsurface Parameters] SET ent_value = 5 WHERE ID = 15", "UPDATE CalInfRate SET NoLiner = '.05'"}, 0},
        {"land application unit has no base", "LAU", {"UPDATE CalInfRate SET NoLiner = '.05'"}, 0},
        {"mound above ground, aquifer partly assumed", "LF",
         {"UPDATE CalInfRate SET NoLiner = '.0254'", lowAquifer, thinAquifer}, 2},
        {"mound above ground, aquifer all specified", "LF",
         {"UPDATE CalInfRate SET NoLiner = '.0254'", lowAquifer, thinAquifer, userAquifer}, 4},
        {"user infiltration above the limit", "LF",
         {"UPDATE SiteSpecific SET Value = 10", "UPDATE LocationParameters SET ent_value = 1000000 WHERE ID = 8"}, 3},
        {"user infiltration below the limit", "LF",
         {"UPDATE SiteSpecific SET Value = 0.01", "UPDATE CalInfRate SET NoLiner = '.0254'"}, 0},
        {"no area: mounding not judged", "LF",
         {"UPDATE LocationParameters SET ent_value = NULL WHERE ID = 8", "UPDATE CalInfRate SET NoLiner = '.0254'",
          lowAquifer, thinAquifer}, 0},
        {"no depth to the water table at all", "LF", {"DELETE FROM [Subsurface Parameters] WHERE ID = 15"}, -18},
        {"zero conductivity", "LF", {"UPDATE [Subsurface Parameters] SET ent_value = 0 WHERE ID = 16"}, -30},
        {"a site table missing", "LF", {"DROP TABLE CalInfRate"}, -16},
        // Values that are no finite, non-negative number stop the screen: NaN in the
        // mound height would pass every comparison.
        {"table rate nan", "LF", {"UPDATE CalInfRate SET NoLiner = 'nan'", lowAquifer, thinAquifer}, -18},
        {"table rate inf", "LF", {"UPDATE CalInfRate SET NoLiner = 'inf'"}, -18},
        {"table rate beyond range", "LF", {"UPDATE CalInfRate SET NoLiner = '1e999'"}, -18},
        {"table rate negative", "LF", {"UPDATE CalInfRate SET NoLiner = '-1'", lowAquifer, thinAquifer}, -18},
        {"user rate negative", "LF",
         {"UPDATE SiteSpecific SET Value = -1", "UPDATE LocationParameters SET ent_value = 1000000 WHERE ID = 8"}, -18},
        {"user rate nan text", "LF", {"UPDATE SiteSpecific SET Value = 'nan'"}, -18},
        {"user rate infinite", "LF", {"UPDATE SiteSpecific SET Value = 9e999"}, -18},
        {"water table depth nan", "LF", {"UPDATE [Subsurface Parameters] SET ent_value = 'nan' WHERE ID = 15"}, -18},
        {"conductivity infinite", "LF", {"UPDATE [Subsurface Parameters] SET ent_value = 9e999 WHERE ID = 16"}, -18},
        {"a word in a value falls back to the default", "LF",
         {"UPDATE [Subsurface Parameters] SET ent_value = 'unknown' WHERE ID = 15"}, 0},
        {"unknown WMU code", "XX", {}, -1},
    };
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The connection is closed before the file is deleted, and each case rebuilds the tables,
        // so no case sees another case's edits.
        Db::Close();
        QFile::remove(folder_.DatabasePath());
        InfiltrationFixture::CreateSiteTables(folder_);
        for (const char* statement : c.sql)
            Sql(statement);
        EXPECT_EQ(Call(QString::fromLatin1(c.wmu)), c.status);
    }
}

// In verbose mode the routine appends to the existing log, writes the WMU type, ends with the
// status line, and leaves the code buffer as it received it.
TEST_F(FeasibilityLibrary, LeavesTheWmuCodeAndLogsInVerboseMode)
{
    folder_.WriteFile("log.txt", "STARTING INFILTRATION LOG\r\n");
    QString code;
    EXPECT_EQ(Call("LAU", true, QString(), &code), 0);
    EXPECT_EQ(code, "LAU");
    bool ok = false;
    const QStringList log = TextFile::ReadLines(folder_.File("log.txt"), kTestFileBytes, &ok);
    ASSERT_TRUE(ok);
    ASSERT_GE(log.size(), 3);
    EXPECT_EQ(log.first(), "STARTING INFILTRATION LOG") << "appended, not replaced";
    EXPECT_TRUE(log.contains("WMU type = LAU"));
    EXPECT_EQ(log.last(), "Feasibility status = 0");

    // Without verbose mode nothing is written.
    folder_.WriteFile("log.txt", QByteArray());
    EXPECT_EQ(Call("LF"), 0);
    EXPECT_EQ(QFile(folder_.File("log.txt")).size(), 0);
}

TEST_F(FeasibilityLibrary, FatalErrorsOfItsOwn)
{
    // A log path in a folder that does not exist is fatal (-2) when logging is verbose.
    EXPECT_EQ(Call("LF", true, folder_.File("no such folder/log.txt")), -2);

    // A missing data-source file, a file without the zelk entry and an entry naming a database
    // that does not exist all give -14.
    QFile::remove(folder_.File("datasources.ini"));
    EXPECT_EQ(Call("LF"), -14) << "no data-source file";
    folder_.WriteFile("datasources.ini", "[other]\r\nDatabase=zelk.mdb\r\n");
    EXPECT_EQ(Call("LF"), -14) << "zelk not registered";
    folder_.WriteFile("datasources.ini", "[ZELK]\r\nDatabase = missing.mdb\r\n");
    EXPECT_EQ(Call("LF"), -14) << "database missing";
    // An absolute database path with bare "\n" line ends connects normally.
    folder_.WriteFile("datasources.ini", "[zelk]\nDatabase=" + QFile::encodeName(folder_.DatabasePath()) + "\n");
    EXPECT_EQ(Call("LF"), 0) << "an absolute path";
}

// Same setup, used for the tests that go through the wrapper, which shows message boxes.
class FeasibilityScreen : public FeasibilityLibrary {};

// A feasible run shows no box and keeps WMU code LF. It leaves the current directory at the
// program folder, and its log starts with an empty line and a header and ends with the status.
TEST_F(FeasibilityScreen, FeasibleScenarioPassesSilently)
{
    AppSettings::Get().verboseMode = true;
    folder_.WriteFile("log.txt", QByteArray());
    EXPECT_TRUE(Morvane::RunFeasibilityScreen());
    AppSettings::Get().verboseMode = false;
    EXPECT_TRUE(MessageBox::Testing::ShownBoxes().isEmpty());
    EXPECT_EQ(AnalysisState::Get().wmuTypeCode, "LF");
    EXPECT_EQ(QDir::current().absolutePath(), QDir(folder_.Path()).absolutePath());
    bool ok = false;
    const QStringList log = TextFile::ReadLines(folder_.File("log.txt"), kTestFileBytes, &ok);
    ASSERT_GE(log.size(), 3);
    EXPECT_EQ(log[0], "");
    EXPECT_EQ(log[1], "STARTING MORVANE LOG");
    EXPECT_EQ(log.last(), "Feasibility status = 0");
}

// The arrangements pile up in order on one folder: the infeasible edit stays for the fatal case,
// and the data-source file stays deleted for the library-missing case. Each case must end in
// exactly one box titled ZELK, answered by the queued Ok.
TEST_F(FeasibilityScreen, RefusalsAndFailuresAreShown)
{
    const struct {
        const char* name;
        std::function<void(TestProgramFolder&)> arrange;
        const char* startsWith;
    } cases[] = {
        {"infeasible", [](TestProgramFolder&) { Sql("UPDATE LocationParameters SET ent_value = 7 WHERE ID = 13"); },
         "Your inputs did not result in a feasible model scenario.\r\n\r\nThe Morvane has determined"},
        {"fatal", [](TestProgramFolder& f) { QFile::remove(f.File("datasources.ini")); },
         "The Morvane has generated a fatal error: Error: f90SQLConnect unsuccessful\r\n"},
        {"library missing", [](TestProgramFolder& f) { QFile::remove(f.File(Morvane::kLibraryFileName)); },
         "ZELK could not run the feasibility screen: the feasibility-screening library "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(folder_);
        MessageBox::Testing::Clear();
        MessageBox::Testing::QueueAnswer(MessageBox::Answer::Ok);
        EXPECT_FALSE(Morvane::RunFeasibilityScreen());
        ASSERT_EQ(MessageBox::Testing::ShownBoxes().size(), 1);
        EXPECT_EQ(MessageBox::Testing::ShownBoxes()[0].title, "ZELK");
        EXPECT_TRUE(MessageBox::Testing::ShownBoxes()[0].text.startsWith(c.startsWith))
            << MessageBox::Testing::ShownBoxes()[0].text.toStdString();
    }
}

// No log.txt is written here, unlike the feasible test, so verbose mode ends with one box about
// the diagnostic log.
TEST_F(FeasibilityScreen, MissingLogInVerboseModeFailsWithAMessage)
{
    AppSettings::Get().verboseMode = true;
    MessageBox::Testing::QueueAnswer(MessageBox::Answer::Ok);
    EXPECT_FALSE(Morvane::RunFeasibilityScreen());
    AppSettings::Get().verboseMode = false;
    ASSERT_EQ(MessageBox::Testing::ShownBoxes().size(), 1);
    EXPECT_TRUE(MessageBox::Testing::ShownBoxes()[0].text.contains("diagnostic log"));
}

// Texts are matched verbatim, including line breaks and spacing. Impoundment status 1 uses its own
// wording with two CRLFs, where a landfill gets one.
TEST(FeasibilityMessages, StatusAndErrorTexts)
{
    const QString crlf = "\r\n";
    const QString si = Morvane::ScreenMessage(1, "SI");
    EXPECT_TRUE(si.contains("ponded water in the impoundment is at or below the water table.  This is an infeasible "
                            "scenario for ZELK Tier 2." + crlf + crlf + "If appropriate"));
    const QString lf = Morvane::ScreenMessage(1, "LF");
    EXPECT_TRUE(lf.contains("intersects the water table. This is an infeasible scenario for ZELK Tier 2." + crlf +
                            "If appropriate for your site, decrease the depth of the WMU base below the ground "
                            "surface , or specify"));
    EXPECT_TRUE(Morvane::ScreenMessage(3, "LF").endsWith("inappropriate, you should consider a Tier 3 analysis for "
                                                         "this site."));
    EXPECT_TRUE(Morvane::ScreenMessage(4, "WP").contains("the depth to to the water table"));
    // Status 5 gives only the general heading, and status 0 gives an empty text.
    EXPECT_EQ(Morvane::ScreenMessage(5, "LF"), "Your inputs did not result in a feasible model scenario." + crlf + crlf);
    EXPECT_EQ(Morvane::ScreenMessage(0, "LF"), "");
    // A fatal message is the heading, ErrorText for the status, then two fixed lines, all joined
    // by CRLF.
    const QString fatal = Morvane::ScreenMessage(-30, "LF");
    EXPECT_EQ(fatal, "The Morvane has generated a fatal error: Error in MORVMOD: Division by zero" + crlf +
                         "It is unlikely you will be able to continue this Tier2 Analysis unless you supply more "
                         "Site-Specific Information." +
                         crlf +
                         "Please report this error to the point of contact identified in the about box using bug "
                         "report guidance found in the readme.pdf file");
    // For -1 the heading is followed directly by a CRLF.
    EXPECT_TRUE(Morvane::ScreenMessage(-1, "LF").startsWith("The Morvane has generated a fatal error: " + crlf));
    // Every fatal status listed here has an error text starting with "Error".
    const int known[] = {-2, -11, -12, -13, -14, -15, -16, -17, -18, -19, -20, -21, -22, -23, -25, -30, -91, -92};
    for (int status : known)
        EXPECT_TRUE(Morvane::ErrorText(status).startsWith("Error")) << status;
}

} // namespace

namespace {

// Against the built database, the shipped defaults must be feasible for every WMU type. After
// that, the landfill is screened again once ID 8 is set to 10000 and a table rate is stored, and
// it must stay feasible.
TEST(ShippedSite, TheLibraryReadsTheShippedTables)
{
    TestProgramFolder folder(TestProgramFolder::Database::Built);
    InfiltrationFixture::InstallLibrary(folder);
    for (const char* wmu : {"LF", "SI", "WP", "LAU"}) {
        InfiltrationFixture::ResetState(wmu);
        EXPECT_TRUE(Morvane::RunFeasibilityScreen()) << wmu << ": shipped defaults are feasible";
    }
    ASSERT_TRUE(Db::Exec("UPDATE LocationParameters SET ent_value = 10000 WHERE ID = 8"));
    ASSERT_TRUE(Db::Exec("UPDATE CalInfRate SET NoLiner = '.0254'"));
    InfiltrationFixture::ResetState("LF");
    EXPECT_TRUE(Morvane::RunFeasibilityScreen()) << "a landfill with its area and a table rate";
}

} // namespace
