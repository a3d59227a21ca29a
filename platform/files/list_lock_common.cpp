#include "platform/files/list_lock.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

// A lock moves and ends alike on every host; taking and releasing it are the host's own.
namespace tovik {
namespace {

struct HeldLock {
    std::intptr_t dirFd;
    std::intptr_t fileFd;
};

// The locks this process holds now, by their descriptors, which stay the same as a lock moves.
std::vector<HeldLock>& heldLocks() {
    static std::vector<HeldLock> held;
    return held;
}

} // namespace

ListLock::ListLock(std::intptr_t dirFd, std::intptr_t fileFd, std::string note)
    : dirFd_(dirFd), fileFd_(fileFd), note_(std::move(note)) {
    auto& held = heldLocks(); // made first, so that it outlives the handler at exit
    static const bool givenBackAtExit = std::atexit(GiveBackListLocks) == 0;
    (void)givenBackAtExit;
    held.push_back(HeldLock{dirFd, fileFd});
}

void ListLock::release() {
    if (dirFd_ == -1) {
        return;
    }
    auto& held = heldLocks();
    const auto it = std::find_if(held.begin(), held.end(),
                                 [this](const HeldLock& h) { return h.dirFd == dirFd_; });
    if (it != held.end()) { // else given back already, its descriptors maybe reused since
        held.erase(it);
        giveBack(dirFd_, fileFd_);
    }
    dirFd_ = -1;
    fileFd_ = -1;
}

void GiveBackListLocks() {
    auto& held = heldLocks();
    while (!held.empty()) {
        const HeldLock lock = held.back();
        held.pop_back();
        ListLock::giveBack(lock.dirFd, lock.fileFd);
    }
}

ListLock::ListLock(ListLock&& other) noexcept
    : dirFd_(std::exchange(other.dirFd_, -1)), fileFd_(std::exchange(other.fileFd_, -1)),
      note_(std::move(other.note_)) {}

ListLock& ListLock::operator=(ListLock&& other) noexcept {
    if (this != &other) {
        release();
        dirFd_ = std::exchange(other.dirFd_, -1);
        fileFd_ = std::exchange(other.fileFd_, -1);
        note_ = std::move(other.note_);
    }
    return *this;
}

ListLock::~ListLock() {
    release();
}

} // namespace tovik
