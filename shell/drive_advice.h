#pragma once

#include "platform/dos/dos_view.h"

#include <optional>
#include <string>
#include <string_view>

namespace tovik {

// When RENEGADE.DAT is not where the configuration says: what is missing, the mapping of
// its drive or a directory of the host behind it, and how to give it. `source` names where
// the mapping came from (empty: C: is the start directory; none: not known).
std::string DriveAdvice(const DosView& dos, std::string_view renegadePath,
                        std::optional<std::string_view> source);

} // namespace tovik
