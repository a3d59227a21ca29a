#include "platform/dos/dos_drives.h"

namespace tovik {

// Linux has no drive letters: the view's drives are the mapping's alone.
std::vector<Drive> NativeDrives() {
    return {};
}

// Nor short names: a name that is no DOS name stays unseen.
std::filesystem::path ShortHostPath(const std::filesystem::path& path) {
    return path;
}

} // namespace tovik
