#include "store/safe_rewrite.h"

#include "console/banner.h"
#include "console/fatal_error.h"
#include "platform/dos_io.h"

namespace tovik {

void CommitRewrite(Console& console, const DosView& dos, const ListFiles& files) {
    IoError error;
    if (dos.FileExists(files.Bak) && !DeleteDosFile(dos, files.Bak, error)) {
        FatalError(console, error);
    }
    if (!RenameDosFile(dos, files.Lst, files.Bak, error) ||
        !RenameDosFile(dos, files.Tmp, files.Lst, error) ||
        !SyncDosDirectoryOf(dos, files.Lst, error)) {
        FatalError(console, error);
    }
}

void RecoverInterruptedRewrite(Console& console, const DosView& dos, const ListFiles& files) {
    if (!dos.FileExists(files.Tmp)) {
        return;
    }
    IoError error;
    if (dos.FileExists(files.Lst)) {
        // Stopped before the renames: the new list may be incomplete.
        console.writeLine("Previous operation failed!  Restoring original ACTIONS.LST!");
        if (!DeleteDosFile(dos, files.Tmp, error)) {
            FatalError(console, error);
        }
    } else {
        // Stopped between the renames: the new list is complete.
        console.writeLine("Previous operation failed!  Restoring updated ACTIONS.LST!");
        if (!RenameDosFile(dos, files.Tmp, files.Lst, error)) {
            FatalError(console, error);
        }
    }
    if (!SyncDosDirectoryOf(dos, files.Lst, error)) {
        FatalError(console, error);
    }
    PressAnyKey(console);
    console.endLine();
}

} // namespace tovik
