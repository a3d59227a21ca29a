/*
 * Logs the file operations reported to faults::Check and makes a chosen one fail, crash, lose
 * power or run a callback. ArmFault starts a fresh log and takes the watched directories as they
 * stand for durable. From then on flushes update that durable picture, and CutPower rebuilds the
 * directories from it before ending the process. All of this shares the one object behind state().
 */
#include "support/file_faults.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace tovik {
namespace {
namespace fs = std::filesystem;

using FileId = std::pair<std::uint64_t, std::uint64_t>; // device, file number

// One name in a directory as its last flush left it: a file (by identity) or a link.
struct DurableName {
    bool isLink = false;
    FileId file{};
    std::string linkTarget;
};
using DurableDir = std::map<std::string, DurableName>;

// Test-only state: the file layer has no handle to pass it through, and one test process
// runs one session at a time.
struct FaultState {
    test::Fault armed;
    std::vector<test::SeenOperation> seen;
    int flushes = 0;
    // Looked up by exact text, so a directory reached under another spelling of its path is not
    // watched.
    std::map<std::string, DurableDir> dirs; // by the directory's path as armed
    // Keyed by file rather than by name, so hard links share one entry and a rename needs no
    // update here.
    std::map<FileId, std::string> contents; // what each file's last flush made durable
    std::uint64_t retired = 0;              // numbers for files removed since arming
    bool keepListings = false;              // see KeepListings
};

FaultState& state() {
    static FaultState s;
    return s;
}

std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Asked of the system directly: the file layer would count the look as an operation.
std::optional<FileId> idOf(const fs::path& path) {
#ifdef _WIN32
    // FILE_FLAG_BACKUP_SEMANTICS lets the open succeed on directories too; these are turned away
    // below by their attribute. The wide sharing mode admits files that are open elsewhere.
    const HANDLE h = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool read = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    if (!read || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::nullopt;
    }
    return FileId{info.dwVolumeSerialNumber,
                  (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
#else
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
#endif
}

DurableDir namesIn(const std::string& dir) {
    DurableDir names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        // Links are tested first because is_regular_file follows them, and a link to a file would
        // otherwise be recorded as the file itself.
        if (entry.is_symlink()) {
            names[name] = DurableName{true, {}, fs::read_symlink(entry.path(), ec).string()};
        } else if (entry.is_regular_file()) {
            if (const auto id = idOf(entry.path())) {
                names[name] = DurableName{false, *id, {}};
            }
        }
    }
    return names;
}

bool watched(const std::string& dir) {
    return state().dirs.contains(dir);
}

// Called right before a flush goes ahead: what it will make durable.
void noteFlush(const std::string& path) {
    FaultState& s = state();
    std::error_code ec;
    // Flushing a directory makes its names durable but not the bytes behind them, and flushing a
    // file does the reverse. A new file therefore needs both to come through CutPower whole.
    if (fs::is_directory(path, ec)) {
        if (watched(path)) {
            s.dirs[path] = namesIn(path);
        }
        return;
    }
    if (!watched(fs::path(path).parent_path().string())) {
        return;
    }
    if (const auto id = idOf(path)) {
        s.contents[*id] = bytesOf(path);
    }
}

// Right before a removal: the file may go for good, and the system may give its number to
// the next file made. The names that still hold it durably keep its contents apart.
void noteRemoval(const std::string& path) {
    FaultState& s = state();
    const auto id = idOf(path);
    if (!id || !s.contents.contains(*id)) {
        return;
    }
    const FileId apart{UINT64_MAX, ++s.retired};
    // Copied, not moved: if another name still holds the file, a later flush of its directory
    // records it under its real number, and its contents must still be found there.
    s.contents[apart] = s.contents[*id];
    for (auto& [dir, names] : s.dirs) {
        for (auto& [name, durable] : names) {
            if (!durable.isLink && durable.file == *id) {
                durable.file = apart;
            }
        }
    }
}

} // namespace

namespace faults {

int Check(Operation operation, std::string_view path) {
    FaultState& s = state();
    s.seen.push_back({operation, std::string(path)});
    // Positions count from 1 since arming, with the current operation already logged; an at of 0
    // matches nothing.
    const bool here = s.armed.at != 0 && static_cast<int>(s.seen.size()) == s.armed.at;
    // CutPower does not return, so the chosen operation never happens and adds nothing to the
    // durable state.
    if (here && s.armed.powerCut) {
        test::CutPower();
    }
    if (here && s.armed.crash) {
        // _Exit runs no destructors and writes out no stream buffers, so the files stay as they
        // were just before this operation.
        std::_Exit(test::CrashStatus);
    }
    if (here && s.armed.act) {
        s.armed.act();
        // Returning 0 lets the operation go ahead on whatever the callback left behind.
        return 0;
    }
    // Unlike error, which strikes at one position, linkError refuses links throughout; at the
    // armed position the outcome comes from error instead.
    if (operation == Operation::Link && s.armed.linkError != 0 && !here) {
        return s.armed.linkError;
    }
    if (operation == Operation::Delete) {
        noteRemoval(std::string(path));
    }
    if (operation == Operation::Flush) {
        // Flushes have their own count: a skipFlush of 2 picks the second flush, whatever other
        // operations lie between. Since noteFlush is not reached, a later power cut loses what
        // that flush would have kept.
        if (++s.flushes == s.armed.skipFlush) {
            return Skip;
        }
        // A flush that is armed to fail must not make anything durable.
        if (!here || s.armed.error == 0) {
            noteFlush(std::string(path));
        }
    }
    return here ? s.armed.error : 0;
}

bool ListingsMayBeKept() {
    // The error, crash and powerCut settings need no test of their own, as Check heeds them only
    // when at is not 0.
    const test::Fault& armed = state().armed;
    return state().keepListings && armed.at == 0 && armed.skipFlush == 0 && armed.linkError == 0 &&
           armed.durableDirs.empty() && !armed.act;
}

} // namespace faults

namespace test {

// Everything in the durable directories at this moment counts as already flushed, so files must be
// set up before arming. The keepListings choice is left as it was.
void ArmFault(const Fault& fault) {
    FaultState& s = state();
    s.armed = fault;
    s.seen.clear();
    s.flushes = 0;
    s.retired = 0;
    s.dirs.clear();
    s.contents.clear();
    for (const auto& dir : fault.durableDirs) {
        s.dirs[dir] = namesIn(dir);
        for (const auto& [name, durable] : s.dirs[dir]) {
            if (!durable.isLink) {
                s.contents[durable.file] = bytesOf(fs::path(dir) / name);
            }
        }
    }
}

void CutPower() {
    FaultState& s = state();
    std::error_code ec;
    for (const auto& [dir, names] : s.dirs) {
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            // Real subdirectories stay, while a link to a directory is removed, since is_directory
            // alone would follow it.
            if (!entry.is_directory() || entry.is_symlink()) {
                fs::remove(entry.path(), ec);
            }
        }
        // Names of one file become hard links again.
        std::map<FileId, fs::path> made;
        // If two names were durable for one file, the first writes the contents and is entered in
        // made, and the second becomes a hard link to it. The map starts anew for each directory,
        // so names are joined only within one.
        for (const auto& [name, durable] : names) {
            const fs::path path = fs::path(dir) / name;
            if (durable.isLink) {
                fs::create_symlink(durable.linkTarget, path, ec);
            } else if (const auto first = made.find(durable.file); first != made.end()) {
                fs::create_hard_link(first->second, path, ec);
            } else {
                const auto content = s.contents.find(durable.file);
                // A name that was flushed without its file's bytes comes back as an empty file.
                std::ofstream(path, std::ios::binary)
                    << (content == s.contents.end() ? std::string() : content->second);
                made[durable.file] = path;
            }
        }
    }
    std::_Exit(CrashStatus);
}

// Only a permission: ListingsMayBeKept still answers false while a fault is armed.
void KeepListings(bool keep) {
    state().keepListings = keep;
}

void DisarmFaults() {
    // Arming an empty fault also clears the log, so FileOperations and FileOperationCount must be
    // consulted before this call.
    ArmFault(Fault{});
}

int FileOperationCount() {
    return static_cast<int>(state().seen.size());
}

// The reference is to the live log, which grows with further operations and is emptied by the next
// arming.
const std::vector<SeenOperation>& FileOperations() {
    return state().seen;
}

const char* OperationName(faults::Operation operation) {
    switch (operation) {
    case faults::Operation::Create:
        return "create";
    case faults::Operation::Open:
        return "open";
    case faults::Operation::Write:
        return "write";
    case faults::Operation::Flush:
        return "flush";
    case faults::Operation::Close:
        return "close";
    case faults::Operation::Rename:
        return "rename";
    case faults::Operation::Delete:
        return "delete";
    case faults::Operation::Truncate:
        return "truncate";
    case faults::Operation::Link:
        return "link";
    case faults::Operation::Read:
        return "read";
    case faults::Operation::OpenDirectory:
        return "open the directory";
    case faults::Operation::ReadDirectory:
        return "read the directory";
    case faults::Operation::Stat:
        return "stat";
    }
    return "?";
}

} // namespace test
} // namespace tovik
