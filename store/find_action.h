#pragma once

#include "platform/dos/dos_view.h"
#include "store/action_list.h"
#include "store/copy_list.h"
#include "store/store_failure.h"

#include <string_view>

namespace tovik {

// Fills the entry's four lines from the first record of ACTIONS.LST whose name line,
// upper-cased, is `name`. A record that is not there (the file was changed behind our
// back) ends the program through `failure.listError`.
void FindActionInFile(const StoreFailure& failure, const DosView& dos, ActionList& list,
                      std::string_view name);

// The same lookup, reading the rest of the list too, into a snapshot the rewrite of the
// change copies from: the list is read once for showing a record and rewriting it.
ListSnapshot FindActionForChange(const StoreFailure& failure, const DosView& dos, ActionList& list,
                                 std::string_view name);

// The same snapshot, the entry left alone; a record that is not there is only told by
// `found`.
ListSnapshot ReadListSnapshot(const StoreFailure& failure, const DosView& dos,
                              const ActionList& list, std::string_view name);

} // namespace tovik
