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
// How long a step may answer from a listing its stamp cannot prove: one step takes
// milliseconds, and one that waits on a slow disk must still not answer from an old state.
constexpr std::int64_t StepHold = NsPerSecond / 2;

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
    return names;
}

} // namespace

bool StampProvesListing(const FileStamp& stamp, std::int64_t lookedAtNs, std::int64_t tick) {
    return stamp.exists && std::max(stamp.modifiedNs, stamp.changedNs) + Quiet + tick < lookedAtNs;
}

bool DosListings::usable(const Listing& listing, const FileStamp& stamp, std::int64_t nowNs) const {
    return stamp.exists && listing.stamp == stamp &&
           (listing.proven || (steps_ > 0 && nowNs - listing.readAtNs < StepHold));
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
        kept != listings_.end() && usable(kept->second, stamp, lookedAt)) {
        exists = true;
        return kept->second.names;
    }
    listings_.erase(key);
    auto names = readVisible(dir, exists, error);
    if (!names) {
        return nullptr;
    }
    auto shared = std::make_shared<const std::vector<std::string>>(std::move(*names));
    const bool proven = StampProvesListing(stamp, lookedAt, hostfs::TimeGrainNs());
    if (exists && faults::ListingsMayBeKept() && (proven || steps_ > 0)) {
        listings_.emplace(key, Listing{stamp, shared, proven, lookedAt});
    }
    return shared;
}

void DosListings::forget(const fs::path& dir) {
    listings_.erase(dir.string());
}

void DosListings::made(const fs::path& dir, const std::string& name) {
    const auto kept = listings_.find(dir.string());
    if (steps_ == 0 || kept == listings_.end()) {
        return;
    }
    FileStamp stamp;
    IoError error;
    if (!hostfs::Stamp(kept->first, stamp, error) || !stamp.exists) {
        listings_.erase(kept);
        return;
    }
    Listing& listing = kept->second;
    if (IsDosName(name) &&
        std::find(listing.names->begin(), listing.names->end(), name) == listing.names->end()) {
        auto names = std::make_shared<std::vector<std::string>>(*listing.names);
        names->push_back(name);
        listing.names = std::move(names);
    }
    listing.stamp = stamp;
    listing.proven = false;
}

void DosListings::beginStep() {
    ++steps_;
}

void DosListings::endStep() {
    if (steps_ > 0 && --steps_ == 0) {
        std::erase_if(listings_, [](const auto& kept) { return !kept.second.proven; });
    }
}

} // namespace tovik
