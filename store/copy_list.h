#pragma once

#include "console/console.h"
#include "platform/dos/dos_view.h"
#include "store/action_list.h"
#include "store/list_io.h"

#include <functional>
#include <string>

namespace tovik {

// What a rewrite does with one record of the list: write it (as read, changed, or not at
// all) to the new list.
using RecordCopy =
    std::function<void(ListWriter& writer, const std::string& nameLine, const ActionLines& lines)>;

// Writes ACTIONS.TMP from the records of ACTIONS.LST, each passed through `copy`, then
// `after` (if any) behind them; the new list is on disk when this returns. A record cut
// short means the list was changed behind our back: "ERROR IN " and the end, with
// ACTIONS.LST untouched. Committing the new list is the caller's step.
void CopyList(Console& console, const DosView& dos, ActionList& list, const RecordCopy& copy,
              const std::function<void(ListWriter&)>& after = {});

// The end for a list that does not hold what the table says it holds.
[[noreturn]] void ListError(Console& console, const ActionList& list);

} // namespace tovik
