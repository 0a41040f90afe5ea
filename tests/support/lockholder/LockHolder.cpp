// The lock tests' other program: holds the lock file at a path until it is killed.
//   zelk_lock_holder take <lock>  takes it as every program does, then tries it once more
//                                 itself, as another look of its own at it would;
//   zelk_lock_holder make <lock>  makes it by hand as a program does, stopping between the
//                                 file's making and its lines until it reads a line.
// It prints what came of each step, one line each, then "ready".
#include "core/LockFiles.h"

#include <QCoreApplication>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

void Say(const char* text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

const char* OutcomeName(LockFiles::Taking::Outcome outcome)
{
    switch (outcome) {
    case LockFiles::Taking::Outcome::Taken:
        return "taken";
    case LockFiles::Taking::Outcome::Held:
        return "held";
    case LockFiles::Taking::Outcome::FolderCannotBeWritten:
        return "folder cannot be written";
    case LockFiles::Taking::Outcome::Failed:
        break;
    }
    return "failed";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: zelk_lock_holder take|make <lock file>\n");
        return 2;
    }
    const QString path = QFile::decodeName(argv[2]);
    LockFiles::LockFile lock(path, std::chrono::minutes(5));
    if (std::strcmp(argv[1], "take") == 0) {
        const LockFiles::Taking taking = LockFiles::Take(lock, std::chrono::milliseconds(0));
        Say(OutcomeName(taking.outcome));
        if (!lock.IsHeld())
            return 1;
        LockFiles::LockFile again(path, std::chrono::minutes(5));
        Say(OutcomeName(LockFiles::Take(again, std::chrono::milliseconds(0)).outcome));
    } else {
        const int fd = ::open(argv[2], O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
            return 1;
        // Where the file system has no such lock, nothing but the lines can tell.
        ::flock(fd, LOCK_EX | LOCK_NB);
        Say("made");
        char line[16];
        if (!std::fgets(line, sizeof line, stdin))
            return 1;
        const QByteArray names = LockFiles::HolderLines();
        if (::write(fd, names.constData(), size_t(names.size())) != names.size())
            return 1;
        Say("written");
    }
    Say("ready");
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}
