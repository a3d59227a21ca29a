#include "commands/action_name_prompt.h"
#include "commands/change_commands.h"
#include "commands/list_guard.h"
#include "commands/screen_failure.h"
#include "commands/show_action.h"
#include "console/banner.h"
#include "platform/dos/dos_name.h"
#include "store/copy_list.h"
#include "store/find_action.h"
#include "store/rewrite.h"

namespace tovik {
namespace {

// The list again without the first record named like the current entry.
RewriteOutcome rewriteWithout(Console& console, const DosView& dos, ActionList& list,
                              const ListSnapshot& snapshot) {
    return RewriteList(ScreenFailure(console), dos, list.Files, list.Loaded,
                       NamesAfter(list.Table, {.removed = list.Entry.Name}),
                       [&](const StoreFailure& failure) {
                           bool deleted = false;
                           CopyListPicking(
                               failure, dos, list, snapshot,
                               [&](std::string_view nameLine) {
                                   if (!deleted && DosUpper(nameLine) == list.Entry.Name) {
                                       deleted = true;
                                       return RecordFate::Drop;
                                   }
                                   return RecordFate::Keep;
                               },
                               list.Entry);
                           return true;
                       });
}

void removeFromTable(ActionTable& table, const std::string& name) {
    for (int i = 1; i <= table.Count; ++i) {
        if (table.Names(i) != name) {
            continue;
        }
        for (int j = i; j < table.Count; ++j) {
            table.Names(j) = std::move(table.Names(j + 1));
        }
        table.Names(table.Count).clear();
        --table.Count;
        return;
    }
}

} // namespace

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
        // Another program may have changed the list while the operator was asked.
        if (ReloadIfChanged(console, program.dos, list)) {
            TitleBanner(console);
            console.setForeground(3);
            continue;
        }
        if (rewriteWithout(console, program.dos, list, snapshot) != RewriteOutcome::Committed) {
            SayChangedAndReload(console, program.dos, list);
            TitleBanner(console);
            console.setForeground(3);
            continue;
        }
        removeFromTable(list.Table, list.Entry.Name);
        NoteListLoaded(program.console, program.dos, list);
    }
}

} // namespace tovik
