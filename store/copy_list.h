#pragma once

#include "platform/dos/dos_view.h"
#include "store/action_list.h"
#include "store/list_io.h"
#include "store/store_failure.h"

#include <functional>
#include <string>

namespace tovik {

// What a rewrite does with one record of the list: write it (as read, changed, or not at
// all) to the new list.
using RecordCopy =
    std::function<void(ListWriter& writer, const std::string& nameLine, const ActionLines& lines)>;

// Writes ACTIONS.TMP from the records of ACTIONS.LST, each passed through `copy`, then
// `after` (if any) behind them; the new list is on disk when this returns. A record cut
// short means the list was changed behind our back: `failure.listError`, with ACTIONS.LST
// untouched. Committing the new list is the caller's step.
void CopyList(const StoreFailure& failure, const DosView& dos, ActionList& list,
              const RecordCopy& copy, const std::function<void(ListWriter&)>& after = {});

} // namespace tovik
