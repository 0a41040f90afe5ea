#pragma once

#include <QString>

#include <chrono>
#include <cstdio>
#include <thread>

// For a helper process that a test stops part-way: announces "at STEP" on standard output and
// waits there to be killed; a line on standard input lets it go on.
inline void StopAtStep(const QString& step)
{
    std::printf("at %s\n", qPrintable(step));
    std::fflush(stdout);
    char line[16];
    while (!std::fgets(line, sizeof line, stdin))
        std::this_thread::sleep_for(std::chrono::seconds(1));
}
