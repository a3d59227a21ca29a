#pragma once

#include "platform/dos/dos_view.h"
#include "store/action_list.h"
#include "store/store_failure.h"

#include <string>

namespace tovik {

enum class AppendOutcome {
    Appended,         // the record went behind the others in the file `host` names
    Rewritten,        // the list was rewritten with the record behind its others
    ChangedMeanwhile, // such a rewrite found the list changed by another program: nothing written
};

// Adds the current entry as the last record of ACTIONS.LST (made if missing) and its name
// as the last of the table. `host` is the host path the list's DOS name led to when its lock
// was taken. The record always starts on a line of its own: a list whose end would swallow
// it (no final CR LF, or a Ctrl-Z) is rewritten with the record behind its others. A write
// that fails leaves the file as it was and ends the program.
AppendOutcome AppendRecord(const StoreFailure& failure, const DosView& dos, const std::string& host,
                           ActionList& list);

} // namespace tovik
