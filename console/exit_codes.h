#pragma once

#include "platform/terminal/dos_key.h"

namespace tovik::exitcode {

// How an input routine ended. Forms pick their next field by these values, so they stay
// the numbers every caller compares with: the keys' own codes, extended keys by scan code.
inline constexpr int Enter = 0;
inline constexpr int Esc = -1;
inline constexpr int Tab = -2;
inline constexpr int Change = -255;

inline constexpr int ShiftTab = scan::ShiftTab;
inline constexpr int AltX = scan::AltX;
inline constexpr int Home = scan::Home;
inline constexpr int Up = scan::Up;
inline constexpr int Left = scan::Left;
inline constexpr int Right = scan::Right;
inline constexpr int End = scan::End;
inline constexpr int Down = scan::Down;
inline constexpr int Del = scan::Del;

} // namespace tovik::exitcode
