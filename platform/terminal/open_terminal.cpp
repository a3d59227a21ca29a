/*
 * Opens the curses terminal and passes its terminal and error text on.
 */
#include "platform/terminal/open_terminal.h"

#include "platform/terminal/curses_terminal.h"

#include <utility>

namespace tovik {

OpenedTerminal OpenTerminal() {
    auto opened = CursesTerminal::open();
    return {std::move(opened.terminal), std::move(opened.error)};
}

} // namespace tovik
