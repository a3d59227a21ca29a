#include "shell/startup.h"

#include "commands/list_guard.h"
#include "commands/load_action_list.h"
#include "commands/screen_failure.h"
#include "console/banner.h"
#include "console/fatal_error.h"
#include "console/program_version.h"
#include "platform/dos/dos_exe_path.h"
#include "platform/dos/dos_io.h"
#include "platform/files/host_text.h"
#include "shell/config_save.h"
#include "shell/drive_advice.h"
#include "shell/program_file.h"
#include "shell/user_record.h"
#include "store/safe_rewrite.h"

#include <string>

namespace tovik {
namespace {

[[noreturn]] void waitAndExit(Console& console) {
    PressAnyKey(console);
    ExitProgram(console, ExitStatus::Failure);
}

// No record yet: the welcome, then Setup.
StartUpResult welcome(Program& program) {
    Console& console = program.console;
    console.writeLine("No configuration information exists yet.  Welcome to TOVIK " +
                      std::string(ProgramVersion) + " Exp!");
    console.writeLine("");
    console.writeLine();
    PressAnyKey(console);
    program.Config = ConfigRecord::New();
    return StartUpResult::Setup;
}

// A program file that cannot hold a record: the per-user file may hold it, named in its
// messages.
StartUpResult readUserRecord(Program& program) {
    Console& console = program.console;
    IoError error;
    const auto found = program.UserRecordPath.empty()
                           ? std::optional<UserRecordInfo>(UserRecordInfo{})
                           : ReadUserRecord(program.UserRecordPath, error);
    if (!found) {
        FatalError(console, error);
    }
    switch (found->State) {
    case UserRecordState::Missing:
        return welcome(program);
    case UserRecordState::Invalid:
        console.writeLine(HostTextToCp437(program.UserRecordPath) +
                          " CONTAINS INVALID CONFIG DATA.  Get original!");
        waitAndExit(console);
    case UserRecordState::Present:
        break;
    }
    program.Config = found->Record;
    program.RecordIn = RecordHome::UserFile;
    return StartUpResult::MainMenu;
}

// The program file, and the record at its end or in the per-user file.
StartUpResult readConfiguration(Program& program) {
    Console& console = program.console;
    program.ProgramPath = CanonicalPath(program.exePath);
    IoError error;
    const auto info = ReadProgramFile(program.ProgramPath, error);
    if (!info) {
        FatalError(console, error);
    }
    program.ImageSize = info->ImageSize;
    program.RecordIn = RecordHome::None;
    switch (info->State) {
    case RecordState::Absent:
        // A copy that may be written keeps its own record, and sets one up when it has none.
        return WhyProgramFileFixed(program) ? readUserRecord(program) : welcome(program);
    case RecordState::Corrupt:
        console.writeLine(HostTextToCp437(program.ProgramPath) +
                          " APPEARS TO BE CORRUPT.  Get original!");
        waitAndExit(console);
    case RecordState::Invalid:
        console.writeLine(HostTextToCp437(program.ProgramPath) +
                          " CONTAINS INVALID CONFIG DATA.  Get original!");
        waitAndExit(console);
    case RecordState::Present:
        break;
    }
    program.Config = info->Record;
    program.RecordIn = RecordHome::ProgramFile;
    return StartUpResult::MainMenu;
}

// Whether a file or directory is there; a directory that cannot be read ends the run with
// its reason, never taken for one that is not there.
bool exists(Program& program, const std::string& spec) {
    bool there = false;
    IoError error;
    if (!program.dos.FileExists(spec, there, error)) {
        FatalError(program.console, error);
    }
    return there;
}

// RENEGADE.DAT: the data and misc directories it names, and the one the list lives in.
StartUpResult readRenegadeDat(Program& program) {
    Console& console = program.console;
    const std::string name = program.Config.RenegadePathText() + "RENEGADE.DAT";
    if (!exists(program, name)) {
        console.writeLine(name + " - Path no good, Please correct configuration!");
        console.writeLine(
            DriveAdvice(program.dos, program.Config.RenegadePathText(), program.DrivesSource));
        console.writeLine();
        PressAnyKey(console);
        return StartUpResult::Setup;
    }
    IoError error;
    const auto bytes = ReadDosFileStart(program.dos, name, RenegadeDatRead, error);
    if (!bytes) {
        FatalError(console, error);
    }
    program.Dirs = ParseRenegadeDirs(*bytes);
    const bool dataPresent = exists(program, program.Dirs.DataDir + "*.*");
    const bool miscPresent = exists(program, program.Dirs.MiscDir + "*.*");
    if (bytes->size() < RenegadeDatMinimum || !dataPresent || !miscPresent) {
        console.writeLine("ERROR IN " + name);
        waitAndExit(console);
    }
    ActionList& list = program.List;
    list.ListDir = ChooseListDir(program.Dirs, program.Config.RenegadeVersion);
    list.Files = ListFiles{list.ListDir + "ACTIONS.TMP", list.ListDir + "ACTIONS.BAK",
                           list.ListDir + "ACTIONS.LST"};
    return StartUpResult::MainMenu;
}

// SCHEME.DAT: the colours of the chosen scheme.
StartUpResult readScheme(Program& program) {
    Console& console = program.console;
    const std::string& dataDir = program.Dirs.DataDir;
    const std::string name = dataDir + "SCHEME.DAT";
    if (!exists(program, name)) {
        console.writeLine("No " + dataDir + "SCHEME.DAT exists!");
        console.writeLine();
        PressAnyKey(console);
        return StartUpResult::Setup;
    }
    IoError error;
    auto file = OpenDosFile(program.dos, name, HostFile::Mode::Read, error);
    const auto length = file ? file->size(error) : std::nullopt;
    if (!length) {
        FatalError(console, error);
    }
    const auto fileLength = static_cast<std::int64_t>(*length);
    if (!SchemeFileLengthValid(fileLength)) {
        console.writeLine(dataDir + "SCHEME.DAT is corrupt!");
        console.writeLine();
        waitAndExit(console);
    }
    const int scheme = program.Config.SchemeNumber;
    // A number below 1 can only come from a damaged record; it has no record either.
    if (scheme < 1 || fileLength < SchemeRecordSize * scheme) {
        console.write("Color scheme #");
        console.writeNumber(scheme);
        console.writeLine(" no longer exists!");
        console.writeLine();
        PressAnyKey(console);
        program.Config.SchemeNumber = 1;
        return StartUpResult::Setup;
    }
    std::string record;
    if (!file->readAt(static_cast<std::uint64_t>(SchemeRecordOffset(scheme)),
                      static_cast<std::size_t>(SchemeRecordSize), record, error)) {
        FatalError(console, error);
    }
    program.Colors = ParseSchemeColors(record);
    return StartUpResult::MainMenu;
}

} // namespace

StartUpResult StartUp(Program& program) {
    Console& console = program.console;
    TitleBanner(console);
    console.setColor(3, 0);
    if (readConfiguration(program) == StartUpResult::Setup) {
        return StartUpResult::Setup;
    }
    TitleBanner(console);
    if (readRenegadeDat(program) == StartUpResult::Setup) {
        return StartUpResult::Setup;
    }
    if (readScheme(program) == StartUpResult::Setup) {
        return StartUpResult::Setup;
    }
    // The recovery and the correction change the list: never while another copy does. Their
    // key waits for the lock to be given back.
    OwedKey owed(console);
    {
        const auto lock = TakeListLock(console, program.dos, program.List, OnGivingUp::EndProgram);
        const DosView::Step step(program.dos);
        RecoverInterruptedRewrite(ScreenFailure(console, &owed), program.dos, program.List.Files);
        LoadActionList(console, program.dos, program.List, owed);
        NoteListLoaded(program.console, program.dos, program.List);
    }
    owed.ask();
    return StartUpResult::MainMenu;
}

} // namespace tovik
