#pragma once

#include "platform/dos/dos_view.h"
#include "store/action_list.h"
#include "store/store_failure.h"

#include <optional>
#include <string_view>

namespace tovik {

enum class CommitOutcome {
    Committed,
    // ACTIONS.LST was not the file `expected` stands for, or changed while it was being
    // replaced: it holds the other program's version, and the new list is gone.
    ChangedMeanwhile,
};

// A list's bytes as the caller read them, with the list's stamp from before and after that
// read. While the list still has that stamp, its change time included (which no program
// can put back), they are its bytes, and the commit need not read them again.
struct ListBytes {
    FileStamp stamp;
    std::string_view bytes;
};

// Swaps a complete, closed ACTIONS.TMP in: ACTIONS.LST becomes ACTIONS.BAK and ACTIONS.TMP
// becomes ACTIONS.LST, in an order that keeps a whole list on disk at every moment. The new
// list takes the former one's mode, group and owner (where this process may). A list that
// is no longer `expected` (none: any list) is left as it is. A failure before the new list
// takes the name removes ACTIONS.TMP before it is reported. `known`, if given, may spare
// the reading of the former list before the swap.
CommitOutcome CommitRewrite(const StoreFailure& failure, const DosView& dos, const ListFiles& files,
                            const std::optional<FileStamp>& expected = std::nullopt,
                            const std::optional<ListBytes>& known = std::nullopt);

// Finishes or undoes a rewrite that an earlier run left unfinished, telling the user
// through `failure`'s notices.
void RecoverInterruptedRewrite(const StoreFailure& failure, const DosView& dos,
                               const ListFiles& files);

} // namespace tovik
