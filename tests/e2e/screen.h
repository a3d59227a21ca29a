#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A snapshot of a terminal pane: text, colours and cursor, as tmux reports them.
// Rows and columns count from 1, as the program itself counts them.
namespace tovik::e2e {

// Colour numbers as a terminal reports them: 0-7 normal, 8-15 bright, 16-255 the
// 256-colour palette, Default for the terminal's own colour, rgb() for direct colour.
namespace ansi {
inline constexpr int Default = -1;
inline constexpr int Black = 0;
inline constexpr int Red = 1;
inline constexpr int Green = 2;
inline constexpr int Yellow = 3;
inline constexpr int Blue = 4;
inline constexpr int Magenta = 5;
inline constexpr int Cyan = 6;
inline constexpr int White = 7;
inline constexpr int BrightBlack = 8;
inline constexpr int BrightRed = 9;
inline constexpr int BrightGreen = 10;
inline constexpr int BrightYellow = 11;
inline constexpr int BrightBlue = 12;
inline constexpr int BrightMagenta = 13;
inline constexpr int BrightCyan = 14;
inline constexpr int BrightWhite = 15;

constexpr int rgb(int r, int g, int b) {
    return 0x1000000 | (r << 16) | (g << 8) | b;
}

// The terminal colour of a DOS colour (0-15): DOS counts blue as 1 and red as 4.
constexpr int fromDos(int dos) {
    return (dos & 8) | ((dos & 1) << 2) | (dos & 2) | ((dos & 4) >> 2);
}
} // namespace ansi

struct Cell {
    std::string glyph = " "; // one character, UTF-8
    int fg = ansi::Default;
    int bg = ansi::Default;
    bool bold = false;
    bool dim = false;
    bool italic = false;
    bool underline = false;
    bool blink = false;
    bool reverse = false;

    friend bool operator==(const Cell&, const Cell&) = default;
};
void PrintTo(const Cell& cell, std::ostream* out);

struct Position {
    int row = 1;
    int col = 1;
    friend bool operator==(const Position&, const Position&) = default;
};
void PrintTo(const Position& position, std::ostream* out);

struct Cursor {
    int row = 1;
    int col = 1;
    bool visible = true;
    friend bool operator==(const Cursor&, const Cursor&) = default;
};

class Screen {
public:
    Screen() : Screen(25, 80) {}
    Screen(int rows, int cols);

    // Parses `capture-pane -p -e -N` output. Colours carry over from one line to the
    // next, as tmux writes them. Each character fills one cell; the program draws no
    // double-width characters.
    static Screen fromCapture(std::string_view capture, int rows, int cols, Cursor cursor = {});

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    const Cursor& cursor() const { return cursor_; }

    // A cell outside the screen is a test error: it is reported and reads as blank.
    const Cell& at(int row, int col) const;
    // The text of a row without trailing blanks.
    std::string line(int row) const;
    std::vector<std::string> lines() const;
    // `length` cells from (row, col), blanks kept.
    std::string text(int row, int col, int length) const;
    // The first place where text appears within one row.
    std::optional<Position> find(std::string_view text) const;
    bool contains(std::string_view text) const { return find(text).has_value(); }
    // The rows numbered, the cursor below: for failure messages.
    std::string dump() const;

    friend bool operator==(const Screen&, const Screen&) = default;

private:
    Cell& cellAt(int row, int col);

    int rows_;
    int cols_;
    Cursor cursor_;
    std::vector<Cell> cells_;
};
void PrintTo(const Screen& screen, std::ostream* out);

} // namespace tovik::e2e
