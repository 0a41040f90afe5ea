/*
 * Shared setup for the infiltration page tests. CreateSiteTables builds the shipped tables and
 * then fills the site tables from kSiteRows. InstallLibrary copies the built screening library,
 * and optionally its datasources.ini, into the test's program folder. ResetState replaces the
 * global AnalysisState with a fresh one for one WMU type and also resets the verbose setting and
 * the window layout. Cell reads a single value back from the analysis database for assertions.
 */
#pragma once

#include "core/AnalysisState.h"
#include "core/Database.h"
#include "support/TestProgramFolder.h"
#include "tier2_site/Morvane.h"

#include <QFile>
#include <QString>
#include <gtest/gtest.h>

// The shipped tables with rows in the site tables the infiltration pages and the
// feasibility-screening library use, and the library installed beside it.
namespace InfiltrationFixture {

// Rows of the site tables, with one shipped row each where the program keeps one.
inline const QString kSiteRows = QStringLiteral(R"(
INSERT INTO [CalInfRate] VALUES (NULL, NULL, NULL);
INSERT INTO [CalRchgRate] VALUES ('');
INSERT INTO [Infiltration Controls] VALUES (NULL, NULL, NULL, NULL, NULL, NULL, 4, 'Sand and Gravel');
INSERT INTO [SiteSpecific] VALUES ('Site-specific infiltration rate (m/yr)', NULL, NULL, NULL, 1);
INSERT INTO [LocationParameters] VALUES (8, 'LF', 'Area of landfill (m^2)', NULL, 10000, 'permit');
INSERT INTO [LocationParameters] VALUES (13, 'LF', 'Depth of base of landfill below ground surface (m)', 0, 2, 'permit');
INSERT INTO [LocationParameters] VALUES (8, 'SI', 'Area of surface impoundment (m^2)', NULL, 10000, 'permit');
INSERT INTO [LocationParameters] VALUES (10, 'SI', 'Ponding depth (m)', NULL, 3, 'permit');
INSERT INTO [LocationParameters] VALUES (11, 'SI', 'Sludge thickness (m)', 0.2, 2, 'permit');
INSERT INTO [LocationParameters] VALUES (13, 'SI', 'Depth of base of impoundment below ground surface (m)', 0, 4, 'permit');
INSERT INTO [LocationParameters] VALUES (8, 'WP', 'Area of waste pile (m^2)', NULL, 10000, 'permit');
INSERT INTO [LocationParameters] VALUES (13, 'WP', 'Depth of base of waste pile below ground surface (m)', 0, 1, 'permit');
INSERT INTO [LocationParameters] VALUES (8, 'LAU', 'Area of land application unit (m^2)', NULL, 10000, 'permit');
INSERT INTO [LocationParameters] VALUES (7, 'LF,SI,WP,LAU', 'Distance to downgradient well (m)', 150, NULL, NULL);
INSERT INTO [Subsurface Parameters] VALUES (15, 'Depth to water table (m)', 6.1, NULL, NULL);
INSERT INTO [Subsurface Parameters] VALUES (17, 'Aquifer thickness (m)', 12.2, NULL, NULL);
INSERT INTO [Subsurface Parameters] VALUES (16, 'Aquifer hydraulic conductivity (m/yr)', 1890, NULL, NULL);
INSERT INTO [Climate] VALUES (1, 'Boise', 'ID', 12, 300, 10.5);
INSERT INTO [Climate] VALUES (2, 'Albany', 'NY', 9, 950, 8.5);
INSERT INTO [Infil] VALUES ('LF', 'SANDY LOAM', 1, 'NL', 0.0254);
INSERT INTO [Infil] VALUES ('LF', 'SANDY LOAM', 1, 'CL', 0.002);
INSERT INTO [Infil] VALUES ('LF', 'SILT LOAM', 1, 'NL', 0.000004);
INSERT INTO [Infil] VALUES ('LF', 'SILT LOAM', 1, 'CL', 0.000002);
INSERT INTO [Infil] VALUES ('LF', 'SANDY LOAM', 2, 'NL', 0.1);
INSERT INTO [Infil] VALUES ('LAU', 'SANDY LOAM', 1, 'NL', 0.05);
INSERT INTO [Infil] VALUES ('SI', 'SANDY LOAM', 1, 'NL', 0.7);
INSERT INTO [Infil] VALUES ('WP', 'LOW', 1, 'NL', 0.01);
INSERT INTO [Infil] VALUES ('WP', 'LOW', 1, 'CL', 0.001);
INSERT INTO [Infil] VALUES ('WP', 'HIGH', 1, 'NL', 0.3);
INSERT INTO [Infil] VALUES ('WP', 'HIGH', 1, 'CL', 0.000002);
)");

inline void CreateSiteTables(TestProgramFolder& folder)
{
    // The shipped tables must exist first, because kSiteRows only inserts rows into them.
    folder.CreateShippedTables();
    folder.ExecuteSql(kSiteRows);
}

// Copies the built library and its data-source file into the test's program folder.
inline void InstallLibrary(const TestProgramFolder& folder, bool withDataSources = true)
{
    // The ASSERT_TRUE calls below return only from this helper on failure; a caller must check
    // HasFatalFailure itself if it must stop.
    const QString built = TestProgramFolder::BuiltProgramFolder();
    ASSERT_TRUE(QFile::copy(built + '/' + QString::fromLatin1(Morvane::kLibraryFileName),
                            folder.File(QString::fromLatin1(Morvane::kLibraryFileName))));
    // Passing false installs the library without datasources.ini.
    if (withDataSources) {
        ASSERT_TRUE(
            QFile::copy(built + QStringLiteral("/datasources.ini"), folder.File(QStringLiteral("datasources.ini"))));
    }
}

// A fresh analysis for the site pages.
inline void ResetState(const QString& wmuCode)
{
    // Assigns a fresh state before taking the reference, so fields set by an earlier test are
    // gone.
    AnalysisState::Get() = AnalysisState{};
    AnalysisState& state = AnalysisState::Get();
    state.wmuTypeCode = wmuCode;
    const QStringList codes{QStringLiteral("LF"), QStringLiteral("SI"), QStringLiteral("WP"), QStringLiteral("LAU")};
    // The index is the code's position in LF, SI, WP, LAU, so "WP" gives 2; a code not in the list
    // gives -1.
    state.wmuTypeIndex = static_cast<int>(codes.indexOf(wmuCode));
    AppSettings::Get().verboseMode = false;
    // Window sizes and places kept by one test would otherwise carry over to the next test's
    // pages.
    WindowLayout::Get() = WindowLayout{};
}

inline QString Cell(const QString& sql)
{
    // A NULL comes back as an empty QString, so a test expecting "" accepts both NULL and empty
    // text.
    const QVariant value = Db::Scalar(sql);
    return value.isNull() ? QString() : value.toString();
}

} // namespace InfiltrationFixture
