/*
 * Builds the key scripts that tests feed to a console: single keys are DosKey values, and the
 * helpers returning vectors of them can be nested, since each result can be a part of a longer
 * script.
 */
#pragma once

#include "platform/terminal/dos_key.h"

#include <initializer_list>
#include <string_view>
#include <vector>

namespace tovik::test {

// Keys for scripts: ordinary characters and extended keys by name.
inline DosKey Ch(char c) {
    // Where char is signed, a byte above 127 is negative; the cast brings it back to 128 to 255,
    // so '\x84' gives 132, not -124.
    return DosKey::character(static_cast<std::uint8_t>(c));
}
inline DosKey Ext(std::uint8_t scanCode) {
    return DosKey::extended(scanCode);
}
inline const DosKey Enter = DosKey::character(keychar::Enter);
inline const DosKey Esc = DosKey::character(keychar::Esc);
inline const DosKey Tab = DosKey::character(keychar::Tab);
inline const DosKey Backspace = DosKey::character(keychar::Backspace);

inline const DosKey ShiftTab = Ext(scan::ShiftTab);
inline const DosKey Up = Ext(scan::Up);
inline const DosKey Down = Ext(scan::Down);
inline const DosKey Left = Ext(scan::Left);
inline const DosKey Right = Ext(scan::Right);
inline const DosKey Home = Ext(scan::Home);
inline const DosKey End = Ext(scan::End);
inline const DosKey PgDn = Ext(scan::PgDn);
inline const DosKey Ins = Ext(scan::Ins);
inline const DosKey Del = Ext(scan::Del);
inline const DosKey F1 = Ext(scan::F1);
inline const DosKey AltX = Ext(scan::AltX);

// Zero gives no keys; `count` must not be negative, as the cast would make it a huge size.
inline std::vector<DosKey> Repeat(const DosKey& key, int count) {
    return std::vector<DosKey>(static_cast<std::size_t>(count), key);
}

// Joins the parts in order; a lone key needs its own braces, so Keys({Typed("ab"), {Enter}}) gives
// three keys.
inline std::vector<DosKey> Keys(std::initializer_list<std::vector<DosKey>> parts) {
    std::vector<DosKey> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Every byte of the text as an ordinary key, then the other keys.
inline std::vector<DosKey> Typed(std::string_view text, std::vector<DosKey> then = {}) {
    std::vector<DosKey> keys;
    for (const char c : text) {
        keys.push_back(Ch(c));
    }
    keys.insert(keys.end(), then.begin(), then.end());
    return keys;
}

} // namespace tovik::test
