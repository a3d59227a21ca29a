/*
 * Feeds terminal input to KeyDecoder and compares the DOS keys that come out with tables of
 * expected ones. Most cases start as a byte string, which utf8Inputs turns into a queue of code
 * points. decodeAll then runs that queue through a fresh decoder until both the queue and the
 * decoder are empty. The last table skips the queue and gives whole strings to the static
 * decodeSequence, which must find exactly one key or none.
 */
#include "platform/terminal/key_decoder.h"
#include "support/test_console.h"

#include <deque>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovik {
namespace {

// Code points of a UTF-8 byte string, as the terminal library hands them over.
std::deque<TermInput> utf8Inputs(std::string_view bytes) {
    // The lead byte tells how many continuation bytes follow and which of its own bits belong to
    // the value. For C3 A9, C3 & 1F is 3 and one more byte follows, so the value is (3 << 6) | 29
    // hex, which is E9, the letter é.
    std::deque<TermInput> inputs;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        char32_t ch = b;
        std::size_t extra = 0;
        if (b >= 0xF0) {
            ch = b & 0x07;
            extra = 3;
        } else if (b >= 0xE0) {
            ch = b & 0x0F;
            extra = 2;
        } else if (b >= 0xC0) {
            ch = b & 0x1F;
            extra = 1;
        }
        // The bound on i + k keeps a sequence cut short at the end of the string from reading past
        // it; the bits gathered so far are then handed over as they are.
        for (std::size_t k = 1; k <= extra && i + k < bytes.size(); ++k) {
            ch = (ch << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        }
        inputs.push_back(TermInput::character(ch));
        i += extra + 1;
    }
    return inputs;
}

// Decodes everything; all of `inputs` counts as having arrived at once.
std::vector<DosKey> decodeAll(std::deque<TermInput> inputs, bool unicode = true,
                              KeyDecoder::PfKeys pfKeys = KeyDecoder::PfKeys::FunctionKeys) {
    KeyDecoder decoder(unicode, pfKeys);
    // The queue is captured by reference and shrinks with each call, so inputs the decoder draws
    // while inside decode are not offered again by the loop below. An empty answer means that
    // nothing more has arrived, which is how a lone Esc can be told from the start of a sequence.
    const KeyDecoder::ReadyInput ready = [&inputs]() -> std::optional<TermInput> {
        if (inputs.empty()) {
            return std::nullopt;
        }
        const TermInput input = inputs.front();
        inputs.pop_front();
        return input;
    };
    std::vector<DosKey> keys;
    // What the decoder holds back is asked for before the queue, so that an input it has read
    // ahead of keeps its place before later ones. The loop ends only when both have nothing left.
    for (;;) {
        auto input = decoder.takePending();
        if (!input) {
            input = ready();
        }
        if (!input) {
            return keys;
        }
        // A decoded input need not give a key: a euro sign, which code page 437 lacks, adds
        // nothing to the list.
        if (const auto key = decoder.decode(*input, ready)) {
            keys.push_back(*key);
        }
    }
}

// Takes a character code of code page 437, so é is C(130) and Enter is C(13).
DosKey C(std::uint8_t c) {
    return DosKey::character(c);
}
// Takes the second code of an extended key: X(72) is the up arrow, and X(255) is what the tables
// expect for a key that the PC does not have.
DosKey X(std::uint8_t s) {
    return DosKey::extended(s);
}

struct Case {
    const char* what;
    std::string bytes;
    std::vector<DosKey> keys;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// It prints the description in place of the raw escape bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.what;
}

class TerminalSequences : public ::testing::TestWithParam<Case> {};

TEST_P(TerminalSequences, DecodeToDosKeys) {
    const Case& c = GetParam();
    EXPECT_EQ(decodeAll(utf8Inputs(c.bytes)), c.keys) << c.what;
}

// Some strings are split because a hex escape takes in every hex digit after it: "\x1b" directly
// followed by a would be read as one number. In the meta bit row, C3 B8 is F8, which is x plus 80
// hex and not in the code page, so it reads as Alt-x; C3 B1 is ñ, which the code page has, so it
// stays character 164.
const Case Sequences[] = {
    {"plain letters", "aZ5", {C('a'), C('Z'), C('5')}},
    {"Enter as CR and as LF", "\r\n", {C(13), C(13)}},
    {"Backspace as BS and DEL", "\b\x7f", {C(8), C(8)}},
    {"Tab", "\t", {C(9)}},
    {"lone Esc", "\x1b", {C(27)}},
    {"Alt with a letter or digit as Esc and the key: the PC's Alt key",
     "\x1b"
     "a\x1bQ\x1b"
     "1",
     {X(30), X(16), X(120)}},
    {"Alt with a key of no PC Alt code is swallowed, never Esc and the key",
     "\x1b.\x1b~",
     {X(255), X(255)}},
    {"Alt with Backspace (BS or DEL) and with Enter as Esc and the key",
     "\x1b\b\x1b\x7f\x1b\r",
     {X(14), X(14), X(28)}},
    {"Esc before another control or a character beyond ASCII keeps both",
     "\x1b\x01\x1b\xc3\xa9",
     {C(27), C(1), C(27), C(130)}},
    {"Esc Esc", "\x1b\x1b", {C(27), C(27)}},
    {"Alt-x and Alt-X", "\x1bx\x1bX", {X(45), X(45)}},
    {"xterm arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {X(72), X(80), X(77), X(75)}},
    {"application-mode arrows", "\x1bOA\x1bOB\x1bOC\x1bOD", {X(72), X(80), X(77), X(75)}},
    {"CSI H and F", "\x1b[H\x1b[F", {X(71), X(79)}},
    {"SS3 H and F", "\x1bOH\x1bOF", {X(71), X(79)}},
    {"tmux and screen Home and End", "\x1b[1~\x1b[4~", {X(71), X(79)}},
    {"rxvt Home and End", "\x1b[7~\x1b[8~", {X(71), X(79)}},
    {"Ins Del PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {X(82), X(83), X(73), X(81)}},
    {"bare CSI Z is Shift-Tab", "\x1b[Z", {X(15)}},
    {"Esc Tab is Shift-Tab, as the linux entry has it", "\x1b\t", {X(15)}},
    {"F1-F4 as SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {X(59), X(60), X(61), X(62)}},
    {"F5 F6 F10 as CSI n ~", "\x1b[15~\x1b[17~\x1b[21~", {X(63), X(64), X(68)}},
    {"Linux console F1 and F5", "\x1b[[A\x1b[[E", {X(59), X(63)}},
    {"Shift arrow is the arrow", "\x1b[1;2C\x1b[1;2A", {X(77), X(72)}},
    {"Ctrl and Alt arrows",
     "\x1b[1;5C\x1b[1;5D\x1b[1;3A\x1b[1;7B",
     {X(116), X(115), X(152), X(145)}},
    {"Ctrl-Home, Ctrl-PgDn, Alt-Del", "\x1b[1;5H\x1b[6;5~\x1b[3;3~", {X(119), X(118), X(163)}},
    {"F11 and F12", "\x1b[23~\x1b[24~", {X(133), X(134)}},
    {"modified function keys",
     "\x1b[1;2P\x1b[15;5~\x1b[24;3~\x1bO5R",
     {X(84), X(98), X(140), X(96)}},
    {"rxvt modified arrows",
     "\x1bOa\x1bOd\x1b[b\x1b[2^\x1b[3$",
     {X(141), X(115), X(80), X(146), X(83)}},
    {"keypad in application mode",
     "\x1bOp\x1bOy\x1bOn\x1bOk\x1bOl\x1bOm\x1bOj\x1bOo",
     {C('0'), C('9'), C('.'), C('+'), C('+'), C('-'), C('*'), C('/')}},
    {"keypad Enter", "\x1bOM", {C(13)}},
    {"keys of no PC key are swallowed whole, as keys",
     "\x1b[99~a\x1b[25;2~\x1bOE\x1b[E\x1b[1;5Xb",
     {X(255), C('a'), X(255), X(255), X(255), X(255), C('b')}},
    {"Linux console keys beyond F5", "\x1b[[Z", {X(255)}},
    {"Esc O without a key letter is Alt-O", "\x1bO", {X(24)}},
    {"Esc O before a control is Alt-O and the control", "\x1bO\r", {X(24), C(13)}},
    {"UTF-8 to code page 437",
     "\xc3\xa9\xc3\x87\xe2\x96\x91\xc2\xa0",
     {C(130), C(128), C(176), C(255)}},
    {"characters the code page lacks are dropped",
     "\xe2\x82\xac"
     "a\xc5\x93",
     {C('a')}},
    {"Alt as the meta bit in UTF-8 form", "\xc3\xb8\xc3\x98\xc3\xb1", {X(45), X(45), C(164)}},
    {"control characters pass as themselves", "\x01\x1a", {C(1), C(26)}},
};

INSTANTIATE_TEST_SUITE_P(Decoder, TerminalSequences, ::testing::ValuesIn(Sequences),
                         test::CaseName<Case>);

// The number given to TermInput::key comes out unchanged as the extended code, with a plain
// character between two such keys to show that the order holds.
TEST(KeyDecoder, KeysDecodedByTheTerminalLibraryPassThrough) {
    const std::deque<TermInput> inputs = {TermInput::key(71), TermInput::character('q'),
                                          TermInput::key(15)};
    EXPECT_EQ(decodeAll(inputs), (std::vector<DosKey>{X(71), C('q'), X(15)}));
}

// Esc with a character is Alt, but Esc with an already decoded key is two keys. Since decode
// returns at most one key per call, the pair needs two turns of the loop in decodeAll.
TEST(KeyDecoder, EscBeforeADecodedKeyKeepsBoth) {
    const std::deque<TermInput> inputs = {TermInput::character(27), TermInput::key(72)};
    EXPECT_EQ(decodeAll(inputs), (std::vector<DosKey>{C(27), X(72)}));
}

TEST(KeyDecoder, Latin1BytesOutsideUnicodeLocales) {
    // Alt-x with the meta bit set is the byte 0xF8 (0xD8 with Shift), which code page 437
    // does not hold.
    EXPECT_EQ(decodeAll({TermInput::character(0xF8), TermInput::character(0xD8)}, false),
              (std::vector<DosKey>{X(45), X(45)}));
    // E9 is also the letter i with the meta bit set, but the code page holds é, so the character
    // wins and gives 130.
    const std::deque<TermInput> inputs = {TermInput::character(0xE9), TermInput::character(0x41)};
    EXPECT_EQ(decodeAll(inputs, false), (std::vector<DosKey>{C(130), C('A')}));
}

// Where the entry puts F1 to F4 elsewhere (PuTTY), SS3 P to S are keypad keys; the
// other SS3 keys are as anywhere.
TEST(KeyDecoder, PfKeysAsTheKeypadWhereTheEntrySaysSo) {
    // Only the unmodified P to S change meaning. The last sequence carries modifier 5, so it is
    // still Ctrl-F2, X(95), and not the keypad's slash.
    EXPECT_EQ(decodeAll(utf8Inputs("\x1bOP\x1bOQ\x1bOR\x1bOS\x1bOw\x1bOA\x1bO5Q"), true,
                        KeyDecoder::PfKeys::Keypad),
              (std::vector<DosKey>{X(255), C('/'), C('*'), C('-'), C('7'), X(72), X(95)}));
}

// An empty key means that the bytes are not exactly one key.
struct Defined {
    const char* what;
    std::string bytes;
    std::optional<DosKey> key;
};
void PrintTo(const Defined& d, std::ostream* out) {
    *out << d.what;
}

class DefinedSequences : public ::testing::TestWithParam<Defined> {};

// Keys as a terminal entry defines them, when the terminal library hands over only a code.
TEST_P(DefinedSequences, AreOneKey) {
    // No decoder object or input queue is involved: the string must be used up by a single key, so
    // two arrows in a row give nothing rather than the first arrow.
    EXPECT_EQ(KeyDecoder::decodeSequence(GetParam().bytes), GetParam().key);
}

const Defined DefinedKeys[] = {
    {"PuTTY F1 in its VT100 mode", "\x1bOP", X(59)},
    {"keypad plus", "\x1bOl", C('+')},
    {"Ctrl-Up", "\x1b[1;5A", X(141)},
    {"Backspace", "\x7f", C(8)},
    {"two keys are none", "\x1b[A\x1b[B", std::nullopt},
    {"nothing", "", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Decoder, DefinedSequences, ::testing::ValuesIn(DefinedKeys),
                         test::CaseName<Defined>);

} // namespace
} // namespace tovik
