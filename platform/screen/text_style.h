#pragma once

#include <cstdint>

namespace tovik {

enum class ColourDepth { None, Eight, Sixteen };

// How a display shows a DOS cell attribute, whatever codes it takes to select it.
struct TextStyle {
    int fg = -1; // an ANSI colour number, or -1 on a display without colours
    int bg = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool underline = false;
    friend constexpr bool operator==(const TextStyle&, const TextStyle&) = default;
};

// DOS colour numbers swap the red and blue bits of ANSI's.
constexpr int DosToAnsiColour(int dos) {
    return (dos & 0x0A) | ((dos & 0x01) << 2) | ((dos & 0x04) >> 2);
}

// The one place a DOS attribute becomes a display's look: sixteen colours as they are,
// eight with bold for a bright foreground, none as a monochrome adapter shows them.
TextStyle StyleOf(std::uint8_t attr, ColourDepth depth);

// A monochrome adapter shows nothing of a cell in black on black.
constexpr bool Invisible(std::uint8_t attr, ColourDepth depth) {
    return depth == ColourDepth::None && (attr & 0x77) == 0;
}

} // namespace tovik
