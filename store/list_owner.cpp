/*
 * Carries out the operator's changes to a list that other programs may change too. Replacing,
 * removing, appending and sorting share one order: hold() waits for the lock, freshen() reloads
 * the list if its stamp is no longer the one in list_.Loaded, the file is written, and
 * noteLoaded() records the new stamp. Replacing and removing go through rewriteCopying, which
 * copies from a snapshot, and then bring the table in line themselves. A reload in between makes
 * them check that the change still fits.
 */
#include "store/list_owner.h"

#include "platform/dos/dos_io.h"
#include "platform/dos/dos_name.h"
#include "store/alphabetize.h"
#include "store/append_record.h"
#include "store/find_action.h"
#include "store/rewrite.h"

#include <chrono>
#include <string>
#include <thread>
#include <utility>

namespace tovik {
namespace {

constexpr auto PollInterval = std::chrono::milliseconds(100);

// The bytes of the list a change copies from, where the snapshot holds them as they are.
std::optional<ListBytes> knownBytes(const ListSnapshot& snapshot) {
    // Both are needed: verbatim says the bytes are the file's own, and the stamp is left unset
    // when the file changed while the snapshot was read.
    if (!snapshot.verbatim || !snapshot.stamp) {
        return std::nullopt;
    }
    return ListBytes{.stamp = *snapshot.stamp, .bytes = snapshot.written};
}

} // namespace

std::string ListOwner::listHost() const {
    IoError error;
    auto host = HostPathOf(dos_, list_.Files.Lst, error);
    if (!host) {
        screen_.ioError(error);
    }
    return std::move(*host);
}

// Tries until the lock is taken, cannot be had at all, or the operator gives up. `taken` therefore
// means that the change may go on, with or without a lock; it is false only after stopWaiting().
// The waiting message is shown once, however many tries follow.
ListOwner::Held ListOwner::hold() {
    const std::string lst = listHost();
    bool told = false;
    for (;;) {
        Held held{.taken = true, .lock = std::nullopt, .list = lst};
        LockHolder holder;
        IoError error;
        switch (ListLock::tryTake(lst, held.lock, holder, error)) {
        case ListLock::Outcome::Taken:
        case ListLock::Outcome::Failed: // a file system without locks: the change goes unguarded
            return held;
        case ListLock::Outcome::Busy:
            break;
        }
        if (!told) {
            told = true;
            screen_.waiting(holder);
        }
        if (screen_.stopWaiting()) {
            return Held{};
        }
        std::this_thread::sleep_for(PollInterval);
    }
}

void ListOwner::noteLoaded() {
    noteLoaded(listHost());
}

// The stamp kept here is what freshen() compares with. It has to be taken anew after each write of
// our own, or the next freshen() would take that write for another program's change.
void ListOwner::noteLoaded(const std::string& host) {
    FileStamp stamp;
    IoError error;
    if (!hostfs::Stamp(host, stamp, error)) {
        screen_.ioError(error);
    }
    list_.Loaded = stamp;
}

bool ListOwner::freshen() {
    return freshen(listHost());
}

// True means that the list was reloaded, so callers must check their change against the new table
// and put back an entry they still need. With no stamp noted yet there is nothing to compare, and
// the answer is false.
bool ListOwner::freshen(const std::string& host) {
    FileStamp now;
    IoError error;
    if (!hostfs::Stamp(host, now, error)) {
        screen_.ioError(error);
    }
    if (!list_.Loaded || now == *list_.Loaded) {
        return false;
    }
    screen_.listChanged();
    screen_.reload(list_);
    noteLoaded();
    return true;
}

bool ListOwner::nameTaken(const std::string& name) const {
    for (int i = 1; i <= list_.Table.Count; ++i) {
        if (list_.Table.Names(i) == name) {
            return true;
        }
    }
    return false;
}

bool ListOwner::rewriteCopying(const ListSnapshot& from, std::vector<std::string> names,
                               const RecordPick& pick, const ActionEntry& replacement) {
    // Filled by the writing step while RewriteList runs, hence handed over below as a pointer.
    std::optional<WrittenList> written;
    const RewriteOutcome outcome = RewriteList(
        screen_, dos_, list_.Files, list_.Loaded, std::move(names),
        [&](const StoreFailure& failure) {
            written = CopyListPicking(failure, dos_, list_, from, pick, replacement);
            return true;
        },
        knownBytes(from), &written);
    if (outcome == RewriteOutcome::Committed) {
        return true;
    }
    freshen();
    screen_.nothingWritten();
    return false;
}

ChangeOutcome ListOwner::replace(const ListSnapshot& seen, const std::string& oldName) {
    const Held held = hold();
    if (!held.taken) {
        return ChangeOutcome::NotWaited;
    }
    // Copied before freshen(), whose reload works on the whole of list_, the entry included.
    const ActionEntry edited = list_.Entry;
    std::optional<ListSnapshot> fresh;
    if (freshen()) {
        // The change goes ahead only on the action as the operator saw it.
        fresh = ReadListSnapshot(screen_, dos_, list_, oldName);
        list_.Entry = edited;
        // A change to other records does not stop this one; a change to this record's lines does.
        // The new name is looked up only when it differs from the old, since an entry that keeps
        // its name would find itself in the table.
        if (!fresh->found || fresh->shown.lines != seen.shown.lines ||
            (edited.Name != oldName && nameTaken(edited.Name))) {
            screen_.nothingWritten();
            return ChangeOutcome::ChangedMeanwhile;
        }
        screen_.goingAhead();
    }
    bool replaced = false;
    if (!rewriteCopying(
            fresh ? *fresh : seen,
            NamesAfter(list_.Table, {.removed = oldName, .added = edited.Name}),
            [&](std::string_view nameLine) {
                if (!replaced && nameLine == oldName) {
                    replaced = true;
                    return RecordFate::Replace;
                }
                return RecordFate::Keep;
            },
            edited)) {
        return ChangeOutcome::ChangedMeanwhile;
    }
    for (int i = 1; i <= list_.Table.Count; ++i) {
        if (list_.Table.Names(i) == oldName) {
            list_.Table.Names(i) = edited.Name;
            break;
        }
    }
    noteLoaded();
    return ChangeOutcome::Done;
}

ChangeOutcome ListOwner::remove(const ListSnapshot& seen) {
    const Held held = hold();
    if (!held.taken) {
        return ChangeOutcome::NotWaited;
    }
    // Kept as a copy because the reload in freshen() may change the entry.
    const std::string name = list_.Entry.Name;
    std::optional<ListSnapshot> fresh;
    if (freshen()) {
        fresh = ReadListSnapshot(screen_, dos_, list_, name);
        if (!fresh->found || fresh->shown.lines != seen.shown.lines) {
            screen_.nothingWritten();
            return ChangeOutcome::ChangedMeanwhile;
        }
        screen_.goingAhead();
    }
    bool deleted = false;
    // After a reload the bytes must come from the fresh snapshot, as `seen` describes the file
    // before the other program's change. The pick drops only the first match, the same record
    // whose lines the snapshot shows.
    if (!rewriteCopying(
            fresh ? *fresh : seen, NamesAfter(list_.Table, {.removed = name}),
            [&](std::string_view nameLine) {
                if (!deleted && IsDosUpperOf(nameLine, name)) {
                    deleted = true;
                    return RecordFate::Drop;
                }
                return RecordFate::Keep;
            },
            list_.Entry)) {
        return ChangeOutcome::ChangedMeanwhile;
    }
    ActionTable& table = list_.Table;
    // Closes the gap by moving later names down one place: with 4 names and the second removed, 3
    // goes to 2 and 4 to 3, slot 4 is cleared and Count becomes 3.
    for (int i = 1; i <= table.Count; ++i) {
        if (table.Names(i) == name) {
            for (int j = i; j < table.Count; ++j) {
                table.Names(j) = std::move(table.Names(j + 1));
            }
            table.Names(table.Count).clear();
            --table.Count;
            break;
        }
    }
    noteLoaded();
    return ChangeOutcome::Done;
}

ChangeOutcome ListOwner::append() {
    const Held held = hold();
    if (!held.taken) {
        return ChangeOutcome::NotWaited;
    }
    const ActionEntry entry = list_.Entry;
    std::string host = held.list;
    if (freshen(host)) {
        list_.Entry = entry;
        // The reload may have brought in a record of the same name or filled the table; both end
        // as Taken.
        if (nameTaken(entry.Name) || list_.Table.Count >= ActionTable::Capacity) {
            screen_.nothingWritten();
            return ChangeOutcome::Taken;
        }
        screen_.goingAhead();
        host = listHost(); // the list read again may be another spelling's
    }
    switch (AppendRecord(screen_, dos_, host, list_)) {
    case AppendOutcome::Appended:
        noteLoaded(host);
        break;
    case AppendOutcome::Rewritten:
        noteLoaded();
        break;
    case AppendOutcome::ChangedMeanwhile:
        freshen();
        screen_.nothingWritten();
        return ChangeOutcome::ChangedMeanwhile;
    }
    return ChangeOutcome::Done;
}

ChangeOutcome ListOwner::sort() {
    const Held held = hold();
    if (!held.taken) {
        return ChangeOutcome::NotWaited;
    }
    // The sort was of the table as it was: another program's records would be left out.
    if (freshen()) {
        screen_.nothingWritten();
        return ChangeOutcome::ChangedMeanwhile;
    }
    // Here the writing step can itself answer no: it passes on the result of WriteSortedList,
    // where the one in rewriteCopying returns true. A refusal is told to the caller as
    // ListDiffers, with no reload and no message from here.
    switch (RewriteList(
        screen_, dos_, list_.Files, list_.Loaded, NamesAfter(list_.Table),
        [&](const StoreFailure& failure) { return WriteSortedList(failure, dos_, list_); })) {
    case RewriteOutcome::Committed:
        break;
    case RewriteOutcome::Refused:
        return ChangeOutcome::ListDiffers;
    case RewriteOutcome::ChangedMeanwhile:
        freshen();
        screen_.nothingWritten();
        return ChangeOutcome::ChangedMeanwhile;
    }
    noteLoaded();
    return ChangeOutcome::Done;
}

} // namespace tovik
