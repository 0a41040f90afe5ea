#include "core/LockFiles.h"
#include "support/HangGuard.h"
#include "support/LockFileCases.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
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
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using LockFiles::Taking;

// The lock rules of the file system the tests run under (tests/support/fsrules): "nfs",
// "no_flock", "cifs", or empty for this one's own.
QString FileSystemRules()
{
    return qEnvironmentVariable("ZELK_FS_RULES");
}

// Moves a file's times by `by` from now, as a file server whose clock is that far off this
// computer's sets them.
void SetFileTimesOff(const QString& path, std::chrono::seconds by)
{
    struct timespec times[2] {};
    ASSERT_EQ(::clock_gettime(CLOCK_REALTIME, &times[0]), 0);
    times[0].tv_sec += by.count();
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0) << path.toStdString();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size())
        << path.toStdString();
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lock file lines with line `index` (from 0) replaced.
QByteArray WithLine(const QByteArray& lines, int index, const QByteArray& line)
{
    QByteArrayList split = lines.split('\n');
    split[index] = line;
    return split.join('\n');
}

// When a process started, in clock ticks since the computer started: /proc's 22nd field.
QByteArray StartOf(qint64 pid)
{
    const QByteArray line = ReadFile(QStringLiteral("/proc/%1/stat").arg(pid));
    return line.mid(line.lastIndexOf(')') + 2).split(' ').value(19);
}

// A process of another user than this test's, running while this lives: a sleeping one of
// "nobody"'s where the test may start one (as root), else the first process where it is
// another user's that /proc shows; Pid() 0 where there is none.
class OtherUsersProcess {
public:
    OtherUsersProcess()
    {
        if (::geteuid() == 0) {
            sleeper_.setChildProcessModifier([] {
                if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                    ::_exit(127);
            });
            sleeper_.start(QStringLiteral("sleep"), {QStringLiteral("600")});
            if (sleeper_.waitForStarted()) {
                pid_ = sleeper_.processId();
                program_ = "sleep";
            }
        } else if (struct stat first {};
                   ::stat("/proc/1", &first) == 0 && first.st_uid != ::geteuid() && !StartOf(1).isEmpty()) {
            pid_ = 1;
            program_ = "init";
        }
    }
    ~OtherUsersProcess()
    {
        sleeper_.kill();
        sleeper_.waitForFinished(10000);
    }

    qint64 Pid() const { return pid_; }
    // Its executable's file name, as a lock file names its program.
    const QByteArray& Program() const { return program_; }

private:
    QProcess sleeper_;
    qint64 pid_ = 0;
    QByteArray program_;
};

// Another program's lock, on every file system: held while the program runs, whether it
// took it or is still making its file (the lines it writes come just after, whatever the
// file's times say; "half": a look came while its lines were half written), with the program
// named where the lock can be read while it is held (not where the lock keeps out readers,
// as on CIFS); once the program is killed, the next one takes it over at once.
TEST(LockFiles, AnotherProgramsLockIsHeldWhileItRunsAndTakenOverOnceItIsKilled)
{
    const HangGuard guard(120s, "Taking another program's lock");
    const QString named = FileSystemRules() == QLatin1String("cifs") ? QString() : QStringLiteral("zelk_lock_holder");
    for (const QByteArray mode : {"take", "make", "half"}) {
        SCOPED_TRACE(mode.constData());
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("site.zlk.lock"));
        LockHolder holder;
        const QByteArrayList started = holder.Start(mode == "take" ? "take" : "make", path);
        ASSERT_FALSE(started.isEmpty());
        if (mode == "take") {
            // Its own second look at it finds it held by itself, and lets go of nothing.
            EXPECT_EQ(started, QByteArrayList({"taken", "held", "ready"}));
        } else {
            // Taken while its file is still empty, or its boot id cut short; the lines are
            // written as it is looked at.
            if (mode == "half")
                WriteFile(path, QByteArray::number(holder.Pid()) + "\nzelk_lock_holder\n" +
                                    QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
                                    QSysInfo::bootUniqueId().left(8));
            SetFileTimesOff(path, -6min);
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

// A program that runs on this computer holds its lock however far off its file's times are (a
// file server's clock may be minutes behind this computer's, or ahead), and so does one of an
// earlier version, whose lock tells only its number, its name and its computer.
TEST(LockFiles, AProgramRunningOnThisComputerHoldsItsLockWhateverItsFileTimesSay)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("site.zlk.lock"));
    LockHolder holder;
    ASSERT_EQ(holder.Start("take", path), QByteArrayList({"taken", "held", "ready"}));
    const std::chrono::seconds kClocksOff[] = {-6min, 6min, -24h};
    const QByteArray earlierVersion =
        QByteArray::number(holder.Pid()) + "\nzelk_lock_holder\n" + QSysInfo::machineHostName().toUtf8() + "\n";
    for (const bool earlier : {false, true}) {
        if (earlier)
            WriteFile(path, earlierVersion);
        for (const std::chrono::seconds off : kClocksOff) {
            SCOPED_TRACE(std::string(earlier ? "earlier version, " : "") + std::to_string(off.count()) + " s off");
            SetFileTimesOff(path, off);
            LockFiles::LockFile lock(path, 5min);
            const Taking taking = LockFiles::Take(lock, 0ms);
            EXPECT_EQ(taking.outcome, Taking::Outcome::Held) << taking.reason.toStdString();
        }
    }
}

// A lock of this computer whose program has gone holds nothing, even while a process runs
// under its number: one that took the number since (here of the same program), one of a later
// start of the computer, or, for a lock of an earlier version that tells no start, another
// user's. A lock whose program this one cannot look up (another computer's of the same name,
// or one of another namespace of process numbers) holds until it is older than its stale
// time, unless, on this computer, the system's lock tells that no program holds it.
TEST(LockFiles, ALockWhoseProgramHasGoneHoldsNothingWhateverRunsUnderItsNumber)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("site.zlk.lock"));
    LockHolder gone;
    ASSERT_EQ(gone.Start("take", path), QByteArrayList({"taken", "held", "ready"}));
    gone.Kill();
    const QByteArray made = ReadFile(path);
    ASSERT_EQ(made.count('\n'), 7) << made.toStdString();
    LockHolder running;
    ASSERT_EQ(running.Start("take", folder.filePath(QStringLiteral("other.lock"))),
              QByteArrayList({"taken", "held", "ready"}));
    const QByteArray reused = WithLine(made, 0, QByteArray::number(running.Pid()));
    ASSERT_NE(StartOf(running.Pid()), made.split('\n')[5]);

    const bool systemLocks = FileSystemRules() != QLatin1String("no_flock");
    struct Case {
        const char* what;
        QByteArray lines;
        std::chrono::seconds off;
        Taking::Outcome expected;
    };
    std::vector<Case> cases = {
        {"its number taken since by the same program", reused, 0s, Taking::Outcome::Taken},
        {"of an earlier start of the computer",
         WithLine(WithLine(reused, 5, StartOf(running.Pid())), 4, "earlier-boot"), 0s, Taking::Outcome::Taken},
        {"another computer's of the same name", WithLine(made, 3, "another-machine"), 0s, Taking::Outcome::Held},
        {"another computer's, older than its stale time", WithLine(made, 3, "another-machine"), -6min,
         Taking::Outcome::Taken},
        {"of another namespace", WithLine(made, 6, "pid:[1]"), 0s,
         systemLocks ? Taking::Outcome::Taken : Taking::Outcome::Held},
        {"of another namespace, older than its stale time", WithLine(made, 6, "pid:[1]"), -6min,
         Taking::Outcome::Taken},
    };
    const OtherUsersProcess otherUsers;
    if (otherUsers.Pid() > 0)
        cases.push_back({"an earlier version's, its number another user's",
                         QByteArray::number(otherUsers.Pid()) + '\n' + otherUsers.Program() + '\n' +
                             QSysInfo::machineHostName().toUtf8() + '\n',
                         0s, Taking::Outcome::Taken});
    else
        std::fprintf(stderr, "No process of another user here: the lock of an earlier version is not tried.\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(path, c.lines);
        SetFileTimesOff(path, c.off);
        LockFiles::LockFile lock(path, 5min);
        const Taking taking = LockFiles::Take(lock, 0ms);
        EXPECT_EQ(taking.outcome, c.expected) << taking.reason.toStdString();
        lock.Release();
        QFile::remove(path);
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
    // A lock left by a program that has ended, whose number tells so where the file system
    // has no system lock.
    const QByteArray stale = LeaveDeadProgramsLock(path);
    ASSERT_FALSE(stale.isEmpty());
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
        WriteFile(path, stale);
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
