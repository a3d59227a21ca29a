#pragma once

#include "console/choice_prompt.h"
#include "console/console.h"
#include "platform/dos/dos_view.h"
#include "store/action_list.h"

namespace tovik {

// Key A: sorts the table and, if the operator agrees, rewrites ACTIONS.LST in that order.
void AlphabetizeCommand(Console& console, const DosView& dos, ActionList& list,
                        PromptState& prompts);

} // namespace tovik
