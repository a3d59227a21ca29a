#pragma once

#include "platform/files/host_file.h"
#include "state/config_record.h"

#include <optional>
#include <string>

namespace tovik {

// The per-user file that holds the record when the program file cannot: the same bytes,
// and nothing else, so only its length tells a record from damage.
inline constexpr std::string_view UserRecordName = "config";

enum class UserRecordState { Missing, Present, Invalid };

struct UserRecordInfo {
    UserRecordState State = UserRecordState::Missing;
    ConfigRecord Record; // when Present
};

// Only a failure to read a file that is there gives an error.
std::optional<UserRecordInfo> ReadUserRecord(const std::string& path, IoError& error);

// Makes the directory if need be and replaces the file as the program file is replaced,
// readable by the user alone.
bool WriteUserRecord(const std::string& path, const ConfigRecord& record, IoError& error);

} // namespace tovik
