#include "platform/dos/dos_listings.h"

#include "platform/dos/dos_name.h"
#include "platform/files/file_faults.h"

#include <algorithm>

namespace tovik {
namespace fs = std::filesystem;
namespace {

constexpr std::int64_t NsPerSecond = 1000000000;
// FAT keeps modification times in 2 seconds, others in 1 second or finer; and a file
// system's clock may be a little behind ours.
constexpr std::int64_t Quiet = 2 * NsPerSecond;

std::optional<std::vector<std::string>> readVisible(const fs::path& dir, bool& exists,
                                                    IoError& error) {
    std::vector<std::string> names;
    IoError failure;
    exists = hostfs::ListDirectory(dir.string(), names, failure);
    if (!exists) {
        if (failure.fault() != IoFault::Missing) {
            error = failure;
            return std::nullopt;
        }
        names.clear(); // gone, or never there: it shows nothing
    }
    std::erase_if(names, [](const std::string& name) { return !IsDosName(name); });
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

bool StampProvesListing(const FileStamp& stamp, std::int64_t lookedAtNs, std::int64_t tick) {
    return stamp.exists && std::max(stamp.modifiedNs, stamp.changedNs) + Quiet + tick < lookedAtNs;
}

DosListings::Names DosListings::visible(const fs::path& dir, bool& exists, IoError& error) {
    const std::string key = dir.string();
    const std::int64_t lookedAt = hostfs::NowNs();
    FileStamp stamp;
    if (!hostfs::Stamp(key, stamp, error)) {
        listings_.erase(key);
        return nullptr;
    }
    if (const auto kept = listings_.find(key);
        kept != listings_.end() && stamp.exists && kept->second.stamp == stamp) {
        exists = true;
        return kept->second.names;
    }
    listings_.erase(key);
    auto names = readVisible(dir, exists, error);
    if (!names) {
        return nullptr;
    }
    auto shared = std::make_shared<const std::vector<std::string>>(std::move(*names));
    if (exists && faults::ListingsMayBeKept() &&
        StampProvesListing(stamp, lookedAt, hostfs::TimeGrainNs())) {
        listings_.emplace(key, Listing{stamp, shared});
    }
    return shared;
}

void DosListings::forget(const fs::path& dir) {
    listings_.erase(dir.string());
}

} // namespace tovik
