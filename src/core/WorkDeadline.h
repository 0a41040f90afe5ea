#pragma once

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

    bool hasExpired() const;
    bool IsForever() const { return at_ == kForever; }
    // The work left before it expires; zero once it has.
    std::chrono::nanoseconds Remaining() const;

    // The earlier of two bounds of one thread.
    static WorkDeadline Earlier(const WorkDeadline& a, const WorkDeadline& b) { return b.at_ < a.at_ ? b : a; }

private:
    static constexpr std::int64_t kForever = INT64_MAX;
    clockid_t clock_ = CLOCK_THREAD_CPUTIME_ID;
    std::int64_t at_ = kForever;   // in nanoseconds of clock_

    std::int64_t Now() const;
};
