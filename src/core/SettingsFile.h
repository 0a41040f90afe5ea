#pragma once

#include <QString>
#include <QStringList>

struct AppSettings;

// The settings file "tarnevod.ini" in the program folder and the recent-file list
// it keeps (part of the Display module). Reading it at start-up, with its error
// messages and the File menu's list, is in shell/SettingsCommands.h.
namespace zelk::Display {

// How reading the settings file ended; error and text are the error to show.
struct SettingsReadResult {
    enum Outcome { Read, NoFile, Unreadable, Short } outcome = Read;
    int error = 0;
    QString errorText;
};

// Fills settings from the settings file. No file means a first run (the
// introduction's defaults); a file that ends before its seventh line keeps what
// was read before the end.
SettingsReadResult ReadSettingsInto(AppSettings& settings);

// Writes the seven lines from AppSettings; false when the file cannot be written
// (the program passes over that). A recent file whose path the code page cannot
// hold is left out, the later entries moving up: written, it would come back with
// "?" in its name and name no file.
bool WriteSettingsFile();

// The five entries with path moved (or added) to the top, most recent first.
QStringList WithRecentFile(const QStringList& entries, const QString& path);

// "-v"/"-V" turn verbose mode on; "-w"/"-W" verbose mode and the w switch; the
// whole argument text is compared, so anything else leaves both off.
void SetSwitchesFromCommandLine(const QString& wholeArgumentText);

} // namespace zelk::Display
