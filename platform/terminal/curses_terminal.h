#pragma once

#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal.h"

#include <memory>
#include <string>

namespace tovik {

// The real terminal, through ncursesw on /dev/tty.
class CursesTerminal final : public Terminal {
public:
    struct Opened {
        std::unique_ptr<CursesTerminal> terminal;
        std::string error; // one line for stderr when `terminal` is empty
    };

    // Takes over the terminal. Refuses one smaller than 80x25 before anything is drawn.
    static Opened open();

    CursesTerminal(const CursesTerminal&) = delete;
    CursesTerminal& operator=(const CursesTerminal&) = delete;
    ~CursesTerminal() override;

    int videoMode() const override;
    void present(const ScreenModel& screen, const CursorState& cursor) override;
    std::optional<DosKey> pollKey() override;
    DosKey waitKey() override;
    [[noreturn]] void exit(int status, const ScreenModel& screen,
                           const CursorState& cursor) override;

    struct State;

private:
    explicit CursesTerminal(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace tovik
