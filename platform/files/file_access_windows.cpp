#include "platform/files/file_access.h"
#include "platform/files/windows_text.h"

#include <cstdlib>

namespace tovik::hostaccess {
namespace {

using windows::Wide;

IoError lastError(std::string operation, std::string path) {
    return IoError{std::move(operation), std::move(path), static_cast<int>(GetLastError())};
}

} // namespace

// Windows gives a new file the directory's inherited access: what can be lost is the
// read-only mark alone, and a directory this account may not write.
std::optional<std::string> WhyNotReplaceable(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return lastError("", path).reason();
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return "it is not a regular file";
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return "it is read-only";
    }
    // A file made and removed at once says whether the directory takes new files.
    const std::string dir = hostfs::DirectoryOf(path);
    const std::wstring probe = Wide(path + ".tv$");
    const HANDLE h = CreateFileW(
        probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return GetLastError() == ERROR_FILE_EXISTS
                   ? std::nullopt
                   : std::optional<std::string>("its directory " + dir + " is not writable");
    }
    CloseHandle(h);
    return std::nullopt;
}

// Files on Windows keep the owner the directory gives them; there is nothing to carry over.
std::optional<Ownership> OwnerOf(const std::string& path, IoError& error) {
    if (GetFileAttributesW(Wide(path).c_str()) == INVALID_FILE_ATTRIBUTES) {
        error = lastError("read the owner of", path);
        return std::nullopt;
    }
    return Ownership{};
}

bool SetOwner(const std::string&, const Ownership&, IoError&) {
    return true;
}

bool CopyAccess(const std::string& from, const std::string& to, IoError& error) {
    const DWORD attributes = GetFileAttributesW(Wide(from).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        error = lastError("look at", from);
        return false;
    }
    // The marks a sysop sets on a list: read-only, hidden, system, archive.
    constexpr DWORD Kept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                           FILE_ATTRIBUTE_ARCHIVE;
    const DWORD wanted = attributes & Kept;
    if (!SetFileAttributesW(Wide(to).c_str(), wanted == 0 ? FILE_ATTRIBUTE_NORMAL : wanted)) {
        error = lastError("keep the mode for", to);
        return false;
    }
    return true;
}

bool MakeDirectories(const std::string& dir, IoError& error) {
    if (dir.empty() || GetFileAttributesW(Wide(dir).c_str()) != INVALID_FILE_ATTRIBUTES) {
        return true;
    }
    const std::string parent = hostfs::DirectoryOf(dir);
    if (parent != dir && !MakeDirectories(parent, error)) {
        return false;
    }
    if (!CreateDirectoryW(Wide(dir).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        error = lastError("make the directory", dir);
        return false;
    }
    return true;
}

std::optional<std::string> UserConfigDir(std::string& problem) {
    const wchar_t* appData = _wgetenv(L"APPDATA");
    if (appData == nullptr || appData[0] == L'\0') {
        problem = "APPDATA names no directory";
        return std::nullopt;
    }
    return windows::Narrow(appData) + "\\tovik";
}

} // namespace tovik::hostaccess
