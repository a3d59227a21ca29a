#pragma once

#include "platform/screen/screen_model.h"
#include "platform/screen/text_style.h"

#include <functional>
#include <string>

namespace tovik {

enum class GlyphSet { Unicode, Ascii };

// Rows `firstRow` to `lastRow` of the screen as terminal text with SGR colours, each row
// ended by CR LF but the last; trailing black blanks are left out and the colours are
// reset at the end. Every byte is drawn as its glyph.
std::string AnsiRows(const ScreenModel& screen, int firstRow, int lastRow, GlyphSet glyphs,
                     ColourDepth depth);

// How a terminal selects a cell attribute, and how it returns to its own colours.
struct AttributeCodes {
    std::function<std::string(std::uint8_t)> select;
    std::string reset;
};

// As AnsiRows, in the given terminal's own codes.
std::string TerminalRows(const ScreenModel& screen, int firstRow, int lastRow, GlyphSet glyphs,
                         ColourDepth depth, const AttributeCodes& codes);

// The SGR sequence that selects a style from the normal state on.
std::string Sgr(const TextStyle& style);

// The SGR sequence that selects a cell attribute.
std::string AnsiAttribute(std::uint8_t attr, ColourDepth depth);

// The last row that shows anything: a glyph other than a blank, or a coloured background.
int LastUsedRow(const ScreenModel& screen);

void AppendUtf8(std::string& out, char32_t ch);

// The whole screen as an ANSI art file: code page 437 bytes as they are, SGR colours (bold
// for a bright foreground, blink for blink), rows ended by CR LF unless they fill all 80
// columns, where the drawing program wraps by itself.
std::string AnsiArt(const ScreenModel& screen);

} // namespace tovik
