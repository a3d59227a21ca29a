#pragma once

#include "console/choice_prompt.h"
#include "console/console.h"
#include "platform/dos/dos_view.h"
#include "state/config_record.h"
#include "state/renegade_files.h"
#include "state/scheme_colors.h"
#include "store/action_list.h"

#include <cstdint>
#include <string>

namespace tovik {

// Where start-up found the record; a new record has no home yet.
enum class RecordHome { None, ProgramFile, UserFile };

// Everything that lives for the whole run, handed to the code that needs it. Start-up
// sets all of it again on every restart.
struct Program {
    Program(Console& screen, DosView drives, std::string runningFile)
        : console(screen), dos(std::move(drives)), exePath(std::move(runningFile)) {}

    Console& console;
    DosView dos;
    std::string exePath; // the running program file, as the host names it

    std::string ProgramPath;
    std::int64_t ImageSize = 0;
    ConfigRecord Config = ConfigRecord::New();
    RecordHome RecordIn = RecordHome::None;

    // Where the package installs the program file, which Setup never changes; empty for
    // a build that is not the package's. Copies elsewhere keep their record as usual.
    std::string PackagedPath;
    // The per-user record file, used when the program file cannot hold the record; empty,
    // with the reason, when none can be named.
    std::string UserRecordPath;
    std::string UserRecordProblem;
    // Where the drive mapping came from (TOVIK_DRIVES, a file), empty when C: is the start
    // directory; and the per-user file in which Setup remembers the mapping it found the
    // board through, for this program file; empty when none can be named.
    std::string DrivesSource;
    std::string RememberedDrivesPath;

    RenegadeDirs Dirs;
    SchemeColors Colors;
    ActionList List; // ListDir, the three file names, the table and the current action

    PromptState Prompts;
};

} // namespace tovik
