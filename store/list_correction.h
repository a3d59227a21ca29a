#pragma once

#include "platform/dos/dos_view.h"
#include "store/action_list.h"
#include "store/rewrite.h"
#include "store/store_failure.h"

namespace tovik {

// Rewrites a list whose every fault the loading pass found correctable (each record has a
// valid name and four text lines): each name in its canonical form, each line cut to
// MaxLineLength and made storable. The table holds the scan's names, the ones the corrected
// list must hold; it is rebuilt from what is written. Another program's change meanwhile
// leaves its version in place (ChangedMeanwhile).
RewriteOutcome CorrectList(const StoreFailure& failure, const DosView& dos, ActionList& list);

} // namespace tovik
