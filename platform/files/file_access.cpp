/*
 * Answers questions about a file's owner, mode and directory, and carries these over to another
 * file, through POSIX calls on paths. It keeps no state: each call looks at the file system or the
 * environment anew, so an answer holds only for the moment it was given. Failures come back as an
 * IoError holding errno, or as a text for the user.
 */
#include "platform/files/file_access.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovik::hostaccess {
namespace {

// HOME counts only when absolute; otherwise the password entry of the effective user is asked.
// Empty when neither gives an absolute path.
std::string homeDir() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return home;
    }
    const passwd* entry = ::getpwuid(::geteuid());
    return entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/' ? entry->pw_dir
                                                                                   : "";
}

} // namespace

// Goes from the file to its directory and returns the first obstacle met. The look follows links,
// so kind, mode and owner are those of the target.
std::optional<std::string> WhyNotReplaceable(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return IoError{"", path, errno}.reason();
    }
    if (!S_ISREG(st.st_mode)) {
        return "it is not a regular file";
    }
    if ((st.st_mode & S_IWUSR) == 0) {
        return "it is read-only";
    }
    const uid_t self = ::geteuid();
    if (self != 0 && self != st.st_uid) {
        // A new file would be ours: the owner would lose the copy.
        return "it belongs to another user";
    }
    // Replacing a file changes entries of its directory, which takes write and search permission
    // there. AT_EACCESS tests the effective user, the one the owner test above used.
    const std::string dir = hostfs::DirectoryOf(path);
    if (::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        return "its directory " + dir + " is not writable";
    }
    return std::nullopt;
}

std::optional<Ownership> OwnerOf(const std::string& path, IoError& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = IoError{"read the owner of", path, errno};
        return std::nullopt;
    }
    return Ownership{static_cast<unsigned>(st.st_uid), static_cast<unsigned>(st.st_gid)};
}

bool SetOwner(const std::string& path, const Ownership& owner, IoError& error) {
    struct stat st {};
    // Nothing to change counts as success, so a process without the right to change owners passes
    // here too.
    if (::lstat(path.c_str(), &st) == 0 && st.st_uid == owner.uid && st.st_gid == owner.gid) {
        return true;
    }
    if (::lchown(path.c_str(), static_cast<uid_t>(owner.uid), static_cast<gid_t>(owner.gid)) != 0) {
        error = IoError{"keep the owner and group for", path, errno};
        return false;
    }
    return true;
}

bool CopyAccess(const std::string& from, const std::string& to, IoError& error) {
    struct stat st {};
    if (::stat(from.c_str(), &st) != 0) {
        error = IoError{"look at", from, errno};
        return false;
    }
    // The owner first: a change of owner clears the set-id bits the mode then puts back.
    const uid_t owner = ::geteuid() == 0 ? st.st_uid : static_cast<uid_t>(-1);
    // An owner of -1 tells lchown to leave the owner alone, so without root only the group is
    // asked for. EPERM is passed over and the mode is still copied.
    if (::lchown(to.c_str(), owner, st.st_gid) != 0 && errno != EPERM) {
        error = IoError{"keep the owner and group for", to, errno};
        return false;
    }
    // The mask drops the file type and keeps the set-id and sticky bits: 0100640 becomes 0640.
    if (::chmod(to.c_str(), st.st_mode & 07777) != 0) {
        error = IoError{"keep the mode for", to, errno};
        return false;
    }
    return true;
}

bool MakeDirectories(const std::string& dir, IoError& error) {
    struct stat st {};
    if (dir.empty() || ::stat(dir.c_str(), &st) == 0) {
        return true;
    }
    // Parents come first: for "/a/b/c" with only "/a" there, "/a/b" is made, then "/a/b/c". The
    // recursion ends at a name that exists or is its own parent, as "/" and "." are.
    const std::string parent = hostfs::DirectoryOf(dir);
    if (parent != dir && !MakeDirectories(parent, error)) {
        return false;
    }
    // EEXIST is no failure: the directory may have appeared since the look above.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = IoError{"make the directory", dir, errno};
        return false;
    }
    return true;
}

// Only builds the name; the directory itself is neither looked for nor made.
std::optional<std::string> UserConfigDir(std::string& problem) {
    // A relative value is to be ignored, as if it were not set.
    if (const char* config = std::getenv("XDG_CONFIG_HOME");
        config != nullptr && config[0] == '/') {
        return std::string(config) + "/tovik";
    }
    const std::string home = homeDir();
    if (home.empty()) {
        problem = "neither XDG_CONFIG_HOME nor HOME names a directory";
        return std::nullopt;
    }
    return home + "/.config/tovik";
}

} // namespace tovik::hostaccess
