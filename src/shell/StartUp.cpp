#include "shell/StartUp.h"

#include "core/AnalysisState.h"
#include "platform/Forms.h"
#include "shell/AnalysisCommands.h"
#include "shell/frmMain.h"

void StartApplication()
{
    const AppSettings& settings = AppSettings::Get();
    frmMain* main = frmMain::Instance();
    if (!settings.introCompleted && main)
        main->SetIntroductionCommandsEnabled(false);
    Analysis::ResetAnalysis();
    if (main)
        main->showMaximized();
    if (settings.introCompleted && !settings.showIntroAtStart)
        Forms::Show(QStringLiteral("frmNewOptions"));
    else
        Forms::Show(QStringLiteral("frmIntro1"));
}
