#pragma once

#include "platform/dos/dos_drives.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovik {

// The entries of a host directory that the DOS view shows, those with valid 8.3 names, as
// the host spells them, in byte order; none when the directory cannot be read. Read afresh
// at every call: other programs change the board's files under us.
std::optional<std::vector<std::string>> DosVisibleEntries(const std::filesystem::path& dir);

// The host entry of `dir` that a DOS name stands for, matched without regard to case: the
// upper-case spelling if there is one, otherwise the first in byte order; none if no entry
// matches.
std::optional<std::string> FindHostEntry(const std::filesystem::path& dir,
                                         std::string_view dosName);

// The host path of a qualified DOS path ("C:\\RENEGADE\\DATA\\SCHEME.DAT"): every component
// found with FindHostEntry, and from the first one that is missing on, the DOS spelling,
// so that new files are made in upper case. None for a drive not in the table, a path not
// of the qualified form, or wildcards.
std::optional<std::filesystem::path> ResolveHostPath(const DriveTable& drives,
                                                     std::string_view qualified);

} // namespace tovik
