#include "commands/action_editor_form.h"
#include "commands/action_name_prompt.h"
#include "commands/change_commands.h"
#include "commands/list_screen.h"
#include "commands/renegade_reading.h"
#include "commands/screen_failure.h"
#include "commands/show_action.h"
#include "console/banner.h"
#include "store/find_action.h"

namespace tovik {
namespace {

// One pass of the command; false when the operator pressed Esc at the prompt.
bool editOnce(Program& program) {
    Console& console = program.console;
    ActionList& list = program.List;
    for (;;) {
        const std::string name =
            ChooseAction(console, list.Table, "EDIT:", "That action doesn't exist!", true);
        if (name.empty()) {
            return false;
        }
        list.Entry.Name = name;
        const ListSnapshot snapshot =
            FindActionForChange(ScreenFailure(console), program.dos, list, name);
        const std::string oldName = list.Entry.Name;
        ActionEditorForm(program, list.Entry, list.Entry.Name, "EDIT");
        ShowAction(console, program.Colors, list.Entry);
        if (list.Entry.Name != oldName) {
            WarnOfTeleconferenceCommand(console, list.Entry.Name);
        }
        console.write("Is this what you want? ");
        program.Prompts.yesNoAnswer = 2;
        YesNoPrompt(console, program.Prompts);
        if (program.Prompts.yesNoAnswer != 1 ||
            !ConfirmSecrets(console, program.Prompts, list.Entry)) {
            continue;
        }
        // The owner takes the lock only now, and puts the change into the list as it is on
        // disk, or says why not; either way the prompt comes again.
        ChangeList(console, program.dos, list,
                   [&](ListOwner& owner) { return owner.replace(snapshot, oldName); });
        return true;
    }
}

} // namespace

void EditCommand(Program& program) {
    do {
        TitleBanner(program.console);
        program.console.setForeground(3);
    } while (editOnce(program));
}

} // namespace tovik
