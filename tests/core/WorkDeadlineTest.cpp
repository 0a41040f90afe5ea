#include "core/WorkDeadline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kWork(50);
// How far past its bound a thread that looks all the while may work before it sees it expire.
constexpr std::chrono::milliseconds kLookLate(10);

// Works on this thread until the deadline has expired, or for 5 s of work at the most; the
// work done since start.
std::chrono::nanoseconds WorkUntilExpired(const WorkDeadline& deadline, std::chrono::nanoseconds start)
{
    while (!deadline.hasExpired() && ThreadWorkTime() - start < 5s) {
    }
    return ThreadWorkTime() - start;
}

// Time that passes while the thread waits brings its bound no nearer, whichever thread looks
// at it meanwhile; the thread's own work brings it to an end, at the bound and not much later.
TEST(WorkDeadlineTest, ExpiresAtTheWorkOfItsThreadNotAtTheTimeThatPasses)
{
    const std::chrono::nanoseconds start = ThreadWorkTime();
    const WorkDeadline deadline(kWork);
    std::this_thread::sleep_for(2 * kWork);
    EXPECT_FALSE(deadline.hasExpired());
    std::atomic<bool> seenExpired{true};
    std::thread([&] { seenExpired = deadline.hasExpired(); }).join();
    EXPECT_FALSE(seenExpired) << "a look from another thread";

    const std::chrono::nanoseconds work = WorkUntilExpired(deadline, start);
    EXPECT_GE(work, kWork);
    EXPECT_LT(work, kWork + kLookLate);
    EXPECT_TRUE(deadline.hasExpired());
}

// A thread that takes over part of a bounded task counts the work left on its own clock: it
// expires there once that thread has done it, while the thread that made the bound waits.
TEST(WorkDeadlineTest, ABoundTakenOverCountsTheWorkLeftOnTheThreadThatTakesItOver)
{
    const std::chrono::nanoseconds start = ThreadWorkTime();
    const WorkDeadline deadline(kWork);
    while (ThreadWorkTime() - start < kWork / 2) {
    }
    const std::chrono::nanoseconds left = deadline.Remaining();
    ASSERT_GT(left, 0ns);
    ASSERT_LT(left, kWork);

    std::chrono::nanoseconds helperWork{};
    std::thread([&] {
        const std::chrono::nanoseconds helperStart = ThreadWorkTime();
        helperWork = WorkUntilExpired(deadline.ForThisThread(), helperStart);
    }).join();
    // Starting the helper is work of this thread, a little less left for the helper.
    EXPECT_GT(helperWork, left - kLookLate);
    EXPECT_LT(helperWork, left + kLookLate);
    EXPECT_FALSE(deadline.hasExpired()) << "the helper's work is not the work of the thread that made the bound";
    EXPECT_TRUE(WorkDeadline().ForThisThread().IsForever());
}

} // namespace
