#pragma once

#include "console/banner.h"
#include "console/console.h"
#include "platform/dos/dos_view.h"
#include "platform/files/list_lock.h"
#include "store/action_list.h"
#include "store/list_owner.h"

#include <optional>

namespace tovik {

// What the program does when the operator stops waiting for another copy.
enum class OnGivingUp { Return, EndProgram };

// The list's lock for work that holds it throughout (the recovery and the loading at
// start-up, the printable list); the changes take it themselves (ListOwner). Taken while
// another copy holds the list, it says so, with who that is, and waits; Esc stops waiting
// (nullopt, or the end of the program). A file system that cannot lock leaves the work
// unguarded rather than refused.
struct ListChangeLock {
    std::optional<ListLock> lock;
};
std::optional<ListChangeLock> TakeListLock(Console& console, const DosView& dos, ActionList& list,
                                           OnGivingUp onGivingUp);

// The same lock if it is free now, without a word; none while another copy holds it, or
// when the list cannot be placed (the reading that follows reports why).
std::optional<ListChangeLock> TryListLock(const DosView& dos, const ActionList& list);

// Notes ACTIONS.LST as the table now stands for it.
void NoteListLoaded(Console& console, const DosView& dos, ActionList& list);

// Before a change: if ACTIONS.LST is no longer the file the table was loaded from (another
// program changed it), says so and loads it again, so that nothing is written from a stale
// table. True when it had to. A table never loaded from the file is taken as it is. It runs
// under the lock: the key that ends the notice is owed to `owed`.
bool ReloadIfChanged(Console& console, const DosView& dos, ActionList& list, OwedKey& owed);

} // namespace tovik
