/*
 * Checks that four files read from outside the program (the settings file, registry.ini, the help
 * file and a saved analysis) are read at exactly their size bound and refused one byte past it.
 * Each case gives a path, a bound, valid content and a reader lambda that returns "read" on
 * success or a text naming how it failed. The loop pads the content to each size, writes the file
 * afresh and compares the lambda's answer with "read" or with the case's expected failure.
 */
#include "SavedFixture.h"

#include "core/SavedAnalysis.h"
#include "core/SettingsFile.h"
#include "platform/HelpViewer.h"
#include "platform/Registry.h"
#include "shell/AnalysisCommands.h"

#include <QFile>
#include <QFileInfo>

#include <functional>

namespace {

class ReadBoundsTest : public SavedFixture {};

// Each file the program reads from outside is read up to its bound and, one byte past it,
// is a failed read as an unreadable file is, never a file read in part or an empty one.
// The bytes past the content are line ends, which each reader passes over.
TEST_F(ReadBoundsTest, EachFileReadFromOutsideIsReadUpToItsBoundAndRefusedPastIt)
{
    // Bounds are written in KiB: 64 * kKiB is 65,536 bytes, and 1024 * kKiB is 1,048,576 bytes,
    // the 1 MiB named in the saved analysis's failure text.
    constexpr qint64 kKiB = 1024;
    // A hand-written saved-analysis header with CRLF line ends; one result line follows it, so a
    // full read returns exactly one result.
    const QByteArray header = "ZELK Project File\r\n 1 \r\nSI\r\nTrue\r\n 2 \r\n 12 \r\n 2 \r\nSANDY LOAM\r\n 5 \r\n"
                              "Boise, ID\r\n 3 \r\n 0 \r\n";
    const QString resultLine = Analysis::FormatSavedResultLine("50000_SINL.sat", {1e-3, 2e-3, 3e-3});
    // A companion from before the save identity goes with a ".zlk" written by hand.
    ASSERT_TRUE(Analysis::SaveAnalysis(Path("bounds.zlk")));
    DropSaveIdentity(Path("bounds.mdb"));

    // At bound + 1 the registry and help readers report only "no value" or "not valid", so an
    // oversize file must look to them like any unreadable file.
    const struct {
        const char* what;
        QString file;
        qint64 bound;
        QByteArray content;
        std::function<QString()> read;   // "read", or how the reader failed
        QString failure;
    } cases[] = {
        {"the settings file", folder_->File("tarnevod.ini"), 64 * kKiB,
         "True\r\nFalse\r\n/a/one.zlk\r\n\r\n\r\n\r\n\r\n",
         [] {
             AppSettings settings;
             const zelk::Display::SettingsReadResult result = zelk::Display::ReadSettingsInto(settings);
             // Only a Read outcome whose first recent file matches the content counts as "read";
             // any other outcome returns its error number and text.
             if (result.outcome == zelk::Display::SettingsReadResult::Read)
                 return settings.recentFiles.value(0) == "/a/one.zlk" ? QString("read") : QString("read wrong");
             return QString("error %1: %2").arg(result.error).arg(result.errorText);
         },
         "error 75: Path/File access error"},
        {"registry.ini", Registry::RegistryFile(), 1024 * kKiB, "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\r\n\"Text\"=\"x\"\r\n",
         [] {
             QString value;
             return Registry::GetKeyValue(Registry::HKeyLocalMachine, "SOFTWARE\\Test", "Text", value)
                        ? (value == "x" ? QString("read") : QString("read wrong"))
                        : QString("no value");
         },
         "no value"},
        {"the help file", folder_->File("ZELKHELP.hlp"), 1024 * kKiB,
         "ZELK Help File\r\n#contents Contents\r\n#topic 87 A topic\r\nIts text.\r\n",
         [this] {
             const HelpViewer::HelpFile help = HelpViewer::ReadHelpFile(folder_->File("ZELKHELP.hlp"));
             // Validity alone is not enough: topic 87 from the content must also have been parsed.
             return help.valid && help.topics.contains(87) ? QString("read") : QString("not valid");
         },
         "not valid"},
        {"a saved analysis", Path("bounds.zlk"), 1024 * kKiB, header + resultLine.toLatin1() + "\r\n",
         [&] {
             const Analysis::SavedFile file = Analysis::ReadSavedFile(Path("bounds.zlk"));
             // Both the header reader and the result-line reader are checked, and the failure text
             // demands 0 result lines, so neither may return part of an oversize file.
             const QStringList results = Analysis::ReadSavedResultLines(Path("bounds.zlk"));
             if (file.problem == Analysis::OpenProblem::None)
                 return results == QStringList({resultLine}) ? QString("read") : QString("read wrong");
             // The two-argument arg fills %2 and %3 in one call; %4 then takes the count of result
             // lines.
             return QString("problem %1 (%2): %3; %4 result lines")
                 .arg(static_cast<int>(file.problem))
                 .arg(file.unreadable, file.reason)
                 .arg(results.size());
         },
         QString("problem %1 (%2): it is larger than 1 MiB.; 0 result lines")
             .arg(static_cast<int>(Analysis::OpenProblem::FileUnreadable))
             .arg(Path("bounds.zlk"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The bound itself must read, and one byte more must fail.
        for (const qint64 size : {c.bound, c.bound + 1}) {
            QByteArray bytes = c.content;
            // Pads with CRLF pairs while two more bytes fit, then adds a single "\n" if one byte
            // is left. Example: 10 bytes of content padded to 15 become 12, then 14, then 15 with
            // the lone "\n".
            while (bytes.size() + 2 <= size)
                bytes += "\r\n";
            if (bytes.size() < size)
                bytes += "\n";
            ASSERT_EQ(bytes.size(), size);
            QFile::remove(c.file);
            // Only the file name is handed to folder_->WriteFile; the old file is removed first so
            // each size starts from nothing.
            folder_->WriteFile(QFileInfo(c.file).fileName(), bytes);
            EXPECT_EQ(c.read(), size > c.bound ? c.failure : QString("read")) << size << " bytes";
        }
    }
}

} // namespace
