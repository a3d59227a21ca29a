#include "shell/config_save.h"

#include "platform/files/file_access.h"
#include "shell/program_file.h"
#include "shell/user_record.h"

namespace tovik {
namespace {

constexpr std::string_view MakeProgramFileWritable =
    "Not saved. Make the program file writable, or run a copy without a record.";
constexpr std::string_view KeepsItsOwnRecord =
    "Not saved. A copy that may be written keeps its record in its own program file.";
constexpr std::string_view MakeConfigHomeWritable =
    "Not saved. Set XDG_CONFIG_HOME to a writable directory, or run a writable copy.";

// One place tried: nothing when the record is stored, else the line that says why not.
std::optional<std::string> saveInProgramFile(const Program& program, const ConfigRecord& record) {
    if (const auto why = WhyProgramFileFixed(program)) {
        return "Cannot save in " + program.ProgramPath + ": " + *why;
    }
    IoError error;
    if (!WriteConfigRecord(program.ProgramPath, program.ImageSize, record, error)) {
        return error.message();
    }
    return std::nullopt;
}

std::optional<std::string> saveInUserFile(const Program& program, const ConfigRecord& record) {
    if (program.UserRecordPath.empty()) {
        const std::string& why = program.UserRecordProblem;
        return "Cannot save in a file of your own: " +
               (why.empty() ? std::string("no directory for it is known") : why);
    }
    IoError error;
    if (!WriteUserRecord(program.UserRecordPath, record, error)) {
        return error.message();
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> WhyProgramFileFixed(const Program& program) {
    return WhyProgramFileFixed(program.ProgramPath, program.PackagedPath);
}

std::optional<std::string> WhyProgramFileFixed(const std::string& programPath,
                                               const std::string& packagedPath) {
    if (!packagedPath.empty() && programPath == packagedPath) {
        return "it is the packaged program file";
    }
    return hostaccess::WhyNotReplaceable(programPath);
}

std::vector<std::string> SaveConfiguration(const Program& program, const ConfigRecord& record) {
    std::vector<std::string> lines;
    if (program.RecordIn != RecordHome::UserFile) {
        const bool fixed = WhyProgramFileFixed(program).has_value();
        const auto failure = saveInProgramFile(program, record);
        if (!failure) {
            return lines;
        }
        lines.push_back(*failure);
        // A record in the program file is read first: one saved elsewhere would be ignored.
        if (program.RecordIn == RecordHome::ProgramFile) {
            lines.emplace_back(MakeProgramFileWritable);
            return lines;
        }
        if (!fixed) {
            lines.emplace_back(KeepsItsOwnRecord);
            return lines;
        }
    }
    const auto failure = saveInUserFile(program, record);
    if (!failure) {
        return {};
    }
    lines.push_back(*failure);
    lines.emplace_back(MakeConfigHomeWritable);
    return lines;
}

} // namespace tovik
