#pragma once

#include "platform/terminal/terminal.h"

#include <memory>
#include <string>

namespace tovik {

// The Windows console: the 80x25 cells written as they are, with their DOS attributes, in a
// screen buffer of its own; keys read as the console's key events.
class WinConsoleTerminal final : public Terminal {
public:
    struct Opened {
        std::unique_ptr<WinConsoleTerminal> terminal;
        std::string error; // one line for stderr when `terminal` is empty
    };

    // Takes over the console, refusing where there is none.
    static Opened open();

    WinConsoleTerminal(const WinConsoleTerminal&) = delete;
    WinConsoleTerminal& operator=(const WinConsoleTerminal&) = delete;
    ~WinConsoleTerminal() override;

    int videoMode() const override;
    void present(const ScreenModel& screen, const CursorState& cursor) override;
    std::optional<DosKey> pollKey() override;
    DosKey waitKey() override;
    [[noreturn]] void exit(int status, const ScreenModel& screen,
                           const CursorState& cursor) override;

    struct State;

private:
    explicit WinConsoleTerminal(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace tovik
