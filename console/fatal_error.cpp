/*
 * Reports a failure in plain colours and ends the program; an IoError is first converted to code
 * page 437 text.
 */
#include "console/fatal_error.h"

#include "console/banner.h"
#include "platform/files/host_text.h"

namespace tovik {

void FatalError(Console& console, const IoError& error) {
    FatalError(console, HostTextToCp437(error.message()));
}

void FatalError(Console& console, std::string_view message) {
    // Ends a half-written line so the message starts at column 1.
    if (console.cursorCol() != 1) {
        console.endLine();
    }
    console.setColor(7, 0);
    console.writeLine(message);
    console.showCursor();
    ExitProgram(console, ExitStatus::Failure);
}

} // namespace tovik
