/*
 * Guards ACTIONS.LST against other copies and programs with two means: a lock, taken either with
 * waiting or by a single try, and a file stamp kept in the list's `Loaded`. NoteListLoaded records
 * the stamp after a load, and ReloadIfChanged compares it with the file's present one before a
 * change.
 */
#include "commands/list_guard.h"

#include "commands/list_screen.h"
#include "commands/load_action_list.h"
#include "console/banner.h"
#include "console/fatal_error.h"
#include "platform/dos/dos_io.h"

namespace tovik {
namespace {

constexpr int ReportColour = 11;

} // namespace

std::optional<ListChangeLock> TakeListLock(Console& console, const DosView& dos, ActionList& list,
                                           OnGivingUp onGivingUp) {
    OwedKey none(console); // waiting for the lock asks for no key
    const ConsoleListScreen screen(console, dos, list.ListDir, none);
    auto held = ListOwner(screen, dos, list).hold();
    if (held.taken) {
        return ListChangeLock{std::move(held.lock)};
    }
    if (onGivingUp == OnGivingUp::EndProgram) {
        console.writeLine("Nothing was changed.");
        ExitProgram(console, ExitStatus::Failure);
    }
    return std::nullopt;
}

std::optional<ListChangeLock> TryListLock(const DosView& dos, const ActionList& list) {
    IoError error;
    const auto lst = dos.HostPath(list.Files.Lst, error);
    if (!lst) {
        return std::nullopt; // as if taken: the caller does not change the list
    }
    std::optional<ListLock> lock;
    LockHolder holder;
    // A result with an empty `lock` differs from no result: after Failed the caller goes on
    // unguarded, after Busy it gets nullopt and must leave the list alone.
    switch (ListLock::tryTake(lst->string(), lock, holder, error)) {
    case ListLock::Outcome::Taken:
        return ListChangeLock{std::move(lock)};
    case ListLock::Outcome::Failed:
        return ListChangeLock{};
    case ListLock::Outcome::Busy:
        break;
    }
    return std::nullopt;
}

namespace {

FileStamp listStamp(Console& console, const DosView& dos, const ActionList& list) {
    FileStamp stamp;
    IoError error;
    if (!DosFileStamp(dos, list.Files.Lst, stamp, error)) {
        FatalError(console, error);
    }
    return stamp;
}

} // namespace

void NoteListLoaded(Console& console, const DosView& dos, ActionList& list) {
    list.Loaded = listStamp(console, dos, list);
}

bool ReloadIfChanged(Console& console, const DosView& dos, ActionList& list, OwedKey& owed) {
    // With no stamp noted, the test ends here and the file is not looked at.
    if (!list.Loaded || listStamp(console, dos, list) == *list.Loaded) {
        return false;
    }
    TitleBanner(console);
    console.setColor(ReportColour, 0);
    console.writeLine("ACTIONS.LST was changed by another program since TOVIK read it.");
    console.writeLine("Nothing was written; the list is read again before any change.");
    LoadActionList(console, dos, list, owed);
    // Without the new stamp, the next check would compare with the old one and load the list
    // again.
    NoteListLoaded(console, dos, list);
    if (console.cursorCol() != 1) {
        console.endLine();
    }
    // The key is only noted as owed here, so that no wait for the operator happens while the lock
    // is held.
    owed.owe();
    return true;
}

} // namespace tovik
