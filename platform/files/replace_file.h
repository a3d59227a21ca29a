#pragma once

#include "platform/files/file_access.h"
#include "platform/files/host_file.h"

#include <optional>
#include <string>
#include <string_view>

namespace tovik {

// What the new file is given: `permissions` and `owner` where set; otherwise it is made as
// any new file, the umask applied.
struct NewFileAccess {
    std::optional<unsigned> permissions{};
    std::optional<hostaccess::Ownership> owner{};
    // Then the mode and group (for root the owner too) of this file, where it is there.
    std::optional<std::string> sameAs{};
};

// Replaces `path` with `bytes` so that at every moment it is either the old file or the
// new one: the new file written as `aside` in the same directory, created afresh (a stale
// one removed first, a planted link never followed), given its access, flushed, renamed
// over the old one, and the directory flushed. On a failure `path` is as it was and the new
// file is gone.
bool ReplaceFile(const std::string& path, const std::string& aside, std::string_view bytes,
                 const NewFileAccess& access, IoError& error);

} // namespace tovik
