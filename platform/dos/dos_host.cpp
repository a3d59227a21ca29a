#include "platform/dos/dos_host.h"

#include "platform/dos/dos_name.h"

#include <algorithm>
#include <cerrno>

namespace tovik {
namespace fs = std::filesystem;

std::optional<std::vector<std::string>> DosVisibleEntries(const fs::path& dir, bool& exists,
                                                          IoError& error) {
    std::vector<std::string> names;
    IoError failure;
    exists = hostfs::ListDirectory(dir.string(), names, failure);
    if (!exists) {
        if (failure.code != ENOENT && failure.code != ENOTDIR) {
            error = failure;
            return std::nullopt;
        }
        names.clear(); // gone, or never there: it shows nothing
    }
    std::erase_if(names, [](const std::string& name) { return !IsDosName(name); });
    std::sort(names.begin(), names.end());
    return names;
}

bool FindHostEntry(const fs::path& dir, std::string_view dosName, std::optional<std::string>& entry,
                   IoError& error) {
    entry.reset();
    bool exists = false;
    const auto names = DosVisibleEntries(dir, exists, error);
    if (!names) {
        return false;
    }
    const std::string wanted = DosUpper(dosName);
    for (const auto& name : *names) {
        if (name == wanted) {
            entry = name;
            return true;
        }
        if (!entry && DosUpper(name) == wanted) {
            entry = name;
        }
    }
    return true;
}

std::optional<fs::path> ResolveHostPath(const DriveTable& drives, std::string_view qualified,
                                        IoError& error) {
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
        if (found && !FindHostEntry(host, component, entry, error)) {
            return std::nullopt;
        }
        found = entry.has_value();
        host /= entry ? *entry : std::string(component);
    }
    return host;
}

} // namespace tovik
