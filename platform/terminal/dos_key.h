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
inline constexpr std::uint8_t AltBackspace = 14;
inline constexpr std::uint8_t ShiftTab = 15;
inline constexpr std::uint8_t AltEnter = 28; // the enhanced keyboard's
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
inline constexpr std::uint8_t ShiftF1 = 84;
inline constexpr std::uint8_t CtrlF1 = 94;
inline constexpr std::uint8_t AltF1 = 104;
inline constexpr std::uint8_t CtrlLeft = 115;
inline constexpr std::uint8_t CtrlRight = 116;
inline constexpr std::uint8_t CtrlEnd = 117;
inline constexpr std::uint8_t CtrlPgDn = 118;
inline constexpr std::uint8_t CtrlHome = 119;
inline constexpr std::uint8_t AltDigit1 = 120; // to Alt-0 at 129, then Alt-- and Alt-=
inline constexpr std::uint8_t CtrlPgUp = 132;
inline constexpr std::uint8_t F11 = 133;
inline constexpr std::uint8_t F12 = 134;
inline constexpr std::uint8_t ShiftF11 = 135;
inline constexpr std::uint8_t CtrlF11 = 137;
inline constexpr std::uint8_t AltF11 = 139;
inline constexpr std::uint8_t CtrlUp = 141;
inline constexpr std::uint8_t CtrlDown = 145;
inline constexpr std::uint8_t CtrlIns = 146;
inline constexpr std::uint8_t CtrlDel = 147;
inline constexpr std::uint8_t AltHome = 151;
inline constexpr std::uint8_t AltUp = 152;
inline constexpr std::uint8_t AltPgUp = 153;
inline constexpr std::uint8_t AltLeft = 155;
inline constexpr std::uint8_t AltRight = 157;
inline constexpr std::uint8_t AltEnd = 159;
inline constexpr std::uint8_t AltDown = 160;
inline constexpr std::uint8_t AltPgDn = 161;
inline constexpr std::uint8_t AltIns = 162;
inline constexpr std::uint8_t AltDel = 163;
// A key the PC keyboard does not have (F13, a keypad key of its own): still a key that
// ends a wait, and one that no form acts on.
inline constexpr std::uint8_t NoDosKey = 255;
} // namespace scan

// Character codes of the control keys.
namespace keychar {
inline constexpr std::uint8_t Backspace = 8;
inline constexpr std::uint8_t Tab = 9;
inline constexpr std::uint8_t Enter = 13;
inline constexpr std::uint8_t CtrlZ = 26;
inline constexpr std::uint8_t Esc = 27;
} // namespace keychar

} // namespace tovik
