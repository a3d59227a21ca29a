/*
 * Asks Windows for the drive letters in use and for the short form of a path, which falls back to
 * the path as given.
 */
#include "platform/dos/dos_drives.h"

#include <windows.h>

namespace tovik {

// Every letter Windows has a drive for, as itself: C: is C:\.
std::vector<Drive> NativeDrives() {
    std::vector<Drive> drives;
    // Bit 0 is A:, so a mask of 0xC gives C: and D:; a failed call gives 0 and no drives.
    const DWORD letters = GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
        if ((letters & (1u << i)) != 0) {
            const char letter = static_cast<char>('A' + i);
            drives.push_back(
                Drive{letter, std::filesystem::path(std::string(1, letter) + ":\\"), {}});
        }
    }
    return drives;
}

std::filesystem::path ShortHostPath(const std::filesystem::path& path) {
    const std::wstring wide = path.wstring();
    // Without a buffer the count includes the closing NUL; on success the second call's does not.
    const DWORD needed = GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (needed == 0) {
        return path;
    }
    std::wstring shortened(needed, L'\0');
    const DWORD written = GetShortPathNameW(wide.c_str(), shortened.data(), needed);
    if (written == 0 || written >= needed) {
        return path;
    }
    shortened.resize(written);
    return std::filesystem::path(shortened);
}

} // namespace tovik
