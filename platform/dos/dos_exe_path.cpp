#include "platform/dos/dos_exe_path.h"

#include <system_error>

namespace tovik {

std::filesystem::path ExePath() {
    // The kernel names the file by its own path, already free of links and dots; a program
    // file deleted or replaced since it started reads as " (deleted)" and exists no more.
    std::error_code ec;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !path.is_absolute() || !std::filesystem::exists(path, ec) || ec) {
        return {};
    }
    return path;
}

std::string CanonicalPath(std::string_view path) {
    std::error_code ec;
    const auto resolved = std::filesystem::canonical(path, ec);
    return ec ? std::string(path) : resolved.string();
}

// Linux replaces a running program file like any other: nothing is ever left aside.
void RemoveFormerProgramFile(const std::filesystem::path&) {}

} // namespace tovik
