/*
 * Builds the database for the shell tests. The shipped tables get shipped default columns and
 * user-entered columns side by side. Both main and snapshot tables are filled, so reset tests can
 * tell which tables are emptied, which columns are cleared and which rows are kept.
 */
#pragma once

#include "support/TestProgramFolder.h"

// The shipped tables of zelk.mdb with a few shipped rows and some user entries in the
// analysis tables, for tests of the operations on the open analysis.
inline void CreateAnalysisFixture(TestProgramFolder& folder)
{
    // The tables must exist before the inserts that fill them.
    folder.CreateShippedTables();
    // Inserts without a column list depend on the shipped column order. "Snapshot of Parent
    // Results" also gets a row, which lets tests show that a reset leaves it alone. The snapshot
    // of Infiltration Controls takes one more value than the main table.
    folder.ExecuteSql(QStringLiteral(R"SQL(
INSERT INTO [CalInfRate] VALUES ('0.1', '0.01', 'Monte Carlo');
INSERT INTO [CalRchgRate] VALUES ('0.2');
INSERT INTO [Facility] VALUES ('Facility Name', 'Riverside Works');
INSERT INTO [Facility] VALUES ('City', 'Springfield');
INSERT INTO [LocationParameters] VALUES (10, 'SI', 'Ponding depth', 2.0, 3.5, 'site survey');
INSERT INTO [LocationParameters] VALUES (13, 'LF', 'Base depth', 0.0, 1.5, 'drawings');
INSERT INTO [Snapshot of Location Parameters] VALUES (13, 'LF', 'Base depth', 0.0, 1.5, 'drawings');
INSERT INTO [LocChems] ([CAS], [ChemicalName], [Leachateconc]) VALUES (71432, 'Benzene', 0.5);
INSERT INTO [Snapshot of LocChems] ([CAS], [ChemicalName], [Leachateconc]) VALUES (71432, 'Benzene', 0.5);
INSERT INTO [LocDChems] ([CAS], [Parent_CAS], [ChemicalName]) VALUES (75014, 127184, 'Vinyl chloride');
INSERT INTO [Snapshot of LocDChems] ([CAS], [Parent_CAS]) VALUES (75014, 127184);
INSERT INTO [Parent Results] ([CAS], [Liner], [Standard]) VALUES (71432, 0, 'MCL');
INSERT INTO [Daughter Results] ([CAS], [Parent_CAS], [Liner]) VALUES (75014, 127184, 0);
INSERT INTO [SelChems] VALUES (71432, '71-43-2', 'Benzene', 0.5);
INSERT INTO [SiteSpecific] VALUES ('Infiltration rate', 0.05, 0.3, 'lysimeter', 1);
INSERT INTO [Snapshot of Site Specific Infiltration] VALUES ('Infiltration rate', 0.05, 0.3, 'lysimeter', 1);
INSERT INTO [Infiltration Controls] VALUES (2, 'SANDY LOAM', 17, 'Boise, ID', 1, 'Medium permeability', 4, 'Sand & Gravel');
INSERT INTO [Snapshot of Infiltration Controls] VALUES (2, 'SANDY LOAM', 17, 'Boise, ID', 1, 'Medium', 4, 'Sand', 0);
INSERT INTO [Subsurface Parameters] VALUES (15, 'Depth to water table', 5.0, 7.5, 'well log');
INSERT INTO [Snapshot of Subsurface Parameters] VALUES (15, 'Depth to water table', 5.0, 7.5, 'well log');
INSERT INTO [Snapshot of Parent Results] ([CAS], [Liner]) VALUES (71432, 0);
)SQL"));
}
