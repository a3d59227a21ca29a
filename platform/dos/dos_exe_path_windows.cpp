/*
 * Finds the running program's path through the Windows API, resolves paths for comparison and
 * deletes the renamed former program file.
 */
#include "platform/dos/dos_exe_path.h"

#include <system_error>
#include <windows.h>

namespace tovik {

std::filesystem::path ExePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) {
            return {};
        }
        // A result that fills the buffer means the path was cut off, so the buffer doubles, 260 to
        // 520 and on.
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::canonical(path, ec);
    return ec ? std::filesystem::path(path) : canonical;
}

std::string CanonicalPath(std::string_view path) {
    std::error_code ec;
    const auto resolved = std::filesystem::canonical(std::filesystem::path(path), ec);
    return ec ? std::string(path) : resolved.string();
}

void RemoveFormerProgramFile(const std::filesystem::path& exePath) {
    // An empty path would otherwise delete ".old" in the current directory.
    if (!exePath.empty()) {
        DeleteFileW((exePath.wstring() + L".old").c_str());
    }
}

} // namespace tovik
