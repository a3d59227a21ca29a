#pragma once

#include "platform/files/host_file.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tovik {

// Who holds a list's lock, as the holder noted it; what could not be read stays empty.
struct LockHolder {
    std::string account;
    long pid = 0;
    std::int64_t since = 0; // seconds since the epoch; 0: not known
};

// An advisory lock on one action list, held by one process at a time: on the directory of
// the file the list's name stands for (a symbolic link followed), and on that file itself,
// so that copies reaching one list by any path, link or mapping exclude each other. The
// kernel drops it when the process ends, however it ends, so a crash never leaves a stale
// lock. It binds only programs that ask for it: readers (Renegade) are never held up. The
// holder notes who it is in a file DOS does not see, for a waiting copy to tell.
class ListLock {
public:
    enum class Outcome { Taken, Busy, Failed };

    // Takes the lock without waiting: Busy while another process holds it, with what that
    // process noted in `holder`.
    static Outcome tryTake(const std::string& listPath, std::optional<ListLock>& lock,
                           LockHolder& holder, IoError& error);

    ListLock(ListLock&& other) noexcept;
    ListLock& operator=(ListLock&& other) noexcept;
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;
    ~ListLock();

private:
    friend void GiveBackListLocks();

    ListLock(std::intptr_t dirFd, std::intptr_t fileFd, std::string note);
    void release();
    // The host's own part of giving a lock back.
    static void giveBack(std::intptr_t dirFd, std::intptr_t fileFd);

    std::intptr_t dirFd_ = -1; // the host's descriptors or handles
    std::intptr_t fileFd_ = -1;
    std::string note_; // the holder's note, removed when the lock goes
};

// Gives back every list lock this process holds, as their ends would: for a program about to
// end, so that it waits for its last key without them. exit() does it too, since it ends a
// program without the ends of the locks on its stack.
void GiveBackListLocks();

} // namespace tovik
