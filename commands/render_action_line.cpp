#include "commands/render_action_line.h"

#include "commands/renegade_reading.h"
#include "platform/dos/dos_name.h"

#include <array>
#include <cstddef>
#include <exception>

namespace tovik {
namespace {

constexpr std::string_view CodeStarts = "^|%";

// A placeholder stays as typed when it and the character after its letter make one of
// Renegade's own codes (%SN, %RN, %H1, ...): those are not ours to replace.
struct Placeholder {
    char letter; // upper case
    std::string_view word;
};

constexpr std::array<Placeholder, 4> Placeholders{{
    {'S', "Sender"},
    {'R', "Receiver"},
    {'G', "his"},
    {'H', "him"},
}};

constexpr bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr int digitValue(char c) {
    return c - '0';
}

// The character at `i`, or NUL past the end: NUL is neither a digit nor part of a code, so
// the end of the line completes no code.
constexpr char charAt(std::string_view text, std::size_t i) {
    return i < text.size() ? text[i] : '\0';
}

// Plain text flows across rows: fill the rest of this row, go on at column 1 of the next.
void writeRun(Console& console, std::string_view run) {
    const auto room = static_cast<std::size_t>(ScreenCols + 1 - console.cursorCol());
    if (run.size() > room) {
        console.write(run.substr(0, room));
        run.remove_prefix(room);
    }
    console.write(run);
}

// The handlers get the rest of the line from the code character on and give how many
// characters they consumed.

std::size_t schemeColorCode(Console& console, const SchemeColors& colors, std::string_view rest) {
    const char next = charAt(rest, 1);
    if (!isDigit(next)) {
        console.write(rest.substr(0, 1));
        return 1;
    }
    SetAttribute(console, colors(digitValue(next) + 1));
    return 2;
}

std::size_t pipeColorCode(Console& console, std::string_view rest) {
    const char tens = charAt(rest, 1);
    const char ones = charAt(rest, 2);
    const int number =
        isDigit(tens) && isDigit(ones) ? digitValue(tens) * 10 + digitValue(ones) : -1;
    if (number >= 0 && number <= 15) {
        console.setForeground(number);
        return 3;
    }
    if (number >= 16 && number <= 24) {
        console.setBackground((number - 16) % 8);
        return 3;
    }
    console.write(rest.substr(0, 1));
    return 1;
}

std::size_t placeholderCode(Console& console, std::string_view rest) {
    if (const auto word = PlaceholderWord(rest)) {
        console.write(*word);
        return 2;
    }
    console.write(rest.substr(0, 1));
    return 1;
}

std::size_t code(Console& console, const SchemeColors& colors, std::string_view rest) {
    switch (rest.front()) {
    case '^':
        return schemeColorCode(console, colors, rest);
    case '|':
        return pipeColorCode(console, rest);
    default:
        return placeholderCode(console, rest);
    }
}

// A screen that is never shown: the preview is written there first to learn its height.
class OffScreen final : public Terminal {
public:
    int videoMode() const override { return VideoModeColour; }
    void present(const ScreenModel&, const CursorState&) override {}
    std::optional<DosKey> pollKey() override { return std::nullopt; }
    DosKey waitKey() override { return DosKey::character(keychar::Enter); }
    [[noreturn]] void exit(int, const ScreenModel&, const CursorState&) override {
        std::terminate(); // never asked: nothing on it reads keys or ends the program
    }
};

} // namespace

std::optional<std::string_view> PlaceholderWord(std::string_view rest) {
    const char letter = DosUpper(charAt(rest, 1));
    for (const Placeholder& placeholder : Placeholders) {
        if (placeholder.letter == letter && !IsRenegadeCode(letter, charAt(rest, 2))) {
            return placeholder.word;
        }
    }
    return std::nullopt;
}

void RenderActionLine(Console& console, const SchemeColors& colors, std::string_view line) {
    SetAttribute(console, colors(1));
    std::string_view rest = line;
    for (auto at = rest.find_first_of(CodeStarts); at != std::string_view::npos;
         at = rest.find_first_of(CodeStarts)) {
        writeRun(console, rest.substr(0, at));
        rest.remove_prefix(at);
        rest.remove_prefix(code(console, colors, rest));
    }
    writeRun(console, rest);
    console.endLine();
}

} // namespace tovik

namespace tovik {

int RenderActionLineInRows(Console& console, const SchemeColors& colors, std::string_view line,
                           int rows) {
    const int top = console.cursorRow();
    const int room = std::min(rows, ScreenRows + 1 - top);
    OffScreen offScreen;
    Console scratch(offScreen);
    // What the rows hold now stays where the line leaves it, as on the screen itself.
    for (int row = 1; row <= std::min(room, ScreenRows); ++row) {
        for (int col = 1; col <= ScreenCols; ++col) {
            scratch.screen().setCell(row, col, console.screen().cell(top + row - 1, col));
        }
    }
    scratch.locate(1, console.cursorCol());
    RenderActionLine(scratch, colors, line);
    // The cursor ends on the row after the last one written; a line that filled the whole
    // scratch screen scrolled it, and counts as taller than any room.
    const int needed = scratch.cursorRow() == ScreenRows ? ScreenRows : scratch.cursorRow() - 1;
    const int shown = std::min(needed, room);
    for (int row = 1; row <= shown; ++row) {
        for (int col = 1; col <= ScreenCols; ++col) {
            console.screen().setCell(top + row - 1, col, scratch.screen().cell(row, col));
        }
    }
    console.setColor(scratch.foreground(), scratch.background());
    console.locate(std::min(top + shown, ScreenRows), 1);
    return needed;
}

} // namespace tovik
