#pragma once

#include "platform/files/host_file.h"

#include <string_view>

namespace tovik::standard {

// Text for standard output, as it is (UTF-8 on the host's terminal, bytes to a file or a
// pipe). A write that does not arrive (a full disk, a closed pipe) fails with the reason.
bool Out(std::string_view text, IoError& error);
// Makes sure what was written has gone out.
bool FlushOut(IoError& error);
// Text for standard error; nothing to be done when it cannot be written.
void Err(std::string_view text);

} // namespace tovik::standard
