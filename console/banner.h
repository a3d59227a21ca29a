#pragma once

#include "console/console.h"

namespace tovik {

// Begins a screen: cleared in 15 on 0, the title on rows 1-2, the cursor at row 4, column 1.
void TitleBanner(Console& console);

// Prints the key prompt in 10 on 0 at the cursor and waits for any key. The colour stays.
void PressAnyKey(Console& console);

// Ends the program with the screen and cursor left as they are.
[[noreturn]] void ExitProgram(Console& console, ExitStatus status);

} // namespace tovik
