/*
 * Helpers shared by the run tests: a SQL script that puts known site, liner-rate and parameter
 * rows into the built database, a reset of the global analysis state for one waste unit type, and
 * builders for model result file lines. Printing QString as quoted text makes gtest failure
 * messages readable. ResetState only touches the in-memory singletons (AnalysisState and the
 * verbose flag), so database rows and analysis state are set up separately by each test that needs
 * both.
 */
#pragma once

#include "core/AnalysisState.h"
#include "core/Database.h"
#include "support/ModelResultFile.h"
#include "support/TestProgramFolder.h"

#include <QString>

#include <ostream>

// Test failures show texts as texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// Site and constituent rows for the input summary and the run manager, over the
// shipped tables (the built database, so the model file templates are there too).
namespace RunsFixture {

// Every table the script fills is emptied first, so the inserts never sit beside rows already in
// the shipped tables and no ID appears twice for one unit code. Parameter rows are keyed by ID and
// unit code. The last LocationParameters row names all four codes in one comma-separated field.
// The Aquifer thickness row leaves its last two columns NULL. The closing UPDATE changes the
// existing Infiltration Controls rows rather than inserting one.
inline const QString kSiteRows = QStringLiteral(R"(
DELETE FROM [LocationParameters];
DELETE FROM [Subsurface Parameters];
DELETE FROM [CalInfRate];
DELETE FROM [CalRchgRate];
DELETE FROM [SiteSpecific];
DELETE FROM [LocChems];
DELETE FROM [LocDChems];
DELETE FROM [DChemicals];
DELETE FROM [Parent Results];
DELETE FROM [Daughter Results];
INSERT INTO [CalInfRate] VALUES ('.323', '0.042', 'Monte Carlo');
INSERT INTO [CalRchgRate] VALUES ('0.0254');
INSERT INTO [SiteSpecific] VALUES ('Site-specific infiltration rate (m/yr)', NULL, 0.15, 'report', 1);
INSERT INTO [LocationParameters] VALUES (8, 'LF', 'Area of landfill (m^2)', NULL, 10000, 'permit');
INSERT INTO [LocationParameters] VALUES (9, 'LF', 'Depth of landfill (waste thickness) (m)', NULL, 5.5, 'permit');
INSERT INTO [LocationParameters] VALUES (13, 'LF', ' Depth of base of landfill below ground surface (m) ', 0, 1.25, 'permit');
INSERT INTO [LocationParameters] VALUES (8, 'SI', 'Area of surface impoundment (m^2)', NULL, 2500, 'permit');
INSERT INTO [LocationParameters] VALUES (10, 'SI', 'Ponding depth (m)', NULL, 0.75, 'permit');
INSERT INTO [LocationParameters] VALUES (11, 'SI', 'Sludge thickness (m)', 0.2, 0.2, 'permit');
INSERT INTO [LocationParameters] VALUES (13, 'SI', 'Depth of base of impoundment below ground surface (m)', 0, 0.1, 'permit');
INSERT INTO [LocationParameters] VALUES (2, 'SI', 'Operating life of surface impoundment (yr)', 50, 50, 'permit');
INSERT INTO [LocationParameters] VALUES (12, 'SI', 'Distance to Nearest Surface Water Body (m)', NULL, 360, 'permit');
INSERT INTO [LocationParameters] VALUES (8, 'WP', 'Area of waste pile (m^2)', NULL, 400, 'permit');
INSERT INTO [LocationParameters] VALUES (13, 'WP', 'Depth of base of waste pile below ground surface (m)', 0, 2, 'permit');
INSERT INTO [LocationParameters] VALUES (2, 'WP', 'Operating life of waste pile (yr)', 40, 30, 'permit');
INSERT INTO [LocationParameters] VALUES (8, 'LAU', 'Area of land application unit (m^2)', NULL, 90000, 'permit');
INSERT INTO [LocationParameters] VALUES (2, 'LAU', 'Operating life of land application unit (yr)', 20, 25, 'permit');
INSERT INTO [LocationParameters] VALUES (7, 'LF,SI,WP,LAU', 'Distance to downgradient well (m)', 150, 150, 'permit');
INSERT INTO [Subsurface Parameters] VALUES (15, 'Depth to water table (m)', 6.1, 6.1, 'survey');
INSERT INTO [Subsurface Parameters] VALUES (17, 'Aquifer thickness (m)', 12.2, NULL, NULL);
INSERT INTO [Subsurface Parameters] VALUES (16, 'Aquifer hydraulic conductivity (m/yr)', 1890, 1890, 'survey');
INSERT INTO [Subsurface Parameters] VALUES (18, 'Regional hydraulic gradient (m/m)', 0.0057, 0.0057, 'survey');
INSERT INTO [Subsurface Parameters] VALUES (4, 'Ground-water pH (standard units)', 6.2, 7, 'survey');
UPDATE [Infiltration Controls] SET [Soil_Type] = 2, [Climate_Center] = 1, [Aquifer_Selection] = 4;
)");

// A fresh analysis of that WMU type.
inline void ResetState(const QString& wmuCode, int infiltrationMode = 0)
{
    // Assigning a value-initialised AnalysisState through the reference Get() returns clears every
    // field, so nothing set by an earlier test carries over.
    AnalysisState::Get() = AnalysisState{};
    AnalysisState& state = AnalysisState::Get();
    state.wmuTypeCode = wmuCode;
    const QStringList codes{QStringLiteral("LF"), QStringLiteral("SI"), QStringLiteral("WP"), QStringLiteral("LAU")};
    // The index is the code's position in this list: "SI" gives 1 and "LAU" gives 3. A code not in
    // the list gives -1 from indexOf.
    state.wmuTypeIndex = static_cast<int>(codes.indexOf(wmuCode));
    state.infiltrationMode = infiltrationMode;
    state.soilTypeName = QStringLiteral("SANDY LOAM");
    state.aquiferIndex = 3;
    // AppSettings is a separate singleton that the reset above does not touch, so verbose mode is
    // cleared here as well.
    AppSettings::Get().verboseMode = false;
}

} // namespace RunsFixture

namespace RunsFixture {

// A model result file's lines whose percentile line holds the MCL, non-cancer, cancer and
// user-defined results in 12 columns each from column 53.
inline QStringList SatLines(const QStringList& fields)
{
    // The fields are passed through in the order given, so callers list them as MCL, non-cancer,
    // cancer, user-defined.
    return ModelResultLines(fields);
}

inline QStringList SatLines(double mcl, double nonCancer, double cancer, double user)
{
    // Each value is written in 'E' notation with four decimals, for example 0.0123 becomes
    // "1.2300E-02".
    auto text = [](double v) { return QString::number(v, 'E', 4); };
    return SatLines({text(mcl), text(nonCancer), text(cancer), text(user)});
}

} // namespace RunsFixture
