#include "platform/dos/dos_drives.h"

#include <windows.h>

namespace tovik {

// Every letter Windows has a drive for, as itself: C: is C:\.
std::vector<Drive> NativeDrives() {
    std::vector<Drive> drives;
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

} // namespace tovik
