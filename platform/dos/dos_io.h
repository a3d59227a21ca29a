#pragma once

#include "platform/dos/dos_view.h"
#include "platform/files/host_file.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovik {

// Opens a file by its DOS name.
std::optional<HostFile> OpenDosFile(const DosView& dos, std::string_view dosName,
                                    HostFile::Mode mode, IoError& error);

// Up to `size` bytes from the start of a file, by its DOS name.
std::optional<std::string> ReadDosFileStart(const DosView& dos, std::string_view dosName,
                                            std::size_t size, IoError& error);

// Up to `size` bytes from byte `offset` of a file, by its DOS name.
std::optional<std::string> ReadDosFileAt(const DosView& dos, std::string_view dosName,
                                         std::uint64_t offset, std::size_t size, IoError& error);

// The length of a file, by its DOS name.
std::optional<std::uint64_t> DosFileLength(const DosView& dos, std::string_view dosName,
                                           IoError& error);

// The host path of a DOS name, or a failure naming it.
std::optional<std::string> HostPathOf(const DosView& dos, std::string_view dosName, IoError& error);

// The stamp of a file by its DOS name; an absent file has an empty one. False when it
// cannot be told.
bool DosFileStamp(const DosView& dos, std::string_view dosName, FileStamp& stamp, IoError& error);

// False, with a "not a regular file" error naming it, when a FIFO, device, socket or
// directory has the name: the program neither opens, replaces nor deletes such a thing.
// False too when what has the name cannot be told.
bool RegularOrAbsent(const DosView& dos, std::string_view dosName, IoError& error);
// The same of a host path a DOS name was found at.
bool RegularOrAbsentAt(const std::string& hostPath, IoError& error);

// Whether anything has the host name a DOS name stands for, a dangling link too.
bool DosNameInUse(const DosView& dos, std::string_view dosName, bool& inUse, IoError& error);

// Makes the renames and deletions in the directory of a DOS path durable.
bool SyncDosDirectoryOf(const DosView& dos, std::string_view path, IoError& error);

} // namespace tovik
