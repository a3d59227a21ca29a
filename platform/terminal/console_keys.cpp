#include "platform/terminal/console_keys.h"

#include "platform/screen/cp437.h"

#include <algorithm>
#include <array>

namespace tovik {
namespace {

// The console's virtual keys this map needs.
namespace vk {
constexpr std::uint16_t Backspace = 0x08;
constexpr std::uint16_t Tab = 0x09;
constexpr std::uint16_t Enter = 0x0D;
constexpr std::uint16_t Shift = 0x10;
constexpr std::uint16_t Control = 0x11;
constexpr std::uint16_t Menu = 0x12; // Alt
constexpr std::uint16_t Pause = 0x13;
constexpr std::uint16_t CapsLock = 0x14;
constexpr std::uint16_t Escape = 0x1B;
constexpr std::uint16_t LeftWindows = 0x5B;
constexpr std::uint16_t RightWindows = 0x5C;
constexpr std::uint16_t F1 = 0x70;
constexpr std::uint16_t F12 = 0x7B;
constexpr std::uint16_t F13 = 0x7C;
constexpr std::uint16_t F24 = 0x87;
constexpr std::uint16_t NumLock = 0x90;
constexpr std::uint16_t ScrollLock = 0x91;
} // namespace vk

// An extended key's scan code alone and with Shift, Ctrl and Alt, as the BIOS reports it;
// 0 where the BIOS gives that combination no code. The make codes of F1 to F10 are 59 to
// 68, of F11 and F12 87 and 88.
struct ExtendedKey {
    std::uint8_t make;
    std::uint8_t plain, shift, ctrl, alt;
};
constexpr std::array<ExtendedKey, 24> ExtendedKeys = {{
    {59, 59, 84, 94, 104},
    {60, 60, 85, 95, 105},
    {61, 61, 86, 96, 106},
    {62, 62, 87, 97, 107},
    {63, 63, 88, 98, 108},
    {64, 64, 89, 99, 109},
    {65, 65, 90, 100, 110},
    {66, 66, 91, 101, 111},
    {67, 67, 92, 102, 112},
    {68, 68, 93, 103, 113},
    {87, scan::F11, scan::ShiftF11, scan::CtrlF11, scan::AltF11},
    {88, scan::F12, scan::ShiftF11 + 1, scan::CtrlF11 + 1, scan::AltF11 + 1},
    {71, scan::Home, scan::Home, scan::CtrlHome, scan::AltHome},
    {72, scan::Up, scan::Up, scan::CtrlUp, scan::AltUp},
    {73, scan::PgUp, scan::PgUp, scan::CtrlPgUp, scan::AltPgUp},
    {75, scan::Left, scan::Left, scan::CtrlLeft, scan::AltLeft},
    {76, 0, 0, 143, 0}, // the keypad's 5 without NumLock
    {77, scan::Right, scan::Right, scan::CtrlRight, scan::AltRight},
    {79, scan::End, scan::End, scan::CtrlEnd, scan::AltEnd},
    {80, scan::Down, scan::Down, scan::CtrlDown, scan::AltDown},
    {81, scan::PgDn, scan::PgDn, scan::CtrlPgDn, scan::AltPgDn},
    {82, scan::Ins, scan::Ins, scan::CtrlIns, scan::AltIns},
    {83, scan::Del, scan::Del, scan::CtrlDel, scan::AltDel},
    {15, 0, scan::ShiftTab, 148, 165}, // Tab: plain Tab is a character
}};

// Keys that make a character, with Alt: the BIOS gives NUL and a code of their own.
struct AltKey {
    std::uint8_t make;
    std::uint8_t code;
};
constexpr std::array<AltKey, 13> AltOnlyCodes = {{
    {1, 1},    // Esc
    {2, 120},  // the digit row, 1 to 0 ...
    {11, 129}, // ... 0
    {12, 130}, // -
    {13, 131}, // =
    {14, 14},  // Backspace
    {28, 28},  // Enter
    {26, 26},  // [
    {27, 27},  // ]
    {39, 39},  // ;
    {40, 40},  // '
    {41, 41},  // `
    {43, 43},  // backslash
}};

bool altOnly(std::uint32_t c) {
    return (c & (consolecontrol::LeftAlt | consolecontrol::RightAlt)) != 0 &&
           (c & (consolecontrol::LeftCtrl | consolecontrol::RightCtrl)) == 0;
}
bool ctrlHeld(std::uint32_t c) {
    return (c & (consolecontrol::LeftCtrl | consolecontrol::RightCtrl)) != 0;
}
bool altHeld(std::uint32_t c) {
    return (c & (consolecontrol::LeftAlt | consolecontrol::RightAlt)) != 0;
}

bool modifierOnly(std::uint16_t key) {
    return key == vk::Shift || key == vk::Control || key == vk::Menu || key == vk::CapsLock ||
           key == vk::NumLock || key == vk::ScrollLock || key == vk::LeftWindows ||
           key == vk::RightWindows || key == vk::Pause;
}

// Keypad keys pressed with Alt compose a character code, as on DOS: no key of their own.
bool composing(const ConsoleKeyEvent& event) {
    constexpr std::array<std::uint8_t, 10> KeypadDigits = {71, 72, 73, 75, 76, 77, 79, 80, 81, 82};
    return altOnly(event.controls) && (event.controls & consolecontrol::Enhanced) == 0 &&
           std::find(KeypadDigits.begin(), KeypadDigits.end(), event.scanCode) !=
               KeypadDigits.end();
}

std::optional<DosKey> extended(const ConsoleKeyEvent& event) {
    const auto found = std::find_if(ExtendedKeys.begin(), ExtendedKeys.end(),
                                    [&](const auto& k) { return k.make == event.scanCode; });
    if (found == ExtendedKeys.end()) {
        return std::nullopt;
    }
    const std::uint32_t c = event.controls;
    const std::uint8_t code = altHeld(c)                         ? found->alt
                              : ctrlHeld(c)                      ? found->ctrl
                              : (c & consolecontrol::Shift) != 0 ? found->shift
                                                                 : found->plain;
    if (code == 0) {
        return std::nullopt;
    }
    return DosKey::extended(code);
}

// Alt and a letter, digit or punctuation key: NUL and the key's make code, or the code the
// BIOS gives that key with Alt.
std::optional<DosKey> withAlt(const ConsoleKeyEvent& event) {
    const auto s = static_cast<std::uint8_t>(event.scanCode);
    if (s >= 2 && s <= 11) {
        return DosKey::extended(static_cast<std::uint8_t>(scan::AltDigit1 + (s - 2)));
    }
    const auto found = std::find_if(AltOnlyCodes.begin(), AltOnlyCodes.end(),
                                    [&](const AltKey& k) { return k.make == s; });
    if (found != AltOnlyCodes.end()) {
        return DosKey::extended(found->code);
    }
    // The letter rows and , . / : their make codes are the codes.
    if ((s >= 16 && s <= 25) || (s >= 30 && s <= 38) || (s >= 44 && s <= 53)) {
        return DosKey::extended(s);
    }
    return std::nullopt;
}

std::optional<DosKey> character(char16_t unicode) {
    if (unicode < 32) {
        return DosKey::character(static_cast<std::uint8_t>(unicode));
    }
    if (unicode == 127) {
        return DosKey::character(127);
    }
    if (unicode >= 0xD800 && unicode <= 0xDFFF) {
        return std::nullopt; // half of a character beyond the code page anyway
    }
    if (const auto byte = unicodeToCp437(unicode)) {
        return DosKey::character(*byte);
    }
    return std::nullopt;
}

} // namespace

std::optional<DosKey> MapConsoleKey(const ConsoleKeyEvent& event) {
    if (!event.down) {
        // Alt released after keypad digits: the character they composed.
        if (event.virtualKey == vk::Menu && event.unicode != 0) {
            return character(event.unicode);
        }
        return std::nullopt;
    }
    if (modifierOnly(event.virtualKey) || composing(event)) {
        return std::nullopt;
    }
    if (event.virtualKey >= vk::F13 && event.virtualKey <= vk::F24) {
        return DosKey::extended(scan::NoDosKey);
    }
    const bool function = event.virtualKey >= vk::F1 && event.virtualKey <= vk::F12;
    // The grey keys and the keypad without NumLock carry no character.
    if (function || event.unicode == 0 || (event.controls & consolecontrol::Enhanced) != 0) {
        if (const auto key = extended(event)) {
            return key;
        }
    }
    if (altOnly(event.controls)) {
        if (const auto key = withAlt(event)) {
            return key;
        }
    }
    // Tab with Shift or Ctrl has a code of its own; the BIOS gives Ctrl-Enter as LF and
    // Ctrl-Backspace as DEL, whatever the console says.
    if (event.virtualKey == vk::Tab && (event.controls & consolecontrol::Shift) != 0) {
        return DosKey::extended(scan::ShiftTab);
    }
    if (event.virtualKey == vk::Enter && ctrlHeld(event.controls) && !altHeld(event.controls)) {
        return DosKey::character(10);
    }
    if (event.virtualKey == vk::Backspace && ctrlHeld(event.controls) && !altHeld(event.controls)) {
        return DosKey::character(127);
    }
    if (event.virtualKey == vk::Escape) {
        return DosKey::character(27);
    }
    if (event.unicode != 0) {
        return character(event.unicode);
    }
    return std::nullopt;
}

} // namespace tovik
