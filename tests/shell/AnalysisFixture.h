#pragma once

#include <QString>

// The analysis tables of zelk.mdb, as the shipped database lays them out, with a few
// shipped rows and some user entries, for tests of the operations on the open analysis.
inline QString AnalysisTablesFixture()
{
    return QStringLiteral(R"SQL(
CREATE TABLE [CalInfRate] ([NoLiner] TEXT, [SingleLiner] TEXT, [Composite Liner] TEXT);
CREATE TABLE [CalRchgRate] ([All_Scenarios] TEXT);
CREATE TABLE [Facility] ([Facility_Info] TEXT, [Value] TEXT);
CREATE TABLE [LocationParameters] ([ID] INTEGER, [WMU_Type] TEXT, [Parameter] TEXT, [Value] REAL, [ent_value] REAL, [Justification] TEXT);
CREATE TABLE [LocChems] ([CAS] INTEGER, [ChemicalName] TEXT, [ChemicalType] TEXT, [Carcinogen] TEXT, [MWt_Value] REAL, [Solubility_Value] REAL, [Solubility_Source] TEXT, [Log Koc] REAL, [Log Koc_Source] TEXT, [Ka] REAL, [Ka_Source] TEXT, [Kn] REAL, [Kn_Source] TEXT, [Kb] REAL, [Kb_Source] TEXT, [DA] REAL, [DA_Source] TEXT, [DW] REAL, [DW_Source] TEXT, [HLC] REAL, [HLC_Source] TEXT, [Leachateconc] REAL, [Kd] REAL, [Kd_Justification] TEXT, [Decay_Coeff] REAL, [Decay_Coeff_Justification] TEXT, [Standard_Name] TEXT, [Standard_Value] REAL, [Standard_Justification] TEXT, [Exposure_Duration] REAL);
CREATE TABLE [LocDChems] ([CAS] INTEGER, [ChemicalName] TEXT, [ChemicalType] TEXT, [Carcinogen] TEXT, [MWt_Value] REAL, [Solubility_Value] REAL, [Solubility_Source] TEXT, [Log Koc] REAL, [Log Koc_Source] TEXT, [Ka] REAL, [Ka_Source] TEXT, [Kn] REAL, [Kn_Source] TEXT, [Kb] REAL, [Kb_Source] TEXT, [DA] REAL, [DA_Source] TEXT, [DW] REAL, [DW_Source] TEXT, [HLC] REAL, [HLC_Source] TEXT, [Leachateconc] REAL, [Kd] REAL, [Kd_Justification] TEXT, [Decay_Coeff] REAL, [Decay_Coeff_Justification] TEXT, [Standard_Name] TEXT, [Standard_Value] REAL, [Standard_Justification] TEXT, [Exposure_Duration] REAL, [Parent_CAS] INTEGER, [Parent_Name] TEXT);
CREATE TABLE [SelChems] ([CASNumber] INTEGER, [CAS_Str] TEXT, [ChemicalName] TEXT, [Leachateconc] REAL);
CREATE TABLE [SiteSpecific] ([Caption] TEXT, [Default] REAL, [Value] REAL, [Justification] TEXT, [ParameterID] INTEGER);
CREATE TABLE [Subsurface Parameters] ([ID] INTEGER, [Parameter] TEXT, [Value] REAL, [ent_value] REAL, [Justification] TEXT);
CREATE TABLE [Parent Results] ([CAS] INTEGER, [Liner] INTEGER, [Standard] TEXT, [result] REAL, [Protective] TEXT, [DAF] REAL, [LCTV] REAL, [TC_Cap] TEXT, [1K_Cap] TEXT, [Dtr_Cap] TEXT, [Sol_Cap] TEXT, [std_value] REAL);
CREATE TABLE [Daughter Results] ([CAS] INTEGER, [Parent_CAS] INTEGER, [Liner] INTEGER, [Standard] TEXT, [result] REAL, [Protective] TEXT, [DAF] REAL, [LCTV] REAL, [TC_Cap] TEXT, [1K_Cap] TEXT, [Sol_Cap] TEXT, [std_value] REAL);
CREATE TABLE [Infiltration Controls] ([Soil_Type] INTEGER, [Soil_Type_Text] TEXT, [Climate_Center] INTEGER, [Climate_Center_Text] TEXT, [Waste_Conductivity] INTEGER, [Waste_Cond_Text] TEXT, [Aquifer_Selection] INTEGER, [Aquifer_Description] TEXT);
CREATE TABLE [Snapshot of Location Parameters] ([ID] INTEGER, [WMU_Type] TEXT, [Parameter] TEXT, [Value] REAL, [ent_value] REAL, [Justification] TEXT);
CREATE TABLE [Snapshot of Infiltration Controls] ([Soil_Type] INTEGER, [Soil_Type_Text] TEXT, [Climate_Center] INTEGER, [Climate_Center_Text] TEXT, [Waste_Conductivity] INTEGER, [Waste_Cond_Text] TEXT, [Aquifer_Selection] INTEGER, [Aquifer_Description] TEXT, [WMU_Type] INTEGER);
CREATE TABLE [Snapshot of Subsurface Parameters] ([ID] INTEGER, [Parameter] TEXT, [Value] REAL, [ent_value] REAL, [Justification] TEXT);
CREATE TABLE [Snapshot of Site Specific Infiltration] ([Caption] TEXT, [Default] REAL, [Value] REAL, [Justification] TEXT, [ParameterID] INTEGER);
CREATE TABLE [Snapshot of LocChems] ([CAS] INTEGER, [ChemicalName] TEXT, [ChemicalType] TEXT, [Carcinogen] TEXT, [MWt_Value] REAL, [Solubility_Value] REAL, [Solubility_Source] TEXT, [Log Koc] REAL, [Log Koc_Source] TEXT, [Ka] REAL, [Ka_Source] TEXT, [Kn] REAL, [Kn_Source] TEXT, [Kb] REAL, [Kb_Source] TEXT, [DA] REAL, [DA_Source] TEXT, [DW] REAL, [DW_Source] TEXT, [HLC] REAL, [HLC_Source] TEXT, [Leachateconc] REAL, [Kd] REAL, [Kd_Justification] TEXT, [Decay_Coeff] REAL, [Decay_Coeff_Justification] TEXT, [Standard_Name] TEXT, [Standard_Value] REAL, [Standard_Justification] TEXT, [Exposure_Duration] REAL);
CREATE TABLE [Snapshot of LocDChems] ([CAS] INTEGER, [ChemicalName] TEXT, [ChemicalType] TEXT, [Carcinogen] TEXT, [MWt_Value] REAL, [Solubility_Value] REAL, [Solubility_Source] TEXT, [Log Koc] REAL, [Log Koc_Source] TEXT, [Ka] REAL, [Ka_Source] TEXT, [Kn] REAL, [Kn_Source] TEXT, [Kb] REAL, [Kb_Source] TEXT, [DA] REAL, [DA_Source] TEXT, [DW] REAL, [DW_Source] TEXT, [HLC] REAL, [HLC_Source] TEXT, [Leachateconc] REAL, [Kd] REAL, [Kd_Justification] TEXT, [Decay_Coeff] REAL, [Decay_Coeff_Justification] TEXT, [Standard_Name] TEXT, [Standard_Value] REAL, [Standard_Justification] TEXT, [Exposure_Duration] REAL, [Parent_CAS] INTEGER, [Parent_Name] TEXT);
CREATE TABLE [Snapshot of Parent Results] ([CAS] INTEGER, [Liner] INTEGER, [Standard] TEXT, [result] REAL, [Protective] TEXT, [DAF] REAL, [LCTV] REAL, [TC_Cap] TEXT, [1K_Cap] TEXT, [Dtr_Cap] TEXT, [Sol_Cap] TEXT, [std_value] REAL);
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
)SQL");
}
