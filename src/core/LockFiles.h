#pragma once

#include <QLockFile>

#include <chrono>

namespace LockFiles {

// Takes `lock`, waiting up to `wait` while another program holds it. A lock file that still
// names no program after a moment more was left by a program killed as it made the file,
// and is taken over; one that names a program is taken over only as QLockFile judges it
// stale (its program gone from this computer, or older than its stale lock time).
bool Take(QLockFile& lock, std::chrono::milliseconds wait);

} // namespace LockFiles
