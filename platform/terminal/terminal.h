#pragma once

#include "platform/screen/screen_model.h"
#include "platform/terminal/dos_key.h"

#include <optional>

namespace tovik {

inline constexpr int VideoModeColour = 3;
inline constexpr int VideoModeMonochrome = 7;

// How the program ends, as the process exit status.
enum class ExitStatus { Success = 0, Failure = 1 };

struct CursorState {
    int row = 1;
    int col = 1;
    bool visible = true;
    int firstLine = 6; // scan lines of the cursor shape: 6-7 a low bar, 0-7 a block
    int lastLine = 7;
};

// The host side of the console: shows the screen model and delivers keys.
class Terminal {
public:
    virtual ~Terminal() = default;

    // 3 on a colour display, 7 on a monochrome one.
    virtual int videoMode() const = 0;

    // Makes the display show `screen` and `cursor`; only what changed needs sending.
    virtual void present(const ScreenModel& screen, const CursorState& cursor) = 0;

    // A key if one is waiting, without blocking.
    virtual std::optional<DosKey> pollKey() = 0;

    // Blocks, leaving the CPU idle, until a key arrives.
    virtual DosKey waitKey() = 0;

    // Ends the session with the screen left as it is. Does not return.
    [[noreturn]] virtual void exit(int status, const ScreenModel& screen,
                                   const CursorState& cursor) = 0;
};

} // namespace tovik
