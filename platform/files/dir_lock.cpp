/*
 * Takes an flock on a directory and ties it to one descriptor, which a DirectoryLock owns from
 * tryTake until it is destroyed or assigned over.
 */
#include "platform/files/dir_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace tovik {

DirectoryLock::Outcome DirectoryLock::tryTake(const std::string& dir,
                                              std::optional<DirectoryLock>& lock, IoError& error) {
    // The directory itself carries the lock: no lock file appears beside the list.
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = IoError{"open the directory", dir, errno};
        return Outcome::Failed;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Kept at once, because the close below may change errno.
        const int code = errno;
        if (code == EINTR) {
            continue;
        }
        ::close(fd);
        if (code == EWOULDBLOCK) {
            return Outcome::Busy;
        }
        error = IoError{"lock the directory", dir, code};
        return Outcome::Failed;
    }
    // The descriptor passes to the object here; an earlier lock in the optional is released.
    lock.emplace(DirectoryLock(fd));
    return Outcome::Taken;
}

// The source is left with -1, so that its destructor does not close the descriptor now held here.
DirectoryLock::DirectoryLock(DirectoryLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DirectoryLock& DirectoryLock::operator=(DirectoryLock&& other) noexcept {
    if (this != &other) {
        // A lock already held here is given up before the other is taken over.
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

DirectoryLock::~DirectoryLock() {
    if (fd_ >= 0) {
        ::close(fd_); // closing the last descriptor drops the lock
    }
}

} // namespace tovik
