/*
 * Asks for an action name or a piece of one and checks it against the names in the action table.
 * ChooseAction drives the search: it takes an answer from ActionNamePrompt, shows the name list on
 * "?", and otherwise passes the text to FindAction, going round until a name is settled or the
 * user escapes. An empty string is the signal for "no name" throughout, so a caller has to test
 * for it before using a result.
 */
#include "commands/action_name_prompt.h"

#include "commands/show_action.h"
#include "console/choice_prompt.h"
#include "console/exit_codes.h"
#include "console/field_editor.h"

#include <array>
#include <optional>

namespace tovik {
namespace {

// A search text may hold anything but a blank; a new name none of the characters the
// list refuses in names, so that the loader never meets a name it would reject.
constexpr std::string_view SearchOptions = "U;- ";
const std::string NewNameOptions = "U;-" + std::string(ForbiddenNameChars);

// The order counts: didYouMean reads choice 1 as Yes and starts on choice 2, so No is the default.
const ChoiceTable YesNo = {{{"Yes", "Y"}, {"No", "N"}}};

// One question per row; the next one starts on the row below.
bool didYouMean(Console& console, const std::string& name) {
    console.endLine();
    console.setForeground(3);
    console.write("Did you mean ");
    console.setForeground(15);
    console.write(name);
    console.setForeground(3);
    console.write("? ");
    ChoicePromptParams prompt{.row = console.cursorRow(),
                              .column = console.cursorCol(),
                              .foreground = 11,
                              .background = 0,
                              .choiceCount = 2,
                              .choices = YesNo,
                              .options = "H",
                              .defaultChoice = 2,
                              .choice = 2};
    ChoicePrompt(console, prompt);
    console.setForeground(3);
    // Offsets the endLine that opens the next question; without the step up, successive questions
    // would sit one row further apart.
    console.locate(console.cursorRow() - 1, console.cursorCol());
    return prompt.choice == 1;
}

// Holds each match back until another turns up, since only then is it known that a question is
// needed. With matches at 3, 7 and 9, reaching 7 asks about 3, reaching 9 asks about 7, and 9 is
// asked about after the loop. The comparison is case-sensitive, and No to every question gives the
// same empty result as no match.
std::string partialSearch(Console& console, const ActionTable& table, std::string_view query) {
    std::optional<int> pending;
    bool pendingAfterNo = false;
    for (int i = 1; i <= table.Count; ++i) {
        if (table.Names(i).find(query) == std::string::npos) {
            continue;
        }
        if (pending) {
            if (didYouMean(console, table.Names(*pending))) {
                return table.Names(*pending);
            }
            pendingAfterNo = true;
        }
        pending = i;
    }
    if (!pending) {
        return {};
    }
    if (!pendingAfterNo) {
        return table.Names(*pending); // the only match is taken without asking
    }
    return didYouMean(console, table.Names(*pending)) ? table.Names(*pending) : std::string{};
}

} // namespace

std::string ActionNamePrompt(Console& console, bool newName, std::string_view label) {
    console.setForeground(3);
    console.write("Enter ");
    console.write(newName ? "new action name" : "partial search string");
    console.write(" or ? for a list. Press ");
    console.setForeground(11);
    console.write("<ESC>");
    console.setForeground(3);
    console.write(" to return.");
    console.endLine();

    FieldEditorParams field{.maxLength = 15,
                            .width = 15,
                            .frameFg = 3,
                            .frameBg = 0,
                            .textFg = 15,
                            .textBg = 0,
                            .options = newName ? NewNameOptions : std::string(SearchOptions)};
    // An empty entry draws the label and field again on the same row, so an empty result can only
    // mean Esc. "?" is returned like other text, for the caller to act on.
    do {
        console.setForeground(15);
        console.write(std::string(label) + " ");
        console.setForeground(3);
        field.row = console.cursorRow();
        field.column = console.cursorCol();
        field.cursorCol = 1;
        field.firstVisible = 1;
        FieldEditor(console, field);
        console.locate(field.row, 1);
    } while (field.exitCode != exitcode::Esc && field.text.empty());
    return field.exitCode == exitcode::Esc ? std::string{} : field.text;
}

std::string ChooseAction(Console& console, const ActionTable& table, std::string_view label,
                         std::string_view notFound, bool endLineFirst) {
    for (;;) {
        const std::string answer = ActionNamePrompt(console, false, label);
        if (answer == "?") {
            ShowNameList(console, table);
            continue;
        }
        if (answer.empty()) {
            return {};
        }
        if (endLineFirst) {
            console.endLine();
        }
        std::string name = FindAction(console, table, PartialSearch, answer);
        if (!name.empty()) {
            return name;
        }
        console.endLine();
        console.writeLine(notFound);
    }
}

// The two modes read the result in opposite ways: a partial search returns the name it found,
// while UniquenessCheck returns the query when it is free and an empty string when the table
// already holds exactly that name.
std::string FindAction(Console& console, const ActionTable& table, int mode,
                       std::string_view query) {
    if (mode != UniquenessCheck) {
        return partialSearch(console, table, query);
    }
    for (int i = 1; i <= table.Count; ++i) {
        if (table.Names(i) == query) {
            return {};
        }
    }
    return std::string(query);
}

} // namespace tovik
