#pragma once

#include "state/program.h"

namespace tovik {

// Key L: looks actions up by a piece of their name and shows them, until Esc.
void ViewCommand(Program& program);

} // namespace tovik
