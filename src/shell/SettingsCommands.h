#pragma once

#include <QString>

// Reading the settings file at start-up and the recent files of the File menu.
namespace zelk::Display {

// Fills AppSettings from the settings file and shows its recent files in the File
// menu. No file means a first run; a file that cannot be read to its seventh line
// shows the error, keeping what was read before it.
void ReadSettingsFile();

// Puts path at the top of the recent files and shows the list in the File menu.
void AddRecentFile(const QString& path);

} // namespace zelk::Display
