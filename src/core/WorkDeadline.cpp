#include "core/WorkDeadline.h"

#include <pthread.h>

namespace {

std::int64_t Nanoseconds(clockid_t clock)
{
    timespec now{};
    // A thread that ended has no clock any more: what it bounded is over.
    if (clock_gettime(clock, &now) != 0)
        return INT64_MAX;
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::int64_t Monotonic()
{
    return Nanoseconds(CLOCK_MONOTONIC);
}

} // namespace

std::chrono::nanoseconds ThreadWorkTime()
{
    return std::chrono::nanoseconds(Nanoseconds(CLOCK_THREAD_CPUTIME_ID));
}

WorkDeadline::WorkDeadline(std::chrono::nanoseconds work)
{
    // The thread's own clock by a name that other threads may read too.
    if (pthread_getcpuclockid(pthread_self(), &clock_) != 0)
        clock_ = CLOCK_THREAD_CPUTIME_ID;
    const std::int64_t passed = Monotonic();
    at_ = Now() + work.count();
    notBefore_.store(passed + work.count(), std::memory_order_relaxed);
}

std::int64_t WorkDeadline::Now() const
{
    return Nanoseconds(clock_);
}

bool WorkDeadline::hasExpired() const
{
    if (IsForever())
        return false;
    // The time passed is read before the work: the work from that moment on is at most the
    // time from that moment on.
    const std::int64_t passed = Monotonic();
    if (passed < notBefore_.load(std::memory_order_relaxed))
        return false;
    const std::int64_t now = Now();
    if (now >= at_)
        return true;
    notBefore_.store(passed + (at_ - now), std::memory_order_relaxed);
    return false;
}

std::chrono::nanoseconds WorkDeadline::Remaining() const
{
    if (IsForever())
        return std::chrono::nanoseconds::max();
    const std::int64_t now = Now();
    return std::chrono::nanoseconds(now >= at_ ? 0 : at_ - now);
}
