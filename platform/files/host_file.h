#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovik {

// What the code above the host may tell apart in a failure, whatever host it runs on.
enum class IoFault {
    None,         // nothing failed
    Missing,      // nothing has the name, or a directory on its path is none
    Exists,       // the name is taken
    NoSpace,      // the disk or the quota is full
    Denied,       // the account may not do it here
    NotPermitted, // the file system or its policy forbids it (a hard link to another's file)
    CrossDevice,  // the names are on two file systems
    Unsupported,  // the file system has no such operation
    Invalid,      // the operation makes no sense here (a swap where there is none)
    TooManyLinks, // the file has all the names it may have
    NoDrive,      // a DOS drive that the drive table maps nowhere
    Damaged,      // the read or write itself failed, or a file ended early
    Other,
};

// A failed operation on a host file: what was tried, on which file, and the system's reason.
struct IoError {
    std::string operation; // "open", "read", "write", "flush", "rename", ...
    std::string path;
    int code = 0;      // the host's own code; only platform/ reads or sets it
    std::string why{}; // the program's own refusal, told instead of the host's text

    // A failure the program finds itself, told as the host would tell that fault.
    static IoError Of(IoFault fault, std::string operation, std::string path, std::string why = {});

    IoFault fault() const;
    std::string reason() const;
    // "Cannot write /srv/bbs/ACTIONS.TMP: No space left on device"
    std::string message() const;
};

// What tells one version of a file from another: a file replaced, rewritten or appended to
// since the stamp was taken has a different one, even one whose modification time was put
// back (its change time moves on). Links are followed.
struct FileStamp {
    bool exists = false;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const FileStamp&) const = default;
    // The same file with the same contents as far as a stamp tells, whatever was done to its
    // names: a link or a rename moves the change time on too.
    bool sameContents(const FileStamp& other) const {
        return exists == other.exists && size == other.size && modifiedNs == other.modifiedNs &&
               device == other.device && inode == other.inode;
    }
};

// An open host file; closed when it goes out of scope. Every file TOVIK touches goes
// through here, so that failures are reported the same way everywhere.
class HostFile {
public:
    enum class Mode {
        Read,       // existing file, reading
        ReadWrite,  // existing file, reading and writing in place
        Create,     // created or emptied, writing
        CreateNew,  // created, must not exist yet
        CreateOwn,  // created, must not exist yet and must not be a symbolic link
        Append,     // created if missing, writing at the end
        ReadAppend, // existing file, reading, and writing at the end
    };

    // Never waits: a FIFO, device, socket or directory of that name is refused ("not a
    // regular file") instead of being opened.
    static std::optional<HostFile> open(const std::string& path, Mode mode, IoError& error,
                                        unsigned permissions = 0666);
    // Standard input, read from wherever it comes (a pipe too), under the name `shown`;
    // closing it leaves standard input open.
    static std::optional<HostFile> standardInput(const std::string& shown, IoError& error);
    // Whether `path` names what standard input already is (/dev/stdin, /dev/fd/0): such a
    // pipe is read through standard input rather than opened again.
    static bool namesStandardInput(const std::string& path);

    HostFile(HostFile&& other) noexcept;
    HostFile& operator=(HostFile&& other) noexcept;
    HostFile(const HostFile&) = delete;
    HostFile& operator=(const HostFile&) = delete;
    ~HostFile();

    const std::string& path() const { return path_; }

    // Reads up to `size` bytes at the current position; fewer only at the end of the file.
    std::optional<std::string> read(std::size_t size, IoError& error);
    // The same into `out`, replacing what it held; its memory is reused, so a reader of
    // blocks allocates and clears nothing after the first.
    bool read(std::size_t size, std::string& out, IoError& error);
    std::optional<std::string> readAll(IoError& error);
    bool readAt(std::uint64_t offset, std::size_t size, std::string& out, IoError& error);
    bool write(std::string_view bytes, IoError& error);
    bool seek(std::uint64_t offset, IoError& error);
    bool truncate(std::uint64_t length, IoError& error);
    // Makes what was written durable.
    bool flush(IoError& error);
    std::optional<std::uint64_t> size(IoError& error) const;
    // The stamp of the open file, whatever has its name now.
    bool stamp(FileStamp& stamp, IoError& error) const;
    unsigned permissions() const;
    bool setPermissions(unsigned permissions, IoError& error);
    bool close(IoError& error);

private:
    HostFile(std::intptr_t fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    IoError fail(const char* operation) const;

    std::intptr_t fd_ = -1; // the host's descriptor or handle
    std::string path_;
};

// What has a name on the host; a link counts as what it points to.
enum class FileKind { Absent, Regular, Other };

// Whole-file operations on host paths. Only a name that is really not there (ENOENT,
// ENOTDIR) reads as absent: any other failure to look is an error of its own, never taken
// for "no such file".
namespace hostfs {

// The stamp of what `path` names; an empty one when nothing has the name.
bool Stamp(const std::string& path, FileStamp& stamp, IoError& error);
bool KindOf(const std::string& path, FileKind& kind, IoError& error);
// Anything has the name, a dangling link too.
bool NameInUse(const std::string& path, bool& inUse, IoError& error);
// The file a symbolic link leads to, fully resolved; none when `path` is not a link or
// leads nowhere.
bool LinkTarget(const std::string& path, std::optional<std::string>& target, IoError& error);
// The names in a directory but "." and "..", in the host's order.
bool ListDirectory(const std::string& dir, std::vector<std::string>& names, IoError& error);

// Replaces `to`, if there is one, in one step.
bool Rename(const std::string& from, const std::string& to, IoError& error);
// Swaps the two names in one step; EINVAL, ENOSYS or ENOTSUP where the file system cannot.
bool Exchange(const std::string& a, const std::string& b, IoError& error);
// Refuses an existing `to` (EEXIST), as DOS does.
bool RenameNoReplace(const std::string& from, const std::string& to, IoError& error);
// A second name for the file `from` (not following a link); `to` must not exist.
bool Link(const std::string& from, const std::string& to, IoError& error);
bool Remove(const std::string& path, IoError& error);
// The directory that holds `path`: "." for a bare name, "/" for one in the root.
std::string DirectoryOf(const std::string& path);
// Makes renames and removals in the directory of `path` durable.
bool SyncDirectoryOf(const std::string& path, IoError& error);

// The clock file times are stamped from, in nanoseconds since 1970, and how far a stamp
// may lag it: file systems stamp from a coarse copy of the clock.
std::int64_t NowNs();
std::int64_t TimeGrainNs();

} // namespace hostfs

} // namespace tovik
