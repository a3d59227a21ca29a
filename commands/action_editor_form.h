#pragma once

#include "state/program.h"

#include <string>
#include <string_view>

namespace tovik {

// The form in which an action's lines (and, in EDIT mode, its name) are written, with a
// live preview of the line being edited. Changes `actionLines` and `actionName` in place;
// returns on Enter in the Receiver line. `formMode` is "CREATE" or "EDIT".
void ActionEditorForm(Program& program, ActionLines& actionLines, std::string& actionName,
                      std::string_view formMode);

} // namespace tovik
