#include "commands/action_editor_form.h"
#include "commands/action_name_prompt.h"
#include "commands/change_commands.h"
#include "commands/list_guard.h"
#include "commands/renegade_reading.h"
#include "commands/screen_failure.h"
#include "commands/show_action.h"
#include "console/banner.h"
#include "store/copy_list.h"
#include "store/find_action.h"
#include "store/rewrite.h"

namespace tovik {
namespace {

// The list again, the first record named `oldName` replaced by the current entry.
RewriteOutcome rewriteWithEdit(Console& console, const DosView& dos, ActionList& list,
                               const ListSnapshot& snapshot, const std::string& oldName) {
    return RewriteList(ScreenFailure(console), dos, list.Files, list.Loaded,
                       NamesAfter(list.Table, {.removed = oldName, .added = list.Entry.Name}),
                       [&](const StoreFailure& failure) {
                           bool replaced = false;
                           CopyListPicking(
                               failure, dos, list, snapshot,
                               [&](std::string_view nameLine) {
                                   if (!replaced && nameLine == oldName) {
                                       replaced = true;
                                       return RecordFate::Replace;
                                   }
                                   return RecordFate::Keep;
                               },
                               list.Entry);
                           return true;
                       });
}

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
        if (program.Prompts.yesNoAnswer != 1) {
            continue;
        }
        // Another program may have changed the list while the action was being edited.
        if (ReloadIfChanged(console, program.dos, list)) {
            return true;
        }
        if (rewriteWithEdit(console, program.dos, list, snapshot, oldName) !=
            RewriteOutcome::Committed) {
            SayChangedAndReload(console, program.dos, list);
            return true;
        }
        for (int i = 1; i <= list.Table.Count; ++i) {
            if (list.Table.Names(i) == oldName) {
                list.Table.Names(i) = list.Entry.Name;
                break;
            }
        }
        NoteListLoaded(program.console, program.dos, list);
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
