#pragma once

#include "platform/terminal/terminal.h"

#include <deque>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace tovik {

// Thrown by ScriptTerminal to end the session under test: the program called exit, or the
// key script ran out. Only tests catch it.
struct SessionEnded {
    static constexpr int ScriptRanOut = -1;
    int status = ScriptRanOut;
};

// The test console's host side: keys come from a script, and what the program last showed
// can be read back.
class ScriptTerminal final : public Terminal {
public:
    explicit ScriptTerminal(int videoMode = VideoModeColour) : videoMode_(videoMode) {}

    void addKeys(const std::vector<DosKey>& keys);
    // Every byte of `text` as one ordinary key.
    void addText(std::string_view text);
    std::size_t keysLeft() const { return keys_.size(); }

    int videoMode() const override { return videoMode_; }
    void present(const ScreenModel& screen, const CursorState& cursor) override;
    std::optional<DosKey> pollKey() override;
    DosKey waitKey() override;
    [[noreturn]] void exit(int status, const ScreenModel& screen,
                           const CursorState& cursor) override;

    // What the display showed at the last present or exit.
    const ScreenModel& shown() const { return shown_; }
    const CursorState& shownCursor() const { return shownCursor_; }
    int presentCount() const { return presentCount_; }

private:
    int videoMode_;
    std::deque<DosKey> keys_;
    ScreenModel shown_;
    CursorState shownCursor_;
    int presentCount_ = 0;
};

} // namespace tovik
