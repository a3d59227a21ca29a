#pragma once

#include "platform/files/host_file.h"

#include <optional>
#include <string>

namespace tovik::hostaccess {

struct Ownership {
    unsigned uid = 0;
    unsigned gid = 0;
};

// Why this process may not replace `path` by a new file of the same owner, group and mode,
// or nothing when it may. Root is held to the mode bits too: a read-only file stays so.
std::optional<std::string> WhyNotReplaceable(const std::string& path);

std::optional<Ownership> OwnerOf(const std::string& path, IoError& error);
// Gives `path` itself (never a file a link points to) that owner and group.
bool SetOwner(const std::string& path, const Ownership& owner, IoError& error);

// Gives `to` the mode and group of `from`, and its owner too where this process may (as
// root). A group this user is no member of is left as it is, without a word.
bool CopyAccess(const std::string& from, const std::string& to, IoError& error);

// Makes `dir` and its missing parents, each new one private to the user.
bool MakeDirectories(const std::string& dir, IoError& error);

// The per-user configuration directory of TOVIK: $XDG_CONFIG_HOME/tovik, by default
// ~/.config/tovik. Nothing, with the reason in `problem`, when neither can be named.
std::optional<std::string> UserConfigDir(std::string& problem);

} // namespace tovik::hostaccess
