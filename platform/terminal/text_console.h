#pragma once

#include "platform/screen/screen_model.h"
#include "platform/terminal/dos_key.h"
#include "platform/terminal/terminal.h"

#include <optional>
#include <string_view>

namespace tovik {

// The text console of a DOS program: an 80x25 screen with a cursor and a current colour,
// written through the rules of DOS text output, and the keyboard. Rows and columns count
// from 1; the whole screen is the text window.
class Console {
public:
    explicit Console(Terminal& terminal);

    ScreenModel& screen() { return screen_; }
    const ScreenModel& screen() const { return screen_; }
    int videoMode() const { return terminal_.videoMode(); }

    // Colour: foreground 0-15, 16-31 the same colour blinking; background 0-7.
    void setColor(int foreground, int background);
    void setForeground(int foreground);
    void setBackground(int background);
    int foreground() const { return foreground_; }
    int background() const { return background_; }
    std::uint8_t attribute() const;

    // Fills the screen with blanks in the current colour; the cursor goes to row 1, column 1.
    void clearScreen();

    void locate(int row, int col);
    int cursorRow() const { return cursor_.row; }
    int cursorCol() const { return cursor_.col; }
    void showCursor() { cursor_.visible = true; }
    void hideCursor() { cursor_.visible = false; }
    bool cursorVisible() const { return cursor_.visible; }
    void setCursorShape(int firstLine, int lastLine);
    const CursorState& cursor() const { return cursor_; }

    // Writes `text` as one item at the cursor in the current colour. An item that does not
    // fit in the rest of the row, while the cursor is not at column 1, starts on the next
    // row. Every byte is shown as its glyph; none is a control code.
    void write(std::string_view text);
    // Writes an item, then ends the line.
    void writeLine(std::string_view text = {});
    // Moves to column 1 of the next row, scrolling at the bottom.
    void endLine();
    // A number as DOS prints it: a blank in place of a plus sign, one blank behind.
    void writeNumber(long value);
    // Teletype output as DOS's print-string service gives it: CR and LF move the cursor.
    void dosPrint(std::string_view text);

    // Reads the keyboard without waiting.
    std::optional<DosKey> readKeyNoWait();
    // Shows the screen and waits for a key; the CPU stays idle meanwhile.
    DosKey waitKey();
    // Makes the display show the screen model now.
    void flush();

    // Ends the program; the last screen stays visible.
    [[noreturn]] void exit(ExitStatus status);

private:
    void putChar(std::uint8_t ch);
    void advanceRow();

    Terminal& terminal_;
    ScreenModel screen_;
    CursorState cursor_;
    int foreground_ = 7;
    int background_ = 0;
};

} // namespace tovik
