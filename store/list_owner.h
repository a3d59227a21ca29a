#pragma once

#include "platform/dos/dos_view.h"
#include "platform/files/list_lock.h"
#include "store/action_list.h"
#include "store/copy_list.h"
#include "store/store_failure.h"

#include <optional>
#include <string>
#include <vector>

namespace tovik {

// What the list's owner asks of the screen while it changes the list: the store shows
// nothing itself.
class ListScreen : public StoreFailure {
public:
    // Another copy holds the list: told once, with who that is as far as it is known; then
    // asked between tries whether the operator stopped waiting.
    virtual void waiting(const LockHolder& holder) const = 0;
    virtual bool stopWaiting() const = 0;
    // ACTIONS.LST is no longer the file the table was loaded from: it is said, then the list
    // is read again with the loading's reports (the table and the entry's name may change).
    virtual void listChanged() const = 0;
    virtual void reload(ActionList& list) const = 0;
    // After listChanged and reload: the change goes into the list as it is now, or it was
    // given up, nothing written, because what the operator changed is not as they saw it.
    virtual void goingAhead() const = 0;
    virtual void nothingWritten() const = 0;
};

enum class ChangeOutcome {
    Done,
    ChangedMeanwhile, // another program changed what the change was made on: nothing written
    Taken,            // the new name is taken now, or the list full: nothing written
    NotWaited,        // the operator stopped waiting for another copy: nothing written
    ListDiffers,      // the list does not hold what the table says: nothing written
};

// The one owner of the action list: the file, the table loaded from it, the stamp it was
// loaded at and the lock. Each change takes the lock for its own length only (never while
// the operator types), reads the list again if another program changed it, checks that the
// change still applies, writes, checks and commits the new list, and updates the table and
// the stamp, as one step.
class ListOwner {
public:
    ListOwner(const ListScreen& screen, const DosView& dos, ActionList& list)
        : screen_(screen), dos_(dos), list_(list) {}

    // The entry in place of the record named `oldName`, as `seen` showed it.
    ChangeOutcome replace(const ListSnapshot& seen, const std::string& oldName);
    // The record named like the entry, as `seen` showed it, taken out.
    ChangeOutcome remove(const ListSnapshot& seen);
    // The entry as a new record at the end.
    ChangeOutcome append();
    // The table's order, sorted before, written as the list's.
    ChangeOutcome sort();

    // Notes ACTIONS.LST as the table now stands for it.
    void noteLoaded();

    // The lock alone, for work that holds it throughout (the recovery and the loading at
    // start-up, the printable list): waited for as a change waits.
    struct Held {
        bool taken = false; // false: the operator stopped waiting
        std::optional<ListLock> lock;
        std::string list{}; // the host path the list's name led to when the lock was taken
    };
    Held hold();

private:
    // The host path the list's name leads to.
    std::string listHost() const;
    // Notes the file at `host` as the table now stands for it.
    void noteLoaded(const std::string& host);
    // Reads the list again if it changed since it was loaded; true if it had to. `host` is
    // where the list's name led a moment before.
    bool freshen(const std::string& host);
    bool freshen();
    bool nameTaken(const std::string& name) const;
    // ACTIONS.TMP copied from `from` as `pick` decides, checked to hold `names`, and put in
    // the list's place; false when it could not be (another program changed the list): the
    // list is read again and the screen says that nothing was written.
    bool rewriteCopying(const ListSnapshot& from, std::vector<std::string> names,
                        const RecordPick& pick, const ActionEntry& replacement);

    const ListScreen& screen_;
    const DosView& dos_;
    ActionList& list_;
};

} // namespace tovik
