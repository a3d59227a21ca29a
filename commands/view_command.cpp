#include "commands/view_command.h"

#include "commands/action_name_prompt.h"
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
        const std::string answer = ActionNamePrompt(console, false, "VIEW:");
        if (answer == "?") {
            ShowNameList(console, list.Table);
            continue;
        }
        if (answer.empty()) {
            return;
        }
        const std::string name = FindAction(console, list.Table, PartialSearch, answer);
        if (name.empty()) {
            console.endLine();
            console.writeLine("No such action found!");
            continue;
        }
        list.Entry.Name = name;
        FindActionInFile(console, program.dos, list, name);
        ShowAction(console, program.Colors, list.Entry);
        PressAnyKey(console);
        console.endLine();
    }
}

} // namespace tovik
