/*
 * Keeps a text screen, a cursor and the current colours in memory, and hands screen and cursor to
 * the terminal on a flush, before a key is read and at exit. Text of every kind ends in putChar,
 * which stores one cell in the current colours and steps the cursor, wrapping after the last
 * column and scrolling after the last row.
 */
#include "platform/terminal/text_console.h"

#include <cstdlib>
#include <string>

namespace tovik {

Console::Console(Terminal& terminal) : terminal_(terminal) {}

void Console::setColor(int foreground, int background) {
    setForeground(foreground);
    setBackground(background);
}

void Console::setForeground(int foreground) {
    foreground_ = foreground & 0x1F;
}

void Console::setBackground(int background) {
    background_ = background & 0x07;
}

std::uint8_t Console::attribute() const {
    // Bit 4 of the foreground also goes in as a flag of its own: foreground 20 is 0x14, so the
    // flag is set.
    return makeAttribute(foreground_, background_, (foreground_ & 0x10) != 0);
}

void Console::clearScreen() {
    screen_.fill(Cell{' ', attribute()});
    cursor_.row = 1;
    cursor_.col = 1;
}

void Console::locate(int row, int col) {
    // Row and column are checked separately: locate(0, 10) keeps the row and moves to column 10.
    if (row >= 1 && row <= ScreenRows) {
        cursor_.row = row;
    }
    if (col >= 1 && col <= ScreenCols) {
        cursor_.col = col;
    }
}

void Console::setCursorShape(int firstLine, int lastLine) {
    cursor_.firstLine = firstLine;
    cursor_.lastLine = lastLine;
}

void Console::write(std::string_view text) {
    const auto room = static_cast<std::size_t>(ScreenCols - cursor_.col + 1);
    // Text that does not fit in the rest of the row starts on the next one: column 78 has room for
    // 3 characters, so 4 move down whole. From column 1 long text just wraps.
    if (cursor_.col != 1 && text.size() > room) {
        endLine();
    }
    for (const char c : text) {
        putChar(static_cast<std::uint8_t>(c));
    }
}

void Console::writeLine(std::string_view text) {
    write(text);
    endLine();
}

void Console::endLine() {
    cursor_.col = 1;
    advanceRow();
}

void Console::writeNumber(long value) {
    std::string text = value < 0 ? "-" : " ";
    // Negated as unsigned, because the lowest long has no positive counterpart. The results are
    // "-5 " and " 5 ".
    const unsigned long magnitude =
        value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    text += std::to_string(magnitude);
    text += ' ';
    write(text);
}

void Console::dosPrint(std::string_view text) {
    // Unlike in write, carriage return and line feed act here, each on its own: a line feed alone
    // keeps the column.
    for (const char c : text) {
        if (c == '\r') {
            cursor_.col = 1;
        } else if (c == '\n') {
            advanceRow();
        } else {
            putChar(static_cast<std::uint8_t>(c));
        }
    }
}

std::optional<DosKey> Console::readKeyNoWait() {
    flush();
    return terminal_.pollKey();
}

DosKey Console::waitKey() {
    flush();
    return terminal_.waitKey();
}

void Console::flush() {
    terminal_.present(screen_, cursor_);
}

void Console::exit(ExitStatus status) {
    terminal_.exit(static_cast<int>(status), screen_, cursor_);
    std::abort(); // the terminal never comes back from exit
}

void Console::putChar(std::uint8_t ch) {
    screen_.setCell(cursor_.row, cursor_.col, Cell{ch, attribute()});
    if (cursor_.col < ScreenCols) {
        ++cursor_.col;
    } else {
        endLine();
    }
}

void Console::advanceRow() {
    if (cursor_.row < ScreenRows) {
        ++cursor_.row;
    } else {
        // Past the last row the whole screen moves up, as on a DOS text screen.
        screen_.scrollUp(attribute());
    }
}

} // namespace tovik
