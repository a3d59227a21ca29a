#pragma once

#include "platform/dos/dos_view.h"

#include <string>

namespace tovik {

// What `tovik check` prints and how it ends: 0 no findings, 1 findings, 2 no list read.
struct CheckResult {
    std::string out; // one line per finding, then the summary
    std::string err; // why nothing could be checked
    int status = 0;
    int findings = 0; // lines of `out` before the summary
    int fatal = 0;    // of them, the faults that stop start-up
};

// Checks the list at a host path for everything start-up would report or correct and for
// what Renegade's teleconference makes of it. Writes no file and touches no screen.
CheckResult CheckListFile(const std::string& path);

// The same for the list of the board the configuration points to: the record in the
// program file (a canonical host path), else the one in the user's own record file.
CheckResult CheckBoardList(const DosView& dos, const std::string& programPath,
                           const std::string& userRecordPath);

} // namespace tovik
