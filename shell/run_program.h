#pragma once

#include "state/program.h"

namespace tovik {

// The whole run: start-up, then the main menu or Setup, and start-up again after Setup.
// Ends only through ExitProgram.
[[noreturn]] void RunProgram(Program& program);

} // namespace tovik
