/*
 * Carries out file and directory operations through Linux system calls and turns their failures
 * into IoError values holding errno. HostFile owns one descriptor from open or standardInput until
 * close, destruction or a move; the functions in hostfs work on paths and keep nothing open after
 * they return. Many operations first ask faults::Check, and a fault armed there sets errno and
 * takes the same way out as a real failure. That is why errno has to be read before another call
 * can change it.
 */
#include "platform/files/host_file.h"

#include "platform/files/file_faults.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tovik {
namespace {

// Create empties an existing file, while CreateNew and CreateOwn refuse a name already taken.
// Append makes a missing file; ReadAppend needs one that is there.
int openFlags(HostFile::Mode mode) {
    switch (mode) {
    case HostFile::Mode::Read:
        return O_RDONLY;
    case HostFile::Mode::ReadWrite:
        return O_RDWR;
    case HostFile::Mode::Create:
        return O_WRONLY | O_CREAT | O_TRUNC;
    case HostFile::Mode::CreateNew:
        return O_WRONLY | O_CREAT | O_EXCL;
    case HostFile::Mode::CreateOwn:
        return O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
    case HostFile::Mode::Append:
        return O_WRONLY | O_CREAT | O_APPEND;
    case HostFile::Mode::ReadAppend:
        return O_RDWR | O_APPEND;
    }
    // Reached only by a value outside the enum, which then gets read access alone.
    return O_RDONLY;
}

// The modes that carry O_CREAT count as Create, even when the file turns out to exist already.
faults::Operation openOperation(HostFile::Mode mode) {
    return mode == HostFile::Mode::Read || mode == HostFile::Mode::ReadWrite ||
                   mode == HostFile::Mode::ReadAppend
               ? faults::Operation::Open
               : faults::Operation::Create;
}

constexpr const char* NotRegular = "not a regular file";

// A test may have armed a fault for this operation: it fails as the system would.
bool injected(faults::Operation operation, std::string_view path) {
    // Only a positive answer is an errno. 0 and the negative Skip both let the operation go on.
    if (const int error = faults::Check(operation, path); error > 0) {
        errno = error;
        return true;
    }
    return false;
}

} // namespace

// The host's codes are errno values.
int faults::InjectedCode(int error) {
    return error;
}

namespace {

// A flush a test may fail, or have left out.
enum class FlushVerdict { Go, Fail, Skip };
FlushVerdict askFlush(std::string_view path) {
    const int error = faults::Check(faults::Operation::Flush, path);
    // Tested before errno is set, since Skip is -1 and would otherwise count as a failed flush.
    if (error == faults::Skip) {
        return FlushVerdict::Skip;
    }
    errno = error;
    return error != 0 ? FlushVerdict::Fail : FlushVerdict::Go;
}

// Only these say that nothing has the name; every other failure to look is one.
bool absent(int code) {
    return code == ENOENT || code == ENOTDIR;
}

// A look at a name: at what a link leads to (stat), or at the name itself (lstat). `seen`
// is told what is there; nothing there is no failure.
enum class Look { Target, Name };
template <typename Seen>
bool lookAt(const std::string& path, Look look, IoError& error, Seen&& seen) {
    struct stat st {};
    // An armed fault leaves its errno behind, so the tests below treat it like a real one: an
    // armed ENOENT reads as an absent name.
    const int result = injected(faults::Operation::Stat, path) ? -1
                       : look == Look::Target                  ? ::stat(path.c_str(), &st)
                                                               : ::lstat(path.c_str(), &st);
    if (result == 0) {
        seen(st);
        return true;
    }
    // `seen` is not called here, so a caller must set its answer for an absent name before the
    // look.
    if (absent(errno)) {
        return true;
    }
    error = IoError{"look at", path, errno};
    return false;
}

FileStamp stampOf(const struct stat& st) {
    // Seconds and nanoseconds become one count: 2 s and 5 ns give 2000000005.
    const auto ns = [](const struct timespec& t) {
        return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
    };
    return FileStamp{.exists = true,
                     .size = static_cast<std::uint64_t>(st.st_size),
                     .modifiedNs = ns(st.st_mtim),
                     .changedNs = ns(st.st_ctim),
                     .device = static_cast<std::uint64_t>(st.st_dev),
                     .inode = static_cast<std::uint64_t>(st.st_ino)};
}

// The host's codes for each fault; the first is the one a fault of the program's own is
// given, so that it reads as the host would say it.
struct FaultCodes {
    IoFault fault;
    // Unused places hold 0. The search in fault() never meets them, because code 0 is answered
    // with None beforehand.
    std::array<int, 3> codes;
};
constexpr std::array<FaultCodes, 12> FaultTable{{
    {IoFault::Missing, {ENOENT, ENOTDIR, 0}},
    {IoFault::Exists, {EEXIST, ENOTEMPTY, 0}},
    {IoFault::NoSpace, {ENOSPC, EDQUOT, 0}},
    {IoFault::Denied, {EACCES, EROFS, 0}},
    {IoFault::NotPermitted, {EPERM, 0, 0}},
    {IoFault::CrossDevice, {EXDEV, 0, 0}},
    {IoFault::Unsupported, {ENOTSUP, EOPNOTSUPP, ENOSYS}},
    {IoFault::Invalid, {EINVAL, 0, 0}},
    {IoFault::TooManyLinks, {EMLINK, 0, 0}},
    {IoFault::NoDrive, {ENODEV, 0, 0}},
    {IoFault::Damaged, {EIO, 0, 0}},
    {IoFault::Other, {EFAULT, 0, 0}},
}};

} // namespace

// A fault without a row in the table, such as None, gets code 0.
IoError IoError::Of(IoFault fault, std::string operation, std::string path, std::string why) {
    int code = 0;
    for (const auto& entry : FaultTable) {
        if (entry.fault == fault) {
            code = entry.codes[0];
        }
    }
    return IoError{std::move(operation), std::move(path), code, std::move(why)};
}

// Several codes can lead to one fault: ENOENT and ENOTDIR both give Missing. A code found in no
// row, such as EMFILE, gives Other.
IoFault IoError::fault() const {
    if (code == 0) {
        return IoFault::None;
    }
    for (const auto& entry : FaultTable) {
        if (std::find(entry.codes.begin(), entry.codes.end(), code) != entry.codes.end()) {
            return entry.fault;
        }
    }
    return IoFault::Other;
}

// A text set in `why` goes before the system's wording: a directory refused by open reads "not a
// regular file", not the text for EINVAL.
std::string IoError::reason() const {
    return why.empty() ? std::string(std::strerror(code)) : why;
}

// Looks at the name, opens it, then looks again at what was opened. A HostFile is returned only
// for a regular file; on the other ways out `error` is set and no descriptor stays open.
std::optional<HostFile> HostFile::open(const std::string& path, Mode mode, IoError& error,
                                       unsigned permissions) {
    const char* const operation = mode == Mode::Read ? "open" : "open for writing";
    // Something that is not a plain file is not even opened: opening a device can act, and
    // truncating one would. (CreateOwn never opens what exists.)
    struct stat before {};
    // A failed look is not reported here: the file may be about to be created, and otherwise the
    // open below gives the reason.
    if (mode != Mode::CreateOwn && ::stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) {
        error = IoError{operation, path, EINVAL, NotRegular};
        return std::nullopt;
    }
    // Should one have taken the name since: O_NONBLOCK, so that a FIFO does not wait for its
    // other end, O_NOCTTY, so that a terminal does not become ours.
    const int fd = injected(openOperation(mode), path)
                       ? -1
                       : ::open(path.c_str(), openFlags(mode) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY,
                                permissions);
    if (fd < 0) {
        error = IoError{operation, path, errno};
        // The name is there for `ls`: say that it leads nowhere.
        struct stat link {};
        // ENOENT on a name that lstat still finds means a link whose target is missing. When a
        // directory on the way is missing, lstat fails too and the plain reason stands.
        if (error.code == ENOENT && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            std::array<char, 4096> target{};
            const ssize_t n = ::readlink(path.c_str(), target.data(), target.size() - 1);
            if (n > 0) {
                // readlink writes no closing NUL, so the length must come from its result.
                error.why = "a link to " + std::string(target.data(), static_cast<std::size_t>(n)) +
                            ", which is not there";
            }
        }
        return std::nullopt;
    }
    // This look is at the descriptor, not the name, so it also catches a file of another kind that
    // took the name after the first look.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // The error is built before the close, which could change errno.
        error = IoError{operation, path, errno};
        ::close(fd);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        error = IoError{operation, path, EINVAL, NotRegular};
        ::close(fd);
        return std::nullopt;
    }
    // Regular files never block; the flag goes so that nothing later depends on it. Of the
    // flags a descriptor may change, only O_APPEND was asked for.
    ::fcntl(fd, F_SETFL, openFlags(mode) & O_APPEND);
    // From here on the HostFile owns the descriptor and closes it.
    return HostFile(fd, path);
}

// Works on a duplicate, so closing the HostFile leaves descriptor 0 open. Both share one file
// offset. The input need not be a regular file: a pipe is accepted, and `shown` serves only as the
// name in errors.
std::optional<HostFile> HostFile::standardInput(const std::string& shown, IoError& error) {
    const int fd =
        injected(faults::Operation::Open, shown) ? -1 : ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        error = IoError{"open", shown, errno};
        return std::nullopt;
    }
    return HostFile(fd, shown);
}

// Device and inode together identify a file, so another path or a link to the same file is
// recognised. If either look fails the answer is no.
bool HostFile::namesStandardInput(const std::string& path) {
    struct stat named {};
    struct stat input {};
    return ::stat(path.c_str(), &named) == 0 && ::fstat(STDIN_FILENO, &input) == 0 &&
           named.st_dev == input.st_dev && named.st_ino == input.st_ino;
}

// The -1 left in the source keeps two objects from closing one descriptor.
HostFile::HostFile(HostFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

HostFile& HostFile::operator=(HostFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

// A failure to close goes unnoticed here; a caller that must know of it calls close() first.
HostFile::~HostFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

// Reads errno, so it has to be called right after the operation that failed.
IoError HostFile::fail(const char* operation) const {
    return IoError{operation, path_, errno};
}

// Reads up to `size` bytes from the current offset and goes on after short reads until the end of
// the file. With 30 bytes left and a size of 100, `out` is cut to 30 and the result is still true.
// After a failure `out` holds nothing to rely on.
bool HostFile::read(std::size_t size, std::string& out, IoError& error) {
    if (injected(faults::Operation::Read, path_)) {
        error = fail("read");
        return false;
    }
    out.resize(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd_, out.data() + done, size - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = fail("read");
            return false;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    out.resize(done);
    return true;
}

// One call may take only part of the bytes: if 4 of 10 are written, the loop goes on with the
// other 6. A failure can therefore leave the first part in the file. Faults are asked for at each
// attempt, and empty input makes no call.
bool HostFile::write(std::string_view bytes, IoError& error) {
    while (!bytes.empty()) {
        const ssize_t n = injected(faults::Operation::Write, path_)
                              ? -1
                              : ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = fail("write");
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// An offset past the end is no error. In the append modes it matters to reads only, as O_APPEND
// puts each write at the end of the file.
bool HostFile::seek(std::uint64_t offset, IoError& error) {
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
        error = fail("seek in");
        return false;
    }
    return true;
}

// A length beyond the present size extends the file with zero bytes. The offset stays where it
// was, so a caller that goes on writing may have to seek first.
bool HostFile::truncate(std::uint64_t length, IoError& error) {
    if (injected(faults::Operation::Truncate, path_) ||
        ::ftruncate(fd_, static_cast<off_t>(length)) != 0) {
        error = fail("truncate");
        return false;
    }
    return true;
}

// Returns once fsync has reported the file's data written. The name in the directory is a separate
// matter, for which SyncDirectoryOf is there.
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
    if (::fsync(fd_) != 0) {
        error = fail("flush");
        return false;
    }
    return true;
}

std::optional<std::uint64_t> HostFile::size(IoError& error) const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        error = fail("read the size of");
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(st.st_size);
}

// Describes the open file itself, even if its name has since been given to another; hostfs::Stamp
// describes whatever has the name now.
bool HostFile::stamp(FileStamp& stamp, IoError& error) const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        error = fail("look at");
        return false;
    }
    stamp = stampOf(st);
    return true;
}

// Without an answer from the system it gives 0644, so a caller cannot tell that from a real 0644.
unsigned HostFile::permissions() const {
    struct stat st {};
    return ::fstat(fd_, &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0644u;
}

// Acts on the descriptor and sets the bits exactly; the umask, which trims the permissions given
// to open, has no part in it.
bool HostFile::setPermissions(unsigned permissions, IoError& error) {
    if (::fchmod(fd_, static_cast<mode_t>(permissions)) != 0) {
        error = fail("set the permissions of");
        return false;
    }
    return true;
}

bool HostFile::close(IoError& error) {
    // Given up before closing, so a second close() returns true and the destructor does nothing. A
    // failed close is not tried again either: Linux has released the number by then, and another
    // file may be using it.
    const int fd = std::exchange(fd_, -1);
    if (fd < 0) {
        return true;
    }
    if (injected(faults::Operation::Close, path_)) {
        ::close(fd);
        error = fail("close");
        return false;
    }
    if (::close(fd) != 0) {
        error = fail("close");
        return false;
    }
    return true;
}

namespace hostfs {

// An existing target is replaced in one step; RenameNoReplace is the one that refuses.
bool Rename(const std::string& from, const std::string& to, IoError& error) {
    if (injected(faults::Operation::Rename, from) || std::rename(from.c_str(), to.c_str()) != 0) {
        error = IoError{"rename", from + " to " + to, errno};
        return false;
    }
    return true;
}

// Swaps two names in one step, so neither is missing at any moment. Both must exist, and where the
// file system lacks the exchange the call fails, with no other way tried.
bool Exchange(const std::string& a, const std::string& b, IoError& error) {
    if (injected(faults::Operation::Rename, a) ||
        ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) != 0) {
        error = IoError{"exchange", a + " and " + b, errno};
        return false;
    }
    return true;
}

bool RenameNoReplace(const std::string& from, const std::string& to, IoError& error) {
    const auto failed = [&](int code) {
        error = IoError{"rename", from + " to " + to, code};
        return false;
    };
    // Asked apart from the system call, so an armed EINVAL is reported as a failure and does not
    // lead to the fallback below.
    if (injected(faults::Operation::Rename, from)) {
        return failed(errno);
    }
    // The kernel refuses an existing target without a window between test and rename.
    // Some file systems do not know the flag (EINVAL); for those a test first is good
    // enough, since only the operator works on the board's files while we run.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // Only these two say that the flag or the call is unknown; any other code, EEXIST among them,
    // is the real answer.
    if (errno != EINVAL && errno != ENOSYS) {
        return failed(errno);
    }
    // lstat, so that a link leading nowhere also counts as a name in use.
    struct stat target {};
    if (::lstat(to.c_str(), &target) == 0) {
        return failed(EEXIST);
    }
    return std::rename(from.c_str(), to.c_str()) == 0 || failed(errno);
}

// Makes a second name for the same file. It fails when `to` exists, and across file systems.
bool Link(const std::string& from, const std::string& to, IoError& error) {
    if (injected(faults::Operation::Link, from) || ::link(from.c_str(), to.c_str()) != 0) {
        error = IoError{"link", from + " to " + to, errno};
        return false;
    }
    return true;
}

// Sets `target` only when `path` itself is a link that leads somewhere. An absent name, a plain
// file and a link to nothing all return true with `target` empty; false means that the look
// failed.
bool LinkTarget(const std::string& path, std::optional<std::string>& target, IoError& error) {
    target.reset();
    bool link = false;
    if (!lookAt(path, Look::Name, error,
                [&](const struct stat& st) { link = S_ISLNK(st.st_mode); })) {
        return false;
    }
    if (!link) {
        return true;
    }
    // Follows a whole chain of links to an absolute path. Given no buffer, realpath allocates one,
    // which has to be released with free.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        if (absent(errno)) {
            return true; // leads nowhere: the link is the list
        }
        error = IoError{"follow the link", path, errno};
        return false;
    }
    target = std::string(resolved);
    std::free(resolved);
    return true;
}

// Removes the name itself: for a link the link goes and its target stays.
bool Remove(const std::string& path, IoError& error) {
    if (injected(faults::Operation::Delete, path) || ::unlink(path.c_str()) != 0) {
        error = IoError{"delete", path, errno};
        return false;
    }
    return true;
}

// Works on the text alone: "a/b" gives "a", "/b" gives "/" and "b" gives ".". The root is a case
// of its own, since cutting at slash 0 would leave an empty string.
std::string DirectoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Flushes the directory that holds `path`, so that a name made, renamed or removed there outlasts
// a power failure; flushing the file does not cover its name.
bool SyncDirectoryOf(const std::string& path, IoError& error) {
    const std::string dir = DirectoryOf(path);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = IoError{"open the directory", dir, errno};
        return false;
    }
    // Fail leaves the armed errno for the error below, and fsync is then not called.
    const FlushVerdict verdict = askFlush(dir);
    const bool ok =
        verdict == FlushVerdict::Skip || (verdict == FlushVerdict::Go && ::fsync(fd) == 0);
    if (!ok) {
        error = IoError{"flush the directory", dir, errno};
    }
    ::close(fd);
    return ok;
}

// Cleared first, so an absent file leaves the default stamp and no old values.
bool Stamp(const std::string& path, FileStamp& stamp, IoError& error) {
    stamp = {};
    return lookAt(path, Look::Target, error, [&](const struct stat& st) { stamp = stampOf(st); });
}

// Follows links, so a link to a regular file is Regular and a link to nothing is Absent.
// Directories and devices are Other.
bool KindOf(const std::string& path, FileKind& kind, IoError& error) {
    kind = FileKind::Absent;
    return lookAt(path, Look::Target, error, [&](const struct stat& st) {
        kind = S_ISREG(st.st_mode) ? FileKind::Regular : FileKind::Other;
    });
}

// Looks at the name itself, so a link to nothing is in use here although KindOf calls it Absent.
bool NameInUse(const std::string& path, bool& inUse, IoError& error) {
    inUse = false;
    return lookAt(path, Look::Name, error, [&](const struct stat&) { inUse = true; });
}

// Gives bare names, without `dir` in front, in whatever order the system returns them. After a
// failure part-way `names` may hold the entries read so far.
bool ListDirectory(const std::string& dir, std::vector<std::string>& names, IoError& error) {
    names.clear();
    const auto failed = [&](const char* operation) {
        error = IoError{operation, dir, errno};
        return false;
    };
    DIR* const stream =
        injected(faults::Operation::OpenDirectory, dir) ? nullptr : ::opendir(dir.c_str());
    if (stream == nullptr) {
        return failed("open the directory");
    }
    // Closes the stream on every return below, after the error has already taken its errno.
    const std::unique_ptr<DIR, int (*)(DIR*)> closer(stream, ::closedir);
    if (injected(faults::Operation::ReadDirectory, dir)) {
        return failed("read the directory");
    }
    for (;;) {
        // readdir tells its end from a failure only by errno.
        errno = 0;
        const struct dirent* const entry = ::readdir(stream);
        if (entry == nullptr) {
            return errno == 0 || failed("read the directory");
        }
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
}

// Wall-clock time in the unit of FileStamp's times, so the two can be compared. It can jump when
// the clock is set.
std::int64_t NowNs() {
    struct timespec t {};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The step of the kernel's coarse clock, asked once and then kept: a step of 4 ms gives 4000000.
std::int64_t TimeGrainNs() {
    static const std::int64_t grain = [] {
        struct timespec t {};
        if (::clock_getres(CLOCK_REALTIME_COARSE, &t) != 0) {
            return std::int64_t{10000000}; // a hundredth of a second
        }
        // At least 1, so that a caller never gets a grain of zero.
        return std::max<std::int64_t>(static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec,
                                      1);
    }();
    return grain;
}

} // namespace hostfs
} // namespace tovik
