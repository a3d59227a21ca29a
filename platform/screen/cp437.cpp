/*
 * Translates code page 437 bytes to Unicode, to ASCII and to line-drawing letters, and typed
 * characters back to bytes. Bytes 32 to 126 pass unchanged to Unicode and ASCII; the rest are
 * split into a low table for 0 to 31 and a high one for 127 to 255, indexed by byte - 127. The way
 * back searches the high table, and the line-drawing letters are searched by byte.
 */
#include "platform/screen/cp437.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace tovik {
namespace {

// Glyphs of the bytes 0-31 and 127-255; 32-126 are ASCII.
constexpr std::array<char32_t, 32> LowGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// The position is the mapping: entry i belongs to byte 127 + i, so entries must not be moved,
// added or left out. U+00E9 stands at index 3 and so is byte 130. unicodeToCp437 relies on the
// same order.
constexpr std::array<char32_t, 129> HighGlyphs = {
    0x2302,                                                         // 127
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 128
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 144
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // 160
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, // 176
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, // 192
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, // 208
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, // 224
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, // 240
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0, //
};

// ASCII look-alikes of 0-31 and of 127-255.
constexpr std::string_view LowAscii = " @@vo%^*o0o%%dd*><|!Ps-|^v><L-^v";
// One string in the order of HighGlyphs, joined from its pieces: byte 196 is index 69, a '-'.
constexpr std::string_view HighAscii = "^"                 // 127
                                       "CueaaaaceeeiiiAA"  // 128
                                       "EaAooouuyOUcLYPf"  // 144
                                       "aiounNao?--%%!<>"  // 160
                                       "###||||++||+++++"  // 176
                                       "++++-+||+++++=+="  // 192
                                       "+++++++++++#####"  // 208
                                       "aBGpSsutFTOd8fen"  // 224
                                       "=+><||/~o..vn2# "; // 240
// A character too many or too few would shift the look-alikes after it, and a short string would
// let the unchecked indexing below run past its end.
static_assert(LowAscii.size() == 32 && HighAscii.size() == 129);

// VT100 line-drawing letters for the box-drawing and block bytes.
using LineEntry = std::pair<std::uint8_t, char>;
// Double and mixed lines share the letter of the single line, so 179 and 186 are both 'x'. Entries
// are found by their byte, so their order does not matter, but the array's size must match their
// number.
constexpr std::array<LineEntry, 53> LineDrawing = {{
    {156, '}'}, {176, 'h'}, {177, 'a'}, {178, 'a'}, {179, 'x'}, {180, 'u'}, {181, 'u'}, {182, 'u'},
    {183, 'k'}, {184, 'k'}, {185, 'u'}, {186, 'x'}, {187, 'k'}, {188, 'j'}, {189, 'j'}, {190, 'j'},
    {191, 'k'}, {192, 'm'}, {193, 'v'}, {194, 'w'}, {195, 't'}, {196, 'q'}, {197, 'n'}, {198, 't'},
    {199, 't'}, {200, 'm'}, {201, 'l'}, {202, 'v'}, {203, 'w'}, {204, 't'}, {205, 'q'}, {206, 'n'},
    {207, 'v'}, {208, 'v'}, {209, 'w'}, {210, 'w'}, {211, 'm'}, {212, 'm'}, {213, 'l'}, {214, 'l'},
    {215, 'n'}, {216, 'n'}, {217, 'j'}, {218, 'l'}, {219, '0'}, {227, '{'}, {241, 'g'}, {242, 'z'},
    {243, 'y'}, {248, 'f'}, {249, '~'}, {250, '~'}, {254, '~'},
}};

} // namespace

// Byte 179 takes index 179 - 127 = 52 of the high table, which is U+2502.
char32_t cp437ToUnicode(std::uint8_t byte) {
    if (byte < 32) {
        return LowGlyphs[byte];
    }
    if (byte < 127) {
        return byte;
    }
    return HighGlyphs[byte - 127u];
}

// Only the high table is searched, so the pictures of bytes 0 to 31, such as U+263A, map to
// nothing. So does 127 itself, since byte 127 is listed under its glyph U+2302.
std::optional<std::uint8_t> unicodeToCp437(char32_t ch) {
    if (ch >= 32 && ch < 127) {
        return static_cast<std::uint8_t>(ch);
    }
    if (ch < 32) {
        return std::nullopt;
    }
    const auto* found = std::find(HighGlyphs.begin(), HighGlyphs.end(), ch);
    if (found == HighGlyphs.end()) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(127 + (found - HighGlyphs.begin()));
}

char cp437ToAscii(std::uint8_t byte) {
    if (byte < 32) {
        return LowAscii[byte];
    }
    if (byte < 127) {
        return static_cast<char>(byte);
    }
    return HighAscii[byte - 127u];
}

// No entry uses 0 as its letter, so 0 can only mean that the byte is not in the table, as for 220
// to 223.
char cp437ToLineDrawing(std::uint8_t byte) {
    const auto* found =
        std::find_if(LineDrawing.begin(), LineDrawing.end(),
                     [byte](const LineEntry& entry) { return entry.first == byte; });
    return found == LineDrawing.end() ? 0 : found->second;
}

} // namespace tovik
