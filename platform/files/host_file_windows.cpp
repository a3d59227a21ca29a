/*
 * Carries out the host file operations on the Win32 API: open handles with their reads, writes and
 * stamps, and operations on names such as renames, links and directory listings. The thread's
 * last-error code ties the parts together: a failing system call or an armed test fault leaves its
 * code there, and lastError() copies it into an IoError, so nothing may disturb it in between. One
 * table translates both IoFault and errno values to system codes, and system codes back to
 * IoFault. Stamp and KindOf share one routine that opens a name for its attributes, passes the
 * handle to a callback and closes it.
 */
#include "platform/files/file_faults.h"
#include "platform/files/host_file.h"
#include "platform/files/windows_text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

namespace tovik {
namespace {

using windows::Wide;

// HostFile keeps its handle as an integer. Its empty value, -1, is the same bit pattern as
// INVALID_HANDLE_VALUE.
HANDLE handleOf(std::intptr_t fd) {
    return reinterpret_cast<HANDLE>(fd);
}

// The system's codes for each fault; the first is the one a fault of the program's own, or
// one a test injects, is given. A test arms a fault by the errno Linux has for it.
struct FaultCodes {
    IoFault fault;
    // Unused places are 0. IoError::fault() answers None for code 0 before it searches, so the
    // padding never matches there.
    std::array<DWORD, 5> codes;
    std::array<int, 3> errnoValues;
};
// Both searches take the first row that matches, so a code or errno should stand in one row only.
// The order inside a row counts too: ENOSPC becomes ERROR_DISK_FULL, the first code of its row,
// and fault() turns that back into NoSpace.
constexpr std::array<FaultCodes, 12> FaultTable{{
    // ERROR_DIRECTORY: a file where the path wants a directory, as ENOTDIR; no file can
    // have a name the system calls invalid.
    {IoFault::Missing,
     {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_BAD_NETPATH, ERROR_DIRECTORY,
      ERROR_INVALID_NAME},
     {ENOENT, ENOTDIR, 0}},
    {IoFault::Exists,
     {ERROR_ALREADY_EXISTS, ERROR_FILE_EXISTS, ERROR_DIR_NOT_EMPTY, 0},
     {EEXIST, ENOTEMPTY, 0}},
    {IoFault::NoSpace, {ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL, 0, 0}, {ENOSPC, 0, 0}},
    {IoFault::Denied,
     {ERROR_ACCESS_DENIED, ERROR_WRITE_PROTECT, ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION},
     {EACCES, EROFS, 0}},
    {IoFault::NotPermitted, {ERROR_PRIVILEGE_NOT_HELD, 0, 0, 0}, {EPERM, 0, 0}},
    {IoFault::CrossDevice, {ERROR_NOT_SAME_DEVICE, 0, 0, 0}, {EXDEV, 0, 0}},
    {IoFault::Unsupported,
     {ERROR_NOT_SUPPORTED, ERROR_INVALID_FUNCTION, 0, 0},
     {ENOSYS, ENOTSUP, EOPNOTSUPP}},
    {IoFault::Invalid, {ERROR_INVALID_PARAMETER, 0, 0, 0, 0}, {EINVAL, 0, 0}},
    {IoFault::TooManyLinks, {ERROR_TOO_MANY_LINKS, 0, 0, 0}, {EMLINK, 0, 0}},
    {IoFault::NoDrive, {ERROR_INVALID_DRIVE, 0, 0, 0}, {ENODEV, 0, 0}},
    {IoFault::Damaged,
     {ERROR_CRC, ERROR_READ_FAULT, ERROR_WRITE_FAULT, ERROR_HANDLE_EOF},
     {EIO, 0, 0}},
    {IoFault::Other, {ERROR_GEN_FAILURE, 0, 0, 0}, {EFAULT, 0, 0}},
}};

// A fault without a row, such as None, gets ERROR_GEN_FAILURE, which fault() reads back as Other.
DWORD codeOfFault(IoFault fault) {
    for (const auto& entry : FaultTable) {
        if (entry.fault == fault) {
            return entry.codes[0];
        }
    }
    return ERROR_GEN_FAILURE;
}

// The value must not be 0: the padding in errnoValues would match it in the first row and give
// ERROR_FILE_NOT_FOUND. An errno that no row lists becomes ERROR_GEN_FAILURE.
DWORD codeOfErrno(int value) {
    for (const auto& entry : FaultTable) {
        if (std::find(entry.errnoValues.begin(), entry.errnoValues.end(), value) !=
            entry.errnoValues.end()) {
            return entry.codes[0];
        }
    }
    return ERROR_GEN_FAILURE;
}

// A test may have armed a fault for this operation: it fails as the system would.
bool injected(faults::Operation operation, std::string_view path) {
    // Only a positive answer is an errno to fail with. The code goes into the last-error slot, so
    // the caller's usual lastError() or fail() reports it like a real failure, and the real system
    // call is left out.
    if (const int error = faults::Check(operation, path); error > 0) {
        SetLastError(codeOfErrno(error));
        return true;
    }
    return false;
}

} // namespace

// Gives the same code that injected() would set for this errno, for callers outside this file.
int faults::InjectedCode(int error) {
    return static_cast<int>(codeOfErrno(error));
}

namespace {

// Flushes have a third outcome besides going ahead and failing: Skip reports success without
// asking the system to flush.
enum class FlushVerdict { Go, Fail, Skip };
FlushVerdict askFlush(std::string_view path) {
    const int error = faults::Check(faults::Operation::Flush, path);
    // This test comes before the one for errors, or the skip value would be looked up as an errno
    // and the flush would fail.
    if (error == faults::Skip) {
        return FlushVerdict::Skip;
    }
    if (error != 0) {
        SetLastError(codeOfErrno(error));
        return FlushVerdict::Fail;
    }
    return FlushVerdict::Go;
}

// Call this straight after the failure, before CloseHandle or another system call can replace the
// code. The cast to int is undone by the cast to DWORD in fault(), so a large code survives the
// round trip.
IoError lastError(std::string operation, std::string path) {
    return IoError{std::move(operation), std::move(path), static_cast<int>(GetLastError())};
}

// These are the same five codes as in the Missing row of FaultTable. Keep the two in step: a code
// only in the table would make a look at a missing name fail with the fault Missing instead of
// reading as absent.
bool absent(DWORD code) {
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ||
           code == ERROR_BAD_NETPATH || code == ERROR_DIRECTORY || code == ERROR_INVALID_NAME;
}

// Names that DOS and Windows take for devices in every directory, whatever their extension.
bool deviceName(const std::string& path) {
    static constexpr std::array<std::string_view, 22> Devices = {
        "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
        "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
    // Cuts the path down to the bare name: C:\LISTS\con.txt gives con.txt, then con up to its
    // first dot, then CON, which is in the list. The colon counts as a separator so that C:NUL is
    // caught as well.
    const auto slash = path.find_last_of("/\\:");
    std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
    base = base.substr(0, base.find('.'));
    // Capitals are made for ASCII letters only, so the result does not depend on the locale.
    std::transform(base.begin(), base.end(), base.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    });
    return std::find(Devices.begin(), Devices.end(), base) != Devices.end();
}

// Other programs may read, write, rename or delete the file while this handle is open. Without
// FILE_SHARE_DELETE, an open handle here would block renames of the file.
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr const char* NotRegular = "not a regular file";

// What a name stands for, links followed: its handle, opened to look only.
HANDLE openToLook(const std::string& path, DWORD flags = 0) {
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a directory. Without it KindOf
    // would report an error for a directory instead of Other. Leaving out
    // FILE_FLAG_OPEN_REPARSE_POINT is what makes links be followed.
    return CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
}

// FILETIME counts 100 ns from 1601.
constexpr std::int64_t From1601To1970 = 116444736000000000;

// For example, 116444736010000000 is 10000000 ticks after 1970 began, which gives 1000000000 ns,
// one second.
std::int64_t nanoseconds(LARGE_INTEGER t) {
    return (t.QuadPart - From1601To1970) * 100;
}

// What tells one version of a file from another, read from an open handle.
bool stampOf(HANDLE h, FileStamp& stamp) {
    // Two queries are needed: the first has the size, volume and file index but no change time,
    // and the second has the change time. The stamp is assigned only when both succeed.
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandle(h, &info) ||
        !GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)) {
        return false;
    }
    stamp = FileStamp{
        .exists = true,
        .size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
        .modifiedNs = nanoseconds(basic.LastWriteTime),
        .changedNs = nanoseconds(basic.ChangeTime),
        .device = info.dwVolumeSerialNumber,
        .inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    return true;
}

// A node holding a file open without sharing its deletion stops a rename for as long as
// it reads: wait for it a little before saying so.
template <typename Attempt> bool patiently(Attempt attempt) {
    // The attempt must leave its error in the last-error slot. It runs at most 21 times with 20
    // pauses of 100 ms, so a file that stays blocked costs about two seconds. Codes other than
    // these three, such as ERROR_ALREADY_EXISTS, end it at once. A real denial of access looks the
    // same as a blocked file and is waited for too.
    for (int tries = 0;; ++tries) {
        if (attempt()) {
            return true;
        }
        const DWORD code = GetLastError();
        if ((code != ERROR_SHARING_VIOLATION && code != ERROR_ACCESS_DENIED &&
             code != ERROR_LOCK_VIOLATION) ||
            tries == 20) {
            SetLastError(code);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// A look at what a name stands for, links followed: `seen` reads the open handle and says
// whether it could. Nothing there is no failure.
template <typename Seen> bool lookAt(const std::string& path, IoError& error, Seen&& seen) {
    const HANDLE h =
        injected(faults::Operation::Stat, path) ? INVALID_HANDLE_VALUE : openToLook(path);
    if (h == INVALID_HANDLE_VALUE) {
        // The callback does not run for an absent name, so the caller must set its result to the
        // absent value before calling.
        if (absent(GetLastError())) {
            return true;
        }
        error = lastError("look at", path);
        return false;
    }
    const bool read = seen(h);
    // CloseHandle may change the last error, so the callback's code is saved first and put back
    // for lastError().
    const DWORD code = GetLastError();
    CloseHandle(h);
    if (!read) {
        SetLastError(code);
        error = lastError("look at", path);
    }
    return read;
}

// Whether `path` is this running program's own file, which Windows lets no file replace.
bool ownImage(const std::string& path) {
    // 32768 characters hold the longest path Windows allows. If the name cannot be had in full,
    // the answer is no and the rename takes the ordinary way.
    std::wstring image(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, image.data(), static_cast<DWORD>(image.size()));
    if (n == 0 || n >= image.size()) {
        return false;
    }
    image.resize(n);
    const auto full = [](const std::wstring& name) {
        std::wstring out(32768, L'\0');
        const DWORD m =
            GetFullPathNameW(name.c_str(), static_cast<DWORD>(out.size()), out.data(), nullptr);
        // An empty string stands for a path that could not be made full.
        out.resize(m < out.size() ? m : 0);
        return out;
    };
    const std::wstring a = full(image);
    const std::wstring b = full(Wide(path));
    // The comparison ignores case, and both sides are full paths, so a relative name for the
    // program file matches too. The check for empty keeps two failed lookups from counting as
    // equal.
    return !a.empty() && CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// A running program file can be renamed but not replaced: it steps aside under ".old",
// which the next start removes, and the new file takes its name.
bool replaceOwnImage(const std::wstring& from, const std::wstring& to) {
    const std::wstring old = to + L".old";
    DeleteFileW(old.c_str()); // one a start before this could not remove
    if (!MoveFileExW(to.c_str(), old.c_str(), MOVEFILE_WRITE_THROUGH)) {
        return false;
    }
    // No replace flag is needed here: the move above has just freed the name.
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    // The new file could not take the name, so the old program file gets it back; otherwise
    // nothing would be left to start. The caller is told why the second move failed, not how the
    // way back went.
    const DWORD code = GetLastError();
    MoveFileExW(old.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH);
    SetLastError(code);
    return false;
}

} // namespace

IoError IoError::Of(IoFault fault, std::string operation, std::string path, std::string why) {
    return IoError{std::move(operation), std::move(path), static_cast<int>(codeOfFault(fault)),
                   std::move(why)};
}

// A code that no row lists is Other, so callers can tell it from success, which is None.
IoFault IoError::fault() const {
    if (code == 0) {
        return IoFault::None;
    }
    for (const auto& entry : FaultTable) {
        if (std::find(entry.codes.begin(), entry.codes.end(), static_cast<DWORD>(code)) !=
            entry.codes.end()) {
            return entry.fault;
        }
    }
    return IoFault::Other;
}

std::string IoError::reason() const {
    return why.empty() ? windows::SystemMessage(static_cast<DWORD>(code)) : why;
}

std::optional<HostFile> HostFile::open(const std::string& path, Mode mode, IoError& error,
                                       unsigned permissions) {
    const char* const operation = mode == Mode::Read ? "open" : "open for writing";
    // Checked before anything is opened, since opening a name such as CON would reach the device
    // itself.
    if (deviceName(path)) {
        error = IoError::Of(IoFault::Invalid, operation, path, NotRegular);
        return std::nullopt;
    }
    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    switch (mode) {
    case Mode::Read:
        break;
    case Mode::ReadWrite:
        access = GENERIC_READ | GENERIC_WRITE;
        break;
    case Mode::Create:
        access = GENERIC_READ | GENERIC_WRITE;
        disposition = CREATE_ALWAYS;
        break;
    case Mode::CreateNew:
    case Mode::CreateOwn:
        access = GENERIC_READ | GENERIC_WRITE;
        disposition = CREATE_NEW;
        break;
    case Mode::Append:
        // FILE_APPEND_DATA without the right to write data makes the system put each write at the
        // end of the file, wherever the position stands and whoever else has added to it.
        // GENERIC_WRITE here would lose that.
        access = GENERIC_READ | FILE_APPEND_DATA;
        disposition = OPEN_ALWAYS;
        break;
    case Mode::ReadAppend:
        access = GENERIC_READ | FILE_APPEND_DATA;
        break;
    }
    // Modes that need an existing file are armed in tests as Open, and those that may make one as
    // Create.
    const faults::Operation op =
        mode == Mode::Read || mode == Mode::ReadWrite || mode == Mode::ReadAppend
            ? faults::Operation::Open
            : faults::Operation::Create;
    // Readers are never shut out: Renegade's nodes may read the list at any moment.
    const DWORD attributes =
        (permissions & 0222) == 0 ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
    const HANDLE h = injected(op, path) ? INVALID_HANDLE_VALUE
                                        : CreateFileW(Wide(path).c_str(), access, ShareAll, nullptr,
                                                      disposition, attributes, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = lastError(operation, path);
        return std::nullopt;
    }
    // The name may still have led to something that is not a disk file, which shows only once it
    // is open. The handle must be closed here, as no HostFile owns it yet.
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        CloseHandle(h);
        error = IoError::Of(IoFault::Invalid, operation, path, NotRegular);
        return std::nullopt;
    }
    // Writes go to the end anyway; this sets where reading starts. A ReadAppend file therefore has
    // to be sought before it is read: readAll() straight after opening returns an empty string.
    if (mode == Mode::Append || mode == Mode::ReadAppend) {
        LARGE_INTEGER end{};
        SetFilePointerEx(h, end, nullptr, FILE_END);
    }
    return HostFile(reinterpret_cast<std::intptr_t>(h), path);
}

std::optional<HostFile> HostFile::standardInput(const std::string& shown, IoError& error) {
    // The HostFile owns a duplicate, so closing it leaves the process's own standard input open.
    // Both handles share one position, so what is read here is gone for other readers of standard
    // input.
    HANDLE copy = INVALID_HANDLE_VALUE;
    const HANDLE process = GetCurrentProcess();
    if (injected(faults::Operation::Open, shown) ||
        !DuplicateHandle(process, GetStdHandle(STD_INPUT_HANDLE), process, &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        error = lastError("open", shown);
        return std::nullopt;
    }
    return HostFile(reinterpret_cast<std::intptr_t>(copy), shown);
}

// Windows has no name for standard input but "-".
bool HostFile::namesStandardInput(const std::string&) {
    return false;
}

// The source is left with -1, so its destructor closes nothing and the handle has one owner.
HostFile::HostFile(HostFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

HostFile& HostFile::operator=(HostFile&& other) noexcept {
    if (this != &other) {
        if (fd_ != -1) {
            CloseHandle(handleOf(fd_));
        }
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

HostFile::~HostFile() {
    if (fd_ != -1) {
        CloseHandle(handleOf(fd_));
    }
}

IoError HostFile::fail(const char* operation) const {
    return lastError(operation, path_);
}

bool HostFile::read(std::size_t size, std::string& out, IoError& error) {
    if (injected(faults::Operation::Read, path_)) {
        error = fail("read");
        return false;
    }
    out.resize(size);
    std::size_t done = 0;
    while (done < size) {
        DWORD n = 0;
        // ReadFile takes a 32-bit count, so large reads go in pieces of at most 1 GiB; 2.5 GiB
        // takes at least three calls. The loop also gathers the short reads a pipe gives until the
        // size is reached or the input ends.
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
        if (!ReadFile(handleOf(fd_), out.data() + done, want, &n, nullptr)) {
            if (GetLastError() == ERROR_BROKEN_PIPE) {
                break; // a pipe's writer has gone: its end
            }
            error = fail("read");
            return false;
        }
        if (n == 0) {
            break;
        }
        done += n;
    }
    // Cuts off the part that was not filled. An empty result for a size above 0 means the end,
    // which is how readAll() knows to stop.
    out.resize(done);
    return true;
}

bool HostFile::write(std::string_view bytes, IoError& error) {
    while (!bytes.empty()) {
        DWORD n = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        // The test hook is asked for each piece, and an empty write neither asks it nor calls the
        // system. After a failure, earlier pieces may already be in the file.
        if (injected(faults::Operation::Write, path_) ||
            !WriteFile(handleOf(fd_), bytes.data(), want, &n, nullptr)) {
            error = fail("write");
            return false;
        }
        bytes.remove_prefix(n);
    }
    return true;
}

bool HostFile::seek(std::uint64_t offset, IoError& error) {
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(handleOf(fd_), to, nullptr, FILE_BEGIN)) {
        error = fail("seek in");
        return false;
    }
    return true;
}

bool HostFile::truncate(std::uint64_t length, IoError& error) {
    // As ftruncate: the position stays where it was.
    LARGE_INTEGER here{};
    LARGE_INTEGER zero{};
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(length);
    const HANDLE h = handleOf(fd_);
    // SetEndOfFile cuts at the current position, so the position is noted, moved to the new length
    // and put back. With the position at 500, cutting to 100 bytes leaves it at 500, past the new
    // end. The chain stops at the first step that fails, so its code is the one reported.
    if (injected(faults::Operation::Truncate, path_) ||
        !SetFilePointerEx(h, zero, &here, FILE_CURRENT) ||
        !SetFilePointerEx(h, to, nullptr, FILE_BEGIN) || !SetEndOfFile(h) ||
        !SetFilePointerEx(h, here, nullptr, FILE_BEGIN)) {
        error = fail("truncate");
        return false;
    }
    return true;
}

bool HostFile::flush(IoError& error) {
    switch (askFlush(path_)) {
    case FlushVerdict::Skip:
        return true;
    case FlushVerdict::Fail:
        error = fail("flush");
        return false;
    case FlushVerdict::Go:
        break;
    }
    if (!FlushFileBuffers(handleOf(fd_))) {
        error = fail("flush");
        return false;
    }
    return true;
}

std::optional<std::uint64_t> HostFile::size(IoError& error) const {
    LARGE_INTEGER n{};
    if (!GetFileSizeEx(handleOf(fd_), &n)) {
        error = fail("read the size of");
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(n.QuadPart);
}

bool HostFile::stamp(FileStamp& stamp, IoError& error) const {
    if (!stampOf(handleOf(fd_), stamp)) {
        error = fail("look at");
        return false;
    }
    return true;
}

// Windows knows one permission of its own: read-only, which the mode's write bits stand for.
unsigned HostFile::permissions() const {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handleOf(fd_), &info)) {
        return 0644u;
    }
    return (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444u : 0644u;
}

bool HostFile::setPermissions(unsigned permissions, IoError& error) {
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(handleOf(fd_), FileBasicInfo, &basic, sizeof basic)) {
        error = fail("set the permissions of");
        return false;
    }
    const DWORD readOnly = (permissions & 0222) == 0 ? FILE_ATTRIBUTE_READONLY : 0;
    basic.FileAttributes = (basic.FileAttributes & ~FILE_ATTRIBUTE_READONLY) | readOnly;
    // In this structure, attributes of 0 mean "leave them as they are". A file whose only
    // attribute was read-only would come to 0 here and stay read-only, so FILE_ATTRIBUTE_NORMAL is
    // given instead.
    if (basic.FileAttributes == 0) {
        basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    }
    if (!SetFileInformationByHandle(handleOf(fd_), FileBasicInfo, &basic, sizeof basic)) {
        error = fail("set the permissions of");
        return false;
    }
    return true;
}

bool HostFile::close(IoError& error) {
    // The handle is given up before it is closed, so the destructor cannot close it a second time
    // even if closing fails. Closing again is harmless and succeeds.
    const std::intptr_t fd = std::exchange(fd_, -1);
    if (fd == -1) {
        return true;
    }
    if (injected(faults::Operation::Close, path_)) {
        // An armed fault still closes the real handle, so nothing leaks. The error is taken first
        // because CloseHandle could change the code.
        const IoError failed = fail("close");
        CloseHandle(handleOf(fd));
        error = failed;
        return false;
    }
    if (!CloseHandle(handleOf(fd))) {
        error = fail("close");
        return false;
    }
    return true;
}

namespace hostfs {

bool Rename(const std::string& from, const std::string& to, IoError& error) {
    const bool moved =
        !injected(faults::Operation::Rename, from) &&
        (ownImage(to) ? replaceOwnImage(Wide(from), Wide(to)) : patiently([&] {
            return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        }));
    if (!moved) {
        error = lastError("rename", from + " to " + to);
    }
    return moved;
}

// Windows cannot swap two names in one step.
bool Exchange(const std::string& a, const std::string& b, IoError& error) {
    // This fails in every case: with the armed fault's code if there is one, otherwise with a code
    // that reads as Unsupported, by which a caller can choose another way.
    if (!injected(faults::Operation::Rename, a)) {
        SetLastError(ERROR_NOT_SUPPORTED);
    }
    error = lastError("exchange", a + " and " + b);
    return false;
}

bool RenameNoReplace(const std::string& from, const std::string& to, IoError& error) {
    const bool moved = !injected(faults::Operation::Rename, from) && patiently([&] {
        // Without MOVEFILE_REPLACE_EXISTING the system itself refuses a taken name, so there is no
        // gap between a check and the move. That refusal is not retried and reads as Exists.
        return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_WRITE_THROUGH) != 0;
    });
    if (!moved) {
        error = lastError("rename", from + " to " + to);
    }
    return moved;
}

bool Link(const std::string& from, const std::string& to, IoError& error) {
    if (injected(faults::Operation::Link, from) ||
        !CreateHardLinkW(Wide(to).c_str(), Wide(from).c_str(), nullptr)) {
        error = lastError("link", from + " to " + to);
        return false;
    }
    return true;
}

bool LinkTarget(const std::string& path, std::optional<std::string>& target, IoError& error) {
    target.reset();
    // GetFileAttributesW describes the link itself, not its target, so the reparse bit shows here.
    // The open further down follows the link.
    const DWORD attributes = injected(faults::Operation::Stat, path)
                                 ? INVALID_FILE_ATTRIBUTES
                                 : GetFileAttributesW(Wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (absent(GetLastError())) {
            return true;
        }
        error = lastError("look at", path);
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return true;
    }
    const HANDLE h = openToLook(path);
    if (h == INVALID_HANDLE_VALUE) {
        if (absent(GetLastError())) {
            return true; // leads nowhere: the link is the list
        }
        error = lastError("follow the link", path);
        return false;
    }
    std::wstring resolved(MAX_PATH, L'\0');
    DWORD n = GetFinalPathNameByHandleW(h, resolved.data(), static_cast<DWORD>(resolved.size()),
                                        FILE_NAME_NORMALIZED);
    // If the buffer is too small, the call returns the size it needs, otherwise the length
    // written. A path longer than MAX_PATH, 260, therefore takes a second call with a larger
    // buffer.
    if (n >= resolved.size()) {
        resolved.resize(n + 1);
        n = GetFinalPathNameByHandleW(h, resolved.data(), static_cast<DWORD>(resolved.size()),
                                      FILE_NAME_NORMALIZED);
    }
    const DWORD code = GetLastError();
    CloseHandle(h);
    if (n == 0) {
        SetLastError(code);
        error = lastError("follow the link", path);
        return false;
    }
    resolved.resize(n);
    // The \\?\ the system puts before it is no part of the path as the sysop writes it.
    if (resolved.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        resolved = L"\\\\" + resolved.substr(8);
    } else if (resolved.rfind(L"\\\\?\\", 0) == 0) {
        resolved = resolved.substr(4);
    }
    target = windows::Narrow(resolved);
    return true;
}

bool Remove(const std::string& path, IoError& error) {
    // A file that is not there is a failure here, with the fault Missing; a caller that does not
    // mind must check for it.
    if (injected(faults::Operation::Delete, path) || !DeleteFileW(Wide(path).c_str())) {
        error = lastError("delete", path);
        return false;
    }
    return true;
}

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    if (slash == std::string::npos) {
        // With no separator, C:X gives C:, the current directory of that drive, and X alone gives
        // a dot.
        return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : ".";
    }
    // A drive's root keeps its separator: the directory of C:\X is C:\, not C:.
    if (slash == 0 || (slash == 2 && path[1] == ':')) {
        return path.substr(0, slash + 1);
    }
    return path.substr(0, slash);
}

// Renames and removals are written through as they are made (MOVEFILE_WRITE_THROUGH);
// a directory has nothing more to flush.
bool SyncDirectoryOf(const std::string& path, IoError& error) {
    const std::string dir = DirectoryOf(path);
    // Only an armed failure is reported; Go and Skip both count as done.
    if (askFlush(dir) == FlushVerdict::Fail) {
        error = lastError("flush the directory", dir);
        return false;
    }
    return true;
}

bool Stamp(const std::string& path, FileStamp& stamp, IoError& error) {
    // Cleared first, so an absent name leaves exists at false while the call still succeeds.
    stamp = {};
    return lookAt(path, error, [&](HANDLE h) { return stampOf(h, stamp); });
}

bool KindOf(const std::string& path, FileKind& kind, IoError& error) {
    kind = FileKind::Absent;
    if (deviceName(path)) {
        kind = FileKind::Other;
        return true;
    }
    return lookAt(path, error, [&](HANDLE h) {
        BY_HANDLE_FILE_INFORMATION info{};
        const bool read = GetFileInformationByHandle(h, &info) != 0;
        // A handle whose information cannot be read counts as Other, not as an error, so the
        // callback reports success either way.
        kind = read && GetFileType(h) == FILE_TYPE_DISK &&
                       (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0
                   ? FileKind::Regular
                   : FileKind::Other;
        return true;
    });
}

bool NameInUse(const std::string& path, bool& inUse, IoError& error) {
    inUse = false;
    const DWORD attributes = injected(faults::Operation::Stat, path)
                                 ? INVALID_FILE_ATTRIBUTES
                                 : GetFileAttributesW(Wide(path).c_str());
    // The attributes are those of the name itself, so a link whose target is gone still counts as
    // in use.
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        inUse = true;
        return true;
    }
    if (absent(GetLastError())) {
        return true;
    }
    error = lastError("look at", path);
    return false;
}

bool ListDirectory(const std::string& dir, std::vector<std::string>& names, IoError& error) {
    names.clear();
    WIN32_FIND_DATAW found{};
    const std::wstring pattern =
        Wide(dir) + (dir.ends_with('\\') || dir.ends_with('/') ? L"*" : L"\\*");
    const HANDLE h = injected(faults::Operation::OpenDirectory, dir)
                         ? INVALID_HANDLE_VALUE
                         : FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                            FindExSearchNameMatch, nullptr, 0);
    if (h == INVALID_HANDLE_VALUE) {
        error = lastError("open the directory", dir);
        return false;
    }
    bool ok = !injected(faults::Operation::ReadDirectory, dir);
    // The search has already delivered its first entry when it opens, so each round uses the
    // current entry before it asks for the next. Running out of entries is the normal end; another
    // code is a failure, and names may then hold part of the list.
    while (ok) {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..") {
            names.push_back(windows::Narrow(name));
        }
        if (!FindNextFileW(h, &found)) {
            ok = GetLastError() == ERROR_NO_MORE_FILES;
            break;
        }
    }
    if (!ok) {
        // Taken before FindClose, which could change the code.
        error = lastError("read the directory", dir);
    }
    FindClose(h);
    return ok;
}

std::int64_t NowNs() {
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    LARGE_INTEGER t{};
    t.LowPart = now.dwLowDateTime;
    t.HighPart = static_cast<LONG>(now.dwHighDateTime);
    return nanoseconds(t);
}

// NTFS stamps from the system time, which moves on at the timer's interrupt.
std::int64_t TimeGrainNs() {
    DWORD adjustment = 0;
    DWORD increment = 0;
    BOOL disabled = FALSE;
    if (!GetSystemTimeAdjustment(&adjustment, &increment, &disabled) || increment == 0) {
        return 15625000;
    }
    // The increment counts units of 100 ns: 156250 gives 15625000 ns, or 15.625 ms, the same as
    // the value used when the system gives none.
    return static_cast<std::int64_t>(increment) * 100;
}

} // namespace hostfs
} // namespace tovik
