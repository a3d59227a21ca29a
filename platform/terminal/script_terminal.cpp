/*
 * Plays queued keys to the program in the order they were added and keeps a copy of the last frame
 * shown. With the queue empty, a poll gives nothing, while a wait throws SessionEnded, since no
 * further key could arrive.
 */
#include "platform/terminal/script_terminal.h"

namespace tovik {

void ScriptTerminal::addKeys(const std::vector<DosKey>& keys) {
    keys_.insert(keys_.end(), keys.begin(), keys.end());
}

void ScriptTerminal::addText(std::string_view text) {
    for (const char c : text) {
        keys_.push_back(DosKey::character(static_cast<std::uint8_t>(c)));
    }
}

void ScriptTerminal::present(const ScreenModel& screen, const CursorState& cursor) {
    shown_ = screen;
    shownCursor_ = cursor;
    ++presentCount_;
}

std::optional<DosKey> ScriptTerminal::pollKey() {
    if (keys_.empty()) {
        return std::nullopt;
    }
    const DosKey key = keys_.front();
    keys_.pop_front();
    return key;
}

DosKey ScriptTerminal::waitKey() {
    if (keys_.empty()) {
        throw SessionEnded{};
    }
    const DosKey key = keys_.front();
    keys_.pop_front();
    return key;
}

void ScriptTerminal::exit(int status, const ScreenModel& screen, const CursorState& cursor) {
    // The final frame is recorded first, because the throw leaves at once.
    present(screen, cursor);
    throw SessionEnded{status};
}

} // namespace tovik
