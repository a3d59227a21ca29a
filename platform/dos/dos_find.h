#pragma once

#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_listings.h"
#include "platform/files/host_file.h"

#include <string_view>

namespace tovik {

// DOS find-first with search attribute 37h over the DOS view: whether any entry of the
// directory matches the last component of a qualified specification (wildcards allowed).
// Files and directories count; there is no volume label; every directory but a drive's
// root holds "." and "..". False only when a directory on the way cannot be read; a
// directory that is not there holds no match.
bool FindFirstMatch(DosListings& listings, const DriveTable& drives, std::string_view qualifiedSpec,
                    bool& found, IoError& error);

} // namespace tovik
