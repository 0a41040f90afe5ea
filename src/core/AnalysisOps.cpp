/*
 * Resets or marks the open analysis without a window. ResetAnalysisData clears the in-memory
 * record, then the user's columns and rows of the analysis tables in the program database, then
 * the model's work files in the run folder. MarkAnalysisChanged only sets the modified flag.
 * InfiltrationPageName picks the infiltration page's form name from the mode and the unit type
 * code.
 */
#include "core/AnalysisOps.h"

#include "core/AnalysisState.h"
#include "core/Database.h"
#include "core/ProgramFolder.h"

#include <QDir>
#include <QFile>

namespace Analysis {

namespace {

// The user's columns of the analysis tables that a new analysis starts without, in
// table order; the shipped rows stay.
constexpr const char* kTableResets[] = {
    "UPDATE [CalRchgRate] SET [All_Scenarios] = ''",
    "UPDATE [Facility] SET [Value] = NULL",
    "UPDATE [LocationParameters] SET [ent_value] = NULL, [Justification] = NULL",
    "UPDATE [Snapshot of Location Parameters] SET [ent_value] = NULL",
    "DELETE FROM [LocChems]",
    "DELETE FROM [Snapshot of LocChems]",
    "DELETE FROM [LocDChems]",
    "DELETE FROM [Snapshot of LocDChems]",
    "DELETE FROM [Parent Results]",
    "DELETE FROM [Daughter Results]",
    "DELETE FROM [SelChems]",
    "UPDATE [SiteSpecific] SET [Value] = NULL, [Justification] = NULL",
    "DELETE FROM [Snapshot of Site Specific Infiltration]",
    ("UPDATE [Infiltration Controls] SET [Soil_Type] = NULL, [Soil_Type_Text] = NULL, [Climate_Center] = NULL, "
     "[Climate_Center_Text] = NULL, [Waste_Conductivity] = NULL, [Waste_Cond_Text] = NULL"),
    "DELETE FROM [Snapshot of Infiltration Controls]",
    "UPDATE [Subsurface Parameters] SET [ent_value] = NULL, [Justification] = NULL",
    "UPDATE [Snapshot of Subsurface Parameters] SET [ent_value] = NULL",
};

void ResetAnalysisTables()
{
    // Opens the program database when none is open; if that fails, the tables are left as they are
    // and nothing is reported.
    if (!Db::IsOpen() && !Db::OpenProgramDatabase())
        return;
    // Every statement below runs inside this one transaction, which is committed only after the
    // last one.
    Db::Transaction transaction;
    // Every column of the calculated infiltration rates goes back to Null.
    const QStringList rateColumns = Db::Columns(Db::Connection(), QStringLiteral("CalInfRate"));
    // The columns are read from the table itself, so every column it has is nulled. An empty list
    // skips the statement, which would otherwise carry no assignments after SET.
    if (!rateColumns.isEmpty()) {
        QStringList assignments;
        for (const QString& column : rateColumns)
            assignments << Db::Quoted(column) + QStringLiteral(" = NULL");
        Db::Exec(QStringLiteral("UPDATE [CalInfRate] SET ") + assignments.join(QStringLiteral(", ")));
    }
    for (const char* statement : kTableResets)
        Db::Exec(QString::fromLatin1(statement));
    transaction.Commit();
}

} // namespace

void MarkAnalysisChanged()
{
    AnalysisState::Get().analysisFile.modified = true;
}

void ResetAnalysisData()
{
    AnalysisState& state = AnalysisState::Get();
    state.analysisFile = AnalysisFile{};
    state.ResetFields();
    // The database may still be closed at this point; ResetAnalysisTables opens it itself.
    ResetAnalysisTables();
    CleanRunFolder();
}

void CleanRunFolder()
{
    // In verbose mode no work file is deleted.
    if (AppSettings::Get().verboseMode)
        return;
    QDir run(ProgramFolder::RunFolder());
    if (!run.exists())
        return;
    // Matched without regard to letter case, as the model writes upper-case names.
    const QStringList patterns = {QStringLiteral("*.dat"), QStringLiteral("*.in"), QStringLiteral("*.out"),
                                  QStringLiteral("*.sat")};
    for (const QString& pattern : patterns) {
        // Ordinary files only: hidden and system files are not the model's work files.
        const QStringList files = run.entryList({pattern}, QDir::Files);
        for (const QString& name : files)
            QFile::remove(run.filePath(name));
    }
}

QString InfiltrationPageName(int infiltrationMode, const QString& wmuTypeCode)
{
    // Mode 1 wins over the unit type. Otherwise only "WP" gets its own page, and any other code,
    // the empty one included, gets the LF page: mode 0 with "SI" gives frmLAEInfiltLF.
    if (infiltrationMode == 1)
        return QStringLiteral("frmLAEInfiltUD");
    if (wmuTypeCode == QLatin1String("WP"))
        return QStringLiteral("frmLAEInfiltWP");
    return QStringLiteral("frmLAEInfiltLF");
}

} // namespace Analysis
