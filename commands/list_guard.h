#pragma once

#include "console/console.h"
#include "platform/dos/dos_view.h"
#include "platform/files/dir_lock.h"
#include "store/action_list.h"

#include <optional>

namespace tovik {

// What the program does when the operator stops waiting for another copy.
enum class OnGivingUp { Return, EndProgram };

// One change of the list at a time, across copies of the program: held from before a
// change is prepared until it is on disk. Taken while another copy holds the list, it says
// so and waits; Esc stops waiting (nullopt, or the end of the program). A file system that
// cannot lock leaves the change unguarded rather than refused.
struct ListChangeLock {
    std::optional<DirectoryLock> lock;
};
std::optional<ListChangeLock> TakeListLock(Console& console, const DosView& dos,
                                           const ActionList& list, OnGivingUp onGivingUp);

// The same lock if it is free now, without a word; none while another copy holds it, or
// when the list cannot be placed (the reading that follows reports why).
std::optional<ListChangeLock> TryListLock(const DosView& dos, const ActionList& list);

// Notes ACTIONS.LST as the table now stands for it.
void NoteListLoaded(Console& console, const DosView& dos, ActionList& list);

// Before a change: if ACTIONS.LST is no longer the file the table was loaded from (another
// program changed it), says so and loads it again, so that nothing is written from a stale
// table. True when it had to. A table never loaded from the file is taken as it is.
bool ReloadIfChanged(Console& console, const DosView& dos, ActionList& list);

// What ReloadIfChanged does once it found the list changed; also for a change whose commit
// found it so.
void SayChangedAndReload(Console& console, const DosView& dos, ActionList& list);

} // namespace tovik
