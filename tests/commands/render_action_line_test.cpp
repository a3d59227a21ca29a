/*
 * Checks what RenderActionLine leaves on the screen for one action line after another, cell by
 * cell. A table of cases gives the line, the starting cursor and the runs of text expected. The
 * parameterised test fills a fresh console with a marker cell, renders the line and builds a
 * second screen from those runs. The two screens are then compared in full, so a stray write
 * anywhere fails the case. The final cursor position and the colour left behind are checked as
 * well.
 */
#include "commands/render_action_line.h"
#include "support/test_console.h"

#include <gtest/gtest.h>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

namespace tovik {
namespace {

using test::TestConsole;

// One recognisable colour per code, so every cell's attribute tells which code set it.
constexpr std::uint8_t C0 = 0x07; // ^0, the colour every line starts in
// The low four bits are the foreground, the next three the background and the top bit is blink.
// Literals in the table are derived from these values: ^2 then |23 turns 0x2C into 0x7C, and ^8
// then |21 turns 0xCE into 0xDE. Changing C0, C2 or C8 means working out those literals again.
constexpr std::uint8_t C1 = 0x1E;
constexpr std::uint8_t C2 = 0x2C;
constexpr std::uint8_t C3 = 0x3A;
constexpr std::uint8_t C4 = 0x4F;
constexpr std::uint8_t C5 = 0x5B;
constexpr std::uint8_t C6 = 0x61;
constexpr std::uint8_t C7 = 0x70;
constexpr std::uint8_t C8 = 0xCE; // blinking yellow on red
constexpr std::uint8_t C9 = 0x0D;
constexpr SchemeColors Colors{{C0, C1, C2, C3, C4, C5, C6, C7, C8, C9}};

// What the screen holds before the line is written.
constexpr Cell Untouched{'.', 0x00};

// `count` letters a to z over and over, so that each row of a long line is recognisable.
std::string letters(std::size_t count) {
    // 80 is not a multiple of 26, so the second row of a long line starts with c (80 % 26 = 2) and
    // cannot be mistaken for the first.
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text.push_back(static_cast<char>('a' + i % 26));
    }
    return text;
}

// One run of cells in a single colour, with row and column counted from 1. A run does not wrap:
// text that crosses the right edge needs one entry for each row.
struct Shown {
    int row;
    int col;
    std::string text;
    std::uint8_t attr;
};

// The defaults suit a line that starts at row 5, column 1 and fits on its row. A case that wraps,
// scrolls or starts on another row must set endRow itself, and one that changes colour must set
// colorLeft.
struct RenderCase {
    const char* what;
    std::string line;
    std::vector<Shown> shown; // every other cell keeps what it held
    int startRow = 5;
    int startCol = 1;
    int endRow = 6; // the cursor ends at column 1 of this row
    std::uint8_t colorLeft = C0;
};

// GoogleTest calls this to show the parameter in its messages; without it a failing case would be
// printed as raw bytes.
void PrintTo(const RenderCase& c, std::ostream* os) {
    *os << c.what;
}

// Returns an empty string when the screens agree, which is what the test compares against.
std::string differences(const ScreenModel& actual, const ScreenModel& expected) {
    std::ostringstream report;
    int reported = 0;
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int col = 1; col <= ScreenCols; ++col) {
            const Cell got = actual.cell(row, col);
            const Cell want = expected.cell(row, col);
            // The counter moves only on a mismatch, because && stops first when the cells are
            // equal. After eight lines the report stays quiet, so a shifted row does not flood the
            // output.
            if (got != want && reported++ < 8) {
                // The attribute is a byte and would be printed as a character, hence the
                // conversion to int. The width applies to one value only and is set twice, while
                // hex stays on until std::dec puts row and column back to decimal.
                report << "row " << row << " col " << col << ": '" << got.ch << "' 0x" << std::hex
                       << std::setw(2) << std::setfill('0') << int{got.attr} << ", want '"
                       << want.ch << "' 0x" << std::setw(2) << int{want.attr} << std::dec << "\n";
            }
        }
    }
    return report.str();
}

class RenderActionLineTest : public ::testing::TestWithParam<RenderCase> {};

TEST_P(RenderActionLineTest, ShowsTheLineAsCallersSeeIt) {
    const RenderCase& c = GetParam();
    TestConsole t;
    Console& console = t.console();
    console.screen().fill(Untouched);
    // White on blue (0x1F) is not the starting colour C0, so the renderer has to set that colour
    // itself. The empty line shows this most plainly: it writes no cell, yet must leave C0 behind.
    console.setColor(15, 1);
    console.locate(c.startRow, c.startCol);

    RenderActionLine(console, Colors, c.line);

    ScreenModel expected;
    expected.fill(Untouched);
    // Runs are laid over the marker cells in order, and cells outside them still have to match the
    // marker. Blanks that scrolling brings in must therefore be listed as text too.
    for (const Shown& s : c.shown) {
        for (std::size_t i = 0; i < s.text.size(); ++i) {
            expected.setCell(s.row, s.col + static_cast<int>(i),
                             Cell{static_cast<std::uint8_t>(s.text[i]), s.attr});
        }
    }
    EXPECT_EQ(differences(t.screen(), expected), "") << "line: " << c.line;
    EXPECT_EQ(console.cursorRow(), c.endRow);
    EXPECT_EQ(console.cursorCol(), 1);
    EXPECT_EQ(console.attribute(), c.colorLeft);
}

// Plain runs break at column 80, while a placeholder's word moves down whole: Receiver at column
// 76 would need column 83, so it starts row 6, but his ends at column 78 and stays. In the
// scrolling case the first 80 letters land on row 25, the wrap lifts them to 24 and the line end
// to 23. The two rows that came in are blank in C0. For pipes, ^8|04 gives 0x44: background 4
// stays, blink goes and the foreground becomes 4.
const std::vector<RenderCase> Cases = {
    {.what = "no codes in colour 1", .line = "Hello, world", .shown = {{5, 1, "Hello, world", C0}}},
    {.what = "empty line only ends the row", .line = "", .shown = {}},
    {.what = "every scheme colour by its digit",
     .line = "^00^11^22^33^44^55^66^77^88^99",
     .shown = {{5, 1, "0", C0},
               {5, 2, "1", C1},
               {5, 3, "2", C2},
               {5, 4, "3", C3},
               {5, 5, "4", C4},
               {5, 6, "5", C5},
               {5, 7, "6", C6},
               {5, 8, "7", C7},
               {5, 9, "8", C8},
               {5, 10, "9", C9}},
     .colorLeft = C9},
    {.what = "caret before a colour code",
     .line = "^^1X",
     .shown = {{5, 1, "^", C0}, {5, 2, "X", C1}},
     .colorLeft = C1},
    {.what = "caret before a non-digit or at the end",
     .line = "^a ^",
     .shown = {{5, 1, "^a ^", C0}}},
    {.what = "pipe at the end", .line = "a|", .shown = {{5, 1, "a|", C0}}},
    {.what = "pipe and one digit at the end", .line = "a|7", .shown = {{5, 1, "a|7", C0}}},
    {.what = "pipe and one digit before a code",
     .line = "|1^1x",
     .shown = {{5, 1, "|1", C0}, {5, 3, "x", C1}},
     .colorLeft = C1},
    {.what = "pipe before a non-digit", .line = "|x", .shown = {{5, 1, "|x", C0}}},
    {.what = "pipe 25 to 99 shown as text", .line = "|25 |99", .shown = {{5, 1, "|25 |99", C0}}},
    {.what = "pipe foreground then scheme colour",
     .line = "|04A^1B",
     .shown = {{5, 1, "A", 0x04}, {5, 2, "B", C1}},
     .colorLeft = C1},
    {.what = "pipe foreground keeps the background and ends blink",
     .line = "^8|04A",
     .shown = {{5, 1, "A", 0x44}},
     .colorLeft = 0x44},
    {.what = "pipe takes two digits only",
     .line = "|100",
     .shown = {{5, 1, "0", 0x0A}},
     .colorLeft = 0x0A},
    {.what = "pipe backgrounds 16 to 24",
     .line = "^2|16X|23Y|24Z",
     .shown = {{5, 1, "X", 0x0C}, {5, 2, "Y", 0x7C}, {5, 3, "Z", 0x0C}},
     .colorLeft = 0x0C},
    {.what = "pipe background keeps foreground and blink",
     .line = "^8|21X",
     .shown = {{5, 1, "X", 0xDE}},
     .colorLeft = 0xDE},
    {.what = "percent before Sender", .line = "%%S", .shown = {{5, 1, "%Sender", C0}}},
    {.what = "percent at the end", .line = "100%", .shown = {{5, 1, "100%", C0}}},
    {.what = "percent before other characters",
     .line = "%x %1 %% %",
     .shown = {{5, 1, "%x %1 %% %", C0}}},
    {.what = "placeholders become words",
     .line = "%S %R %G %H",
     .shown = {{5, 1, "Sender Receiver his him", C0}}},
    {.what = "lower-case placeholders",
     .line = "%s %r %g %h",
     .shown = {{5, 1, "Sender Receiver his him", C0}}},
    {.what = "Sender at the end of the line", .line = "to %S", .shown = {{5, 1, "to Sender", C0}}},
    {.what = "blocked Sender stays as typed",
     .line = "%S1 %S2 %S3 %SC %SL %SN %SX %sc %sl %sn %sx",
     .shown = {{5, 1, "%S1 %S2 %S3 %SC %SL %SN %SX %sc %sl %sn %sx", C0}}},
    {.what = "blocked Receiver and him stay as typed",
     .line = "%RN %rn %HM %hm %H1 %h8",
     .shown = {{5, 1, "%RN %rn %HM %hm %H1 %h8", C0}}},
    // Renegade 1.19 has no %GN: its teleconference puts in his.
    {.what = "his before an N", .line = "%GN %gn", .shown = {{5, 1, "hisN hisn", C0}}},
    {.what = "each placeholder has its own blockers",
     .line = "%Gx %RX %HN %GM %Sa %S0",
     .shown = {{5, 1, "hisx ReceiverX himN hisM Sendera Sender0", C0}}},
    {.what = "words and code characters in the current colour",
     .line = "^1%G^ ^2|x",
     .shown = {{5, 1, "his^ ", C1}, {5, 6, "|x", C2}},
     .colorLeft = C2},
    {.what = "100 characters from column 1",
     .line = letters(100),
     .shown = {{5, 1, letters(80), C0}, {6, 1, letters(100).substr(80), C0}},
     .endRow = 7},
    {.what = "run from column 75 flows on",
     .line = "abcdefghij",
     .shown = {{5, 75, "abcdef", C0}, {6, 1, "ghij", C0}},
     .startCol = 75,
     .endRow = 7},
    {.what = "run after a code flows on",
     .line = "abc^1defghij",
     .shown = {{5, 75, "abc", C0}, {5, 78, "def", C1}, {6, 1, "ghij", C1}},
     .startCol = 75,
     .endRow = 7,
     .colorLeft = C1},
    {.what = "Receiver at column 76 moves to the next row",
     .line = "%R",
     .shown = {{6, 1, "Receiver", C0}},
     .startCol = 76,
     .endRow = 7},
    {.what = "his at column 76 stays", .line = "%G", .shown = {{5, 76, "his", C0}}, .startCol = 76},
    {.what = "long line on the last row scrolls",
     .line = letters(100),
     .shown = {{23, 1, letters(80), C0},
               {24, 1, letters(100).substr(80), C0},
               {24, 21, std::string(60, ' '), C0},
               {25, 1, std::string(80, ' '), C0}},
     .startRow = 25,
     .endRow = 25},
};

// A new row in the table is a new test with no other change, as long as its generated name differs
// from the others in the suite.
INSTANTIATE_TEST_SUITE_P(Codes, RenderActionLineTest, ::testing::ValuesIn(Cases),
                         test::CaseName<RenderCase>);

} // namespace
} // namespace tovik
