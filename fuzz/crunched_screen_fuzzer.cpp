// The crunched-screen decoder on any stream, at any offset, in any video mode.
#include "console/crunched_screen.h"
#include "fuzz_support.h"
#include "platform/terminal/script_terminal.h"
#include "platform/terminal/text_console.h"

#include <vector>

namespace {

using tovik::fuzz::Require;

constexpr int Modes[] = {tovik::VideoModeColour, tovik::VideoModeMonochrome, 2, 0};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tovik::fuzz::Bytes in(data, size);
    // Empty input reads as 0 and so picks the colour mode; a byte of 7 gives 7 % 4 = 3, mode 0.
    const int mode = Modes[in.byte() % 4];
    // Offsets around and beyond the screen, negative ones included.
    const int offset = static_cast<std::int16_t>(in.word());
    // The cap keeps the length within the two size bytes of the header.
    const std::string stream = in.text(0xFFFF);

    // The vector starts zeroed, so header bytes not set below stay 0.
    std::vector<std::uint8_t> image(tovik::ImageHeaderBytes + stream.size());
    image[0] = 80;
    image[2] = 25;
    // Low byte first: 300 bytes (0x012C) store 0x2C here and 0x01 next.
    image[4] = static_cast<std::uint8_t>(stream.size());
    image[5] = static_cast<std::uint8_t>(stream.size() >> 8);
    std::copy(stream.begin(), stream.end(), image.begin() + tovik::ImageHeaderBytes);

    tovik::ScriptTerminal terminal(mode);
    tovik::Console console(terminal);
    console.setColor(14, 1);
    console.locate(12, 40);
    const bool supported = mode != 0;
    tovik::ShowCrunched(console, image, offset);
    // Mode 0 skips only the cursor check; the colour must survive in every mode.
    if (supported) {
        Require(console.cursorRow() == 12 && console.cursorCol() == 40, "cursor unchanged");
    }
    Require(console.foreground() == 14 && console.background() == 1, "colour unchanged");
    return 0;
}
