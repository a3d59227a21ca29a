#pragma once

#include "console/console.h"
#include "platform/files/host_file.h"

#include <string_view>

namespace tovik {

// An operating-system failure the program has no answer for: one line naming what failed,
// the file and the system's reason, then the end with status 1.
[[noreturn]] void FatalError(Console& console, const IoError& error);
[[noreturn]] void FatalError(Console& console, std::string_view message);

} // namespace tovik
