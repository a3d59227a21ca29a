/*
 * Turns a terminal capture with escape sequences into a grid of cells that tests can query and
 * print. fromCapture walks the bytes once: escapeLength measures each sequence, applySgr changes a
 * running pen, and each character is stored with the pen of that moment. The queries build on one
 * another, from at() through text() and line() to lines() and dump(), so the bounds check in at()
 * covers them all. Rows and columns are turned into vector indexes only at the cell access itself.
 */
#include "e2e/screen.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>
#include <sstream>

namespace tovik::e2e {
namespace {

constexpr char Esc = '\x1b';

// One SGR parameter with its colon-separated sub-parameters; missing numbers read as 0.
using Param = std::vector<int>;

// Starts with one parameter of 0, so the empty text of "ESC[m" reads as a reset. "38:2::1:2:3"
// becomes the single parameter {38, 2, 0, 1, 2, 3}, while "93;44" becomes two. Other characters
// are ignored.
std::vector<Param> splitParams(std::string_view text) {
    std::vector<Param> params(1, Param(1, 0));
    for (const char c : text) {
        if (c == ';') {
            params.emplace_back(1, 0);
        } else if (c == ':') {
            params.back().push_back(0);
        } else if (c >= '0' && c <= '9') {
            params.back().back() = params.back().back() * 10 + (c - '0');
        }
    }
    return params;
}

// The colour of a 38 or 48 parameter, in the "38;5;n" or the "38:5:n" form. Consumes
// the parameters it reads.
int extendedColour(const std::vector<Param>& params, std::size_t& index) {
    const Param& head = params[index];
    // In the colon form everything sits in this one parameter, so index stays where it is.
    if (head.size() > 1) {
        if (head[1] == 5 && head.size() > 2) {
            return head[2];
        }
        if (head[1] == 2 && head.size() > 4) {
            // Counting from the end handles both lengths: {38, 2, 1, 2, 3} has its red at 5 - 3 =
            // 2, and {38, 2, 0, 1, 2, 3} at 6 - 3 = 3.
            const std::size_t first = head.size() - 3; // an optional colour-space id may precede
            return ansi::rgb(head[first], head[first + 1], head[first + 2]);
        }
        return ansi::Default;
    }
    // Leaves index on the last parameter read, so the caller's ++i moves on to the next code: in
    // "48;5;17;31" it stops at 17 and 31 is then taken as red. Parameters missing at the end read
    // as 0.
    auto next = [&params, &index]() { return ++index < params.size() ? params[index][0] : 0; };
    const int kind = next();
    if (kind == 5) {
        return next();
    }
    if (kind == 2) {
        // Red and green are read in statements of their own because C++ does not fix the order in
        // which function arguments are evaluated, and each call to next() advances.
        const int r = next();
        const int g = next();
        return ansi::rgb(r, g, next());
    }
    return ansi::Default;
}

// Changes only the attributes that the sequence names and leaves the rest of the pen as it was.
// Codes are applied from left to right, so a 0 in the middle clears what came before it but not
// what follows. Unknown codes are skipped.
void applySgr(std::string_view text, Cell& pen) {
    const std::vector<Param> params = splitParams(text);
    for (std::size_t i = 0; i < params.size(); ++i) {
        const int code = params[i][0];
        if (code == 0) {
            pen = Cell{};
        } else if (code == 1) {
            pen.bold = true;
        } else if (code == 2) {
            pen.dim = true;
        } else if (code == 3) {
            pen.italic = true;
        } else if (code == 4) {
            // "4:0" switches the underline off, "4" and "4:3" switch it on; the style itself is
            // not kept.
            pen.underline = params[i].size() < 2 || params[i][1] != 0;
        } else if (code == 5 || code == 6) {
            pen.blink = true;
        } else if (code == 7) {
            pen.reverse = true;
        } else if (code == 21) {
            pen.underline = true;
        } else if (code == 22) {
            pen.bold = false;
            pen.dim = false;
        } else if (code == 23) {
            pen.italic = false;
        } else if (code == 24) {
            pen.underline = false;
        } else if (code == 25) {
            pen.blink = false;
        } else if (code == 27) {
            pen.reverse = false;
        } else if (code >= 30 && code <= 37) {
            pen.fg = code - 30;
        } else if (code == 38) {
            pen.fg = extendedColour(params, i);
        } else if (code == 39) {
            pen.fg = ansi::Default;
        } else if (code >= 40 && code <= 47) {
            pen.bg = code - 40;
        } else if (code == 48) {
            pen.bg = extendedColour(params, i);
        } else if (code == 49) {
            pen.bg = ansi::Default;
        } else if (code == 58) {
            // Left unread, the 5 and the 3 in "58;5;3" would be taken for blink and italic.
            extendedColour(params, i); // underline colour: read past it
        } else if (code >= 90 && code <= 97) {
            // Bright colours follow the eight normal ones: 93 gives 93 - 90 + 8 = 11, bright
            // yellow.
            pen.fg = code - 90 + 8;
        } else if (code >= 100 && code <= 107) {
            pen.bg = code - 100 + 8;
        }
    }
}

// Continuation bytes and bytes that cannot start a character count as 1, so the result is never 0
// and the parser always moves forward.
std::size_t utf8Length(unsigned char lead) {
    if (lead >= 0xf0 && lead < 0xf8) {
        return 4;
    }
    if (lead >= 0xe0) {
        return lead < 0xf0 ? 3 : 1;
    }
    return lead >= 0xc0 ? 2 : 1;
}

// The length of the escape sequence at the start of text (which begins with ESC).
// Sets sgr to its parameters when it is an SGR sequence.
std::size_t escapeLength(std::string_view text, std::optional<std::string_view>& sgr) {
    sgr.reset();
    if (text.size() < 2) {
        return text.size();
    }
    if (text[1] == '[') {
        std::size_t end = 2;
        // Parameters and intermediates lie below 0x40; the first byte from 0x40 to 0x7e ends the
        // sequence and tells its kind. Only 'm' is SGR, so "ESC[2K" is measured but sets nothing.
        while (end < text.size() && (text[end] < 0x40 || text[end] > 0x7e)) {
            ++end;
        }
        if (end < text.size() && text[end] == 'm') {
            sgr = text.substr(2, end - 2);
        }
        // A sequence cut off by the end of the text has end == size, and the minimum keeps the
        // length from running past it.
        return std::min(end + 1, text.size());
    }
    if (text[1] == ']') { // OSC, such as a hyperlink: ends with BEL or ESC backslash
        for (std::size_t end = 2; end < text.size(); ++end) {
            if (text[end] == '\a') {
                return end + 1;
            }
            if (text[end] == Esc && end + 1 < text.size() && text[end + 1] == '\\') {
                return end + 2;
            }
        }
        return text.size();
    }
    return 2;
}

// at() returns a reference, so its fallback needs a cell that outlives the call.
const Cell& blankCell() {
    static const Cell blank;
    return blank;
}

} // namespace

// GoogleTest finds PrintTo by argument-dependent lookup and uses it in failure messages; it has to
// stay in the namespace of Cell.
void PrintTo(const Cell& cell, std::ostream* out) {
    *out << '\'' << cell.glyph << "' fg=" << cell.fg << " bg=" << cell.bg;
    const std::pair<bool, const char*> flags[] = {
        {cell.bold, " bold"},           {cell.dim, " dim"},     {cell.italic, " italic"},
        {cell.underline, " underline"}, {cell.blink, " blink"}, {cell.reverse, " reverse"}};
    for (const auto& [set, name] : flags) {
        if (set) {
            *out << name;
        }
    }
}

void PrintTo(const Position& position, std::ostream* out) {
    *out << "row " << position.row << " col " << position.col;
}

Screen::Screen(int rows, int cols)
    : rows_(rows), cols_(cols), cells_(static_cast<std::size_t>(rows * cols)) {}

// The pen lives outside the loop and is not reset at a newline, which is what carries colours to
// the next line. Cells that the capture never reaches keep the default blank, and anything below
// the last row is not read.
Screen Screen::fromCapture(std::string_view capture, int rows, int cols, Cursor cursor) {
    Screen screen(rows, cols);
    screen.cursor_ = cursor;
    Cell pen;
    int row = 1;
    int col = 1;
    std::size_t i = 0;
    while (i < capture.size() && row <= rows) {
        const char c = capture[i];
        if (c == '\n') {
            ++row;
            col = 1;
            ++i;
            continue;
        }
        if (c == Esc) {
            std::optional<std::string_view> sgr;
            const std::size_t length = escapeLength(capture.substr(i), sgr);
            if (sgr) {
                applySgr(*sgr, pen);
            }
            i += length;
            continue;
        }
        // The minimum keeps a character cut off at the end of the capture from reaching past it.
        const std::size_t length =
            std::min(utf8Length(static_cast<unsigned char>(c)), capture.size() - i);
        // Characters beyond the right edge are dropped, but they are still read in full, as are
        // the sequences between them, so the pen is right for the next line.
        if (col <= cols) {
            Cell& cell = screen.cellAt(row, col);
            // The whole pen is copied first, which also overwrites the glyph, so the glyph has to
            // be set after it.
            cell = pen;
            cell.glyph = std::string(capture.substr(i, length));
        }
        ++col;
        i += length;
    }
    return screen;
}

// Does no bounds check; the caller keeps row and col within the screen. With 80 columns, row 2
// column 1 is index (2 - 1) * 80 + 1 - 1 = 80.
Cell& Screen::cellAt(int row, int col) {
    return cells_[static_cast<std::size_t>((row - 1) * cols_ + col - 1)];
}

const Cell& Screen::at(int row, int col) const {
    if (row < 1 || row > rows_ || col < 1 || col > cols_) {
        ADD_FAILURE() << "cell row " << row << " col " << col << " is outside the " << cols_ << "x"
                      << rows_ << " screen";
        return blankCell();
    }
    return cells_[static_cast<std::size_t>((row - 1) * cols_ + col - 1)];
}

std::string Screen::text(int row, int col, int length) const {
    std::string out;
    for (int c = col; c < col + length; ++c) {
        out += at(row, c).glyph;
    }
    return out;
}

std::string Screen::line(int row) const {
    std::string out = text(row, 1, cols_);
    // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // string is erased.
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

std::vector<std::string> Screen::lines() const {
    std::vector<std::string> out;
    for (int row = 1; row <= rows_; ++row) {
        out.push_back(line(row));
    }
    return out;
}

// Searches row by row, so a text that wraps onto the next row is not found. Byte offsets are
// turned back into columns through starts: in "┌─┐" the cells start at bytes 0, 3 and 6, so "─┐"
// found at byte 3 is the second cell, column 2.
std::optional<Position> Screen::find(std::string_view wanted) const {
    for (int row = 1; row <= rows_; ++row) {
        std::string joined;
        std::vector<std::size_t> starts; // byte offset of each cell in joined
        for (int col = 1; col <= cols_; ++col) {
            starts.push_back(joined.size());
            joined += at(row, col).glyph;
        }
        // A match must begin where a cell begins, not inside a glyph's bytes.
        for (auto found = joined.find(wanted); found != std::string::npos;
             found = joined.find(wanted, found + 1)) {
            const auto start = std::lower_bound(starts.begin(), starts.end(), found);
            if (start != starts.end() && *start == found) {
                return Position{row, static_cast<int>(start - starts.begin()) + 1};
            }
        }
    }
    return std::nullopt;
}

std::string Screen::dump() const {
    std::ostringstream out;
    for (int row = 1; row <= rows_; ++row) {
        out << (row < 10 ? " " : "") << row << "|" << line(row) << "\n";
    }
    out << "cursor at row " << cursor_.row << " col " << cursor_.col
        << (cursor_.visible ? "" : " (hidden)") << "\n";
    return out.str();
}

void PrintTo(const Screen& screen, std::ostream* out) {
    *out << "\n" << screen.dump();
}

} // namespace tovik::e2e
