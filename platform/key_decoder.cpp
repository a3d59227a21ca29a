#include "platform/key_decoder.h"

#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <string>

namespace tovik {
namespace {

struct SequenceKey {
    int number; // the first CSI parameter, or the final byte for SS3 and letter finals
    std::uint8_t scan;
};

// CSI n ~ (vt220 style, as xterm, tmux, screen and the Linux console send them).
constexpr std::array<SequenceKey, 18> TildeKeys = {{
    {1, scan::Home},
    {2, scan::Ins},
    {3, scan::Del},
    {4, scan::End},
    {5, scan::PgUp},
    {6, scan::PgDn},
    {7, scan::Home},
    {8, scan::End},
    {11, scan::F1},
    {12, scan::F1 + 1},
    {13, scan::F1 + 2},
    {14, scan::F1 + 3},
    {15, scan::F1 + 4},
    {17, scan::F1 + 5},
    {18, scan::F1 + 6},
    {19, scan::F1 + 7},
    {20, scan::F1 + 8},
    {21, scan::F1 + 9},
}};

// CSI and SS3 sequences ending in a letter.
constexpr std::array<SequenceKey, 11> LetterKeys = {{
    {'A', scan::Up},
    {'B', scan::Down},
    {'C', scan::Right},
    {'D', scan::Left},
    {'H', scan::Home},
    {'F', scan::End},
    {'Z', scan::ShiftTab},
    {'P', scan::F1},
    {'Q', scan::F1 + 1},
    {'R', scan::F1 + 2},
    {'S', scan::F1 + 3},
}};

std::optional<DosKey> lookup(const auto& table, int number) {
    const auto* found = std::find_if(table.begin(), table.end(),
                                     [number](const SequenceKey& k) { return k.number == number; });
    if (found == table.end()) {
        return std::nullopt;
    }
    return DosKey::extended(found->scan);
}

} // namespace

std::optional<TermInput> KeyDecoder::takePending() {
    if (pending_.empty()) {
        return std::nullopt;
    }
    const TermInput input = pending_.front();
    pending_.pop_front();
    return input;
}

std::optional<DosKey> KeyDecoder::decode(TermInput first, const ReadyInput& ready) {
    if (first.isKey()) {
        return DosKey::extended(static_cast<std::uint8_t>(first.scan));
    }
    if (first.ch == keychar::Esc) {
        return decodeEscape(ready);
    }
    return decodeCharacter(first.ch);
}

std::optional<DosKey> KeyDecoder::decodeCharacter(char32_t ch) const {
    switch (ch) {
    case 8:
    case 127:
        return DosKey::character(keychar::Backspace);
    case 10:
    case 13:
        return DosKey::character(keychar::Enter);
    default:
        break;
    }
    if (ch == 0) {
        return std::nullopt; // Ctrl-Space or Ctrl-@: NUL would read as an extended key
    }
    if (ch < 32) {
        return DosKey::character(static_cast<std::uint8_t>(ch));
    }
    if (!unicode_ && ch > 255) {
        return std::nullopt;
    }
    const auto byte = unicodeToCp437(ch);
    if (!byte) {
        return std::nullopt; // the code page has no such character
    }
    return DosKey::character(*byte);
}

std::optional<DosKey> KeyDecoder::decodeEscape(const ReadyInput& ready) {
    const auto next = ready();
    if (!next) {
        return DosKey::character(keychar::Esc);
    }
    if (!next->isKey()) {
        switch (next->ch) {
        case 'x':
        case 'X':
            return DosKey::extended(scan::AltX);
        case '[':
            return decodeCsi(ready);
        case 'O':
            return decodeSs3(ready);
        default:
            break;
        }
    }
    // Esc followed by something of its own: both are keys.
    pending_.push_back(*next);
    return DosKey::character(keychar::Esc);
}

std::optional<DosKey> KeyDecoder::decodeCsi(const ReadyInput& ready) {
    std::string params;
    for (;;) {
        const auto input = ready();
        if (!input || input->isKey()) {
            if (input) {
                pending_.push_back(*input);
            }
            return std::nullopt; // cut short: drop it rather than type its bytes
        }
        const char32_t c = input->ch;
        if (c == '[' && params.empty()) {
            // Linux console function keys: CSI [ A to CSI [ E are F1 to F5.
            const auto letter = ready();
            if (letter && !letter->isKey() && letter->ch >= 'A' && letter->ch <= 'E') {
                return DosKey::extended(static_cast<std::uint8_t>(scan::F1 + (letter->ch - 'A')));
            }
            return std::nullopt;
        }
        if (c >= 0x20 && c <= 0x3F) {
            params.push_back(static_cast<char>(c));
            continue;
        }
        if (c < 0x40 || c > 0x7E) {
            return std::nullopt;
        }
        if (c == '~') {
            int number = 0;
            for (const char p : params) {
                if (p < '0' || p > '9') {
                    break;
                }
                number = number * 10 + (p - '0');
                if (number > 1000) {
                    return std::nullopt;
                }
            }
            return lookup(TildeKeys, number);
        }
        return lookup(LetterKeys, static_cast<int>(c));
    }
}

std::optional<DosKey> KeyDecoder::decodeSs3(const ReadyInput& ready) {
    const auto input = ready();
    if (input && !input->isKey()) {
        if (input->ch == 'M') {
            return DosKey::character(keychar::Enter); // keypad Enter
        }
        if (auto key = lookup(LetterKeys, static_cast<int>(input->ch))) {
            return key;
        }
    }
    // Not a key sequence: Esc, then O, then whatever came.
    pending_.push_back(TermInput::character('O'));
    if (input) {
        pending_.push_back(*input);
    }
    return DosKey::character(keychar::Esc);
}

} // namespace tovik
