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

// Into `names`, whose storage is reused; false for a failure to list.
bool readVisible(const fs::path& dir, std::vector<std::string>& names, bool& exists,
                 IoError& error) {
    IoError failure;
    exists = hostfs::ListDirectory(dir.string(), names, failure);
    if (!exists) {
        names.clear(); // gone, or never there: it shows nothing
        if (failure.fault() != IoFault::Missing) {
            error = failure;
            return false;
        }
    }
    std::erase_if(names, [](const std::string& name) { return !IsDosName(name); });
    return true;
}

} // namespace

bool StampProvesListing(const FileStamp& stamp, std::int64_t lookedAtNs, std::int64_t tick) {
    return stamp.exists && std::max(stamp.modifiedNs, stamp.changedNs) + Quiet + tick < lookedAtNs;
}

bool DosListings::usable(const Listing& listing, const FileStamp& stamp, std::int64_t nowNs) const {
    return listing.kept && stamp.exists && listing.stamp == stamp &&
           (listing.proven || (steps_ > 0 && nowNs - listing.readAtNs < StepHold));
}

DosListings::Names DosListings::visible(const fs::path& dir, bool& exists, IoError& error) {
    Listing& listing = listings_[dir.string()];
    const std::int64_t lookedAt = hostfs::NowNs();
    FileStamp stamp;
    if (!hostfs::Stamp(dir.string(), stamp, error)) {
        listing.kept = false;
        return nullptr;
    }
    if (usable(listing, stamp, lookedAt)) {
        exists = true;
        return &listing.names;
    }
    listing.kept = false;
    if (!readVisible(dir, listing.names, exists, error)) {
        return nullptr;
    }
    const bool proven = StampProvesListing(stamp, lookedAt, hostfs::TimeGrainNs());
    if (exists && faults::ListingsMayBeKept() && (proven || steps_ > 0)) {
        listing.kept = true;
        listing.stamp = stamp;
        listing.proven = proven;
        listing.readAtNs = lookedAt;
    }
    return &listing.names;
}

void DosListings::forget(const fs::path& dir) {
    if (const auto found = listings_.find(dir.string()); found != listings_.end()) {
        found->second.kept = false;
    }
}

void DosListings::made(const fs::path& dir, const std::string& name) {
    const auto found = listings_.find(dir.string());
    if (steps_ == 0 || found == listings_.end() || !found->second.kept) {
        return;
    }
    Listing& listing = found->second;
    FileStamp stamp;
    IoError error;
    if (!hostfs::Stamp(found->first, stamp, error) || !stamp.exists) {
        listing.kept = false;
        return;
    }
    if (IsDosName(name) &&
        std::find(listing.names.begin(), listing.names.end(), name) == listing.names.end()) {
        listing.names.push_back(name);
    }
    listing.stamp = stamp;
    listing.proven = false;
}

void DosListings::beginStep() {
    ++steps_;
}

void DosListings::endStep() {
    if (steps_ > 0 && --steps_ == 0) {
        for (auto& [dir, listing] : listings_) {
            listing.kept = listing.kept && listing.proven;
        }
    }
}

} // namespace tovik
