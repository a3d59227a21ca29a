#pragma once

#include "platform/dos/dos_view.h"
#include "store/action_list.h"
#include "store/store_failure.h"

#include <string>
#include <vector>

namespace tovik {

// Byte order, unsigned, a name before every longer one it begins; equal names keep their
// order.
void SortNames(ActionTable& table);

// Writes ACTIONS.TMP with the records of ACTIONS.LST in the order of the table: the k-th slot
// of a name takes the k-th record whose name line, upper-cased, is that name. False when a
// name has no such record before the file ends or a record is cut short.
bool WriteSortedList(const StoreFailure& failure, const DosView& dos, ActionList& list);

} // namespace tovik
