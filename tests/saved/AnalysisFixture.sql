-- A few shipped rows in the analysis tables; the tables themselves are the shipped ones.

BEGIN;
INSERT INTO [CalInfRate] VALUES (NULL, NULL, NULL);
INSERT INTO [CalRchgRate] VALUES ('');
INSERT INTO [Facility] VALUES ('Facility Name', NULL);
INSERT INTO [Facility] VALUES ('City', NULL);
INSERT INTO [LocationParameters] VALUES (8, 'LF', 'Area of landfill (m^2)', NULL, NULL, NULL);
INSERT INTO [LocationParameters] VALUES (13, 'LF', 'Depth of base of landfill below ground surface (m)', 0, NULL, NULL);
INSERT INTO [LocationParameters] VALUES (8, 'SI', 'Area of surface impoundment (m^2)', NULL, NULL, NULL);
INSERT INTO [LocationParameters] VALUES (12, 'SI', 'Distance to nearest surface-water body (m)', NULL, NULL, NULL);
INSERT INTO [Snapshot of Location Parameters] VALUES (8, 'LF', 'Area of landfill (m^2)', NULL, NULL, NULL);
INSERT INTO [Snapshot of Location Parameters] VALUES (13, 'LF', 'Depth of base of landfill below ground surface (m)', 0, NULL, NULL);
INSERT INTO [Snapshot of Location Parameters] VALUES (8, 'SI', 'Area of surface impoundment (m^2)', NULL, NULL, NULL);
INSERT INTO [Snapshot of Location Parameters] VALUES (12, 'SI', 'Distance to nearest surface-water body (m)', NULL, NULL, NULL);
INSERT INTO [Subsurface Parameters] VALUES (15, 'Depth to water table (m)', 6.1, NULL, NULL);
INSERT INTO [Subsurface Parameters] VALUES (17, 'Aquifer thickness (m)', 12.2, NULL, NULL);
INSERT INTO [Snapshot of Subsurface Parameters] VALUES (15, 'Depth to water table (m)', 6.1, NULL, NULL);
INSERT INTO [Snapshot of Subsurface Parameters] VALUES (17, 'Aquifer thickness (m)', 12.2, NULL, NULL);
INSERT INTO [SiteSpecific] VALUES ('Site-specific infiltration rate (m/yr)', NULL, NULL, NULL, 1);
INSERT INTO [Infiltration Controls] VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
COMMIT;
