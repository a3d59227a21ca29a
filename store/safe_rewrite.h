#pragma once

#include "console/console.h"
#include "platform/dos/dos_view.h"
#include "store/action_list.h"

namespace tovik {

// Swaps a complete, closed ACTIONS.TMP in: ACTIONS.LST becomes ACTIONS.BAK and ACTIONS.TMP
// becomes ACTIONS.LST, in an order that keeps a whole list on disk at every moment.
void CommitRewrite(Console& console, const DosView& dos, const ListFiles& files);

// Finishes or undoes a rewrite that an earlier run left unfinished.
void RecoverInterruptedRewrite(Console& console, const DosView& dos, const ListFiles& files);

} // namespace tovik
