#pragma once

#include "platform/files/host_file.h"

#include <optional>
#include <string>

namespace tovik {

// An advisory lock on a directory, held by one process at a time. The kernel drops it when
// the process ends, however it ends, so a crash never leaves a stale lock. It binds only
// programs that ask for it: readers (Renegade) are never held up.
class DirectoryLock {
public:
    enum class Outcome { Taken, Busy, Failed };

    // Takes the lock without waiting: Busy while another process holds it.
    static Outcome tryTake(const std::string& dir, std::optional<DirectoryLock>& lock,
                           IoError& error);

    DirectoryLock(DirectoryLock&& other) noexcept;
    DirectoryLock& operator=(DirectoryLock&& other) noexcept;
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;
    ~DirectoryLock();

private:
    explicit DirectoryLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

} // namespace tovik
