/*
 * Tests ShowCrunched, which decodes a compressed stream of characters and colour codes into screen
 * cells. The table cases wrap short streams in a header with stored(), draw them over a screen
 * filled with Untouched, and compare chosen cells. The remaining tests cover the header's length,
 * the cursor and colours, and the video modes, mostly with the menu image.
 */
#include "console/crunched_screen.h"
#include "support/test_console.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovik {
namespace {

using test::TestConsole;

// A stored image around a stream: the header's width and height are not used.
std::vector<std::uint8_t> stored(const std::vector<std::uint8_t>& stream) {
    std::vector<std::uint8_t> image(ImageHeaderBytes + stream.size());
    image[0] = 80;
    image[2] = 1;
    // The stream length goes low byte first: 300 is stored as 44, 1.
    image[4] = static_cast<std::uint8_t>(stream.size());
    image[5] = static_cast<std::uint8_t>(stream.size() >> 8);
    std::copy(stream.begin(), stream.end(), image.begin() + ImageHeaderBytes);
    return image;
}

// The character is a dot because several cases draw blanks with attribute 0x07, which a blank
// filler could not be told from.
constexpr Cell Untouched{'.', 0x07};

struct DecodeCase {
    const char* what;
    std::vector<std::uint8_t> stream;
    // Bytes from the top left of the screen: two per cell, 160 per row, so row 2, column 11 is
    // 180.
    int offset;
    std::vector<std::pair<int, Cell>> cells; // byte offset of a cell, what it holds
    // A negative value skips this check.
    int untouchedAt;                         // a cell offset the stream must not write
};

// Found by GoogleTest through argument-dependent lookup, so a failing case prints its description
// instead of raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.what;
}

class Decoder : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decoder, LeavesTheseCells) {
    const DecodeCase& d = GetParam();
    TestConsole t;
    t.console().screen().fill(Untouched);
    const auto image = stored(d.stream);
    ShowCrunched(t.console(), image, d.offset);
    for (const auto& [offset, cell] : d.cells) {
        const Cell got{t.screen().load(offset), t.screen().load(offset + 1)};
        EXPECT_EQ(got, cell) << d.what << " at offset " << offset << ": got '" << int(got.ch)
                             << "'/" << int(got.attr);
    }
    if (d.untouchedAt >= 0) {
        EXPECT_EQ((Cell{t.screen().load(d.untouchedAt), t.screen().load(d.untouchedAt + 1)}),
                  Untouched)
            << d.what;
    }
}

// Attributes build up code by code: 18 sets background 2 (0x20), 27 toggles blink (0xA0), 12 sets
// the foreground (0xAC), and 3 then changes only that (0xA3). A run's operand is one less than its
// cells: 255 blanks fill offsets 0 to 510 and 'A' lands at 512. Code 24 goes one row below the
// start, 180 + 160 = 340. In the last case the ten blanks from 3990 pass the screen's 4000 bytes,
// so 3998 is the last cell stored.
const DecodeCase Cases[] = {
    {"starts with attribute 0", {'A'}, 0, {{0, {'A', 0x00}}}, 2},
    {"foreground codes 0-15 keep background and blink",
     {18, 27, 12, 'A', 3, 'B'},
     0,
     {{0, {'A', 0xAC}}, {2, {'B', 0xA3}}},
     4},
    {"background codes 16-23 keep foreground and blink",
     {27, 14, 23, 'A', 16, 'B'},
     0,
     {{0, {'A', 0xFE}}, {2, {'B', 0x8E}}},
     4},
    {"blink toggled twice is off", {15, 27, 27, 'A'}, 0, {{0, {'A', 0x0F}}}, 2},
    {"codes 28-31 draw nothing and do not move", {28, 29, 30, 31, 'A'}, 0, {{0, {'A', 0}}}, 2},
    {"run of blanks with operand 0 is one cell",
     {7, 25, 0, 'A'},
     0,
     {{0, {' ', 0x07}}, {2, {'A', 0x07}}},
     4},
    {"run of blanks with operand 255 is 256 cells",
     {7, 25, 255, 'A'},
     0,
     {{510, {' ', 0x07}}, {512, {'A', 0x07}}},
     514},
    {"character run with operand 0",
     {9, 26, 0, 196, 'A'},
     0,
     {{0, {196, 0x09}}, {2, {'A', 0x09}}},
     4},
    {"character run with operand 255",
     {9, 26, 255, 196},
     0,
     {{0, {196, 0x09}}, {510, {196, 0x09}}},
     512},
    {"code 24 returns to the start column",
     {'A', 24, 'B'},
     2 * 10 + 160,
     {{180, {'A', 0}}, {340, {'B', 0}}},
     320},
    {"two new lines move two rows", {'A', 24, 24, 'B'}, 0, {{0, {'A', 0}}, {320, {'B', 0}}}, 160},
    {"rows are not clipped at column 80", {25, 81, 'Z'}, 0, {{164, {'Z', 0}}}, 166},
    {"stores past the screen are dropped", {25, 9, 'Z'}, 3990, {{3998, {' ', 0}}}, 3988},
};

INSTANTIATE_TEST_SUITE_P(ShowCrunched, Decoder, ::testing::ValuesIn(Cases),
                         test::CaseName<DecodeCase>);

TEST(ShowCrunched, DecodingStopsAfterTheHeadersLength) {
    TestConsole t;
    t.console().screen().fill(Untouched);
    auto image = stored({'A', 'B'});
    // 'B' is still in the image, so only the header can stop it from being drawn.
    image[4] = 1; // only one byte counts
    ShowCrunched(t.console(), image, 0);
    EXPECT_EQ(t.screen().cell(1, 1).ch, 'A');
    EXPECT_EQ(t.screen().cell(1, 2), Untouched);
}

TEST(ShowCrunched, LeavesCursorAndColourAlone) {
    TestConsole t;
    t.console().setColor(12, 3);
    t.console().locate(7, 9);
    // 480 is three rows of 160 bytes, so the image starts at row 4, column 1.
    ShowCrunched(t.console(), MenuImage(), 480);
    EXPECT_EQ(t.console().cursorRow(), 7);
    EXPECT_EQ(t.console().cursorCol(), 9);
    EXPECT_EQ(t.console().foreground(), 12);
    EXPECT_EQ(t.console().background(), 3);
}

TEST(ShowCrunched, MonochromeDrawsLikeColour) {
    TestConsole colour;
    TestConsole mono(VideoModeMonochrome);
    ShowCrunched(colour.console(), MenuImage(), 480);
    ShowCrunched(mono.console(), MenuImage(), 480);
    EXPECT_EQ(colour.screen(), mono.screen());
    // Equal screens alone would also pass if neither console had drawn anything.
    EXPECT_EQ(mono.text(5, 17, 19), "[L]ist/View actions");
}

TEST(ShowCrunched, OtherVideoModesOnlyGetTheMessage) {
    for (const int mode : {0, 1, 4, 13}) {
        TestConsole t(mode);
        t.console().locate(4, 1);
        ShowCrunched(t.console(), MenuImage(), 480);
        EXPECT_EQ(t.row(4), "Unsupported Video Mode") << mode;
        // The menu image would have text in this row, so an empty one shows that it was not drawn.
        EXPECT_EQ(t.row(5), "") << mode;
        EXPECT_EQ(t.console().cursorRow(), 5);
        EXPECT_EQ(t.console().cursorCol(), 1);
    }
}

} // namespace
} // namespace tovik
