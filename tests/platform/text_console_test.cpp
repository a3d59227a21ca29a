/*
 * Drives a Console through the TestConsole helper and checks the cells, the attributes and the
 * cursor it leaves behind. Most tests place the cursor, write and compare, with rows and columns
 * counted from 1 on a screen of 25 by 80. They fix the rules that callers depend on: when an item
 * moves to the next row, when the screen scrolls, and which calls obey control characters.
 */
#include "platform/terminal/text_console.h"
#include "support/test_console.h"

#include <gtest/gtest.h>
#include <string>

namespace tovik {
namespace {

using test::TestConsole;

TEST(Console, WritesAtTheCursorInTheCurrentColour) {
    TestConsole t;
    Console& c = t.console();
    // The background goes into the high half of the attribute: 1 * 16 + 14 is 1E hex.
    c.setColor(14, 1);
    c.locate(3, 5);
    c.write("abc");
    EXPECT_EQ(t.text(3, 5, 3), "abc");
    EXPECT_EQ(t.attr(3, 5), 0x1E);
    EXPECT_EQ(c.cursorRow(), 3);
    EXPECT_EQ(c.cursorCol(), 8);
}

TEST(Console, BlinkingForegroundSetsTheBlinkBit) {
    TestConsole t;
    // 28 is 16 + 12: the 12 is the colour, and the 16 turns into the top bit, giving 8C hex.
    t.console().setColor(28, 0);
    t.console().write("x");
    EXPECT_EQ(t.attr(1, 1), 0x8C);
}

struct WrapCase {
    const char* what;
    int startCol;
    std::size_t length;
    int firstRow; // where the item's first character lands
    int firstCol;
    int endRow; // the cursor afterwards
    int endCol;
};

void PrintTo(const WrapCase& c, std::ostream* os) {
    *os << c.what;
}

class ItemWrap : public ::testing::TestWithParam<WrapCase> {};

// An item that is longer than the rest of the row moves down whole, unless it already starts in
// column 1. From column 71 ten cells are free, so ten characters fit; from 72 only nine are. The
// 90 characters from column 40 fill row 6 and put ten on row 7, so the cursor ends in column 11.
TEST_P(ItemWrap, ItemThatDoesNotFitStartsOnTheNextRow) {
    const WrapCase& w = GetParam();
    TestConsole t;
    t.console().locate(5, w.startCol);
    t.console().write(std::string(w.length, 'x'));
    EXPECT_EQ(t.screen().cell(w.firstRow, w.firstCol).ch, 'x') << w.what;
    EXPECT_EQ(t.console().cursorRow(), w.endRow) << w.what;
    EXPECT_EQ(t.console().cursorCol(), w.endCol) << w.what;
}

INSTANTIATE_TEST_SUITE_P(Console, ItemWrap,
                         ::testing::Values(
                             // fits exactly into the rest of the row: the cursor wraps
                             WrapCase{"exact fit", 71, 10, 5, 71, 6, 1},
                             WrapCase{"one too long moves", 72, 10, 6, 1, 6, 11},
                             WrapCase{"at column 1 it breaks at 80", 1, 100, 5, 1, 6, 21},
                             WrapCase{"longer than a row from mid-row", 40, 90, 6, 1, 7, 11}),
                         test::CaseName<WrapCase>);

// Six cells are free from column 75, too few for nine characters; none of the item may be left in
// them.
TEST(Console, ItemMovedToTheNextRowLeavesTheRowEndAlone) {
    TestConsole t;
    t.console().locate(5, 75);
    t.console().write("123456789");
    EXPECT_EQ(t.text(5, 75, 6), "      ");
    EXPECT_EQ(t.text(6, 1, 9), "123456789");
}

TEST(Console, OutputBelowTheLastRowScrollsTheScreen) {
    TestConsole t;
    Console& c = t.console();
    c.locate(1, 1);
    c.write("top");
    c.locate(2, 1);
    c.write("second");
    c.locate(25, 1);
    c.write("bottom");
    // Ending the line on row 25 moves everything up by one, so the top row is lost while the
    // cursor stays on row 25.
    c.endLine();
    EXPECT_EQ(t.row(1), "second");
    EXPECT_EQ(t.row(24), "bottom");
    EXPECT_EQ(t.row(25), "");
    EXPECT_EQ(c.cursorRow(), 25);
    EXPECT_EQ(c.cursorCol(), 1);
}

TEST(Console, WritingPastTheLastCellScrolls) {
    TestConsole t;
    t.console().locate(25, 78);
    t.console().write("abcd"); // does not fit: starts on a new row at the bottom
    EXPECT_EQ(t.row(25), "abcd");
    EXPECT_EQ(t.console().cursorRow(), 25);
}

// The sign takes the place of the leading blank, so 3 and -7 are both three cells wide.
TEST(Console, NumbersHaveALeadingAndATrailingBlank) {
    const std::pair<long, std::string> cases[] = {
        {3, " 3 "}, {0, " 0 "}, {-7, "-7 "}, {2000, " 2000 "}};
    for (const auto& [value, expected] : cases) {
        // A fresh console for each value puts every number at row 1, column 1.
        TestConsole t;
        t.console().writeNumber(value);
        EXPECT_EQ(t.text(1, 1, static_cast<int>(expected.size())), expected);
        EXPECT_EQ(t.console().cursorCol(), static_cast<int>(expected.size()) + 1);
    }
}

TEST(Console, ClearScreenUsesTheCurrentColourAndHomesTheCursor) {
    TestConsole t;
    Console& c = t.console();
    c.locate(10, 10);
    c.write("junk");
    c.setColor(15, 1);
    c.clearScreen();
    EXPECT_EQ(t.row(10), "");
    // The last cell of the screen was never written to, so its colour shows that clearing reaches
    // the whole screen and not just used cells.
    EXPECT_EQ(t.attr(25, 80), 0x1F);
    EXPECT_EQ(c.cursorRow(), 1);
    EXPECT_EQ(c.cursorCol(), 1);
}

// The seven bytes take one cell each, so the carriage return is seen in column 5 and the cursor
// ends in column 8.
TEST(Console, ControlBytesAreGlyphsNotCommands) {
    TestConsole t;
    t.console().write(std::string("\x1b[2J\r\n\x07", 7));
    EXPECT_EQ(t.screen().cell(1, 1).ch, 0x1B);
    EXPECT_EQ(t.screen().cell(1, 5).ch, '\r');
    EXPECT_EQ(t.console().cursorCol(), 8);
}

// Unlike write, dosPrint obeys these two: the cursor goes to column 1 of the next row.
TEST(Console, DosPrintMovesOnCarriageReturnAndLineFeed) {
    TestConsole t;
    t.console().locate(4, 10);
    t.console().dosPrint("Hi\r\n");
    EXPECT_EQ(t.text(4, 10, 2), "Hi");
    EXPECT_EQ(t.console().cursorRow(), 5);
    EXPECT_EQ(t.console().cursorCol(), 1);
}

TEST(Console, WaitingForAKeyShowsTheScreenFirst) {
    TestConsole t;
    // The key is queued beforehand so that waitKey has one to return. The last check reads what
    // the terminal shows and not the console's own screen, as only the former proves that the text
    // was sent.
    t.type("k");
    t.console().write("shown");
    EXPECT_EQ(t.console().waitKey(), DosKey::character('k'));
    EXPECT_EQ(t.terminal().shown().rowText(1).substr(0, 5), "shown");
}

} // namespace
} // namespace tovik
