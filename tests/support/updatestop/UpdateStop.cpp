// The update tests' helper: the build's update of a program folder's database, stopped at a
// step.
//
//   zelk_update_stop SHIPPED FOLDER RECORD STEP
//
// At STEP ("kept" or "replaced") it announces "at STEP" on standard output and waits there to
// be killed; a line on standard input lets it go on. STEP "without-links" stops nowhere and
// refuses every hard link, as a file system without them does; "unplaceable" stops nowhere
// and fails the rename onto the folder's zelk.mdb.
#include "UpdateProgramDatabase.h"

#include "core/DurableFile.h"
#include "support/StopAtStep.h"

#include <QCoreApplication>
#include <QStringList>

#include <cerrno>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: zelk_update_stop SHIPPED FOLDER RECORD kept|replaced|without-links|unplaceable\n");
        return 2;
    }
    const QString stopStep = args.at(4);
    if (stopStep == QStringLiteral("without-links"))
        DurableFile::Testing::SetLinkFault([](const QString&) { return EPERM; });
    if (stopStep == QStringLiteral("unplaceable"))
        DurableFile::Testing::SetRenameFault([](const QString& to) { return to.endsWith(QStringLiteral("/zelk.mdb")); });
    using ProgramDatabaseUpdate::Testing::Step;
    ProgramDatabaseUpdate::Testing::SetStepHook([&](Step step) {
        const QString name = step == Step::Kept ? QStringLiteral("kept") : QStringLiteral("replaced");
        if (name == stopStep)
            StopAtStep(name);
    });
    return ProgramDatabaseUpdate::Run(args.at(1), args.at(2), args.at(3));
}
