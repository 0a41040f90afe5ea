/*
 * Reads the settings file into the shared AppSettings and keeps the File menu's recent-file list
 * in step with it. The list is shown through frmMain::Instance(), so nothing is drawn while no
 * main window exists.
 */
#include "shell/SettingsCommands.h"

#include "core/AnalysisState.h"
#include "core/SettingsFile.h"
#include "shell/AnalysisCommands.h"
#include "shell/frmMain.h"

namespace zelk::Display {

namespace {

void ShowRecentFiles()
{
    // Instance() is null before the main window is built and after it is destroyed; the settings
    // still change then, only the menu is not updated.
    if (frmMain* main = frmMain::Instance())
        main->ShowRecentFiles();
}

} // namespace

void ReadSettingsFile()
{
    const SettingsReadResult result = ReadSettingsInto(AppSettings::Get());
    switch (result.outcome) {
    case SettingsReadResult::NoFile:
        return;
    case SettingsReadResult::Unreadable:
        Analysis::ShowErrorMessage(result.error, QStringLiteral("ZELK"), result.errorText);
        return;
    // A short file has still filled the fields before the break, so its recent files are shown
    // before the error is reported.
    case SettingsReadResult::Short:
        ShowRecentFiles();
        Analysis::ShowErrorMessage(result.error, QStringLiteral("ZELK"), result.errorText);
        return;
    case SettingsReadResult::Read:
        ShowRecentFiles();
        return;
    }
}

void AddRecentFile(const QString& path)
{
    AppSettings& settings = AppSettings::Get();
    settings.recentFiles = WithRecentFile(settings.recentFiles, path);
    ShowRecentFiles();
}

} // namespace zelk::Display
