#pragma once

#include "platform/dos/dos_view.h"
#include "store/action_list.h"
#include "store/store_failure.h"

namespace tovik {

// Swaps a complete, closed ACTIONS.TMP in: ACTIONS.LST becomes ACTIONS.BAK and ACTIONS.TMP
// becomes ACTIONS.LST, in an order that keeps a whole list on disk at every moment.
void CommitRewrite(const StoreFailure& failure, const DosView& dos, const ListFiles& files);

// Finishes or undoes a rewrite that an earlier run left unfinished, telling the user
// through `failure`'s notices.
void RecoverInterruptedRewrite(const StoreFailure& failure, const DosView& dos,
                               const ListFiles& files);

} // namespace tovik
