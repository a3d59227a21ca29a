#pragma once

#include "platform/dos/dos_view.h"
#include "store/action_list.h"
#include "store/store_failure.h"

#include <functional>
#include <string>
#include <vector>

namespace tovik {

// The one change a rewrite makes to the names of the table it worked from: a name taken
// out (Edit's old name, Delete's), a name put in (Edit's new one, Create's), or neither
// (Alphabetize).
struct ListChange {
    std::string removed{};
    std::string added{};
};

// The names the new list of a rewrite must hold, in any order.
std::vector<std::string> NamesAfter(const ActionTable& table, const ListChange& change = {});

// A rewrite of ACTIONS.LST from end to end: `write` makes ACTIONS.TMP (false: it found the
// list not as the table says, and has said nothing), the new file is read back and must
// hold exactly `names`, and only then does it take the list's place. Until that step every
// failure, and a `write` that says false, removes ACTIONS.TMP first: ACTIONS.LST is then
// as it was. False when `write` said so.
bool RewriteList(const StoreFailure& failure, const DosView& dos, const ListFiles& files,
                 std::vector<std::string> names,
                 const std::function<bool(const StoreFailure& failure)>& write);

} // namespace tovik
