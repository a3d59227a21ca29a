/*
 * Opens the Windows console terminal and passes its terminal and error text on.
 */
#include "platform/terminal/open_terminal.h"
#include "platform/terminal/win_console_terminal.h"

#include <utility>

namespace tovik {

OpenedTerminal OpenTerminal() {
    auto opened = WinConsoleTerminal::open();
    return {std::move(opened.terminal), std::move(opened.error)};
}

} // namespace tovik
