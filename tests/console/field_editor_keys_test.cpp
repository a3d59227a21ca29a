/*
 * Runs FieldEditor through tables of key scripts and checks the text, exit code, cursor column and
 * scroll position it hands back. A case states the starting field, the keys and the expected end;
 * one test body plays them all, and the last key of a script must be the one that ends the edit.
 * The position in the text is firstVisible + cursorCol - 1, so the two numbers have to be read
 * together. The suites split the behaviour into leaving at the edges, scrolling, typing, ending on
 * a change, options and the repair of bad starting values.
 */
#include "console/exit_codes.h"
#include "console/field_editor.h"
#include "support/test_console.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace tovik {
namespace {

using test::Backspace;
using test::Ch;
using test::Del;
using test::End;
using test::Enter;
using test::Esc;
using test::Ext;
using test::Home;
using test::Ins;
using test::Left;
using test::Right;
using test::Tab;
using test::TestConsole;
using test::Typed;

// Longer than the default window of 10 but within the default limit of 20, so it scrolls and still
// has room for typing.
const std::string Fifteen = "abcdefghijklmno";

// A field with a window of `width` on a text of up to `maxLength`; every key of the script
// is used and the last one ends the edit.
struct KeyCase {
    // Cases name the members they set, in the order declared here; the others keep the defaults
    // below. Moving a member breaks the initialisers that rely on the order.
    const char* what;
    std::string options{};
    std::string text{};
    std::vector<DosKey> keys{};
    std::string result{};
    int exitCode = exitcode::Enter;
    // Counts from 1 inside the window, not the screen. It can be width + 1, the column just behind
    // the window: with a width of 10, End on ten or more characters gives 11.
    int cursorCol = 1; // on return
    // Number of the text character shown in the window's first column, from 1. With 15 characters
    // and the cursor at the end it is 6, since 6 + 11 - 1 = 16 is the place after the last.
    int firstVisible = 1;
    int maxLength = 20;
    int width = 10;
    // Where the edit is resumed. Values that do not fit the text or the window are allowed here
    // and test the repair on entry.
    int startCursorCol = 1;
    int startFirstVisible = 1;
    // Differs from the text of each case, so an Esc that kept the typed text would be noticed.
    std::string escapeText = "escaped";
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.what;
}

class FieldEditorKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(FieldEditorKeys, EndsWithTheTextAndPlace) {
    const KeyCase& c = GetParam();
    // Each case gets a fresh console, so neither the cursor nor the insert mode carries over from
    // another case.
    TestConsole t;
    t.keys(c.keys);
    // The exit code starts at 12345, which no case expects, so the editor has to set it. Text,
    // cursor column and first visible character go in and come back through the same members.
    FieldEditorParams field{.row = 5,
                            .column = 3,
                            .maxLength = c.maxLength,
                            .width = c.width,
                            .cursorCol = c.startCursorCol,
                            .firstVisible = c.startFirstVisible,
                            .options = c.options,
                            .escapeText = c.escapeText,
                            .text = c.text,
                            .exitCode = 12345};
    // If the last key does not end the edit, the editor asks for another one and the run does not
    // count as returned.
    EXPECT_EQ(t.run([&] { FieldEditor(t.console(), field); }), TestConsole::Returned);
    // Catches the other error: a key that should have been ignored or should have moved the cursor
    // ended the edit, leaving later keys unread.
    EXPECT_EQ(t.terminal().keysLeft(), 0u) << "the edit ended early";
    EXPECT_EQ(field.text, c.result);
    EXPECT_EQ(field.exitCode, c.exitCode);
    // Checked together with firstVisible, because the same place in the text can be shown with
    // different scrolling. Place 10 is column 10 with first 1, but column 5 with first 6.
    EXPECT_EQ(field.cursorCol, c.cursorCol);
    EXPECT_EQ(field.firstVisible, c.firstVisible);
}

// End at the end of the text leaves the field with or without E, and Tab does too. Left, Right and
// Home leave it just with E and just when they cannot move; inside the text they move, as Left
// does from column 3 to 2. The literals 72, 80, 15 and 59 fix the codes a caller gets for Up,
// Down, Shift Tab and F1. In the long script without E, End moves to column 3 because the cursor
// is not yet at the end, and a second End there would leave the field.
INSTANTIATE_TEST_SUITE_P(
    Edges, FieldEditorKeys,
    ::testing::Values(
        KeyCase{.what = "End on an empty field", .keys = {End}, .exitCode = exitcode::End},
        KeyCase{.what = "End on an empty field with E",
                .options = "E",
                .keys = {End},
                .exitCode = exitcode::End},
        KeyCase{.what = "Left at the start with E",
                .options = "E",
                .keys = {Left},
                .exitCode = exitcode::Left},
        KeyCase{.what = "Right after the last with E",
                .options = "E",
                .keys = {Right},
                .exitCode = exitcode::Right},
        KeyCase{.what = "Home at the start with E",
                .options = "E",
                .keys = {Home},
                .exitCode = exitcode::Home},
        KeyCase{.what = "Up with E", .options = "E", .keys = {Ext(scan::Up)}, .exitCode = 72},
        KeyCase{.what = "Down with E", .options = "E", .keys = {Ext(scan::Down)}, .exitCode = 80},
        KeyCase{.what = "Shift Tab with E",
                .options = "E",
                .keys = {Ext(scan::ShiftTab)},
                .exitCode = 15},
        KeyCase{.what = "F1 with e", .options = "e", .keys = {Ext(scan::F1)}, .exitCode = 59},
        KeyCase{.what = "without E edge and other keys do nothing",
                .text = "ab",
                .keys = {Left, Home, Ext(scan::Up), Ext(scan::Down), Ext(scan::F1), Ext(scan::AltX),
                         Ext(scan::PgDn), End, Right, Enter},
                .result = "ab",
                .cursorCol = 3},
        KeyCase{.what = "Home inside the text moves even with E",
                .options = "E",
                .text = "abc",
                .keys = {Home, Enter},
                .result = "abc",
                .startCursorCol = 3},
        KeyCase{.what = "Left inside the text moves even with E",
                .options = "E",
                .text = "abc",
                .keys = {Left, Enter},
                .result = "abc",
                .cursorCol = 2,
                .startCursorCol = 3},
        KeyCase{.what = "Right stops after the last character",
                .text = "abc",
                .keys = {Right, Right, Right, Right, Right, Enter},
                .result = "abc",
                .cursorCol = 4},
        KeyCase{
            .what = "Tab without E", .text = "x", .keys = {Tab}, .result = "x", .exitCode = -2}),
    test::CaseName<KeyCase>);

// Moving right first walks to the column behind the window and then scrolls: seven letters in a
// window of 5 end at column 6 with first 3, place 8. Left goes the other way and scrolls once it
// is in column 1. Backspace differs in a scrolled window: the cursor stays in column 11 and first
// drops from 6 to 5, so the text moves under it. The first Home from column 4 with first 6 goes to
// the start, and the second finds nothing to move and exits.
INSTANTIATE_TEST_SUITE_P(
    Scrolling, FieldEditorKeys,
    ::testing::Values(KeyCase{.what = "End on a text that fills the window",
                              .text = "abcdefghij",
                              .keys = {End, Enter},
                              .result = "abcdefghij",
                              .cursorCol = 11,
                              .maxLength = 10},
                      KeyCase{.what = "End on a text longer than the window",
                              .text = Fifteen,
                              .keys = {End, Enter},
                              .result = Fifteen,
                              .cursorCol = 11,
                              .firstVisible = 6},
                      KeyCase{.what = "End twice ends",
                              .text = Fifteen,
                              .keys = {End, End},
                              .result = Fifteen,
                              .exitCode = exitcode::End,
                              .cursorCol = 11,
                              .firstVisible = 6},
                      KeyCase{.what = "Right in the last column scrolls",
                              .text = Fifteen,
                              .keys = {Right, Right, Enter},
                              .result = Fifteen,
                              .cursorCol = 11,
                              .firstVisible = 3,
                              .startCursorCol = 11},
                      KeyCase{.what = "typing walks to the bracket column then scrolls",
                              .keys = Typed("abcdefg", {Enter}),
                              .result = "abcdefg",
                              .cursorCol = 6,
                              .firstVisible = 3,
                              .width = 5},
                      KeyCase{.what = "Backspace in a scrolled window moves the text",
                              .text = Fifteen,
                              .keys = {Backspace, Enter},
                              .result = "abcdefghijklmn",
                              .cursorCol = 11,
                              .firstVisible = 5,
                              .startCursorCol = 11,
                              .startFirstVisible = 6},
                      KeyCase{.what = "Left in a scrolled window moves the cursor",
                              .text = Fifteen,
                              .keys = {Left, Enter},
                              .result = Fifteen,
                              .cursorCol = 10,
                              .firstVisible = 6,
                              .startCursorCol = 11,
                              .startFirstVisible = 6},
                      KeyCase{.what = "Left in column 1 scrolls",
                              .text = Fifteen,
                              .keys = {Left, Enter},
                              .result = Fifteen,
                              .firstVisible = 5,
                              .startFirstVisible = 6},
                      KeyCase{.what = "Home from a scrolled window",
                              .options = "E",
                              .text = Fifteen,
                              .keys = {Home, Home},
                              .result = Fifteen,
                              .exitCode = exitcode::Home,
                              .startCursorCol = 4,
                              .startFirstVisible = 6}),
    test::CaseName<KeyCase>);

INSTANTIATE_TEST_SUITE_P(
    Typing, FieldEditorKeys,
    ::testing::Values(
        KeyCase{.what = "insert in the middle",
                .text = "abd",
                .keys = Typed("c", {Enter}),
                .result = "abcd",
                .cursorCol = 4,
                .startCursorCol = 3},
        KeyCase{.what = "overwrite in the middle and append at the end",
                .options = "I",
                .text = "abd",
                .keys = Typed("cde", {Enter}),
                .result = "abcde",
                .cursorCol = 6,
                .startCursorCol = 3},
        KeyCase{.what = "Ins switches to overwrite and back",
                .text = "abd",
                .keys = {Ins, Ch('c'), Ins, Home, Ch('_'), Enter},
                .result = "_abc",
                .cursorCol = 2,
                .startCursorCol = 3},
        KeyCase{.what = "a full field in insert mode ignores typing",
                .text = "abcde",
                .keys = Typed("xy", {Enter}),
                .result = "abcde",
                .maxLength = 5},
        KeyCase{.what = "a full field in overwrite mode replaces",
                .options = "I",
                .text = "abcde",
                .keys = Typed("x", {Enter}),
                .result = "xbcde",
                .cursorCol = 2,
                .maxLength = 5},
        KeyCase{.what = "a full field in overwrite mode after the last ignores typing",
                .options = "I",
                .text = "abcde",
                .keys = {End, Ch('x'), Enter},
                .result = "abcde",
                .cursorCol = 6,
                .maxLength = 5},
        KeyCase{.what = "Backspace removes before the cursor",
                .text = "abc",
                .keys = {Backspace, Enter},
                .result = "ac",
                .cursorCol = 2,
                .startCursorCol = 3},
        KeyCase{.what = "Del removes under the cursor",
                .text = "abc",
                .keys = {Del, Del, Del, Enter},
                .result = "a",
                .cursorCol = 2,
                .startCursorCol = 2},
        KeyCase{.what = "control characters are ignored and high bytes typed",
                .keys = {Ch(1), Ch(10), Ch(31), DosKey::character(0xE1), Ch(127), Enter},
                .result = "\xE1\x7F",
                .cursorCol = 3},
        KeyCase{.what = "Esc gives the escape text",
                .text = "abc",
                .keys = Typed("x", {Esc}),
                .result = "old",
                .exitCode = exitcode::Esc,
                .cursorCol = 2,
                .escapeText = "old"},
        KeyCase{.what = "Esc with trim trims the escape text",
                .options = "T",
                .text = "abc",
                .keys = {Esc},
                .result = "old",
                .exitCode = exitcode::Esc,
                .escapeText = "  old  "}),
    test::CaseName<KeyCase>);

// The lower-case e also ends the edit on a change. A character refused by the set ends it with the
// same code as an accepted one, so the caller must compare the text to tell them apart. A
// character without room does not end it, nor does Backspace at the start; their scripts need
// Enter. Del has its own code and ends the edit even behind the last character, where it removes
// nothing. With E, typing c makes "abc", Del does nothing at the end, and Backspace restores "ab"
// before Enter.
INSTANTIATE_TEST_SUITE_P(ChangeExits, FieldEditorKeys,
                         ::testing::Values(KeyCase{.what = "an accepted character",
                                                   .options = "e",
                                                   .text = "ab",
                                                   .keys = Typed("c"),
                                                   .result = "abc",
                                                   .exitCode = exitcode::Change,
                                                   .cursorCol = 4,
                                                   .startCursorCol = 3},
                                           KeyCase{.what = "a refused character",
                                                   .options = "e;-x",
                                                   .text = "ab",
                                                   .keys = Typed("x"),
                                                   .result = "ab",
                                                   .exitCode = exitcode::Change,
                                                   .cursorCol = 3,
                                                   .startCursorCol = 3},
                                           KeyCase{.what = "a character without room does not end",
                                                   .options = "e",
                                                   .text = "abc",
                                                   .keys = Typed("z", {Enter}),
                                                   .result = "abc",
                                                   .cursorCol = 4,
                                                   .maxLength = 3,
                                                   .startCursorCol = 4},
                                           KeyCase{.what = "Backspace",
                                                   .options = "e",
                                                   .text = "abc",
                                                   .keys = {Backspace},
                                                   .result = "ab",
                                                   .exitCode = exitcode::Change,
                                                   .cursorCol = 3,
                                                   .startCursorCol = 4},
                                           KeyCase{.what = "Backspace at the start does not end",
                                                   .options = "e",
                                                   .text = "abc",
                                                   .keys = {Backspace, Enter},
                                                   .result = "abc"},
                                           KeyCase{.what = "Del on a character",
                                                   .options = "e",
                                                   .text = "abc",
                                                   .keys = {Del},
                                                   .result = "bc",
                                                   .exitCode = exitcode::Del},
                                           KeyCase{.what = "Del after the last character",
                                                   .options = "e",
                                                   .text = "abc",
                                                   .keys = {Del},
                                                   .result = "abc",
                                                   .exitCode = exitcode::Del,
                                                   .cursorCol = 4,
                                                   .startCursorCol = 4},
                                           KeyCase{.what = "E alone has no change exits",
                                                   .options = "E",
                                                   .text = "ab",
                                                   .keys = {Ch('c'), Del, Backspace, Enter},
                                                   .result = "ab",
                                                   .cursorCol = 3,
                                                   .startCursorCol = 3}),
                         test::CaseName<KeyCase>);

// Options are elements split at semicolons, and of conflicting ones the last wins. A set after +
// or - runs to the end of the string, so "+1;2;U" allows the characters 1, 2, U and the semicolon
// and does not switch on upper case. Case is changed before the set is asked: a passes "+ABC" as
// A. In "Ux;xu;;iE" neither u nor E counts, so the letters become "AB" and the third Left is
// ignored instead of leaving. Trimming on exit shortens the text but not the cursor column, which
// stays at 6 behind "abc".
INSTANTIATE_TEST_SUITE_P(
    Options, FieldEditorKeys,
    ::testing::Values(KeyCase{.what = "upper case and blanks refused",
                              .options = "U;- ",
                              .keys = Typed("a b", {Enter}),
                              .result = "AB",
                              .cursorCol = 3},
                      KeyCase{.what = "lower case",
                              .options = "u",
                              .keys = Typed("AbC", {Enter}),
                              .result = "abc",
                              .cursorCol = 4},
                      KeyCase{.what = "case comes before the allowed set",
                              .options = "U;+ABC",
                              .keys = Typed("abcd", {Enter}),
                              .result = "ABC",
                              .cursorCol = 4},
                      KeyCase{.what = "a refused set holds semicolons",
                              .options = "-a;b",
                              .keys = Typed("a;bc", {Enter}),
                              .result = "c",
                              .cursorCol = 2},
                      KeyCase{.what = "an allowed set holds semicolons and ends the parsing",
                              .options = "+1;2;U",
                              .keys = Typed("1;2Uu3", {Enter}),
                              .result = "1;2U",
                              .cursorCol = 5},
                      KeyCase{.what = "the later case option wins",
                              .options = "U;u",
                              .keys = Typed("aB", {Enter}),
                              .result = "ab",
                              .cursorCol = 3},
                      KeyCase{.what = "the later exit option wins",
                              .options = "e;E",
                              .keys = Typed("a", {Enter}),
                              .result = "a",
                              .cursorCol = 2},
                      KeyCase{.what = "the later display option wins",
                              .options = "S;s",
                              .text = "ab",
                              .keys = {Enter},
                              .result = "ab"},
                      KeyCase{.what = "only the first character of an element counts",
                              .options = "Ux;xu;;iE",
                              .keys = Typed("ab", {Left, Left, Left, Enter}),
                              .result = "AB"},
                      KeyCase{.what = "trim on entry and on exit",
                              .options = "t",
                              .text = "  ab  ",
                              .keys = Typed("c  ", {Enter}),
                              .result = "abc",
                              .cursorCol = 6,
                              .startCursorCol = 3}),
    test::CaseName<KeyCase>);

// The text is trimmed, then cut, and then the place is checked. Cutting "   abcdefgh" to 5 first
// would leave just "ab". A place that does not fit goes back to column 1 with first 1, not to the
// nearest valid one: column 10 on "abc" becomes 1, not 4. Column 7 would fit the eight letters but
// not the five that remain. A valid place is kept: column 4 with first 3 is place 6, so Backspace
// removes the fifth letter, e. The place right behind the last character is valid too, and typing
// there appends.
INSTANTIATE_TEST_SUITE_P(
    Entry, FieldEditorKeys,
    ::testing::Values(KeyCase{.what = "an over-long text is cut",
                              .text = "abcdefgh",
                              .keys = {Enter},
                              .result = "abcde",
                              .maxLength = 5},
                      KeyCase{.what = "an over-long text is trimmed before the cut",
                              .options = "T",
                              .text = "   abcdefgh",
                              .keys = {Enter},
                              .result = "abcde",
                              .maxLength = 5},
                      KeyCase{.what = "the cursor beyond the text is repaired",
                              .text = "abc",
                              .keys = {Enter},
                              .result = "abc",
                              .startCursorCol = 10},
                      KeyCase{.what = "the first visible beyond the text is repaired",
                              .text = "abc",
                              .keys = {Enter},
                              .result = "abc",
                              .startFirstVisible = 4},
                      KeyCase{.what = "the cursor beyond the bracket is repaired",
                              .text = Fifteen,
                              .keys = {Enter},
                              .result = Fifteen,
                              .startCursorCol = 12},
                      KeyCase{.what = "the cursor is repaired against the cut text",
                              .text = "abcdefgh",
                              .keys = {Enter},
                              .result = "abcde",
                              .maxLength = 5,
                              .startCursorCol = 7},
                      KeyCase{.what = "a valid place is resumed",
                              .text = Fifteen,
                              .keys = {Backspace, Enter},
                              .result = "abcdfghijklmno",
                              .cursorCol = 4,
                              .firstVisible = 2,
                              .startCursorCol = 4,
                              .startFirstVisible = 3},
                      KeyCase{.what = "a place after the last character is resumed",
                              .text = "abc",
                              .keys = Typed("d", {Enter}),
                              .result = "abcd",
                              .cursorCol = 5,
                              .startCursorCol = 4}),
    test::CaseName<KeyCase>);

} // namespace
} // namespace tovik
