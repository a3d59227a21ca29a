#pragma once

#include "platform/files/host_file.h"
#include "state/config_record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovik {

// The length of a program file's image as built, without anything appended: for a DOS
// executable from its MZ header, for an ELF file the end of its last header, section or
// segment. Nothing for any other file.
std::optional<std::int64_t> ImageSizeOf(std::string_view file);

// What the program file holds behind its image.
enum class RecordState { Absent, Present, Corrupt, Invalid };

struct ProgramFileInfo {
    std::int64_t ImageSize = 0;
    RecordState State = RecordState::Absent;
    ConfigRecord Record; // when Present
};

// Reads the program file's image size and record. A file that is neither MZ nor ELF, or
// shorter than its image, is Corrupt; any other length than image or image + record is
// Invalid. Only a failure to read the file gives an error.
std::optional<ProgramFileInfo> ReadProgramFile(const std::string& path, IoError& error);

// Puts `record` directly behind the image: the new file is written beside the old one
// with its permissions, flushed, and renamed over it, so the program file is at every
// moment either the old one or the new one.
bool WriteConfigRecord(const std::string& path, std::int64_t imageSize, const ConfigRecord& record,
                       IoError& error);

} // namespace tovik
