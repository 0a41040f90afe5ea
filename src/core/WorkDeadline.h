#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include <time.h>

// The CPU time the calling thread has spent, in its user and its kernel part: the work it did,
// which a busy or slower machine does not stretch as it stretches the time that passes.
std::chrono::nanoseconds ThreadWorkTime();

// A bound on the work of the thread that makes it: it expires once that thread has spent so
// much CPU time from the moment it was made. A bound that protects the program from what a file
// asks of it counts work, so that what a real file needs is not refused because the machine
// was busy while it ran. Any thread may ask whether it has expired (a watcher that stops a
// statement from another thread). It reads like QDeadlineTimer, which it replaces there.
class WorkDeadline {
public:
    // Never expires.
    WorkDeadline() = default;
    explicit WorkDeadline(std::chrono::nanoseconds work);
    WorkDeadline(const WorkDeadline& other)
        : clock_(other.clock_), at_(other.at_), notBefore_(other.notBefore_.load(std::memory_order_relaxed))
    {
    }
    WorkDeadline& operator=(const WorkDeadline& other)
    {
        clock_ = other.clock_;
        at_ = other.at_;
        notBefore_.store(other.notBefore_.load(std::memory_order_relaxed), std::memory_order_relaxed);
        return *this;
    }

    bool hasExpired() const;
    bool IsForever() const { return at_ == kForever; }
    // The work left before it expires; zero once it has.
    std::chrono::nanoseconds Remaining() const;
    // The work this one has left, as a bound on the calling thread's own work from now on: for
    // a thread that takes over part of the work this one bounds.
    WorkDeadline ForThisThread() const { return IsForever() ? WorkDeadline() : WorkDeadline(Remaining()); }

    // The earlier of two bounds of one thread.
    static WorkDeadline Earlier(const WorkDeadline& a, const WorkDeadline& b) { return b.at_ < a.at_ ? b : a; }

private:
    static constexpr std::int64_t kForever = INT64_MAX;
    clockid_t clock_ = CLOCK_THREAD_CPUTIME_ID;
    std::int64_t at_ = kForever;   // in nanoseconds of clock_
    // A thread's CPU clock is a call into the kernel, its monotonic clock is not, and a thread
    // cannot work longer than the time that passes: until this time of the monotonic clock
    // (in nanoseconds) the work left at the last look cannot have been done.
    mutable std::atomic<std::int64_t> notBefore_{0};

    std::int64_t Now() const;
};
