#pragma once

#include <QString>

class ReportEngine;

// Setting up the report of either tier on its engine: the formulas with the facility name,
// the recommendation and the counts read from the analysis database, the template of the
// WMU type and its subreports. The final screen's Report button calls these and then
// prints; tests read the engine's settings back.
namespace Final {

// The Tier 1 report is built exactly when the current tier is "Tier 1".
bool IsTier1Report(const QString& currentTier);

// The report template of the tier and WMU type in the program folder's Reports; empty
// when the WMU type is none of 0 to 3.
QString ReportTemplatePath(bool tier1, int wmuTypeIndex);

// "name = 'value'", every apostrophe of the value doubled.
QString FormulaText(const QString& name, const QString& value);

// The facility name without blanks at either end; empty when the value is Null or the row
// is missing. False, with the reason, when the table cannot be read.
bool ReadFacilityName(QString* name, QString* error);

// The first column of the first row of a count statement. False, with the reason, when the
// statement fails or gives no row, a Null or no whole number from 0 to 32767.
bool ReadCount(const QString& statement, int* count, QString* error);

struct ReportInputs {
    int wmuTypeIndex = -1;
    int infiltrationMode = 0;
    QString result;   // the recommendation as the final screen shows it
    QString show;     // Tier 1: the show-details answer, "6" (Yes) or "7" (No)
};

// Everything up to the print action. False, with the reason, when something the report
// needs cannot be read; the engine then holds a partial set-up that must not be printed.
bool SetUpTier1Report(ReportEngine& engine, const ReportInputs& inputs, QString* error);
bool SetUpTier2Report(ReportEngine& engine, const ReportInputs& inputs, QString* error);

} // namespace Final
