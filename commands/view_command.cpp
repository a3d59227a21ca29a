/*
 * Repeats one round of choosing a name, looking it up, showing it and waiting for a key, until the
 * prompt returns an empty name. Each round reuses the program's shared list.Entry.
 */
#include "commands/view_command.h"

#include "commands/action_name_prompt.h"
#include "commands/screen_failure.h"
#include "commands/show_action.h"
#include "console/banner.h"
#include "store/find_action.h"

namespace tovik {

void ViewCommand(Program& program) {
    Console& console = program.console;
    ActionList& list = program.List;
    TitleBanner(console);
    console.setForeground(3);
    for (;;) {
        const std::string name =
            ChooseAction(console, list.Table, "VIEW:", "No such action found!", false);
        if (name.empty()) {
            return;
        }
        list.Entry.Name = name;
        // No OwedKey is given, so notices wait for their key at once.
        FindActionInFile(ScreenFailure(console), program.dos, list, name);
        ShowAction(console, program.Colors, list.Entry);
        PressAnyKey(console);
        console.endLine();
    }
}

} // namespace tovik
