#include "platform/dos/dos_file_ops.h"

#include "platform/files/file_faults.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tovik {

FileOpResult FileOpFailure(int error) {
    return FileOpResult{error, std::generic_category().message(error)};
}

FileOpResult RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (const int error = faults::Check(faults::Operation::Rename, from.native())) {
        return FileOpFailure(error);
    }
    // The kernel refuses an existing target without a window between test and rename.
    // Some file systems do not know the flag (EINVAL); for those a test first is good
    // enough, since only the operator works on the board's files while we run.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return FileOpFailure(errno);
    }
    struct stat target {};
    if (::lstat(to.c_str(), &target) == 0) {
        return FileOpFailure(EEXIST);
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return FileOpFailure(errno);
    }
    return {};
}

FileOpResult DeleteHostFile(const std::filesystem::path& path) {
    if (const int error = faults::Check(faults::Operation::Delete, path.native())) {
        return FileOpFailure(error);
    }
    if (::unlink(path.c_str()) != 0) {
        return FileOpFailure(errno);
    }
    return {};
}

} // namespace tovik
