#include "platform/dos/dos_find.h"

#include "platform/dos/dos_host.h"
#include "platform/dos/dos_match.h"

#include <algorithm>

namespace tovik {

bool FindFirstMatch(const DriveTable& drives, std::string_view qualifiedSpec) {
    const auto slash = qualifiedSpec.rfind('\\');
    if (slash == std::string_view::npos || slash + 1 == qualifiedSpec.size()) {
        return false; // no name to look for
    }
    const std::string_view dir = qualifiedSpec.substr(0, slash + 1);
    const std::string_view pattern = qualifiedSpec.substr(slash + 1);
    const auto hostDir = ResolveHostPath(drives, dir);
    if (!hostDir) {
        return false;
    }
    auto names = DosVisibleEntries(*hostDir);
    if (!names) {
        return false;
    }
    if (dir.size() > 3) { // the root has no "." and ".."
        names->insert(names->end(), {".", ".."});
    }
    return std::any_of(names->begin(), names->end(), [pattern](const std::string& name) {
        return MatchesDosPattern(pattern, name);
    });
}

} // namespace tovik
