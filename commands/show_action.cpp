/*
 * Prints the action table in fixed-width columns with a key wait between pages, and a single
 * action with four captioned lines. Both start by clearing the screen.
 */
#include "commands/show_action.h"

#include "commands/render_action_line.h"
#include "console/banner.h"

#include <array>
#include <string>
#include <string_view>

namespace tovik {
namespace {

constexpr std::size_t ColumnWidth = 16;
constexpr int LastListRow = 23;

constexpr std::array<std::string_view, 4> Captions = {
    "The line the Sender sees.",
    "The line everybody else sees.",
    "The line everybody sees. (No Receiver)",
    "The line the Receiver sees.",
};

void newPage(Console& console) {
    console.setForeground(15);
    console.clearScreen();
    console.writeLine();
}

} // namespace

void ShowNameList(Console& console, const ActionTable& table) {
    newPage(console);
    for (int i = 1; i <= table.Count; ++i) {
        const std::string& name = table.Names(i);
        // The min keeps the unsigned subtraction from wrapping: a 5-character name gets 11 blanks,
        // one of 16 or more gets none.
        console.write(name + std::string(ColumnWidth - std::min(name.size(), ColumnWidth), ' '));
        // Pages start at row 2, so rows 2 to 23 hold names and row 24 is left for the key prompt.
        if (console.cursorRow() > LastListRow) {
            PressAnyKey(console);
            newPage(console);
        }
    }
    // A full row of five has already wrapped; 7 names leave two on an open line that must be
    // ended.
    if (table.Count % 5 != 0) {
        console.endLine();
    }
}

void ShowAction(Console& console, const SchemeColors& colors, const ActionEntry& entry) {
    console.setForeground(3);
    console.clearScreen();
    console.write("ACTION: ");
    console.setForeground(15);
    console.writeLine(entry.Name);
    console.writeLine();
    for (int k = 1; k <= 4; ++k) {
        console.setForeground(3);
        console.writeLine(Captions[static_cast<std::size_t>(k - 1)]);
        RenderActionLine(console, colors, entry.Line(k));
    }
    console.setForeground(3);
    console.writeLine();
}

} // namespace tovik
