#include "SavedFixture.h"

#include "core/Database.h"
#include "core/DurableFile.h"
#include "core/RunInputs.h"
#include "core/SavedAnalysis.h"
#include "core/TextFile.h"
#include "platform/FileDialog.h"
#include "platform/Forms.h"
#include "platform/MessageBox.h"
#include "shell/AnalysisCommands.h"
#include "support/DatabaseFingerprint.h"
#include "support/FileCallFaults.h"
#include "tier2_runs/RunList.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTimer>

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>

namespace {

using MessageBox::Answer;

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// An open that goes on asks for the tier: answered, so that a case expecting a refusal
// fails instead of waiting.
void FailIfTheOpenAsksForTheTier()
{
    QTimer::singleShot(0, [] {
        if (ChildForm* dialog = Forms::Find("frmOpen")) {
            ADD_FAILURE() << "the open went on to ask for the tier";
            dialog->findChild<QPushButton*>("btnOpen")->click();
        }
    });
}

// A page that shows a facility name not yet in the database, as a page that keeps
// its entries until Next would.
class StoringPage : public ChildForm {
public:
    StoringPage() : ChildForm(QStringLiteral("testStoringPage")) {}
    bool StoreBeforeSave() override
    {
        ++calls;
        if (!store)
            return false;
        Db::Exec(QStringLiteral("UPDATE [Facility] SET [Value] = ? WHERE [Facility_Info] = 'Facility Name'"),
                 {QStringLiteral("Shown plant")});
        return true;
    }
    bool store = true;
    int calls = 0;
};
const bool registeredStoringPage =
    Forms::Register(QStringLiteral("testStoringPage"), [] { return new StoringPage; });

class SavedAnalysisTest : public SavedFixture {
protected:
    // A surface impoundment analysis with rows in every analysis table and a snapshot.
    void FillAnalysis()
    {
        Sql("UPDATE [CalInfRate] SET [NoLiner] = '0.12', [SingleLiner] = 'Monte Carlo', [Composite Liner] = 'N/A';\n"
            "UPDATE [CalRchgRate] SET [All_Scenarios] = '0.05';\n"
            "UPDATE [Facility] SET [Value] = 'O''Brien''s pond' WHERE [Facility_Info] = 'Facility Name';\n"
            "UPDATE [LocationParameters] SET [ent_value] = 1000, [Justification] = 'survey' WHERE [ID] = 8;\n"
            "INSERT INTO [SelChems] VALUES (50000, '50-00-0', 'Formaldehyde', 2.5);\n"
            "INSERT INTO [SelChems] VALUES (71432, '71-43-2', 'Benzene', NULL);\n"
            "UPDATE [SiteSpecific] SET [Value] = 0.3, [Justification] = 'lysimeter';\n"
            "UPDATE [Subsurface Parameters] SET [ent_value] = 7.5, [Justification] = 'well log' WHERE [ID] = 15;\n"
            "INSERT INTO [Parent Results] VALUES (50000, 0, 'MCL', 0.001, 'Yes', 12.5, 0.3, 'FALSE', 'FALSE', "
            "'FALSE', 'FALSE', 0.005);\n"
            "INSERT INTO [Daughter Results] VALUES (75014, 71432, 0, 'MCL', 0.002, 'No', 3, 0.1, 'FALSE', 'FALSE', "
            "'TRUE', 0.002);\n"
            "UPDATE [Infiltration Controls] SET [Soil_Type] = 2, [Soil_Type_Text] = 'SANDY LOAM', "
            "[Climate_Center] = 5, [Climate_Center_Text] = 'Mérida', [Aquifer_Selection] = 13, "
            "[Aquifer_Description] = 'Unknown'");
        AddParent(50000, 2.5);
        AddParent(71432, QVariant(), 30.0);
        AddDaughter(75014, 71432, 0.5, 30.0);
        AnalysisState& state = AnalysisState::Get();
        state.wmuTypeIndex = 1;
        state.wmuTypeCode = "SI";
        state.surfaceWaterDistanceChoice = 2;
        state.surfaceWaterDistance = 5000.0;
        state.aquiferIndex = 12;
        state.soilType = 2;
        state.soilTypeName = "SANDY LOAM";
        state.climateCenterId = 5;
        state.climateCenterName = "Mérida";
        state.wasteConductivity = 3;
        state.infiltrationMode = 1;
        Analysis::SnapshotRunInputs();
    }

    // Saved lines 1 to 12 of a valid file for the fixture's analysis.
    static QStringList ValidHeader()
    {
        return {"ZELK Project File", " 1 ", "SI", "True", " 2 ", " 12 ", " 2 ", "SANDY LOAM", " 5 ", "Boise, ID",
                " 3 ", " 0 "};
    }

    void Save(const QString& path)
    {
        ASSERT_TRUE(Analysis::SaveAnalysis(path)) << path.toStdString();
    }

    // site.zlk saved (aquifer 12), alone in the folder under its name, then new.zlk (aquifer
    // 3) saved, which stays the open analysis.
    void SaveSiteThenNew();

    // The state a save of site.zlk killed between its two renames leaves: the new companion
    // (aquifer 3) in place beside the previous ".zlk" (aquifer 12), and as asked the new
    // ".zlk" and the previous companion under temporary names.
    void LeaveSaveKilledBetweenRenames(bool newTextLeft, bool previousCompanionLeft);

    void Open(const QString& path, int tier = 1)
    {
        ChooseTierWhenAsked(tier);
        ASSERT_TRUE(Analysis::OpenAnalysis(path)) << path.toStdString();
    }

    static void ExpectBox(int index, const char* title, const QString& text = QString())
    {
        const auto& shown = MessageBox::Testing::ShownBoxes();
        ASSERT_GT(shown.size(), index);
        EXPECT_EQ(shown.at(index).title, title);
        if (!text.isEmpty()) {
            EXPECT_EQ(shown.at(index).text, text);
        }
    }
};

TEST_F(SavedAnalysisTest, SaveThenOpenRestoresTablesFieldsAndResultLinesOnBothTiers)
{
    FillAnalysis();
    WriteSat("50000_SINL.sat", 0.001, 0.02, 0.03, 4);
    WriteSat("75014_71432_SINL.sat", 5e-5, 6e-4, 7, 8);
    Save(Path("site.zlk"));
    const QList<QList<QVariantList>> saved = AllAnalysisRows();
    const QStringList savedLines = FileLines(Path("site.zlk"));
    ASSERT_EQ(savedLines.size(), 14);

    for (int tier : {1, 2}) {
        SCOPED_TRACE(tier);
        // Another analysis in the tables and the record.
        Sql("DELETE FROM [LocChems];\n DELETE FROM [SelChems];\n DELETE FROM [Snapshot of LocChems];\n"
            "UPDATE [Facility] SET [Value] = 'other';\n INSERT INTO [Parent Results] ([CAS]) VALUES (1)");
        AnalysisState& state = AnalysisState::Get();
        state = AnalysisState{};
        state.analysisFile = AnalysisFile{};
        state.analysisFile.modified = true;
        state.surfaceWaterDistance = 77.0;

        Open(Path("site.zlk"), tier);
        EXPECT_EQ(AllAnalysisRows(), saved);
        EXPECT_EQ(state.currentTier, tier == 1 ? "Tier 1" : "Tier 2");
        EXPECT_EQ(state.wmuTypeIndex, 1);
        EXPECT_EQ(state.wmuTypeCode, "SI");
        EXPECT_EQ(state.surfaceWaterDistanceChoice, 2);
        EXPECT_EQ(state.surfaceWaterDistance, 77.0) << "a distance choice leaves the distance alone";
        EXPECT_EQ(state.aquiferIndex, 12);
        EXPECT_EQ(state.soilType, 2);
        EXPECT_EQ(state.soilTypeName, "SANDY LOAM");
        EXPECT_EQ(state.climateCenterId, 5);
        EXPECT_EQ(state.climateCenterName, "Mérida");
        EXPECT_EQ(state.wasteConductivity, 3);
        EXPECT_EQ(state.infiltrationMode, 1);
        EXPECT_EQ(state.analysisFile.path, Path("site.zlk"));
        EXPECT_FALSE(state.analysisFile.modified);
        EXPECT_FALSE(state.analysisFile.untitled);
        EXPECT_EQ(main_->windowTitle(), "ZELK - [" + Path("site.zlk") + "]");
        EXPECT_EQ(AppSettings::Get().recentFiles.first(), Path("site.zlk"));
    }

    // Opening emptied the run folder; the result lines travel on through the saved file.
    EXPECT_FALSE(QFile::exists(RunFile("50000_SINL.sat")));
    Save(Path("copy.zlk"));
    EXPECT_EQ(FileLines(Path("copy.zlk")), savedLines);
    EXPECT_EQ(AppSettings::Get().recentFiles.mid(0, 2), QStringList({Path("copy.zlk"), Path("site.zlk")}));
}

TEST_F(SavedAnalysisTest, WritesTheFieldLinesAsNumbersAndTexts)
{
    FillAnalysis();
    Save(Path("site.zlk"));
    const QByteArray bytes = Bytes(Path("site.zlk"));
    EXPECT_TRUE(bytes.startsWith("ZELK Project File\r\n 1 \r\nSI\r\nTrue\r\n 2 \r\n 12 \r\n 2 \r\nSANDY LOAM\r\n"
                                 " 5 \r\nM\xe9rida\r\n 3 \r\n 1 \r\n"))
        << bytes.left(120).toStdString();

    const struct {
        double distance;
        const char* line;
    } distances[] = {{0.5, " .5 "}, {-1.0, "-1 "}, {250.5, " 250.5 "}, {1.0 / 3.0, " .333333333333333 "},
                     {-0.25, "-.25 "}};
    for (const auto& d : distances) {
        AnalysisState::Get().surfaceWaterDistanceChoice = -1;
        AnalysisState::Get().surfaceWaterDistance = d.distance;
        Save(Path("site.zlk"));
        const QStringList lines = FileLines(Path("site.zlk"));
        EXPECT_EQ(lines.at(3), "False");
        EXPECT_EQ(lines.at(4), d.line);
    }
}

TEST_F(SavedAnalysisTest, ANewAnalysisWithoutConstituentsSavesTwelveLinesAndEighteenTables)
{
    AnalysisState::Get().wmuTypeCode = "WP";   // left over from an earlier analysis
    Save(Path("new.zlk"));
    EXPECT_EQ(FileLines(Path("new.zlk")),
              QStringList({"ZELK Project File", "-1 ", "WP", "False", "-1 ", "-1 ", " 4 ", "", " 0 ", "", " 3 ",
                           " 0 "}));
    {
        const QSqlDatabase companion = Db::OpenFile(Path("new.mdb"), "check");
        QStringList tables = companion.tables();
        tables.sort();
        QStringList expected = Analysis::AnalysisTables() + QStringList{"SaveIdentity"};
        expected.sort();
        EXPECT_EQ(tables, expected);
        EXPECT_EQ(Db::Columns(companion, "LocDChems"), Db::Columns(Db::Connection(), "LocDChems"));
        EXPECT_EQ(Db::Scalar(companion, "SELECT COUNT(*) FROM [Facility]").toInt(), 2);
    }
    Db::CloseFile("check");
    Open(Path("new.zlk"));
    EXPECT_EQ(AnalysisState::Get().wmuTypeCode, "WP");
}

TEST_F(SavedAnalysisTest, AWmuTypeChosenBeforeNextIsSavedWithItsOwnCodeAndOpensAgain)
{
    // The Tier 1 page sets only the index on a choice; the code still names the type before.
    AnalysisState::Get().wmuTypeIndex = 1;
    AnalysisState::Get().wmuTypeCode = "LF";
    Save(Path("chosen.zlk"));
    EXPECT_EQ(FileLines(Path("chosen.zlk")).at(2), "SI");
    AnalysisState::Get().wmuTypeIndex = 0;
    Open(Path("chosen.zlk"));
    EXPECT_EQ(AnalysisState::Get().wmuTypeIndex, 1);
    EXPECT_EQ(AnalysisState::Get().wmuTypeCode, "SI");
}

TEST_F(SavedAnalysisTest, OpenChecksEveryFieldLine)
{
    Save(Path("good.zlk"));
    QFile::copy(Path("good.mdb"), Path("case.mdb"));
    DropSaveIdentity(Path("case.mdb"));
    const QList<QList<QVariantList>> before = AllAnalysisRows();

    auto header = [](int line, const QString& text) {
        QStringList lines = ValidHeader();
        lines[line - 1] = text;
        return lines;
    };
    const struct {
        const char* what;
        QStringList lines;
    } refused[] = {
        {"identifier with a trailing blank", header(1, "ZELK Project File ")},
        {"identifier in other letter case", header(1, "ZELK project file")},
        {"eleven lines", ValidHeader().mid(0, 11)},
        {"WMU index out of range", header(2, " 4 ")},
        {"unknown WMU code without a WMU type", [&] { auto l = header(2, " -1 "); l[2] = "XX"; return l; }()},
        {"distance choice out of range", header(5, " 3 ")},
        {"subsurface position out of range", header(6, " 13 ")},
        {"soil type out of range", header(7, " 0 ")},
        {"soil name not in the list", header(8, "sandy loam")},
        {"climate centre beyond 16 bits", header(9, " 40000 ")},
        {"waste conductivity out of range", header(11, " 4 ")},
        {"infiltration mode out of range", header(12, " 2 ")},
        {"lower-case false reads a distance as the choice",
         [&] {
             auto l = header(4, "false");
             l[4] = " 250.5 ";
             return l;
         }()},
    };
    int boxes = 0;
    for (const auto& c : refused) {
        TextFile::WriteLines(Path("case.zlk"), c.lines);
        MessageBox::Testing::QueueAnswer(Answer::Ok);
        EXPECT_FALSE(Analysis::OpenAnalysis(Path("case.zlk"))) << c.what;
        ExpectBox(boxes++, "Unrecognized File Format", "That file does not appear to be a valid ZELK evaluation file.");
        EXPECT_EQ(AnalysisState::Get().analysisFile.path, Path("good.zlk")) << c.what;
    }
    EXPECT_EQ(AllAnalysisRows(), before);

    const struct {
        const char* what;
        QStringList lines;
        int wmuTypeIndex;
        int choice;
        double distance;
    } accepted[] = {
        {"exactly twelve lines", ValidHeader(), 1, 2, -5.0},
        {"typed distance between blanks", [&] { auto l = header(4, "False"); l[4] = "  250.5  "; return l; }(), 1, -1,
         250.5},
        {"lower-case false", [&] { auto l = header(4, "false"); l[4] = " 1 "; return l; }(), 1, 1, -5.0},
        {"no number on line 2 is a landfill", [&] { auto l = header(2, "none"); l[2] = "LF"; return l; }(), 0, 2,
         -5.0},
        {"a fraction rounds half to even", [&] { auto l = header(2, " 2.5 "); l[2] = "WP"; return l; }(), 2, 2,
         -5.0},
        // Saved between a WMU choice and the Next that sets the code: the index gives it.
        {"WMU code not matching its index", header(3, "LF"), 1, 2, -5.0},
        {"WMU code empty", header(3, ""), 1, 2, -5.0},
    };
    for (const auto& c : accepted) {
        AnalysisState::Get().surfaceWaterDistance = -5.0;
        AnalysisState::Get().surfaceWaterDistanceChoice = 0;
        const bool resultLines = c.lines != ValidHeader();
        TextFile::WriteLines(Path("case.zlk"), resultLines ? c.lines + QStringList{"", "50000_SINL.sat  1"} : c.lines);
        Open(Path("case.zlk"));
        EXPECT_EQ(AnalysisState::Get().wmuTypeIndex, c.wmuTypeIndex) << c.what;
        EXPECT_EQ(AnalysisState::Get().wmuTypeCode, QStringList({"LF", "SI", "WP", "LAU"}).at(c.wmuTypeIndex))
            << c.what;
        EXPECT_EQ(AnalysisState::Get().surfaceWaterDistanceChoice, c.choice) << c.what;
        EXPECT_EQ(AnalysisState::Get().surfaceWaterDistance, c.distance) << c.what;
    }
}

TEST_F(SavedAnalysisTest, TheCompanionReplacesOnlyTheFileNamesExtension)
{
    const struct {
        const char* path;
        const char* companion;
    } cases[] = {
        {"/work/site.zlk", "/work/site.mdb"},
        {"/work/a.b/analysis", "/work/a.b/analysis.mdb"},
        {"C:\\a.b\\analysis", "C:\\a.b\\analysis.mdb"},
        {"/work/site.v2.ZLK", "/work/site.v2.mdb"},
        {"/work/site.mdb", "/work/site.mdb.mdb"},
        {"/work/.zlk", "/work/.mdb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Analysis::CompanionPath(c.path), c.companion) << c.path;

    // Saving into a folder with a period in its name keeps the companion beside the file.
    QDir(Path("")).mkpath("a.b");
    Save(Path("a.b/analysis"));
    EXPECT_TRUE(QFileInfo(Path("a.b/analysis.mdb")).isFile());
    EXPECT_FALSE(QFile::exists(Path("a.mdb")));
}

TEST_F(SavedAnalysisTest, SaveAskedBeforeChangedInputsAndNoWritesNothing)
{
    FillAnalysis();
    Sql("UPDATE [LocChems] SET [Leachateconc] = 9 WHERE [CAS] = 50000");
    AnalysisState::Get().analysisFile.modified = true;
    const QList<QList<QVariantList>> before = AllAnalysisRows();

    MessageBox::Testing::QueueAnswer(Answer::No);
    EXPECT_FALSE(Analysis::SaveAnalysis(Path("site.zlk")));
    ExpectBox(0, "Changes Will Not Be Saved",
              "Changes to this scenario have been made since the last time KRUVASK was run.  The file may not be "
              "saved in this state.  If you continue with the save operation, all inputs will be returned to the "
              "values assigned the last time KRUVASK was initiated.\r\n\r\nDo you still want to save this file?");
    EXPECT_FALSE(QFile::exists(Path("site.zlk")));
    EXPECT_FALSE(QFile::exists(Path("site.mdb")));
    EXPECT_EQ(AllAnalysisRows(), before);
    EXPECT_TRUE(AnalysisState::Get().analysisFile.modified);
    EXPECT_EQ(AnalysisState::Get().analysisFile.path, "Untitled.zlk");
}

TEST_F(SavedAnalysisTest, EveryLoadedPageStoresWhatItShowsBeforeTheSaveAndMayStopIt)
{
    auto* page = static_cast<StoringPage*>(Forms::Load(QStringLiteral("testStoringPage")));
    ASSERT_NE(page, nullptr);
    AnalysisState::Get().analysisFile.modified = true;

    page->store = false;
    EXPECT_FALSE(Analysis::SaveAnalysis(Path("site.zlk")));
    EXPECT_EQ(page->calls, 1);
    EXPECT_FALSE(QFile::exists(Path("site.zlk")));
    EXPECT_FALSE(QFile::exists(Path("site.mdb")));
    EXPECT_TRUE(AnalysisState::Get().analysisFile.modified);

    page->store = true;
    Save(Path("site.zlk"));
    EXPECT_EQ(page->calls, 2);
    Sql("UPDATE [Facility] SET [Value] = 'other'");
    Open(Path("site.zlk"));
    EXPECT_EQ(Rows("Facility").first().at(1), "Shown plant");
}

TEST_F(SavedAnalysisTest, YesReturnsTheInputsToTheLastRun)
{
    // A site change (3): every live input goes back, no snapshot row is dropped.
    FillAnalysis();
    const QList<QVariantList> snapshotParents = Rows("Snapshot of LocChems");
    Sql("UPDATE [Subsurface Parameters] SET [ent_value] = 99, [Justification] = 'new' WHERE [ID] = 15;\n"
        "UPDATE [Infiltration Controls] SET [Soil_Type] = 3, [Soil_Type_Text] = 'SILTY CLAY LOAM';\n"
        "UPDATE [LocationParameters] SET [ent_value] = 5 WHERE [ID] = 8 AND [WMU_Type] = 'SI';\n"
        "UPDATE [SiteSpecific] SET [Value] = 0.9;\n"
        "DELETE FROM [LocChems] WHERE [CAS] = 50000");
    AddParent(108883, 4.0);
    MessageBox::Testing::QueueAnswer(Answer::Yes);
    Save(Path("site.zlk"));
    EXPECT_EQ(Db::Scalar("SELECT [ent_value] FROM [Subsurface Parameters] WHERE [ID] = 15").toDouble(), 7.5);
    EXPECT_EQ(Db::Scalar("SELECT [Justification] FROM [Subsurface Parameters] WHERE [ID] = 15").toString(),
              "well log");
    EXPECT_EQ(Rows("Infiltration Controls"),
              QList<QVariantList>{Rows("Snapshot of Infiltration Controls").first().mid(0, 8)});
    EXPECT_EQ(Db::Scalar("SELECT [ent_value] FROM [LocationParameters] WHERE [ID] = 8 AND [WMU_Type] = 'SI'")
                  .toDouble(),
              1000.0);
    EXPECT_EQ(Db::Scalar("SELECT [Value] FROM [SiteSpecific]").toDouble(), 0.3);
    EXPECT_EQ(Rows("LocChems"), snapshotParents);
    EXPECT_EQ(Rows("Snapshot of LocChems"), snapshotParents);

    // Removed and changed (5): the removed parent leaves the snapshot tables first.
    Sql("INSERT INTO [Snapshot of Parent Results] ([CAS]) VALUES (71432);\n"
        "INSERT INTO [Snapshot of Parent Results] ([CAS]) VALUES (50000);\n"
        "INSERT INTO [Snapshot of Daughter Results] ([CAS], [Parent_CAS]) VALUES (75014, 71432);\n"
        "DELETE FROM [LocChems] WHERE [CAS] = 71432;\n"
        "UPDATE [LocChems] SET [Leachateconc] = 8 WHERE [CAS] = 50000");
    AddParent(108883, 4.0);
    ASSERT_EQ(Analysis::GetRunChangeStatus(), Analysis::RemovedAndChanged);
    MessageBox::Testing::QueueAnswer(Answer::Yes);
    Save(Path("site.zlk"));
    EXPECT_EQ(Db::Rows("SELECT [CAS], [Leachateconc] FROM [LocChems]").size(), 1);
    EXPECT_EQ(Db::Scalar("SELECT [Leachateconc] FROM [LocChems] WHERE [CAS] = 50000").toDouble(), 2.5);
    EXPECT_EQ(Rows("LocDChems").size(), 0);
    EXPECT_EQ(Rows("Snapshot of LocDChems").size(), 0);
    EXPECT_EQ(Db::Scalar("SELECT COUNT(*) FROM [Snapshot of Parent Results]").toInt(), 1);
    EXPECT_EQ(Db::Scalar("SELECT COUNT(*) FROM [Snapshot of Daughter Results]").toInt(), 0);
    EXPECT_EQ(Analysis::GetRunChangeStatus(), Analysis::NothingChanged);
}

TEST_F(SavedAnalysisTest, InputsThatCannotBeReturnedToTheLastRunStopTheSaveAndStayAsTheyWere)
{
    FillAnalysis();
    Sql("UPDATE [Subsurface Parameters] SET [ent_value] = 99 WHERE [ID] = 15");
    // A row the database refuses, and one it passes over without an error: neither save
    // goes on with inputs that are not the last run's.
    const struct Case {
        const char* what;
        const char* trigger;
        const char* reason;
    } cases[] = {
        {"a constituent refused", "BEFORE INSERT ON [LocChems] BEGIN SELECT RAISE(ABORT, 'disk is full'); END",
         "LocChems: disk is full"},
        {"a daughter product passed over", "BEFORE INSERT ON [LocDChems] BEGIN SELECT RAISE(IGNORE); END",
         "LocDChems: the database did not write a row."},
        {"the site row passed over", "BEFORE INSERT ON [SiteSpecific] BEGIN SELECT RAISE(IGNORE); END",
         "SiteSpecific: the database did not write a row."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sql(QStringLiteral("CREATE TRIGGER [Refused] %1").arg(c.trigger));
        const QList<QList<QVariantList>> before = AllAnalysisRows();
        MessageBox::Testing::Clear();
        MessageBox::Testing::QueueAnswer(Answer::Yes);
        MessageBox::Testing::QueueAnswer(Answer::Ok);
        EXPECT_FALSE(Analysis::SaveAnalysis(Path("site.zlk")));
        ExpectBox(1, "Cannot Save File");
        const QString text = MessageBox::Testing::ShownBoxes().at(1).text;
        EXPECT_TRUE(text.contains("The inputs could not be returned to those of the last run in the program's "
                                  "database " + folder_->DatabasePath() + ": " + c.reason))
            << text.toStdString();
        EXPECT_EQ(AllAnalysisRows(), before) << "the inputs stay as they were";
        EXPECT_EQ(QDir(folder_->Path()).entryList({"site.*"}, QDir::Files | QDir::Hidden | QDir::System), QStringList())
            << "nothing is left behind";
        Sql("DROP TRIGGER [Refused]");
    }
}

// A save whose inputs go back to the last run ("Changes Will Not Be Saved") and that is refused
// or fails leaves the inputs as the user typed them, whatever stops it: the rights of the file,
// its companion or its folder, a folder where the companion goes, another user's companion in a
// folder where only a file's owner may replace it (all known before the question, which is then
// not asked), and after Yes a full disk while the file is written, an I/O error as it takes its
// place, a companion that cannot be written. Each says its true reason, the previous save
// stays, and nothing is left beside it.
TEST_F(SavedAnalysisTest, ARefusedOrFailedSaveLeavesTheInputsAsTyped)
{
    FillAnalysis();
    Save(Path("site.zlk"));
    const QByteArray text = Bytes(Path("site.zlk"));
    const QString denied = QString::fromLocal8Bit(std::strerror(EACCES));
    const QByteArray folder = QFile::encodeName(folder_->Path());
    const struct Case {
        const char* what;
        QString reason;
        std::function<void()> fail;
        std::function<void()> mend;
        bool known = false;         // known before anything is asked
        bool asAnotherUser = false; // root writes anything: it saves as another user instead
        bool rootOnly = false;      // only root can give a file to another user
    } cases[] = {
        // The other user may write the folder and the other file of the pair.
        {"a read-only file", "The file " + Path("site.zlk") + " may not be written: " + denied + ".",
         [&] { ::chmod(QFile::encodeName(Path("site.zlk")), 0444); ::chmod(folder, 0777); },
         [&] { ::chmod(QFile::encodeName(Path("site.zlk")), 0644); ::chmod(folder, 0700); }, true, true},
        {"a read-only companion", "The database file " + Path("site.mdb") + " may not be written: " + denied + ".",
         [&] {
             ::chmod(QFile::encodeName(Path("site.zlk")), 0666);
             ::chmod(QFile::encodeName(Path("site.mdb")), 0444);
             ::chmod(folder, 0777);
         },
         [&] {
             ::chmod(QFile::encodeName(Path("site.zlk")), 0644);
             ::chmod(QFile::encodeName(Path("site.mdb")), 0644);
             ::chmod(folder, 0700);
         },
         true, true},
        {"a read-only folder", "The folder " + folder_->Path() + " cannot be written: " + denied + ".",
         [&] { ::chmod(folder, 0555); }, [&] { ::chmod(folder, 0700); }, true, true},
        {"a folder where the companion goes", "The database file " + Path("site.mdb") + " cannot be written: it is a folder, not a file.",
         [&] { QFile::rename(Path("site.mdb"), Path("kept.mdb")); QDir().mkdir(Path("site.mdb")); },
         [&] { QDir().rmdir(Path("site.mdb")); QFile::rename(Path("kept.mdb"), Path("site.mdb")); }, true},
        // The companion may be written, but not replaced: a link to it would stay behind.
        {"another user's companion in a folder where only its owner may replace it",
         "The database file " + Path("site.mdb") + " may not be replaced: " +
             QString::fromLocal8Bit(std::strerror(EPERM)) +
             " (another user owns it, in a folder where only a file's owner may replace it).",
         [&] {
             ::chown(QFile::encodeName(Path("site.zlk")), 65534, 65534);
             ::chown(QFile::encodeName(Path("site.mdb")), 65533, 65533);
             ::chmod(QFile::encodeName(Path("site.mdb")), 0666);
             ::chmod(folder, 01777);
         },
         [&] {
             ::chown(QFile::encodeName(Path("site.zlk")), 0, 0);
             ::chown(QFile::encodeName(Path("site.mdb")), 0, 0);
             ::chmod(QFile::encodeName(Path("site.mdb")), 0644);
             ::chmod(folder, 0700);
         },
         true, true, true},
        {"a full disk as the file is written",
         "The file " + Path("site.zlk") + " cannot be written: " + QString::fromLocal8Bit(std::strerror(ENOSPC)) + ".",
         [] { DurableFile::Testing::SetWriteFault([](const QString& path) { return path.contains(".zlk.zelk-"); }); },
         [] { DurableFile::Testing::SetWriteFault({}); }},
        {"an I/O error as the file takes its place",
         "The file " + Path("site.zlk") + " cannot be replaced: " + QString::fromLocal8Bit(std::strerror(EIO)) + ".",
         [&] { DurableFile::Testing::SetRenameFault([&](const QString& to) { return to == Path("site.zlk"); }); },
         [] { DurableFile::Testing::SetRenameFault({}); }},
        {"a companion that cannot be written", "The table Daughter Results of the analysis database cannot be read.",
         [&] { Sql("ALTER TABLE [Daughter Results] RENAME TO [Daughter Results Gone]"); },
         [&] { Sql("ALTER TABLE [Daughter Results Gone] RENAME TO [Daughter Results]"); }},
    };
    // A site input typed (3), and a constituent removed with another changed (5), which also
    // takes rows out of the snapshot.
    const struct Typing {
        const char* what;
        const char* sql;
    } typings[] = {
        {"a site input", "UPDATE [Subsurface Parameters] SET [ent_value] = 99 WHERE [ID] = 15"},
        {"constituents removed and changed",
         "INSERT INTO [Snapshot of Parent Results] ([CAS]) VALUES (71432);\n"
         "INSERT INTO [Snapshot of Daughter Results] ([CAS], [Parent_CAS]) VALUES (75014, 71432);\n"
         "DELETE FROM [LocChems] WHERE [CAS] = 71432;\n"
         "UPDATE [LocChems] SET [Leachateconc] = 8 WHERE [CAS] = 50000"},
    };
    const auto inputs = [] {
        QList<QList<QVariantList>> all = AllAnalysisRows();
        all << Rows("Snapshot of Parent Results") << Rows("Snapshot of Daughter Results");
        return all;
    };
    for (const Typing& typing : typings) {
        SCOPED_TRACE(typing.what);
        ASSERT_TRUE(Analysis::LoadCompanion(Path("site.mdb")));
        Sql(typing.sql);
        AnalysisState::Get().analysisFile.modified = true;
        const QList<QList<QVariantList>> typed = inputs();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            if (c.rootOnly && ::geteuid() != 0)
                continue;
            ASSERT_GT(Analysis::GetRunChangeStatus(), Analysis::NothingChanged);
            MessageBox::Testing::Clear();
            if (!c.known)
                MessageBox::Testing::QueueAnswer(Answer::Yes);
            MessageBox::Testing::QueueAnswer(Answer::Ok);
            c.fail();
            const bool root = ::geteuid() == 0;
            ASSERT_TRUE(!c.asAnotherUser || !root || ::seteuid(65534) == 0);
            const bool saved = Analysis::SaveAnalysis(Path("site.zlk"));
            ASSERT_TRUE(!c.asAnotherUser || !root || ::seteuid(0) == 0);
            c.mend();
            EXPECT_FALSE(saved);
            const int refusal = c.known ? 0 : 1;
            if (!c.known)
                ExpectBox(0, "Changes Will Not Be Saved");
            ExpectBox(refusal, "Cannot Save File");
            EXPECT_EQ(MessageBox::Testing::ShownBoxes().size(), refusal + 1);
            const QString message = MessageBox::Testing::ShownBoxes().value(refusal).text;
            EXPECT_TRUE(message.contains("\r\n" + c.reason + "\r\n")) << message.toStdString();
            EXPECT_TRUE(message.endsWith("Any file saved there before is unchanged.")) << message.toStdString();
            EXPECT_TRUE(inputs() == typed) << "the inputs stay as typed";
            EXPECT_EQ(Bytes(Path("site.zlk")), text);
            EXPECT_EQ(QDir(folder_->Path()).entryList({"site.*"}, QDir::AllEntries | QDir::Hidden | QDir::System),
                      QStringList({"site.mdb", "site.zlk"}));
            EXPECT_TRUE(AnalysisState::Get().analysisFile.modified);
        }
    }
}

// The program's database cannot take the inputs of the last run for a full device: as they go
// back, before the files are replaced, the save is refused; as they are committed, once both
// files are in place, the file is saved with them and the user is told that the inputs here
// stay as typed, which the analysis still has to save. Either way zelk.mdb is named with the
// reason, and the inputs stay as typed.
TEST_F(SavedAnalysisTest, AProgramDatabaseThatCannotTakeTheLastRunsInputsIsNamedWithTheReason)
{
    FillAnalysis();
    Save(Path("site.zlk"));
    const QByteArray previous = Bytes(Path("site.zlk"));
    Sql("UPDATE [Subsurface Parameters] SET [ent_value] = 99 WHERE [ID] = 15");
    const QList<QList<QVariantList>> typed = AllAnalysisRows();
    const QString database = folder_->DatabasePath();
    const QString reason = "The inputs could not be returned to those of the last run in the program's database " +
                           QDir::toNativeSeparators(database) + ": ";
    const QString full = QString::fromLocal8Bit(std::strerror(ENOSPC)) + ".";

    // As they go back: the journal that keeps them as typed cannot be written.
    AnalysisState::Get().analysisFile.modified = true;
    MessageBox::Testing::QueueAnswer(Answer::Yes);
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    {
        const FileCallFaults faults(
            [&](const QString& call, const QString& file) { return call.contains("write") && file == database + "-journal"; });
        EXPECT_FALSE(Analysis::SaveAnalysis(Path("site.zlk")));
    }
    ExpectBox(1, "Cannot Save File",
              "The analysis could not be saved as (" + Path("site.zlk") + ").\r\n" + reason + "Infiltration Controls: " +
                  full + "\r\nAny file saved there before is unchanged.");
    EXPECT_EQ(AllAnalysisRows(), typed);
    EXPECT_EQ(Bytes(Path("site.zlk")), previous);
    EXPECT_TRUE(AnalysisState::Get().analysisFile.modified);

    // As they are committed, once the files hold them.
    MessageBox::Testing::Clear();
    MessageBox::Testing::QueueAnswer(Answer::Yes);
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    {
        const FileCallFaults faults(
            [&](const QString& call, const QString& file) { return call.contains("write") && file == database; });
        EXPECT_TRUE(Analysis::SaveAnalysis(Path("copy.zlk")));
    }
    ExpectBox(1, "Inputs Not Returned",
              "The analysis was saved as (" + Path("copy.zlk") + ") with the inputs of the last run.\r\n" + reason +
                  full + "\r\nThe inputs stay as typed here; they are not in the saved file.");
    EXPECT_EQ(AllAnalysisRows(), typed);
    EXPECT_EQ(Bytes(Path("copy.zlk")), previous) << "the last run's inputs, as saved before";
    EXPECT_EQ(AnalysisState::Get().analysisFile.path, Path("copy.zlk"));
    EXPECT_TRUE(AnalysisState::Get().analysisFile.modified) << "the inputs as typed are not saved";
}

// A save that returns the inputs to the last run, with each call it makes for a file failing in
// turn (a write as on a full device, any other with an I/O error), alone or with every write
// after it failing too, as on a device that stays full. The analysis database holds
// the inputs as typed unless both files are in place with those of the last run; it then holds
// those too, or the save says why not. A refused save leaves the previous pair and nothing
// beside it, one that could neither finish nor undo its renames opens as one of the two saves,
// and a failure in the program's database names zelk.mdb with the system's reason.
TEST_F(SavedAnalysisTest, AFailureAtAnyCallOfASaveLeavesTheInputsAsTypedUntilBothFilesHoldTheLastRuns)
{
    FillAnalysis();
    WriteSat("50000_SINL.sat", 1, 2, 3, 4);
    ASSERT_TRUE(QDir().mkdir(Path("work")));
    const QString target = Path("work/site.zlk");
    const QString companion = Path("work/site.mdb");
    ASSERT_TRUE(Analysis::WriteSavedAnalysis(target, AnalysisState::Get(), {}).saved);
    const QByteArray previousText = Bytes(target);
    const QByteArray previousCompanion = Bytes(companion);
    // A constituent removed and another changed: the snapshot loses rows too.
    Sql("INSERT INTO [Snapshot of Parent Results] ([CAS]) VALUES (71432);\n"
        "INSERT INTO [Snapshot of Daughter Results] ([CAS], [Parent_CAS]) VALUES (75014, 71432);\n"
        "DELETE FROM [LocChems] WHERE [CAS] = 71432;\n"
        "UPDATE [LocChems] SET [Leachateconc] = 8 WHERE [CAS] = 50000");
    const int status = Analysis::GetRunChangeStatus();
    ASSERT_EQ(status, Analysis::RemovedAndChanged);

    // The database as typed, put back before each save.
    sqlite3* const database = Db::SqliteHandle(Db::Connection());
    sqlite3* typedCopy = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &typedCopy), SQLITE_OK);
    const auto copy = [](sqlite3* to, sqlite3* from) {
        sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
        return backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE && sqlite3_backup_finish(backup) == SQLITE_OK;
    };
    ASSERT_TRUE(copy(typedCopy, database));
    const QString typed = DatabaseFingerprint(Db::Connection());
    const auto companionContent = [&] {
        QString content;
        {
            const QSqlDatabase saved = Db::OpenFile(companion, "saved_companion");
            content = DatabaseFingerprint(saved);
        }
        Db::CloseFile("saved_companion");
        return content;
    };
    const auto filesThere = [&] { return QDir(Path("work")).entryList(QDir::Files | QDir::Hidden | QDir::System); };

    // The save with no failure: what every save that goes through writes and leaves.
    int calls = 0;
    {
        const FileCallFaults counting(0);
        const Analysis::SaveResult clean = Analysis::WriteSavedAnalysis(target, AnalysisState::Get(), {}, {}, status);
        ASSERT_TRUE(clean.saved && clean.inputsKept.isEmpty()) << clean.reason.toStdString();
        calls = FileCallFaults::Calls();
    }
    const QString returned = DatabaseFingerprint(Db::Connection());
    ASSERT_NE(returned, typed);
    const QByteArray savedText = Bytes(target);
    const QString savedCompanion = companionContent();
    ASSERT_GT(calls, 20);

    const QString system = QDir::toNativeSeparators(folder_->DatabasePath());
    int refused = 0, savedWithInputsKept = 0;
    for (const auto lasting : {FileCallFaults::Lasting::No, FileCallFaults::Lasting::FullDevice})
    for (int failing = 1; failing <= calls; ++failing) {
        ASSERT_TRUE(copy(database, typedCopy));
        for (const QString& name : filesThere())
            QFile::remove(Path("work/" + name));
        folder_->WriteFile("work/site.zlk", previousText);
        folder_->WriteFile("work/site.mdb", previousCompanion);

        Analysis::SaveResult result;
        QString failedFile, failedCall;
        {
            const FileCallFaults faults(failing, lasting);
            result = Analysis::WriteSavedAnalysis(target, AnalysisState::Get(), {}, {}, status);
            failedFile = FileCallFaults::FailedFile();
            failedCall = FileCallFaults::FailedCall();
        }
        SCOPED_TRACE(QStringLiteral("%1call %2, %3 of %4: %5")
                         .arg(lasting == FileCallFaults::Lasting::No ? "" : "full from ")
                         .arg(failing)
                         .arg(failedCall, failedFile, result.saved ? result.inputsKept : result.reason)
                         .toStdString());
        const bool inputsReturned = result.saved && result.inputsKept.isEmpty();
        EXPECT_EQ(DatabaseFingerprint(Db::Connection()), inputsReturned ? returned : typed);
        if (result.saved) {
            EXPECT_EQ(Bytes(target), savedText);
            EXPECT_EQ(companionContent(), savedCompanion);
            savedWithInputsKept += result.inputsKept.isEmpty() ? 0 : 1;
        } else if (result.previousUnchanged) {
            ++refused;
            EXPECT_EQ(Bytes(target), previousText);
            EXPECT_EQ(Bytes(companion), previousCompanion);
        } else {
            Analysis::SavedFile opened = Analysis::ReadSavedFile(target);
            opened.lock.reset();
            EXPECT_EQ(opened.problem, Analysis::OpenProblem::None);
            EXPECT_TRUE(Bytes(target) == previousText || Bytes(target) == savedText);
        }
        if (result.saved || result.previousUnchanged) {
            EXPECT_EQ(filesThere(), QStringList({"site.mdb", "site.zlk"})) << "nothing is left beside the pair";
        }
        // The program's database is written only as the inputs go back: a failure there names it,
        // and a full device is told as such.
        const bool inProgramDatabase = failedFile.startsWith(folder_->DatabasePath() + "-") ||
                                       (failedFile == folder_->DatabasePath() && failedCall.contains("write"));
        if (inProgramDatabase && !inputsReturned) {
            const QString told = result.saved ? result.inputsKept : result.reason;
            EXPECT_TRUE(told.contains(system + ": ")) << told.toStdString();
            if (failedCall.contains("write")) {
                EXPECT_TRUE(told.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << told.toStdString();
            }
        }
    }
    sqlite3_close(typedCopy);
    // Both kinds of outcome were reached.
    EXPECT_GT(refused, 0);
    EXPECT_GT(savedWithInputsKept, 0);
}

TEST_F(SavedAnalysisTest, ResultLinesBelongToTheConstituentsCasDigitsAndUnderscore)
{
    FillAnalysis();
    // 50000 is a parent; 500001 and 5000 are not in the analysis.
    WriteSat("50000_SINL.sat", 1.2345e-3, 0.5, 250, 7);
    WriteSat("50000_SICL.sat", 0, 0, 0, 0);
    WriteSat("500001_SINL.sat", 9, 9, 9, 9);
    WriteSat("5000_SINL.sat", 9, 9, 9, 9);
    TextFile::WriteLines(RunFile("71432_SINL.sat"), {"damaged"});
    WriteSat("75014_71432_SINL.sat", 1, 2, 3, 4);
    // The daughter appears under two parents: its lines are written once.
    AddDaughter(75014, 50000, 0.1, 30.0);
    Save(Path("site.zlk"));

    const QString pad40 = QString(40, ' ');
    auto name = [&](const QString& n) { return (n + pad40).left(40); };
    EXPECT_EQ(FileLines(Path("site.zlk")).mid(12),
              QStringList({name("50000_SICL.sat") + "0.0000E+00   0.0000E+00   0.0000E+00   ",
                           name("50000_SINL.sat") + "1.2345E-03   2.5000E+02   5.0000E-01   ",
                           name("71432_SINL.sat") + "-9.9900E+02   -9.9900E+02   -9.9900E+02   -9.9900E+02",
                           name("75014_71432_SINL.sat") + "1.0000E+00   3.0000E+00   2.0000E+00   4.0000E+00"}));

    // Without result files the lines come from those the analysis holds, again by CAS digits and "_".
    for (const QString& file : QDir(RunFile("")).entryList({"*.sat"}, QDir::Files))
        QFile::remove(RunFile(file));
    const QStringList carried = FileLines(Path("site.zlk")).mid(12);
    AnalysisState::Get().analysisFile.savedResults +=
        QStringList{name("500001_SINL.sat") + "9.0000E+00   ", name("5000_SINL.sat") + "9.0000E+00   "};
    Save(Path("site.zlk"));
    EXPECT_EQ(FileLines(Path("site.zlk")).mid(12), carried);
}

// The result lines are those of the constituents that the companion saved with them holds: with
// the inputs returned to the last run, a constituent added since has none, and one removed since
// keeps its own and its daughter product's.
TEST_F(SavedAnalysisTest, TheResultLinesAreThoseOfTheConstituentsSavedWithThem)
{
    FillAnalysis();
    for (const char* result : {"50000_SINL.sat", "71432_SINL.sat", "75014_71432_SINL.sat", "108883_SINL.sat"})
        WriteSat(result, 1, 1, 1, 1);
    Sql("UPDATE [Subsurface Parameters] SET [ent_value] = 99 WHERE [ID] = 15;\n"
        "DELETE FROM [LocChems] WHERE [CAS] = 71432");
    AddParent(108883, 4.0);
    const auto names = [](const QStringList& lines) {
        QStringList found;
        for (const QString& line : lines)
            found << line.left(40).trimmed();
        return found;
    };
    ASSERT_TRUE(Analysis::WriteSavedAnalysis(Path("typed.zlk"), AnalysisState::Get(), {}).saved);
    EXPECT_EQ(names(FileLines(Path("typed.zlk")).mid(12)),
              QStringList({"50000_SINL.sat", "108883_SINL.sat", "75014_71432_SINL.sat"}));

    const Analysis::SaveResult returned = Analysis::WriteSavedAnalysis(Path("site.zlk"), AnalysisState::Get(), {}, {},
                                                                       Analysis::GetRunChangeStatus());
    ASSERT_TRUE(returned.saved) << returned.reason.toStdString();
    const QStringList lastRun = {"50000_SINL.sat", "71432_SINL.sat", "75014_71432_SINL.sat"};
    EXPECT_EQ(names(FileLines(Path("site.zlk")).mid(12)), lastRun);
    EXPECT_EQ(names(returned.resultLines), lastRun);
}

TEST_F(SavedAnalysisTest, SaveAsCarriesTheOpenFilesLinesNotTheTargets)
{
    FillAnalysis();
    WriteSat("50000_SINL.sat", 1, 1, 1, 1);
    Save(Path("site.zlk"));
    QFile::remove(RunFile("50000_SINL.sat"));
    TextFile::WriteLines(Path("target.zlk"), ValidHeader() + QStringList{"50000_SINL.sat   7.0000E+00"});
    Save(Path("target.zlk"));
    EXPECT_EQ(FileLines(Path("target.zlk")).mid(12), FileLines(Path("site.zlk")).mid(12));
    EXPECT_EQ(AnalysisState::Get().analysisFile.path, Path("target.zlk"));
}

// A save carries the results of the analysis opened or last saved, held since then: what
// became of its file afterwards (too large to read, gone) takes none of them away.
TEST_F(SavedAnalysisTest, ASaveCarriesTheHeldResultsWhateverBecameOfTheOpenFile)
{
    FillAnalysis();
    WriteSat("50000_SINL.sat", 1, 1, 1, 1);
    Save(Path("site.zlk"));
    QFile::remove(RunFile("50000_SINL.sat"));
    const QStringList results = FileLines(Path("site.zlk")).mid(12);
    ASSERT_EQ(results.size(), 1);

    {
        QFile file(Path("site.zlk"));
        ASSERT_TRUE(file.open(QIODevice::Append));
        ASSERT_EQ(file.write(QByteArray(1024 * 1024, '\n')), 1024 * 1024);
    }
    Save(Path("copy.zlk"));
    EXPECT_EQ(FileLines(Path("copy.zlk")).mid(12), results);
    ASSERT_TRUE(QFile::remove(Path("copy.zlk")));
    Save(Path("again.zlk"));
    EXPECT_EQ(FileLines(Path("again.zlk")).mid(12), results);
}

// Another program saves the open analysis's file (its own inputs and results): this
// program's results stay its own, and a save over that file asks first. Cancel replaces
// nothing, Save As saves under the name chosen, Save Over writes this analysis whole.
TEST_F(SavedAnalysisTest, ASaveOverAnotherProgramsLaterSaveAsksFirstAndKeepsItsOwnResults)
{
    FillAnalysis();
    WriteSat("50000_SINL.sat", 1, 1, 1, 1);
    Save(Path("site.zlk"));
    Open(Path("site.zlk"));
    const QStringList ours = FileLines(Path("site.zlk"));
    ASSERT_EQ(ours.size(), 13);
    const auto facilityName = [](const QString& companion) {
        const QString name =
            Db::Scalar(Db::OpenFile(companion, "check"), "SELECT [Value] FROM [Facility] WHERE [Facility_Info] = 'Facility Name'")
                .toString();
        Db::CloseFile("check");
        return name;
    };

    // The other program's save, under the lock as any save: its own facility, centre and results.
    Sql("UPDATE [Facility] SET [Value] = 'Other plant' WHERE [Facility_Info] = 'Facility Name'");
    AnalysisState other = AnalysisState::Get();
    other.climateCenterName = "Other centre";
    const QString theirResult = Analysis::FormatSavedResultLine("50000_SINL.sat", {7, 7, 7});
    ASSERT_TRUE(Analysis::WriteSavedAnalysis(Path("site.zlk"), other, {theirResult}).saved);
    Sql("UPDATE [Facility] SET [Value] = 'O''Brien''s pond' WHERE [Facility_Info] = 'Facility Name'");
    const QByteArray theirText = Bytes(Path("site.zlk"));
    const QByteArray theirCompanion = Bytes(Path("site.mdb"));
    ASSERT_EQ(FileLines(Path("site.zlk")).mid(12), QStringList{theirResult});

    EXPECT_EQ(RunList::ResultSources::For(AnalysisState::Get()).savedLines, ours.mid(12));

    const QString question = "site.zlk was changed by another program since you opened or last saved it.\r\n\r\n"
                             "If you save over it, the changes made by the other program will be lost. You can save "
                             "this analysis over it, save it under another name, or cancel the save.";
    AnalysisState::Get().analysisFile.modified = true;
    MessageBox::Testing::QueueAnswer(Answer::Cancel);
    EXPECT_FALSE(Analysis::SaveAnalysis(Path("site.zlk")));
    ExpectBox(0, "File Changed", question);
    ASSERT_EQ(MessageBox::Testing::ShownBoxes().size(), 1);
    const MessageBox::ButtonTexts texts = MessageBox::Testing::ShownBoxes().at(0).texts;
    EXPECT_EQ(QStringList({texts.yes, texts.no, texts.cancel}), QStringList({"&Save Over", "Save &As...", "Cancel"}));
    EXPECT_EQ(Bytes(Path("site.zlk")), theirText);
    EXPECT_EQ(Bytes(Path("site.mdb")), theirCompanion);
    EXPECT_TRUE(AnalysisState::Get().analysisFile.modified);

    MessageBox::Testing::QueueAnswer(Answer::No);
    FileDialog::Testing::QueueFileName(Path("mine.zlk"));
    EXPECT_TRUE(Analysis::SaveAnalysis(Path("site.zlk")));
    ExpectBox(1, "File Changed", question);
    EXPECT_EQ(FileLines(Path("mine.zlk")), ours);
    EXPECT_EQ(Bytes(Path("site.zlk")), theirText);
    EXPECT_EQ(AnalysisState::Get().analysisFile.path, Path("mine.zlk"));

    // Back on site.zlk through Save As, which replaces the file the user chose as it is.
    Save(Path("site.zlk"));
    EXPECT_EQ(MessageBox::Testing::ShownBoxes().size(), 2) << "a save as onto another file asks nothing more";
    ASSERT_TRUE(Analysis::WriteSavedAnalysis(Path("site.zlk"), other, {theirResult}).saved);
    MessageBox::Testing::QueueAnswer(Answer::Yes);
    EXPECT_TRUE(Analysis::SaveAnalysis(Path("site.zlk")));
    ExpectBox(2, "File Changed", question);
    EXPECT_EQ(FileLines(Path("site.zlk")), ours);
    EXPECT_EQ(facilityName(Path("site.mdb")), "O'Brien's pond");
    EXPECT_EQ(RunList::ResultSources::For(AnalysisState::Get()).savedLines, ours.mid(12));
    // This program's own save is replaced unasked.
    Save(Path("site.zlk"));
    EXPECT_EQ(MessageBox::Testing::ShownBoxes().size(), 3);
}

// Two saves of the same bytes are two saves all the same: the companion of the other may
// differ, also where the file system's clock gives both ".zlk"s one time (it steps by 2 s on some).
TEST_F(SavedAnalysisTest, AnotherProgramsSaveOfTheSameBytesIsAskedAboutToo)
{
    FillAnalysis();
    for (const bool oneTime : {false, true}) {
        SCOPED_TRACE(oneTime ? "one time" : "two times");
        const QString path = Path(oneTime ? "same.zlk" : "site.zlk");
        MessageBox::Testing::Clear();
        Sql("UPDATE [Facility] SET [Value] = 'Our plant' WHERE [Facility_Info] = 'Facility Name'");
        Save(path);
        const QByteArray ours = Bytes(path);
        const QDateTime written = QFileInfo(path).lastModified();
        Sql("UPDATE [Facility] SET [Value] = 'Other plant' WHERE [Facility_Info] = 'Facility Name'");
        ASSERT_TRUE(Analysis::WriteSavedAnalysis(path, AnalysisState::Get(), {}).saved);
        ASSERT_EQ(Bytes(path), ours);
        if (oneTime) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(written, QFileDevice::FileModificationTime));
        }
        const QByteArray theirCompanion = Bytes(Analysis::CompanionPath(path));
        MessageBox::Testing::QueueAnswer(Answer::Cancel);
        EXPECT_FALSE(Analysis::SaveAnalysis(path));
        ExpectBox(0, "File Changed");
        EXPECT_EQ(Bytes(Analysis::CompanionPath(path)), theirCompanion);
    }
}

TEST_F(SavedAnalysisTest, AnOldCompanionIsReplacedNotMerged)
{
    {
        folder_->WriteFile("site.mdb", QByteArray());
        const QSqlDatabase old = Db::OpenFile(Path("site.mdb"), "old");
        Db::Exec(old, "CREATE TABLE [Stale] ([x] INTEGER)");
        Db::Exec(old, "CREATE TABLE [Facility] ([Facility_Info] TEXT, [Value] TEXT)");
        Db::Exec(old, "INSERT INTO [Facility] VALUES ('stale', 'row')");
    }
    Db::CloseFile("old");
    Save(Path("site.zlk"));
    {
        const QSqlDatabase companion = Db::OpenFile(Path("site.mdb"), "check");
        EXPECT_FALSE(companion.tables().contains("Stale"));
        EXPECT_EQ(Db::Scalar(companion, "SELECT COUNT(*) FROM [Facility]").toInt(), 2);
    }
    Db::CloseFile("check");
}

TEST_F(SavedAnalysisTest, AFailedSaveLeavesThePreviousSaveIntact)
{
    FillAnalysis();
    WriteSat("50000_SINL.sat", 1, 1, 1, 1);
    Save(Path("site.zlk"));
    const QByteArray oldText = Bytes(Path("site.zlk"));
    const QByteArray oldCompanion = Bytes(Path("site.mdb"));
    const QStringList folderBefore = QDir(Path("")).entryList(QDir::Files);
    AnalysisState::Get().analysisFile.modified = true;
    AnalysisState::Get().climateCenterName = "Changed";

    // Half-way through the companion: a table of the analysis database has gone.
    Sql("ALTER TABLE [Daughter Results] RENAME TO [Daughter Results Gone]");
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    EXPECT_FALSE(Analysis::SaveAnalysis(Path("site.zlk")));
    ExpectBox(0, "Cannot Save File");
    EXPECT_EQ(Bytes(Path("site.zlk")), oldText);
    EXPECT_EQ(Bytes(Path("site.mdb")), oldCompanion);
    EXPECT_EQ(QDir(Path("")).entryList(QDir::Files), folderBefore) << "no temporary file is left";
    EXPECT_TRUE(AnalysisState::Get().analysisFile.modified);
    Sql("ALTER TABLE [Daughter Results Gone] RENAME TO [Daughter Results]");

    // The companion cannot be put in place: the text file is not replaced either.
    QDir(Path("")).mkpath("blocked.mdb/inside");
    TextFile::WriteLines(Path("blocked.zlk"), {"previous"});
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    EXPECT_FALSE(Analysis::SaveAnalysis(Path("blocked.zlk")));
    ExpectBox(1, "Cannot Save File");
    EXPECT_EQ(FileLines(Path("blocked.zlk")), QStringList{"previous"});
    EXPECT_EQ(AnalysisState::Get().analysisFile.path, Path("site.zlk"));

    // Never over the program's own database.
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    EXPECT_FALSE(Analysis::SaveAnalysis(Path("zelk.zlk")));
    ExpectBox(2, "Cannot Save File");
    EXPECT_FALSE(QFile::exists(Path("zelk.zlk")));
    EXPECT_EQ(Db::Scalar("SELECT COUNT(*) FROM [LocChems]").toInt(), 2);
}

TEST_F(SavedAnalysisTest, OpeningClearsTheRunFolderUnlessVerbose)
{
    Save(Path("site.zlk"));
    for (bool verbose : {true, false}) {
        AppSettings::Get().verboseMode = verbose;
        for (const char* name : {"LFSITE.DAT", "50000_LFNL.in", "x.out", "50000_LFNL1.sat", "KRUVASK_V2.EXE"})
            TextFile::WriteLines(RunFile(name), {"x"});
        Open(Path("site.zlk"));
        QStringList left = QDir(RunFile("")).entryList(QDir::Files);
        EXPECT_EQ(left.size(), verbose ? 5 : 1) << verbose;
        EXPECT_TRUE(left.contains("KRUVASK_V2.EXE"));
    }
}

TEST_F(SavedAnalysisTest, SaveAsAsksForTheFileName)
{
    FileDialog::Testing::QueueFileName(QString());
    EXPECT_FALSE(Analysis::SaveAnalysisAs());
    EXPECT_TRUE(QDir(Path("")).entryList({"*.zlk"}, QDir::Files).isEmpty());

    FileDialog::Testing::QueueFileName(Path("chosen.zlk"));
    EXPECT_TRUE(Analysis::SaveAnalysisAs());
    EXPECT_TRUE(QFile::exists(Path("chosen.mdb")));
    EXPECT_EQ(FileDialog::Testing::ShownDialogs().last().filter, "ZLK Files (*.zlk)|*.zlk|All files(*.*)|*.*");
}

TEST_F(SavedAnalysisTest, SavedResultLinesReadBack)
{
    const QString line = Analysis::FormatSavedResultLine("71432_LFNL1.sat", {-999, 1.5e-3, -999, -999});
    EXPECT_EQ(line, QString("71432_LFNL1.sat").leftJustified(40) +
                        "-9.9900E+02   1.5000E-03   -9.9900E+02   -9.9900E+02");
    EXPECT_EQ(Analysis::SavedResultValues(line), QList<double>({-999, 1.5e-3, -999, -999}));
    const QString three = Analysis::FormatSavedResultLine("71432_LFNL1.sat", {1, 2, 3});
    EXPECT_EQ(Analysis::SavedResultValues(three), QList<double>({1, 2, 3}));
    EXPECT_EQ(Analysis::SavedResultValues(three.trimmed()), QList<double>({1, 2, 3}));
    EXPECT_FALSE(Analysis::SavedResultValues(QString("71432_LFNL1.sat").leftJustified(40) + "1.0000E+00   2.0000E+00   "))
        << "a line cut after two values";
}

} // namespace

// ---------------------------------------------------------------------------------------
// A save that survives a kill, write errors, and companions checked before loading

namespace {

void CompanionSql(const QString& companion, const QStringList& statements)
{
    {
        const QSqlDatabase db = Db::OpenFile(companion, "edit_companion");
        for (const QString& sql : statements)
            ASSERT_TRUE(Db::Exec(db, sql)) << sql.toStdString();
    }
    Db::CloseFile("edit_companion");
}

// Leaves beside a companion what a program writing it leaves when it ends: a rollback
// journal of changes not finished, or a write-ahead log with frames not yet in the file.
// SQLite would put either into the companion when it next opens it.
void LeaveUnfinishedChanges(const QString& companion, bool wal)
{
    const QString journal = companion + (wal ? "-wal" : "-journal");
    const QString copy = companion + ".copy";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(companion).constData(), &db), SQLITE_OK);
    const auto exec = [db](const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
    const bool changing = wal ? exec("PRAGMA journal_mode = WAL") && exec("PRAGMA wal_autocheckpoint = 0") &&
                                    exec("DELETE FROM [LocChems]")
                              : exec("PRAGMA cache_size = 1") && exec("BEGIN") && exec("DELETE FROM [LocChems]") &&
                                    exec("UPDATE [Facility] SET [Value] = 'Unfinished'");
    // Copies taken while the changes are under way, without the writer's locks.
    const bool copied = QFile::copy(companion, copy) && QFile::copy(journal, copy + (wal ? "-wal" : "-journal"));
    if (!wal)
        exec("ROLLBACK");
    sqlite3_close(db);
    ASSERT_TRUE(changing && copied);
    QFile::remove(companion);
    ASSERT_TRUE(QFile::rename(copy, companion) && QFile::rename(copy + (wal ? "-wal" : "-journal"), journal));
}

QStringList FolderEntries(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

// The bytes of every file of a folder whose name starts so, by name.
QHash<QString, QByteArray> FilesBytes(const QString& folder, const QString& start)
{
    QHash<QString, QByteArray> files;
    for (const QString& name : FolderEntries(folder).filter(QRegularExpression("^" + QRegularExpression::escape(start))))
        files.insert(name, Bytes(folder + "/" + name));
    return files;
}

void SavedAnalysisTest::SaveSiteThenNew()
{
    for (const QString& name : FolderEntries(folder_->Path()))
        if (name.startsWith("site.") || name.startsWith("new."))
            QFile::remove(Path(name));
    AnalysisState::Get().aquiferIndex = 12;
    Save(Path("site.zlk"));
    AnalysisState::Get().aquiferIndex = 3;
    Save(Path("new.zlk"));
}

void SavedAnalysisTest::LeaveSaveKilledBetweenRenames(bool newTextLeft, bool previousCompanionLeft)
{
    SaveSiteThenNew();
    if (previousCompanionLeft)
        QFile::copy(Path("site.mdb"), Path("site.mdb.zelk-old-a1B2c3"));
    if (newTextLeft)
        QFile::copy(Path("new.zlk"), Path("site.zlk.zelk-new-d4E5f6"));
    QFile::remove(Path("site.mdb"));
    QFile::copy(Path("new.mdb"), Path("site.mdb"));
}

} // namespace

TEST_F(SavedAnalysisTest, ACompanionSavedWithAnotherFileIsRefusedNamingIt)
{
    FillAnalysis();
    Save(Path("site.zlk"));
    AnalysisState::Get().aquiferIndex = 3;
    Save(Path("other.zlk"));
    QFile::remove(Path("site.mdb"));
    QFile::copy(Path("other.mdb"), Path("site.mdb"));
    Sql("UPDATE [Facility] SET [Value] = 'Open before' WHERE [Facility_Info] = 'Facility Name'");
    const QList<QList<QVariantList>> before = AllAnalysisRows();

    MessageBox::Testing::QueueAnswer(Answer::Ok);
    EXPECT_FALSE(Analysis::OpenAnalysis(Path("site.zlk")));
    ExpectBox(0, "Cannot Open File",
              "The Access database file (" + Path("site.mdb") + ") was not saved together with the file (" +
                  Path("site.zlk") + "), so the analysis cannot be opened from them.");
    EXPECT_EQ(AllAnalysisRows(), before);
    EXPECT_EQ(AnalysisState::Get().analysisFile.path, Path("other.zlk"));

    // A companion from before the save identity goes with its file as it always did.
    DropSaveIdentity(Path("site.mdb"));
    Open(Path("site.zlk"));
    EXPECT_EQ(AnalysisState::Get().aquiferIndex, 12);
}

// The state a kill between the two renames leaves: the new companion in place beside
// the previous ".zlk", the new ".zlk" and the previous companion under temporary names.
TEST_F(SavedAnalysisTest, OpenFinishesOrUndoesASaveKilledBetweenItsRenames)
{
    FillAnalysis();
    const struct {
        const char* what;
        bool newTextLeft;
        bool previousCompanionLeft;
        int expectedAquifer;   // -1: refused
    } cases[] = {
        {"the new pair is completed", true, true, 3},
        {"the previous pair comes back", false, true, 12},
        {"nothing to recover from", false, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MessageBox::Testing::Clear();
        LeaveSaveKilledBetweenRenames(c.newTextLeft, c.previousCompanionLeft);
        const QByteArray previousText = Bytes(Path("site.zlk"));

        if (c.expectedAquifer < 0) {
            MessageBox::Testing::QueueAnswer(Answer::Ok);
            EXPECT_FALSE(Analysis::OpenAnalysis(Path("site.zlk")));
            ExpectBox(0, "Cannot Open File");
            EXPECT_EQ(Bytes(Path("site.zlk")), previousText);
            continue;
        }
        Open(Path("site.zlk"));
        EXPECT_EQ(AnalysisState::Get().aquiferIndex, c.expectedAquifer);
        EXPECT_EQ(FolderEntries(folder_->Path()).filter("site."), QStringList({"site.mdb", "site.zlk"}))
            << "the temporary files are gone";
    }
}

// The same kill, with a file whose identity the recovery needs held by another program:
// nothing moves until it can be read, and then the open recovers as it would have.
TEST_F(SavedAnalysisTest, ARecoveryThatCannotReadLeavesEveryFileUntilItCan)
{
    FillAnalysis();
    // Another program's lock is not waited for long.
    ASSERT_TRUE(Db::Exec("PRAGMA busy_timeout = 100"));
    const struct {
        const char* what;
        const char* held;
        bool newTextLeft;
        int expectedAquifer;
    } cases[] = {
        {"the new companion, which the new pair needs", "site.mdb", true, 3},
        {"the previous companion, which would come back", "site.mdb.zelk-old-a1B2c3", false, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MessageBox::Testing::Clear();
        LeaveSaveKilledBetweenRenames(c.newTextLeft, true);
        const QStringList killed = FolderEntries(folder_->Path()).filter("site.");
        Sql("UPDATE [Facility] SET [Value] = 'Open before' WHERE [Facility_Info] = 'Facility Name'");
        const QList<QList<QVariantList>> before = AllAnalysisRows();

        {
            const QSqlDatabase holder = Db::OpenFile(Path(c.held), "holder");
            ASSERT_TRUE(Db::Exec(holder, "BEGIN EXCLUSIVE"));
            MessageBox::Testing::QueueAnswer(Answer::Ok);
            EXPECT_FALSE(Analysis::OpenAnalysis(Path("site.zlk")));
            ExpectBox(0, "Cannot Open File",
                      "The analysis (" + Path("site.zlk") + ") cannot be read now.\r\n" +
                          QDir::toNativeSeparators(Path(c.held)) +
                          ": another program is using it.\r\nIts files are left as they are; open it again once "
                          "they can be read.");
            EXPECT_EQ(FolderEntries(folder_->Path()).filter("site."), killed);
            EXPECT_EQ(AllAnalysisRows(), before);
            Db::Exec(holder, "ROLLBACK");
        }
        Db::CloseFile("holder");

        Open(Path("site.zlk"));
        EXPECT_EQ(AnalysisState::Get().aquiferIndex, c.expectedAquifer);
        EXPECT_EQ(FolderEntries(folder_->Path()).filter("site."), QStringList({"site.mdb", "site.zlk"}));
    }
}

// What the open says of a companion that cannot be read follows from why: missing, held by
// another program for now, or damaged for good. None of them changes a file, the leftovers
// of a killed save beside it included, or the analysis that was open before.
TEST_F(SavedAnalysisTest, AMissingHeldOrDamagedCompanionLeavesEveryFileAndTheOpenAnalysisAsTheyWere)
{
    FillAnalysis();
    // Another program's lock is not waited for long.
    ASSERT_TRUE(Db::Exec("PRAGMA busy_timeout = 100"));
    enum class Damage {
        Missing,
        Held,
        ProgramDatabaseHeld,
        ProgramDatabaseRead,
        NotADatabase,
        Malformed,
        LastTableDropped,
        RootPageShared,
        Folder,
        Fifo,
        HotJournal,
        WriteAheadLog,
        ExtraView,
        OtherTextEncoding,
        DamagedDefinition
    };
    const QString companion = Path("site.mdb");
    const QString previous = Path("site.mdb.zelk-old-a1B2c3");
    const auto refused = [](const QString& file, const char* reason) {
        return "Unable to open the Access database file (" + file + "): " + reason;
    };
    const struct {
        const char* what;
        Damage damage;
        bool killedSave;   // beside what a save killed between its renames left
        bool newTextLeft;  // of that save: its ".zlk" is left beside the previous one
        QString damaged;   // the file damaged
        QString text;
    } cases[] = {
        {"missing", Damage::Missing, false, false, companion,
         "Unable to locate and open the Access database file (" + companion + ")."},
        {"held", Damage::Held, false, false, companion,
         "The analysis (" + Path("site.zlk") + ") cannot be read now.\r\n" + QDir::toNativeSeparators(companion) +
             ": another program is using it.\r\nIts files are left as they are; open it again once they can be "
             "read."},
        {"the program's own database held", Damage::ProgramDatabaseHeld, false, false, companion,
         "The analysis (" + Path("site.zlk") + ") cannot be read now.\r\n" +
             QDir::toNativeSeparators(folder_->DatabasePath()) +
             ": another program is using it.\r\nIts files are left as they are; open it again once they can be "
             "read."},
        // A reader of the program's database keeps the open from committing the rows it copied.
        {"the program's own database read by another program", Damage::ProgramDatabaseRead, false, false, companion,
         "The analysis (" + Path("site.zlk") + ") cannot be read now.\r\n" +
             QDir::toNativeSeparators(folder_->DatabasePath()) +
             ": another program is using it.\r\nIts files are left as they are; open it again once they can be "
             "read."},
        {"a folder at its path", Damage::Folder, false, false, companion, refused(companion, "it is a folder, not a file.")},
        {"a fifo at its path", Damage::Fifo, false, false, companion, refused(companion, "it is a fifo, not a file.")},
        {"a rollback journal beside it", Damage::HotJournal, false, false, companion,
         refused(companion, "the journal site.mdb-journal of changes not finished lies beside it; reading it would "
                            "change it.")},
        {"a write-ahead log beside it", Damage::WriteAheadLog, false, false, companion,
         refused(companion, "the journal site.mdb-wal of changes not finished lies beside it; reading it would "
                            "change it.")},
        {"a view no save writes", Damage::ExtraView, false, false, companion,
         refused(companion, "its view Extra is not part of a saved analysis.")},
        {"not a database", Damage::NotADatabase, false, false, companion,
         refused(companion, "it is not a database file (it holds something else, or is encrypted).")},
        {"not a database, after a killed save", Damage::NotADatabase, true, true, companion,
         refused(companion, "it is not a database file (it holds something else, or is encrypted).")},
        {"a malformed previous companion, after a killed save", Damage::Malformed, true, false, previous,
         refused(previous, "its pages are damaged: it is not a whole database.")},
        {"in another text encoding", Damage::OtherTextEncoding, false, false, companion,
         refused(companion, "it is a database in the text encoding UTF-16le, and the program reads only databases in "
                            "UTF-8, as its saves write them.")},
        {"a table's definition damaged", Damage::DamagedDefinition, false, false, companion,
         refused(companion, "the definition of its table LocDChems is damaged (the database reports: unrecognized "
                            "token: \"'unended)\").")},
        {"its last table missing", Damage::LastTableDropped, false, false, companion,
         refused(companion, "its table Snapshot of LocDChems is missing.")},
        // One byte of its schema changed: LocChems would read as the rows of Snapshot of LocChems.
        {"a table's root page that is another table's", Damage::RootPageShared, false, false, companion,
         refused(companion, "its pages are damaged: it is not a whole database (the database's check reports: 2nd "
                            "reference to page %1).")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int sharedPage = 0;
        MessageBox::Testing::Clear();
        if (c.killedSave)
            LeaveSaveKilledBetweenRenames(c.newTextLeft, true);
        else
            SaveSiteThenNew();
        switch (c.damage) {
        case Damage::Missing:
            QFile::remove(c.damaged);
            break;
        case Damage::Held:
        case Damage::ProgramDatabaseHeld:
        case Damage::ProgramDatabaseRead:
            break;
        case Damage::Folder:
            QFile::remove(c.damaged);
            ASSERT_TRUE(QDir().mkdir(c.damaged));
            break;
        case Damage::Fifo:
            QFile::remove(c.damaged);
            ASSERT_EQ(mkfifo(QFile::encodeName(c.damaged).constData(), 0600), 0);
            break;
        case Damage::HotJournal:
        case Damage::WriteAheadLog:
            LeaveUnfinishedChanges(c.damaged, c.damage == Damage::WriteAheadLog);
            break;
        case Damage::ExtraView:
            CompanionSql(c.damaged, {"CREATE VIEW [Extra] AS SELECT 1"});
            break;
        case Damage::OtherTextEncoding: {
            // A database whose encoding is fixed before its first table.
            QFile::remove(c.damaged);
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(QFile::encodeName(c.damaged).constData(), &db), SQLITE_OK);
            const int made = sqlite3_exec(db, "PRAGMA encoding = 'UTF-16le'; CREATE TABLE [CalInfRate] ([NoLiner] TEXT)",
                                          nullptr, nullptr, nullptr);
            sqlite3_close(db);
            ASSERT_EQ(made, SQLITE_OK);
            break;
        }
        case Damage::DamagedDefinition:
            CompanionSql(c.damaged, {"PRAGMA writable_schema = ON",
                                     "UPDATE sqlite_master SET [sql] = 'CREATE TABLE [LocDChems] ([CAS] ''unended)' "
                                     "WHERE [name] = 'LocDChems'"});
            break;
        case Damage::NotADatabase:
            QFile::remove(c.damaged);
            folder_->WriteFile(QFileInfo(c.damaged).fileName(), QByteArray(4096, 'x'));
            break;
        case Damage::Malformed: {
            // The first page's kind of b-tree page, which no page has.
            QFile file(c.damaged);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.seek(100) && file.write("\xff", 1) == 1);
            break;
        }
        case Damage::LastTableDropped:
            CompanionSql(c.damaged, {"DELETE FROM [LocChems]", "DROP TABLE [Snapshot of LocDChems]"});
            break;
        case Damage::RootPageShared: {
            int from = 0;
            {
                const QSqlDatabase db = Db::OpenFile(c.damaged, "root_pages");
                const QString root = "SELECT [rootpage] FROM sqlite_master WHERE [name] = ?";
                from = Db::Scalar(db, root, {"LocChems"}).toInt();
                sharedPage = Db::Scalar(db, root, {"Snapshot of LocChems"}).toInt();
            }
            Db::CloseFile("root_pages");
            // The table's entry on the first page: its type, name, table name, then its root page in one byte.
            QByteArray bytes = Bytes(c.damaged);
            const QByteArray entry = QByteArray("tableLocChemsLocChems") + char(from);
            ASSERT_EQ(bytes.count(entry), 1);
            ASSERT_LT(sharedPage, 128);
            bytes[bytes.indexOf(entry) + entry.size() - 1] = char(sharedPage);
            QFile file(c.damaged);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
            break;
        }
        }
        if (HasFatalFailure())
            return;
        Sql("UPDATE [Facility] SET [Value] = 'Open before' WHERE [Facility_Info] = 'Facility Name'");
        const QList<QList<QVariantList>> before = AllAnalysisRows();
        QHash<QString, QByteArray> files;
        for (const QString& name : FolderEntries(folder_->Path()).filter("site."))
            files.insert(name, Bytes(Path(name)));

        {
            QSqlDatabase holder;
            if (c.damage == Damage::Held) {
                holder = Db::OpenFile(companion, "holder");
                ASSERT_TRUE(Db::Exec(holder, "BEGIN EXCLUSIVE"));
            } else if (c.damage == Damage::ProgramDatabaseHeld) {
                holder = Db::OpenFile(folder_->DatabasePath(), "holder");
                ASSERT_TRUE(Db::Exec(holder, "BEGIN IMMEDIATE"));
            } else if (c.damage == Damage::ProgramDatabaseRead) {
                holder = Db::OpenFile(folder_->DatabasePath(), "holder");
                ASSERT_TRUE(Db::Exec(holder, "BEGIN") && Db::Exec(holder, "SELECT count(*) FROM [Facility]"));
            }
            MessageBox::Testing::QueueAnswer(Answer::Ok);
            FailIfTheOpenAsksForTheTier();
            EXPECT_FALSE(Analysis::OpenAnalysis(Path("site.zlk")));
            QCoreApplication::processEvents();
            ExpectBox(0, "Cannot Open File", sharedPage ? c.text.arg(sharedPage) : c.text);
        }
        if (c.damage == Damage::Held || c.damage == Damage::ProgramDatabaseHeld || c.damage == Damage::ProgramDatabaseRead)
            Db::CloseFile("holder");
        QHash<QString, QByteArray> after;
        for (const QString& name : FolderEntries(folder_->Path()).filter("site."))
            after.insert(name, Bytes(Path(name)));
        EXPECT_EQ(after.keys(), files.keys());
        EXPECT_TRUE(after == files);
        EXPECT_EQ(AllAnalysisRows(), before);
        EXPECT_EQ(AnalysisState::Get().analysisFile.path, Path("new.zlk"));
        EXPECT_EQ(AnalysisState::Get().aquiferIndex, 3);
        // The next case saves there anew, where a save writes nothing in place of what is not a file.
        if (c.damage == Damage::Folder)
            QDir(c.damaged).removeRecursively();
        if (c.damage == Damage::Fifo)
            QFile::remove(c.damaged);
        QFile::remove(c.damaged + "-journal");
        QFile::remove(c.damaged + "-wal");
        QFile::remove(c.damaged + "-shm");
    }
}

// SQLite parses a companion's whole schema in the attach, where nothing stops it: a schema
// of more entries, or more text, than any save writes is refused for good before it is
// parsed, at once and whatever its size, and no byte changes.
TEST_F(SavedAnalysisTest, ACompanionWhoseSchemaIsBeyondItsBoundIsRefusedBeforeItIsParsed)
{
    FillAnalysis();
    QStringList values;
    for (int i = 0; i < 60000; ++i)
        values << QString::number(1000000 + i);
    QStringList largeIndexes, manyIndexes;
    // Each condition is about 480 KB, as long as a partial index's of 60,000 CAS numbers.
    for (int i = 0; i < 3; ++i)
        largeIndexes << QString("CREATE INDEX [Partial%1] ON [SelChems] ([CASNumber]) WHERE [CASNumber] NOT IN (%2)")
                            .arg(i)
                            .arg(values.join(','));
    for (int i = 0; i < 1000; ++i)
        manyIndexes << QString("CREATE INDEX [Index%1] ON [SelChems] ([CASNumber])").arg(i);
    const struct {
        const char* what;
        QStringList sql;
        const char* reason;
    } cases[] = {
        {"partial indexes of over a MiB in all", largeIndexes,
         "its schema holds more than 1,048,576 bytes of statements, more than any file of the program."},
        {"more than 1,000 entries", manyIndexes, "its schema holds more than 1,000 entries, more than any file of the program."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SaveSiteThenNew();
        CompanionSql(Path("site.mdb"), c.sql);
        if (HasFatalFailure())
            return;
        const QByteArray companion = Bytes(Path("site.mdb"));
        const QList<QList<QVariantList>> before = AllAnalysisRows();
        QElapsedTimer timer;
        timer.start();
        Analysis::SavedFile file = Analysis::ReadSavedFile(Path("site.zlk"));
        if (file.problem == Analysis::OpenProblem::None)
            Analysis::LoadCompanion(file);
        // Far within the open's bound of 10 s; the check only tells an end from a long parse.
        EXPECT_LT(timer.elapsed(), 2000);
        EXPECT_EQ(file.problem, Analysis::OpenProblem::CompanionUnreadable);
        EXPECT_EQ(file.unreadable, Path("site.mdb"));
        EXPECT_EQ(file.reason, c.reason);
        EXPECT_EQ(Bytes(Path("site.mdb")), companion);
        EXPECT_EQ(AllAnalysisRows(), before);
    }
}

// A ".zlk" that the open rests on and that is larger than a saved file may be is refused
// with that reason, and no file moves: neither the file opened nor the new ".zlk" that a
// save killed between its renames left beside it is read.
TEST_F(SavedAnalysisTest, ASavedFileLargerThanItsBoundIsRefusedWithItsReasonAndChangesNothing)
{
    FillAnalysis();
    const struct {
        const char* what;
        bool killedSave;
        const char* oversized;
    } cases[] = {
        {"the file opened", false, "site.zlk"},
        {"the new file of a killed save", true, "site.zlk.zelk-new-d4E5f6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MessageBox::Testing::Clear();
        if (c.killedSave) {
            LeaveSaveKilledBetweenRenames(true, true);
        } else {
            SaveSiteThenNew();
            // It would go with the file however long: only the size refuses it.
            DropSaveIdentity(Path("site.mdb"));
        }
        {
            QFile file(Path(c.oversized));
            ASSERT_TRUE(file.open(QIODevice::Append));
            ASSERT_EQ(file.write(QByteArray(1024 * 1024, '\n')), 1024 * 1024);
        }
        const QStringList files = FolderEntries(folder_->Path()).filter("site.");
        const QByteArray oversized = Bytes(Path(c.oversized));
        const QList<QList<QVariantList>> before = AllAnalysisRows();

        MessageBox::Testing::QueueAnswer(Answer::Ok);
        EXPECT_FALSE(Analysis::OpenAnalysis(Path("site.zlk")));
        ExpectBox(0, "Cannot Open File",
                  "Unable to open the file (" + Path(c.oversized) + "): it is larger than 1 MiB.");
        EXPECT_EQ(FolderEntries(folder_->Path()).filter("site."), files);
        EXPECT_EQ(Bytes(Path(c.oversized)), oversized);
        EXPECT_EQ(AllAnalysisRows(), before);
        EXPECT_EQ(AnalysisState::Get().analysisFile.path, Path("new.zlk"));
    }
}

// A save never writes a ".zlk" that an open would refuse as too large.
TEST_F(SavedAnalysisTest, ASaveWhoseFileWouldBeLargerThanAnOpenReadsIsRefusedBeforeAnyFileChanges)
{
    FillAnalysis();
    Save(Path("site.zlk"));
    const QByteArray text = Bytes(Path("site.zlk"));
    const QByteArray companion = Bytes(Path("site.mdb"));
    // Results carried over for one constituent: 14,000 lines of 81 bytes.
    const QStringList carried(14000, Analysis::FormatSavedResultLine("50000_SINL.sat", {1e-3, 2e-3, 3e-3}));
    const Analysis::SaveResult result = Analysis::WriteSavedAnalysis(Path("site.zlk"), AnalysisState::Get(), carried);
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(result.reason, "Its result lines would make the file larger than 1 MiB, more than an open reads.");
    EXPECT_TRUE(result.previousUnchanged);
    EXPECT_EQ(Bytes(Path("site.zlk")), text);
    EXPECT_EQ(Bytes(Path("site.mdb")), companion);
    EXPECT_EQ(FolderEntries(folder_->Path()).filter("site."), QStringList({"site.mdb", "site.zlk"}));

    // Fewer lines make a file that opens with all of them.
    const QStringList fewer = carried.mid(0, 12500);
    ASSERT_TRUE(Analysis::WriteSavedAnalysis(Path("site.zlk"), AnalysisState::Get(), fewer).saved);
    EXPECT_EQ(Analysis::ReadSavedFile(Path("site.zlk")).problem, Analysis::OpenProblem::None);
    EXPECT_EQ(Analysis::ReadSavedResultLines(Path("site.zlk")), fewer);
}

TEST_F(SavedAnalysisTest, AFailedWriteShowsCannotSaveAndKeepsThePreviousPair)
{
    FillAnalysis();
    Save(Path("site.zlk"));
    const QByteArray text = Bytes(Path("site.zlk"));
    const QByteArray companion = Bytes(Path("site.mdb"));
    AnalysisState::Get().aquiferIndex = 3;
    AnalysisState::Get().analysisFile.modified = true;

    DurableFile::Testing::SetWriteFault([](const QString& path) { return path.contains(".zlk.zelk-"); });
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    EXPECT_FALSE(Analysis::SaveAnalysis(Path("site.zlk")));
    DurableFile::Testing::SetWriteFault({});
    ExpectBox(0, "Cannot Save File");
    EXPECT_TRUE(MessageBox::Testing::ShownBoxes().at(0).text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))));
    EXPECT_EQ(Bytes(Path("site.zlk")), text);
    EXPECT_EQ(Bytes(Path("site.mdb")), companion);
    EXPECT_TRUE(AnalysisState::Get().analysisFile.modified);
    EXPECT_EQ(FolderEntries(folder_->Path()).filter("site."), QStringList({"site.mdb", "site.zlk"}));
}

// A companion larger than the process may write fails with the system's reason, not only
// SQLite's "disk I/O error", and the previous pair stays.
TEST_F(SavedAnalysisTest, ACompanionBeyondTheFileSizeLimitSaysSo)
{
    FillAnalysis();
    Save(Path("site.zlk"));
    const QByteArray companion = Bytes(Path("site.mdb"));
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto signal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = before;
    limited.rlim_cur = 16 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    EXPECT_FALSE(Analysis::SaveAnalysis(Path("site.zlk")));
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, signal);
    ExpectBox(0, "Cannot Save File");
    EXPECT_TRUE(MessageBox::Testing::ShownBoxes().at(0).text.contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
        << MessageBox::Testing::ShownBoxes().at(0).text.toStdString();
    EXPECT_EQ(Bytes(Path("site.mdb")), companion);
}

// Neither the new ".zlk" nor the previous companion can be put in place: the message does
// not claim the previous save unchanged, and the next open completes the new one.
TEST_F(SavedAnalysisTest, ASaveThatCanNeitherFinishNorUndoItsRenamesSaysTheNextOpenCompletesIt)
{
    FillAnalysis();
    Save(Path("site.zlk"));
    AnalysisState::Get().aquiferIndex = 3;
    int companionRenames = 0;
    DurableFile::Testing::SetRenameFault([&](const QString& to) {
        return to == Path("site.zlk") || (to == Path("site.mdb") && ++companionRenames > 1);
    });
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    EXPECT_FALSE(Analysis::SaveAnalysis(Path("site.zlk")));
    DurableFile::Testing::SetRenameFault({});
    ExpectBox(0, "Cannot Save File",
              "The analysis could not be saved as (" + Path("site.zlk") + ").\r\nThe file " + Path("site.zlk") +
                  " cannot be replaced: " + QString::fromLocal8Bit(std::strerror(EIO)) +
                  ".\r\nThe files that complete this save or the one before it are kept beside "
                  "it; the next open or save of the file puts them in place.");

    AnalysisState::Get().aquiferIndex = 12;
    Open(Path("site.zlk"));
    EXPECT_EQ(AnalysisState::Get().aquiferIndex, 3);
    EXPECT_EQ(FolderEntries(folder_->Path()).filter("site."), QStringList({"site.mdb", "site.zlk"}));
}

TEST_F(SavedAnalysisTest, TemporaryFilesOfKilledSavesAreRemovedAtTheNextSaveOrOpen)
{
    FillAnalysis();
    Save(Path("site.zlk"));
    const QStringList stale = {"site.zlk.zelk-new-Ab12Cd", "site.mdb.zelk-new-Ef34Gh", "site.mdb.zelk-old-Ij56Kl",
                               "site.mdb.zelk-old-Ij56Kl-journal"};
    // Only names of the form a save gives its temporaries are the program's own.
    const QStringList others = {"site.zlk.bak", "site.zlk.zelk-", "other.zlk.zelk-new-Mn78Op",
                                "site.zlk.zelk-copy.zlk", "site.mdb.zelk-notes.txt", "site.mdb.zelk-new-Ab12Cd.txt",
                                "site.mdb.zelk-old-Ab12-wal"};
    for (const bool byOpen : {false, true}) {
        SCOPED_TRACE(byOpen ? "open" : "save");
        for (const QString& name : stale + others)
            folder_->WriteFile(name, "left over");
        if (byOpen)
            Open(Path("site.zlk"));
        else
            Save(Path("site.zlk"));
        QStringList expected = others + QStringList{"site.mdb", "site.zlk"};
        expected.sort();
        EXPECT_EQ(FolderEntries(folder_->Path()).filter(QRegularExpression("^(site|other)\\.")), expected);
    }
}

TEST_F(SavedAnalysisTest, ACompanionLoadsOnlyFromPlainTablesWithItsColumnsAndNumbersThatFitThem)
{
    FillAnalysis();
    Save(Path("site.zlk"));
    QFile::copy(Path("site.mdb"), Path("pristine.mdb"));
    const QList<QVariantList> siteSpecific = Rows("SiteSpecific");
    const QList<QList<QVariantList>> before = AllAnalysisRows();

    // A companion that is there but cannot be loaded is refused with the reason.
    const struct {
        const char* what;
        QStringList sql;
        const char* reason;
    } refused[] = {
        {"a column missing", {"ALTER TABLE [SiteSpecific] DROP COLUMN [Justification]"},
         "the columns of its table SiteSpecific are not those of the program's."},
        {"a column renamed", {"ALTER TABLE [SiteSpecific] RENAME COLUMN [Value] TO [Rate]"},
         "the columns of its table SiteSpecific are not those of the program's."},
        {"a column too many", {"ALTER TABLE [Facility] ADD COLUMN [Extra] TEXT"},
         "the columns of its table Facility are not those of the program's."},
        {"a table missing", {"DROP TABLE [Snapshot of LocDChems]"}, "its table Snapshot of LocDChems is missing."},
        {"nan in a number column", {"UPDATE [SiteSpecific] SET [Value] = 'nan'"},
         "the column Value of its table SiteSpecific holds the text \"nan\" where a finite number belongs."},
        {"inf in a number column", {"UPDATE [Subsurface Parameters] SET [ent_value] = 'inf' WHERE [ID] = 15"},
         "the column ent_value of its table Subsurface Parameters holds the text \"inf\" where a finite number "
         "belongs."},
        {"an infinite real", {"UPDATE [SiteSpecific] SET [Value] = 9e999"},
         "the column Value of its table SiteSpecific holds a value that is not a finite number."},
        {"letters in an integer column", {"UPDATE [SelChems] SET [CASNumber] = 'fifty' WHERE [CASNumber] = 50000"},
         "the column CASNumber of its table SelChems holds the text \"fifty\" where a whole number belongs."},
        {"a fraction of a CAS number", {"UPDATE [SelChems] SET [CASNumber] = 71432.7 WHERE [CASNumber] = 71432"},
         "the column CASNumber of its table SelChems holds a value that is not a whole number."},
        {"a liner of 2.5", {"UPDATE [Parent Results] SET [Liner] = 2.5"},
         "the column Liner of its table Parent Results holds a value that is not a whole number."},
        {"a liner beyond the whole numbers", {"UPDATE [Daughter Results] SET [Liner] = 1E+300"},
         "the column Liner of its table Daughter Results holds a value that is not a whole number."},
        {"a fraction kept as a text",
         {"CREATE TABLE [Texts] ([CASNumber] TEXT, [CAS_Str] TEXT, [ChemicalName] TEXT, [Leachateconc] TEXT)",
          "INSERT INTO [Texts] SELECT * FROM [SelChems] ORDER BY rowid",
          "UPDATE [Texts] SET [CASNumber] = '71432.7' WHERE [CASNumber] = '71432'", "DROP TABLE [SelChems]",
          "ALTER TABLE [Texts] RENAME TO [SelChems]"},
         "the column CASNumber of its table SelChems holds a value that is not a whole number."},
        // Counting this view's rows would never end.
        {"an endless view",
         {"DROP TABLE [SelChems]",
          "CREATE VIEW [SelChems] AS WITH RECURSIVE [n]([x]) AS (SELECT 1 UNION ALL SELECT [x] + 1 FROM [n]) "
          "SELECT [x] AS [CASNumber], '' AS [CAS_Str], '' AS [ChemicalName], 0.0 AS [Leachateconc] FROM [n]"},
         "its SelChems is a view, not a table."},
        {"a trigger", {"CREATE TRIGGER [Noted] AFTER INSERT ON [Parent Results] BEGIN SELECT 1; END"},
         "its table Parent Results has a trigger."},
        // Its column list is the program's, but SQLite would copy three values into two columns.
        {"a generated column", {"ALTER TABLE [Facility] ADD COLUMN [Computed] AS (1)"},
         "its table Facility has the generated column Computed, which no save writes."},
        {"a virtual table",
         {"DROP TABLE [CalRchgRate]", "CREATE VIRTUAL TABLE [CalRchgRate] USING fts5([All_Scenarios])"},
         "its table CalRchgRate_data is not part of a saved analysis."},
        {"more rows than a companion may hold",
         {"WITH RECURSIVE [n]([x]) AS (SELECT 1 UNION ALL SELECT [x] + 1 FROM [n] LIMIT 100000) "
          "INSERT INTO [SelChems] SELECT [x], '', '', NULL FROM [n]"},
         "it holds more than 100,000 rows."},
    };
    int boxes = 0;
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        QFile::remove(Path("site.mdb"));
        QFile::copy(Path("pristine.mdb"), Path("site.mdb"));
        CompanionSql(Path("site.mdb"), c.sql);
        if (HasFatalFailure())
            return;
        MessageBox::Testing::QueueAnswer(Answer::Ok);
        EXPECT_FALSE(Analysis::OpenAnalysis(Path("site.zlk")));
        ExpectBox(boxes++, "Cannot Open File",
                  "Unable to open the Access database file (" + Path("site.mdb") + "): " + c.reason);
        EXPECT_EQ(AllAnalysisRows(), before);
    }

    // The same columns in another order load into their own columns.
    QFile::remove(Path("site.mdb"));
    QFile::copy(Path("pristine.mdb"), Path("site.mdb"));
    CompanionSql(Path("site.mdb"),
                 {"CREATE TABLE [Reordered] ([ParameterID] INTEGER, [Justification] TEXT, [Value] REAL, "
                  "[Default] REAL, [Caption] TEXT)",
                  "INSERT INTO [Reordered] SELECT [ParameterID], [Justification], [Value], [Default], [Caption] "
                  "FROM [SiteSpecific]",
                  "DROP TABLE [SiteSpecific]", "ALTER TABLE [Reordered] RENAME TO [SiteSpecific]"});
    Sql("DELETE FROM [SiteSpecific]");
    Open(Path("site.zlk"));
    EXPECT_EQ(Rows("SiteSpecific"), siteSpecific);

    // Numbers kept as texts (in columns the companion declares as text) are still numbers:
    // they load as numbers, in the companion's order.
    QFile::remove(Path("site.mdb"));
    QFile::copy(Path("pristine.mdb"), Path("site.mdb"));
    CompanionSql(Path("site.mdb"),
                 {"CREATE TABLE [Texts] ([CASNumber] TEXT, [CAS_Str] TEXT, [ChemicalName] TEXT, [Leachateconc] TEXT)",
                  "INSERT INTO [Texts] SELECT * FROM [SelChems] ORDER BY rowid", "DROP TABLE [SelChems]",
                  "ALTER TABLE [Texts] RENAME TO [SelChems]"});
    const QList<QVariantList> selected = Rows("SelChems");
    Sql("DELETE FROM [SelChems]");
    Open(Path("site.zlk"));
    EXPECT_EQ(Rows("SelChems"), selected);
    EXPECT_EQ(Db::Scalar("SELECT typeof([Leachateconc]) FROM [SelChems] WHERE [CASNumber] = 50000").toString(),
              "real");

    // Also where only the last row keeps one as a text: every row loads once.
    QFile::remove(Path("site.mdb"));
    QFile::copy(Path("pristine.mdb"), Path("site.mdb"));
    CompanionSql(Path("site.mdb"),
                 {"CREATE TABLE [Mixed] ([CASNumber] INTEGER, [CAS_Str] TEXT, [ChemicalName] TEXT, [Leachateconc])",
                  "INSERT INTO [Mixed] SELECT * FROM [SelChems] ORDER BY rowid", "DROP TABLE [SelChems]",
                  "ALTER TABLE [Mixed] RENAME TO [SelChems]",
                  "UPDATE [SelChems] SET [Leachateconc] = '2.5' WHERE rowid = (SELECT max(rowid) FROM [SelChems])"});
    QList<QVariantList> lastAsText = selected;
    ASSERT_GE(lastAsText.size(), 2);
    lastAsText.last()[3] = 2.5;
    Sql("DELETE FROM [SelChems]");
    Open(Path("site.zlk"));
    EXPECT_EQ(Rows("SelChems"), lastAsText);

    // So are whole numbers kept as reals, in a whole-number column.
    QFile::remove(Path("site.mdb"));
    QFile::copy(Path("pristine.mdb"), Path("site.mdb"));
    CompanionSql(Path("site.mdb"),
                 {"CREATE TABLE [Reals] ([CASNumber] REAL, [CAS_Str] TEXT, [ChemicalName] TEXT, [Leachateconc] REAL)",
                  "INSERT INTO [Reals] SELECT * FROM [SelChems] ORDER BY rowid", "DROP TABLE [SelChems]",
                  "ALTER TABLE [Reals] RENAME TO [SelChems]"});
    Sql("DELETE FROM [SelChems]");
    Open(Path("site.zlk"));
    EXPECT_EQ(Rows("SelChems"), selected);
    EXPECT_EQ(Db::Scalar("SELECT typeof([CASNumber]) FROM [SelChems] WHERE [CASNumber] = 50000").toString(),
              "integer");
}

// A number kept as a text in the companion is stored as SQLite reads it into the analysis
// table's column: a number where SQLite reads one, and otherwise the open refuses the
// companion naming the text, since SQLite would compare that text as above every number.
TEST_F(SavedAnalysisTest, ACompanionNumberKeptAsATextIsStoredAsANumberOrRefused)
{
    FillAnalysis();
    Save(Path("site.zlk"));
    // The companion's SelChems declares every column as text, so that it keeps the texts as written.
    CompanionSql(Path("site.mdb"),
                 {"CREATE TABLE [Texts] ([CASNumber] TEXT, [CAS_Str] TEXT, [ChemicalName] TEXT, [Leachateconc] TEXT)",
                  "INSERT INTO [Texts] SELECT * FROM [SelChems] ORDER BY rowid", "DROP TABLE [SelChems]",
                  "ALTER TABLE [Texts] RENAME TO [SelChems]"});
    if (HasFatalFailure())
        return;
    QFile::copy(Path("site.mdb"), Path("pristine.mdb"));
    const QString refused = "Unable to open the Access database file (" + Path("site.mdb") + "): the column %1 of its "
                                                                                             "table SelChems holds ";
    const struct {
        const char* what;
        const char* column;   // Leachateconc holds any finite number, CASNumber whole numbers
        QString text;
        const char* storedType;   // after the open; none when it refuses
        QVariant stored;
        QString reason;
    } cases[] = {
        {"a plain text", "Leachateconc", "2.5", "real", 2.5, {}},
        {"between blanks", "Leachateconc", " 2.5 ", "real", 2.5, {}},
        {"between a tab and a line end", "Leachateconc", "\t2.5\r\n", "real", 2.5, {}},
        {"with its sign and an exponent", "Leachateconc", "+25e-1", "real", 2.5, {}},
        {"a whole number between blanks", "CASNumber", " 50000 ", "integer", 50000, {}},
        {"a whole number with an exponent", "CASNumber", "5e4", "integer", 50000, {}},
        {"a whole number with a fraction of zero", "CASNumber", "50000.0", "integer", 50000, {}},
        {"followed by a no-break space", "Leachateconc", QString("2.5") + QChar(0x00A0), nullptr, {},
         "the text \"2.5<U+00A0>\" where a finite number belongs."},
        {"after an ideographic space", "Leachateconc", QChar(0x3000) + QString("2.5"), nullptr, {},
         "the text \"<U+3000>2.5\" where a finite number belongs."},
        {"followed by a narrow no-break space", "Leachateconc", QString("2.5") + QChar(0x202F), nullptr, {},
         "the text \"2.5<U+202F>\" where a finite number belongs."},
        {"a whole number followed by a no-break space", "CASNumber", QString("50000") + QChar(0x00A0), nullptr, {},
         "the text \"50000<U+00A0>\" where a whole number belongs."},
        {"a decimal comma", "Leachateconc", "2,5", nullptr, {}, "the text \"2,5\" where a finite number belongs."},
        {"beyond the doubles", "Leachateconc", "1e999", nullptr, {}, "a value that is not a finite number."},
        {"a fraction in a whole-number column", "CASNumber", " 50000.5 ", nullptr, {},
         "a value that is not a whole number."},
    };
    int boxes = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(Path("site.mdb"));
        QFile::copy(Path("pristine.mdb"), Path("site.mdb"));
        {
            const QSqlDatabase db = Db::OpenFile(Path("site.mdb"), "edit_companion");
            ASSERT_TRUE(Db::Exec(db, QString("UPDATE [SelChems] SET [%1] = ? WHERE [CAS_Str] = '50-00-0'").arg(c.column),
                                 {c.text}));
            ASSERT_EQ(Db::Scalar(db, QString("SELECT typeof([%1]) FROM [SelChems] WHERE [CAS_Str] = '50-00-0'")
                                         .arg(c.column))
                          .toString(),
                      "text");
        }
        Db::CloseFile("edit_companion");
        if (c.storedType) {
            Open(Path("site.zlk"));
            QSqlQuery stored =
                Db::Run(QString("SELECT typeof([%1]), [%1] FROM [SelChems] WHERE [CAS_Str] = '50-00-0'").arg(c.column));
            ASSERT_TRUE(stored.next());
            EXPECT_EQ(stored.value(0).toString(), c.storedType);
            EXPECT_EQ(stored.value(1), c.stored);
        } else {
            const QList<QList<QVariantList>> before = AllAnalysisRows();
            MessageBox::Testing::QueueAnswer(Answer::Ok);
            FailIfTheOpenAsksForTheTier();
            EXPECT_FALSE(Analysis::OpenAnalysis(Path("site.zlk")));
            QCoreApplication::processEvents();
            ExpectBox(boxes++, "Cannot Open File", refused.arg(c.column) + c.reason);
            EXPECT_EQ(AllAnalysisRows(), before);
        }
    }
}

// A save killed right after it made its temporaries leaves them beside a complete pair;
// once the ".zlk" changes, a leftover that is not a whole database is not the previous
// companion: the open refuses the pair as it would without it, and no byte changes.
TEST_F(SavedAnalysisTest, ALeftoverThatIsNotAWholeDatabaseReplacesNothing)
{
    FillAnalysis();
    const struct {
        const char* what;
        QByteArray (*bytes)(const QByteArray& companion);
    } cases[] = {
        {"empty", [](const QByteArray&) { return QByteArray(); }},
        {"not a database", [](const QByteArray&) { return QByteArray(4096, 'x'); }},
        {"a cut copy", [](const QByteArray& companion) { return companion.left(companion.size() / 2); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MessageBox::Testing::Clear();
        SaveSiteThenNew();
        folder_->WriteFile("site.mdb.zelk-old-a1B2c3", c.bytes(Bytes(Path("site.mdb"))));
        folder_->WriteFile("site.zlk.zelk-new-d4E5f6", "");
        folder_->WriteFile("site.mdb.zelk-new-Ef34Gh", "");
        QStringList lines = FileLines(Path("site.zlk"));
        lines[5] = " 11 ";
        folder_->WriteFile("site.zlk", TextFile::Encode(lines));
        const QHash<QString, QByteArray> files = FilesBytes(folder_->Path(), "site.");

        MessageBox::Testing::QueueAnswer(Answer::Ok);
        EXPECT_FALSE(Analysis::OpenAnalysis(Path("site.zlk")));
        ExpectBox(0, "Cannot Open File",
                  "The Access database file (" + Path("site.mdb") + ") was not saved together with the file (" +
                      Path("site.zlk") + "), so the analysis cannot be opened from them.");
        EXPECT_TRUE(FilesBytes(folder_->Path(), "site.") == files);
        EXPECT_EQ(AnalysisState::Get().analysisFile.path, Path("new.zlk"));
    }
}

// A fifo left under a leftover's name is not opened (that would wait for a writer for ever):
// it replaces nothing and the open ends.
TEST_F(SavedAnalysisTest, AFifoUnderALeftoversNameReplacesNothing)
{
    FillAnalysis();
    SaveSiteThenNew();
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("site.mdb.zelk-old-a1B2c3")).constData(), 0600), 0);
    QStringList lines = FileLines(Path("site.zlk"));
    lines[5] = " 11 ";
    folder_->WriteFile("site.zlk", TextFile::Encode(lines));
    const QByteArray text = Bytes(Path("site.zlk"));
    const QByteArray companion = Bytes(Path("site.mdb"));

    MessageBox::Testing::QueueAnswer(Answer::Ok);
    EXPECT_FALSE(Analysis::OpenAnalysis(Path("site.zlk")));
    ExpectBox(0, "Cannot Open File",
              "The Access database file (" + Path("site.mdb") + ") was not saved together with the file (" +
                  Path("site.zlk") + "), so the analysis cannot be opened from them.");
    EXPECT_EQ(Bytes(Path("site.zlk")), text);
    EXPECT_EQ(Bytes(Path("site.mdb")), companion);
    EXPECT_TRUE(QFileInfo(Path("site.mdb.zelk-old-a1B2c3")).exists());
}

// Nothing that a save left is deleted until a complete pair stands without it: not the
// only companion of a first save killed between its renames whose ".zlk" is then damaged,
// nor the companion that a first save beside it took away and could not put back.
TEST_F(SavedAnalysisTest, ALeftoverStaysUntilACompletePairStandsWithoutIt)
{
    FillAnalysis();
    Save(Path("site.zlk"));
    const QByteArray text = Bytes(Path("site.zlk"));
    const QByteArray companion = Bytes(Path("site.mdb"));
    QFile::remove(Path("site.mdb"));
    folder_->WriteFile("site.mdb.zelk-new-Ef34Gh", companion);
    for (const QByteArray& damaged : {QByteArray(700, 'x'), text.left(40), QByteArray()}) {
        SCOPED_TRACE(damaged.left(10).toStdString());
        folder_->WriteFile("site.zlk", damaged);
        const QHash<QString, QByteArray> files = FilesBytes(folder_->Path(), "site.");
        // The damaged ".zlk" is what is wrong: its companion is kept beside it, not missing.
        EXPECT_EQ(Analysis::ReadSavedFile(Path("site.zlk")).problem, Analysis::OpenProblem::UnrecognizedFormat);
        EXPECT_TRUE(FilesBytes(folder_->Path(), "site.") == files);
    }
    folder_->WriteFile("site.zlk", text);
    Open(Path("site.zlk"));
    EXPECT_EQ(FilesBytes(folder_->Path(), "site."),
              (QHash<QString, QByteArray>{{"site.zlk", text}, {"site.mdb", companion}}));

    // A companion without its ".zlk", which a first save there takes away while its
    // ".zlk" goes in place; both renames fail.
    QFile::remove(Path("site.zlk"));
    MessageBox::Testing::Clear();
    AnalysisState::Get().aquiferIndex = 3;
    DurableFile::Testing::SetRenameFault([&](const QString& to) { return to.startsWith(Path("site.")); });
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    EXPECT_FALSE(Analysis::SaveAnalysis(Path("site.zlk")));
    DurableFile::Testing::SetRenameFault({});
    ExpectBox(0, "Cannot Save File",
              "The analysis could not be saved as (" + Path("site.zlk") + ").\r\nThe file " + Path("site.zlk") +
                  " cannot be replaced: " + QString::fromLocal8Bit(std::strerror(EIO)) +
                  ".\r\nThe files that complete this save or the one before it are kept beside "
                  "it; the next open or save of the file puts them in place.");
    EXPECT_EQ(Analysis::ReadSavedFile(Path("site.zlk")).problem, Analysis::OpenProblem::FileUnreadable);
    EXPECT_EQ(FilesBytes(folder_->Path(), "site."), (QHash<QString, QByteArray>{{"site.mdb", companion}}))
        << "the open put the companion back";
}

// A companion that another program left with a journal of unfinished changes beside it (the
// open refuses it) is replaced by a save there, journal and all: the new companion lies
// alone, so neither this program nor any other SQLite reader rolls the old changes into it.
// A save that cannot move the journal refuses, and leaves it beside the previous companion.
TEST_F(SavedAnalysisTest, ASaveOverACompanionWithUnfinishedChangesLeavesAPairThatOpens)
{
    FillAnalysis();
    for (const bool wal : {false, true}) {
        SCOPED_TRACE(wal ? "frames of a write-ahead log" : "a rollback journal");
        MessageBox::Testing::Clear();
        SaveSiteThenNew();
        LeaveUnfinishedChanges(Path("site.mdb"), wal);
        const QString journal = Path("site.mdb") + (wal ? "-wal" : "-journal");
        const QHash<QString, QByteArray> before = FilesBytes(folder_->Path(), "site.");

        DurableFile::Testing::SetRenameFault([&](const QString& to) { return to.endsWith(wal ? "-wal" : "-journal"); });
        MessageBox::Testing::QueueAnswer(Answer::Ok);
        EXPECT_FALSE(Analysis::SaveAnalysis(Path("site.zlk")));
        DurableFile::Testing::SetRenameFault({});
        const QString shown = MessageBox::Testing::ShownBoxes().value(0).text;
        const QRegularExpression moved(QRegularExpression::escape("The journal " + journal + " cannot be moved to " +
                                                                  Path("site.mdb.zelk-old-")) +
                                       "[A-Za-z]{6}" +
                                       QRegularExpression::escape(QString(wal ? "-wal" : "-journal") + ": " +
                                                                  QString::fromLocal8Bit(std::strerror(EIO)) + "."));
        EXPECT_TRUE(moved.match(shown).hasMatch()) << shown.toStdString();
        EXPECT_TRUE(FilesBytes(folder_->Path(), "site.") == before);

        Save(Path("site.zlk"));
        EXPECT_EQ(FolderEntries(folder_->Path()).filter("site."), QStringList({"site.mdb", "site.zlk"}));
        // As any SQLite program reads it, with its own journal handling.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(Path("site.mdb")).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        sqlite3_stmt* count = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM [LocChems]", -1, &count, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(count, 0), Rows("LocChems").size());
        sqlite3_finalize(count);
        sqlite3_close(db);
        AnalysisState::Get().aquiferIndex = 12;
        Open(Path("site.zlk"));
        EXPECT_EQ(AnalysisState::Get().aquiferIndex, 3);
        EXPECT_EQ(FolderEntries(folder_->Path()).filter("site."), QStringList({"site.mdb", "site.zlk"}));
    }
}

// A save moves a companion's journals away one by one, and a companion going back into place
// takes its journals after it: a kill in between leaves them apart. The next open puts them
// beside the companion again, deleting none of another program's changes, and so refuses the
// companion as it would have before the save.
TEST_F(SavedAnalysisTest, JournalsThatAKillLeftApartFromTheirCompanionGoBackBesideIt)
{
    FillAnalysis();
    const struct {
        const char* what;
        bool linkLeft;
        QStringList movedAway;
    } cases[] = {
        {"killed between the log and its index", true, {"-wal"}},
        {"killed after the companion went back, before its journals", false, {"-wal", "-shm"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MessageBox::Testing::Clear();
        SaveSiteThenNew();
        LeaveUnfinishedChanges(Path("site.mdb"), true);
        folder_->WriteFile("site.mdb-shm", QByteArray(32768, '\0'));
        const QByteArray log = Bytes(Path("site.mdb-wal"));
        const QString kept = Path("site.mdb.zelk-old-Ab12Cd");
        if (c.linkLeft) {
            ASSERT_EQ(::link(QFile::encodeName(Path("site.mdb")).constData(), QFile::encodeName(kept).constData()), 0);
        }
        for (const QString& suffix : c.movedAway)
            ASSERT_TRUE(QFile::rename(Path("site.mdb") + suffix, kept + suffix));

        Analysis::SavedFile opened = Analysis::ReadSavedFile(Path("site.zlk"));
        opened.lock.reset();
        EXPECT_EQ(opened.problem, Analysis::OpenProblem::CompanionUnreadable);
        EXPECT_EQ(opened.unreadable, Path("site.mdb"));
        EXPECT_EQ(opened.reason, "the journal site.mdb-wal of changes not finished lies beside it; reading it would "
                                 "change it.");
        EXPECT_EQ(Bytes(Path("site.mdb-wal")), log);
        EXPECT_EQ(Bytes(Path("site.mdb-shm")), QByteArray(32768, '\0'));
    }
}

// "site.zlk" and "site.ZLK" share site.mdb. Two programs opened them while both went with it
// (one a copy of the other). A save through either name asks before it replaces a companion
// that the other name goes with, naming that file; Cancel changes nothing. A save as onto a
// third name that shares it ("site") asks too.
TEST_F(SavedAnalysisTest, NoSaveReplacesUnaskedACompanionThatAnotherNameGoesWith)
{
    FillAnalysis();
    Save(Path("site.zlk"));
    ASSERT_TRUE(QFile::copy(Path("site.zlk"), Path("site.ZLK")));
    Open(Path("site.zlk"));
    const AnalysisFile first = AnalysisState::Get().analysisFile;
    Open(Path("site.ZLK"));
    const auto question = [](const QString& saved, const QString& other) {
        return "site.mdb, the database file of " + saved + ", also belongs to " + other +
               ".\r\n\r\nIf you save over it, " + other +
               " will no longer open. You can save this analysis over it, save it under another name, or cancel the "
               "save.";
    };
    const auto opens = [](const QString& path) { return Analysis::ReadSavedFile(path).problem; };

    // The second program saves its site.ZLK.
    const QHash<QString, QByteArray> before = FilesBytes(folder_->Path(), "site.");
    AnalysisState::Get().climateCenterName = "Saved through site.ZLK";
    AnalysisState::Get().analysisFile.modified = true;
    MessageBox::Testing::QueueAnswer(Answer::Cancel);
    EXPECT_FALSE(Analysis::SaveAnalysis(Path("site.ZLK")));
    ExpectBox(0, "Shared Database File", question("site.ZLK", "site.zlk"));
    EXPECT_TRUE(FilesBytes(folder_->Path(), "site.") == before);
    MessageBox::Testing::QueueAnswer(Answer::Yes);
    EXPECT_TRUE(Analysis::SaveAnalysis(Path("site.ZLK")));
    EXPECT_EQ(MessageBox::Testing::ShownBoxes().size(), 2);
    EXPECT_EQ(opens(Path("site.ZLK")), Analysis::OpenProblem::None);
    EXPECT_EQ(opens(Path("site.zlk")), Analysis::OpenProblem::CompanionMismatch);
    const QHash<QString, QByteArray> saved = FilesBytes(folder_->Path(), "site.");

    // The first program, which opened site.zlk before, saves it.
    AnalysisState::Get().analysisFile = first;
    AnalysisState::Get().analysisFile.modified = true;
    MessageBox::Testing::QueueAnswer(Answer::Cancel);
    EXPECT_FALSE(Analysis::SaveAnalysis(Path("site.zlk")));
    ExpectBox(2, "Shared Database File", question("site.zlk", "site.ZLK"));
    EXPECT_TRUE(FilesBytes(folder_->Path(), "site.") == saved);
    EXPECT_EQ(opens(Path("site.ZLK")), Analysis::OpenProblem::None);

    MessageBox::Testing::QueueAnswer(Answer::Cancel);
    EXPECT_FALSE(Analysis::SaveAnalysis(Path("site")));
    ExpectBox(3, "Shared Database File", question("site", "site.ZLK"));
    EXPECT_FALSE(QFile::exists(Path("site")));
    EXPECT_TRUE(FilesBytes(folder_->Path(), "site.") == saved);
}

// The inputs go back to the last run only once the save goes ahead: another program's save
// while "Changes Will Not Be Saved" is open is asked about, and Cancel leaves this analysis
// as it was; Save Over then returns the inputs and saves.
TEST_F(SavedAnalysisTest, ASaveReturnsTheInputsToTheLastRunOnlyOnceItGoesAhead)
{
    FillAnalysis();
    Save(Path("site.zlk"));
    Sql("UPDATE [Subsurface Parameters] SET [ent_value] = 99 WHERE [ID] = 15");
    AnalysisState::Get().analysisFile.modified = true;
    const QList<QList<QVariantList>> changed = AllAnalysisRows();
    AnalysisState other = AnalysisState::Get();
    other.climateCenterName = "Other centre";

    MessageBox::Testing::QueueAnswer(Answer::Yes, [&] {
        EXPECT_TRUE(Analysis::WriteSavedAnalysis(Path("site.zlk"), other, {}).saved);
    });
    MessageBox::Testing::QueueAnswer(Answer::Cancel);
    EXPECT_FALSE(Analysis::SaveAnalysis(Path("site.zlk")));
    ExpectBox(0, "Changes Will Not Be Saved");
    ExpectBox(1, "File Changed");
    EXPECT_EQ(AllAnalysisRows(), changed) << "no input went back";
    EXPECT_EQ(FileLines(Path("site.zlk")).value(9), "Other centre");
    EXPECT_TRUE(AnalysisState::Get().analysisFile.modified);

    MessageBox::Testing::QueueAnswer(Answer::Yes);
    MessageBox::Testing::QueueAnswer(Answer::Yes);
    EXPECT_TRUE(Analysis::SaveAnalysis(Path("site.zlk")));
    ExpectBox(2, "File Changed");
    ExpectBox(3, "Changes Will Not Be Saved");
    EXPECT_EQ(Db::Scalar("SELECT [ent_value] FROM [Subsurface Parameters] WHERE [ID] = 15").toDouble(), 7.5);
    EXPECT_EQ(FileLines(Path("site.zlk")).value(9), "Mérida");
}

// A companion in write-ahead log mode whose log was checkpointed and removed is read as it
// is: the open makes no log or index beside it.
TEST_F(SavedAnalysisTest, OpeningACompanionInWriteAheadLogModeMakesNoFile)
{
    FillAnalysis();
    SaveSiteThenNew();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(Path("site.mdb")).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    const QHash<QString, QByteArray> files = FilesBytes(folder_->Path(), "site.");
    ASSERT_EQ(files.keys().size(), 2);

    Open(Path("site.zlk"));
    EXPECT_EQ(AnalysisState::Get().aquiferIndex, 12);
    EXPECT_TRUE(FilesBytes(folder_->Path(), "site.") == files) << FolderEntries(folder_->Path()).join(' ').toStdString();
}
