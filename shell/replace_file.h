#pragma once

#include "platform/files/file_access.h"
#include "platform/files/host_file.h"

#include <optional>
#include <string>
#include <string_view>

namespace tovik {

// Replaces `path` with `bytes` so that at every moment it is either the old file or the
// new one: a new file beside it, created afresh (a stale one removed first, a planted link
// never followed), given `permissions` and `owner`, flushed, renamed over the old one, and
// the directory flushed. On a failure `path` is as it was and the new file is gone.
bool ReplaceFile(const std::string& path, std::string_view bytes, unsigned permissions,
                 const std::optional<hostaccess::Ownership>& owner, IoError& error);

} // namespace tovik
