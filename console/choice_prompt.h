#pragma once

#include "console/console.h"

#include <array>
#include <span>
#include <string>

namespace tovik {

// One choice of a prompt: the text shown and its hot key (one character, or empty).
struct Choice {
    std::string text;
    std::string hotKey;
};

// Every prompt of the program offers two choices.
using ChoiceTable = std::array<Choice, 2>;

// Picks one of a few choices in place. `choice` is shown first and holds the selection on
// return; exitCode tells how the prompt ended (see console/exit_codes.h).
struct ChoicePromptParams {
    int row = 1;
    int column = 1;
    int foreground = 11;
    int background = 0;
    int choiceCount = 1;
    std::span<const Choice> choices{}; // the caller's table; the first choiceCount are used
    // Elements separated by ";", any case: H hot key accepts, E form exits, D no
    // stepping, S show only.
    std::string options{};
    int defaultChoice = 1; // what Esc brings back
    int choice = 1;
    int exitCode = 0;
};

void ChoicePrompt(Console& console, ChoicePromptParams& prompt);

// The Yes/No question of the whole program, kept for the whole run.
struct PromptState {
    ChoiceTable choiceTable;
    int yesNoAnswer = 2; // 1 Yes, 2 No
};

// Writes "Yes" or "No" at the cursor, starting from yesNoAnswer, and leaves the answer
// there. Y or N answers at once; the foreground is 3 afterwards.
void YesNoPrompt(Console& console, PromptState& state);

} // namespace tovik
