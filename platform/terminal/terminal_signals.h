#pragma once

#include <string_view>
#include <termios.h>

namespace tovik::terminal_signals {

// Arms the signal handlers that give the terminal on `fd` back before the process ends:
// its settings `saved`, and `reset` (the escape sequences that undo the program's modes)
// written first. Signals the process was started with ignored stay ignored.
void armRestore(int fd, const termios& saved, std::string_view reset);

// The terminal is given back normally: the handlers have nothing more to restore.
void disarmRestore();

// The terminal is gone (hung up, closed at the other end): ends the process as a SIGHUP at
// its default action would, through the same restoring, also where SIGHUP is ignored or
// blocked.
[[noreturn]] void endAsHungUp();

// SIGWINCH writes a byte to `fd` (a non-blocking pipe), so that a wait for keys wakes up.
void wakeOnResize(int fd);

} // namespace tovik::terminal_signals
