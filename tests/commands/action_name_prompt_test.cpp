/*
 * Runs ActionNamePrompt and FindAction against a scripted console and checks both the returned
 * text and the screen they leave behind. A test places the cursor, queues its keys, then calls
 * through t.run, which reports Returned when the call finishes, or ScriptRanOut when it asks for a
 * key that isn't there. The second outcome is used on purpose, to look at a screen that is still
 * waiting for input. Tables of cases hold the key scripts, with the expected rows written out cell
 * for cell, so a change to wording, colour or column shows up here.
 */
#include "command_fixture.h"
#include "commands/action_name_prompt.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovik {
namespace {

using test::CaseName;
using test::Ch;
using test::Enter;
using test::Esc;
using test::Fill;
using test::Keys;
using test::RowsBlank;
using test::SearchInstruction;
using test::ShowsAt;
using test::Tab;
using test::TestConsole;
using test::Typed;

// The prompt as the commands call it: at row 4, below the banner.
constexpr int InstructionRow = 4;
// The label and the input field go one row below the instruction, and FindAction puts its
// questions below this row.
constexpr int FieldRow = 5;

// Gives the tests one known start: a cleared screen, colour 3 on 0, and the cursor at the first
// column of the instruction row. The code under test draws relative to that cursor, so the row
// checks hold only after this call.
void AtPromptPlace(TestConsole& t) {
    t.console().setColor(3, 0);
    t.console().clearScreen();
    t.console().locate(InstructionRow, 1);
}

// One variant of the prompt's two lines: newName selects the instruction's wording, while label is
// printed as passed, with or without a colon.
struct LayoutCase {
    const char* what;
    bool newName;
    const char* label;
    const char* wording;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to describe the
// parameter in failure messages. It has to stay in the same namespace as the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.what;
}

class NamePromptLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(NamePromptLayout, InstructionLineThenLabelAndAnOpenField) {
    const LayoutCase& c = GetParam();
    TestConsole t;
    AtPromptPlace(t);
    // No keys are queued, so the prompt draws itself and stops at its first read. ScriptRanOut is
    // therefore the expected end, and the checks below see the field still open.
    EXPECT_EQ(t.run([&] { ActionNamePrompt(t.console(), c.newName, c.label); }),
              SessionEnded::ScriptRanOut);
    const ScreenModel& screen = t.screen();

    const std::string head = std::string("Enter ") + c.wording + " or ? for a list. Press ";
    EXPECT_TRUE(ShowsAt(screen, InstructionRow, 1, head, 3, 0));
    // Columns count from 1, so the text after head starts at its length plus one. "<ESC>" is five
    // characters wide, which puts the rest of the sentence at esc + 5.
    const int esc = static_cast<int>(head.size()) + 1;
    EXPECT_TRUE(ShowsAt(screen, InstructionRow, esc, "<ESC>", 11, 0));
    EXPECT_TRUE(ShowsAt(screen, InstructionRow, esc + 5, " to return.", 3, 0));
    EXPECT_EQ(t.row(InstructionRow), head + "<ESC> to return.");

    const std::string label = std::string(c.label) + " ";
    // The label is followed by one blank, then the bracket. "VIEW:" gives 5 + 1 + 1 = column 7,
    // and "CREATE" gives column 8.
    const int bracket = static_cast<int>(label.size()) + 1;
    EXPECT_TRUE(ShowsAt(screen, FieldRow, 1, label, 15, 0));
    EXPECT_TRUE(ShowsAt(screen, FieldRow, bracket, "[" + std::string(15, '\xFA') + "]", 3, 0));
    // Fifteen filler characters follow the opening bracket, so the closing one is at bracket + 16.
    // For "VIEW:" that is column 23, and nothing may be printed after it.
    EXPECT_EQ(t.row(FieldRow).size(), static_cast<std::size_t>(bracket + 16));
    EXPECT_TRUE(RowsBlank(screen, 1, InstructionRow - 1));
    EXPECT_TRUE(RowsBlank(screen, FieldRow + 1, ScreenRows));
    EXPECT_EQ(t.console().cursorRow(), FieldRow);
    // The cursor waits on the first filler cell, just inside the bracket.
    EXPECT_EQ(t.console().cursorCol(), bracket + 1);
    EXPECT_TRUE(t.console().cursorVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Modes, NamePromptLayout,
    ::testing::Values(LayoutCase{"search", false, "VIEW:", "partial search string"},
                      LayoutCase{"new name", true, "CREATE", "new action name"}),
    CaseName<LayoutCase>);

TEST(NamePrompt, EnterOnAnEmptyFieldOpensItAgainInThePlaceItHad) {
    TestConsole t;
    AtPromptPlace(t);
    // Both Enters are consumed without a return, and the third read ends the script. Had an empty
    // field been accepted, the run would have ended as Returned.
    t.keys({Enter, Enter});
    EXPECT_EQ(t.run([&] { ActionNamePrompt(t.console(), false, "VIEW:"); }),
              SessionEnded::ScriptRanOut);
    EXPECT_EQ(t.row(InstructionRow), SearchInstruction);
    EXPECT_TRUE(ShowsAt(t.screen(), FieldRow, 1, "VIEW: ", 15, 0));
    EXPECT_TRUE(ShowsAt(t.screen(), FieldRow, 7, "[" + std::string(15, '\xFA') + "]", 3, 0));
    EXPECT_TRUE(RowsBlank(t.screen(), FieldRow + 1, ScreenRows));
    EXPECT_EQ(t.console().cursorRow(), FieldRow);
    EXPECT_EQ(t.console().cursorCol(), 8);
}

// A key script that must make the prompt return, with the text it gives back and the field row it
// leaves.
struct PromptCase {
    const char* what;
    bool newName;
    std::vector<DosKey> keys;
    std::string result;
    std::string shown; // the field row afterwards, trailing blanks dropped
};

void PrintTo(const PromptCase& c, std::ostream* os) {
    *os << c.what;
}

class NamePromptAnswer : public ::testing::TestWithParam<PromptCase> {};

TEST_P(NamePromptAnswer, GivesTheTypedTextAndLeavesItWithoutFrame) {
    const PromptCase& c = GetParam();
    TestConsole t;
    AtPromptPlace(t);
    t.keys(c.keys);
    // A value no case expects, so an empty result proves that the prompt returned an empty string
    // rather than that the assignment never happened.
    std::string result = "untouched";
    EXPECT_EQ(t.run([&] { result = ActionNamePrompt(t.console(), c.newName, "EDIT:"); }),
              TestConsole::Returned);
    EXPECT_EQ(result, c.result);
    // Leftover keys would mean the prompt returned too early. In the script " \rx\r", for example,
    // accepting the blank would end the call at the first Enter and leave "x\r" unread.
    EXPECT_EQ(t.terminal().keysLeft(), 0u);
    // Two blanks separate label and text: the one after the label and the one that replaced the
    // bracket. After Esc the typed text can still be on the row, as in "EDIT:  ABC", although the
    // result is empty.
    EXPECT_EQ(t.row(FieldRow), c.shown);
    if (!c.result.empty()) {
        // The closed field's bracket became a blank: the text stays where it was typed.
        EXPECT_TRUE(ShowsAt(t.screen(), FieldRow, 8, c.result, 15, 0));
    }
    EXPECT_TRUE(RowsBlank(t.screen(), FieldRow + 1, ScreenRows));
    EXPECT_EQ(t.console().cursorRow(), FieldRow);
    EXPECT_EQ(t.console().cursorCol(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, NamePromptAnswer,
    ::testing::Values(
        PromptCase{"lower case is upper cased", false, Typed("hug\r"), "HUG", "EDIT:  HUG"},
        PromptCase{"question mark asks for the list", false, Typed("?\r"), "?", "EDIT:  ?"},
        PromptCase{"blank is refused", false, Typed("a b\r"), "AB", "EDIT:  AB"},
        PromptCase{"a lone blank leaves the field empty and it reopens", false, Typed(" \rx\r"),
                   "X", "EDIT:  X"},
        PromptCase{"empty Enter twice, then a name", false, Typed("\r\rok\r"), "OK", "EDIT:  OK"},
        PromptCase{"Esc on the empty field", false, {Esc}, "", "EDIT:"},
        PromptCase{"Esc after typing gives nothing", false, Keys({Typed("abc"), {Esc}}), "",
                   "EDIT:  ABC"},
        PromptCase{"Esc after an empty Enter", true, {Enter, Esc}, "", "EDIT:"},
        PromptCase{"Tab takes the text", false, Keys({Typed("hug"), {Tab}}), "HUG", "EDIT:  HUG"},
        PromptCase{"End at the end takes the text", false, Keys({Typed("hug"), {test::End}}), "HUG",
                   "EDIT:  HUG"},
        PromptCase{"at most fifteen characters", false, Typed("abcdefghijklmnopq\r"),
                   "ABCDEFGHIJKLMNO", "EDIT:  ABCDEFGHIJKLMNO"},
        PromptCase{"search text may hold the codes", false, Typed("^%|\r"), "^%|", "EDIT:  ^%|"},
        PromptCase{"a new name refuses the codes", true, Typed("w^a%v|e\r"), "WAVE", "EDIT:  WAVE"},
        PromptCase{"a new name refuses the blank", true, Typed("a b\r"), "AB", "EDIT:  AB"}),
    CaseName<PromptCase>);

// One lookup: the table's names in order, the mode and query, the keys that answer the questions,
// and the rows and result expected. Empty answers and questions mean that the lookup must decide
// without asking.
struct FindCase {
    const char* what;
    std::vector<std::string> names;
    // PartialSearch returns the name found or agreed to, and an empty string if there is none.
    // UniquenessCheck reads the other way round: it returns the query when no entry equals it, and
    // an empty string when the name is taken or the query is empty. With WAVES in the table, WAVE
    // is still free.
    int mode;
    std::string query;
    std::vector<DosKey> answers;
    std::vector<std::string> questions; // rows below the prompt, answers included
    std::string result;
};

void PrintTo(const FindCase& c, std::ostream* os) {
    *os << c.what;
}

class FindActionTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindActionTest, AsksAboutEachCandidateOnItsOwnRow) {
    const FindCase& c = GetParam();
    TestConsole t;
    AtPromptPlace(t);
    // Where the prompt leaves the cursor: column 1 of the field row.
    t.console().locate(FieldRow, 1);
    // An empty query gets the label without its trailing blank, because the row is compared later
    // with trailing blanks dropped.
    const std::string promptRow = c.query.empty() ? "VIEW:" : "VIEW: " + c.query;
    t.console().write(promptRow);
    t.console().locate(FieldRow, 1);
    ActionTable table;
    Fill(table, c.names);
    t.keys(c.answers);

    std::string result = "untouched";
    EXPECT_EQ(t.run([&] { result = FindAction(t.console(), table, c.mode, c.query); }),
              TestConsole::Returned);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(t.terminal().keysLeft(), 0u);
    // The lookup must leave the prompt's own row as it was; questions start on the row below.
    EXPECT_EQ(t.row(FieldRow), promptRow);
    const int questions = static_cast<int>(c.questions.size());
    for (int i = 0; i < questions; ++i) {
        EXPECT_EQ(t.row(FieldRow + 1 + i), c.questions[static_cast<std::size_t>(i)]);
    }
    // Catches a question too many, such as one about CAT after Yes to BAT.
    EXPECT_TRUE(RowsBlank(t.screen(), FieldRow + 1 + questions, ScreenRows));
    // On the last question's row, so that a caller's next line comes below it.
    EXPECT_EQ(t.console().cursorRow(), FieldRow + questions);
    EXPECT_EQ(t.console().cursorCol(), 1);
    EXPECT_EQ(t.console().foreground(), 3);
}

// "AT" occurs in BAT and CAT but not in DOG, so these cases also show that a name that doesn't
// match is passed over without a question.
const std::vector<std::string> BatCatDog = {"BAT", "CAT", "DOG"};

INSTANTIATE_TEST_SUITE_P(
    Tables, FindActionTest,
    ::testing::Values(
        FindCase{"AT: No to BAT, Yes to CAT",
                 BatCatDog,
                 PartialSearch,
                 "AT",
                 {Ch('n'), Ch('y')},
                 {"Did you mean BAT? No", "Did you mean CAT? Yes"},
                 "CAT"},
        FindCase{"AT: No to both",
                 BatCatDog,
                 PartialSearch,
                 "AT",
                 {Ch('N'), Ch('N')},
                 {"Did you mean BAT? No", "Did you mean CAT? No"},
                 ""},
        FindCase{"AT: Yes to BAT ends the search",
                 BatCatDog,
                 PartialSearch,
                 "AT",
                 {Ch('Y')},
                 {"Did you mean BAT? Yes"},
                 "BAT"},
        FindCase{"AT: Space then Enter is Yes",
                 BatCatDog,
                 PartialSearch,
                 "AT",
                 {Ch(' '), Enter},
                 {"Did you mean BAT? Yes"},
                 "BAT"},
        FindCase{"AT: Esc shows No again and Enter takes it",
                 BatCatDog,
                 PartialSearch,
                 "AT",
                 {Ch('+'), Esc, Enter, Ch('y')},
                 {"Did you mean BAT? No", "Did you mean CAT? Yes"},
                 "CAT"},
        FindCase{"three matches asked in table order",
                 {"BAT", "CAT", "RAT"},
                 PartialSearch,
                 "AT",
                 {Ch('n'), Ch('n'), Ch('n')},
                 {"Did you mean BAT? No", "Did you mean CAT? No", "Did you mean RAT? No"},
                 ""},
        FindCase{"three matches, Yes to the second",
                 {"BAT", "CAT", "RAT"},
                 PartialSearch,
                 "AT",
                 {Ch('n'), Ch('y')},
                 {"Did you mean BAT? No", "Did you mean CAT? Yes"},
                 "CAT"},
        FindCase{"HUG alone is taken without a question",
                 {"WAVE", "HUG", "SMILE"},
                 PartialSearch,
                 "HUG",
                 {},
                 {},
                 "HUG"},
        FindCase{"a piece of a single name",
                 {"WAVE", "HUG", "SMILE"},
                 PartialSearch,
                 "MIL",
                 {},
                 {},
                 "SMILE"},
        FindCase{"HUGS before HUG: the whole name has no precedence",
                 {"HUGS", "HUG"},
                 PartialSearch,
                 "HUG",
                 {Ch('n'), Ch('y')},
                 {"Did you mean HUGS? No", "Did you mean HUG? Yes"},
                 "HUG"},
        FindCase{"HUGS before HUG, Yes to HUGS",
                 {"HUGS", "HUG"},
                 PartialSearch,
                 "HUG",
                 {Ch('y')},
                 {"Did you mean HUGS? Yes"},
                 "HUGS"},
        FindCase{"no match", BatCatDog, PartialSearch, "ZZ", {}, {}, ""},
        FindCase{"empty table, search", {}, PartialSearch, "HUG", {}, {}, ""},
        FindCase{"empty table, uniqueness", {}, UniquenessCheck, "HUG", {}, {}, "HUG"},
        FindCase{"WAVE is taken", {"HUG", "WAVE"}, UniquenessCheck, "WAVE", {}, {}, ""},
        FindCase{"only WAVES: no partial match when checking",
                 {"HUG", "WAVES"},
                 UniquenessCheck,
                 "WAVE",
                 {},
                 {},
                 "WAVE"},
        FindCase{"WAVE beside WAVES", {"WAVES", "WAVE"}, UniquenessCheck, "WAVE", {}, {}, ""},
        FindCase{"empty query counts as taken", {"HUG"}, UniquenessCheck, "", {}, {}, ""}),
    CaseName<FindCase>);

// Only the first of two questions is answered, which leaves one finished row and one waiting row
// to compare. Both show "No" in the same colour, so the default answer is visible before any key
// is pressed.
TEST(FindActionQuestion, NameInWhiteAnswerInLightCyan) {
    TestConsole t;
    AtPromptPlace(t);
    ActionTable table;
    Fill(table, BatCatDog);
    t.keys({Ch('n')});
    EXPECT_EQ(t.run([&] { FindAction(t.console(), table, PartialSearch, "AT"); }),
              SessionEnded::ScriptRanOut);
    // The second question waits with No shown and the cursor behind it.
    const int row = InstructionRow + 2;
    // "Did you mean " fills columns 1 to 13, the three-letter name 14 to 16, "? " 17 and 18, and
    // "No" 19 and 20. The waiting cursor is therefore at column 21. Names of another length would
    // shift these columns.
    for (const int r : {row - 1, row}) {
        EXPECT_TRUE(ShowsAt(t.screen(), r, 1, "Did you mean ", 3, 0));
        EXPECT_TRUE(ShowsAt(t.screen(), r, 17, "? ", 3, 0));
        EXPECT_TRUE(ShowsAt(t.screen(), r, 19, "No", 11, 0));
    }
    EXPECT_TRUE(ShowsAt(t.screen(), row - 1, 14, "BAT", 15, 0));
    EXPECT_TRUE(ShowsAt(t.screen(), row, 14, "CAT", 15, 0));
    EXPECT_EQ(t.console().cursorRow(), row);
    EXPECT_EQ(t.console().cursorCol(), 21);
}

} // namespace
} // namespace tovik
