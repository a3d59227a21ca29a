#include "platform/dos/dos_find.h"

#include "platform/dos/dos_host.h"
#include "platform/dos/dos_match.h"

#include <algorithm>

namespace tovik {

bool FindFirstMatch(const DriveTable& drives, std::string_view qualifiedSpec, bool& found,
                    IoError& error) {
    found = false;
    const auto slash = qualifiedSpec.rfind('\\');
    if (slash == std::string_view::npos || slash + 1 == qualifiedSpec.size()) {
        return true; // no name to look for
    }
    const std::string_view dir = qualifiedSpec.substr(0, slash + 1);
    const std::string_view pattern = qualifiedSpec.substr(slash + 1);
    IoError failure;
    const auto hostDir = ResolveHostPath(drives, dir, failure);
    if (!hostDir) {
        if (failure.code == 0) {
            return true; // a path of no drive holds nothing
        }
        error = failure;
        return false;
    }
    bool exists = false;
    auto names = DosVisibleEntries(*hostDir, exists, error);
    if (!names) {
        return false;
    }
    if (exists && dir.size() > 3) { // the root has no "." and ".."
        names->insert(names->end(), {".", ".."});
    }
    found = std::any_of(names->begin(), names->end(), [pattern](const std::string& name) {
        return MatchesDosPattern(pattern, name);
    });
    return true;
}

} // namespace tovik
