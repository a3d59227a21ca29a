#pragma once

#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_listings.h"
#include "platform/files/host_file.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tovik {

// The host entry of `dir` that a DOS name stands for, matched without regard to case: the
// upper-case spelling if there is one, otherwise the first in byte order; `entry` is left
// empty if no entry matches. False only when the directory cannot be read, or the name
// cannot be looked at.
bool FindHostEntry(DosListings& listings, const std::filesystem::path& dir,
                   std::string_view dosName, std::optional<std::string>& entry, IoError& error);

// The host path of a qualified DOS path ("C:\\RENEGADE\\DATA\\SCHEME.DAT"): every component
// found with FindHostEntry, and from the first one that is missing on, the DOS spelling,
// so that new files are made in upper case. None for a drive not in the table, a path not
// of the qualified form or wildcards (`error` left alone), and for a directory on the way
// that cannot be read (`error` says which).
std::optional<std::filesystem::path> ResolveHostPath(DosListings& listings,
                                                     const DriveTable& drives,
                                                     std::string_view qualified, IoError& error);

} // namespace tovik
