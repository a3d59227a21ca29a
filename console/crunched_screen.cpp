/*
 * Holds two pictures as compact byte streams and decodes them into video memory. The title is
 * assembled at compile time around the program version; the menu is a fixed table. ShowCrunched
 * walks a stream once, carrying a current attribute and write position: control codes change these
 * or repeat a cell, and other bytes become characters. Since it writes to memory directly, the
 * console's own cursor and colour play no part.
 */
#include "console/crunched_screen.h"

#include "console/program_version.h"

#include <array>

namespace tovik {
namespace {

// Stream codes below 32; every other byte is a character cell.
constexpr std::uint8_t LastForegroundCode = 15;
constexpr std::uint8_t FirstBackgroundCode = 16;
constexpr std::uint8_t LastBackgroundCode = 23;
constexpr std::uint8_t NewLineCode = 24;
// Run lengths are stored less one, so a single byte covers 1 to 256 cells.
constexpr std::uint8_t BlankRunCode = 25;
constexpr std::uint8_t CharRunCode = 26;
constexpr std::uint8_t BlinkCode = 27;
constexpr std::uint8_t FirstCharacter = 32;

// Row 1: "TOVIK version <version> Exp. - Teleconference Action Editor"; row 2: the credit
// line. The stream around the version, which is written in from the build.
constexpr std::array<std::uint8_t, 20> TitleBeforeVersion = {
    15, 25, 12, 11, 84, 79, 86, 73, 75, 32, 3, 118, 101, 114, 115, 105, 111, 110, 32, 14,
};
constexpr std::array<std::uint8_t, 88> TitleAfterVersion = {
    32,  69,  120, 112, 46,  32,  3,   45,  32, 11,  84, 3,   101, 108, 101, 99,  111, 110,
    102, 101, 114, 101, 110, 99,  101, 32,  11, 65,  3,  99,  116, 105, 111, 110, 32,  11,
    69,  3,   100, 105, 116, 111, 114, 24,  25, 20,  14, 70,  111, 114, 32,  66,  66,  83,
    32,  115, 121, 115, 111, 112, 115, 3,   44, 32,  98, 121, 32,  116, 104, 101, 32,  14,
    84,  79,  86,  73,  75,  32,  116, 101, 97, 109, 3,  32,  50,  48,  50,  54,
};
// Summing the parts keeps the header's length word correct when the version text changes length.
constexpr std::size_t TitleStreamBytes =
    TitleBeforeVersion.size() + ProgramVersion.size() + TitleAfterVersion.size();

// Joins header, leading bytes, version and trailing bytes in stream order. Version characters must
// be 32 or above, or the decoder would take them for control codes.
constexpr std::array<std::uint8_t, ImageHeaderBytes + TitleStreamBytes> MakeTitle() {
    std::array<std::uint8_t, ImageHeaderBytes + TitleStreamBytes> bytes{};
    const std::uint8_t header[ImageHeaderBytes] = {
        80,
        0,
        2,
        0,
        static_cast<std::uint8_t>(TitleStreamBytes & 0xFF),
        static_cast<std::uint8_t>(TitleStreamBytes >> 8)};
    std::size_t at = 0;
    for (const std::uint8_t byte : header) {
        bytes[at++] = byte;
    }
    for (const std::uint8_t byte : TitleBeforeVersion) {
        bytes[at++] = byte;
    }
    for (const char c : ProgramVersion) {
        bytes[at++] = static_cast<std::uint8_t>(c);
    }
    for (const std::uint8_t byte : TitleAfterVersion) {
        bytes[at++] = byte;
    }
    return bytes;
}

// Static storage keeps the span handed out by TitleImage valid for the whole run.
constexpr auto TitleBytes = MakeTitle();

// The command box of the main menu: a blue panel at columns 13-67 of six rows.
constexpr std::array<std::uint8_t, 244> MenuBytes = {
    80,  0,   6,   0,   238, 0,   0,   16,  25,  11,  17,  32,  218, 26,  50,  196, 9,   191, 0,
    32,  24,  16,  25,  11,  17,  32,  179, 25,  1,   15,  91,  14,  76,  15,  93,  105, 115, 116,
    47,  86,  105, 101, 119, 32,  97,  99,  116, 105, 111, 110, 115, 25,  9,   91,  14,  65,  15,
    93,  108, 112, 104, 97,  98,  101, 116, 105, 122, 101, 25,  6,   9,   179, 0,   32,  24,  16,
    25,  11,  17,  32,  179, 25,  1,   15,  91,  14,  69,  15,  93,  100, 105, 116, 32,  97,  99,
    116, 105, 111, 110, 115, 25,  14,  91,  14,  77,  15,  93,  97,  107, 101, 32,  97,  99,  116,
    105, 111, 110, 32,  108, 105, 115, 116, 25,  1,   9,   179, 0,   32,  24,  16,  25,  11,  17,
    32,  179, 25,  1,   15,  91,  14,  67,  15,  93,  114, 101, 97,  116, 101, 32,  97,  99,  116,
    105, 111, 110, 115, 25,  12,  91,  14,  83,  15,  93,  101, 116, 117, 112, 32,  84,  79,  86,
    73,  75,  25,  6,   9,   179, 0,   32,  24,  16,  25,  11,  17,  32,  179, 25,  1,   15,  91,
    14,  68,  15,  93,  101, 108, 101, 116, 101, 32,  97,  99,  116, 105, 111, 110, 115, 25,  12,
    91,  14,  81,  15,  93,  117, 105, 116, 32,  84,  79,  86,  73,  75,  25,  7,   9,   179, 0,
    32,  24,  16,  25,  11,  17,  32,  192, 9,   26,  50,  196, 217, 0,   32,  24,
};

// Low byte first: bytes 2 and 1 give 2 + 256 = 258. The image must reach at least to at + 1.
int word(StoredImage image, std::size_t at) {
    return image[at] | (image[at + 1] << 8);
}

} // namespace

StoredImage TitleImage() {
    return TitleBytes;
}

StoredImage MenuImage() {
    return MenuBytes;
}

void ShowCrunched(Console& console, StoredImage image, int offset) {
    const int mode = console.videoMode();
    // In other modes nothing is drawn; the message goes out through dosPrint instead.
    if (mode != VideoModeMonochrome && mode != 2 && mode != VideoModeColour) {
        console.dosPrint("Unsupported Video Mode\r\n");
        return;
    }
    ScreenModel& video = console.screen();
    const auto length = static_cast<std::size_t>(word(image, 4));
    // Only the length word is used for drawing, not width or height. The image must hold the
    // header plus that many bytes; anything beyond is ignored.
    const StoredImage data = image.subspan(ImageHeaderBytes, length);

    // The low four bits are the foreground, the next three the background, the top bit blink.
    // Starting from 0 means a stream has to set its colours before visible text.
    std::uint8_t attribute = 0;
    int rowStart = offset;
    int position = offset;
    // A cell takes two bytes, character then attribute, so position moves by 2: from offset 0 the
    // third cell is at byte 4.
    auto putCells = [&](int count, std::uint8_t ch) {
        for (int i = 0; i < count; ++i) {
            video.store(position, ch);
            video.store(position + 1, attribute);
            position += 2;
        }
    };

    for (std::size_t i = 0; i < data.size(); ++i) {
        const std::uint8_t code = data[i];
        if (code <= LastForegroundCode) {
            // Keeps background and blink: code 9 turns 0x1F into 0x19.
            attribute = static_cast<std::uint8_t>((attribute & 0xF0) | code);
        } else if (code <= LastBackgroundCode) {
            // Keeps blink and foreground: code 17 gives (17 - 16) << 4 = 0x10, which turns 0x0F
            // into 0x1F.
            attribute =
                static_cast<std::uint8_t>((attribute & 0x8F) | ((code - FirstBackgroundCode) << 4));
        } else if (code == NewLineCode) {
            // Counting from rowStart rather than position brings each row back to the picture's
            // left edge. The attribute carries over to the new row.
            rowStart += RowBytes;
            position = rowStart;
        } else if (code == BlankRunCode) {
            // The increment consumes the count byte so that it is not decoded as a code; a run cut
            // off by the end of the data draws nothing.
            if (++i < data.size()) {
                putCells(data[i] + 1, ' ');
            }
        } else if (code == CharRunCode) {
            if (i + 2 < data.size()) {
                const int count = data[i + 1] + 1;
                putCells(count, data[i + 2]);
            }
            // Skips count and character even when the run is cut short, which then ends the loop.
            i += 2;
        } else if (code == BlinkCode) {
            // A toggle: the next such code switches blinking off again.
            attribute ^= 0x80;
        } else if (code >= FirstCharacter) {
            // Codes 28 to 31 match no branch and are passed over without drawing.
            putCells(1, code);
        }
    }
}

} // namespace tovik
