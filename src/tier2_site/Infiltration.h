#pragma once

#include "core/Database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

// The site calculations behind the infiltration pages: the rate look-ups in Infil,
// the rates of a surface impoundment in contact with the water table, the
// transmissivity check, and the rows the pages keep in the analysis tables.
namespace Analysis {

// Hydraulic conductivity (m/yr) of a sludge layer; a, b and c in metres.
double CalcSludgeConductivity(double a, double b, double c);

// True when an aquifer of thickness H (m) and conductivity K (m/yr), under
// recharge R (m/yr), is likely to support a drinking-water well.
bool CheckTransmissivity(double thickness, double conductivity, double recharge);

} // namespace Analysis

namespace Infiltration {

inline const QString kMonteCarlo = QStringLiteral("Monte Carlo");
inline const QString kNotApplicable = QStringLiteral("N/A");

// One entry of a soil list: the text shown, soilType and soilTypeName.
struct SoilEntry {
    QString text;
    int soilType;
    QString soilTypeName;
};

// The landfill page writes a blank before the parenthesis, the other two pages do not.
const QList<SoilEntry>& LandfillSoilEntries();
const QList<SoilEntry>& WastePileSoilEntries();
// The waste permeability entries; the position is wasteConductivity.
const QStringList& PermeabilityEntries();
// "LOW", "MED", "HIGH" for 0..2, else empty.
QString PermeabilityKey(int wasteConductivity);

// The entry a page selects for soilTypeName: the first whose upper-cased text contains
// it, "Unknown soil type" when it is empty, -1 when no entry contains it.
int SoilEntryFor(const QList<SoilEntry>& entries, const QString& soilTypeName);

// A rate as the analysis tables keep it: every digit of the double, a period as
// decimal point and no zero before it (.0254, 1E-05).
QString RateText(double rate);
// The number a stored rate text holds; nothing for "Monte Carlo", "N/A" or empty text.
std::optional<double> RateValue(const QString& text);
// A stored cell as the rate grids show it; texts that are no number show as stored.
// Values at or above sciFrom, or below 0.001, are shown in scientific form.
QString GridDisplay(const QString& stored, double sciFrom = 1000.0);

// InfilRate of the first Infil row for the WMU type, soil (or permeability) key, climate
// centre and liner type (empty: any liner type); nothing when there is none.
std::optional<double> LookupInfilRate(const QString& wmuCode, const QString& soilKey, int climateCenter,
                                      const QString& linerType);

// What a SetInfil computes. An empty text column is left as the table holds it.
struct PageRates {
    bool writeInfiltration = false;
    QString noLiner, singleLiner, compositeLiner;
    bool writeRecharge = false;
    QString recharge;
    // The rates the Infil table lacks ("no-liner infiltration rate", ...); their cells stay empty.
    QStringList missing;
};

// The landfill page (landfill, surface impoundment, land application unit).
PageRates LandfillPageRates(const QString& wmuCode, int soilType, const QString& soilTypeName,
                            const QString& soilEntryText, int climateCenter);
// The waste pile page.
PageRates WastePilePageRates(int wasteConductivity, int soilType, const QString& soilTypeName,
                             const QString& soilEntryText, int climateCenter);
// The user-defined infiltration page: the recharge rate only.
PageRates RechargeOnlyRates(const QString& soilTypeName, const QString& soilEntryText, int climateCenter);

// Writes the computed columns into the one row of CalInfRate and CalRchgRate; false (with
// the reason) when a table could not be read or written, and then neither was changed.
bool StoreRates(const PageRates& rates, QString* error = nullptr);

// The message that tells the user which rates Infil lacks; empty when none.
QString MissingRatesMessage(const QStringList& missing, bool wastePile);

// The rates of a surface impoundment from its depths (m): base d, water table w
// (-1 not given), sludge thickness s and ponding depth p.
struct ImpoundmentRates {
    bool inContact = false;   // false: the model draws all three rates
    QString problem;          // in contact, but the rates cannot be calculated
    double ks = 0, noLiner = 0, keff = 0, singleLiner = 0;
};
ImpoundmentRates CalcImpoundmentRates(float d, float w, float s, float p);
// Stores them in CalInfRate (empty cells when they could not be calculated) and,
// in verbose mode, logs the calculation. false (with the reason) when nothing was stored.
bool StoreImpoundmentRates(const ImpoundmentRates& rates, QString* error = nullptr);

// Sets the columns of a single-row table, adding its row when it has none; false (with
// the reason) when the table could not be read or written, and then nothing was written.
bool WriteSingleRow(const QString& table, const QStringList& columns, const QVariantList& values,
                    QString* error = nullptr);

// The one row of a single-row table as text, in the given column order (empty when no
// row, and when the table could not be read, which Failed() tells apart).
Db::ReadList<QString> ReadSingleRow(const QString& table, const QStringList& columns);

// The site choices the infiltration pages keep in Infiltration Controls.
struct SiteChoices {
    std::optional<int> soilType;        // nothing: the soil columns stay as they are
    QString soilTypeText;
    std::optional<int> climateCenter;   // nothing: the climate columns stay as they are
    QString climateCenterText;
    bool writeWaste = true;
    std::optional<int> wasteConductivity;   // nothing writes Null
    QString wasteCondText;
};
// Writes the choices (adding the row when the table is empty); with verify, reads them
// back and writes again until they match, at most `attempts` times. false (with the
// reason of the last failed write) when they were not stored.
bool StoreSiteChoices(const SiteChoices& choices, bool verify, QString* error = nullptr, int attempts = 3);

// Appends lines to the diagnostic log (CP1252, CR LF). When the file is missing it is
// created, unless mustExist is set, in which case nothing is written and false returned.
bool AppendToLog(const QStringList& lines, bool mustExist = false);
QString LogPath();

} // namespace Infiltration
