// The start-up tests' first program: starts in the program folder that ZELK_HOME names as
// the program does, opening its database, prints "ready" and waits to be killed. When the
// folder cannot be taken it prints what it would have shown and ends.
#include "platform/MessageBox.h"
#include "shell/StartUp.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    MessageBox::Testing::Enable([](const MessageBox::Testing::Shown& shown) {
        std::fprintf(stderr, "%s\n", qPrintable(shown.text));
    });
    if (!OpenProgramFolder())
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}
