// The model input writers against the shipped templates, and whole runs of the
// model program through the process functions.
#include <gtest/gtest.h>

#include "core/AnalysisState.h"
#include "core/Database.h"
#include "core/ModelInputFiles.h"
#include "core/ProgramFolder.h"
#include "core/TextFile.h"
#include "core/VASKRun.h"
#include "support/TestProgramFolder.h"
#include "support/UnreadableRows.h"
#include "tier2_runs/ModelProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace {

// Adjacent string literals join at compile time, so golden files are read from, and rewritten
// into, the source tree rather than the build folder.
QString Golden(const QString& name)
{
    return QStringLiteral(ZELK_SOURCE_DIR "/tests/tier2_runs/golden/") + name;
}

// EXPECT rather than ASSERT is used, so a failed read is recorded but the caller still gets
// whatever lines came back and carries on.
QStringList Lines(const QString& path)
{
    bool ok = false;
    const QStringList lines = TextFile::ReadLines(path, kTestFileBytes, &ok);
    EXPECT_TRUE(ok) << path.toStdString();
    return lines;
}

// The line of a file whose record tag (columns 1-5) is tag.
QString Record(const QStringList& lines, const QString& tag)
{
    // The first five characters are matched against three spaces plus the tag, so only a
    // two-letter tag can match. For example "IR" matches a line starting "   IR". The first
    // matching line wins. With no match an empty QString is returned, so a later mid() gives an
    // empty text and the comparison fails instead of crashing.
    for (const QString& l : lines)
        if (l.left(5) == QStringLiteral("   ") + tag)
            return l;
    return {};
}

class ModelInputFiles : public ::testing::Test {
protected:
    // The switches and the aquifer index live in global singletons that some tests change, so each
    // test resets them first. The UPDATEs filter on ID only, so for example ID 2 (operating life)
    // becomes 30 for every unit type that has that row. The three inserted constituents cover an
    // organic, a metal with its own Kd, and one with a user-defined standard and exposure
    // duration.
    void SetUp() override
    {
        AppSettings::Get().verboseMode = false;
        AppSettings::Get().wSwitchMode = false;
        AnalysisState::Get().aquiferIndex = 3;
        folder_.ExecuteSql(QStringLiteral(
            "UPDATE [LocationParameters] SET [ent_value] = 10000 WHERE [ID] = 8;\n"
            "UPDATE [LocationParameters] SET [ent_value] = 5.5 WHERE [ID] = 9;\n"
            "UPDATE [LocationParameters] SET [ent_value] = 1.25 WHERE [ID] = 13;\n"
            "UPDATE [LocationParameters] SET [ent_value] = 0.75 WHERE [ID] = 10;\n"
            "UPDATE [LocationParameters] SET [ent_value] = 0.2 WHERE [ID] = 11;\n"
            "UPDATE [LocationParameters] SET [ent_value] = 360 WHERE [ID] = 12;\n"
            "UPDATE [LocationParameters] SET [ent_value] = 30 WHERE [ID] = 2;\n"
            "UPDATE [LocationParameters] SET [ent_value] = 150 WHERE [ID] = 7;\n"
            "UPDATE [Infiltration Controls] SET [Soil_Type] = 2, [Climate_Center] = 1, [Aquifer_Selection] = 4;\n"
            "UPDATE [CalInfRate] SET [NoLiner] = '.323', [SingleLiner] = '.042', [Composite Liner] = 'Monte Carlo';\n"
            "UPDATE [CalRchgRate] SET [All_Scenarios] = '0.323';\n"
            "INSERT INTO [LocChems] ([CAS], [ChemicalName], [ChemicalType], [MWt_Value], [Log Koc], [Kn], [DW], "
            "[Leachateconc], [Standard_Name]) VALUES (71432, 'Benzene', 'O', 78.11, 1.8, NULL, 0.0306, 0.5, 'MCL');\n"
            "INSERT INTO [LocChems] ([CAS], [ChemicalName], [ChemicalType], [MWt_Value], [DW], [Leachateconc], "
            "[Kd], [Standard_Name]) VALUES (7440439, 'Cadmium', 'M', 112.41, 0.0227, 0.02, 12.5, 'MCL');\n"
            "INSERT INTO [LocChems] ([CAS], [ChemicalName], [ChemicalType], [MWt_Value], [Log Koc], [Kn], [Kb], "
            "[DW], [Leachateconc], [Standard_Name], [Exposure_Duration]) VALUES (79345, "
            "'1,1,2,2-Tetrachloroethane', 'O', 167.85, 1.9, 0.0003, 49000, 0.0246, 2.5, 'User Defined', 70);\n"));
    }

    // value(0) on an empty row list returns a default QSqlRecord, so an unknown CAS gives an empty
    // record rather than a failure here.
    QSqlRecord Constituent(int cas)
    {
        return Db::Rows(QStringLiteral("SELECT * FROM [LocChems] WHERE [CAS] = ?"), {cas}).value(0);
    }

    QString Run(const QString& name) const { return ProgramFolder::RunFolder() + '/' + name; }

    // Compares a written file with its golden copy, byte for byte. With
    // ZELK_UPDATE_GOLDEN set the golden copy is rewritten instead (review the diff).
    void ExpectGolden(const QString& path, const QString& golden)
    {
        // QFile::copy does not overwrite an existing file, hence the remove first. In update mode
        // the comparison below then reads the copy just made, so it passes. The ASSERTs return
        // only from this helper, not from the calling test.
        if (qEnvironmentVariableIsSet("ZELK_UPDATE_GOLDEN")) {
            QDir().mkpath(Golden(QString()));
            QFile::remove(Golden(golden));
            ASSERT_TRUE(QFile::copy(path, Golden(golden)));
        }
        QFile written(path), expected(Golden(golden));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        ASSERT_TRUE(expected.open(QIODevice::ReadOnly)) << golden.toStdString();
        EXPECT_EQ(written.readAll(), expected.readAll()) << golden.toStdString();
    }

    // The built database is used because it holds the model file templates the writers fill in. As
    // a member, one folder is set up with each fixture object.
    TestProgramFolder folder_{TestProgramFolder::Database::Built};
};

} // namespace

TEST_F(ModelInputFiles, LandfillOrganicConstituentAndSiteFiles)
{
    QString error;
    // The clay-liner site file written next is read back below only for its IR record. No golden
    // copy is kept for it.
    ASSERT_TRUE(Analysis::WriteSiteInputFile(Run("LFSITE.DAT"), "LF", "NL", &error)) << error.toStdString();
    ASSERT_TRUE(Analysis::WriteSiteInputFile(Run("LFSITE_CL.DAT"), "LF", "CL", &error)) << error.toStdString();
    ASSERT_TRUE(Analysis::WriteChemInputFile(Run("71432_LFNL.in"), "LF", "NL", Constituent(71432), &error));
    ExpectGolden(Run("LFSITE.DAT"), "LFSITE.DAT");
    ExpectGolden(Run("71432_LFNL.in"), "71432_LFNL.in");
    // The clay-liner site file carries the single-liner rate.
    EXPECT_EQ(Record(Lines(Run("LFSITE_CL.DAT")), "IR").mid(10, 30), "     0.042     0.042     0.042");
    // Writing again replaces the file.
    ASSERT_TRUE(Analysis::WriteChemInputFile(Run("71432_LFNL.in"), "LF", "NL", Constituent(71432), &error));
    // Matching the golden copy again after a second write shows the writer replaces the file
    // rather than appending to it.
    ExpectGolden(Run("71432_LFNL.in"), "71432_LFNL.in");
}

TEST_F(ModelInputFiles, SurfaceImpoundmentMetalWithItsOwnKd)
{
    QString error;
    ASSERT_TRUE(Analysis::WriteSiteInputFile(Run("SISITE.DAT"), "SI", "NL", &error)) << error.toStdString();
    // Cadmium's row carries Kd 12.5 from SetUp, so this checks the metal path that uses the
    // constituent's own value.
    ASSERT_TRUE(Analysis::WriteChemInputFile(Run("7440439_SICL.in"), "SI", "CL", Constituent(7440439), &error));
    ExpectGolden(Run("SISITE.DAT"), "SISITE.DAT");
    ExpectGolden(Run("7440439_SICL.in"), "7440439_SICL.in");
}

TEST_F(ModelInputFiles, WastePileWithUnknownPermeabilityAndEnteredAquiferValues)
{
    // This raises the aquifer thickness row (ID 17) to an entered value of 25 and switches soil
    // type, waste conductivity and aquifer selection before writing.
    folder_.ExecuteSql(QStringLiteral(
        "UPDATE [Infiltration Controls] SET [Waste_Conductivity] = 3, [Soil_Type] = 4, [Aquifer_Selection] = 13;\n"
        "UPDATE [Subsurface Parameters] SET [ent_value] = 25 WHERE [ID] = 17;\n"));
    // The state index here is one less than the table's Aquifer_Selection (12 against 13), the
    // same pairing as SetUp's 3 against 4.
    AnalysisState::Get().aquiferIndex = 12;
    QString error;
    ASSERT_TRUE(Analysis::WriteSiteInputFile(Run("WPSITE.DAT"), "WP", "NL", &error)) << error.toStdString();
    ASSERT_TRUE(Analysis::WriteChemInputFile(Run("71432_WPNL.in"), "WP", "NL", Constituent(71432), &error));
    ExpectGolden(Run("WPSITE.DAT"), "WPSITE.DAT");
    ExpectGolden(Run("71432_WPNL.in"), "71432_WPNL.in");
}

TEST_F(ModelInputFiles, LandApplicationUnitWithUserDefinedStandard)
{
    QString error;
    ASSERT_TRUE(Analysis::WriteSiteInputFile(Run("LTSITE.DAT"), "LAU", "NL", &error)) << error.toStdString();
    ASSERT_TRUE(Analysis::WriteChemInputFile(Run("79345_LAUNL.in"), "LAU", "NL", Constituent(79345), &error));
    ExpectGolden(Run("LTSITE.DAT"), "LTSITE.DAT");
    ExpectGolden(Run("79345_LAUNL.in"), "79345_LAUNL.in");
}

TEST_F(ModelInputFiles, VerboseSwitchesChangeTheOptionsLine)
{
    QString error;
    const QString path = Run("71432_LFNL.in");
    ASSERT_TRUE(Analysis::WriteChemInputFile(path, "LF", "NL", Constituent(71432), &error));
    const QString plain = Record(Lines(path), "OP");
    AppSettings::Get().verboseMode = true;
    ASSERT_TRUE(Analysis::WriteChemInputFile(path, "LF", "NL", Constituent(71432), &error));
    const QString verbose = Record(Lines(path), "OP");
    // Verbose mode changes only columns 6-10 of the OP record, to "   10". The next check shows
    // everything after column 10 is unchanged.
    EXPECT_EQ(verbose.mid(5, 5), "   10");
    EXPECT_EQ(verbose.mid(10), plain.mid(10));
    AppSettings::Get().wSwitchMode = true;
    ASSERT_TRUE(Analysis::WriteChemInputFile(path, "LF", "NL", Constituent(71432), &error));
    const QString wSwitch = Record(Lines(path), "OP");
    // verboseMode is still true here, yet the first ten columns match the plain line again. Only
    // columns 11-15 show the T of the w switch.
    EXPECT_EQ(wSwitch.mid(10, 5), "    T");
    EXPECT_EQ(wSwitch.left(10), plain.left(10));
    // Both flags are global and would leak into later tests if left set.
    AppSettings::Get().verboseMode = AppSettings::Get().wSwitchMode = false;
}

TEST_F(ModelInputFiles, MissingValuesLeaveNoFileAndRatesTheTablesLackAreMarked)
{
    QString error;
    const QString path = Run("7440439_SINL.in");
    // A stale file is written first so the check below shows that a failed write removes an
    // existing file, not just that it creates none.
    TextFile::WriteLines(path, {"stale"});
    folder_.ExecuteSql(QStringLiteral("UPDATE [LocChems] SET [Kd] = NULL WHERE [CAS] = 7440439;\n"
                                      "DELETE FROM [Metals] WHERE [CAS] = 7440439;\n"));
    // With Kd NULL and no Metals row, the writer has no metal identifier for cadmium and must
    // fail.
    EXPECT_FALSE(Analysis::WriteChemInputFile(path, "SI", "NL", Constituent(7440439), &error));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(error.contains("metal identifier"));

    // A rate the tables do not hold as a number reaches the model as "not given"
    // (-1), never as zero infiltration.
    folder_.ExecuteSql(QStringLiteral("UPDATE [CalInfRate] SET [NoLiner] = 'Monte Carlo';\n"));
    ASSERT_TRUE(Analysis::WriteSiteInputFile(Run("LFSITE.DAT"), "LF", "NL", &error));
    // The IR record holds three 10-column fields (mid(10, 30)), and each carries -1 when the
    // NoLiner text is not a number.
    EXPECT_EQ(Record(Lines(Run("LFSITE.DAT")), "IR").mid(10, 30), "        -1        -1        -1");
    // Unknown soil: the climate centre's rates by soil, recharge from the landfill rows.
    folder_.ExecuteSql(QStringLiteral("UPDATE [Infiltration Controls] SET [Soil_Type] = 4;\n"));
    ASSERT_TRUE(Analysis::WriteSiteInputFile(Run("LFSITE.DAT"), "LF", "NL", &error));
    // Soil type 4 takes the rates from the climate centre instead of the CalInfRate rows, and the
    // RR record below carries the same three values.
    EXPECT_EQ(Record(Lines(Run("LFSITE.DAT")), "IR").mid(10, 30), "     0.215     0.323     0.134");
    EXPECT_EQ(Record(Lines(Run("LFSITE.DAT")), "RR").mid(10, 30), "     0.215     0.323     0.134");

    // Climate centre 9999 has no row to supply a temperature, so the site write fails and removes
    // the file it replaced.
    folder_.ExecuteSql(QStringLiteral("UPDATE [Infiltration Controls] SET [Climate_Center] = 9999;\n"));
    EXPECT_FALSE(Analysis::WriteSiteInputFile(Run("LFSITE.DAT"), "LF", "NL", &error));
    EXPECT_TRUE(error.contains("temperature"));
    EXPECT_FALSE(QFile::exists(Run("LFSITE.DAT")));
}

TEST_F(ModelInputFiles, WhatCannotBeReadLeavesNoFile)
{
    // Each case names the table, column and row condition handed to UnreadableRows, and whether
    // the site writer or the constituent writer is exercised.
    struct Case {
        const char* what;
        const char* table;
        const char* column;
        const char* condition;
        bool site;
    };
    // Each read breaks off part-way: the lines before the failure were read.
    const Case cases[] = {
        {"a template line of the constituent file", "Model File Lines", "Item", "[Sequence] = 17", false},
        {"a template line of the site file", "Site File Lines", "Item", "[Sequence] = 12", true},
        {"the climate centre's temperature", "Climate", "GW_Temp", "1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The site flag picks both the file name and the writer called, so one loop covers both
        // writers.
        const QString path = Run(c.site ? "LFSITE.DAT" : "71432_LFNL.in");
        TextFile::WriteLines(path, {"stale"});
        // The guard is built inside the loop body, so it is destroyed before the next case starts.
        UnreadableRows broken(c.table, c.column, c.condition);
        QString error;
        EXPECT_FALSE(c.site ? Analysis::WriteSiteInputFile(path, "LF", "NL", &error)
                            : Analysis::WriteChemInputFile(path, "LF", "NL", Constituent(71432), &error));
        EXPECT_FALSE(QFile::exists(path));
        // Each case must report the same database read error, whichever of the three reads broke.
        EXPECT_TRUE(error.contains("the analysis database could not be read")) << error.toStdString();
    }
}

TEST_F(ModelInputFiles, WriteRunReadCycleThroughTheModelProgram)
{
    // The model program is copied from the built program folder into this test's run folder, where
    // LaunchVask is given the input path.
    const QString model = TestProgramFolder::BuiltProgramFolder() + "/Run/KRUVASK_V2.EXE";
    ASSERT_TRUE(QFile::copy(model, Run("KRUVASK_V2.EXE")));
    QString error;
    ASSERT_TRUE(Analysis::WriteSiteInputFile(Run("LFSITE.DAT"), "LF", "NL", &error));
    ASSERT_TRUE(Analysis::WriteChemInputFile(Run("71432_LFNL.in"), "LF", "NL", Constituent(71432), &error));
    ASSERT_NE(VASKRun::LaunchVask(Run("71432_LFNL.in"), "Benzene \"the\" constituent"), 0);
    EXPECT_EQ(VASKRun::WaitForRunEnd(), 0);
    const QStringList sat = Lines(Run("71432_LFNL1.sat"));
    ASSERT_FALSE(sat.isEmpty());
    const double mcl = VASKRun::ReadSatResult(Run("71432_LFNL1.sat"), "MCL");
    const double cancer = VASKRun::ReadSatResult(Run("71432_LFNL1.sat"), "HBN - Ingestion, Cancer");
    EXPECT_GT(mcl, 0.0);
    EXPECT_LE(mcl, 0.5);
    EXPECT_GT(cancer, 0.0);
    // The MCL result is also bounded by Benzene's leachate concentration of 0.5 inserted in SetUp.
    EXPECT_LE(cancer, mcl) << "a 30-year average never exceeds the one-year peak";
    EXPECT_TRUE(sat.at(1).contains("Benzene \"the\" constituent"));
}

TEST_F(ModelInputFiles, FailingAndSlowModelPrograms)
{
    struct Case {
        const char* what;
        QByteArray script;
        int exitCode;
    };
    // Each case writes a shell script under the program's name. In the last case "${2%.in}1.sat"
    // strips ".in" from the second argument and appends "1.sat", so .../71432_LFNL.in gives
    // .../71432_LFNL1.sat.
    const Case cases[] = {
        {"non-zero exit", "#!/bin/sh\nexit 3\n", 3},
        {"no result file", "#!/bin/sh\nexit 0\n", 0},
        {"slow run", "#!/bin/sh\nsleep 1\nexit 0\n", 0},
        {"garbage result", "#!/bin/sh\nprintf 'not a result file\\r\\n' > \"${2%.in}1.sat\"\nexit 0\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(Run("KRUVASK_V2.EXE"));
        folder_.WriteFile("Run/KRUVASK_V2.EXE", c.script);
        // Owner read and execute permission is needed for the script to be started at all.
        QFile(Run("KRUVASK_V2.EXE")).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        ASSERT_NE(VASKRun::LaunchVask(Run("71432_LFNL.in"), "Benzene"), 0);
        // Right after launch the code reads as still active, even for a script that exits at once.
        EXPECT_EQ(VASKRun::GetRunExitCode(), VASKRun::kStillActive);
        // The caller's loop: poll, processing window events, until the end.
        QElapsedTimer timer;
        timer.start();
        int32_t code = VASKRun::kStillActive;
        // The 10-second cap makes a run that never ends fail the test instead of hanging it.
        // Events are processed between polls, as the application's own loop does.
        while ((code = VASKRun::GetRunExitCode()) == VASKRun::kStillActive && timer.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(5);
        }
        EXPECT_EQ(code, c.exitCode);
        EXPECT_EQ(VASKRun::GetRunExitCode(), c.exitCode);  // the final code stays
        EXPECT_EQ(QFile::exists(Run("71432_LFNL1.sat")), std::string(c.what) == "garbage result");
        // -999 comes back both when no result file exists and when the file holds no readable
        // result.
        EXPECT_EQ(VASKRun::ReadSatResult(Run("71432_LFNL1.sat"), "MCL"), -999.0);
        QFile::remove(Run("71432_LFNL1.sat"));
    }
    QFile::remove(Run("KRUVASK_V2.EXE"));
    // With the program file removed, LaunchVask returns 0 and nothing runs.
    EXPECT_EQ(VASKRun::LaunchVask(Run("71432_LFNL.in"), "Benzene"), 0);  // no program: not started
}
