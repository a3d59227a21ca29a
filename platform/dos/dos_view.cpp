/*
 * Answers DOS path requests from the host's directories: a path is qualified, then resolved
 * against the drive table and the kept listings. Rename and Delete get their host paths from
 * HostPath, and have the listings of the directories they touch forgotten before they act. The
 * services are const, as the listings they update are only a cache.
 */
#include "platform/dos/dos_view.h"

#include "platform/dos/dos_find.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_path.h"

namespace tovik {
namespace fs = std::filesystem;

std::optional<std::string> DosView::QualifyPath(std::string_view path) const {
    return tovik::QualifyPath(path, drives_);
}

bool DosView::FileExists(std::string_view spec, bool& exists, IoError& error) const {
    exists = false;
    const auto qualified = QualifyPath(spec);
    // A rejected path returns true with `exists` still false: that is an answer, not a failure to
    // look.
    return !qualified || FindFirstMatch(listings_, drives_, *qualified, exists, error);
}

// Failures name the DOS paths, as the operator knows them.
bool DosView::Rename(std::string_view from, std::string_view to, IoError& error) const {
    const auto hostFrom = HostPath(from, error);
    // Looked up only once the source is found, so `error` keeps the source's reason.
    const auto hostTo = hostFrom ? HostPath(to, error) : std::nullopt;
    if (!hostTo) {
        return false;
    }
    IoError host;
    // Forgotten whether or not the rename succeeds: a failure costs one fresh listing, while a
    // listing kept within a step could go on showing the old name.
    changed(*hostFrom);
    changed(*hostTo);
    if (!hostfs::RenameNoReplace(hostFrom->string(), hostTo->string(), host)) {
        error = IoError{"rename", std::string(from) + " to " + std::string(to), host.code};
        return false;
    }
    return true;
}

bool DosView::Delete(std::string_view path, IoError& error) const {
    const auto found = HostPath(path, error);
    if (!found) {
        return false;
    }
    IoError host;
    // Before the removal and whatever its outcome, as in Rename.
    changed(*found);
    if (!hostfs::Remove(found->string(), host)) {
        error = IoError{"delete", std::string(path), host.code};
        return false;
    }
    return true;
}

// Matters only while a Step lives; outside one, DosListings::made returns at once.
void DosView::Made(const fs::path& host) const {
    listings_.made(host.parent_path(), host.filename().string());
}

void DosView::changed(const fs::path& host) const {
    listings_.forget(host.parent_path());
}

// A rejected name and an unknown drive get DOS's words, naming the DOS path: no host's text says
// them better. A directory that cannot be read is named as the host knows it.
std::optional<fs::path> DosView::HostPath(std::string_view dosPath, IoError& error) const {
    const auto refused = [&](IoFault fault, std::string_view why) {
        error = IoError::Of(fault, "find", std::string(dosPath), std::string(why));
        return std::nullopt;
    };
    const auto qualified = QualifyPath(dosPath);
    if (!qualified) {
        return refused(IoFault::Invalid, kBadFileName.message);
    }
    // Qualifying an absolute path does not ask about its drive, so a letter missing from the table
    // gets this far.
    if (!drives_.find((*qualified)[0])) {
        return refused(IoFault::NoDrive, "Invalid drive");
    }
    // A fresh error, so that a fault left in the caller's `error` is not taken for one of this
    // lookup. No path with a fault set is a failure to pass on; no path without one is a bad name.
    IoError failure;
    auto host = ResolveHostPath(listings_, drives_, *qualified, failure);
    if (!host && failure.fault() != IoFault::None) {
        error = failure;
        return std::nullopt;
    }
    if (!host) {
        return refused(IoFault::Invalid, kBadFileName.message);
    }
    return host;
}

} // namespace tovik
