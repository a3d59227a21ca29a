#pragma once

#include "state/program.h"

namespace tovik {

// Key C: a new action, appended to the list once the operator confirms it.
void CreateCommand(Program& program);

// Key E: changes an action's lines and name; the list is rewritten with the record in place.
void EditCommand(Program& program);

// Key D: removes an action; the list is rewritten without it.
void DeleteCommand(Program& program);

} // namespace tovik
