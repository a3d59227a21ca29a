#include "platform/dos/dos_drives.h"

namespace tovik {

// Linux has no drive letters: the view's drives are the mapping's alone.
std::vector<Drive> NativeDrives() {
    return {};
}

} // namespace tovik
