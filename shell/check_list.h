#pragma once

#include "platform/dos/dos_view.h"

#include <functional>
#include <string>
#include <string_view>

namespace tovik {

// Where a report goes as it is found: `out` takes whole lines and says false when they could
// not be written, which ends the check there; `err` takes why a list could not be read.
struct CheckOutput {
    std::function<bool(std::string_view)> out;
    std::function<void(std::string_view)> err;
};

// How a check ended: 0 no findings, 1 findings, 2 no list read.
struct CheckEnd {
    int status = 0;
    int findings = 0;
    int fatal = 0;
    bool written = true; // false: `out` refused a line
};

// The standard input's name on the command line.
inline constexpr std::string_view StandardInputName = "-";

// What `tovik check` prints and how it ends, gathered whole.
struct CheckResult {
    std::string out; // one line per finding, then the summary
    std::string err; // why nothing could be checked
    int status = 0;
    int findings = 0; // lines of `out` before the summary
    int fatal = 0;    // of them, the faults that stop start-up
};

// Checks the list at a host path for everything start-up would report or correct and for
// what Renegade's teleconference makes of it, each record's lines as soon as it is read.
// "-" and a name of standard input read standard input. Writes no file, touches no screen.
CheckEnd CheckListFile(const std::string& path, const CheckOutput& output);
CheckResult CheckListFile(const std::string& path);

// The same for the list of the board the configuration points to: the record in the
// program file (a canonical host path), else the one in the user's own record file.
CheckEnd CheckBoardList(const DosView& dos, const std::string& programPath,
                        const std::string& userRecordPath, const CheckOutput& output);
CheckResult CheckBoardList(const DosView& dos, const std::string& programPath,
                           const std::string& userRecordPath);

} // namespace tovik
