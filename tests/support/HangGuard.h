#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

// Ends the test program, failed, when what it guards has not ended within its time: a test
// of something that could hang (a fifo opened for reading waits for a writer, a link to a
// device reads for ever) then fails at once instead of holding up the whole run.
class HangGuard {
public:
    HangGuard(std::chrono::milliseconds limit, std::string what)
        : watch_([this, limit, what = std::move(what)] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (ended_.wait_for(lock, limit, [this] { return done_; }))
                  return;
              std::fprintf(stderr, "%s has not ended within %lld ms.\n", what.c_str(),
                           static_cast<long long>(limit.count()));
              std::fflush(stderr);
              std::_Exit(EXIT_FAILURE);
          })
    {
    }

    ~HangGuard()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        watch_.join();
    }

    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread watch_;   // last: it starts once the rest is made
};
