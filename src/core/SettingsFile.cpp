/*
 * Reads and writes the program-folder settings file and keeps the shared AppSettings in step with
 * it. Its lines are an intro-completed flag, a show-intro flag, then one line per recent file.
 * ReadSettingsInto fills the object it is given and reports how reading ended, with an error
 * number and text. WriteSettingsFile writes from the AppSettings singleton. WithRecentFile only
 * returns a reordered list and changes no settings.
 */
#include "core/SettingsFile.h"

#include "core/AnalysisState.h"
#include "core/ProgramFolder.h"
#include "core/TextFile.h"

#include <QFileInfo>

namespace zelk::Display {

namespace {

const QString kSettingsFile = QStringLiteral("tarnevod.ini");
// Two flag lines followed by one line per recent-file slot.
constexpr int kSettingsLines = 2 + AppSettings::RecentFileCount;

// Error numbers and texts of the settings reader, as the user has always seen them.
constexpr int kErrorPastEnd = 62;
constexpr int kErrorFileAccess = 75;

} // namespace

SettingsReadResult ReadSettingsInto(AppSettings& settings)
{
    const QString path = ProgramFolder::File(kSettingsFile);
    // With no file only the three intro flags are reset; the recent files and introFromHelp keep
    // whatever the caller passed in.
    if (!QFileInfo::exists(path)) {
        settings.introCompleted = false;
        settings.showIntroAtStart = true;
        settings.showIntroChecked = true;
        return {SettingsReadResult::NoFile, 0, {}};
    }

    // Its seven short lines: a larger file is not the program's and is read as none is.
    constexpr qint64 kMaxSettingsBytes = 64 * 1024;
    bool ok = false;
    const QStringList lines = TextFile::ReadLines(path, kMaxSettingsBytes, &ok);
    // A failed or oversized read returns before any field of settings is touched.
    if (!ok)
        return {SettingsReadResult::Unreadable, kErrorFileAccess, QStringLiteral("Path/File access error")};

    // Fields are assigned as each line is reached. A four-line file sets both flags and
    // recentFiles[0] and [1], then returns Short with the rest untouched.
    for (int line = 0; line < kSettingsLines; ++line) {
        if (line >= lines.size())
            return {SettingsReadResult::Short, kErrorPastEnd, QStringLiteral("Input past end of file")};
        const QString& text = lines.at(line);
        if (line == 0) {
            // Only the exact text "True" counts as true, so "true" or " True" reads as false.
            settings.introCompleted = text == QStringLiteral("True");
        } else if (line == 1) {
            const bool show = text == QStringLiteral("True");
            settings.showIntroChecked = show;
            settings.showIntroAtStart = show;
            // introFromHelp is always the opposite of the show flag just read.
            settings.introFromHelp = !show;
        } else {
            settings.recentFiles[line - 2] = text;
        }
    }
    return {SettingsReadResult::Read, 0, {}};
}

bool WriteSettingsFile()
{
    const AppSettings& settings = AppSettings::Get();
    QStringList lines;
    lines << (settings.introCompleted ? QStringLiteral("True") : QStringLiteral("False"));
    // Either show flag being set writes "True".
    lines << (settings.showIntroAtStart || settings.showIntroChecked ? QStringLiteral("True") : QStringLiteral("False"));
    for (int k = 0; k < AppSettings::RecentFileCount; ++k) {
        const QString entry = settings.recentFiles.value(k);
        // A skipped entry is not replaced by a blank, so later entries move up one place; the
        // padding loop below restores the full line count.
        if (TextFile::CanEncode(entry))
            lines << entry;
    }
    while (lines.size() < kSettingsLines)
        lines << QString();
    return TextFile::WriteLines(ProgramFolder::File(kSettingsFile), lines, nullptr, true);
}

QStringList WithRecentFile(const QStringList& entries, const QString& path)
{
    QStringList result = entries;
    // Padding makes removeAt valid at the last slot even when fewer entries were passed. For
    // [A,B,C,D,E] and path C the result is [C,A,B,D,E]; for path F it is [F,A,B,C,D].
    while (result.size() < AppSettings::RecentFileCount)
        result.append(QString());
    // An entry equal to path (exactly, with case) leaves its place; else the oldest drops out.
    qsizetype place = result.indexOf(path);
    // A match past the list's length, in extra entries, counts as no match.
    if (place < 0 || place >= AppSettings::RecentFileCount)
        place = AppSettings::RecentFileCount - 1;
    result.removeAt(place);
    result.insert(0, path);
    // Any entries beyond the count are cut off here.
    return result.mid(0, AppSettings::RecentFileCount);
}

void SetSwitchesFromCommandLine(const QString& wholeArgumentText)
{
    AppSettings& settings = AppSettings::Get();
    const bool verbose = wholeArgumentText == QStringLiteral("-v") || wholeArgumentText == QStringLiteral("-V");
    const bool wSwitch = wholeArgumentText == QStringLiteral("-w") || wholeArgumentText == QStringLiteral("-W");
    // The w switch also turns verbose mode on.
    settings.verboseMode = verbose || wSwitch;
    settings.wSwitchMode = wSwitch;
}

} // namespace zelk::Display
