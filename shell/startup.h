#pragma once

#include "state/program.h"

namespace tovik {

enum class StartUpResult { MainMenu, Setup };

// Finds the program file and its configuration, checks Renegade's files and prepares the
// action list. Ends the program itself on a fault the operator cannot mend in Setup.
StartUpResult StartUp(Program& program);

} // namespace tovik
