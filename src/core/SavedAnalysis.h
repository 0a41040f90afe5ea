#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Saved analyses: the ".zlk" file with its companion database.
namespace Analysis {

// Closes every other window, loads the saved analysis, asks for the tier and opens
// that tier's first page; false (after telling the user) when nothing was loaded.
bool OpenAnalysis(const QString& path);
// Saves the open analysis under path; false when nothing was saved.
bool SaveAnalysis(const QString& path);
// Asks for a file name and saves under it; false when cancelled or not saved.
bool SaveAnalysisAs();
// The file name chosen last in the open or the save dialog; each starts with it.
QString& LastChosenFileName();

// The 18 tables that make up an analysis, in the order save and open copy them.
const QStringList& AnalysisTables();

// The companion database beside a saved analysis: the file name's extension
// replaced by ".mdb" (appended when the name has none, or is itself ".mdb").
QString CompanionPath(const QString& path);

// A model result value as a saved result line holds it: "1.2345E-03".
QString FormatResultValue(double value);
// One saved result line: the result file's name in 40 columns, then the values.
QString FormatSavedResultLine(const QString& resultFileName, const QList<double>& values);
// The values of a saved result line, read from column 41 on.
QList<double> SavedResultValues(const QString& line);
// The result lines of a saved analysis file: every non-empty line after line 12
// (none when the file cannot be read).
QStringList ReadSavedResultLines(const QString& path);
// The values of the line that belongs to a result file (its name, case ignored).
std::optional<QList<double>> FindSavedResult(const QStringList& resultLines, const QString& resultFileName);

// Steps of opening and saving that belong to the rest of the program.
// Closes every window but the main window.
void CloseWindowsForOpen();
// Deletes the model's work files from the run folder unless verbose mode is on.
void ClearRunFolderForOpen();
// Puts the path at the top of the recent-file list.
void AddToRecentFiles(const QString& path);

} // namespace Analysis
