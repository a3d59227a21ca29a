/*
 * Turns a key code from ncurses into the input that the key decoder takes. A code is first checked
 * against those that are no key press, then looked up in a fixed table, and last traced back to
 * the byte sequence bound to it, which KeyDecoder reads by its own rules. CursesTerminal's readNow
 * passes each key code through here and reads on when nothing comes back.
 */
#include "platform/terminal/curses_keys.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <curses.h>
#include <memory>
#include <string>

namespace tovik {
namespace {

struct CursesKey {
    int code;
    TermInput input;
};

// Keys that ncurses decodes itself, by their DOS meaning. The keypad's own keys (KEY_A1
// and the like) go by their sequence, so that a keypad digit stays a digit.
const std::array<CursesKey, 28> CursesKeys = {{
    {KEY_HOME, TermInput::key(scan::Home)},     {KEY_FIND, TermInput::key(scan::Home)},
    {KEY_UP, TermInput::key(scan::Up)},         {KEY_PPAGE, TermInput::key(scan::PgUp)},
    {KEY_LEFT, TermInput::key(scan::Left)},     {KEY_RIGHT, TermInput::key(scan::Right)},
    {KEY_END, TermInput::key(scan::End)},       {KEY_SELECT, TermInput::key(scan::End)},
    {KEY_DOWN, TermInput::key(scan::Down)},     {KEY_NPAGE, TermInput::key(scan::PgDn)},
    {KEY_IC, TermInput::key(scan::Ins)},        {KEY_DC, TermInput::key(scan::Del)},
    {KEY_BTAB, TermInput::key(scan::ShiftTab)}, {KEY_BACKSPACE, TermInput::character(8)},
    {KEY_ENTER, TermInput::character(13)},      {KEY_F(1), TermInput::key(scan::F1)},
    {KEY_F(2), TermInput::key(scan::F1 + 1)},   {KEY_F(3), TermInput::key(scan::F1 + 2)},
    {KEY_F(4), TermInput::key(scan::F1 + 3)},   {KEY_F(5), TermInput::key(scan::F1 + 4)},
    {KEY_F(6), TermInput::key(scan::F1 + 5)},   {KEY_F(7), TermInput::key(scan::F1 + 6)},
    {KEY_F(8), TermInput::key(scan::F1 + 7)},   {KEY_F(9), TermInput::key(scan::F1 + 8)},
    {KEY_F(10), TermInput::key(scan::F1 + 9)},  {KEY_F(11), TermInput::key(scan::F11)},
    {KEY_F(12), TermInput::key(scan::F12)},     {KEY_SHOME, TermInput::key(scan::Home)},
}};

// Codes that are no key press.
constexpr std::array<int, 2> NotKeys = {KEY_RESIZE, KEY_MOUSE};

// keybound returns a string from malloc that the caller owns, so it must go back through free, not
// delete.
struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};

TermInput fromDosKey(DosKey key) {
    return key.isExtended() ? TermInput::key(key.scan) : TermInput::character(key.ch);
}

} // namespace

std::optional<TermInput> MapCursesKey(int code, KeyDecoder::PfKeys pfKeys) {
    // This test comes first: further down, a resize would end as NoDosKey and count as a key
    // press.
    if (std::find(NotKeys.begin(), NotKeys.end(), code) != NotKeys.end()) {
        return std::nullopt;
    }
    const auto* found = std::find_if(CursesKeys.begin(), CursesKeys.end(),
                                     [code](const CursesKey& k) { return k.code == code; });
    // The table wins over the terminal's binding: KEY_SHOME gives plain Home, whatever its
    // sequence says.
    if (found != CursesKeys.end()) {
        return found->input;
    }
    // The first sequence the terminal's entry binds to the code.
    const std::unique_ptr<char, FreeDeleter> bound(keybound(code, 0));
    if (bound) {
        // pfKeys must be the decoder's own setting, so that a sequence means the same whether
        // ncurses or the decoder recognises it.
        if (const auto key = KeyDecoder::decodeSequence(bound.get(), pfKeys)) {
            return fromDosKey(*key);
        }
    }
    // Reached when the code has no binding or its sequence does not decode.
    return TermInput::key(scan::NoDosKey);
}

} // namespace tovik
