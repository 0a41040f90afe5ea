/*
 * Runs the external model program as a child process, one at a time, through a single
 * function-local RunProcess that every function here shares. StartProcess or LaunchVask fills it.
 * GetRunExitCode reads the outcome, and WaitForRunEnd first blocks in a local event loop until the
 * run ends. EndRun kills a run that is still going.
 */
#include "tier2_runs/ModelProcess.h"

#include "core/ProgramFolder.h"

#include <QEventLoop>
#include <QProcess>

#include <memory>

namespace VASKRun {

namespace {

struct RunProcess {
    std::unique_ptr<QProcess> process;
    int32_t exitCode = 0;
};

RunProcess& Current()
{
    static RunProcess run;
    return run;
}

} // namespace

int StartProcess(const QString& program, const QStringList& arguments)
{
    RunProcess& run = Current();
    // Refuses while an earlier process still runs. A finished process whose code was never read is
    // replaced, and its exit code is lost.
    if (run.process && run.process->state() != QProcess::NotRunning)
        return 0;  // one model process at a time
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(arguments);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start();
    // A process that fails to start is dropped here, so the previous process and exit code stay as
    // they were.
    if (!process->waitForStarted())
        return 0;
    run.process = std::move(process);
    return 1;
}

int32_t GetRunExitCode()
{
    RunProcess& run = Current();
    if (!run.process)
        return run.exitCode;
    if (run.process->state() != QProcess::NotRunning)
        return kStillActive;
    run.exitCode = run.process->exitStatus() == QProcess::NormalExit ? run.process->exitCode() : -1;
    // Releasing the finished process caches its code, so later calls return it without a process.
    run.process.reset();
    return run.exitCode;
}

int16_t LaunchVask(const QString& inputPath, const QString& label)
{
    const QString runFolder = ProgramFolder::RunFolder();
    const QString program = runFolder + QStringLiteral("/KRUVASK_V2.EXE");
    return static_cast<int16_t>(
        StartProcess(program, {QStringLiteral("0"), inputPath, runFolder + QStringLiteral("/"), label}));
}

int32_t WaitForRunEnd()
{
    RunProcess& run = Current();
    if (run.process && run.process->state() != QProcess::NotRunning) {
        QEventLoop loop;
        QObject::connect(run.process.get(), &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(run.process.get(), &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        // Checked again after connecting, so a finish that came before the connections leaves no
        // loop waiting.
        if (run.process->state() != QProcess::NotRunning)
            loop.exec();
    }
    return GetRunExitCode();
}

void EndRun()
{
    RunProcess& run = Current();
    if (run.process && run.process->state() != QProcess::NotRunning) {
        // The process is not released here, so the next GetRunExitCode reads the killed process's
        // outcome.
        run.process->kill();
        run.process->waitForFinished();
    }
}

} // namespace VASKRun
