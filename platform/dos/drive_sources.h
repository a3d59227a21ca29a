#pragma once

#include "platform/dos/dos_drives.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovik {

// Where the drive mapping of a run comes from, in this order: TOVIK_DRIVES; the mapping
// remembered for this program file when Setup last found the board; the `mount` lines of
// a DOSBox configuration; none (C: is the start directory).
struct DriveMapping {
    std::optional<std::string> value; // in TOVIK_DRIVES's form
    std::string source;               // what to name when the mapping is wrong; empty: none
};

// The drives that the [autoexec] section of a DOSBox configuration mounts (`mount X path`,
// the path quoted or not, "~" for `home`), in TOVIK_DRIVES's form; none when it mounts no
// directory TOVIK can name.
std::optional<std::string> DosboxMounts(std::string_view conf, std::string_view home);

// The DOSBox configurations looked at, in order: ~/.dosbox/dosbox-*.conf, then
// $XDG_CONFIG_HOME/dosbox/dosbox-*.conf (~/.config/dosbox), each folder in name order.
std::vector<std::string> DosboxConfigFiles();

// The remembered mappings: one line per program file, its path, a tab, the mapping. A copy
// that keeps its own record keeps them in PROGRAM.drives beside it, the program file that
// cannot hold it in the per-user directory's `drives`.
inline constexpr std::string_view RememberedDrivesName = "drives";
inline constexpr std::string_view DrivesBesideProgram = ".drives";
std::optional<std::string> RememberedMapping(std::string_view remembered,
                                             std::string_view programPath);
std::string WithRememberedMapping(std::string_view remembered, std::string_view programPath,
                                  std::string_view mapping);

// The table in TOVIK_DRIVES's form.
std::string DrivesText(const DriveTable& table);

// The table of this run for the program file `programPath`, the sources tried in order (the
// file beside the program before the per-user one); a source other than TOVIK_DRIVES that
// no longer fits (a directory gone) is passed over.
struct LoadedDrives {
    DriveTableResult result;
    std::string source;
};
LoadedDrives LoadDrives(const std::string& programPath, const std::string& rememberedPath);

} // namespace tovik
