#include "platform/files/list_lock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <pwd.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace tovik {
namespace {

// Beside the list, under a name that is no DOS name, so that neither DOS nor Renegade sees it.
constexpr const char* NoteName = ".tovik-lock";

enum class Flock { Taken, Busy, Failed };

Flock exclusive(int fd, int& code) {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        code = errno;
        if (code == EINTR) {
            continue;
        }
        return code == EWOULDBLOCK ? Flock::Busy : Flock::Failed;
    }
    return Flock::Taken;
}

// An account's name, else its number.
std::string accountName(uid_t uid) {
    const passwd* entry = ::getpwuid(uid);
    return entry != nullptr && entry->pw_name != nullptr ? std::string(entry->pw_name)
                                                         : std::to_string(uid);
}

// A note's account as the holder wrote it: its number, named by the copy that waits. Looking
// a name up reads the system's account databases (a tenth of a millisecond or more), which
// only a copy that has to wait needs.
std::string namedAccount(std::string_view account) {
    uid_t uid = 0;
    for (const char c : account) {
        if (c < '0' || c > '9' || uid > 100'000'000) {
            return std::string(account); // a name already
        }
        uid = uid * 10 + static_cast<uid_t>(c - '0');
    }
    return account.empty() ? std::string() : accountName(uid);
}

// The note: "account pid since", written aside and renamed, so that a waiting copy never
// reads half of it; a note another account left is replaced, not written through. A file,
// not a link: other copies and a share's clients see an ordinary file.
void writeNote(const std::string& path) {
    const std::string aside = path + "." + std::to_string(::getpid());
    const int fd =
        ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    const std::string text = std::to_string(::geteuid()) + " " + std::to_string(::getpid()) + " " +
                             std::to_string(static_cast<long long>(std::time(nullptr))) + "\n";
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::fchmod(fd, 0644);
    ::close(fd);
    if (!written || ::rename(aside.c_str(), path.c_str()) != 0) {
        ::unlink(aside.c_str());
    }
}

LockHolder readNote(const std::string& path) {
    LockHolder holder;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return holder;
    }
    char text[256] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    char account[64] = {};
    long pid = 0;
    long long since = 0;
    if (n > 0 && std::sscanf(text, "%63s %ld %lld", account, &pid, &since) == 3) {
        holder = LockHolder{namedAccount(account), pid, static_cast<std::int64_t>(since)};
    }
    return holder;
}

// Without a note beside the list (a hard link of a list elsewhere, whose holder noted itself
// there): the process the kernel names for the lock on the file, and its account.
LockHolder holderOf(int fd) {
    LockHolder holder;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return holder;
    }
    std::FILE* const locks = std::fopen("/proc/locks", "re");
    if (locks == nullptr) {
        return holder;
    }
    char line[256];
    while (holder.pid == 0 && std::fgets(line, sizeof line, locks) != nullptr) {
        char kind[16] = {};
        long pid = 0;
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        if (std::sscanf(line, "%*d: %15s %*s %*s %ld %x:%x:%llu", kind, &pid, &major, &minor,
                        &inode) == 5 &&
            std::string_view(kind) == "FLOCK" && inode == st.st_ino &&
            major == ::major(st.st_dev) && minor == ::minor(st.st_dev) && pid != ::getpid()) {
            holder.pid = pid;
        }
    }
    std::fclose(locks);
    struct stat proc {};
    const std::string dir = "/proc/" + std::to_string(holder.pid);
    if (holder.pid != 0 && ::stat(dir.c_str(), &proc) == 0) {
        holder.account = accountName(proc.st_uid);
    }
    return holder;
}

// The file a list's name stands for: the target of a symbolic link, else the name itself.
// A link on the way to it leads to the same directory whether it is followed here or by
// the opens below.
std::string listFile(const std::string& listPath) {
    struct stat st {};
    if (::lstat(listPath.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        return listPath;
    }
    char* resolved = ::realpath(listPath.c_str(), nullptr);
    if (resolved == nullptr) {
        return listPath; // not there yet: its name is the file
    }
    std::string file(resolved);
    std::free(resolved);
    return file;
}

} // namespace

ListLock::Outcome ListLock::tryTake(const std::string& listPath, std::optional<ListLock>& lock,
                                    LockHolder& holder, IoError& error) {
    const std::string file = listFile(listPath);
    const std::string dir = hostfs::DirectoryOf(file);
    const std::string note = dir + "/" + NoteName;
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        error = IoError{"open the directory", dir, errno};
        return Outcome::Failed;
    }
    int code = 0;
    switch (exclusive(dirFd, code)) {
    case Flock::Taken:
        break;
    case Flock::Busy:
        ::close(dirFd);
        holder = readNote(note);
        return Outcome::Busy;
    case Flock::Failed:
        ::close(dirFd);
        error = IoError{"lock the directory", dir, code};
        return Outcome::Failed;
    }
    // The file too, for a list that is a hard link of one in another directory. A rewrite
    // gives the name a new file: the lock must be on the one the name has now.
    int fileFd = -1;
    for (;;) {
        fileFd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fileFd < 0) {
            break; // no list yet: the directory's lock is the whole lock
        }
        switch (exclusive(fileFd, code)) {
        case Flock::Taken:
            break;
        case Flock::Busy:
            holder = readNote(note);
            if (holder.pid == 0) {
                holder = holderOf(fileFd);
            }
            ::close(fileFd);
            ::close(dirFd);
            return Outcome::Busy;
        case Flock::Failed:
            ::close(fileFd);
            fileFd = -1;
            break;
        }
        struct stat locked {
        }, named{};
        if (fileFd < 0 || (::fstat(fileFd, &locked) == 0 && ::stat(file.c_str(), &named) == 0 &&
                           locked.st_dev == named.st_dev && locked.st_ino == named.st_ino)) {
            break;
        }
        ::close(fileFd);
    }
    writeNote(note);
    lock.emplace(ListLock(dirFd, fileFd, note));
    return Outcome::Taken;
}

void ListLock::giveBack(std::intptr_t dirFd, std::intptr_t fileFd) {
    // Before the lock goes: the next holder writes its own.
    ::unlinkat(static_cast<int>(dirFd), NoteName, 0);
    if (fileFd >= 0) {
        ::close(static_cast<int>(fileFd));
    }
    ::close(static_cast<int>(dirFd)); // closing the last descriptor drops the lock
}

} // namespace tovik
