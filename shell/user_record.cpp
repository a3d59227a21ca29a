/*
 * Reads and writes the per-user configuration record, a file holding exactly one record, so any
 * other length marks it as invalid.
 */
#include "shell/user_record.h"

#include "platform/files/file_access.h"
#include "platform/files/replace_file.h"

namespace tovik {
std::optional<UserRecordInfo> ReadUserRecord(const std::string& path, IoError& error) {
    auto file = HostFile::open(path, HostFile::Mode::Read, error);
    if (!file && error.fault() == IoFault::Missing) {
        return UserRecordInfo{}; // none yet
    }
    // An open that failed for another reason than a missing file also ends here, with its error
    // kept.
    const auto size = file ? file->size(error) : std::nullopt;
    if (!size) {
        return std::nullopt;
    }
    if (*size != ConfigRecordSize) {
        return UserRecordInfo{.State = UserRecordState::Invalid, .Record = {}};
    }
    std::string bytes;
    if (!file->readAt(0, ConfigRecordSize, bytes, error)) {
        return std::nullopt;
    }
    // The file may have shrunk since its size was taken; that is reported as a read error.
    if (bytes.size() != ConfigRecordSize) {
        error = IoError::Of(IoFault::Damaged, "read", path);
        return std::nullopt;
    }
    return UserRecordInfo{.State = UserRecordState::Present,
                          .Record = ConfigRecord::FromBytes(bytes)};
}

bool WriteUserRecord(const std::string& path, const ConfigRecord& record, IoError& error) {
    // The directory comes first, because the new file is created beside the old one.
    return hostaccess::MakeDirectories(hostfs::DirectoryOf(path), error) &&
           ReplaceFile(path, path + ".new", record.ToBytes(), {.permissions = 0600}, error);
}

} // namespace tovik
