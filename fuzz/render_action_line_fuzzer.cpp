// An action line as callers will see it: any bytes, any scheme, anywhere on the screen.
#include "commands/render_action_line.h"
#include "commands/renegade_reading.h"
#include "fuzz_support.h"
#include "platform/terminal/script_terminal.h"
#include "platform/terminal/text_console.h"
#include "state/scheme_colors.h"

namespace {

using tovik::fuzz::Require;

} // namespace

// The first bytes go to the scheme colours, then one each to row and column; what remains is the
// line, so a seed's layout depends on this order of reads.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tovik::fuzz::Bytes in(data, size);
    tovik::SchemeColors colors;
    for (int number = 1; number <= tovik::SchemeColors::Count; ++number) {
        colors.Set(number, in.byte());
    }
    // The remainder plus one keeps the position on the screen, counted from 1.
    const int row = in.byte() % tovik::ScreenRows + 1;
    const int col = in.byte() % tovik::ScreenCols + 1;
    const std::string line = in.rest();
    // Taken from what is there already, so that the seeds keep their meaning.
    const int rows = static_cast<int>((line.size() + static_cast<std::size_t>(col)) %
                                      static_cast<std::size_t>(tovik::ScreenRows + 1));

    tovik::ScriptTerminal terminal;
    tovik::Console console(terminal);
    console.locate(row, col);
    tovik::RenderActionLine(console, colors, line);
    Require(console.cursorCol() == 1, "ends the last row written");

    // Within rows: nothing outside them changes, above all nothing scrolls.
    tovik::ScriptTerminal boundedTerminal;
    tovik::Console bounded(boundedTerminal);
    // Each row gets a letter of its own, 'B' in row 1 up to 'Z' in row 25, so that a scroll by
    // even one row shows as a difference.
    for (int r = 1; r <= tovik::ScreenRows; ++r) {
        bounded.locate(r, 1);
        bounded.write(std::string(tovik::ScreenCols - 1, static_cast<char>('A' + r)));
    }
    // A copy, since the console's own screen changes with the next call.
    const tovik::ScreenModel before = bounded.screen();
    bounded.locate(row, col);
    // rows may be 0 or reach below the screen; even with 0 the result must be at least 1.
    const int needed = tovik::RenderActionLineInRows(bounded, colors, line, rows);
    Require(needed >= 1, "a line takes a row at least");
    for (int r = 1; r <= tovik::ScreenRows; ++r) {
        // With row 24 and rows 5 this skips 24 and 25; with rows 0 it skips none.
        if (r >= row && r < row + rows) {
            continue;
        }
        for (int c = 1; c <= tovik::ScreenCols; ++c) {
            Require(bounded.screen().cell(r, c) == before.cell(r, c), "rows outside untouched");
        }
    }

    // In the teleconference model, 1 alone can run :EXEC, 2 and 3 cut the text once more, and 4
    // does neither.
    for (int k = 1; k <= 4; ++k) {
        for (const tovik::ReadingNote& note : tovik::RenegadeReadingNotes(line, k)) {
            Require(!note.text.empty() && note.text.size() < tovik::ScreenCols,
                    "a note fits a row");
        }
    }
    return 0;
}
