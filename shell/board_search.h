#pragma once

#include "platform/dos/dos_view.h"

#include <optional>
#include <string>

namespace tovik {

// A Renegade directory on the mapped drives, for Setup to propose when the configured one
// holds no RENEGADE.DAT: the current drive first (its current directory and the
// \RENEGADE\ in it, its root, its \RENEGADE\), then the other drives in their order (root,
// \RENEGADE\). "F:\RENEGADE\".
std::optional<std::string> FindRenegadeDirectory(const DosView& dos);

} // namespace tovik
