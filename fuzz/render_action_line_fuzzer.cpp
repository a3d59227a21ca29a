// An action line as callers will see it: any bytes, any scheme, anywhere on the screen.
#include "commands/render_action_line.h"
#include "commands/scheme_colors.h"
#include "fuzz_support.h"
#include "platform/script_terminal.h"
#include "platform/text_console.h"

namespace {

using tovik::fuzz::Require;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tovik::fuzz::Bytes in(data, size);
    tovik::SchemeColors colors;
    for (int number = 1; number <= tovik::SchemeColors::Count; ++number) {
        colors.Set(number, in.byte());
    }
    const int row = in.byte() % tovik::ScreenRows + 1;
    const int col = in.byte() % tovik::ScreenCols + 1;
    const std::string line = in.rest();

    tovik::ScriptTerminal terminal;
    tovik::Console console(terminal);
    console.locate(row, col);
    tovik::RenderActionLine(console, colors, line);
    Require(console.cursorCol() == 1, "ends the last row written");
    return 0;
}
