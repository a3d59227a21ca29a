/*
 * Turns a LETTER=DIRECTORY list, or the host's own drives when the variable is unset, into a table
 * with one current drive. LoadDriveTable reads the environment and the working directory, and
 * ParseDriveTable checks each element in turn and stops at the first error. Both the start
 * directory and the drives named in the list pass through the same directory check first, because
 * the current drive is found by comparing paths component by component. That choice comes last,
 * once the list of drives is complete.
 */
#include "platform/dos/dos_drives.h"

#include "platform/dos/dos_name.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <system_error>

namespace tovik {
namespace fs = std::filesystem;
namespace {

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::string failure(const std::string& what) {
    return std::string(kDrivesVariable) + ": " + what;
}

std::optional<char> driveLetter(std::string_view text) {
    // The length test comes first, so an element such as "=/srv/bbs" with nothing before the "="
    // never reaches text[0].
    if (text.size() != 1) {
        return std::nullopt;
    }
    const char letter = DosUpper(text[0]);
    return letter >= 'A' && letter <= 'Z' ? std::optional(letter) : std::nullopt;
}

// The start directory's components below `hostDir`, if `hostDir` holds it.
std::optional<std::vector<std::string>> componentsBelow(const fs::path& hostDir,
                                                        const fs::path& start) {
    // Whole components are compared, not characters, so /srv/bbs holds /srv/bbs/sub but not
    // /srv/bbs2. Only when every component of hostDir is matched is the remainder below it.
    const auto [hostEnd, startRest] =
        std::mismatch(hostDir.begin(), hostDir.end(), start.begin(), start.end());
    if (hostEnd != hostDir.end()) {
        return std::nullopt;
    }
    std::vector<std::string> rest;
    for (auto part = startRest; part != start.end(); ++part) {
        rest.push_back(part->string());
    }
    return rest;
}

// "BBS\\SUB" for the components, or the root when one of them is no DOS name.
std::string dosDirectory(const std::vector<std::string>& components) {
    std::string dir;
    for (const auto& component : components) {
        const std::string name = DosUpper(component);
        // One unfit component drops the whole path, since a partial one would name a different
        // directory. The caller sees the same empty string as for the root and tells them apart by
        // whether there were components.
        if (!IsDosName(name)) {
            return {};
        }
        dir += (dir.empty() ? "" : "\\") + name;
    }
    return dir;
}

// Needs at least one drive, as the fallback takes the first.
DriveTable withCurrentDrive(std::vector<Drive> drives, const fs::path& start) {
    std::optional<std::size_t> best;
    std::ptrdiff_t bestDepth = -1;
    std::string bestDir;
    for (std::size_t i = 0; i < drives.size(); ++i) {
        const auto below = componentsBelow(drives[i].hostDir, start);
        const auto depth = std::distance(drives[i].hostDir.begin(), drives[i].hostDir.end());
        // Depth counts path components, and only a deeper drive replaces the best. With C=/srv (2)
        // and D=/srv/bbs (3), a start in /srv/bbs/sub makes D: current at SUB. On a tie the drive
        // listed first stays.
        if (below && depth > bestDepth) {
            best = i;
            bestDepth = depth;
            bestDir = dosDirectory(*below);
            // A long name on the way: DOS programs on the host see its short name.
            const auto shortBelow =
                bestDir.empty() && !below->empty()
                    ? componentsBelow(ShortHostPath(drives[i].hostDir), ShortHostPath(start))
                    : std::nullopt;
            if (shortBelow) {
                bestDir = dosDirectory(*shortBelow);
            }
        }
    }
    if (!best) {
        // The letter is copied out before the move, as the order in which arguments are evaluated
        // must not matter.
        const char first = drives.front().letter;
        return DriveTable(std::move(drives), first);
    }
    drives[*best].currentDir = bestDir;
    const char current = drives[*best].letter;
    return DriveTable(std::move(drives), current);
}

} // namespace

DriveTable::DriveTable(std::vector<Drive> drives, char currentDrive)
    : drives_(std::move(drives)), current_(currentDrive) {}

std::optional<std::string> DriveTable::currentDirectory(char drive) const {
    const Drive* found = find(drive);
    // No value means no such drive; an empty string means the drive is at its root.
    return found ? std::optional(found->currentDir) : std::nullopt;
}

// The pointer leads into the table's own vector, so it must not outlive the table.
const Drive* DriveTable::find(char letter) const {
    const char upper = DosUpper(letter);
    const auto found = std::find_if(drives_.begin(), drives_.end(),
                                    [upper](const Drive& d) { return d.letter == upper; });
    return found == drives_.end() ? nullptr : &*found;
}

DriveTableResult ParseDriveTable(std::optional<std::string_view> value, const fs::path& startDir,
                                 const DirectoryCheck& canonicalDir,
                                 const std::vector<Drive>& native) {
    const auto start = canonicalDir(startDir);
    if (!start) {
        return {std::nullopt, "cannot find the start directory " + startDir.string()};
    }
    if (!value && !native.empty()) {
        return {withCurrentDrive(native, *start), {}};
    }
    if (!value) {
        return {withCurrentDrive({Drive{'C', *start, {}}}, *start), {}};
    }

    std::vector<Drive> drives;
    std::string_view rest = *value;
    while (!rest.empty()) {
        const auto semicolon = rest.find(';');
        const std::string_view element = rest.substr(0, semicolon);
        // The rest is cut before the element is looked at, so that skipping an empty element still
        // moves the loop on.
        rest =
            semicolon == std::string_view::npos ? std::string_view{} : rest.substr(semicolon + 1);
        if (element.empty()) {
            continue; // a stray or trailing ";" harms nobody
        }
        const auto equals = element.find('=');
        if (equals == std::string_view::npos) {
            return {std::nullopt, failure(quoted(element) + " is not LETTER=DIRECTORY")};
        }
        const auto letter = driveLetter(element.substr(0, equals));
        if (!letter) {
            return {std::nullopt,
                    failure(quoted(element.substr(0, equals)) + " is not a drive letter A to Z")};
        }
        const std::string name = std::string(1, *letter) + ":";
        if (std::any_of(drives.begin(), drives.end(),
                        [&](const Drive& d) { return d.letter == *letter; })) {
            return {std::nullopt, failure("drive " + name + " is named twice")};
        }
        const std::string_view dir = element.substr(equals + 1);
        if (dir.empty()) {
            return {std::nullopt, failure("drive " + name + " has no directory")};
        }
        // An absolute directory replaces the start directory in this join; a relative one is
        // appended to it.
        const auto hostDir = canonicalDir(*start / dir);
        if (!hostDir) {
            return {std::nullopt,
                    failure("drive " + name + " " + quoted(dir) + " is not an existing directory")};
        }
        drives.push_back(Drive{*letter, *hostDir, {}});
    }
    // Reached by a variable that is set but empty, or holds only semicolons; native drives do not
    // stand in for it.
    if (drives.empty()) {
        return {std::nullopt, failure("names no drive")};
    }
    // Added behind the named drives, so a named drive wins when both hold the start directory at
    // equal depth.
    for (const Drive& own : native) {
        if (std::none_of(drives.begin(), drives.end(),
                         [&](const Drive& d) { return d.letter == own.letter; })) {
            drives.push_back(own);
        }
    }
    return {withCurrentDrive(std::move(drives), *start), {}};
}

std::optional<fs::path> CanonicalDirectory(const fs::path& dir) {
    std::error_code ec;
    fs::path canonical = fs::canonical(dir, ec);
    if (ec || !fs::is_directory(canonical, ec)) {
        return std::nullopt;
    }
    return canonical;
}

DriveTableResult LoadDriveTable() {
    std::error_code ec;
    const fs::path start = fs::current_path(ec);
    if (ec) {
        return {std::nullopt, "cannot read the current directory: " + ec.message()};
    }
    const char* value = std::getenv(kDrivesVariable);
    // An unset variable must stay distinct from an empty one: the first gets default drives, the
    // second an error.
    return ParseDriveTable(value ? std::optional<std::string_view>(value) : std::nullopt, start,
                           CanonicalDirectory, NativeDrives());
}

} // namespace tovik
