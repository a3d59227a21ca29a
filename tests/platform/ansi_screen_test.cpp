/*
 * Checks how DOS screen cells become text with ANSI escape sequences, from one colour up to a
 * whole screen. The colour order and attribute strings settled in the first tests reappear inside
 * the rows and the full-screen art expected later.
 */
#include "platform/screen/ansi_screen.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

TEST(AnsiScreen, DosColoursSwapRedAndBlue) {
    // Bits 0 and 2 trade places, the other two stay: 6 (0110) becomes 3 (0011), 9 (1001) becomes
    // 12 (1100).
    const std::pair<int, int> colours[] = {{0, 0}, {1, 4}, {2, 2},  {3, 6},   {4, 1},
                                           {6, 3}, {7, 7}, {9, 12}, {11, 14}, {14, 11}};
    for (const auto& [dos, ansi] : colours) {
        EXPECT_EQ(DosToAnsiColour(dos), ansi) << dos;
    }
}

TEST(AnsiScreen, AttributesBySixteenEightAndNoColours) {
    // 0x1E is 14 on 1, in ANSI order 11 on 4. Sixteen colours give 90 + 3; eight give 30 + 3 and
    // bold for the bright bit.
    EXPECT_EQ(AnsiAttribute(0x1E, ColourDepth::Sixteen), "\x1b[0;93;44m");
    EXPECT_EQ(AnsiAttribute(0x1E, ColourDepth::Eight), "\x1b[0;33;1;44m");
    EXPECT_EQ(AnsiAttribute(0x8C, ColourDepth::Sixteen), "\x1b[0;91;40;5m");
    EXPECT_EQ(AnsiAttribute(0x70, ColourDepth::None), "\x1b[0;7m");
    EXPECT_EQ(AnsiAttribute(0x01, ColourDepth::None), "\x1b[0;4m");
    EXPECT_EQ(AnsiAttribute(0x0F, ColourDepth::None), "\x1b[0;1m");
}

TEST(AnsiScreen, RowsAreGlyphsWithTrailingBlanksLeftOut) {
    ScreenModel screen;
    screen.setCell(1, 1, Cell{0xDA, 0x07});
    screen.setCell(1, 2, Cell{0x1B, 0x07}); // an escape byte is drawn as its arrow
    screen.setCell(2, 1, Cell{'x', 0x07});
    EXPECT_EQ(AnsiRows(screen, 1, 2, GlyphSet::Unicode, ColourDepth::Sixteen),
              "\x1b[0;37;40m┌←\x1b[0m\r\n\x1b[0;37;40mx\x1b[0m");
    EXPECT_EQ(AnsiRows(screen, 1, 1, GlyphSet::Ascii, ColourDepth::Sixteen),
              "\x1b[0;37;40m+<\x1b[0m");
    EXPECT_EQ(LastUsedRow(screen), 2);
}

TEST(AnsiScreen, ColouredBlanksCount) {
    ScreenModel screen;
    // The blue background makes this blank visible, so its row is in use.
    screen.setCell(7, 3, Cell{' ', 0x10});
    EXPECT_EQ(LastUsedRow(screen), 7);
}

TEST(AnsiScreen, AnsiArtKeepsCodePageBytesAndWrapsFullRowsByItself) {
    ScreenModel screen;
    screen.fill(Cell{' ', 0x07});
    screen.setCell(1, 1, Cell{0xDA, 0x1E}); // a box corner, yellow on blue
    screen.setCell(1, 2, Cell{'A', 0x8C});  // blinking bright red
    for (int col = 1; col <= ScreenCols; ++col) {
        screen.setCell(2, col, Cell{'x', 0x07});
    }
    // An attribute is sent only when it changes, so one code serves the whole row of x. No line
    // break follows that row: the terminal has wrapped already, and a break would add an empty
    // line.
    std::string expected = "\x1b[0m\x1b[0;33;1;44m\xDA\x1b[0;31;1;40;5mA\r\n\x1b[0;37;40m" +
                           std::string(ScreenCols, 'x');
    for (int row = 3; row < ScreenRows; ++row) {
        expected += "\r\n";
    }
    expected += " \r\n\x1b[0m"; // the last row keeps one cell
    EXPECT_EQ(AnsiArt(screen), expected);
}

} // namespace
} // namespace tovik
