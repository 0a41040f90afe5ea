// The kill test's helper: saves one analysis over and over until it is killed.
//
//   zelk_save_loop TARGET [STEP COUNT]
//
// ZELK_HOME names a program folder with the analysis database. Save number n writes
// "save n" both into the ".zlk" (the climate centre's name) and into the companion
// (the facility name), so the test can tell whether a pair belongs together. A companion that
// another name there was saved with is saved over, as the user's Save Over does. With
// STEP ("before", "between" or "after" the renames, or "journals", between two journals moved
// away from the companion) save number COUNT announces
// "at STEP" on standard output at that moment and waits there to be killed; a line on
// standard input lets it go on instead, and the program ends once that save is done.
#include "core/AnalysisState.h"
#include "core/Database.h"
#include "core/SavedAnalysis.h"
#include "support/StopAtStep.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: zelk_save_loop TARGET [before|between|after|journals COUNT]\n");
        return 2;
    }
    const QString target = args.at(1);
    const QString stopStep = args.value(2);
    const int stopAt = args.value(3).toInt();
    QString error;
    if (!Db::OpenProgramDatabase(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }

    using Analysis::Testing::SaveStep;
    int saveNumber = 0;
    bool resumed = false;
    Analysis::Testing::SetSaveStepHook([&](SaveStep step) {
        const QString name = step == SaveStep::BeforeRenames     ? QStringLiteral("before")
                             : step == SaveStep::BetweenRenames  ? QStringLiteral("between")
                             : step == SaveStep::BetweenJournals ? QStringLiteral("journals")
                                                                 : QStringLiteral("after");
        if (saveNumber != stopAt || name != stopStep)
            return;
        StopAtStep(name);
        resumed = true;
    });

    AnalysisState& state = AnalysisState::Get();
    std::printf("ready\n");
    std::fflush(stdout);
    for (saveNumber = 1;; ++saveNumber) {
        const QString mark = QStringLiteral("save %1").arg(saveNumber);
        state.climateCenterName = mark;
        Db::Exec(QStringLiteral("UPDATE [Facility] SET [Value] = ? WHERE [Facility_Info] = 'Facility Name'"), {mark});
        Analysis::SaveResult result = Analysis::WriteSavedAnalysis(target, state, {});
        // A companion that another name there goes with is saved over, as Save Over answers.
        if (!result.saved && result.changedOnDisk)
            result = Analysis::WriteSavedAnalysis(target, state, {}, result.version);
        if (!result.saved) {
            std::fprintf(stderr, "save %d failed: %s\n", saveNumber, qPrintable(result.reason));
            return 1;
        }
        std::printf("saved %d\n", saveNumber);
        std::fflush(stdout);
        if (resumed)
            return 0;
    }
}
