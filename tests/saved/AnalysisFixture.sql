-- The analysis tables and the constituent database, as the program's database defines them,
-- with a few shipped rows.

BEGIN;
CREATE TABLE [CalInfRate] (
  [NoLiner] TEXT,
  [SingleLiner] TEXT,
  [Composite Liner] TEXT
);
CREATE TABLE [CalRchgRate] (
  [All_Scenarios] TEXT
);
CREATE TABLE [Facility] (
  [Facility_Info] TEXT COLLATE NOCASE,
  [Value] TEXT
);
CREATE TABLE [LocationParameters] (
  [ID] INTEGER,
  [WMU_Type] TEXT COLLATE NOCASE,
  [Parameter] TEXT COLLATE NOCASE,
  [Value] REAL,
  [ent_value] REAL,
  [Justification] TEXT
);
CREATE TABLE [LocChems] (
  [CAS] INTEGER,
  [ChemicalName] TEXT COLLATE NOCASE,
  [ChemicalType] TEXT COLLATE NOCASE,
  [Carcinogen] TEXT COLLATE NOCASE,
  [MWt_Value] REAL,
  [Solubility_Value] REAL,
  [Solubility_Source] TEXT,
  [Log Koc] REAL,
  [Log Koc_Source] TEXT,
  [Ka] REAL,
  [Ka_Source] TEXT,
  [Kn] REAL,
  [Kn_Source] TEXT,
  [Kb] REAL,
  [Kb_Source] TEXT,
  [DA] REAL,
  [DA_Source] TEXT,
  [DW] REAL,
  [DW_Source] TEXT,
  [HLC] REAL,
  [HLC_Source] TEXT,
  [Leachateconc] REAL,
  [Kd] REAL,
  [Kd_Justification] TEXT,
  [Decay_Coeff] REAL,
  [Decay_Coeff_Justification] TEXT,
  [Standard_Name] TEXT COLLATE NOCASE,
  [Standard_Value] REAL,
  [Standard_Justification] TEXT,
  [Exposure_Duration] REAL
);
CREATE TABLE [LocDChems] (
  [CAS] INTEGER,
  [ChemicalName] TEXT COLLATE NOCASE,
  [ChemicalType] TEXT COLLATE NOCASE,
  [Carcinogen] TEXT COLLATE NOCASE,
  [MWt_Value] REAL,
  [Solubility_Value] REAL,
  [Solubility_Source] TEXT,
  [Log Koc] REAL,
  [Log Koc_Source] TEXT,
  [Ka] REAL,
  [Ka_Source] TEXT,
  [Kn] REAL,
  [Kn_Source] TEXT,
  [Kb] REAL,
  [Kb_Source] TEXT,
  [DA] REAL,
  [DA_Source] TEXT,
  [DW] REAL,
  [DW_Source] TEXT,
  [HLC] REAL,
  [HLC_Source] TEXT,
  [Leachateconc] REAL,
  [Kd] REAL,
  [Kd_Justification] TEXT,
  [Decay_Coeff] REAL,
  [Decay_Coeff_Justification] TEXT,
  [Standard_Name] TEXT COLLATE NOCASE,
  [Standard_Value] REAL,
  [Standard_Justification] TEXT,
  [Exposure_Duration] REAL,
  [Parent_CAS] INTEGER,
  [Parent_Name] TEXT COLLATE NOCASE
);
CREATE TABLE [SelChems] (
  [CASNumber] INTEGER,
  [CAS_Str] TEXT,
  [ChemicalName] TEXT COLLATE NOCASE,
  [Leachateconc] REAL
);
CREATE TABLE [SiteSpecific] (
  [Caption] TEXT COLLATE NOCASE,
  [Default] REAL,
  [Value] REAL,
  [Justification] TEXT,
  [ParameterID] INTEGER
);
CREATE TABLE [Subsurface Parameters] (
  [ID] INTEGER,
  [Parameter] TEXT COLLATE NOCASE,
  [Value] REAL,
  [ent_value] REAL,
  [Justification] TEXT
);
CREATE TABLE [Parent Results] (
  [CAS] INTEGER,
  [Liner] INTEGER,
  [Standard] TEXT COLLATE NOCASE,
  [result] REAL,
  [Protective] TEXT COLLATE NOCASE,
  [DAF] REAL,
  [LCTV] REAL,
  [TC_Cap] TEXT COLLATE NOCASE,
  [1K_Cap] TEXT COLLATE NOCASE,
  [Dtr_Cap] TEXT COLLATE NOCASE,
  [Sol_Cap] TEXT COLLATE NOCASE,
  [std_value] REAL
);
CREATE TABLE [Daughter Results] (
  [CAS] INTEGER,
  [Parent_CAS] INTEGER,
  [Liner] INTEGER,
  [Standard] TEXT COLLATE NOCASE,
  [result] REAL,
  [Protective] TEXT COLLATE NOCASE,
  [DAF] REAL,
  [LCTV] REAL,
  [TC_Cap] TEXT COLLATE NOCASE,
  [1K_Cap] TEXT COLLATE NOCASE,
  [Sol_Cap] TEXT COLLATE NOCASE,
  [std_value] REAL
);
CREATE TABLE [Infiltration Controls] (
  [Soil_Type] INTEGER,
  [Soil_Type_Text] TEXT COLLATE NOCASE,
  [Climate_Center] INTEGER,
  [Climate_Center_Text] TEXT COLLATE NOCASE,
  [Waste_Conductivity] INTEGER,
  [Waste_Cond_Text] TEXT COLLATE NOCASE,
  [Aquifer_Selection] INTEGER,
  [Aquifer_Description] TEXT COLLATE NOCASE
);
CREATE TABLE [Snapshot of Location Parameters] (
  [ID] INTEGER,
  [WMU_Type] TEXT COLLATE NOCASE,
  [Parameter] TEXT COLLATE NOCASE,
  [Value] REAL,
  [ent_value] REAL,
  [Justification] TEXT
);
CREATE TABLE [Snapshot of Infiltration Controls] (
  [Soil_Type] INTEGER,
  [Soil_Type_Text] TEXT COLLATE NOCASE,
  [Climate_Center] INTEGER,
  [Climate_Center_Text] TEXT COLLATE NOCASE,
  [Waste_Conductivity] INTEGER,
  [Waste_Cond_Text] TEXT COLLATE NOCASE,
  [Aquifer_Selection] INTEGER,
  [Aquifer_Description] TEXT COLLATE NOCASE,
  [WMU_Type] INTEGER
);
CREATE TABLE [Snapshot of Subsurface Parameters] (
  [ID] INTEGER,
  [Parameter] TEXT COLLATE NOCASE,
  [Value] REAL,
  [ent_value] REAL,
  [Justification] TEXT
);
CREATE TABLE [Snapshot of Site Specific Infiltration] (
  [Caption] TEXT COLLATE NOCASE,
  [Default] REAL,
  [Value] REAL,
  [Justification] TEXT,
  [ParameterID] INTEGER
);
CREATE TABLE [Snapshot of LocChems] (
  [CAS] INTEGER,
  [ChemicalName] TEXT COLLATE NOCASE,
  [ChemicalType] TEXT COLLATE NOCASE,
  [Carcinogen] TEXT COLLATE NOCASE,
  [MWt_Value] REAL,
  [Solubility_Value] REAL,
  [Solubility_Source] TEXT,
  [Log Koc] REAL,
  [Log Koc_Source] TEXT,
  [Ka] REAL,
  [Ka_Source] TEXT,
  [Kn] REAL,
  [Kn_Source] TEXT,
  [Kb] REAL,
  [Kb_Source] TEXT,
  [DA] REAL,
  [DA_Source] TEXT,
  [DW] REAL,
  [DW_Source] TEXT,
  [HLC] REAL,
  [HLC_Source] TEXT,
  [Leachateconc] REAL,
  [Kd] REAL,
  [Kd_Justification] TEXT,
  [Decay_Coeff] REAL,
  [Decay_Coeff_Justification] TEXT,
  [Standard_Name] TEXT COLLATE NOCASE,
  [Standard_Value] REAL,
  [Standard_Justification] TEXT,
  [Exposure_Duration] REAL
);
CREATE TABLE [Snapshot of LocDChems] (
  [CAS] INTEGER,
  [ChemicalName] TEXT COLLATE NOCASE,
  [ChemicalType] TEXT COLLATE NOCASE,
  [Carcinogen] TEXT COLLATE NOCASE,
  [MWt_Value] REAL,
  [Solubility_Value] REAL,
  [Solubility_Source] TEXT,
  [Log Koc] REAL,
  [Log Koc_Source] TEXT,
  [Ka] REAL,
  [Ka_Source] TEXT,
  [Kn] REAL,
  [Kn_Source] TEXT,
  [Kb] REAL,
  [Kb_Source] TEXT,
  [DA] REAL,
  [DA_Source] TEXT,
  [DW] REAL,
  [DW_Source] TEXT,
  [HLC] REAL,
  [HLC_Source] TEXT,
  [Leachateconc] REAL,
  [Kd] REAL,
  [Kd_Justification] TEXT,
  [Decay_Coeff] REAL,
  [Decay_Coeff_Justification] TEXT,
  [Standard_Name] TEXT COLLATE NOCASE,
  [Standard_Value] REAL,
  [Standard_Justification] TEXT,
  [Exposure_Duration] REAL,
  [Parent_CAS] INTEGER,
  [Parent_Name] TEXT COLLATE NOCASE
);
CREATE TABLE [Snapshot of Parent Results] (
  [CAS] INTEGER,
  [Liner] INTEGER,
  [Standard] TEXT COLLATE NOCASE,
  [result] REAL,
  [Protective] TEXT COLLATE NOCASE,
  [DAF] REAL,
  [LCTV] REAL,
  [TC_Cap] TEXT COLLATE NOCASE,
  [1K_Cap] TEXT COLLATE NOCASE,
  [Dtr_Cap] TEXT COLLATE NOCASE,
  [Sol_Cap] TEXT COLLATE NOCASE,
  [std_value] REAL
);
CREATE TABLE [Snapshot of Daughter Results] (
  [CAS] INTEGER,
  [Parent_CAS] INTEGER,
  [Liner] INTEGER,
  [Standard] TEXT COLLATE NOCASE,
  [result] REAL,
  [Protective] TEXT COLLATE NOCASE,
  [DAF] REAL,
  [LCTV] REAL,
  [TC_Cap] TEXT COLLATE NOCASE,
  [1K_Cap] TEXT COLLATE NOCASE,
  [Sol_Cap] TEXT COLLATE NOCASE,
  [std_value] REAL
);
CREATE TABLE [Chemical Data] (
  [CAS] INTEGER,
  [CAS_Str] TEXT,
  [ChemicalName] TEXT COLLATE NOCASE,
  [ChemicalType] TEXT COLLATE NOCASE,
  [Carcinogen] TEXT COLLATE NOCASE,
  [NewChem] TEXT COLLATE NOCASE,
  [MWt_Value] REAL,
  [Solubility_Value] REAL,
  [Log Koc] REAL,
  [Ka] REAL,
  [Kn] REAL,
  [Kb] REAL,
  [DA] REAL,
  [DW] REAL,
  [HLC] REAL,
  [MCL] REAL,
  [C_Ingest_HBN] REAL,
  [NC_Ingest_HBN] REAL,
  [C_Inhale_HBN] REAL,
  [NC_Inhale_HBN] REAL,
  [CSFo] REAL,
  [RfD] REAL,
  [CSFi] REAL,
  [RfC] REAL
);
CREATE TABLE [SourceBridge] (
  [CAS] INTEGER,
  [SourceRef] TEXT COLLATE NOCASE,
  [RefNumber] INTEGER
);
CREATE TABLE [Source_Ref] (
  [Reference Number] INTEGER,
  [Source] TEXT COLLATE NOCASE,
  [Full Source] TEXT,
  [Index] INTEGER
);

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
