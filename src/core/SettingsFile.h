#pragma once

#include <QString>
#include <QStringList>

// The settings file "tarnevod.ini" in the program folder and the recent-file list
// it keeps (part of the Display module).
namespace zelk::Display {

// Fills AppSettings from the settings file and shows its recent files in the File
// menu. No file means a first run; a file that cannot be read to its seventh line
// shows the error, keeping what was read before it.
void ReadSettingsFile();

// Writes the seven lines from AppSettings; a file that cannot be written is passed over.
void WriteSettingsFile();

// Puts path at the top of the recent files and shows the list in the File menu.
void AddRecentFile(const QString& path);

// The five entries with path moved (or added) to the top, most recent first.
QStringList WithRecentFile(const QStringList& entries, const QString& path);

// "-v"/"-V" turn verbose mode on; "-w"/"-W" verbose mode and the w switch; the
// whole argument text is compared, so anything else leaves both off.
void SetSwitchesFromCommandLine(const QString& wholeArgumentText);

} // namespace zelk::Display
