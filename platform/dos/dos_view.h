#pragma once

#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_listings.h"
#include "platform/files/host_file.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tovik {

// The DOS view of the host: the drive table and the DOS services the program uses on it.
// Besides the table it keeps the listings of the directories it looked into, each used only
// while the directory's stamp proves it current (see DosListings).
class DosView {
public:
    explicit DosView(DriveTable drives) : drives_(std::move(drives)) {}

    const DriveTable& drives() const { return drives_; }

    // The qualified form of a DOS path; none when DOS rejects it (kBadFileName).
    std::optional<std::string> QualifyPath(std::string_view path) const;

    // Whether any file or directory matches a DOS file specification, wildcards allowed, in
    // `exists`. False, with the reason, only when a directory cannot be read: a failure to
    // look is never taken for "not there". A rejected path holds nothing.
    bool FileExists(std::string_view spec, bool& exists, IoError& error) const;

    // The host path that a DOS path stands for; none for a rejected path, a drive not in
    // the table, wildcards or a directory on the way that cannot be read, with `error`
    // saying which.
    std::optional<std::filesystem::path> HostPath(std::string_view dosPath, IoError& error) const;

    // Renames by DOS names; an existing target is refused (EEXIST), as DOS does.
    bool Rename(std::string_view from, std::string_view to, IoError& error) const;

    // Deletes a file by its DOS name; a directory is refused, as DOS does.
    bool Delete(std::string_view path, IoError& error) const;

    // The program made the file at `host` itself, by the path HostPath gave: see
    // DosListings::made.
    void Made(const std::filesystem::path& host) const;

    // While one lives, the names looked up are answered from one listing per directory, as
    // long as the directory's stamp is unchanged and the listing is a moment old at most.
    // For work that waits on nobody: one change of the list, the checks at start-up.
    class Step {
    public:
        explicit Step(const DosView& dos) : listings_(dos.listings_) { listings_.beginStep(); }
        ~Step() { listings_.endStep(); }
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        DosListings& listings_;
    };

private:
    // The directory a host path is in, read afresh after a change of ours there.
    void changed(const std::filesystem::path& host) const;

    DriveTable drives_;
    // Only a cache: the answers are those of a fresh listing.
    mutable DosListings listings_;
};

} // namespace tovik
