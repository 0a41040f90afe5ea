#include "shell/StartUp.h"

#include "core/AnalysisState.h"
#include "platform/Forms.h"
#include "shell/AnalysisCommands.h"
#include "shell/frmMain.h"

#include <QScreen>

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
