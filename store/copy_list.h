#pragma once

#include "platform/dos/dos_view.h"
#include "platform/files/host_file.h"
#include "store/action_list.h"
#include "store/list_io.h"
#include "store/rewrite.h"
#include "store/store_failure.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// ACTIONS.LST as one pass read it for a change that first shows one of its records: every
// record in its written form, so that the rewrite need not read the file again.
struct ListSnapshot {
    struct Record {
        std::string nameLine; // as read
        std::size_t end = 0;  // where its written form ends in `written`
    };
    // The file the snapshot was read from, unchanged from before the first read to after the
    // last; a snapshot without it stands for no file.
    std::optional<FileStamp> stamp;
    bool complete = false; // every record had its four text lines
    bool found = false;    // the record looked for was there, with its four lines
    bool verbatim = false; // `written` is byte for byte the file `stamp` stands for
    ActionLines shown;     // its lines as read
    std::string written;
    std::vector<Record> records;
};

// What a rewrite does with one record: copy it, leave it out, or write the entry in its
// place.
enum class RecordFate { Keep, Drop, Replace };
using RecordPick = std::function<RecordFate(std::string_view nameLine)>;

// Writes ACTIONS.TMP from the records of ACTIONS.LST as `pick` decides, `replacement` for a
// record replaced. While ACTIONS.LST is still the file `snapshot` was read from, the records
// are copied from the snapshot, and what was written is told (its names are views into
// `snapshot` and `replacement`); otherwise the file is read again as CopyList reads it.
std::optional<WrittenList> CopyListPicking(const StoreFailure& failure, const DosView& dos,
                                           ActionList& list, const ListSnapshot& snapshot,
                                           const RecordPick& pick, const ActionEntry& replacement);

} // namespace tovik
