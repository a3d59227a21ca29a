#pragma once

#include "platform/terminal/dos_key.h"

#include <deque>
#include <functional>
#include <optional>
#include <string_view>

namespace tovik {

// One unit of terminal input: a character, or a key that the terminal library has already
// decoded into a PC scan code.
struct TermInput {
    char32_t ch = 0;
    int scan = -1;

    static constexpr TermInput character(char32_t c) { return TermInput{c, -1}; }
    static constexpr TermInput key(int scanCode) { return TermInput{0, scanCode}; }
    constexpr bool isKey() const { return scan >= 0; }
};

// Turns terminal input into DOS keys: typed characters into code page 437 bytes, control
// characters into their DOS codes, and escape sequences that the terminal library did not
// recognise (CSI, SS3, ESC x) into extended keys, with Shift, Ctrl and Alt as DOS reports
// them. A sequence of no PC key is swallowed whole as scan::NoDosKey; a lone Esc is Esc.
class KeyDecoder {
public:
    // The next input if it is there at once, without waiting.
    using ReadyInput = std::function<std::optional<TermInput>()>;

    // What SS3 P to S are: the VT100's PF1 to PF4 as F1 to F4 (xterm, tmux, screen), or,
    // where the terminal's entry gives F1 to F4 other sequences (PuTTY, the Linux console),
    // the keys in the PF keys' place on a PC keypad: NumLock, /, * and -.
    enum class PfKeys { FunctionKeys, Keypad };

    // `unicode`: characters are Unicode code points; otherwise they are Latin-1 bytes.
    explicit KeyDecoder(bool unicode = true, PfKeys pfKeys = PfKeys::FunctionKeys)
        : unicode_(unicode), pfKeys_(pfKeys) {}

    // Decodes one key starting with `first`; input that makes no key gives nothing.
    std::optional<DosKey> decode(TermInput first, const ReadyInput& ready);

    // Input read ahead while decoding that belongs to the next key.
    std::optional<TermInput> takePending();

    // The one key that a whole sequence of bytes makes (a key as a terminal entry defines
    // it), or nothing.
    static std::optional<DosKey> decodeSequence(std::string_view bytes,
                                                PfKeys pfKeys = PfKeys::FunctionKeys);

    PfKeys pfKeys() const { return pfKeys_; }

private:
    std::optional<DosKey> decodeEscape(const ReadyInput& ready);
    std::optional<DosKey> decodeCsi(const ReadyInput& ready);
    std::optional<DosKey> decodeSs3(const ReadyInput& ready);
    std::optional<DosKey> decodeCharacter(char32_t ch) const;

    bool unicode_;
    PfKeys pfKeys_;
    std::deque<TermInput> pending_;
};

} // namespace tovik
