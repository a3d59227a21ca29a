#pragma once

#include "state/program.h"

namespace tovik {

// The Setup screen: where Renegade is, which version it is and which colour scheme the
// previews use. Returns when start-up must run again, saved or not; Alt-X ends the program.
void Setup(Program& program);

} // namespace tovik
