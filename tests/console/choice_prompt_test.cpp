/*
 * Feeds key scripts to ChoicePrompt and YesNoPrompt and checks the resulting choice, the exit
 * code, the text on the screen and the cursor. Most cases are rows of a parameterised table in
 * which the last key must end the prompt, so an early or a missing end shows up as a wrong key
 * count or run result. The separate tests cover what such a row cannot express: a prompt still
 * waiting for keys, the cursor shape, clearing behind a shorter text and the show-only mode.
 */
#include "console/choice_prompt.h"
#include "console/exit_codes.h"
#include "support/test_console.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovik {
namespace {

using test::Ch;
using test::Enter;
using test::Esc;
using test::Ext;
using test::Tab;
using test::TestConsole;

constexpr int Row = 7;
constexpr int Column = 10;
// Has to match the foreground and background that Prompt() passes, since the colour checks compare
// screen cells with it.
constexpr std::uint8_t PromptAttr = makeAttribute(11, 1, false);

const std::vector<Choice> YesNo = {{"Yes", "Y"}, {"No", "N"}};
// Alpha and Again share a hot key to test the search order, and the lower-case b tests that case
// does not matter.
const std::vector<Choice> Three = {{"Alpha", "A"}, {"Beta", "b"}, {"Again", "A"}};

ChoicePromptParams Prompt(const std::vector<Choice>& choices, std::string options, int choice,
                          int defaultChoice) {
    // The starting exit code of 12345 is expected by none of the cases, so a prompt that returns
    // without setting it fails.
    return {.row = Row,
            .column = Column,
            .foreground = 11,
            .background = 1,
            .choiceCount = static_cast<int>(choices.size()),
            .choices = choices,
            .options = std::move(options),
            .defaultChoice = defaultChoice,
            .choice = choice,
            .exitCode = 12345};
}

// Every key of the script is used and the last one ends the prompt.
struct ChoiceCase {
    const char* what;
    // Points to one of the lists above, which live as long as the program.
    const std::vector<Choice>* choices;
    std::string options;
    // Choices are numbered from 1 here, in the expected choice and in the default.
    int start;
    std::vector<DosKey> keys;
    int choice;
    int exitCode = exitcode::Enter;
    // The choice that Esc brings back, which need not be the one the prompt starts with.
    int defaultChoice = 1;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.what;
}

class ChoicePromptKeys : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChoicePromptKeys, EndsWithTheChoice) {
    const ChoiceCase& c = GetParam();
    TestConsole t;
    t.keys(c.keys);
    ChoicePromptParams prompt = Prompt(*c.choices, c.options, c.start, c.defaultChoice);
    EXPECT_EQ(t.run([&] { ChoicePrompt(t.console(), prompt); }), TestConsole::Returned);
    // The run above returns when the script is too short to matter; this catches the opposite, a
    // key that ended the prompt before the script was through.
    EXPECT_EQ(t.terminal().keysLeft(), 0u) << "the prompt ended early";
    EXPECT_EQ(prompt.choice, c.choice);
    EXPECT_EQ(prompt.exitCode, c.exitCode);
    // The choice counts from 1 and the vector from 0.
    const std::string& text = (*c.choices)[static_cast<std::size_t>(c.choice - 1)].text;
    EXPECT_EQ(t.text(Row, Column, static_cast<int>(text.size())), text);
    // Accepting writes a line end; a form exit leaves the cursor behind the text.
    const bool accepted = c.exitCode == exitcode::Enter;
    // With "No" at row 7, column 10, Enter leaves the cursor at row 8, column 1, and Tab leaves it
    // at row 7, column 12.
    EXPECT_EQ(t.console().cursorRow(), accepted ? Row + 1 : Row);
    EXPECT_EQ(t.console().cursorCol(), accepted ? 1 : Column + static_cast<int>(text.size()));
    EXPECT_TRUE(t.console().cursorVisible());
}

// Stepping wraps at both ends: plus from choice 2 of 2 gives 1, and minus from 1 gives 2. In the D
// case plus and minus would cancel out, but the blank after them would still move 2 to 3. In the
// Esc case the choice goes from 1 to 2 by plus and then to the default 3, and the prompt waits on
// for Enter. The code 0 in "D keeps Esc" is spelled out because the default comes after it in the
// struct.
INSTANTIATE_TEST_SUITE_P(
    Stepping, ChoicePromptKeys,
    ::testing::Values(
        ChoiceCase{"plus from the last", &YesNo, "", 2, {Ch('+'), Enter}, 1},
        ChoiceCase{"space from the last", &YesNo, "", 2, {Ch(' '), Enter}, 1},
        ChoiceCase{"minus from the first", &YesNo, "", 1, {Ch('-'), Enter}, 2},
        ChoiceCase{"plus twice of three", &Three, "", 1, {Ch('+'), Ch('+'), Enter}, 3},
        ChoiceCase{"minus of three", &Three, "", 3, {Ch('-'), Enter}, 2},
        ChoiceCase{"D stops stepping", &Three, "d", 2, {Ch('+'), Ch('-'), Ch(' '), Enter}, 2},
        ChoiceCase{"D keeps hot keys", &YesNo, "D", 1, {Ch('n'), Enter}, 2},
        ChoiceCase{"D keeps Esc", &YesNo, "D", 1, {Esc, Enter}, 2, 0, 2},
        ChoiceCase{"Esc brings back the default without ending",
                   &Three,
                   "",
                   1,
                   {Ch('+'), Esc, Enter},
                   3,
                   exitcode::Enter,
                   3},
        ChoiceCase{"other keys are ignored",
                   &YesNo,
                   "",
                   1,
                   {Ch('q'), Ch('1'), Tab, Ext(scan::Down), Ext(scan::F1), Enter},
                   1}),
    test::CaseName<ChoiceCase>);

// The search for a hot key starts behind the current choice and goes round, reaching the current
// one last. With A shared by choices 1 and 3, it leads from 2 to 3, from 3 to 1, and pressed twice
// from 1 back to 1. With H a match ends the prompt without Enter, even when it is the current
// choice. "EH" is one element of which the E counts, so n merely selects and Tab is still read,
// ending with -2.
INSTANTIATE_TEST_SUITE_P(
    HotKeys, ChoicePromptKeys,
    ::testing::Values(
        ChoiceCase{"a hot key only selects", &YesNo, "", 1, {Ch('n'), Enter}, 2},
        ChoiceCase{"a hot key in either case", &Three, "", 1, {Ch('B'), Enter}, 2},
        ChoiceCase{"H accepts at once", &YesNo, "h", 1, {Ch('N')}, 2},
        ChoiceCase{"the current choice is tried last", &YesNo, "H", 1, {Ch('y')}, 1},
        ChoiceCase{"a shared hot key after the current", &Three, "", 2, {Ch('a'), Enter}, 3},
        ChoiceCase{"a shared hot key goes round", &Three, "", 3, {Ch('a'), Enter}, 1},
        ChoiceCase{"a shared hot key pressed again", &Three, "", 1, {Ch('a'), Ch('a'), Enter}, 1},
        ChoiceCase{"options are separate elements", &YesNo, "EH", 1, {Ch('n'), Tab}, 2, -2}),
    test::CaseName<ChoiceCase>);

// With E in either case, Tab, Down and Shift Tab end the prompt with their own exit codes and
// leave the choice alone. In "H;E" the semicolon makes two elements, so E takes effect there.
INSTANTIATE_TEST_SUITE_P(
    FormExits, ChoicePromptKeys,
    ::testing::Values(ChoiceCase{"Tab", &YesNo, "E", 2, {Tab}, 2, exitcode::Tab},
                      ChoiceCase{"Down", &YesNo, "e", 1, {Ext(scan::Down)}, 1, exitcode::Down},
                      ChoiceCase{"Shift Tab", &YesNo, "H;E", 1, {Ext(scan::ShiftTab)}, 1, 15},
                      ChoiceCase{"Enter", &YesNo, "E", 1, {Ch('+'), Enter}, 2}),
    test::CaseName<ChoiceCase>);

TEST(ChoicePrompt, EmptyHotKeysNeverMatch) {
    const std::vector<Choice> unkeyed = {{"One", ""}, {"Two", ""}};
    TestConsole t;
    // H would turn any match into a return, so running out of keys shows that none matched. O and
    // T are the first letters of the texts and must not stand in for the missing hot keys.
    t.keys({Ch('x'), DosKey{0, 0}, Ext(scan::F1), Ch('O'), Ch('T')});
    ChoicePromptParams prompt = Prompt(unkeyed, "H", 1, 1);
    EXPECT_EQ(t.run([&] { ChoicePrompt(t.console(), prompt); }), SessionEnded::ScriptRanOut);
    EXPECT_EQ(prompt.choice, 1);
}

TEST(ChoicePrompt, ShowsTheCurrentChoiceWithALowBar) {
    TestConsole t;
    t.console().setCursorShape(0, 7);
    t.console().hideCursor();
    ChoicePromptParams prompt = Prompt(YesNo, "", 2, 1);
    EXPECT_EQ(t.run([&] { ChoicePrompt(t.console(), prompt); }), SessionEnded::ScriptRanOut);
    EXPECT_EQ(t.text(Row, Column, 2), "No");
    EXPECT_EQ(t.attr(Row, Column), PromptAttr);
    const CursorState& cursor = t.terminal().shownCursor();
    EXPECT_TRUE(cursor.visible);
    EXPECT_EQ(cursor.row, Row);
    EXPECT_EQ(cursor.col, Column + 2);
    EXPECT_EQ(cursor.firstLine, 6);
    EXPECT_EQ(cursor.lastLine, 7);
}

TEST(ChoicePrompt, ShorterTextLeavesNoTraceOfTheLonger) {
    const std::vector<Choice> texts = {{"Longer text", "L"}, {"Short", "S"}};
    TestConsole t;
    t.console().locate(Row, 1);
    t.console().write(std::string(30, 'X'));
    ChoicePromptParams prompt = Prompt(texts, "", 1, 1);
    t.keys({Ch('+')});
    t.run([&] { ChoicePrompt(t.console(), prompt); });
    // "Longer text" is 11 characters wide, so the field covers columns 10 to 20. After the step it
    // holds "Short" and six blanks, and the X on either side shows that nothing outside was
    // cleared.
    EXPECT_EQ(t.text(Row, Column - 1, 13), "XShort      X");
    for (int col = Column; col < Column + 11; ++col) {
        EXPECT_EQ(t.attr(Row, col), PromptAttr) << col;
    }
    EXPECT_EQ(t.terminal().shownCursor().col, Column + 5);
}

TEST(ChoicePrompt, ShowOnlyWritesTheChoiceAndReturns) {
    TestConsole t;
    t.keys({Enter});
    ChoicePromptParams prompt = Prompt(YesNo, "s", 1, 2);
    EXPECT_EQ(t.run([&] { ChoicePrompt(t.console(), prompt); }), TestConsole::Returned);
    // The Enter is scripted to show that it stays unread.
    EXPECT_EQ(t.terminal().keysLeft(), 1u);
    EXPECT_EQ(prompt.exitCode, exitcode::Enter);
    // The current choice is shown, not the default 2.
    EXPECT_EQ(prompt.choice, 1);
    EXPECT_EQ(t.text(Row, Column, 3), "Yes");
    // Unlike an accepted choice, no line end is written, and the colours stay those of the prompt.
    EXPECT_EQ(t.console().cursorRow(), Row);
    EXPECT_EQ(t.console().cursorCol(), Column + 3);
    EXPECT_EQ(t.console().foreground(), 11);
    EXPECT_EQ(t.console().background(), 1);
}

struct YesNoCase {
    const char* what;
    int answer;
    std::vector<DosKey> keys;
    int expected;
};

void PrintTo(const YesNoCase& c, std::ostream* os) {
    *os << c.what;
}

class YesNoKeys : public ::testing::TestWithParam<YesNoCase> {};

TEST_P(YesNoKeys, AnswersBehindTheQuestion) {
    const YesNoCase& c = GetParam();
    TestConsole t;
    t.console().setColor(3, 0);
    t.console().locate(10, 1);
    t.console().write("Save? ");
    PromptState state;
    state.yesNoAnswer = c.answer;
    t.keys(c.keys);
    EXPECT_EQ(t.run([&] { YesNoPrompt(t.console(), state); }), TestConsole::Returned);
    EXPECT_EQ(t.terminal().keysLeft(), 0u);
    EXPECT_EQ(state.yesNoAnswer, c.expected);
    EXPECT_EQ(t.row(10), c.expected == 1 ? "Save? Yes" : "Save? No");
    // The question is 6 characters long, so the answer starts at column 7. It is drawn in 11,
    // while the caller's colour 3 is back afterwards.
    EXPECT_EQ(t.attr(10, 7), makeAttribute(11, 0, false));
    EXPECT_EQ(t.console().cursorRow(), 11);
    EXPECT_EQ(t.console().cursorCol(), 1);
    EXPECT_EQ(t.console().foreground(), 3);
    EXPECT_EQ(t.console().background(), 0);
    // The prompt fills in the choice table of the state it is given; the test leaves it unset
    // beforehand.
    EXPECT_EQ(state.choiceTable[0].text, "Yes");
    EXPECT_EQ(state.choiceTable[0].hotKey, "Y");
    EXPECT_EQ(state.choiceTable[1].text, "No");
    EXPECT_EQ(state.choiceTable[1].hotKey, "N");
}

// Answer 1 is Yes and 2 is No. The letters y and n end the prompt at once, whereas a blank toggles
// and needs Enter. In the Esc case plus moves 2 to 1 and Esc goes back to 2. Tab and Up neither
// change the answer nor end the prompt.
INSTANTIATE_TEST_SUITE_P(
    YesNoPrompt, YesNoKeys,
    ::testing::Values(YesNoCase{"lower case y answers at once", 2, {Ch('y')}, 1},
                      YesNoCase{"Enter keeps No", 2, {Enter}, 2},
                      YesNoCase{"n answers No", 1, {Ch('n')}, 2},
                      YesNoCase{"space toggles", 2, {Ch(' '), Enter}, 1},
                      YesNoCase{"Esc shows the default again", 2, {Ch('+'), Esc, Enter}, 2},
                      YesNoCase{
                          "other keys are ignored", 1, {Ch('x'), Tab, Ext(scan::Up), Enter}, 1}),
    test::CaseName<YesNoCase>);

} // namespace
} // namespace tovik
