// The settings file "tarnevod.ini" as the start-up reads it, from any bytes. What was
// read, written back and read again, must be what was read (a recent file the code
// page cannot hold is left out when written).
#include "FuzzSupport.h"

#include "core/AnalysisState.h"
#include "core/ProgramFolder.h"
#include "core/SettingsFile.h"
#include "core/TextFile.h"

#include <QCoreApplication>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    fuzz::ProgramFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using fuzz::Require;
    using zelk::Display::SettingsReadResult;
    if (!fuzz::WriteFile(ProgramFolder::File(QStringLiteral("tarnevod.ini")), fuzz::Bytes(data, size)))
        return 0;
    AppSettings read;
    const SettingsReadResult first = zelk::Display::ReadSettingsInto(read);
    Require(first.outcome == SettingsReadResult::Read || first.outcome == SettingsReadResult::Short,
            "a settings file that is there is neither read nor short");
    if (first.outcome != SettingsReadResult::Read)
        return 0;

    AppSettings::Get() = read;
    Require(zelk::Display::WriteSettingsFile(), "the settings read cannot be written");
    AppSettings again;
    Require(zelk::Display::ReadSettingsInto(again).outcome == SettingsReadResult::Read,
            "the settings file written is short");
    Require(again.introCompleted == read.introCompleted && again.showIntroAtStart == read.showIntroAtStart,
            "the introduction's settings changed on the way");
    QStringList kept;
    for (const QString& entry : read.recentFiles)
        if (TextFile::CanEncode(entry))
            kept << entry;
    for (int k = 0; k < AppSettings::RecentFileCount; ++k)
        Require(again.recentFiles.value(k) == kept.value(k), "a recent file changed on the way");
    return 0;
}
