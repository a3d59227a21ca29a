#include "platform/terminal/key_decoder.h"

#include "platform/screen/cp437.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace tovik {
namespace {

struct SequenceKey {
    int number; // the first CSI parameter, or the final byte for SS3 and letter finals
    std::uint8_t scan;
};

// CSI n ~ (vt220 style, as xterm, tmux, screen, PuTTY and the Linux console send them).
constexpr std::array<SequenceKey, 20> TildeKeys = {{
    {1, scan::Home},    {2, scan::Ins},     {3, scan::Del},     {4, scan::End},
    {5, scan::PgUp},    {6, scan::PgDn},    {7, scan::Home},    {8, scan::End},
    {11, scan::F1},     {12, scan::F1 + 1}, {13, scan::F1 + 2}, {14, scan::F1 + 3},
    {15, scan::F1 + 4}, {17, scan::F1 + 5}, {18, scan::F1 + 6}, {19, scan::F1 + 7},
    {20, scan::F1 + 8}, {21, scan::F1 + 9}, {23, scan::F11},    {24, scan::F12},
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

// rxvt's modified arrows: CSI a-d with Shift, SS3 a-d with Ctrl.
constexpr std::array<SequenceKey, 4> RxvtShiftArrows = {{
    {'a', scan::Up},
    {'b', scan::Down},
    {'c', scan::Right},
    {'d', scan::Left},
}};
constexpr std::array<SequenceKey, 4> RxvtCtrlArrows = {{
    {'a', scan::CtrlUp},
    {'b', scan::CtrlDown},
    {'c', scan::CtrlRight},
    {'d', scan::CtrlLeft},
}};

// The keypad in application mode (SS3 and a letter): the characters on its keys. The
// key DEC labels "," is where a PC keypad has "+".
struct KeypadKey {
    char32_t final;
    std::uint8_t ch;
};
constexpr std::array<KeypadKey, 18> KeypadKeys = {{
    {'p', '0'},
    {'q', '1'},
    {'r', '2'},
    {'s', '3'},
    {'t', '4'},
    {'u', '5'},
    {'v', '6'},
    {'w', '7'},
    {'x', '8'},
    {'y', '9'},
    {'j', '*'},
    {'k', '+'},
    {'l', '+'},
    {'m', '-'},
    {'n', '.'},
    {'o', '/'},
    {'X', '='},
    {'M', keychar::Enter},
}};

// SS3 P to S as the PF keys of a keypad: NumLock is a key of no DOS code.
struct PfKey {
    char32_t final;
    DosKey key;
};
constexpr std::array<PfKey, 4> PfKeypadKeys = {{
    {'P', DosKey::extended(scan::NoDosKey)},
    {'Q', DosKey::character('/')},
    {'R', DosKey::character('*')},
    {'S', DosKey::character('-')},
}};

// A key with Shift, Ctrl or Alt, by its DOS scan codes. Keys not listed keep their code.
struct ModifiedKey {
    std::uint8_t plain;
    std::uint8_t shift;
    std::uint8_t ctrl;
    std::uint8_t alt;
};
constexpr std::array<ModifiedKey, 22> ModifiedKeys = {{
    {scan::Home, scan::Home, scan::CtrlHome, scan::AltHome},
    {scan::Up, scan::Up, scan::CtrlUp, scan::AltUp},
    {scan::PgUp, scan::PgUp, scan::CtrlPgUp, scan::AltPgUp},
    {scan::Left, scan::Left, scan::CtrlLeft, scan::AltLeft},
    {scan::Right, scan::Right, scan::CtrlRight, scan::AltRight},
    {scan::End, scan::End, scan::CtrlEnd, scan::AltEnd},
    {scan::Down, scan::Down, scan::CtrlDown, scan::AltDown},
    {scan::PgDn, scan::PgDn, scan::CtrlPgDn, scan::AltPgDn},
    {scan::Ins, scan::Ins, scan::CtrlIns, scan::AltIns},
    {scan::Del, scan::Del, scan::CtrlDel, scan::AltDel},
    {scan::F1, scan::ShiftF1, scan::CtrlF1, scan::AltF1},
    {scan::F1 + 1, scan::ShiftF1 + 1, scan::CtrlF1 + 1, scan::AltF1 + 1},
    {scan::F1 + 2, scan::ShiftF1 + 2, scan::CtrlF1 + 2, scan::AltF1 + 2},
    {scan::F1 + 3, scan::ShiftF1 + 3, scan::CtrlF1 + 3, scan::AltF1 + 3},
    {scan::F1 + 4, scan::ShiftF1 + 4, scan::CtrlF1 + 4, scan::AltF1 + 4},
    {scan::F1 + 5, scan::ShiftF1 + 5, scan::CtrlF1 + 5, scan::AltF1 + 5},
    {scan::F1 + 6, scan::ShiftF1 + 6, scan::CtrlF1 + 6, scan::AltF1 + 6},
    {scan::F1 + 7, scan::ShiftF1 + 7, scan::CtrlF1 + 7, scan::AltF1 + 7},
    {scan::F1 + 8, scan::ShiftF1 + 8, scan::CtrlF1 + 8, scan::AltF1 + 8},
    {scan::F1 + 9, scan::ShiftF1 + 9, scan::CtrlF1 + 9, scan::AltF1 + 9},
    {scan::F11, scan::ShiftF11, scan::CtrlF11, scan::AltF11},
    {scan::F12, scan::ShiftF11 + 1, scan::CtrlF11 + 1, scan::AltF11 + 1},
}};

// Alt with a letter or digit key: the scan code of the key.
struct AltKey {
    char32_t ch;
    std::uint8_t scan;
};
constexpr std::array<AltKey, 38> AltKeys = {{
    {'q', 16},  {'w', 17},  {'e', 18},  {'r', 19},  {'t', 20},  {'y', 21},  {'u', 22},  {'i', 23},
    {'o', 24},  {'p', 25},  {'a', 30},  {'s', 31},  {'d', 32},  {'f', 33},  {'g', 34},  {'h', 35},
    {'j', 36},  {'k', 37},  {'l', 38},  {'z', 44},  {'x', 45},  {'c', 46},  {'v', 47},  {'b', 48},
    {'n', 49},  {'m', 50},  {'1', 120}, {'2', 121}, {'3', 122}, {'4', 123}, {'5', 124}, {'6', 125},
    {'7', 126}, {'8', 127}, {'9', 128}, {'0', 129}, {'-', 130}, {'=', 131},
}};

// Alt with an ASCII key, given as Esc and the key: the key's Alt scan code, or a key of its
// own that nothing answers where the PC has none (Alt with a sign).
DosKey altKey(char32_t key) {
    const char32_t lower = key >= 'A' && key <= 'Z' ? key + ('a' - 'A') : key;
    const auto* found = std::find_if(AltKeys.begin(), AltKeys.end(),
                                     [lower](const AltKey& k) { return k.ch == lower; });
    return DosKey::extended(found != AltKeys.end() ? found->scan : scan::NoDosKey);
}

std::optional<std::uint8_t> lookup(const auto& table, int number) {
    const auto* found = std::find_if(table.begin(), table.end(),
                                     [number](const SequenceKey& k) { return k.number == number; });
    if (found == table.end()) {
        return std::nullopt;
    }
    return found->scan;
}

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl). Ctrl wins, then Alt.
DosKey withModifier(std::uint8_t plain, int modifier) {
    const int bits = modifier - 1;
    const auto* found = std::find_if(ModifiedKeys.begin(), ModifiedKeys.end(),
                                     [plain](const ModifiedKey& k) { return k.plain == plain; });
    if (bits <= 0 || found == ModifiedKeys.end()) {
        return DosKey::extended(plain);
    }
    if ((bits & 4) != 0) {
        return DosKey::extended(found->ctrl);
    }
    if ((bits & 2) != 0) {
        return DosKey::extended(found->alt);
    }
    return DosKey::extended((bits & 1) != 0 ? found->shift : plain);
}

std::optional<DosKey> keyOf(std::optional<std::uint8_t> plain, int modifier) {
    return withModifier(plain.value_or(scan::NoDosKey), modifier);
}

// The numbers of a CSI parameter string ("1;5"): missing ones are 0, too large ones -1.
std::vector<int> numbers(const std::string& params) {
    std::vector<int> out(1, 0);
    for (const char p : params) {
        if (p == ';' || p == ':') {
            out.push_back(0);
        } else if (p >= '0' && p <= '9' && out.back() >= 0) {
            out.back() = out.back() * 10 + (p - '0');
            if (out.back() > 1000) {
                out.back() = -1;
            }
        }
    }
    return out;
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

std::optional<DosKey> KeyDecoder::decodeSequence(std::string_view bytes, PfKeys pfKeys) {
    std::deque<TermInput> inputs;
    for (const char c : bytes) {
        inputs.push_back(TermInput::character(static_cast<unsigned char>(c)));
    }
    const ReadyInput ready = [&inputs]() -> std::optional<TermInput> {
        if (inputs.empty()) {
            return std::nullopt;
        }
        const TermInput input = inputs.front();
        inputs.pop_front();
        return input;
    };
    KeyDecoder decoder(true, pfKeys);
    const auto first = ready();
    if (!first) {
        return std::nullopt;
    }
    const auto key = decoder.decode(*first, ready);
    if (!inputs.empty() || !decoder.pending_.empty()) {
        return std::nullopt; // more than one key
    }
    return key;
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
    if (const auto byte = unicodeToCp437(ch)) {
        return DosKey::character(*byte);
    }
    // Alt as the meta bit: the key's character with bit 7 set, as a byte or as the code
    // point of that byte. Only where the code page has no such character to type.
    if (ch >= 0xA0 && ch <= 0xFF) {
        if (const DosKey alt = altKey(ch & 0x7F); alt.scan != scan::NoDosKey) {
            return alt;
        }
    }
    return std::nullopt; // the code page has no such character
}

std::optional<DosKey> KeyDecoder::decodeEscape(const ReadyInput& ready) {
    const auto next = ready();
    if (!next) {
        return DosKey::character(keychar::Esc);
    }
    if (!next->isKey()) {
        switch (next->ch) {
        case keychar::Tab:
            return DosKey::extended(scan::ShiftTab); // the Linux console's entry has it so
        // Alt with Backspace (BS or DEL) and with Enter: as Esc and the key, Esc would throw
        // away what was typed in the field before the key acts.
        case keychar::Backspace:
        case 0x7F:
            return DosKey::extended(scan::AltBackspace);
        case keychar::Enter:
            return DosKey::extended(scan::AltEnter);
        case '[':
            return decodeCsi(ready);
        case 'O':
            return decodeSs3(ready);
        default:
            break;
        }
        // Most terminals send Alt with a key so. Never Esc and the key: Esc would drop what
        // was typed, or leave the command, and the key would then act on its own.
        if (next->ch > ' ' && next->ch < 0x7F) {
            return altKey(next->ch);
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
            return DosKey::extended(scan::NoDosKey);
        }
        if (c == '$' && !params.empty()) {
            // rxvt: CSI n $ is the key with Shift, CSI n ^ with Ctrl, CSI n @ with both.
            return keyOf(lookup(TildeKeys, numbers(params).front()), 2);
        }
        if (c >= 0x20 && c <= 0x3F) {
            params.push_back(static_cast<char>(c));
            if (params.size() > 32) {
                return DosKey::extended(scan::NoDosKey);
            }
            continue;
        }
        if (c < 0x40 || c > 0x7E) {
            return std::nullopt;
        }
        const std::vector<int> n = numbers(params);
        const int modifier = n.size() > 1 ? n[1] : 1;
        switch (c) {
        case '~':
            return keyOf(lookup(TildeKeys, n.front()), modifier);
        case '^':
            return keyOf(lookup(TildeKeys, n.front()), 5);
        case '@':
            return keyOf(lookup(TildeKeys, n.front()), 6);
        default:
            break;
        }
        if (const auto shifted = lookup(RxvtShiftArrows, static_cast<int>(c))) {
            return DosKey::extended(*shifted);
        }
        return keyOf(lookup(LetterKeys, static_cast<int>(c)), modifier);
    }
}

std::optional<DosKey> KeyDecoder::decodeSs3(const ReadyInput& ready) {
    auto input = ready();
    // Some terminals put the modifier between SS3 and the letter.
    int modifier = 1;
    if (input && !input->isKey() && input->ch >= '1' && input->ch <= '9') {
        modifier = static_cast<int>(input->ch - '0');
        input = ready();
        if (!input || input->isKey()) {
            if (input) {
                pending_.push_back(*input);
            }
            return std::nullopt; // cut short
        }
    }
    if (!input) {
        return altKey('O');
    }
    if (input->isKey()) {
        pending_.push_back(*input);
        return altKey('O');
    }
    const char32_t c = input->ch;
    if (const auto ctrl = lookup(RxvtCtrlArrows, static_cast<int>(c))) {
        return DosKey::extended(*ctrl);
    }
    if (pfKeys_ == PfKeys::Keypad && modifier == 1) {
        const auto* pf = std::find_if(PfKeypadKeys.begin(), PfKeypadKeys.end(),
                                      [c](const PfKey& k) { return k.final == c; });
        if (pf != PfKeypadKeys.end()) {
            return pf->key;
        }
    }
    if (const auto letter = lookup(LetterKeys, static_cast<int>(c))) {
        return withModifier(*letter, modifier);
    }
    const auto* keypad = std::find_if(KeypadKeys.begin(), KeypadKeys.end(),
                                      [c](const KeypadKey& k) { return k.final == c; });
    if (keypad != KeypadKeys.end()) {
        return DosKey::character(keypad->ch);
    }
    if (c >= 0x40 && c <= 0x7E) {
        return DosKey::extended(scan::NoDosKey); // a key of its own, swallowed whole
    }
    // Not a key sequence: Alt-O, then whatever came.
    pending_.push_back(*input);
    return altKey('O');
}

} // namespace tovik
