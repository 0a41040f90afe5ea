#pragma once

#include <QString>

// The call of the feasibility-screening library, which judges the whole site
// scenario from the analysis database.
namespace Morvane {

// File name of the library in the program folder.
inline constexpr const char* kLibraryFileName = "libMorvane.so";
// Environment variable through which the library learns infiltrationMode ("1" or "0").
inline constexpr const char* kInfiltrationModeVariable = "ZELK_INFILTRATION_MODE";

// Runs the screen once; true only when the library finds the scenario feasible.
// Every refusal and failure has been shown to the user when it returns false.
bool RunFeasibilityScreen();

// The text of an infeasible scenario (statuses 1 to 4; empty for any other status).
QString StatusText(int status, const QString& wmuCode);
// The text of a fatal error of the library (negative statuses; empty when unknown).
QString ErrorText(int status);
// The message the screen shows for a status; empty for 0.
QString ScreenMessage(int status, const QString& wmuCode);

} // namespace Morvane
