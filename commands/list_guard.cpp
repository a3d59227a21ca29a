#include "commands/list_guard.h"

#include "commands/load_action_list.h"
#include "console/banner.h"
#include "console/fatal_error.h"
#include "platform/dos/dos_io.h"

#include <chrono>
#include <thread>

namespace tovik {
namespace {

constexpr auto PollInterval = std::chrono::milliseconds(100);
constexpr int ReportColour = 11;

bool isEsc(const DosKey& key) {
    return !key.isExtended() && key.ch == 27;
}

// The lock when it could be taken, or none where the file system has no locks (the change
// then goes ahead unguarded); nothing while another copy holds it.
std::optional<ListChangeLock> tryLock(const std::string& dir) {
    std::optional<DirectoryLock> lock;
    IoError error;
    switch (DirectoryLock::tryTake(dir, lock, error)) {
    case DirectoryLock::Outcome::Taken:
        return ListChangeLock{std::move(lock)};
    case DirectoryLock::Outcome::Failed:
        return ListChangeLock{};
    case DirectoryLock::Outcome::Busy:
        break;
    }
    return std::nullopt;
}

} // namespace

std::optional<ListChangeLock> TakeListLock(Console& console, const DosView& dos,
                                           const ActionList& list, OnGivingUp onGivingUp) {
    IoError error;
    const auto lst = dos.HostPath(list.Files.Lst, error);
    if (!lst) {
        FatalError(console, error);
    }
    const std::string dir = lst->parent_path().string();
    bool told = false;
    for (;;) {
        if (auto taken = tryLock(dir)) {
            return taken;
        }
        if (!told) {
            told = true;
            console.setColor(ReportColour, 0);
            if (console.cursorCol() != 1) {
                console.endLine();
            }
            console.writeLine("Another TOVIK is changing the action list in " + list.ListDir);
            console.writeLine("Waiting until it is done ...  (Esc: stop waiting, change nothing)");
            console.flush();
        }
        while (const auto key = console.readKeyNoWait()) {
            if (!isEsc(*key)) {
                continue;
            }
            if (onGivingUp == OnGivingUp::EndProgram) {
                console.writeLine("Nothing was changed.");
                ExitProgram(console, ExitStatus::Failure);
            }
            return std::nullopt;
        }
        std::this_thread::sleep_for(PollInterval);
    }
}

std::optional<ListChangeLock> TryListLock(const DosView& dos, const ActionList& list) {
    IoError error;
    const auto lst = dos.HostPath(list.Files.Lst, error);
    if (!lst) {
        return std::nullopt; // as if taken: the caller does not change the list
    }
    return tryLock(lst->parent_path().string());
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

bool ReloadIfChanged(Console& console, const DosView& dos, ActionList& list) {
    if (!list.Loaded || listStamp(console, dos, list) == *list.Loaded) {
        return false;
    }
    SayChangedAndReload(console, dos, list);
    return true;
}

void SayChangedAndReload(Console& console, const DosView& dos, ActionList& list) {
    TitleBanner(console);
    console.setColor(ReportColour, 0);
    console.writeLine("ACTIONS.LST was changed by another program since TOVIK read it.");
    console.writeLine("Nothing was written; the list is read again before any change.");
    LoadActionList(console, dos, list);
    NoteListLoaded(console, dos, list);
    if (console.cursorCol() != 1) {
        console.endLine();
    }
    PressAnyKey(console);
}

} // namespace tovik
