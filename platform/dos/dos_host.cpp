#include "platform/dos/dos_host.h"

#include "platform/dos/dos_name.h"

#include <algorithm>
#include <system_error>

namespace tovik {
namespace fs = std::filesystem;

std::optional<std::vector<std::string>> DosVisibleEntries(const fs::path& dir) {
    std::error_code ec;
    std::vector<std::string> names;
    for (auto entry = fs::directory_iterator(dir, ec); !ec && entry != fs::directory_iterator();
         entry.increment(ec)) {
        std::string name = entry->path().filename().string();
        if (IsDosName(name)) {
            names.push_back(std::move(name));
        }
    }
    if (ec) {
        return std::nullopt;
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> FindHostEntry(const fs::path& dir, std::string_view dosName) {
    const auto names = DosVisibleEntries(dir);
    if (!names) {
        return std::nullopt;
    }
    const std::string wanted = DosUpper(dosName);
    std::optional<std::string> first;
    for (const auto& name : *names) {
        if (name == wanted) {
            return name;
        }
        if (!first && DosUpper(name) == wanted) {
            first = name;
        }
    }
    return first;
}

std::optional<fs::path> ResolveHostPath(const DriveTable& drives, std::string_view qualified) {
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
        const auto entry = found ? FindHostEntry(host, component) : std::nullopt;
        found = entry.has_value();
        host /= entry ? *entry : std::string(component);
    }
    return host;
}

} // namespace tovik
