#include "platform/dos/dos_find.h"

#include "platform/dos/dos_host.h"
#include "platform/dos/dos_match.h"
#include "platform/dos/dos_name.h"

#include <algorithm>

namespace tovik {

bool FindFirstMatch(DosListings& listings, const DriveTable& drives, std::string_view qualifiedSpec,
                    bool& found, IoError& error) {
    found = false;
    const auto slash = qualifiedSpec.rfind('\\');
    if (slash == std::string_view::npos || slash + 1 == qualifiedSpec.size()) {
        return true; // no name to look for
    }
    const std::string_view dir = qualifiedSpec.substr(0, slash + 1);
    const std::string_view pattern = qualifiedSpec.substr(slash + 1);
    IoError failure;
    const auto hostDir = ResolveHostPath(listings, drives, dir, failure);
    if (!hostDir) {
        if (failure.fault() == IoFault::None) {
            return true; // a path of no drive holds nothing
        }
        error = failure;
        return false;
    }
    // A name without wildcards matches only its own spellings, and the upper-case one is
    // looked at by itself first.
    if (pattern.find_first_of("*?") == std::string_view::npos && IsDosName(pattern)) {
        std::optional<std::string> entry;
        if (!FindHostEntry(listings, *hostDir, pattern, entry, error)) {
            return false;
        }
        found = entry.has_value();
        return true;
    }
    // Below the root "." and ".." are found first: a pattern they match (*.* for one) asks
    // only whether the directory is there, which needs no listing of a full one.
    const bool matchesDots = MatchesDosPattern(pattern, ".") || MatchesDosPattern(pattern, "..");
    if (matchesDots && dir.size() > 3) {
        FileKind kind = FileKind::Absent;
        if (!hostfs::KindOf(hostDir->string(), kind, error)) {
            return false;
        }
        found = kind == FileKind::Other;
        return true;
    }
    bool exists = false;
    const auto names = listings.visible(*hostDir, exists, error);
    if (!names) {
        return false;
    }
    found = std::any_of(names->begin(), names->end(), [pattern](const std::string& name) {
        return MatchesDosPattern(pattern, name);
    });
    return true;
}

} // namespace tovik
