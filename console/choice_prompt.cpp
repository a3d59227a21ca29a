/*
 * Runs an in-place prompt whose current choice is replaced on screen as keys arrive. ChoicePrompt
 * parses the option string, shows the first choice and feeds keys to a PromptSession until a
 * handler returns an exit code. The session works directly on the caller's parameters, so the
 * selection is current at every step. YesNoPrompt wraps this with a fixed table and a remembered
 * answer.
 */
#include "console/choice_prompt.h"

#include "console/exit_codes.h"
#include "platform/dos/dos_name.h"

#include <optional>
#include <string>
#include <string_view>

namespace tovik {
namespace {

struct PromptOptions {
    bool hotKeyAccepts = false;
    bool formExits = false;
    bool noStepping = false;
    bool showOnly = false;
};

// Only the first character of an element counts, and unknown or empty elements are skipped: "H;;E"
// sets hotKeyAccepts and formExits.
PromptOptions parseOptions(std::string_view options) {
    PromptOptions parsed;
    std::size_t start = 0;
    while (start < options.size()) {
        switch (DosUpper(options[start])) {
        case 'H':
            parsed.hotKeyAccepts = true;
            break;
        case 'E':
            parsed.formExits = true;
            break;
        case 'D':
            parsed.noStepping = true;
            break;
        case 'S':
            parsed.showOnly = true;
            break;
        default:
            break;
        }
        const std::size_t separator = options.find(';', start);
        if (separator == std::string_view::npos) {
            break;
        }
        start = separator + 1;
    }
    return parsed;
}

// A value ends the prompt with that exit code.
using Outcome = std::optional<int>;
// An empty optional is needed because 0 is itself an exit code, that of Enter.
constexpr Outcome KeepAsking = std::nullopt;

// Holds references only, so the console, parameters and options must outlive the session. Choices
// are numbered from 1.
class PromptSession {
public:
    PromptSession(Console& console, ChoicePromptParams& prompt, const PromptOptions& options)
        : console_(console), prompt_(prompt), options_(options) {}

    // The colour set here stays in force for the later calls of show, which set none themselves.
    void showFirst() {
        console_.locate(prompt_.row, prompt_.column);
        console_.showCursor();
        console_.setCursorShape(6, 7);
        console_.setColor(prompt_.foreground, prompt_.background);
        console_.write(textOf(prompt_.choice));
    }

    Outcome handle(DosKey key) {
        if (key.isExtended()) {
            // Extended keys do not move the selection; they either leave with their scan code or
            // are ignored.
            return options_.formExits ? Outcome{key.scan} : KeepAsking;
        }
        const char ch = DosUpper(static_cast<char>(key.ch));
        // These keys are tested before the hot keys, so a hot key of "+", "-" or blank would not
        // be reached.
        switch (ch) {
        case '+':
        case ' ':
            stepTo(next());
            return KeepAsking;
        case '-':
            stepTo(previous());
            return KeepAsking;
        case keychar::Enter:
            return accept();
        case keychar::Tab:
            return options_.formExits ? Outcome{exitcode::Tab} : KeepAsking;
        case keychar::Esc:
            // Esc restores the default but does not end the prompt, and it works even when
            // stepping is off.
            show(prompt_.defaultChoice);
            return KeepAsking;
        default:
            break;
        }
        if (const int owner = hotKeyOwner(ch); owner != 0) {
            show(owner);
            if (options_.hotKeyAccepts) {
                return accept();
            }
        }
        return KeepAsking;
    }

private:
    Outcome accept() {
        console_.endLine();
        return exitcode::Enter;
    }

    void stepTo(int choice) {
        if (!options_.noStepping) {
            show(choice);
        }
    }

    // Blanks the text shown, then writes the new one, so a shorter text leaves no trace.
    void show(int choice) {
        console_.locate(prompt_.row, prompt_.column);
        // The blanks are counted from the old text, so this must precede the change of choice:
        // going from "Yes" to "No" clears three cells.
        console_.write(std::string(textOf(prompt_.choice).size(), ' '));
        prompt_.choice = choice;
        console_.locate(prompt_.row, prompt_.column);
        console_.write(textOf(prompt_.choice));
    }

    // Wraps past the last choice: of two, 1 % 2 + 1 gives 2 and 2 % 2 + 1 gives 1. choiceCount
    // must not be 0.
    int next() const { return prompt_.choice % prompt_.choiceCount + 1; }
    int previous() const { return prompt_.choice == 1 ? prompt_.choiceCount : prompt_.choice - 1; }

    // The first owner of `key` after the current choice, round to the current one; 0 for
    // none.
    int hotKeyOwner(char key) const {
        // Starting after the current choice lets repeated presses cycle through choices sharing a
        // hot key. With choice 2 of 2, offset 1 tests choice 1 and offset 2 tests choice 2 itself.
        for (int offset = 1; offset <= prompt_.choiceCount; ++offset) {
            const int candidate = (prompt_.choice - 1 + offset) % prompt_.choiceCount + 1;
            const std::string& hotKey = choiceAt(candidate).hotKey;
            if (!hotKey.empty() && DosUpper(hotKey.front()) == key) {
                return candidate;
            }
        }
        return 0;
    }

    const Choice& choiceAt(int choice) const {
        // There is no range check: choice must lie between 1 and the size of the table.
        return prompt_.choices[static_cast<std::size_t>(choice - 1)];
    }
    const std::string& textOf(int choice) const { return choiceAt(choice).text; }

    Console& console_;
    ChoicePromptParams& prompt_;
    const PromptOptions& options_;
};

} // namespace

void ChoicePrompt(Console& console, ChoicePromptParams& prompt) {
    // Set before anything else so that a show-only call, which reads no key, also returns a
    // defined code.
    prompt.exitCode = exitcode::Enter;
    const PromptOptions options = parseOptions(prompt.options);
    PromptSession session(console, prompt, options);
    session.showFirst();
    if (options.showOnly) {
        return;
    }
    Outcome ending = KeepAsking;
    while (!ending) {
        ending = session.handle(console.waitKey());
    }
    prompt.exitCode = *ending;
}

void YesNoPrompt(Console& console, PromptState& state) {
    // The table lives in the state because the prompt's span only refers to it. Default and
    // starting choice are both the last answer, so Esc returns to that answer.
    state.choiceTable = {{{"Yes", "Y"}, {"No", "N"}}};
    ChoicePromptParams prompt{.row = console.cursorRow(),
                              .column = console.cursorCol(),
                              .foreground = 11,
                              .background = 0,
                              .choiceCount = 2,
                              .choices = state.choiceTable,
                              .options = "H",
                              .defaultChoice = state.yesNoAnswer,
                              .choice = state.yesNoAnswer};
    ChoicePrompt(console, prompt);
    state.yesNoAnswer = prompt.choice;
    console.setForeground(3);
}

} // namespace tovik
