#include "shell/user_record.h"

#include "platform/files/file_access.h"
#include "shell/replace_file.h"

#include <cerrno>

namespace tovik {
namespace {

std::string parentOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

} // namespace

std::optional<UserRecordInfo> ReadUserRecord(const std::string& path, IoError& error) {
    if (!hostfs::Exists(path)) {
        return UserRecordInfo{};
    }
    auto file = HostFile::open(path, HostFile::Mode::Read, error);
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
    if (bytes.size() != ConfigRecordSize) {
        error = IoError{"read", path, EIO};
        return std::nullopt;
    }
    return UserRecordInfo{.State = UserRecordState::Present,
                          .Record = ConfigRecord::FromBytes(bytes)};
}

bool WriteUserRecord(const std::string& path, const ConfigRecord& record, IoError& error) {
    return hostaccess::MakeDirectories(parentOf(path), error) &&
           ReplaceFile(path, record.ToBytes(), 0600, std::nullopt, error);
}

} // namespace tovik
