#include "platform/dos/dos_exe_path.h"

#include <system_error>

namespace tovik {

std::filesystem::path ExePath() {
    std::error_code ec;
    std::filesystem::path path = std::filesystem::canonical("/proc/self/exe", ec);
    return ec ? std::filesystem::path{} : path;
}

std::string CanonicalPath(std::string_view path) {
    std::error_code ec;
    const auto resolved = std::filesystem::canonical(path, ec);
    return ec ? std::string(path) : resolved.string();
}

// Linux replaces a running program file like any other: nothing is ever left aside.
void RemoveFormerProgramFile(const std::filesystem::path&) {}

} // namespace tovik
