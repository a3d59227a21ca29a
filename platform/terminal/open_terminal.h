#pragma once

#include "platform/terminal/terminal.h"

#include <memory>
#include <string>

namespace tovik {

struct OpenedTerminal {
    std::unique_ptr<Terminal> terminal;
    std::string error; // one line for stderr when `terminal` is empty
};

// The terminal the program runs in, by the backend this host has: ncurses on /dev/tty, or
// the Windows console.
// Refuses one smaller than 80x25 before anything is drawn.
OpenedTerminal OpenTerminal();

} // namespace tovik
