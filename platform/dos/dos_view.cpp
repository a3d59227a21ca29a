#include "platform/dos/dos_view.h"

#include "platform/dos/dos_find.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_path.h"

#include <cerrno>

namespace tovik {
namespace fs = std::filesystem;

std::optional<std::string> DosView::QualifyPath(std::string_view path) const {
    return tovik::QualifyPath(path, drives_);
}

bool DosView::FileExists(std::string_view spec) const {
    const auto qualified = QualifyPath(spec);
    return qualified && FindFirstMatch(drives_, *qualified);
}

std::optional<fs::path> DosView::HostPath(std::string_view dosPath) const {
    IoError unused;
    return hostPathOf(dosPath, unused);
}

// Failures name the DOS paths, as the operator knows them.
bool DosView::Rename(std::string_view from, std::string_view to, IoError& error) const {
    error = IoError{"rename", std::string(from) + " to " + std::string(to)};
    const auto hostFrom = hostPathOf(from, error);
    const auto hostTo = hostFrom ? hostPathOf(to, error) : std::nullopt;
    IoError host;
    if (hostTo && !hostfs::RenameNoReplace(hostFrom->string(), hostTo->string(), host)) {
        error.code = host.code;
        return false;
    }
    return hostTo.has_value();
}

bool DosView::Delete(std::string_view path, IoError& error) const {
    error = IoError{"delete", std::string(path)};
    const auto found = hostPathOf(path, error);
    IoError host;
    if (found && !hostfs::Remove(found->string(), host)) {
        error.code = host.code;
        return false;
    }
    return found.has_value();
}

// A rejected name and an unknown drive get DOS's words: no errno says them better.
std::optional<fs::path> DosView::hostPathOf(std::string_view dosPath, IoError& error) const {
    const auto qualified = QualifyPath(dosPath);
    if (!qualified) {
        error.code = EINVAL;
        error.why = std::string(kBadFileName.message);
        return std::nullopt;
    }
    if (!drives_.find((*qualified)[0])) {
        error.code = ENODEV;
        error.why = "Invalid drive";
        return std::nullopt;
    }
    auto host = ResolveHostPath(drives_, *qualified);
    if (!host) {
        error.code = EINVAL;
        error.why = std::string(kBadFileName.message);
    }
    return host;
}

} // namespace tovik
