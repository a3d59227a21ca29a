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
    FileOpResult unused;
    return hostPathOf(dosPath, unused);
}

FileOpResult DosView::Rename(std::string_view from, std::string_view to) const {
    FileOpResult failure;
    const auto hostFrom = hostPathOf(from, failure);
    if (!hostFrom) {
        return failure;
    }
    const auto hostTo = hostPathOf(to, failure);
    if (!hostTo) {
        return failure;
    }
    return RenameNoReplace(*hostFrom, *hostTo);
}

FileOpResult DosView::Delete(std::string_view path) const {
    FileOpResult failure;
    const auto host = hostPathOf(path, failure);
    return host ? DeleteHostFile(*host) : failure;
}

// A rejected name and an unknown drive get DOS's words: no errno says them better.
std::optional<fs::path> DosView::hostPathOf(std::string_view dosPath, FileOpResult& failure) const {
    const auto qualified = QualifyPath(dosPath);
    if (!qualified) {
        failure = FileOpResult{EINVAL, std::string(kBadFileName.message)};
        return std::nullopt;
    }
    if (!drives_.find((*qualified)[0])) {
        failure = FileOpResult{ENODEV, "Invalid drive"};
        return std::nullopt;
    }
    auto host = ResolveHostPath(drives_, *qualified);
    if (!host) {
        failure = FileOpResult{EINVAL, std::string(kBadFileName.message)};
    }
    return host;
}

} // namespace tovik
