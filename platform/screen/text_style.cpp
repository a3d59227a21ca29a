/*
 * Splits a DOS attribute into the colours and emphasis that a display of the given depth can show.
 */
#include "platform/screen/text_style.h"

#include "platform/screen/screen_model.h"

namespace tovik {

TextStyle StyleOf(std::uint8_t attr, ColourDepth depth) {
    TextStyle s;
    s.blink = attrBlink(attr);
    if (depth == ColourDepth::None) {
        // Bits 0x08 and 0x80 are masked out, so 0x78 is reverse and bold.
        s.reverse = (attr & 0x77) == 0x70;
        s.underline = !s.reverse && (attr & 0x07) == 0x01;
        s.bold = (attr & 0x08) != 0;
        return s;
    }
    const int fg = attrForeground(attr);
    if (depth == ColourDepth::Sixteen) {
        s.fg = DosToAnsiColour(fg);
    } else {
        // Bright red 12 becomes ANSI 1 with bold.
        s.fg = DosToAnsiColour(fg & 7);
        s.bold = (fg & 8) != 0;
    }
    s.bg = DosToAnsiColour(attrBackground(attr));
    return s;
}

} // namespace tovik
