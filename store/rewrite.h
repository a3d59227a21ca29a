#pragma once

#include "platform/dos/dos_view.h"
#include "store/action_list.h"
#include "store/safe_rewrite.h"
#include "store/store_failure.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovik {

// The one change a rewrite makes to the names of the table it worked from: a name taken
// out (Edit's old name, Delete's), a name put in (Edit's new one, Create's), or neither
// (Alphabetize).
struct ListChange {
    std::string removed{};
    std::string added{};
};

// The names the new list of a rewrite must hold, in the list's order (a renamed action keeps
// its place); another order is still accepted, at the cost of a sort.
std::vector<std::string> NamesAfter(const ActionTable& table, const ListChange& change = {});

// What a write knows of the list it made, so that the check need not read it back: its
// records' name lines in order, its length and its stamp as it was closed.
struct WrittenList {
    std::vector<std::string_view> names;
    std::uint64_t size = 0;
    FileStamp stamp;
};

enum class RewriteOutcome {
    Committed,
    Refused,          // `write` found the list not as the table says
    ChangedMeanwhile, // another program changed ACTIONS.LST; it holds that program's version
};

// A rewrite of ACTIONS.LST from end to end: `write` makes ACTIONS.TMP (false: it found the
// list not as the table says, and has said nothing), the new file must hold exactly
// `names`, and only then does it take the list's place, provided the list is
// still the file `expected` stands for (none: any); `known` is passed on to CommitRewrite.
// Where `write` fills `written`, and ACTIONS.TMP still has that stamp and length, its names
// are taken from there instead of read back. Every failure, and every outcome but
// Committed, removes ACTIONS.TMP first: ACTIONS.LST is then as it was.
RewriteOutcome RewriteList(const StoreFailure& failure, const DosView& dos, const ListFiles& files,
                           const std::optional<FileStamp>& expected, std::vector<std::string> names,
                           const std::function<bool(const StoreFailure& failure)>& write,
                           const std::optional<ListBytes>& known = std::nullopt,
                           const std::optional<WrittenList>* written = nullptr);

} // namespace tovik
