#pragma once

#include "platform/dos/dos_path.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovik {

// One drive of the DOS view: a letter standing for a host directory.
struct Drive {
    char letter = 'C';             // 'A' to 'Z'
    std::filesystem::path hostDir; // canonical
    std::string currentDir;        // "BBS\\SUB", empty at the root
};

// The drives in the order they were named, and which of them is the current drive.
class DriveTable final : public CurrentDirectories {
public:
    // The letters are upper case and unique; `currentDrive` is one of them.
    DriveTable(std::vector<Drive> drives, char currentDrive);

    char currentDrive() const override { return current_; }
    std::optional<std::string> currentDirectory(char drive) const override;

    // The drive with this letter, in either case; null when there is none.
    const Drive* find(char letter) const;
    const std::vector<Drive>& drives() const { return drives_; }

private:
    std::vector<Drive> drives_;
    char current_;
};

inline constexpr const char* kDrivesVariable = "TOVIK_DRIVES";

// The canonical form of an existing directory; none when there is no such directory.
using DirectoryCheck =
    std::function<std::optional<std::filesystem::path>(const std::filesystem::path&)>;

// The drive table, or a one-line message saying what is wrong with TOVIK_DRIVES.
struct DriveTableResult {
    std::optional<DriveTable> table;
    std::string error;
};

// Builds the table from TOVIK_DRIVES's value, "C=/home/sysop/dosbox;D=/srv/bbs" (none when
// the variable is unset: then C: is the start directory). Letters are case-insensitive;
// relative directories are taken from the start directory; empty elements are skipped, but
// a value that names no drive is an error. The current drive is the one whose directory
// holds the start directory most closely; its current directory is the rest of the start
// directory, or its root when a part of that is no DOS name and has no short name on the
// host (ShortHostPath) that is one. When no drive holds the start directory, the first
// drive named is current, at its root.
// Where the host has drives of its own (Windows), `native` holds them: each is a drive of
// the view unless the value names its letter, and without a value they are the view.
DriveTableResult ParseDriveTable(std::optional<std::string_view> value,
                                 const std::filesystem::path& startDir,
                                 const DirectoryCheck& canonicalDir,
                                 const std::vector<Drive>& native = {});

// The host's own drive letters and their roots (Windows: C: is C:\); none on Linux.
std::vector<Drive> NativeDrives();

// The host's own DOS spelling of an existing path, where it keeps one (Windows' 8.3 short
// names, on a volume that makes them); the path itself elsewhere.
std::filesystem::path ShortHostPath(const std::filesystem::path& path);

// The check on the host's file system.
std::optional<std::filesystem::path> CanonicalDirectory(const std::filesystem::path& dir);

// The table of this run, from TOVIK_DRIVES and the directory the program was started in.
DriveTableResult LoadDriveTable();

} // namespace tovik
