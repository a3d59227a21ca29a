#include "commands/action_editor_form.h"
#include "commands/action_name_prompt.h"
#include "commands/change_commands.h"
#include "commands/list_guard.h"
#include "commands/renegade_reading.h"
#include "commands/screen_failure.h"
#include "commands/show_action.h"
#include "console/banner.h"
#include "store/append_record.h"

namespace tovik {

void CreateCommand(Program& program) {
    Console& console = program.console;
    ActionList& list = program.List;
    TitleBanner(console);
    console.setForeground(3);
    for (;;) {
        const std::string answer = ActionNamePrompt(console, true, "CREATE");
        if (answer == "?") {
            ShowNameList(console, list.Table);
            continue;
        }
        if (answer.empty()) {
            return;
        }
        console.endLine();
        if (FindAction(console, list.Table, UniquenessCheck, answer).empty()) {
            console.writeLine("That action already exist!");
            continue;
        }
        // The table holds no more; say so before any typing is wasted.
        if (list.Table.Count >= ActionTable::Capacity) {
            console.writeLine("The list is full: it holds 2000 actions, as many as it can!");
            continue;
        }
        list.Entry.Name = answer;
        list.Entry.lines = {};
        ActionEditorForm(program, list.Entry, list.Entry.Name, "CREATE");
        ShowAction(console, program.Colors, list.Entry);
        WarnOfTeleconferenceCommand(console, list.Entry.Name);
        console.write("Is this what you want? ");
        program.Prompts.yesNoAnswer = 2;
        YesNoPrompt(console, program.Prompts);
        if (program.Prompts.yesNoAnswer != 1) {
            continue;
        }
        // Another program may have changed the list while the action was being written: it
        // is read again, and the new action goes in only if its name is still free.
        if (ReloadIfChanged(console, program.dos, list)) {
            TitleBanner(console);
            console.setForeground(3);
            bool taken = false;
            for (int i = 1; i <= list.Table.Count; ++i) {
                taken = taken || list.Table.Names(i) == answer;
            }
            if (taken) {
                console.writeLine("That action already exist!");
                continue;
            }
        }
        AppendRecord(ScreenFailure(console), program.dos, list);
        NoteListLoaded(program.dos, list);
    }
}

} // namespace tovik
