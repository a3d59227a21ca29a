#pragma once

#include <cstdint>
#include <optional>

namespace tovik {

// The glyph a code page 437 byte shows on a PC text screen. NUL shows as a blank.
char32_t cp437ToUnicode(std::uint8_t byte);

// The code page 437 byte for a typed character, if the code page has it. Control
// characters (below 32) have no glyph to type and map to nothing.
std::optional<std::uint8_t> unicodeToCp437(char32_t ch);

// A plain ASCII look-alike for terminals without Unicode.
char cp437ToAscii(std::uint8_t byte);

// The VT100 line-drawing letter (as ncurses' alternate character set names it) that stands
// for a box-drawing or block byte, or 0 when there is none.
char cp437ToLineDrawing(std::uint8_t byte);

} // namespace tovik
