#include "commands/alphabetize_command.h"

#include "commands/list_guard.h"
#include "commands/screen_failure.h"
#include "console/banner.h"
#include "store/alphabetize.h"
#include "store/safe_rewrite.h"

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
    if (prompts.yesNoAnswer != 1 || !dos.FileExists(list.Files.Lst)) {
        return;
    }
    // Another program may have changed the list while the operator was asked: the sort
    // would leave out what it added.
    if (ReloadIfChanged(console, dos, list)) {
        return;
    }
    console.write("Reformating ACTIONS.LST ...");
    if (!WriteSortedList(ScreenFailure(console), dos, list)) {
        console.endLine();
        console.writeLine(list.Files.Lst + " has an error!");
        PressAnyKey(console);
        ExitProgram(console, ExitStatus::Failure);
    }
    CommitRewrite(ScreenFailure(console), dos, list.Files);
    NoteListLoaded(dos, list);
    console.endLine();
    PressAnyKey(console);
}

} // namespace tovik
