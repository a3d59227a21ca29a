/*
 * Checks the code page 437 tables byte by byte: to Unicode, back again for typed characters, and
 * to the plain ASCII or line-drawing letters that can stand in for a glyph.
 */
#include "platform/screen/cp437.h"

#include <gtest/gtest.h>
#include <set>

namespace tovik {
namespace {

TEST(Cp437, KnownGlyphs) {
    const std::pair<std::uint8_t, char32_t> glyphs[] = {
        {0, U' '},   {1, U'☺'},   {3, U'♥'},   {27, U'←'},  {31, U'▼'},       {'A', U'A'},
        {127, U'⌂'}, {128, U'Ç'}, {179, U'│'}, {196, U'─'}, {201, U'╔'},      {218, U'┌'},
        {219, U'█'}, {224, U'α'}, {250, U'·'}, {254, U'■'}, {255, U'\u00A0'},
    };
    for (const auto& [byte, glyph] : glyphs) {
        EXPECT_EQ(cp437ToUnicode(byte), glyph) << int(byte);
    }
}

TEST(Cp437, EveryByteHasItsOwnPrintableGlyph) {
    std::set<char32_t> seen;
    // Starts at 1 because byte 0 shows as a space, like byte 32, and would count as a repeat.
    for (int b = 1; b < 256; ++b) {
        const char32_t glyph = cp437ToUnicode(static_cast<std::uint8_t>(b));
        EXPECT_TRUE(glyph >= 0xA0 || (glyph >= 0x20 && glyph < 0x7F)) << b;
        EXPECT_TRUE(seen.insert(glyph).second) << "byte " << b << " repeats a glyph";
    }
}

TEST(Cp437, TypedCharactersRoundTrip) {
    // Byte 0 could not make the round trip: its space comes back as 32.
    for (int b = 32; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        EXPECT_EQ(unicodeToCp437(cp437ToUnicode(byte)), byte) << b;
    }
    EXPECT_EQ(unicodeToCp437(U'€'), std::nullopt);
    EXPECT_EQ(unicodeToCp437(U'\x07'), std::nullopt);
}

TEST(Cp437, AsciiFallbackIsPlainAscii) {
    for (int b = 0; b < 256; ++b) {
        const char c = cp437ToAscii(static_cast<std::uint8_t>(b));
        EXPECT_TRUE(c >= 32 && c < 127) << b;
    }
    EXPECT_EQ(cp437ToAscii(130), 'e');
    // Letters of the VT100 line-drawing set: l is the upper left corner, q the horizontal line. 0
    // means that the byte has none.
    EXPECT_EQ(cp437ToLineDrawing(218), 'l');
    EXPECT_EQ(cp437ToLineDrawing(196), 'q');
    EXPECT_EQ(cp437ToLineDrawing('A'), 0);
}

} // namespace
} // namespace tovik
