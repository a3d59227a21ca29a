/*
 * Plays terminal output into a grid of cells, so that tests can see what the bytes would show.
 * feed splits the bytes into controls, escape sequences and UTF-8 characters; csi carries out the
 * bracket sequences and passes colours to sgr, and put places each glyph in the current style. All
 * of them share a cursor counted from 0 and a pending wrap flag. The first error ends the feeding
 * for good, as nothing clears error_.
 */
#include "terminal_emulation.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace tovik::test {
namespace {

// The result has at least one entry, so callers may read the first without a check. An empty
// string gives a single 0, and "5;" gives 5 and 0.
std::vector<int> numbers(std::string_view params) {
    std::vector<int> out;
    std::size_t from = 0;
    // The test is <= so that an empty field after the last semicolon still counts; from passes the
    // size only after the final field.
    while (from <= params.size()) {
        const std::size_t end = std::min(params.find(';', from), params.size());
        int value = 0;
        // On an empty or unreadable field from_chars leaves value alone, so it stays 0.
        std::from_chars(params.data() + from, params.data() + end, value);
        out.push_back(value);
        from = end + 1;
    }
    return out;
}

// A normal terminal: light grey on black.
TextStyle normalStyle() {
    return TextStyle{.fg = 7, .bg = 0};
}

} // namespace

// The cells are filled explicitly so that an untouched screen has the same style as one written
// after a colour reset.
TerminalEmulation::TerminalEmulation() : style_(normalStyle()), savedStyle_(normalStyle()) {
    cells_.fill(EmulatedCell{U' ', normalStyle()});
}

void TerminalEmulation::put(char32_t glyph) {
    // The wrap put off at the margin happens now, before the glyph is placed. On the last row the
    // cursor goes back to column 0 of that same row, as this screen does not scroll.
    if (pendingWrap_) {
        pendingWrap_ = false;
        x_ = 0;
        y_ = std::min(y_ + 1, ScreenRows - 1);
    }
    if (insert_) {
        // Going from the right end moves each cell before it is overwritten; the last cell of the
        // row drops off.
        for (int x = ScreenCols - 1; x > x_; --x) {
            cell(y_, x) = cell(y_, x - 1);
        }
    }
    cell(y_, x_) = EmulatedCell{glyph, style_};
    if (x_ + 1 < ScreenCols) {
        ++x_;
    } else {
        pendingWrap_ = true; // xenl: the cursor waits at the margin
    }
}

// Codes apply in order, so "0;1;37;44" resets, then sets bold, foreground 7 and background 4. An
// empty list reads as 0 and resets.
void TerminalEmulation::sgr(std::string_view params) {
    for (const int n : numbers(params)) {
        if (n == 0) {
            style_ = normalStyle();
        } else if (n == 1) {
            style_.bold = true;
        } else if (n == 4) {
            style_.underline = true;
        } else if (n == 5) {
            style_.blink = true;
        } else if (n == 7) {
            style_.reverse = true;
        } else if (n >= 30 && n <= 37) {
            style_.fg = n - 30;
        } else if (n >= 90 && n <= 97) {
            // The bright colours follow the eight normal ones: 94 gives 94 - 90 + 8 = 12.
            style_.fg = n - 90 + 8;
        } else if (n >= 40 && n <= 47) {
            style_.bg = n - 40;
        } else if (n >= 100 && n <= 107) {
            style_.bg = n - 100 + 8;
        } else {
            error_ = "SGR " + std::to_string(n);
        }
    }
}

bool TerminalEmulation::csi(std::string_view params, char final) {
    const bool privateMode = !params.empty() && params.front() == '?';
    const auto n = numbers(privateMode ? params.substr(1) : params);
    // A missing or zero count means 1, as in a plain CSI A.
    const int count = std::max(n[0], 1);
    const auto clampY = [](int y) { return std::clamp(y, 0, ScreenRows - 1); };
    const auto clampX = [](int x) { return std::clamp(x, 0, ScreenCols - 1); };
    // A colour change at the margin must not cancel the pending wrap, or the next glyph would
    // overwrite the last column.
    if (final != 'm') {
        pendingWrap_ = false;
    }
    switch (final) {
    case 'A':
        y_ = clampY(y_ - count);
        break;
    case 'B':
        y_ = clampY(y_ + count);
        break;
    case 'C':
        x_ = clampX(x_ + count);
        break;
    case 'D':
        x_ = clampX(x_ - count);
        break;
    case 'G':
        x_ = clampX(count - 1);
        break;
    case 'd':
        y_ = clampY(count - 1);
        break;
    case 'H':
        y_ = clampY(count - 1);
        // The column may be left out: "5;10" goes to y 4 and x 9, while no parameters go to the
        // top left corner.
        x_ = clampX((n.size() > 1 ? std::max(n[1], 1) : 1) - 1);
        break;
    case '@':
        // Runs from the right so that each source cell is read before it is replaced. With the
        // cursor at 10 and a count of 2, cell 12 takes cell 10, and cells 10 and 11 become blanks
        // in the current style.
        for (int x = ScreenCols - 1; x >= x_; --x) {
            cell(y_, x) = x - count >= x_ ? cell(y_, x - count) : EmulatedCell{U' ', style_};
        }
        break;
    case 'P':
        // The mirror of the insertion: sources lie to the right, so this loop goes left to right,
        // and blanks come in at the row's end.
        for (int x = x_; x < ScreenCols; ++x) {
            cell(y_, x) = x + count < ScreenCols ? cell(y_, x + count) : EmulatedCell{U' ', style_};
        }
        break;
    case 'K':
        for (int x = x_; x < ScreenCols; ++x) {
            cell(y_, x) = EmulatedCell{U' ', style_};
        }
        break;
    case 'm':
        sgr(params);
        break;
    case 'h':
    case 'l':
        // Plain mode 4 is insert mode, which put obeys. The other modes let through here change
        // nothing in the picture, and the rest are errors.
        if (!privateMode && n[0] == 4) {
            insert_ = final == 'h';
        } else if (privateMode ? n[0] != 25 && n[0] != 12 && n[0] != 1 : n[0] != 34) {
            error_ = "mode " + std::string(params);
        }
        break;
    case 'q':
        break; // the cursor's shape
    case 'c':
        if (!privateMode) {
            error_ = "CSI c";
        }
        break; // the Linux console's cursor shape
    default:
        error_ = "CSI " + std::string(params) + final;
        break;
    }
    return error_.empty();
}

bool TerminalEmulation::feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size() && error_.empty(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // An Esc that is the last byte fails this test and ends up as an unknown control below, so
        // a sequence must arrive whole in one call.
        if (b == 0x1b && i + 1 < bytes.size()) {
            const char next = bytes[++i];
            if (next == '[') {
                std::size_t end = i + 1;
                // Parameters run up to the first byte from 40 to 7E hex, which is the final byte
                // that names the function.
                while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e)) {
                    ++end;
                }
                if (end == bytes.size()) {
                    error_ = "a sequence cut short";
                    break;
                }
                std::string_view params = bytes.substr(i + 1, end - i - 1);
                if (!params.empty() && params.back() == ' ') {
                    params.remove_suffix(1); // DECSCUSR's intermediate
                }
                csi(params, bytes[end]);
                // The loop's own step then moves past the final byte.
                i = end;
            } else if (next == '7') {
                savedY_ = y_;
                savedX_ = x_;
                savedStyle_ = style_;
            } else if (next == '8') {
                y_ = savedY_;
                x_ = savedX_;
                style_ = savedStyle_;
                // The flag is not among the saved values, so a restored cursor never has a wrap
                // waiting.
                pendingWrap_ = false;
            } else if (next == 'M') {
                y_ = std::max(y_ - 1, 0);
            } else if (next == 'D') {
                y_ = std::min(y_ + 1, ScreenRows - 1);
            } else if (next == '(' && i + 1 < bytes.size()) {
                ++i; // the character set: the frames here are drawn in Unicode
            } else {
                error_ = std::string("ESC ") + next;
            }
            continue;
        }
        switch (b) {
        case '\r':
            x_ = 0;
            pendingWrap_ = false;
            continue;
        case '\n':
            // A line feed keeps the column; going to column 0 takes a carriage return.
            y_ = std::min(y_ + 1, ScreenRows - 1);
            pendingWrap_ = false;
            continue;
        case '\b':
            x_ = std::max(x_ - 1, 0);
            pendingWrap_ = false;
            continue;
        case 0x0e:
        case 0x0f:
            continue; // shift out and in
        default:
            break;
        }
        if (b < 0x20) {
            error_ = "control " + std::to_string(b);
            break;
        }
        char32_t glyph = b;
        int more = b >= 0xf0 ? 3 : b >= 0xe0 ? 2 : b >= 0xc0 ? 1 : 0;
        // The mask keeps the lead byte's value bits: 1F, 0F or 07 hex for one, two or three more
        // bytes. E2 96 91 starts as 2, becomes 96 and ends as 2591 hex, a shade block.
        glyph = more == 0 ? b : b & (0x3f >> more);
        for (; more > 0 && i + 1 < bytes.size(); --more) {
            glyph = (glyph << 6) | (static_cast<unsigned char>(bytes[++i]) & 0x3f);
        }
        put(glyph);
    }
    return error_.empty();
}

} // namespace tovik::test
