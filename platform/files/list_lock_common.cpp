#include "platform/files/list_lock.h"

#include <utility>

// A lock moves and ends alike on every host; taking and releasing it are the host's own.
namespace tovik {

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
