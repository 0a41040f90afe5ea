#include "shell/StartUp.h"

#include "core/AnalysisState.h"
#include "core/Database.h"
#include "core/LockFiles.h"
#include "core/ProgramFolder.h"
#include "platform/Forms.h"
#include "platform/MessageBox.h"
#include "shell/AnalysisCommands.h"
#include "shell/frmMain.h"

#include <QDir>
#include <QScreen>

#include <memory>

namespace {

// Every running program works on its folder's zelk.mdb, settings and model files; a second
// one must not touch them while the first works there.
bool ClaimProgramFolder()
{
    static std::unique_ptr<LockFiles::LockFile> held;
    const QString path = ProgramFolder::File(QStringLiteral("zelk.lock"));
    if (held && held->Path() == path)
        return true;
    // Only a lock whose program has ended is stale, however long the first one has run.
    auto lock = std::make_unique<LockFiles::LockFile>(path, std::chrono::milliseconds(0));
    const LockFiles::Taking taking = LockFiles::Take(*lock, std::chrono::milliseconds(0));
    switch (taking.outcome) {
    case LockFiles::Taking::Outcome::Taken:
        held = std::move(lock);
        return true;
    case LockFiles::Taking::Outcome::Held:
        // The build's step that brings the folder's database up to date holds the folder
        // while it works, briefly.
        if (taking.holder == QLatin1String("zelk_update_database")) {
            MessageBox::Show(QStringLiteral("ZELK cannot start yet: the build is updating the program database in "
                                            "this folder (%1), with zelk_update_database.\n"
                                            "Start ZELK again once the build has ended.\n")
                                     .arg(QDir::toNativeSeparators(ProgramFolder::Path())) +
                                 LockFiles::RemoveIfNoProgramRuns(path),
                             MessageBox::Buttons::Ok, QString(), MessageBox::Icon::Information);
            break;
        }
        MessageBox::Show(QStringLiteral("ZELK is already running from this folder (%1).\n"
                                        "Go on working in that program, or close it before starting ZELK again.\n")
                                 .arg(QDir::toNativeSeparators(ProgramFolder::Path())) +
                             LockFiles::RemoveIfNoProgramRuns(path),
                         MessageBox::Buttons::Ok, QString(), MessageBox::Icon::Information);
        break;
    case LockFiles::Taking::Outcome::FolderCannotBeWritten:
        MessageBox::Show(QStringLiteral("ZELK cannot start: it cannot write its lock file %1 in its program folder.")
                             .arg(QDir::toNativeSeparators(path)),
                         MessageBox::Buttons::Ok, QString(), MessageBox::Icon::Critical);
        break;
    case LockFiles::Taking::Outcome::Failed:
        MessageBox::Show(QStringLiteral("ZELK cannot start: ") + taking.reason, MessageBox::Buttons::Ok, QString(),
                         MessageBox::Icon::Critical);
        break;
    }
    return false;
}

} // namespace

bool OpenProgramFolder()
{
    if (!ClaimProgramFolder())
        return false;
    // Every page works on the analysis database; without it there is nothing to show.
    QString error;
    if (Db::OpenProgramDatabase(&error))
        return true;
    MessageBox::Show(QStringLiteral("The analysis database ") + ProgramFolder::File(QStringLiteral("zelk.mdb")) +
                         QStringLiteral(" cannot be opened.\n") + error,
                     MessageBox::Buttons::Ok, QStringLiteral("Cannot Open File"), MessageBox::Icon::Critical);
    return false;
}

void StartApplication()
{
    const AppSettings& settings = AppSettings::Get();
    frmMain* main = frmMain::Instance();
    if (!settings.introCompleted && main)
        main->SetIntroductionCommandsEnabled(false);
    Analysis::ResetAnalysis();
    if (main) {
        // The first windows are sized from the main window: it takes the room it is
        // maximised to at once, before the window manager gets round to maximising it.
        if (const QScreen* screen = main->screen())
            main->setGeometry(screen->availableGeometry());
        main->showMaximized();
    }
    if (settings.introCompleted && !settings.showIntroAtStart)
        Forms::Show(QStringLiteral("frmNewOptions"));
    else
        Forms::Show(QStringLiteral("frmIntro1"));
}
