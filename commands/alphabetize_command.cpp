#include "commands/alphabetize_command.h"

#include "commands/list_guard.h"
#include "commands/screen_failure.h"
#include "console/banner.h"
#include "console/fatal_error.h"
#include "store/alphabetize.h"
#include "store/rewrite.h"

namespace tovik {

void AlphabetizeCommand(Console& console, const DosView& dos, ActionList& list,
                        PromptState& prompts) {
    TitleBanner(console);
    console.setForeground(3);
    console.write("ALPHABETIZE preparing ...");
    SortNames(list.Table);
    console.endLine();
    console.write("Save as sorted? ");
    prompts.yesNoAnswer = 2;
    YesNoPrompt(console, prompts);
    // Without a list there is nothing to rewrite, and an empty file must not appear.
    bool listThere = false;
    IoError error;
    if (!dos.FileExists(list.Files.Lst, listThere, error)) {
        FatalError(console, error);
    }
    if (prompts.yesNoAnswer != 1 || !listThere) {
        return;
    }
    // Another program may have changed the list while the operator was asked: the sort
    // would leave out what it added.
    if (ReloadIfChanged(console, dos, list)) {
        return;
    }
    console.write("Reformating ACTIONS.LST ...");
    switch (RewriteList(
        ScreenFailure(console), dos, list.Files, list.Loaded, NamesAfter(list.Table),
        [&](const StoreFailure& failure) { return WriteSortedList(failure, dos, list); })) {
    case RewriteOutcome::Committed:
        break;
    case RewriteOutcome::Refused:
        console.endLine();
        console.writeLine(list.Files.Lst + " has an error!");
        PressAnyKey(console);
        ExitProgram(console, ExitStatus::Failure);
    case RewriteOutcome::ChangedMeanwhile:
        SayChangedAndReload(console, dos, list);
        return;
    }
    NoteListLoaded(console, dos, list);
    console.endLine();
    PressAnyKey(console);
}

} // namespace tovik
