#pragma once

#include "shell/program.h"

namespace tovik {

// The main screen: the banner and the command box; one key chooses a command. Returns only
// through a command that ends the program or restarts it.
void MainMenu(Program& program);

} // namespace tovik
