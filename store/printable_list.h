#pragma once

#include "platform/dos/dos_view.h"
#include "store/action_list.h"
#include "store/store_failure.h"

#include <string>
#include <string_view>
#include <vector>

namespace tovik {

// ACTIONS.ASC as Renegade shows it to callers: a title, every name in five columns, and
// how to use an action, coloured with pipe codes. `renegadeVersion` picks the title's code.
std::vector<std::string> PrintableListLines(const ActionTable& table, int renegadeVersion);
// The same as the bytes of the file: every line ended by CR LF.
std::string PrintableList(const ActionTable& table, int renegadeVersion);

// Writes ACTIONS.ASC into the misc directory; shows nothing.
void MakeActionList(const StoreFailure& failure, const DosView& dos, const ActionTable& table,
                    std::string_view miscDir, int renegadeVersion);

} // namespace tovik
