#pragma once

#include "console/console.h"
#include "store/action_list.h"

#include <string>
#include <string_view>

namespace tovik {

// Asks for an action name (`newName`) or a piece of one: an instruction line, then `label`
// and a 15-character field. Gives the typed text, upper case ("?" asks for the list of all
// names), or "" after Esc. A new name cannot hold a character the list refuses in names.
std::string ActionNamePrompt(Console& console, bool newName, std::string_view label);

inline constexpr int UniquenessCheck = 0;
inline constexpr int PartialSearch = 1;

// UniquenessCheck: `query` when no table name equals it, "" when one does (or `query` is
// empty). PartialSearch: the name the operator chose among those containing `query`,
// asking "Did you mean" where several match; "" when none was chosen.
std::string FindAction(Console& console, const ActionTable& table, int mode,
                       std::string_view query);

// The loop View, Edit and Delete begin with: the prompt with `label`, "?" for the list of
// names, the search, and `notFound` as a line when it finds nothing. Gives the chosen name,
// or "" after Esc. `endLineFirst`: the answer's row is ended before the search.
std::string ChooseAction(Console& console, const ActionTable& table, std::string_view label,
                         std::string_view notFound, bool endLineFirst);

} // namespace tovik
