/*
 * Each function that takes a DOS name first has DosView::HostPath turn it into a host path, and
 * hands that path to the host file layer only when there is one. A refused name ends the call with
 * the reason already in `error`. The reads and the length go through OpenDosFile and open the file
 * anew at each call, so no file position carries over from one call to the next.
 */
#include "platform/dos/dos_io.h"

namespace tovik {

std::optional<HostFile> OpenDosFile(const DosView& dos, std::string_view dosName,
                                    HostFile::Mode mode, IoError& error) {
    const auto host = dos.HostPath(dosName, error);
    return host ? HostFile::open(host->string(), mode, error) : std::nullopt;
}

std::optional<std::string> ReadDosFileStart(const DosView& dos, std::string_view dosName,
                                            std::size_t size, IoError& error) {
    auto file = OpenDosFile(dos, dosName, HostFile::Mode::Read, error);
    if (!file) {
        return std::nullopt;
    }
    // No seek is needed: the file has just been opened.
    return file->read(size, error);
}

std::optional<std::string> ReadDosFileAt(const DosView& dos, std::string_view dosName,
                                         std::uint64_t offset, std::size_t size, IoError& error) {
    auto file = OpenDosFile(dos, dosName, HostFile::Mode::Read, error);
    std::string bytes;
    // What a failed readAt may have left in `bytes` is dropped, not returned as a short result.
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
    const auto host = dos.HostPath(dosName, error);
    return host ? std::optional(host->string()) : std::nullopt;
}

bool DosFileStamp(const DosView& dos, std::string_view dosName, FileStamp& stamp, IoError& error) {
    // Emptied before the name is looked up, so a refused name does not leave the stamp of an
    // earlier file with the caller.
    stamp = {};
    const auto host = dos.HostPath(dosName, error);
    return host && hostfs::Stamp(host->string(), stamp, error);
}

bool RegularOrAbsent(const DosView& dos, std::string_view dosName, IoError& error) {
    const auto host = dos.HostPath(dosName, error);
    return host && RegularOrAbsentAt(host->string(), error);
}

bool RegularOrAbsentAt(const std::string& hostPath, IoError& error) {
    FileKind kind = FileKind::Absent;
    if (!hostfs::KindOf(hostPath, kind, error)) {
        return false;
    }
    // Absent passes like a regular file, so a name still to be created is accepted. A failure of
    // KindOf keeps its own error; only this refusal is worded here.
    if (kind == FileKind::Other) {
        error = IoError::Of(IoFault::Invalid, "use", hostPath, "not a regular file");
        return false;
    }
    return true;
}

bool DosNameInUse(const DosView& dos, std::string_view dosName, bool& inUse, IoError& error) {
    // False also after a failure: only the return value tells a free name from one that could not
    // be looked up.
    inUse = false;
    const auto host = dos.HostPath(dosName, error);
    return host && hostfs::NameInUse(host->string(), inUse, error);
}

bool SyncDosDirectoryOf(const DosView& dos, std::string_view path, IoError& error) {
    const auto host = dos.HostPath(path, error);
    return host && hostfs::SyncDirectoryOf(host->string(), error);
}

} // namespace tovik
