#pragma once

#include <cstdint>

namespace tovik {

// A key as the PC keyboard reports it: a character, or NUL followed by a scan code.
struct DosKey {
    std::uint8_t ch = 0;
    std::uint8_t scan = 0;

    static constexpr DosKey character(std::uint8_t c) { return DosKey{c, 0}; }
    static constexpr DosKey extended(std::uint8_t scanCode) { return DosKey{0, scanCode}; }

    constexpr bool isExtended() const { return ch == 0; }
    friend constexpr bool operator==(DosKey, DosKey) = default;
};

// Scan codes of the extended keys the program knows.
namespace scan {
inline constexpr std::uint8_t ShiftTab = 15;
inline constexpr std::uint8_t AltX = 45;
inline constexpr std::uint8_t F1 = 59;
inline constexpr std::uint8_t F10 = 68;
inline constexpr std::uint8_t Home = 71;
inline constexpr std::uint8_t Up = 72;
inline constexpr std::uint8_t PgUp = 73;
inline constexpr std::uint8_t Left = 75;
inline constexpr std::uint8_t Right = 77;
inline constexpr std::uint8_t End = 79;
inline constexpr std::uint8_t Down = 80;
inline constexpr std::uint8_t PgDn = 81;
inline constexpr std::uint8_t Ins = 82;
inline constexpr std::uint8_t Del = 83;
} // namespace scan

// Character codes of the control keys.
namespace keychar {
inline constexpr std::uint8_t Backspace = 8;
inline constexpr std::uint8_t Tab = 9;
inline constexpr std::uint8_t Enter = 13;
inline constexpr std::uint8_t Esc = 27;
} // namespace keychar

} // namespace tovik
