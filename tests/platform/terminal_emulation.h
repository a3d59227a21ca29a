#pragma once

// A small ECMA-48 terminal of 80x25, enough to show what the frame writer's bytes do on
// the entries the program is tried on: cursor moves, insert and delete, insert mode, erase,
// save and restore, colours. A code it does not know is an error, not ignored.

#include "platform/screen/screen_model.h"
#include "platform/screen/text_style.h"

#include <array>
#include <string>
#include <string_view>

namespace tovik::test {

struct EmulatedCell {
    char32_t glyph = U' ';
    TextStyle style;
};

class TerminalEmulation {
public:
    TerminalEmulation();

    // Takes the bytes; false with `error()` set at the first code it cannot follow.
    bool feed(std::string_view bytes);
    const std::string& error() const { return error_; }

    const EmulatedCell& at(int row, int col) const {
        return cells_[static_cast<std::size_t>((row - 1) * ScreenCols + (col - 1))];
    }
    int row() const { return y_ + 1; }
    int col() const { return x_ + 1; }
    bool insertMode() const { return insert_; }

private:
    EmulatedCell& cell(int y, int x) {
        return cells_[static_cast<std::size_t>(y * ScreenCols + x)];
    }
    bool csi(std::string_view params, char final);
    void sgr(std::string_view params);
    void put(char32_t glyph);

    std::array<EmulatedCell, ScreenRows * ScreenCols> cells_{};
    int y_ = 0;
    int x_ = 0;
    bool pendingWrap_ = false;
    bool insert_ = false;
    TextStyle style_;
    int savedY_ = 0;
    int savedX_ = 0;
    TextStyle savedStyle_;
    std::string error_;
};

} // namespace tovik::test
