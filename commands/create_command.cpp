#include "commands/action_editor_form.h"
#include "commands/action_name_prompt.h"
#include "commands/change_commands.h"
#include "commands/list_screen.h"
#include "commands/renegade_reading.h"
#include "commands/screen_failure.h"
#include "commands/show_action.h"
#include "console/banner.h"

#include <optional>
#include <string_view>

namespace tovik {
namespace {

// Why a new action of this name cannot go into the list now, as the line that says so;
// nothing when it can.
std::optional<std::string_view> refusal(Console& console, const ActionTable& table,
                                        const std::string& name) {
    if (FindAction(console, table, UniquenessCheck, name).empty()) {
        return "That action already exist!";
    }
    if (table.Count >= ActionTable::Capacity) {
        return "The list is full: it holds 2000 actions, as many as it can!";
    }
    return std::nullopt;
}

} // namespace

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
        // Said before any typing is wasted.
        if (const auto why = refusal(console, list.Table, answer)) {
            console.writeLine(*why);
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
        if (program.Prompts.yesNoAnswer != 1 ||
            !ConfirmSecrets(console, program.Prompts, list.Entry)) {
            continue;
        }
        // The owner reads the list again if another program changed it meanwhile: the new
        // action goes in only if its name is still free and the list still has room.
        const ChangeOutcome outcome =
            ChangeList(console, program.dos, list, [](ListOwner& owner) { return owner.append(); });
        if (outcome == ChangeOutcome::Done) {
            continue;
        }
        TitleBanner(console);
        console.setForeground(3);
        if (const auto why = refusal(console, list.Table, answer);
            why && outcome == ChangeOutcome::Taken) {
            console.writeLine(*why);
        }
    }
}

} // namespace tovik
