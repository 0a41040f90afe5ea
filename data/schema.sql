-- Structure of the analysis database zelk.mdb.
--
-- Column order matters: saving, opening and the run snapshots copy rows by column
-- position, so every snapshot table repeats its live table's columns in the same order.
-- Texts that the program compares or sorts without regard to letter case are declared
-- COLLATE NOCASE. No table declares keys: the companion database of a saved analysis
-- carries none either, and the program finds rows by its own criteria.

------------------------------------------------------------------------------------------
-- Analysis tables (saved and opened with an analysis)
------------------------------------------------------------------------------------------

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

-- The live columns in their order, then the WMU type index of the snapshot.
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

------------------------------------------------------------------------------------------
-- Result snapshots (not analysis tables; only rows of removed constituents are deleted)
------------------------------------------------------------------------------------------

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

------------------------------------------------------------------------------------------
-- Constituent database
------------------------------------------------------------------------------------------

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

CREATE TABLE [NewChem_PhysicalData] (
  [Parameter] TEXT COLLATE NOCASE,
  [vals] TEXT,
  [Justification] TEXT
);

CREATE TABLE [NewChem_ChemicalData] (
  [Parameter] TEXT COLLATE NOCASE,
  [vals] TEXT,
  [Justification] TEXT
);

------------------------------------------------------------------------------------------
-- Reference tables (shipped, only read)
------------------------------------------------------------------------------------------

CREATE TABLE [LCTV] (
  [CAS] INTEGER,
  [WMUType] INTEGER,
  [Liner] INTEGER,
  [MCLLCTV] REAL,
  [HBNLCTV] REAL,
  [MCL_DAF] REAL,
  [HBN_DAF] REAL,
  [HBNPath] TEXT,
  [HBNEffect] TEXT,
  [HBN_CAP_TDP] TEXT COLLATE NOCASE
);
CREATE INDEX [LCTV by constituent] ON [LCTV] ([CAS], [WMUType], [Liner]);

CREATE TABLE [DChemicals] (
  [ParentCAS] INTEGER,
  [CAS] INTEGER,
  [LeachateFactor] REAL
);

CREATE TABLE [TCRule] (
  [CASNumber] INTEGER,
  [TCLevel] REAL,
  [ChemicalName] TEXT COLLATE NOCASE
);

CREATE TABLE [Climate] (
  [ID#] INTEGER,
  [City] TEXT COLLATE NOCASE,
  [State] TEXT COLLATE NOCASE,
  [GW_Temp] REAL,
  [Precipitation] REAL,
  [Air_Temp] REAL
);

CREATE TABLE [Infil] (
  [WMUType] TEXT COLLATE NOCASE,
  [SoilType] TEXT COLLATE NOCASE,
  [ClimateCenter] INTEGER,
  [LinerType] TEXT COLLATE NOCASE,
  [InfilRate] REAL
);
CREATE INDEX [Infil by lookup] ON [Infil] ([WMUType], [SoilType], [ClimateCenter], [LinerType]);

CREATE TABLE [Parameter Limits] (
  [Parameter_ID] INTEGER,
  [WMU_Type] TEXT COLLATE NOCASE,
  [Min] REAL,
  [Max] REAL
);

-- Model input templates: their rows are designed together with the model program.
CREATE TABLE [Model File Lines] (
  [WMU_Type] TEXT COLLATE NOCASE,
  [Liner] TEXT COLLATE NOCASE,
  [Chem_Type] TEXT COLLATE NOCASE,
  [Sequence] INTEGER,
  [Item] TEXT,
  [Variable_Ref] TEXT
);

CREATE TABLE [Site File Lines] (
  [WMU_Type] TEXT COLLATE NOCASE,
  [Liner] TEXT COLLATE NOCASE,
  [Sequence] INTEGER,
  [Item] TEXT
);

CREATE TABLE [Aquiferal Model Inputs] (
  [Aq_Type] INTEGER,
  [Type] TEXT COLLATE NOCASE,
  [Sequence] INTEGER,
  [Item] TEXT
);

CREATE TABLE [Metals] (
  [CAS] INTEGER,
  [MetalID] INTEGER
);

------------------------------------------------------------------------------------------
-- Saved queries of the Tier 1 report. Each returns one row whose first column counts the
-- selected Tier 1 constituents (SelChems) whose minimum liner, for that WMU type and kind
-- of standard, is that liner: NL the no-liner threshold is at least the leachate
-- concentration; SL the no-liner threshold is below it and the single-liner threshold at
-- least it; CL both are below it (or the single-liner threshold is missing) and the
-- composite-liner threshold is at least it. A constituent whose no-liner threshold is
-- missing has no minimum liner, as on the summary page.
------------------------------------------------------------------------------------------

CREATE VIEW [LF_MCL_NL_C] AS
  SELECT COUNT(*) AS [ConstituentCount]
  FROM (SELECT s.[Leachateconc] AS c,
           (SELECT [MCLLCTV] FROM [LCTV] WHERE [CAS] = s.[CASNumber] AND [WMUType] = 0 AND [Liner] = 0) AS t0
        FROM [SelChems] AS s)
  WHERE t0 IS NOT NULL AND t0 >= c;

CREATE VIEW [LF_MCL_SL_C] AS
  SELECT COUNT(*) AS [ConstituentCount]
  FROM (SELECT s.[Leachateconc] AS c,
           (SELECT [MCLLCTV] FROM [LCTV] WHERE [CAS] = s.[CASNumber] AND [WMUType] = 0 AND [Liner] = 0) AS t0,
           (SELECT [MCLLCTV] FROM [LCTV] WHERE [CAS] = s.[CASNumber] AND [WMUType] = 0 AND [Liner] = 1) AS t1
        FROM [SelChems] AS s)
  WHERE t0 IS NOT NULL AND t0 < c AND t1 >= c;

CREATE VIEW [LF_MCL_CL_C] AS
  SELECT COUNT(*) AS [ConstituentCount]
  FROM (SELECT s.[Leachateconc] AS c,
           (SELECT [MCLLCTV] FROM [LCTV] WHERE [CAS] = s.[CASNumber] AND [WMUType] = 0 AND [Liner] = 0) AS t0,
           (SELECT [MCLLCTV] FROM [LCTV] WHERE [CAS] = s.[CASNumber] AND [WMUType] = 0 AND [Liner] = 1) AS t1,
           (SELECT [MCLLCTV] FROM [LCTV] WHERE [CAS] = s.[CASNumber] AND [WMUType] = 0 AND [Liner] = 2) AS t2
        FROM [SelChems] AS s)
  WHERE t0 IS NOT NULL AND t0 < c AND NOT COALESCE(t1 >= c, 0) AND t2 >= c;

CREATE VIEW [LF_HBN_NL_C] AS
  SELECT COUNT(*) AS [ConstituentCount]
  FROM (SELECT s.[Leachateconc] AS c,
           (SELECT [HBNLCTV] FROM [LCTV] WHERE [CAS] = s.[CASNumber] AND [WMUType] = 0 AND [Liner] = 0) AS t0
        FROM [SelChems] AS s)
  WHERE t0 IS NOT NULL AND t0 >= c;

CREATE VIEW [LF_HBN_SL_C] AS
  SELECT COUNT(*) AS [ConstituentCount]
  FROM (SELECT s.[Leachateconc] AS c,
           (SELECT [HBNLCTV] FROM [LCTV] WHERE [CAS] = s.[CASNumber] AND [WMUType] = 0 AND [Liner] = 0) AS t0,
           (SELECT [HBNLCTV] FROM [LCTV] WHERE [CAS] = s.[CASNumber] AND [WMUType] = 0 AND [Liner] = 1) AS t1
        FROM [SelChems] AS s)
  WHERE t0 IS NOT NULL AND t0 < c AND t1 >= c;

CREATE VIEW [LF_HBN_CL_C] AS
  SELECT COUNT(*) AS [ConstituentCount]
  FROM (SELECT s.[Leachateconc] AS c,
           (SELECT [HBNLCTV] FROM [LCTV] WHERE [CAS] = s.[CASNumber] AND [WMUType] = 0 AND [Liner] = 0) AS t0,
           (SELECT [HBNLCTV] FROM [LCTV] WHERE [CAS] = s.[CASNumber] AND [WMUType] = 0 AND [Liner] = 1) AS t1,
           (SELECT [HBNLCTV] FROM [LCTV] WHERE [CAS] = s.[CASNumber] AND [WMUType] = 0 AND [Liner] = 2) AS t2
        FROM [SelChems] AS s)
  WHERE t0 IS NOT NULL AND t0 < c AND NOT COALESCE(t1 >= c, 0) AND t2 >= c;

CREATE VIEW [SI_MCL_NL_C] AS
  SELECT COUNT(*) AS [ConstituentCount]
  FROM (SELECT s.[Leachateconc] AS c,
           (SELECT [MCLLCTV] FROM [LCTV] WHERE [CAS] = s.[CASNumber] AND [WMUType] = 1 AND [Liner] = 0) AS t0
        FROM [SelChems] AS s)
  WHERE t0 IS NOT NULL AND t0 >= c;

CREATE VIEW [SI_MCL_SL_C] AS
  SELECT COUNT(*) AS [ConstituentCount]
  FROM (SELECT s.[Leachateconc] AS c,
           (SELECT [MCLLCTV] FROM [LCTV] WHERE [CAS] = s.[CASNumber] AND [WMUType] = 1 AND [Liner] = 0) AS t0,
           (SELECT [MCLLCTV] FROM [LCTV] WHERE [CAS] = s.[CASNumber] AND [WMUType] = 1 AND [Liner] = 1) AS t1
        FROM [SelChems] AS s)
  WHERE t0 IS NOT NULL AND t0 < c AND t1 >= c;

CREATE VIEW [SI_MCL_CL_C] AS
  SELECT COUNT(*) AS [ConstituentCount]
  FROM (SELECT s.[Leachateconc] AS c,
           (SELECT [MCLLCTV] FROM [LCTV] WHERE [CAS] = s.[CASNumber] AND [WMUType] = 1 AND [Liner] = 0) AS t0,
           (SELECT [MCLLCTV] FROM [LCTV] WHERE [CAS] = s.[CASNumber] AND [WMUType] = 1 AND [Liner] = 1) AS t1,
           (SELECT [MCLLCTV] FROM [LCTV] WHERE [CAS] = s.[CASNumber] AND [WMUType] = 1 AND [Liner] = 2) AS t2
        FROM [SelChems] AS s)
  WHERE t0 IS NOT NULL AND t0 < c AND NOT COALESCE(t1 >= c, 0) AND t2 >= c;

CREATE VIEW [SI_HBN_NL_C] AS
  SELECT COUNT(*) AS [ConstituentCount]
  FROM (SELECT s.[Leachateconc] AS c,
           (SELECT [HBNLCTV] FROM [LCTV] WHERE [CAS] = s.[CASNumber] AND [WMUType] = 1 AND [Liner] = 0) AS t0
        FROM [SelChems] AS s)
  WHERE t0 IS NOT NULL AND t0 >= c;

CREATE VIEW [SI_HBN_SL_C] AS
  SELECT COUNT(*) AS [ConstituentCount]
  FROM (SELECT s.[Leachateconc] AS c,
           (SELECT [HBNLCTV] FROM [LCTV] WHERE [CAS] = s.[CASNumber] AND [WMUType] = 1 AND [Liner] = 0) AS t0,
           (SELECT [HBNLCTV] FROM [LCTV] WHERE [CAS] = s.[CASNumber] AND [WMUType] = 1 AND [Liner] = 1) AS t1
        FROM [SelChems] AS s)
  WHERE t0 IS NOT NULL AND t0 < c AND t1 >= c;

CREATE VIEW [SI_HBN_CL_C] AS
  SELECT COUNT(*) AS [ConstituentCount]
  FROM (SELECT s.[Leachateconc] AS c,
           (SELECT [HBNLCTV] FROM [LCTV] WHERE [CAS] = s.[CASNumber] AND [WMUType] = 1 AND [Liner] = 0) AS t0,
           (SELECT [HBNLCTV] FROM [LCTV] WHERE [CAS] = s.[CASNumber] AND [WMUType] = 1 AND [Liner] = 1) AS t1,
           (SELECT [HBNLCTV] FROM [LCTV] WHERE [CAS] = s.[CASNumber] AND [WMUType] = 1 AND [Liner] = 2) AS t2
        FROM [SelChems] AS s)
  WHERE t0 IS NOT NULL AND t0 < c AND NOT COALESCE(t1 >= c, 0) AND t2 >= c;

CREATE VIEW [WP_MCL_NL_C] AS
  SELECT COUNT(*) AS [ConstituentCount]
  FROM (SELECT s.[Leachateconc] AS c,
           (SELECT [MCLLCTV] FROM [LCTV] WHERE [CAS] = s.[CASNumber] AND [WMUType] = 2 AND [Liner] = 0) AS t0
        FROM [SelChems] AS s)
  WHERE t0 IS NOT NULL AND t0 >= c;

CREATE VIEW [WP_MCL_SL_C] AS
  SELECT COUNT(*) AS [ConstituentCount]
  FROM (SELECT s.[Leachateconc] AS c,
           (SELECT [MCLLCTV] FROM [LCTV] WHERE [CAS] = s.[CASNumber] AND [WMUType] = 2 AND [Liner] = 0) AS t0,
           (SELECT [MCLLCTV] FROM [LCTV] WHERE [CAS] = s.[CASNumber] AND [WMUType] = 2 AND [Liner] = 1) AS t1
        FROM [SelChems] AS s)
  WHERE t0 IS NOT NULL AND t0 < c AND t1 >= c;

CREATE VIEW [WP_MCL_CL_C] AS
  SELECT COUNT(*) AS [ConstituentCount]
  FROM (SELECT s.[Leachateconc] AS c,
           (SELECT [MCLLCTV] FROM [LCTV] WHERE [CAS] = s.[CASNumber] AND [WMUType] = 2 AND [Liner] = 0) AS t0,
           (SELECT [MCLLCTV] FROM [LCTV] WHERE [CAS] = s.[CASNumber] AND [WMUType] = 2 AND [Liner] = 1) AS t1,
           (SELECT [MCLLCTV] FROM [LCTV] WHERE [CAS] = s.[CASNumber] AND [WMUType] = 2 AND [Liner] = 2) AS t2
        FROM [SelChems] AS s)
  WHERE t0 IS NOT NULL AND t0 < c AND NOT COALESCE(t1 >= c, 0) AND t2 >= c;

CREATE VIEW [WP_HBN_NL_C] AS
  SELECT COUNT(*) AS [ConstituentCount]
  FROM (SELECT s.[Leachateconc] AS c,
           (SELECT [HBNLCTV] FROM [LCTV] WHERE [CAS] = s.[CASNumber] AND [WMUType] = 2 AND [Liner] = 0) AS t0
        FROM [SelChems] AS s)
  WHERE t0 IS NOT NULL AND t0 >= c;

CREATE VIEW [WP_HBN_SL_C] AS
  SELECT COUNT(*) AS [ConstituentCount]
  FROM (SELECT s.[Leachateconc] AS c,
           (SELECT [HBNLCTV] FROM [LCTV] WHERE [CAS] = s.[CASNumber] AND [WMUType] = 2 AND [Liner] = 0) AS t0,
           (SELECT [HBNLCTV] FROM [LCTV] WHERE [CAS] = s.[CASNumber] AND [WMUType] = 2 AND [Liner] = 1) AS t1
        FROM [SelChems] AS s)
  WHERE t0 IS NOT NULL AND t0 < c AND t1 >= c;

CREATE VIEW [WP_HBN_CL_C] AS
  SELECT COUNT(*) AS [ConstituentCount]
  FROM (SELECT s.[Leachateconc] AS c,
           (SELECT [HBNLCTV] FROM [LCTV] WHERE [CAS] = s.[CASNumber] AND [WMUType] = 2 AND [Liner] = 0) AS t0,
           (SELECT [HBNLCTV] FROM [LCTV] WHERE [CAS] = s.[CASNumber] AND [WMUType] = 2 AND [Liner] = 1) AS t1,
           (SELECT [HBNLCTV] FROM [LCTV] WHERE [CAS] = s.[CASNumber] AND [WMUType] = 2 AND [Liner] = 2) AS t2
        FROM [SelChems] AS s)
  WHERE t0 IS NOT NULL AND t0 < c AND NOT COALESCE(t1 >= c, 0) AND t2 >= c;

CREATE VIEW [LAU_MCL_NL_C] AS
  SELECT COUNT(*) AS [ConstituentCount]
  FROM (SELECT s.[Leachateconc] AS c,
           (SELECT [MCLLCTV] FROM [LCTV] WHERE [CAS] = s.[CASNumber] AND [WMUType] = 3 AND [Liner] = 0) AS t0
        FROM [SelChems] AS s)
  WHERE t0 IS NOT NULL AND t0 >= c;

CREATE VIEW [LAU_HBN_NL_C] AS
  SELECT COUNT(*) AS [ConstituentCount]
  FROM (SELECT s.[Leachateconc] AS c,
           (SELECT [HBNLCTV] FROM [LCTV] WHERE [CAS] = s.[CASNumber] AND [WMUType] = 3 AND [Liner] = 0) AS t0
        FROM [SelChems] AS s)
  WHERE t0 IS NOT NULL AND t0 >= c;
