/*
 * Repeats choosing, showing, confirming and removing an action until the name prompt gives an
 * empty name. The record is looked up before the question, and the snapshot from that lookup goes
 * to the list's owner with the removal.
 */
#include "commands/action_name_prompt.h"
#include "commands/change_commands.h"
#include "commands/list_screen.h"
#include "commands/screen_failure.h"
#include "commands/show_action.h"
#include "console/banner.h"
#include "store/find_action.h"

namespace tovik {

void DeleteCommand(Program& program) {
    Console& console = program.console;
    ActionList& list = program.List;
    TitleBanner(console);
    console.setForeground(3);
    for (;;) {
        const std::string name =
            ChooseAction(console, list.Table, "DELETE:", "No such action found!", false);
        if (name.empty()) {
            return;
        }
        list.Entry.Name = name;
        const ListSnapshot snapshot =
            FindActionForChange(ScreenFailure(console), program.dos, list, name);
        ShowAction(console, program.Colors, list.Entry);
        console.write("Delete this action, permanently!? ");
        program.Prompts.yesNoAnswer = 2;
        YesNoPrompt(console, program.Prompts);
        if (program.Prompts.yesNoAnswer != 1) {
            continue;
        }
        // The snapshot dates from before the operator answered, so the owner gets it to work from.
        // Any outcome but Done redraws the title and colour before the next prompt.
        if (ChangeList(console, program.dos, list, [&](ListOwner& owner) {
                return owner.remove(snapshot);
            }) != ChangeOutcome::Done) {
            TitleBanner(console);
            console.setForeground(3);
        }
    }
}

} // namespace tovik
