/*
 * Sorts the table in memory first and asks about the file afterwards. The rewrite goes through
 * ChangeList, whose outcome decides how the command ends: a finished rewrite waits for a key, a
 * list that differs ends the program with a failure status, and the other outcomes return at once.
 */
#include "commands/alphabetize_command.h"

#include "commands/list_screen.h"
#include "commands/screen_failure.h"
#include "console/banner.h"
#include "console/fatal_error.h"
#include "store/alphabetize.h"

namespace tovik {

void AlphabetizeCommand(Console& console, const DosView& dos, ActionList& list,
                        PromptState& prompts) {
    TitleBanner(console);
    console.setForeground(3);
    console.write("ALPHABETIZE preparing ...");
    // Runs before the question, so after a No the names stay sorted in memory while ACTIONS.LST
    // keeps its old order.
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
    console.write("Reformating ACTIONS.LST ...");
    switch (ChangeList(console, dos, list, [](ListOwner& owner) { return owner.sort(); })) {
    case ChangeOutcome::Done:
        break;
    case ChangeOutcome::ListDiffers:
        console.endLine();
        console.writeLine(list.Files.Lst + " has an error!");
        PressAnyKey(console);
        ExitProgram(console, ExitStatus::Failure);
    case ChangeOutcome::ChangedMeanwhile:
    case ChangeOutcome::Taken:
    case ChangeOutcome::NotWaited:
        return;
    }
    console.endLine();
    PressAnyKey(console);
}

} // namespace tovik
