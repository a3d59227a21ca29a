#pragma once

#include "console/banner.h"
#include "console/console.h"
#include "platform/dos/dos_view.h"
#include "store/action_list.h"

#include <string_view>

namespace tovik {

// Loads ACTIONS.LST into the table and checks every record. Names not in canonical form
// and over-long lines are repaired through a rewrite; a fault it cannot repair is reported
// and ends the program with the list untouched. A missing list leaves the table empty.
// It runs under the list's lock: the key after a repair is owed to `owed`. A list read again
// for a change not yet written says `unwritten` first when it ends the program.
void LoadActionList(Console& console, const DosView& dos, ActionList& list, OwedKey& owed,
                    std::string_view unwritten = {});

} // namespace tovik
