#pragma once

#include "state/program.h"

namespace tovik {

// The main screen: the banner and the command box; one key chooses a command. Returns when
// start-up must run again (after Setup); Quit ends the program.
void MainMenu(Program& program);

} // namespace tovik
