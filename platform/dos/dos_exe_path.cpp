#include "platform/dos/dos_exe_path.h"

#include <system_error>

namespace tovik {

std::filesystem::path ExePath() {
    std::error_code ec;
    std::filesystem::path path = std::filesystem::canonical("/proc/self/exe", ec);
    return ec ? std::filesystem::path{} : path;
}

} // namespace tovik
