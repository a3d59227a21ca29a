/*
 * Turns cells of the screen model into terminal text. TerminalRows walks the rows, drops each
 * row's blank tail and sends an attribute code only where the attribute changes; AnsiRows runs it
 * with SGR codes built by way of StyleOf and Sgr. AnsiArt has a loop of its own, since it keeps
 * the raw bytes and carries the colour from row to row.
 */
#include "platform/screen/ansi_screen.h"

#include "platform/screen/cp437.h"

namespace tovik {
namespace {

// 255 is the code page's no-break space, so it shows no ink either. Foreground and blink are not
// looked at, because neither shows on an empty cell.
bool isBlank(Cell cell) {
    return (cell.ch == ' ' || cell.ch == 0 || cell.ch == 255) && attrBackground(cell.attr) == 0;
}

} // namespace

// Writes three bytes at most, so `ch` must be below 0x10000; the code page 437 glyphs all are.
// U+2502 becomes E2 94 82.
void AppendUtf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out.push_back(static_cast<char>(ch));
    } else if (ch < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
        out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
        out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    }
}

// The leading 0 resets the terminal first, so the result does not depend on the style before it. A
// negative colour adds no code and leaves the terminal's own.
std::string Sgr(const TextStyle& style) {
    std::string sgr = "\x1b[0";
    if (style.fg >= 0) {
        // Colour 4 gives 34, colour 12 gives 94.
        sgr += ";" + std::to_string(style.fg < 8 ? 30 + style.fg : 90 + style.fg - 8);
    }
    if (style.reverse) {
        sgr += ";7";
    }
    if (style.underline) {
        sgr += ";4";
    }
    if (style.bold) {
        sgr += ";1";
    }
    if (style.bg >= 0) {
        sgr += ";" + std::to_string(40 + style.bg);
    }
    if (style.blink) {
        sgr += ";5";
    }
    return sgr + "m";
}

std::string AnsiAttribute(std::uint8_t attr, ColourDepth depth) {
    return Sgr(StyleOf(attr, depth));
}

// Searches from the bottom up; an empty screen gives 0, which as `lastRow` makes TerminalRows
// return no text.
int LastUsedRow(const ScreenModel& screen) {
    for (int row = ScreenRows; row >= 1; --row) {
        for (int col = 1; col <= ScreenCols; ++col) {
            if (!isBlank(screen.cell(row, col))) {
                return row;
            }
        }
    }
    return 0;
}

std::string AnsiRows(const ScreenModel& screen, int firstRow, int lastRow, GlyphSet glyphs,
                     ColourDepth depth) {
    const AttributeCodes sgr{[depth](std::uint8_t attr) { return AnsiAttribute(attr, depth); },
                             "\x1b[0m"};
    return TerminalRows(screen, firstRow, lastRow, glyphs, depth, sgr);
}

std::string TerminalRows(const ScreenModel& screen, int firstRow, int lastRow, GlyphSet glyphs,
                         ColourDepth depth, const AttributeCodes& codes) {
    std::string out;
    for (int row = firstRow; row <= lastRow; ++row) {
        int last = ScreenCols;
        while (last >= 1 && isBlank(screen.cell(row, last))) {
            --last;
        }
        // -1 equals no attribute byte, so a row with any cells starts with a select; the reset
        // that ended the row before makes this necessary.
        int currentAttr = -1;
        for (int col = 1; col <= last; ++col) {
            const Cell cell = screen.cell(row, col);
            if (cell.attr != currentAttr) {
                out += codes.select(cell.attr);
                currentAttr = cell.attr;
            }
            // A space holds the cell's place, so the columns after it stay aligned.
            if (Invisible(cell.attr, depth)) {
                out.push_back(' ');
            } else if (glyphs == GlyphSet::Unicode) {
                AppendUtf8(out, cp437ToUnicode(cell.ch));
            } else {
                out.push_back(cp437ToAscii(cell.ch));
            }
        }
        out += codes.reset;
        if (row < lastRow) {
            out += "\r\n";
        }
    }
    return out;
}

std::string AnsiArt(const ScreenModel& screen) {
    std::string out = "\x1b[0m";
    // Kept across rows, unlike in TerminalRows: nothing resets the colours between rows here, so
    // the last selection still holds.
    int current = -1;
    for (int row = 1; row <= ScreenRows; ++row) {
        int last = ScreenCols;
        // The last row keeps one cell, so that a picture is always 25 rows high.
        while (last > (row == ScreenRows ? 1 : 0) && screen.cell(row, last).ch == ' ' &&
               attrBackground(screen.cell(row, last).attr) == 0) {
            --last;
        }
        for (int col = 1; col <= last; ++col) {
            const auto cell = screen.cell(row, col);
            if (static_cast<int>(cell.attr) != current) {
                current = cell.attr;
                out += AnsiAttribute(cell.attr, ColourDepth::Eight);
            }
            // The other bytes go out unchanged, but NUL is written as the blank it shows as.
            out += cell.ch == 0 ? ' ' : static_cast<char>(cell.ch);
        }
        if (last < ScreenCols) {
            out += "\r\n";
        }
    }
    return out + "\x1b[0m";
}

} // namespace tovik
