/*
 * Runs a table of made-up console events through MapConsoleKey and compares what comes back. The
 * mapping is handed just the event, so the character, scan code and control state in it have to
 * tell the keys apart. An empty result means that the event makes no key, while a key that DOS
 * does not know is still reported, under a code of its own.
 */
#include "platform/terminal/console_keys.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

namespace cc = consolecontrol;

// An optional, so that a key can stand in the same table column as std::nullopt.
constexpr std::optional<DosKey> Char(std::uint8_t c) {
    return DosKey::character(c);
}
constexpr std::optional<DosKey> Ext(std::uint8_t s) {
    return DosKey::extended(s);
}

// Windows console key events as a PC keyboard makes them, and the key DOS would report.
TEST(ConsoleKeysTest, EventsMakeTheKeysTheBiosReports) {
    // No single member decides. Scan code 71 is '7' when the event brings that character and Home
    // when it brings 0. Enter brings 13 with or without Ctrl, yet must become 10 with it. RightAlt
    // with LeftCtrl is AltGr, so the '@' it typed counts, where Alt alone turns a letter into an
    // extended key.
    const struct {
        const char* what;
        // In order: pressed or released, virtual key, scan code, UTF-16 unit, control state. A
        // release makes a key in one row only, where Alt comes up with the character composed on
        // the keypad.
        ConsoleKeyEvent event;
        // Empty for a character outside the code page, half a surrogate pair or a modifier alone.
        // F13 is not empty: it gives NoDosKey.
        std::optional<DosKey> key;
    } cases[] = {
        {"a letter", {true, 'A', 30, u'a', 0}, Char('a')},
        {"a capital", {true, 'A', 30, u'A', cc::Shift}, Char('A')},
        {"a character beyond ASCII", {true, 0xDE, 40, u'\u00e9', 0}, Char(130)},
        {"one the code page lacks", {true, 'E', 18, u'\u20ac', 0}, std::nullopt},
        {"Ctrl and a letter", {true, 'C', 46, 3, cc::LeftCtrl}, Char(3)},
        {"Enter", {true, 0x0D, 28, 13, 0}, Char(13)},
        {"the keypad's Enter", {true, 0x0D, 28, 13, cc::Enhanced}, Char(13)},
        {"Ctrl-Enter", {true, 0x0D, 28, 13, cc::RightCtrl}, Char(10)},
        {"Backspace", {true, 0x08, 14, 8, 0}, Char(8)},
        {"Ctrl-Backspace", {true, 0x08, 14, 127, cc::LeftCtrl}, Char(127)},
        {"Esc", {true, 0x1B, 1, 27, 0}, Char(27)},
        {"Tab", {true, 0x09, 15, 9, 0}, Char(9)},
        {"Shift-Tab", {true, 0x09, 15, 9, cc::Shift}, Ext(scan::ShiftTab)},
        {"F1", {true, 0x70, 59, 0, 0}, Ext(scan::F1)},
        {"Shift-F1", {true, 0x70, 59, 0, cc::Shift}, Ext(scan::ShiftF1)},
        {"Ctrl-F1", {true, 0x70, 59, 0, cc::LeftCtrl}, Ext(scan::CtrlF1)},
        {"Alt-F1", {true, 0x70, 59, 0, cc::LeftAlt}, Ext(scan::AltF1)},
        {"F10", {true, 0x79, 68, 0, 0}, Ext(scan::F10)},
        {"F12", {true, 0x7B, 88, 0, 0}, Ext(scan::F12)},
        {"F13", {true, 0x7C, 100, 0, 0}, Ext(scan::NoDosKey)},
        {"the grey Home", {true, 0x24, 71, 0, cc::Enhanced}, Ext(scan::Home)},
        {"the keypad's Home", {true, 0x24, 71, 0, 0}, Ext(scan::Home)},
        {"the keypad's 7 with NumLock", {true, 0x67, 71, u'7', 0}, Char('7')},
        {"Ctrl and the grey Left",
         {true, 0x25, 75, 0, cc::LeftCtrl | cc::Enhanced},
         Ext(scan::CtrlLeft)},
        {"Shift and the grey Right",
         {true, 0x27, 77, 0, cc::Shift | cc::Enhanced},
         Ext(scan::Right)},
        {"Alt and the grey End",
         {true, 0x23, 79, 0, cc::LeftAlt | cc::Enhanced},
         Ext(scan::AltEnd)},
        {"the grey Delete", {true, 0x2E, 83, 0, cc::Enhanced}, Ext(scan::Del)},
        {"Ctrl-Ins", {true, 0x2D, 82, 0, cc::RightCtrl | cc::Enhanced}, Ext(scan::CtrlIns)},
        {"Alt-X", {true, 'X', 45, u'x', cc::LeftAlt}, Ext(scan::AltX)},
        {"Alt-1", {true, '1', 2, u'1', cc::LeftAlt}, Ext(scan::AltDigit1)},
        {"Alt-0", {true, '0', 11, u'0', cc::LeftAlt}, Ext(scan::AltDigit1 + 9)},
        {"AltGr and a key", {true, 'Q', 16, u'@', cc::RightAlt | cc::LeftCtrl}, Char('@')},
        {"Alt and a keypad digit composes", {true, 0x64, 75, 0, cc::LeftAlt}, std::nullopt},
        {"Alt released with what it composed",
         {false, 0x12, 56, u'\u00e9', cc::LeftAlt},
         Char(130)},
        {"Alt released alone", {false, 0x12, 56, 0, 0}, std::nullopt},
        {"a letter released", {false, 'A', 30, u'a', 0}, std::nullopt},
        {"Shift alone", {true, 0x10, 42, 0, cc::Shift}, std::nullopt},
        {"Ctrl alone", {true, 0x11, 29, 0, cc::LeftCtrl}, std::nullopt},
        {"half a surrogate pair", {true, 0, 0, u'\xd83d', 0}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto key = MapConsoleKey(c.event);
        // Ends the test when only one side has a key, since the lines below would otherwise read
        // an empty c.key.
        ASSERT_EQ(key.has_value(), c.key.has_value()) << c.what;
        if (key) {
            EXPECT_EQ(key->ch, c.key->ch) << c.what;
            EXPECT_EQ(key->scan, c.key->scan) << c.what;
        }
    }
}

} // namespace
} // namespace tovik
