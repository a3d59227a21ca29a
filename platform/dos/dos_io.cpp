#include "platform/dos/dos_io.h"

#include <cerrno>

namespace tovik {

std::optional<HostFile> OpenDosFile(const DosView& dos, std::string_view dosName,
                                    HostFile::Mode mode, IoError& error) {
    const auto host = dos.HostPath(dosName);
    if (!host) {
        error = IoError{"open", std::string(dosName), ENOENT};
        return std::nullopt;
    }
    return HostFile::open(host->string(), mode, error);
}

std::optional<std::string> ReadDosFileStart(const DosView& dos, std::string_view dosName,
                                            std::size_t size, IoError& error) {
    auto file = OpenDosFile(dos, dosName, HostFile::Mode::Read, error);
    if (!file) {
        return std::nullopt;
    }
    return file->read(size, error);
}

std::optional<std::string> ReadDosFileAt(const DosView& dos, std::string_view dosName,
                                         std::uint64_t offset, std::size_t size, IoError& error) {
    auto file = OpenDosFile(dos, dosName, HostFile::Mode::Read, error);
    std::string bytes;
    if (!file || !file->readAt(offset, size, bytes, error)) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::uint64_t> DosFileLength(const DosView& dos, std::string_view dosName,
                                           IoError& error) {
    auto file = OpenDosFile(dos, dosName, HostFile::Mode::Read, error);
    return file ? file->size(error) : std::nullopt;
}

std::optional<std::string> HostPathOf(const DosView& dos, std::string_view dosName,
                                      IoError& error) {
    const auto host = dos.HostPath(dosName);
    if (!host) {
        error = IoError{"find", std::string(dosName), ENOENT};
        return std::nullopt;
    }
    return host->string();
}

FileStamp DosFileStamp(const DosView& dos, std::string_view dosName) {
    const auto host = dos.HostPath(dosName);
    return host ? hostfs::Stamp(host->string()) : FileStamp{};
}

bool RegularOrAbsent(const DosView& dos, std::string_view dosName, IoError& error) {
    const auto host = dos.HostPath(dosName);
    if (host && hostfs::IsOddFile(host->string())) {
        error = IoError{"use", host->string(), EINVAL, "not a regular file"};
        return false;
    }
    return true;
}

bool SyncDosDirectoryOf(const DosView& dos, std::string_view path, IoError& error) {
    const auto host = dos.HostPath(path);
    if (!host) {
        error = IoError{"flush the directory of", std::string(path), ENOENT};
        return false;
    }
    return hostfs::SyncDirectoryOf(host->string(), error);
}

} // namespace tovik
