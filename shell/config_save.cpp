#include "shell/config_save.h"

#include "platform/dos/dos_exe_path.h"
#include "platform/dos/drive_sources.h"
#include "platform/files/file_access.h"
#include "platform/files/host_file.h"
#include "platform/files/replace_file.h"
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

std::vector<std::string> saveRecord(const Program& program, const ConfigRecord& record);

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
    auto lines = saveRecord(program, record);
    if (lines.empty()) {
        RememberDrives(program);
    }
    return lines;
}

void RememberDrives(const Program& program) {
    const std::string programFile = CanonicalPath(program.exePath);
    // Beside a copy that keeps its own record, with the copy's owner: such a copy never
    // touches the per-user files. A name of more than 8.3, so the DOS view never shows it.
    const bool inProgramFile =
        program.RecordIn != RecordHome::UserFile && !WhyProgramFileFixed(program);
    const std::string path = inProgramFile ? programFile + std::string(DrivesBesideProgram)
                                           : program.RememberedDrivesPath;
    if (path.empty()) {
        return;
    }
    IoError error;
    std::string before;
    if (auto file = HostFile::open(path, HostFile::Mode::Read, error)) {
        before = file->readAll(error).value_or(std::string());
    }
    const std::string after =
        WithRememberedMapping(before, programFile, DrivesText(program.dos.drives()));
    NewFileAccess access{.permissions = inProgramFile ? 0644U : 0600U};
    if (inProgramFile) {
        access.owner = hostaccess::OwnerOf(programFile, error);
    }
    // The record is saved already; a mapping not remembered only means giving it again.
    if (hostaccess::MakeDirectories(hostfs::DirectoryOf(path), error)) {
        ReplaceFile(path, path + ".new", after, access, error);
    }
}

namespace {

std::vector<std::string> saveRecord(const Program& program, const ConfigRecord& record) {
    std::vector<std::string> lines;
    if (program.RecordIn != RecordHome::UserFile) {
        const bool fixed = WhyProgramFileFixed(program).has_value();
        const auto failure = saveInProgramFile(program, record);
        if (!failure) {
            return lines;
        }
        lines.push_back(*failure);
        // A writable copy failed for another reason (a full disk): making it writable is no
        // way out.
        if (!fixed) {
            lines.emplace_back(KeepsItsOwnRecord);
            return lines;
        }
        // A record in the program file is read first: one saved elsewhere would be ignored.
        if (program.RecordIn == RecordHome::ProgramFile) {
            lines.emplace_back(MakeProgramFileWritable);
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

} // namespace

} // namespace tovik
