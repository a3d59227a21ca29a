#include "platform/files/list_lock.h"
#include "platform/files/windows_text.h"

#include <cstdio>
#include <ctime>

namespace tovik {
namespace {

using windows::Wide;

// Beside the list, under a name that is no DOS name; hidden as well, since Windows gives
// it a short name that DOS programs would list.
constexpr const char* NoteName = ".tovik-lock";

// The lock is on a byte far past the end of the file: Windows' locks bind readers too,
// and Renegade's nodes must read the list whenever they like. The system drops it when the
// process ends, however it ends; over a share, the server holds it for every machine.
constexpr DWORD LockedOffsetHigh = 0x7FFFFFFF;

enum class Taking { Taken, Busy, Failed };

Taking lockOf(HANDLE h) {
    OVERLAPPED at{};
    at.OffsetHigh = LockedOffsetHigh;
    if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        return Taking::Taken;
    }
    return GetLastError() == ERROR_LOCK_VIOLATION ? Taking::Busy : Taking::Failed;
}

HANDLE openShared(const std::string& path, DWORD access, DWORD disposition, DWORD attributes) {
    return CreateFileW(Wide(path).c_str(), access,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                       attributes, nullptr);
}

std::string accountName() {
    wchar_t name[256] = {};
    DWORD size = 256;
    return GetUserNameW(name, &size) ? windows::Narrow(name) : std::string("?");
}

// "account pid since", in the note file itself: it stays, empty while nobody holds it.
void writeNote(HANDLE note) {
    std::string text = accountName();
    for (char& c : text) {
        c = c == ' ' ? '_' : c;
    }
    text += " " + std::to_string(GetCurrentProcessId()) + " " +
            std::to_string(static_cast<long long>(std::time(nullptr))) + "\r\n";
    LARGE_INTEGER start{};
    DWORD written = 0;
    SetFilePointerEx(note, start, nullptr, FILE_BEGIN);
    SetEndOfFile(note);
    WriteFile(note, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

LockHolder readNote(const std::string& path) {
    LockHolder holder;
    const HANDLE h = openShared(path, GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (h == INVALID_HANDLE_VALUE) {
        return holder;
    }
    char text[256] = {};
    DWORD n = 0;
    ReadFile(h, text, sizeof text - 1, &n, nullptr);
    CloseHandle(h);
    char account[64] = {};
    long pid = 0;
    long long since = 0;
    if (n > 0 && std::sscanf(text, "%63s %ld %lld", account, &pid, &since) == 3) {
        holder = LockHolder{account, pid, static_cast<std::int64_t>(since)};
    }
    return holder;
}

std::intptr_t asFd(HANDLE h) {
    return reinterpret_cast<std::intptr_t>(h);
}

} // namespace

ListLock::Outcome ListLock::tryTake(const std::string& listPath, std::optional<ListLock>& lock,
                                    LockHolder& holder, IoError& error) {
    std::optional<std::string> target;
    IoError ignored;
    hostfs::LinkTarget(listPath, target, ignored);
    const std::string file = target.value_or(listPath);
    const std::string dir = hostfs::DirectoryOf(file);
    const std::string note =
        dir + (dir.ends_with('\\') || dir.ends_with('/') ? "" : "\\") + NoteName;
    const HANDLE noteHandle =
        openShared(note, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN);
    if (noteHandle == INVALID_HANDLE_VALUE) {
        error = IoError{"lock the directory", dir, static_cast<int>(GetLastError())};
        return Outcome::Failed;
    }
    switch (lockOf(noteHandle)) {
    case Taking::Taken:
        break;
    case Taking::Busy:
        CloseHandle(noteHandle);
        holder = readNote(note);
        return Outcome::Busy;
    case Taking::Failed:
        error = IoError{"lock the directory", dir, static_cast<int>(GetLastError())};
        CloseHandle(noteHandle);
        return Outcome::Failed;
    }
    // The directory's lock alone: Windows lets no file be renamed over one held open, as a
    // lock on the list itself would hold it, and lists linked across directories are rare
    // enough there to leave to the directory lock.
    writeNote(noteHandle);
    lock.emplace(ListLock(asFd(noteHandle), -1, note));
    return Outcome::Taken;
}

void ListLock::giveBack(std::intptr_t dirFd, std::intptr_t fileFd) {
    const HANDLE note = reinterpret_cast<HANDLE>(dirFd);
    LARGE_INTEGER start{};
    SetFilePointerEx(note, start, nullptr, FILE_BEGIN);
    SetEndOfFile(note); // before the lock goes: the next holder writes its own
    if (fileFd != -1) {
        CloseHandle(reinterpret_cast<HANDLE>(fileFd));
    }
    CloseHandle(note); // closing drops the lock
}

} // namespace tovik
