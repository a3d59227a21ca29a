/*
 * Checks the capture parser and the queries of Screen on small hand-written captures, without a
 * terminal or the program. Most tests feed a string to Screen::fromCapture with a size just large
 * enough for the case and then look at single cells or whole lines. The colour conversion from DOS
 * numbers is checked by itself at the end. No state is shared, so the tests can run in any order.
 */
#include "e2e/screen.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace tovik::e2e {
namespace {

Cell styled(std::string glyph, int fg, int bg = ansi::Default) {
    Cell cell;
    cell.glyph = std::move(glyph);
    cell.fg = fg;
    cell.bg = bg;
    return cell;
}

TEST(ScreenCapture, SgrSequencesSetTheCellsTheyPrecede) {
    // Builds the expected cell for attributes that styled() does not take; an empty change means
    // that the sequence must leave no trace.
    const auto with = [](auto change) {
        Cell cell = styled("x", ansi::Default);
        change(cell);
        return cell;
    };
    const struct {
        const char* capture;
        Cell expected;
    } cases[] = {
        {"\x1b[96mx", styled("x", ansi::BrightCyan)},
        {"\x1b[36mx", styled("x", ansi::Cyan)},
        {"\x1b[44mx", styled("x", ansi::Default, ansi::Blue)},
        {"\x1b[93;44mx", styled("x", ansi::BrightYellow, ansi::Blue)},
        {"\x1b[101mx", styled("x", ansi::Default, ansi::BrightRed)},
        {"\x1b[38;5;200mx", styled("x", 200)},
        {"\x1b[38:5:33mx", styled("x", 33)},
        {"\x1b[48;5;17;31mx", styled("x", ansi::Red, 17)},
        {"\x1b[38;2;1;2;3mx", styled("x", ansi::rgb(1, 2, 3))},
        {"\x1b[38:2::1:2:3mx", styled("x", ansi::rgb(1, 2, 3))},
        {"\x1b[58;5;3;32mx", styled("x", ansi::Green)}, // underline colour is no foreground
        {"\x1b[31m\x1b[39mx", styled("x", ansi::Default)},
        {"\x1b[93;44;1;5;7m\x1b[0mx", styled("x", ansi::Default)},
        {"\x1b[93;44;1m\x1b[mx", styled("x", ansi::Default)},
        {"\x1b[1mx", with([](Cell& c) { c.bold = true; })},
        {"\x1b[1;2m\x1b[22mx", with([](Cell&) {})},
        {"\x1b[5mx", with([](Cell& c) { c.blink = true; })},
        {"\x1b[7mx", with([](Cell& c) { c.reverse = true; })},
        {"\x1b[7m\x1b[27mx", with([](Cell&) {})},
        {"\x1b[4mx", with([](Cell& c) { c.underline = true; })},
        {"\x1b[4:0mx", with([](Cell&) {})},
        {"\x1b[3;2mx", with([](Cell& c) { c.italic = c.dim = true; })},
        {"\x1b]8;;http://example.com\x1b\\x", with([](Cell&) {})},
        {"\x1b[2Kx", with([](Cell&) {})},
    };
    for (const auto& [capture, expected] : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(capture)));
        // The x must land in column 1, so a sequence whose length is measured wrongly shows up as
        // stray characters there. The second cell must stay blank, because a pen colours only what
        // is written.
        const Screen screen = Screen::fromCapture(capture, 1, 3);
        EXPECT_EQ(screen.at(1, 1), expected);
        EXPECT_EQ(screen.at(1, 2), Cell{});
    }
}

// The blank before B is a written character and takes the pen's colours. The last newline moves to
// row 3, but nothing is written there, so that row keeps default cells.
TEST(ScreenCapture, ColoursCarryOverToTheNextLine) {
    const Screen screen = Screen::fromCapture("\x1b[97m\x1b[44mA\n B\n", 3, 2);
    EXPECT_EQ(screen.at(2, 1), styled(" ", ansi::BrightWhite, ansi::Blue));
    EXPECT_EQ(screen.at(2, 2), styled("B", ansi::BrightWhite, ansi::Blue));
    EXPECT_EQ(screen.at(3, 1), Cell{}); // never written
}

// Box characters take three bytes and é two, so counting bytes instead of characters would shift
// the columns. "é│" starts at byte 3 of its row but in column 2.
TEST(ScreenCapture, EachCharacterFillsOneCell) {
    const Screen screen = Screen::fromCapture("┌─┐\n│é│\n", 2, 5);
    EXPECT_EQ(screen.text(1, 1, 4), "┌─┐ ");
    EXPECT_EQ(screen.at(2, 2).glyph, "é");
    EXPECT_EQ(screen.line(2), "│é│");
    EXPECT_EQ(screen.find("─┐"), (Position{1, 2}));
    EXPECT_EQ(screen.find("é│"), (Position{2, 2}));
}

// The four columns cut "ef" from the first line without spilling it into the second, and the third
// line falls below the two rows.
TEST(ScreenCapture, TextBeyondTheScreenIsDropped) {
    const Screen screen = Screen::fromCapture("abcdef\nghi\njkl\n", 2, 4);
    EXPECT_EQ(screen.lines(), (std::vector<std::string>{"abcd", "ghi"}));
    EXPECT_FALSE(screen.contains("jkl"));
}

// "b a" begins at the b in column 4 and runs across the blank, which shows that blanks between
// words are part of the searched text.
TEST(ScreenCapture, FindReportsTheFirstPlace) {
    const Screen screen = Screen::fromCapture("  ab ab\n\nab\n", 3, 8);
    EXPECT_EQ(screen.find("ab"), (Position{1, 3}));
    EXPECT_EQ(screen.find("b a"), (Position{1, 4}));
    EXPECT_EQ(screen.find("abc"), std::nullopt);
    EXPECT_TRUE(screen.contains("ab ab"));
}

// The macro expects exactly one non-fatal failure containing the text and absorbs it, so the test
// itself passes. Row 26 is one past the end, column 0 one before the start.
TEST(ScreenCapture, ReadingOutsideTheScreenIsATestError) {
    const Screen screen(25, 80);
    EXPECT_NONFATAL_FAILURE(screen.at(26, 1), "outside the 80x25 screen");
    EXPECT_NONFATAL_FAILURE(screen.at(1, 0), "outside the 80x25 screen");
}

// The blanks after "two" are gone because dump() prints rows through line(); the cursor is still
// shown at column 4, beyond the printed text.
TEST(ScreenCapture, DumpNumbersTheRowsAndShowsTheCursor) {
    const Screen screen = Screen::fromCapture("one\ntwo  \n", 2, 10, Cursor{2, 4, false});
    EXPECT_EQ(screen.dump(), " 1|one\n 2|two\ncursor at row 2 col 4 (hidden)\n");
}

// Bits 0 and 2 trade places while green and the brightness bit stay: DOS 1 becomes 4, and DOS 14
// (8 + 4 + 2) becomes 8 + 2 + 1 = 11, bright yellow.
TEST(AnsiColour, FromDosSwapsBlueAndRed) {
    const struct {
        int dos;
        int expected;
    } cases[] = {
        {0, ansi::Black},         {1, ansi::Blue},
        {2, ansi::Green},         {3, ansi::Cyan},
        {4, ansi::Red},           {5, ansi::Magenta},
        {6, ansi::Yellow},        {7, ansi::White},
        {8, ansi::BrightBlack},   {9, ansi::BrightBlue},
        {10, ansi::BrightGreen},  {11, ansi::BrightCyan},
        {12, ansi::BrightRed},    {13, ansi::BrightMagenta},
        {14, ansi::BrightYellow}, {15, ansi::BrightWhite},
    };
    for (const auto& [dos, expected] : cases) {
        EXPECT_EQ(ansi::fromDos(dos), expected) << "DOS colour " << dos;
    }
}

} // namespace
} // namespace tovik::e2e
