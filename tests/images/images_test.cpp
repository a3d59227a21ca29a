/*
 * Draws the title and menu pictures on a test console and checks the cells they leave. Both layout
 * tests first fill the screen with a marker cell, then call ShowCrunched, then compare stretches
 * of rows with the expected text and colours. The marker shows where drawing stopped: cells right
 * of a picture, and the rows just above and below the menu, must still hold it. Rows and columns
 * count from 1.
 */
#include "console/crunched_screen.h"
#include "console/program_version.h"
#include "support/test_console.h"

#include <gtest/gtest.h>
#include <string>

namespace tovik {
namespace {

using test::TestConsole;

// Yellow (14) on red (4). The spans expect background 0 or 1, so a cell left undrawn fails there
// even if its character and foreground happen to match, as the yellow dot in "Exp. " would.
constexpr Cell Untouched{'.', 0x4E};

// A stretch of one row that must hold `text` (or blanks) in one attribute.
struct Span {
    int row;
    int firstCol;
    std::string text; // empty: `length` blanks
    int length;
    int fg;
    int bg;
    bool checkFg = true; // blanks: only the background shows
};

void expectSpans(const TestConsole& t, const std::vector<Span>& spans) {
    for (const Span& s : spans) {
        const int length = s.text.empty() ? s.length : static_cast<int>(s.text.size());
        for (int i = 0; i < length; ++i) {
            const int col = s.firstCol + i;
            const Cell cell = t.screen().cell(s.row, col);
            // The cast keeps box characters comparable: where char is signed, 0xDA is -38 as a
            // char but 218 as the byte in the cell.
            const std::uint8_t ch = s.text.empty() ? ' ' : static_cast<std::uint8_t>(s.text[i]);
            EXPECT_EQ(cell.ch, ch) << "row " << s.row << " col " << col;
            if (s.checkFg) {
                EXPECT_EQ(attrForeground(cell.attr), s.fg) << "row " << s.row << " col " << col;
            }
            EXPECT_EQ(attrBackground(cell.attr), s.bg) << "row " << s.row << " col " << col;
            EXPECT_FALSE(attrBlink(cell.attr)) << "row " << s.row << " col " << col;
        }
    }
}

void expectUntouched(const TestConsole& t, int row, int firstCol, int lastCol) {
    for (int col = firstCol; col <= lastCol; ++col) {
        EXPECT_EQ(t.screen().cell(row, col), Untouched) << "row " << row << " col " << col;
    }
}

int headerWord(StoredImage image, int at) {
    // Low byte first: 80 is stored as 0x50 0x00.
    return image[at] | (image[at + 1] << 8);
}

TEST(Images, HeadersDescribeThePictures) {
    EXPECT_EQ(headerWord(TitleImage(), 0), 80);
    EXPECT_EQ(headerWord(TitleImage(), 2), 2);
    // The third word counts the bytes after the header, so the two together give the stored size.
    EXPECT_EQ(headerWord(TitleImage(), 4) + ImageHeaderBytes,
              static_cast<int>(TitleImage().size()));
    EXPECT_EQ(headerWord(MenuImage(), 0), 80);
    EXPECT_EQ(headerWord(MenuImage(), 2), 6);
    EXPECT_EQ(headerWord(MenuImage(), 4), 238);
    EXPECT_EQ(MenuImage().size(), 238u + ImageHeaderBytes);
}

TEST(Images, TitleLayout) {
    TestConsole t;
    t.console().screen().fill(Untouched);
    ShowCrunched(t.console(), TitleImage(), 0);
    // The spans join up: 1 + 13 = 14, 14 + 6 = 20, 20 + 8 = 28. " Exp. " adds 6, so the text ends
    // right before the dash at column 38 when ProgramVersion has four characters; a longer one
    // would claim that column too and fail.
    expectSpans(t, {
                       {1, 1, "", 13, 15, 0, false},
                       {1, 14, "TOVIK ", 0, 11, 0},
                       {1, 20, "version ", 0, 3, 0},
                       {1, 28, std::string(ProgramVersion) + " Exp. ", 0, 14, 0},
                       {1, 38, "- ", 0, 3, 0},
                       {2, 1, "", 21, 3, 0, false},
                   });
    expectUntouched(t, 1, 68, 80);
    expectUntouched(t, 2, 60, 80);

    // The descriptive title and the credit line: cyan with some highlighted letters.
    const std::string title = t.text(1, 40, 28);
    EXPECT_EQ(title.find('.'), std::string::npos) << title;
    int highlighted = 0;
    for (int col = 40; col <= 67; ++col) {
        const int fg = attrForeground(t.attr(1, col));
        EXPECT_TRUE(fg == 3 || fg == 11) << col;
        highlighted += fg == 11 ? 1 : 0;
    }
    EXPECT_GT(highlighted, 0);
    int parts = 0;
    // Counts runs of yellow, not yellow letters: 3 14 14 3 14 gives 2. Starting from 3 lets a run
    // that begins in column 22 count.
    int previous = 3;
    for (int col = 22; col <= 59; ++col) {
        const int fg = attrForeground(t.attr(2, col));
        EXPECT_TRUE(fg == 3 || fg == 14) << col;
        parts += (fg == 14 && previous == 3) ? 1 : 0;
        previous = fg;
    }
    EXPECT_EQ(parts, 2);
    EXPECT_NE(t.text(2, 22, 38).find('.'), 0u);
}

TEST(Images, MenuLayout) {
    TestConsole t;
    t.console().screen().fill(Untouched);
    // 480 is the byte offset of row 4: three rows of 80 cells, two bytes each.
    ShowCrunched(t.console(), MenuImage(), 480);
    for (int row = 4; row <= 9; ++row) {
        expectSpans(t, {{row, 1, "", 12, 0, 0, false},
                        {row, 13, "", 1, 0, 1, false},
                        {row, 67, "", 1, 0, 1, false}});
        expectUntouched(t, row, 68, 80);
    }
    const std::string line(51, static_cast<char>(196));
    // The frame is black along the top and left, bright blue along the right and bottom. The top
    // right corner goes with the right side, the bottom left one with the left.
    expectSpans(t, {
                       {4, 14, "\xDA", 0, 0, 1},
                       {4, 15, line, 0, 0, 1},
                       {4, 66, "\xBF", 0, 9, 1},
                       {9, 14, "\xC0", 0, 0, 1},
                       {9, 15, line, 0, 9, 1},
                       {9, 66, "\xD9", 0, 9, 1},
                   });
    for (int row = 5; row <= 8; ++row) {
        expectSpans(t, {{row, 14, "\xB3", 0, 0, 1}, {row, 66, "\xB3", 0, 9, 1}});
    }

    // Inside the box: the commands, everything else blue blanks.
    struct Command {
        int row;
        int col;
        std::string text;
    };
    const Command commands[] = {
        {5, 17, "[L]ist/View actions"}, {5, 46, "[A]lphabetize"},    {6, 17, "[E]dit actions"},
        {6, 46, "[M]ake action list"},  {7, 17, "[C]reate actions"}, {7, 46, "[S]etup TOVIK"},
        {8, 17, "[D]elete actions"},    {8, 46, "[Q]uit TOVIK"},
    };
    for (int row = 5; row <= 8; ++row) {
        std::string expected(51, ' ');
        for (const Command& c : commands) {
            if (c.row == row) {
                // Index 0 is column 15, so column 17 goes to index 2 and column 46 to index 31.
                expected.replace(static_cast<std::size_t>(c.col - 15), c.text.size(), c.text);
                expectSpans(t, {{row, c.col, c.text.substr(0, 1), 0, 15, 1},
                                {row, c.col + 1, c.text.substr(1, 1), 0, 14, 1},
                                {row, c.col + 2, c.text.substr(2), 0, 15, 1}});
            }
        }
        // Catches stray characters between the commands, which the spans above do not look at.
        EXPECT_EQ(t.text(row, 15, 51), expected);
        for (int col = 15; col <= 65; ++col) {
            EXPECT_EQ(attrBackground(t.attr(row, col)), 1) << row << "," << col;
        }
    }
    expectUntouched(t, 3, 1, 80);
    expectUntouched(t, 10, 1, 80);
}

} // namespace
} // namespace tovik
