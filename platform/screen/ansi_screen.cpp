#include "platform/screen/ansi_screen.h"

#include "platform/screen/cp437.h"

namespace tovik {
namespace {

bool isBlank(Cell cell) {
    return (cell.ch == ' ' || cell.ch == 0 || cell.ch == 255) && attrBackground(cell.attr) == 0;
}

// How a monochrome adapter shows an attribute.
std::string monochromeAttribute(std::uint8_t attr) {
    std::string sgr = "\x1b[0";
    if ((attr & 0x77) == 0x70) {
        sgr += ";7";
    } else if ((attr & 0x07) == 0x01) {
        sgr += ";4";
    }
    if ((attr & 0x08) != 0) {
        sgr += ";1";
    }
    if (attrBlink(attr)) {
        sgr += ";5";
    }
    return sgr + "m";
}

} // namespace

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

std::string AnsiAttribute(std::uint8_t attr, ColourDepth depth) {
    if (depth == ColourDepth::None) {
        return monochromeAttribute(attr);
    }
    const int fg = attrForeground(attr);
    const int bg = attrBackground(attr);
    std::string sgr = "\x1b[0";
    if (depth == ColourDepth::Sixteen) {
        const int ansi = DosToAnsiColour(fg);
        sgr += ";" + std::to_string(ansi < 8 ? 30 + ansi : 90 + ansi - 8);
    } else {
        sgr += ";" + std::to_string(30 + DosToAnsiColour(fg & 7));
        if ((fg & 8) != 0) {
            sgr += ";1";
        }
    }
    sgr += ";" + std::to_string(40 + DosToAnsiColour(bg));
    if (attrBlink(attr)) {
        sgr += ";5";
    }
    return sgr + "m";
}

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
        int currentAttr = -1;
        for (int col = 1; col <= last; ++col) {
            const Cell cell = screen.cell(row, col);
            if (cell.attr != currentAttr) {
                out += codes.select(cell.attr);
                currentAttr = cell.attr;
            }
            if (depth == ColourDepth::None && (cell.attr & 0x77) == 0) {
                out.push_back(' '); // invisible on a monochrome adapter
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
                const int fg = attrForeground(cell.attr);
                out += "\x1b[0;";
                out += (fg & 8) != 0 ? "1;" : "";
                out += attrBlink(cell.attr) ? "5;" : "";
                out += "3" + std::to_string(DosToAnsiColour(fg & 7)) + ";4" +
                       std::to_string(DosToAnsiColour(attrBackground(cell.attr))) + "m";
            }
            out += cell.ch == 0 ? ' ' : static_cast<char>(cell.ch);
        }
        if (last < ScreenCols) {
            out += "\r\n";
        }
    }
    return out + "\x1b[0m";
}

} // namespace tovik
