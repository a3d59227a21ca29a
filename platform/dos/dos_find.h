#pragma once

#include "platform/dos/dos_drives.h"

#include <string_view>

namespace tovik {

// DOS find-first with search attribute 37h over the DOS view: whether any entry of the
// directory matches the last component of a qualified specification (wildcards allowed).
// Files and directories count; there is no volume label; every directory but a drive's
// root holds "." and "..". Every failure reads as false.
bool FindFirstMatch(const DriveTable& drives, std::string_view qualifiedSpec);

} // namespace tovik
