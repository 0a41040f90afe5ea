/*
 * Runs the feasibility screen of a Tier 2 analysis by loading a shared library at run time and
 * calling its Morvane routine with the log setting, a data-source name, the log path and the WMU
 * type code. The status the routine returns is turned into text by StatusText, ErrorText and
 * ScreenMessage: 0 means feasible, positive values an infeasible scenario and negative values a
 * fatal error. RunFeasibilityScreen reads and writes AnalysisState: it passes the WMU code in and
 * reads it back. It changes the process's current directory, and sets an environment variable for
 * the infiltration mode only around the call.
 */
#include "tier2_site/Morvane.h"

#include "core/AnalysisState.h"
#include "core/ProgramFolder.h"
#include "platform/MessageBox.h"
#include "tier2_site/Infiltration.h"

#include <QDir>
#include <QFile>
#include <QLibrary>

#include <cstdint>

namespace Morvane {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The routine's arguments: log flag, data-source name and length, log path and length,
// WMU code buffer and length, status.
using MorvaneRoutine = void (*)(int16_t*, const char*, int16_t, const char*, int16_t, char*, int16_t, int16_t*);

// Used for failures before the routine runs: an unwritable log, a library that will not load, or a
// routine that is missing.
void ShowFailure(const QString& reason)
{
    MessageBox::Show(QStringLiteral("ZELK could not run the feasibility screen: ") + reason + kCrLf + kCrLf +
                     QStringLiteral("It is unlikely you will be able to continue this Tier2 Analysis until "
                                    "this is corrected."));
}

} // namespace

QString StatusText(int status, const QString& wmuCode)
{
    // Only status 1 depends on the WMU code: "SI" gets the ponded-water text and any other code
    // the base-intersects text. Statuses 2 to 4 ignore the code, and every other status gives an
    // empty string.
    switch (status) {
    case 1:
        if (wmuCode == QLatin1String("SI"))
            return QStringLiteral("The Morvane has determined from the site-specific information provided ") +
                   QStringLiteral("that there is an extremely high likelihood that the elevation of the ponded "
                                  "water in the impoundment ") +
                   QStringLiteral("is at or below the water table.  This is an infeasible scenario for ZELK Tier 2.") +
                   kCrLf + kCrLf +
                   QStringLiteral("If appropriate for your site, decrease the depth of the WMU base below the ground "
                                  "surface ") +
                   QStringLiteral("and/or increase the ponding depth, or specify a depth to the water table.  If "
                                  "either of ") +
                   QStringLiteral("these suggestions is inapporpriate, you should consider a Tier 3 analysis for "
                                  "this site.");
        return QStringLiteral("The Morvane has determined from the site-specific information provided ") +
               QStringLiteral("that there is an extremely high likelihood that the base of the WMU intersects the "
                              "water table. ") +
               QStringLiteral("This is an infeasible scenario for ZELK Tier 2.") + kCrLf +
               QStringLiteral("If appropriate for your site, decrease the depth of the WMU base below the ground "
                              "surface ") +
               QStringLiteral(", or specify a depth to the water table.  If these suggestions are inapporpriate, "
                              "you should consider ") +
               QStringLiteral("a Tier 3 analysis for this site.");
    case 2:
        return QStringLiteral("The Morvane has determined from the site-specific information provided ") +
               QStringLiteral("that there is an extremely high likelihood that infiltration-induced mounding of the "
                              "water table ") +
               QStringLiteral("exceeds the ground surface elevation.  This is an infeasible scenario for ZELK Tier 2.") +
               kCrLf +
               QStringLiteral("If appropriate for your site, specify or increase the specified value for: the depth "
                              "to ") +
               QStringLiteral("the water table, aquifer hydraulic conductivity, or aquifer thickness.  If any of "
                              "these ") +
               QStringLiteral("suggestions is inapporpriate, you should consider a Tier 3 analysis for this site.");
    case 3:
        return QStringLiteral("The Morvane has determined from the site-specific information provided ") + kCrLf +
               QStringLiteral("that there is an extremely high likelihood that infiltration specified by the user ") +
               kCrLf +
               QStringLiteral("exceeds the maximum infiltration limit. This is an infeasible scenario for ZELK "
                              "Tier 2. ") +
               kCrLf + kCrLf +
               QStringLiteral("If appropriate for your site, decrease the site-specific Infiltration rate, ") + kCrLf +
               QStringLiteral("decrease the depth of the WMU base below the ground surface, and/or ") + kCrLf +
               QStringLiteral("specify or increase the value for: the depth to ") + kCrLf +
               QStringLiteral("the water table, aquifer hydraulic conductivity, or aquifer thickness.  If any of "
                              "these ") +
               kCrLf +
               QStringLiteral("suggestions is inappropriate, you should consider a Tier 3 analysis for this site.");
    case 4:
        return QStringLiteral("The Morvane has determined from the site-specific information provided ") +
               QStringLiteral("that there is an extremely high likelihood that infiltration-induced mounding of the "
                              "water table exceeds the ground surface elevation.  ") +
               QStringLiteral("This is an infeasible scenario for ZELK Tier 2.") + kCrLf +
               QStringLiteral("If appropriate for your site, increase the specified value for: the depth to ") +
               QStringLiteral("to the water table, aquifer hydraulic conductivity, or aquifer thickness.  If any of "
                              "these ") +
               QStringLiteral("suggestions is inapporpriate, you should consider a Tier 3 analysis for this site.");
    default:
        return QString();
    }
}

QString ErrorText(int status)
{
    // Any negative status not listed here gives an empty string, so ScreenMessage then has no
    // detail after its colon.
    switch (status) {
    case -2: return QStringLiteral("Error: The specified LOGPath does not exist");
    case -11: return QStringLiteral("Error: f90SQLAllocHandle unsuccessful (Environmental Handle)");
    case -12: return QStringLiteral("Error: f90SQLSetEnvAttr unsuccessful");
    case -13: return QStringLiteral("Error: f90SQLAllocHandle unsuccessful (Connection Handle)");
    case -14: return QStringLiteral("Error: f90SQLConnect unsuccessful");
    case -15: return QStringLiteral("Error: f90SQLAllocHandle unsuccessful (Statement Handle)");
    case -16: return QStringLiteral("Error: f90SQLExecDirect unsuccessful");
    case -17: return QStringLiteral("Error: f90SQLBindCol unsuccessful");
    case -18: return QStringLiteral("Error: f90SQLFetch unsuccessful");
    case -19: return QStringLiteral("Error: f90SQLCloseCursor unsuccessful");
    case -20: return QStringLiteral("Error: f90SQLFreeHandle unsuccessful (Statement Handle)");
    case -21: return QStringLiteral("Error: f90SQLDisconnect unsuccessful");
    case -22: return QStringLiteral("Error: f90SQLFreeHandle unsuccessful (Connection Handle)");
    case -23: return QStringLiteral("Error: f90SQLFreeHandle unsuccessful (Environmental Handle)");
    case -25: return QStringLiteral("Error: Failed in memory Allocation for WCN variable");
    case -30: return QStringLiteral("Error in MORVMOD: Division by zero");
    case -91: return QStringLiteral("Error: Failed opening file specified in LogPath");
    case -92: return QStringLiteral("Error: Failed writing to file specified in LogPath");
    default: return QString();
    }
}

QString ScreenMessage(int status, const QString& wmuCode)
{
    // A status of 0 needs no message. A positive status gets the infeasible heading, and a
    // negative one the fatal-error text. For example, status 5 gives the heading followed by blank
    // detail, because StatusText has no text for it.
    if (status == 0)
        return QString();
    if (status > 0)
        return QStringLiteral("Your inputs did not result in a feasible model scenario.") + kCrLf + kCrLf +
               StatusText(status, wmuCode).trimmed();
    return QStringLiteral("The Morvane has generated a fatal error: ") + ErrorText(status).trimmed() + kCrLf +
           QStringLiteral("It is unlikely you will be able to continue this Tier2 Analysis unless you supply more "
                          "Site-Specific Information.") +
           kCrLf + QStringLiteral("Please report this error to the point of contact identified in the about box") +
           QStringLiteral(" using bug report guidance found in the readme.pdf file");
}

bool RunFeasibilityScreen()
{
    AnalysisState& state = AnalysisState::Get();
    const bool verbose = AppSettings::Get().verboseMode;
    const QString logPath = Infiltration::LogPath();

    // In verbose mode a header is appended to the log first. If that fails, the call stops before
    // the library is loaded.
    if (verbose && !Infiltration::AppendToLog({QString(), QStringLiteral("STARTING MORVANE LOG")}, true)) {
        ShowFailure(QStringLiteral("the diagnostic log ") + QDir::toNativeSeparators(logPath) +
                    QStringLiteral(" is missing or cannot be written."));
        return false;
    }

    // The current directory is set to the program folder before the library loads, and it stays
    // that way after this returns.
    QDir::setCurrent(ProgramFolder::Path());

    const QString libraryPath = ProgramFolder::File(QString::fromLatin1(kLibraryFileName));
    QLibrary library(libraryPath);
    if (!library.load()) {
        ShowFailure(QStringLiteral("the feasibility-screening library ") + QDir::toNativeSeparators(libraryPath) +
                    QStringLiteral(" could not be loaded.") + kCrLf + library.errorString());
        return false;
    }
    // QLibrary does not unload a library when it is destroyed, so each exit after a successful
    // load calls unload explicitly.
    const auto routine = reinterpret_cast<MorvaneRoutine>(library.resolve("Morvane"));
    if (!routine) {
        ShowFailure(QStringLiteral("the feasibility-screening library ") + QDir::toNativeSeparators(libraryPath) +
                    QStringLiteral(" has no routine Morvane."));
        library.unload();
        return false;
    }

    // The log flag is -1 when verbose mode is on and 0 when it is off.
    int16_t logFlag = verbose ? -1 : 0;
    const QByteArray dataSource = QByteArrayLiteral("zelk");
    // File names go to the library in the file system's own encoding.
    const QByteArray logPathBytes = QFile::encodeName(QDir::toNativeSeparators(logPath));
    // The code goes in as Latin-1 in a buffer of its current length. The same number of bytes is
    // read back from it, so the code the routine returns keeps the length of the one passed in.
    QByteArray wmuCode = state.wmuTypeCode.toLatin1();
    const auto codeLength = static_cast<int16_t>(wmuCode.size());
    int16_t status = 0;
    // A site-specific rate stays recorded after the user has gone back to the tables' rates,
    // so the library is told, for this call, which infiltration the scenario has.
    qputenv(kInfiltrationModeVariable, state.infiltrationMode == 1 ? QByteArrayLiteral("1") : QByteArrayLiteral("0"));
    routine(&logFlag, dataSource.constData(), static_cast<int16_t>(dataSource.size()), logPathBytes.constData(),
            static_cast<int16_t>(logPathBytes.size()), wmuCode.data(), codeLength, &status);
    qunsetenv(kInfiltrationModeVariable);
    state.wmuTypeCode = QString::fromLatin1(wmuCode.constData(), codeLength);
    library.unload();

    // Only status 0 returns true. Otherwise the status message is shown and false is returned, and
    // OnNext then enables its page again.
    if (status == 0)
        return true;
    MessageBox::Show(ScreenMessage(status, state.wmuTypeCode));
    return false;
}

} // namespace Morvane
