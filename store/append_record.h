#pragma once

#include "platform/dos/dos_view.h"
#include "store/action_list.h"
#include "store/store_failure.h"

namespace tovik {

// Adds the current entry as the last record of ACTIONS.LST (made if missing) and its name
// as the last of the table. The record always starts on a line of its own: a list whose
// end would swallow it (no final CR LF, or a Ctrl-Z) is rewritten with the record behind
// its others. A write that fails leaves the file as it was and ends the program. False when
// such a rewrite found the list changed by another program (nothing written).
bool AppendRecord(const StoreFailure& failure, const DosView& dos, ActionList& list);

} // namespace tovik
