/*
 * Checks the notes that tell how callers will see an action line differently from its preview.
 * Small builders spell out the expected wording, and tables of cases compare it with what
 * RenegadeReadingNotes returns for a line and its number from 1 to 4. Two larger tests then hold
 * that function against RenegadeReadingNotesByCells on drawn and constructed lines, at each block
 * width the host offers. The last tests cover the name and code lookups, IsTeleconferenceCommand
 * and IsRenegadeCode.
 */
#include "commands/line_marks.h"
#include "commands/renegade_reading.h"
#include "support/test_console.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace tovik {
namespace {

using test::CaseName;

// The notes are compared as a whole list, so their order counts and an unexpected extra note fails
// the case. An empty list says that callers get what the preview shows.
struct NoteCase {
    const char* what;
    std::string line;
    int k; // which of the four lines
    std::vector<ReadingNote> notes;
};

} // namespace

// The unnamed namespace is closed around this function because GoogleTest finds PrintTo by
// argument-dependent lookup, which for a type declared outside an unnamed namespace does not look
// inside it. The kind needs the cast, since a scoped enumeration has no stream output of its own.
void PrintTo(const ReadingNote& note, std::ostream* os) {
    *os << static_cast<int>(note.kind) << " " << note.text;
}

namespace {

// This one stays in the unnamed namespace because NoteCase is declared there.
void PrintTo(const NoteCase& c, std::ostream* os) {
    *os << c.what;
}

// `check` with plain lines marked at each width the host has; the widest is used again after.
template <typename Check> void AtEveryMarkWidth(Check check) {
    // A width the host lacks is skipped. The trace adds the width to each failure message, since
    // the same line is checked once for each width.
    for (const MarkWidth width : {MarkWidth::Sixteen, MarkWidth::ThirtyTwo}) {
        if (HostMarks(width)) {
            SCOPED_TRACE(width == MarkWidth::Sixteen ? "16 bytes a block" : "32 bytes a block");
            MarkAt(width);
            check();
        }
    }
    // The chosen width stays in force after the loop, so it is put back for the tests that run
    // later.
    MarkAt(MarkWidth::ThirtyTwo);
}

// Zero times gives an empty string, which the tests on block edges rely on when the text in front
// is shorter than one piece.
std::string Repeated(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// Filler that is plain text: each x takes one byte in the line and one character on the screen, so
// X(158) puts the next piece exactly two characters before the 160.
std::string X(std::size_t n) {
    return std::string(n, 'x');
}

ReadingNote Lost(int n) {
    return {NoteKind::Cut, "Callers lose the last " + std::to_string(n) + " character" +
                               (n == 1 ? "" : "s") + ": Renegade keeps 160."};
}

// The default wording is for codes replaced by some ordinary value. Codes with an effect of their
// own, such as a path, an empty value or a cleared screen, pass their own ending.
ReadingNote Code(std::string_view code, std::string_view what = "callers see its value.") {
    return {NoteKind::Code,
            "\"" + std::string(code) + "\" is one of Renegade's own codes: " + std::string(what)};
}

// The argument is the % with the one character behind it, or the % alone when it ends the line.
ReadingNote Dropped(std::string_view what) {
    return {NoteKind::Percent, "Renegade drops the % of \"" + std::string(what) + "\"."};
}

// Stands for |24 to |99. The preview treats |24 as a colour and shows |25 and up as text, so both
// sides of that border are tested.
ReadingNote NoColour(std::string_view code) {
    return {NoteKind::Pipe, "Renegade sets no colour for \"" + std::string(code) +
                                "\": the colour stays as it was."};
}

const ReadingNote Tab{NoteKind::Tab,
                      "Renegade sends a tab as it is: callers' terminals move to the next tab "
                      "stop."};
// When this note applies, only a password handed to the door can stand beside it, and that note
// comes first.
const ReadingNote Door{NoteKind::Exec,
                       "Renegade runs a door (:EXEC) instead of showing this line."};

// For a three-character code that starts inside the 160 and ends outside it. The second argument
// tells what the remaining one or two characters turn into.
ReadingNote Split(std::string_view code, std::string_view instead) {
    return {NoteKind::Split,
            "Renegade's 160 cuts \"" + std::string(code) + "\" in two: " + std::string(instead)};
}

// The code is quoted as typed, so %p4 and %P4 give different texts. The case of a password handed
// to a door has other wording and builds its note in place.
ReadingNote Shows(std::string_view code, std::string_view password) {
    return {NoteKind::Secret,
            "\"" + std::string(code) + "\" shows callers " + std::string(password) + "!"};
}

// One fixture serves all the groups of cases below; the group name becomes the prefix of the test
// names and tells which kind of note broke.
class RenegadeNotes : public ::testing::TestWithParam<NoteCase> {};

TEST_P(RenegadeNotes, SayWhatCallersGetOtherwiseThanPreviewed) {
    const NoteCase& c = GetParam();
    EXPECT_EQ(RenegadeReadingNotes(c.line, c.k), c.notes);
}

// Each case here expects no note at all, which guards against warnings on ordinary lines. A
// trailing %S belongs here because a code needs two characters behind its %, so nothing can turn
// it into another code.
INSTANTIATE_TEST_SUITE_P(
    AsPreviewed, RenegadeNotes,
    ::testing::Values(
        NoteCase{"plain text", "%S waves at %R.", 2, {}},
        NoteCase{"all four placeholders and colours", "^1%s hugs %r |04and %G %h|23", 3, {}},
        NoteCase{"an empty line", "", 1, {}},
        // The head's MCI knows these; 1.19's puts in the placeholder instead.
        NoteCase{"S and G codes of later versions", "%SA %sd %SM %SP %SU %GN", 4, {}},
        NoteCase{"a placeholder at the end", "hugs %S", 1, {}}),
    CaseName<NoteCase>);

// What callers lose counts only what shows: colour codes and empty values cost nothing.
INSTANTIATE_TEST_SUITE_P(
    Cut, RenegadeNotes,
    ::testing::Values(
        NoteCase{"160 characters as the sender's line", X(160), 1, {}},
        NoteCase{"158 characters as the others' line", X(158), 2, {}},
        NoteCase{"160 characters as the others' line lose two to the ^0", X(160), 3, {Lost(2)}},
        NoteCase{"one character too many", X(161), 4, {Lost(1)}},
        NoteCase{"a 256-character line", X(256), 1, {Lost(96)}},
        NoteCase{"names substituted count", X(150) + "%S%S", 1, {Lost(2)}},
        NoteCase{"a colour code past the cut costs nothing", X(160) + "|07abc", 3, {Lost(5)}},
        NoteCase{"colour codes before the cut hide nothing",
                 Repeated("|07", 10) + X(140),
                 1,
                 {Lost(10)}},
        NoteCase{"an empty value takes no room",
                 X(157) + "%AOabc",
                 1,
                 {Lost(3), Code("%AO", "callers see nothing of it.")}},
        NoteCase{"what lies past the cut is no note", X(160) + "|99%", 1, {}},
        NoteCase{"several notes in order", "\t" + Repeated("%S", 100), 2, {Lost(443), Tab}}),
    CaseName<NoteCase>);

// X(158) leaves room for two characters of the code, X(159) for its % alone. Fifty-two times "%S "
// is 156 bytes, so %SN straddles byte 160 there too, but the names have already filled 364
// characters and no split is reported. %ZZ is cut at the same place, yet it is no code, so it only
// gets the note on its dropped %.
INSTANTIATE_TEST_SUITE_P(
    Split, RenegadeNotes,
    ::testing::Values(
        NoteCase{"its first two characters make a placeholder",
                 X(158) + "%SN",
                 1,
                 {Lost(1), Split("%SN", "callers see Sender in its place.")}},
        NoteCase{"its % is dropped",
                 X(158) + "%UN",
                 2,
                 {Lost(3), Split("%UN", "callers see \"U\" in its place.")}},
        NoteCase{"only its % is read",
                 X(159) + "%SN",
                 4,
                 {Lost(3), Split("%SN", "callers see nothing of it.")}},
        NoteCase{"the names already took its place", Repeated("%S ", 52) + "xx%SN", 1, {Lost(209)}},
        NoteCase{"no code, no split", X(158) + "%ZZ", 1, {Lost(1), Dropped("%Z")}}),
    CaseName<NoteCase>);

// A line gets one note for its first code, however many follow, and likewise one for its first
// dropped %. In the last case 27 names make 162 characters, so %UN lies beyond what callers see:
// the 4 characters behind the names add to the 2 already over, giving Lost(6) and no note on the
// code.
INSTANTIATE_TEST_SUITE_P(
    Codes, RenegadeNotes,
    ::testing::Values(
        NoteCase{
            "one of Renegade's codes the preview leaves as typed", "%SN is here", 1, {Code("%SN")}},
        NoteCase{"%H and a digit", "%H1", 4, {Code("%H1")}},
        NoteCase{"another letter's code", "%UN waves", 2, {Code("%UN")}},
        NoteCase{"a code of either case", "%vR", 3, {Code("%vR")}},
        NoteCase{"only the first code", "%UN %BN", 3, {Code("%UN")}},
        NoteCase{"codes of later versions are dropped %",
                 "%AC %BT %CO %EC %FT %MT %NL %OS %TG %TS %US",
                 2,
                 {Dropped("%A")}},
        NoteCase{"a path", "%PD", 1, {Code("%PD", "callers see a path of the board.")}},
        NoteCase{"another path", "%p7", 1, {Code("%p7", "callers see a path of the board.")}},
        NoteCase{"the bulletins' file name",
                 "%PB",
                 2,
                 {Code("%PB", "callers see a file name of the board.")}},
        NoteCase{"the sender's phone number",
                 "call %pn",
                 2,
                 {Code("%pn", "callers see the sender's phone number.")}},
        NoteCase{"the sender's caller ID",
                 "%IP",
                 3,
                 {Code("%IP", "callers see the sender's caller ID.")}},
        NoteCase{"an empty value", "%PO", 4, {Code("%PO", "callers see nothing of it.")}},
        NoteCase{"a form feed", "%CL", 2, {Code("%CL", "it clears the callers' screens.")}},
        NoteCase{"a new line", "%LF", 2, {Code("%LF", "callers get a new line there.")}},
        NoteCase{"a code the names already pushed out", Repeated("%S", 27) + " %UN", 1, {Lost(6)}}),
    CaseName<NoteCase>);

// Passwords follow stricter rules than other codes: each one is reported, once, ahead of all other
// notes. They are reported even when the names as counted would push them past the 160, because
// shorter names could bring them back into view. Only a code that lies past the first 160
// characters of the line itself, or is cut by them, is left out.
INSTANTIATE_TEST_SUITE_P(
    Secrets, RenegadeNotes,
    ::testing::Values(
        NoteCase{"the sysop password", "%P4", 2, {Shows("%P4", "the sysop password")}},
        NoteCase{"in lower case", "pw %p4", 1, {Shows("%p4", "the sysop password")}},
        NoteCase{"the new-user password", "%P5", 3, {Shows("%P5", "the new-user password")}},
        NoteCase{"the minimum baud override password",
                 "%p6",
                 4,
                 {Shows("%p6", "the minimum baud override password")}},
        NoteCase{"each password once, before every other note",
                 "%BN %P4 %P4 %p5 %",
                 1,
                 {Shows("%P4", "the sysop password"), Shows("%p5", "the new-user password"),
                  Code("%BN"), Dropped("%")}},
        NoteCase{"whatever length the names have",
                 Repeated("%S", 27) + " %P4",
                 1,
                 {Shows("%P4", "the sysop password"), Lost(6)}},
        NoteCase{"not past the read", X(160) + "%P4", 1, {Lost(3)}},
        NoteCase{"cut in two it is none",
                 X(158) + "%P4",
                 2,
                 {Lost(3), Split("%P4", "callers see \"P\" in its place.")}},
        NoteCase{"handed to a door",
                 ":EXEC D%P4",
                 1,
                 {{NoteKind::Secret, "\"%P4\" hands the sysop password to the door!"}, Door}}),
    CaseName<NoteCase>);

// Percent signs are paired from the left, so in %%SN the first % takes the second with it and SN
// is left as text. In the last case 30 names make 180 characters and the x one more, while the
// dropped % counts for nothing: 181 less 160 is 21.
INSTANTIATE_TEST_SUITE_P(
    Percent, RenegadeNotes,
    ::testing::Values(
        NoteCase{"a % before a blank", "100% fun", 2, {Dropped("% ")}},
        NoteCase{"a % at the end", "100%", 2, {Dropped("%")}},
        NoteCase{"a % before letters that are no code", "%ZZ tops", 2, {Dropped("%Z")}},
        NoteCase{"%% before a placeholder drops one", "%%S", 1, {Dropped("%%")}},
        NoteCase{"%% hides a code from MCI", "%%SN", 1, {Dropped("%%")}},
        NoteCase{"a code needs two characters behind its %", "ab%U", 1, {Dropped("%U")}},
        // MCI went on behind "%S%", which it did not know, so it never saw %UN.
        NoteCase{"a % that ends what MCI skipped", "%S%UN", 1, {Dropped("%U")}},
        NoteCase{"a % the names already pushed out", Repeated("%S", 30) + "%x", 1, {Lost(21)}}),
    CaseName<NoteCase>);

// Values go in before colours are read. In |2%AO5 the empty value vanishes and leaves |25, which
// is then reported although it was never typed that way. In the case with 27 names the pipe lies
// past the 160, so only the 2 characters lost are noted.
INSTANTIATE_TEST_SUITE_P(
    PipesAndTabs, RenegadeNotes,
    ::testing::Values(
        NoteCase{"a pipe code Renegade sets no colour for", "|25hi", 2, {NoColour("|25")}},
        NoteCase{"|24 sets none either", "a|24b", 3, {NoColour("|24")}},
        NoteCase{"|99 is the last", "|99", 1, {NoColour("|99")}},
        NoteCase{"a pipe after a caret is still one", "^|30", 1, {NoColour("|30")}},
        NoteCase{"an empty value inside a pipe code",
                 "|2%AO5",
                 1,
                 {Code("%AO", "callers see nothing of it."), NoColour("|25")}},
        NoteCase{"a pipe the names already pushed out", Repeated("%S", 27) + "|25", 1, {Lost(2)}},
        NoteCase{"a tab", "a\tb", 1, {Tab}}, NoteCase{"a tab after a colour", "^1\t", 4, {Tab}}),
    CaseName<NoteCase>);

// MCI puts the values in before the sender's line is tested for :EXEC; nothing of such a
// line is shown, so it gets no other note.
INSTANTIATE_TEST_SUITE_P(
    Exec, RenegadeNotes,
    ::testing::Values(NoteCase{"a door in the sender's line", ":exec Dgame.bat", 1, {Door}},
                      NoteCase{":EXEC elsewhere is text", ":EXEC Dgame.bat", 2, {}},
                      NoteCase{"behind an empty value", "%AO:EXEC Dgame.bat", 1, {Door}},
                      NoteCase{"behind two", "%c+%Po:eXeC", 1, {Door}},
                      NoteCase{"behind a value it is text", "%SN:EXEC Dgame.bat", 1, {Code("%SN")}},
                      NoteCase{"the rest of a door's line is the door's",
                               ":EXEC Dgame %% |25 \t" + X(200),
                               1,
                               {Door}}),
    CaseName<NoteCase>);

// Plain lines are read by counting on their bytes; whatever they hold, the notes are those of
// the reading a character at a time. Lines where a name, a dropped %, a colour or the 160
// meet, then lines drawn from the characters that matter.
TEST(RenegadeNotes, OfPlainLinesAreThoseReadCharacterByCharacter) {
    // Picked by hand so that a name, a dropped %, a colour code or an unfinished one begins just
    // before, on or after the 160. Others, such as "^%5" and "|1%2", become colour codes only once
    // the % between their characters is dropped.
    const std::vector<std::string> lines = {
        X(159) + "%S",
        X(159) + "%x",
        X(158) + "%S" + X(5),
        X(157) + "%S",
        X(150) + "%R%R",
        X(152) + "%S" + X(10),
        X(158) + "^1" + X(4),
        X(159) + "^1" + X(4),
        X(157) + "|12" + X(3),
        X(158) + "|12" + X(3),
        X(159) + "|30",
        X(156) + "|3" + X(4),
        X(158) + "%" + X(4),
        X(160) + "%" + X(4),
        X(159) + "%%S" + X(3),
        "^%5 and |%12 and |1%2",
        "^%%5" + X(170),
        "%%S%G%h%r%" + X(160),
        "|1%%2|25",
        X(10) + "^%S1",
        "|%S12^",
        "%S%S%S%S%S%S%S%S%S%S%S%S%S%S%S%S%S%S%S%S%S%S" + X(20),
        Repeated("%R|24^", 30),
        Repeated("^1|2%", 40),
        "%",
        "|",
        "^",
        X(160) + "|99",
        X(154) + "|23|24",
        X(161),
        X(300) + "%S",
    };
    // The fixed seed draws the same lines on every run with the same standard library, so a
    // failure can be repeated.
    std::mt19937 random(26);
    // The three marker characters are listed three times each so that they are drawn more often
    // and meet each other. The distribution includes both ends, hence the size less one.
    const std::string alphabet = "%%%^^^|||SsRrGgHhx 0123456789";
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::vector<std::string> drawn = lines;
    for (int n = 0; n < 4000; ++n) {
        // A third of the lines have 150 to 177 characters and so end around the 160, a third have
        // 0 to 39 and stay within a few blocks, and the rest run to 320, past every limit. For n =
        // 40 the length is 0, so the empty line is drawn as well.
        const std::size_t length = n % 3 == 0 ? 150 + n % 30 : n % 3 == 1 ? n % 40 : 320;
        std::string line;
        for (std::size_t i = 0; i < length; ++i) {
            line += alphabet[pick(random)];
        }
        drawn.push_back(line);
    }
    // The slower reading by cells serves as the reference. Each line is checked under all four
    // numbers because the ^0 shifts the cut on some of them and :EXEC matters only on the first.
    AtEveryMarkWidth([&] {
        for (const std::string& line : drawn) {
            for (int k = 1; k <= 4; ++k) {
                EXPECT_EQ(RenegadeReadingNotes(line, k), RenegadeReadingNotesByCells(line, k))
                    << "line " << k << ": " << line;
            }
        }
    });
}

// Plain lines are read sixteen or thirty-two bytes at a time, each block looking up to two
// bytes ahead, the last block ending where the line ends, the %s of the first 256 bytes and
// the colours of the first 160 marked by place: whatever stands across a block's edge, at the
// 160 or the 256, and whatever byte follows a %, the notes are those of the reading a
// character at a time.
TEST(RenegadeNotes, OfPlainLinesAgreeWhereverTheirBytesFall) {
    // Complete codes, codes cut short, codes interrupted by a % and control characters. No piece
    // is longer than three bytes, so the distances below are enough to lay each one across an
    // edge.
    const std::vector<std::string> pieces = {"%S",  "%r",  "%x",  "%",   "^5",   "^",    "|24",
                                             "|23", "|2",  "|",   "^%5", "|%12", "|1%2", "%%S",
                                             "%Sx", "%P4", "%s1", "\t",  "\f",   "|99",  "^9^"};
    std::vector<std::string> lines;
    // The distances gather around multiples of 16 and 32, the 160 and the 256. Starting one or two
    // bytes before an edge splits a piece across it, and starting on the edge tests the first byte
    // of a block.
    for (const std::size_t before : {0,   1,   2,   13,  14,  15,  16,  17,  29,  30,  31,  32,
                                     33,  62,  63,  64,  65,  141, 142, 143, 144, 145, 156, 157,
                                     158, 159, 160, 161, 238, 239, 240, 253, 254, 255, 256, 257}) {
        for (const std::string& piece : pieces) {
            // With 0 the piece ends the line, so looking ahead meets the end; 1 to 3 let a code be
            // completed by what follows, and 17 carries the line beyond one more 16-byte block.
            for (const std::size_t after : {0, 1, 2, 3, 17}) {
                lines.push_back(X(before) + piece + X(after));
                // Here bytes and shown characters drift apart: each "%R^1" is four bytes but shows
                // the eight of Receiver. The division rounds down, so 17 gives four pieces and 16
                // bytes in front.
                lines.push_back(Repeated("%R^1", before / 4) + piece + Repeated("|07", after));
            }
        }
    }
    // Starts at 1, so the zero byte is left out; going up to 255 also covers bytes that are
    // negative where char is signed.
    for (int c = 1; c < 256; ++c) {
        // With 14 in front, the % and its next byte close a 16-byte block and the 1 opens the
        // following one; with 15 the % itself is the last byte. With 158 the 160 falls between
        // that byte and the 1.
        for (const std::size_t before : {0, 14, 15, 158}) {
            lines.push_back(X(before) + "%" + static_cast<char>(c) + "1 |2" + X(5));
        }
        // Behind every letter, whether MCI takes a code.
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            // Both cases of the letter are tried with every second byte, so the two readings must
            // agree on which pairs are codes. The % sits at offset 14 and the letter at 15, which
            // leaves the deciding byte in the next 16-byte block. The cast is needed because the
            // sum is an int and the list must hold a single type.
            for (const char either : {letter, static_cast<char>(letter - 'A' + 'a')}) {
                lines.push_back(X(14) + "%" + either + static_cast<char>(c) + X(3));
            }
        }
    }
    // These three run well past the first 256 bytes, where markers are no longer noted by place:
    // 720, 601 and 800 bytes. The second also ends on a lone %.
    lines.push_back(Repeated("%Rx|12", 120));
    lines.push_back(Repeated("%S", 300) + "%");
    lines.push_back(Repeated("|30^", 200));
    AtEveryMarkWidth([&] {
        for (const std::string& line : lines) {
            for (int k = 1; k <= 4; ++k) {
                EXPECT_EQ(RenegadeReadingNotes(line, k), RenegadeReadingNotesByCells(line, k))
                    << "line " << k << ": " << line;
            }
        }
    });
}

TEST(TeleconferenceCommand, NamesTheTeleconferenceTakesAsItsOwn) {
    // Case does not matter, and a single letter or sign can be a command in its own right.
    for (const char* name : {"Q", "q", "ECHO", "Global", "?", "INTERRUPT", "A", "w"}) {
        EXPECT_TRUE(IsTeleconferenceCommand(name)) << name;
    }
    // The command words are taken by their start: /QUIT is Q, /ECHOES is ECHO.
    for (const char* name : {"QUIT", "Quack", "ECHOES", "EJECTS", "GLOBALS", "INTERRUPTED",
                             "REMEMBERME", "anonymous"}) {
        EXPECT_TRUE(IsTeleconferenceCommand(name)) << name;
    }
    // Longer words count only from their full command onwards, so ECH and GLOBA are free. A and W
    // are taken only as whole names, which leaves AWAY and WAVE free, unlike Q, which claims any
    // name it begins. The empty name is no command.
    for (const char* name : {"HUG", "E", "", "ECH", "AWAY", "GLOBA", "LOL", "RE", "ANO", "WAVE"}) {
        EXPECT_FALSE(IsTeleconferenceCommand(name)) << name;
    }
    // The name is given in lower case on purpose: the note must show it in capitals.
    EXPECT_EQ(TeleconferenceCommandNote("q"),
              "/Q in the teleconference will run this action, not its own command.");
}

TEST(RenegadeCodes, AreThoseOfThe119Release) {
    // Letters match in either case, in both places, and the second character may also be a digit
    // or a sign, as in C+ and F#.
    for (const auto& [letter, second] : std::vector<std::pair<char, char>>{
             {'P', '4'}, {'p', '5'}, {'S', 'n'}, {'C', '+'}, {'F', '#'}, {'V', 'R'}, {'Z', 'p'}}) {
        EXPECT_TRUE(IsRenegadeCode(letter, second)) << letter << second;
    }
    // These must agree with the note cases above: SA and GN give no note there because the
    // placeholder is used, and TG and OS only lose their %. A second % or a zero byte makes no
    // code either.
    for (const auto& [letter, second] : std::vector<std::pair<char, char>>{
             {'S', 'A'}, {'G', 'N'}, {'T', 'G'}, {'O', 'S'}, {'P', 'A'}, {'%', 'S'}, {'S', '\0'}}) {
        EXPECT_FALSE(IsRenegadeCode(letter, second)) << letter << second;
    }
}

} // namespace
} // namespace tovik
