#pragma once

#include "platform/terminal/dos_key.h"

#include <cstdint>
#include <optional>

namespace tovik {

// A key event of the Windows console (KEY_EVENT_RECORD), in its own values, so that the
// map to DOS keys is the same code and the same tests on every host.
struct ConsoleKeyEvent {
    bool down = true;
    std::uint16_t virtualKey = 0;
    std::uint16_t scanCode = 0; // the PC keyboard's own make code
    char16_t unicode = 0;
    std::uint32_t controls = 0; // ConsoleControl bits
};

// dwControlKeyState's bits.
namespace consolecontrol {
inline constexpr std::uint32_t RightAlt = 0x0001;
inline constexpr std::uint32_t LeftAlt = 0x0002;
inline constexpr std::uint32_t RightCtrl = 0x0004;
inline constexpr std::uint32_t LeftCtrl = 0x0008;
inline constexpr std::uint32_t Shift = 0x0010;
inline constexpr std::uint32_t Enhanced = 0x0100; // a grey key, not the keypad's
} // namespace consolecontrol

// The DOS key an event makes, as the PC BIOS reports it: characters as code page 437
// bytes, extended keys with Shift, Ctrl and Alt folded into the scan code. A character
// typed with AltGr is that character; the release of Alt after Alt and keypad digits is
// the character those digits compose. Modifier keys alone, releases, and characters
// the code page lacks make no key.
std::optional<DosKey> MapConsoleKey(const ConsoleKeyEvent& event);

} // namespace tovik
