#include "core/LockFiles.h"
#include "support/HangGuard.h"
#include "support/LockFileCases.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstdio>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;
using LockFiles::Taking;

// The lock rules of the file system the tests run under (tests/support/fsrules): "nfs",
// "no_flock", "cifs", or empty for this one's own.
QString FileSystemRules()
{
    return qEnvironmentVariable("ZELK_FS_RULES");
}

// Another program's lock, on every file system: held while the program runs, whether it
// took it or is still making its file (the lines it writes come just after), with the
// program named where the lock can be read while it is held (not where the lock keeps out
// readers, as on CIFS); once the program is killed, the next one takes it over at once.
TEST(LockFiles, AnotherProgramsLockIsHeldWhileItRunsAndTakenOverOnceItIsKilled)
{
    const HangGuard guard(120s, "Taking another program's lock");
    const QString named = FileSystemRules() == QLatin1String("cifs") ? QString() : QStringLiteral("zelk_lock_holder");
    for (const char* mode : {"take", "make"}) {
        SCOPED_TRACE(mode);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("site.zlk.lock"));
        LockHolder holder;
        const QByteArrayList started = holder.Start(mode, path);
        ASSERT_FALSE(started.isEmpty());
        if (QByteArray(mode) == "take") {
            // Its own second look at it finds it held by itself, and lets go of nothing.
            EXPECT_EQ(started, QByteArrayList({"taken", "held", "ready"}));
        } else {
            // Taken while its file is still empty; the lines are written as it is looked at.
            Taking taking;
            std::thread other([&] {
                LockFiles::LockFile lock(path, 5min);
                taking = LockFiles::Take(lock, 0ms);
            });
            QThread::msleep(200);
            const QByteArrayList written = holder.Write();
            other.join();
            ASSERT_EQ(written, QByteArrayList({"written", "ready"}));
            EXPECT_EQ(taking.outcome, Taking::Outcome::Held) << taking.reason.toStdString();
        }
        LockFiles::LockFile lock(path, 5min);
        const Taking held = LockFiles::Take(lock, 0ms);
        EXPECT_EQ(held.outcome, Taking::Outcome::Held) << held.reason.toStdString();
        EXPECT_EQ(held.holder, named);

        holder.Kill();
        const Taking taken = LockFiles::Take(lock, 0ms);
        EXPECT_EQ(taken.outcome, Taking::Outcome::Taken) << taken.reason.toStdString();
    }
}

// What lies at a lock's path may change between a look at it and a read of it: a fifo put
// there (here: swapped with the lock that another program holds, over and over) is never
// opened to wait for a writer. Every try ends at once, the lock held or refused as a fifo.
TEST(LockFiles, ALockSwappedForAFifoAsItIsLookedAtEndsEveryTryAtOnce)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("site.zlk.lock"));
    const QByteArray fifo = QFile::encodeName(folder.filePath(QStringLiteral("swapped")));
    LockFiles::LockFile holder(path, 5min);
    ASSERT_EQ(LockFiles::Take(holder, 0ms).outcome, Taking::Outcome::Taken);
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);

    std::atomic<bool> stop = false;
    std::atomic<int> swaps = 0;
    std::thread swapper([&] {
        const QByteArray lock = QFile::encodeName(path);
        while (!stop)
            if (::renameat2(AT_FDCWD, lock.constData(), AT_FDCWD, fifo.constData(), RENAME_EXCHANGE) == 0)
                ++swaps;
    });
    const QString fifoReason = path + " is a fifo, not a lock file.";
    int tries = 0;
    {
        const HangGuard guard(60s, "Taking a lock swapped for a fifo");
        QElapsedTimer timer;
        timer.start();
        for (; tries < 5000 && timer.elapsed() < 5000; ++tries) {
            LockFiles::LockFile other(path, 5min);
            const Taking taking = LockFiles::Take(other, 0ms);
            const bool expected = taking.outcome == Taking::Outcome::Held ||
                                  (taking.outcome == Taking::Outcome::Failed && taking.reason == fifoReason);
            if (!expected) {
                ADD_FAILURE() << "try " << tries << ": " << static_cast<int>(taking.outcome) << " "
                              << taking.reason.toStdString();
                break;
            }
        }
    }
    stop = true;
    swapper.join();
    EXPECT_GT(swaps, tries / 10) << "the swaps came between the tries";
}

// Programs that find one stale lock at the same moment take it over one at a time: never do
// two hold it together, and one of them holds it.
TEST(LockFiles, ProgramsTakingOverOneStaleLockTogetherHoldItOneAtATime)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("site.zlk.lock"));
    constexpr int kPrograms = 4;
    constexpr int kRounds = 200;
    std::barrier<> step(kPrograms + 1);
    std::atomic<int> holding = 0, mostHolding = 0, taken = 0;
    std::vector<int> takenInRound(kRounds);
    std::vector<std::thread> programs;
    for (int p = 0; p < kPrograms; ++p) {
        programs.emplace_back([&] {
            for (int round = 0; round < kRounds; ++round) {
                step.arrive_and_wait();
                LockFiles::LockFile lock(path, 5min);
                if (LockFiles::Take(lock, 0ms).outcome == Taking::Outcome::Taken) {
                    const int now = ++holding;
                    int most = mostHolding;
                    while (now > most && !mostHolding.compare_exchange_weak(most, now)) {
                    }
                    ++taken;
                }
                // Every program has tried before the holder lets go.
                step.arrive_and_wait();
                if (lock.IsHeld()) {
                    --holding;
                    lock.Release();
                }
                step.arrive_and_wait();
            }
        });
    }
    const HangGuard guard(60s, "Taking over one stale lock");
    for (int round = 0; round < kRounds; ++round) {
        // A lock that names no program: its program was killed as it made the file, long
        // enough ago to be no file being made, where the file system has no system lock.
        QFile stale(path);
        EXPECT_TRUE(stale.open(QIODevice::WriteOnly));
        EXPECT_TRUE(stale.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        stale.close();
        step.arrive_and_wait();
        step.arrive_and_wait();
        takenInRound[round] = taken.exchange(0);
        step.arrive_and_wait();
    }
    for (std::thread& program : programs)
        program.join();
    EXPECT_EQ(mostHolding, 1);
    EXPECT_EQ(std::count(takenInRound.begin(), takenInRound.end(), 1), kRounds);
}

} // namespace
