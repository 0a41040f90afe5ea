/*
 * Runs the registered benchmarks inside a QApplication, and returns 1 when the shipped fonts fail
 * to load.
 */
#include "platform/ShippedFonts.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdio>

int main(int argc, char** argv)
{
    // This is set before QApplication is constructed, and a platform the caller already chose is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (QString error; !ShippedFonts::Load(QStringLiteral(ZELK_BUILT_PROGRAM_DIR), &error)) {
        fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
