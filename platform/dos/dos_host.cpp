#include "platform/dos/dos_host.h"

#include "platform/dos/dos_name.h"

#include <algorithm>

namespace tovik {
namespace fs = std::filesystem;

bool FindHostEntry(DosListings& listings, const fs::path& dir, std::string_view dosName,
                   std::optional<std::string>& entry, IoError& error) {
    entry.reset();
    const std::string wanted = DosUpper(dosName);
    // The upper-case spelling wins whenever it is there, so one look at that name answers
    // without listing the directory; only its absence needs the other spellings.
    if (IsDosName(wanted)) {
        bool inUse = false;
        if (!hostfs::NameInUse((dir / wanted).string(), inUse, error)) {
            return false;
        }
        if (inUse) {
            entry = wanted;
            return true;
        }
    }
    bool exists = false;
    auto names = listings.visible(dir, exists, error);
    if (names && IsDosName(wanted) &&
        std::find(names->begin(), names->end(), wanted) != names->end()) {
        // A kept listing older than the look that found the name gone.
        listings.forget(dir);
        names = listings.visible(dir, exists, error);
    }
    if (!names) {
        return false;
    }
    for (const auto& name : *names) {
        if (name == wanted) {
            entry = name;
            return true;
        }
        // Of the other spellings, the first in byte order.
        if ((!entry || name < *entry) && name.size() == wanted.size() &&
            std::equal(name.begin(), name.end(), wanted.begin(),
                       [](char a, char b) { return DosUpper(a) == b; })) {
            entry = name;
        }
    }
    return true;
}

std::optional<fs::path> ResolveHostPath(DosListings& listings, const DriveTable& drives,
                                        std::string_view qualified, IoError& error) {
    if (qualified.size() < 3 || qualified[1] != ':' || qualified[2] != '\\' ||
        qualified.find_first_of("*?") != std::string_view::npos) {
        return std::nullopt;
    }
    const Drive* drive = drives.find(qualified[0]);
    if (!drive) {
        return std::nullopt;
    }
    fs::path host = drive->hostDir;
    bool found = true;
    std::string_view rest = qualified.substr(3);
    while (!rest.empty()) {
        const auto slash = rest.find('\\');
        std::string_view component = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (component.ends_with('.')) {
            component.remove_suffix(1); // "NAME." is NAME to DOS
        }
        if (component.empty()) {
            continue;
        }
        std::optional<std::string> entry;
        if (found && !FindHostEntry(listings, host, component, entry, error)) {
            return std::nullopt;
        }
        found = entry.has_value();
        host /= entry ? *entry : std::string(component);
    }
    return host;
}

} // namespace tovik
