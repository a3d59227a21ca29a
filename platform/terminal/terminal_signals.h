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

// What the signals below asked for since the last look.
struct Wakes {
    bool resized = false;
    bool stopAsked = false; // SIGTSTP
    bool continued = false; // SIGCONT
};

// SIGWINCH, SIGTSTP and SIGCONT write a byte to `fd` (a non-blocking pipe), so that a wait
// for keys wakes up, and are noted for takeWakes(). SIGTSTP no longer stops the process
// where it is: stopHere() does, once the terminal is given back. Returns whether SIGTSTP is
// caught; one ignored at the start stays ignored.
bool wakeOnSignals(int fd);

// What the signals asked for since the last call.
Wakes takeWakes();

// Stops the process as SIGTSTP at its default action would; returns once it is continued.
void stopHere();

} // namespace tovik::terminal_signals
