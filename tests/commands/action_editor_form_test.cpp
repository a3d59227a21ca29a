/*
 * Drives the action editor's form with scripted keys and checks the screen, the cursor and the
 * values it hands back. A test sets the fixture's `lines` and `name`, lets form() run the editor
 * on them, and then reads the simulated screen. A script that runs out while the form still waits
 * for a key ends in SessionEnded::ScriptRanOut, which is how a state in mid-editing is looked at;
 * a form that ended by itself gives TestConsole::Returned. The form changes `lines` and `name` in
 * place, so a second form() in one test starts from what the first one left. The parameterised
 * suites hold tables of key sequences for navigation, overwriting, the preview, renaming and
 * scrolling.
 */
#include "command_fixture.h"
#include "commands/action_editor_form.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovik {
namespace {

using test::AltX;
using test::CaseName;
using test::Ch;
using test::Del;
using test::Down;
using test::End;
using test::Enter;
using test::Esc;
using test::Ext;
using test::F1;
using test::Fill;
using test::Home;
using test::Ins;
using test::Keys;
using test::Left;
using test::PgDn;
using test::ProgramTest;
using test::Repeat;
using test::Right;
using test::RowsBlank;
using test::ShiftTab;
using test::ShowsAt;
using test::Tab;
using test::TestColors;
using test::TestConsole;
using test::Typed;
using test::Up;

// Fields 1 to 4 are the action's lines, numbered as ActionLines::Line takes them and one above
// their index in Captions. The name comes after them as 5, which leaves 0 free for a form that has
// ended in NavCase.
constexpr int NameField = 5;
// The filler of an empty line field. With "[" in column 1 the 77 dots take columns 2 to 78, and
// ">]" then fills the row to column 80.
const std::string Dots77(77, '\xFA');

// Padded with blanks to 37 characters, the length of the longest one, since expectEditing compares
// 37 columns: a short caption drawn over a longer one must also have wiped its tail.
constexpr std::array<const char*, 4> Captions = {
    "The line the Sender sees.            ",
    "The line everyone else sees.         ",
    "The line everyone sees. (no Receiver)",
    "The line the Receiver sees.          ",
};

// The line fields stand on alternate rows with their prompts between them: field 1 is on row 7,
// field 2 on 9, field 3 on 11 and field 4 on 13.
int FieldRow(int field) {
    return field == NameField ? 1 : 2 * field + 5;
}

// `count` letters a to z over and over.
std::string Letters(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        // Index 23 gives x and index 26 gives a again, so the first character seen in a field
        // tells how far its text has scrolled.
        text.push_back(static_cast<char>('a' + i % 26));
    }
    return text;
}

// Holds what the form edits, so that the tests can look at the values after the session, and knows
// where the fields lie on the screen.
class FormTest : public ProgramTest {
protected:
    // HUG is the action under edit; WAVE is there as the taken name that a rename can run into.
    FormTest() { Fill(program.List.Table, {"HUG", "WAVE"}); }

    // Runs one session and returns how it ended. The mode word is kept in `mode_` because
    // fieldStart needs its length afterwards; nothing resets `lines` or `name` between two calls.
    int form(std::string_view mode, const std::vector<DosKey>& keys) {
        mode_ = std::string(mode);
        return run(keys, [&] { ActionEditorForm(program, lines, name, mode_); });
    }
    // The column of the first character of a field in the current mode.
    int fieldStart(int field) const {
        // The name stands behind the mode word, a colon, a blank and a bracket: EDIT puts its
        // first character in column 4 + 4 = 8, CREATE in 6 + 4 = 10. The line fields have just the
        // bracket before them and start in column 2.
        return field == NameField ? static_cast<int>(mode_.size()) + 4 : 2;
    }
    // The editing waits in `field`, `col` columns into it (1: its first character).
    void expectEditing(int field, int col = 1) {
        EXPECT_EQ(cursorRow(), FieldRow(field));
        // Both numbers count from 1, hence the one taken off: column 5 of the name under EDIT is
        // screen column 8 + 5 - 1 = 12.
        EXPECT_EQ(cursorCol(), fieldStart(field) + col - 1);
        EXPECT_TRUE(t.console().cursorVisible());
        if (field == NameField) {
            // The name has neither caption nor preview, so whatever a line field showed from row
            // 14 down must be gone.
            EXPECT_TRUE(RowsBlank(t.screen(), 14, ScreenRows));
        } else {
            // Read with `false`, so that the row keeps its trailing blanks and can match the
            // padded caption.
            EXPECT_EQ(t.row(15, false).substr(0, 37),
                      Captions[static_cast<std::size_t>(field - 1)]);
        }
    }
    // The message is 16 characters long and takes columns 55 to 70 of the name's row.
    bool messageShown() const { return t.text(1, 55, 16) == "Already exists!!"; }

    ActionLines lines;
    // Also an entry of the table, so leaving it unchanged shows that an action's own name is not
    // refused as taken.
    std::string name = "HUG";
    std::string mode_;
};

TEST_F(FormTest, CreateOpensWithAllFieldsDrawnAndTheCursorInTheSenderLine) {
    // Without any keys the session stops at the first wait, and the screen is the form as it
    // opened.
    EXPECT_EQ(form("CREATE", {}), SessionEnded::ScriptRanOut);
    const ScreenModel& screen = t.screen();
    EXPECT_TRUE(ShowsAt(screen, 1, 1, "CREATE", 11, 0));
    EXPECT_TRUE(ShowsAt(screen, 1, 7, ":", 3, 0));
    EXPECT_EQ(t.text(1, 8, 1), " ");
    EXPECT_TRUE(ShowsAt(screen, 1, 9, "[", 3, 0));
    EXPECT_TRUE(ShowsAt(screen, 1, 10, "HUG", 15, 0));
    // The name field is 15 columns wide: HUG fills three of them and twelve dots the rest, which
    // puts the closing bracket in column 25.
    EXPECT_TRUE(ShowsAt(screen, 1, 13, std::string(12, '\xFA') + "]", 3, 0));
    EXPECT_EQ(t.row(1).size(), 25u);
    EXPECT_TRUE(RowsBlank(screen, 2, 2));
    EXPECT_TRUE(ShowsAt(screen, 3, 1, "^x = RG color   |xx = Pipe color", 3, 0));
    // ShowsAt looks at the given text and its colour but not at what follows; comparing the row as
    // well shows that nothing stands behind it.
    EXPECT_EQ(t.row(3), "^x = RG color   |xx = Pipe color");
    EXPECT_TRUE(RowsBlank(screen, 5, 5));
    const std::array<const char*, 4> prompts = {
        "Enter the line the Sender sees.",
        "Enter the line everyone else sees.",
        "Enter the line everyone sees. (no Receiver)",
        "Enter the line the Receiver sees.",
    };
    for (int field = 1; field <= 4; ++field) {
        const int row = FieldRow(field);
        // A prompt stands directly above its field, thus on rows 6, 8, 10 and 12.
        EXPECT_TRUE(
            ShowsAt(screen, row - 1, 1, prompts[static_cast<std::size_t>(field - 1)], 3, 0));
        EXPECT_EQ(t.row(row - 1), prompts[static_cast<std::size_t>(field - 1)]);
        EXPECT_TRUE(ShowsAt(screen, row, 1, "[" + Dots77 + ">]", 3, 0)) << "field " << field;
    }
    EXPECT_TRUE(RowsBlank(screen, 14, 14));
    EXPECT_TRUE(ShowsAt(screen, 15, 1, Captions[0], 3, 0));
    // An empty Sender line has no preview, so the screen ends with the caption on row 15.
    EXPECT_TRUE(RowsBlank(screen, 16, ScreenRows));
    expectEditing(1);
    EXPECT_EQ(name, "HUG");
}

// A value of the version setting and the help line that row 4 must then show.
struct HelpCase {
    const char* what;
    int version;
    std::string row4;
};

// GoogleTest finds this overload through the type's namespace and prints the case by its
// description instead of dumping its bytes; the other case types have one for the same reason.
void PrintTo(const HelpCase& c, std::ostream* os) {
    *os << c.what;
}

class FormHelpRow : public FormTest, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(FormHelpRow, NamesHisAndHimOnlyForTheLaterVersion) {
    // Has to be set before the form opens, since the session under test draws row 4 just from this
    // setting.
    program.Config.RenegadeVersion = static_cast<std::int16_t>(GetParam().version);
    lines = ActionLines{{"one", "two", "three", "four"}};
    EXPECT_EQ(form("EDIT", {}), SessionEnded::ScriptRanOut);
    EXPECT_TRUE(ShowsAt(t.screen(), 4, 1, GetParam().row4, 3, 0));
    EXPECT_EQ(t.row(4), GetParam().row4);
    // EDIT opens in the name field, the lines shown in their fields.
    EXPECT_TRUE(ShowsAt(t.screen(), 1, 1, "EDIT", 11, 0));
    EXPECT_TRUE(ShowsAt(t.screen(), 1, 7, "[", 3, 0));
    EXPECT_TRUE(ShowsAt(t.screen(), 7, 2, "one", 15, 0));
    EXPECT_TRUE(ShowsAt(t.screen(), 13, 2, "four", 15, 0));
    expectEditing(NameField);
}

// Version 0, nothing chosen yet, must give the same short line as version 1; %G and %H are named
// for version 2.
INSTANTIATE_TEST_SUITE_P(
    Versions, FormHelpRow,
    ::testing::Values(HelpCase{"not chosen", 0, "%S = Sender   %R = Receiver"},
                      HelpCase{"7-17 Beta", 1, "%S = Sender   %R = Receiver"},
                      HelpCase{"12-25 Exp", 2,
                               "%S = Sender   %R = Receiver   %G = his   %H = him"}),
    CaseName<HelpCase>);

// One step of navigation: the form is brought to field `from`, gets `keys`, and must then wait in
// field `to`.
struct NavCase {
    const char* what;
    const char* mode;
    int from;
    std::vector<DosKey> keys;
    int to;      // 0: the form has ended
    int col = 1; // where in the field the cursor waits
};

void PrintTo(const NavCase& c, std::ostream* os) {
    *os << c.what;
}

class FormNavigation : public FormTest, public ::testing::WithParamInterface<NavCase> {};

// Enter walks from the first field of each mode through the lines in order.
std::vector<DosKey> ReachField(std::string_view mode, int field) {
    // Right for EDIT and for other mode words, which open in the name. CREATE never waits in the
    // name, so no case asks for it there.
    if (field == NameField) {
        return {};
    }
    // CREATE opens in field 1, so field 3 takes two Enters; EDIT opens in the name, one field
    // earlier, and takes three. The way there leaves the texts as they are, since Enter only moves
    // on.
    return Repeat(Enter, mode == "CREATE" ? field - 1 : field);
}

TEST_P(FormNavigation, ExitCodeChoosesTheNextField) {
    const NavCase& c = GetParam();
    const int status = form(c.mode, Keys({ReachField(c.mode, c.from), c.keys}));
    // A form that ended too early would leave keys unread, which its return status alone would not
    // tell.
    EXPECT_EQ(t.terminal().keysLeft(), 0u);
    if (c.to == 0) {
        EXPECT_EQ(status, TestConsole::Returned);
        return;
    }
    EXPECT_EQ(status, SessionEnded::ScriptRanOut);
    expectEditing(c.to, c.col);
}

// The lines are empty here, so their start is also their end and a single Left, Right, Home or End
// already leaves the field. The name holds HUG: the first End goes behind its last letter, to
// column 4, and the second one leaves. Home leads to the first field of the mode, which is Sender
// in CREATE and the name in EDIT, while End leads to Receiver. Enter in Receiver is what ends the
// form, whereas Down, Tab and Right wrap around from there.
INSTANTIATE_TEST_SUITE_P(
    Keys, FormNavigation,
    ::testing::Values(
        NavCase{"create: Down from Sender", "CREATE", 1, {Down}, 2},
        NavCase{"create: Tab from Sender", "CREATE", 1, {Tab}, 2},
        NavCase{"create: Right at the end of Sender", "CREATE", 1, {Right}, 2},
        NavCase{"create: Enter in Sender", "CREATE", 1, {Enter}, 2},
        NavCase{"create: Home at the start of Sender", "CREATE", 1, {Home}, 1},
        NavCase{"create: End at the end of Sender", "CREATE", 1, {End}, 4},
        NavCase{"create: Shift-Tab from Sender wraps to Receiver", "CREATE", 1, {ShiftTab}, 4},
        NavCase{"create: Left at the start of Sender", "CREATE", 1, {Left}, 4},
        NavCase{"create: Up from Sender", "CREATE", 1, {Up}, 4},
        NavCase{"create: a typed key stays", "CREATE", 1, {Ch('x')}, 1, 2},
        NavCase{"create: Del stays", "CREATE", 1, {Del}, 1},
        NavCase{"create: Esc stays", "CREATE", 1, {Esc}, 1},
        NavCase{"create: F1 stays", "CREATE", 1, {F1}, 1},
        NavCase{"create: PgDn stays", "CREATE", 1, {PgDn}, 1},
        NavCase{"create: Down from everyone else", "CREATE", 2, {Down}, 3},
        NavCase{"create: Enter in everyone else", "CREATE", 2, {Enter}, 3},
        NavCase{"create: Home in everyone else", "CREATE", 2, {Home}, 1},
        NavCase{"create: End in everyone else", "CREATE", 2, {End}, 4},
        NavCase{"create: Up from everyone else", "CREATE", 2, {Up}, 1},
        NavCase{"create: Shift-Tab from everyone else", "CREATE", 2, {ShiftTab}, 1},
        NavCase{"create: Left at the start of everyone else", "CREATE", 2, {Left}, 1},
        NavCase{"create: Enter in no Receiver", "CREATE", 3, {Enter}, 4},
        NavCase{"create: Up from no Receiver", "CREATE", 3, {Up}, 2},
        NavCase{"create: Down from Receiver wraps to Sender", "CREATE", 4, {Down}, 1},
        NavCase{"create: Tab from Receiver", "CREATE", 4, {Tab}, 1},
        NavCase{"create: Right at the end of Receiver", "CREATE", 4, {Right}, 1},
        NavCase{"create: Enter in Receiver ends", "CREATE", 4, {Enter}, 0},
        NavCase{"create: Home in Receiver", "CREATE", 4, {Home}, 1},
        NavCase{"create: End in Receiver", "CREATE", 4, {End}, 4},
        NavCase{"create: Up from Receiver", "CREATE", 4, {Up}, 3},
        NavCase{"create: Shift-Tab from Receiver", "CREATE", 4, {ShiftTab}, 3},
        NavCase{"create: Left at the start of Receiver", "CREATE", 4, {Left}, 3},
        NavCase{"create: Alt-X in Receiver stays", "CREATE", 4, {AltX}, 4},
        NavCase{"edit: Enter in the name", "EDIT", NameField, {Enter}, 1},
        NavCase{"edit: Down from the name", "EDIT", NameField, {Down}, 1},
        NavCase{"edit: Tab from the name", "EDIT", NameField, {Tab}, 1},
        NavCase{"edit: Right at the end of the name", "EDIT", NameField, {End, Right}, 1},
        NavCase{"edit: Up from the name", "EDIT", NameField, {Up}, 4},
        NavCase{"edit: End at the end of the name", "EDIT", NameField, {End, End}, 4},
        NavCase{"edit: Left at the start of the name", "EDIT", NameField, {Left}, 4},
        NavCase{"edit: Right inside the name stays", "EDIT", NameField, {Right}, NameField, 2},
        NavCase{"edit: End inside the name stays", "EDIT", NameField, {End}, NameField, 4},
        NavCase{"edit: Home in the name stays", "EDIT", NameField, {Home}, NameField},
        NavCase{"edit: Shift-Tab in the name stays", "EDIT", NameField, {ShiftTab}, NameField},
        NavCase{"edit: Esc in the name stays", "EDIT", NameField, {Esc}, NameField},
        NavCase{"edit: F1 in the name stays", "EDIT", NameField, {F1}, NameField},
        NavCase{"edit: Down from Sender", "EDIT", 1, {Down}, 2},
        NavCase{"edit: Enter in Sender", "EDIT", 1, {Enter}, 2},
        NavCase{"edit: Home in Sender goes to the name", "EDIT", 1, {Home}, NameField},
        NavCase{"edit: End in Sender", "EDIT", 1, {End}, 4},
        NavCase{"edit: Up from Sender goes to the name", "EDIT", 1, {Up}, NameField},
        NavCase{"edit: Shift-Tab from Sender", "EDIT", 1, {ShiftTab}, NameField},
        NavCase{"edit: Left at the start of Sender", "EDIT", 1, {Left}, NameField},
        NavCase{"edit: Del in Sender stays", "EDIT", 1, {Del}, 1},
        NavCase{"edit: Home in everyone else", "EDIT", 2, {Home}, NameField},
        NavCase{"edit: Up from everyone else", "EDIT", 2, {Up}, 1},
        NavCase{"edit: Down from Receiver goes to the name", "EDIT", 4, {Down}, NameField},
        NavCase{"edit: Tab from Receiver", "EDIT", 4, {Tab}, NameField},
        NavCase{"edit: Right at the end of Receiver", "EDIT", 4, {Right}, NameField},
        NavCase{"edit: Enter in Receiver ends", "EDIT", 4, {Enter}, 0},
        NavCase{"edit: Home in Receiver", "EDIT", 4, {Home}, NameField},
        NavCase{"edit: End in Receiver", "EDIT", 4, {End}, 4},
        NavCase{"edit: Up from Receiver", "EDIT", 4, {Up}, 3},
        NavCase{"edit: Shift-Tab from Receiver", "EDIT", 4, {ShiftTab}, 3},
        NavCase{"edit: F1 in Receiver stays", "EDIT", 4, {F1}, 4},
        NavCase{"another mode word opens in the name as EDIT", "MODIFY", NameField, {}, NameField},
        NavCase{"another mode word reaches the name from Sender", "MODIFY", 1, {Up}, NameField}),
    CaseName<NavCase>);

// The line goes from "one" to "Xone", is left and entered again, and becomes "YXone". Esc must go
// back past both changes, not merely to the text the field was entered with the second time.
TEST_F(FormTest, EscInALineGivesBackTheLineTheFormOpenedWith) {
    lines = ActionLines{{"one", "two", "three", "four"}};
    // Changed, left, re-entered and changed again before Esc.
    EXPECT_EQ(form("EDIT", {Enter, Ch('X'), Down, Up, Ch('Y'), Esc}), SessionEnded::ScriptRanOut);
    EXPECT_EQ(lines.Line(1), "one");
    // The dot behind the word shows that the longer text was wiped from the field; the preview on
    // row 16 must have followed as well.
    EXPECT_EQ(t.text(7, 2, 4), "one\xFA");
    EXPECT_EQ(t.row(16), "one");
    EXPECT_EQ(cursorRow(), 7);
    // The cursor had moved behind the typed Y, to the second character, and Esc leaves it there: 2
    // + 2 - 1 = 3.
    EXPECT_EQ(cursorCol(), 3);
}

// As for a line: the name becomes SHUG, is accepted by Enter, becomes TSHUG on the second visit,
// and Esc still returns to HUG.
TEST_F(FormTest, EscInTheNameGivesBackTheNameTheFormOpenedWith) {
    EXPECT_EQ(form("EDIT", {Ch('s'), Enter, Up, Ch('t'), Esc}), SessionEnded::ScriptRanOut);
    EXPECT_EQ(name, "HUG");
    EXPECT_EQ(t.text(1, 8, 4), "HUG\xFA");
    // The cursor stays where the Esc found it.
    expectEditing(NameField, 2);
}

TEST_F(FormTest, TheEditedValuesComeBackInPlace) {
    lines = ActionLines{{"one", "two", "three", "four"}};
    EXPECT_EQ(form("EDIT", Keys({Repeat(Del, 3), Typed("grin\rX\r\r\rZ\r")})),
              TestConsole::Returned);
    EXPECT_EQ(name, "GRIN");
    EXPECT_EQ(lines.Line(1), "Xone");
    EXPECT_EQ(lines.Line(2), "two");
    EXPECT_EQ(lines.Line(3), "three");
    EXPECT_EQ(lines.Line(4), "Zfour");
    EXPECT_EQ(t.terminal().keysLeft(), 0u);
}

// The form calls the field editor again after every change: overwrite lasts until Ins, or
// until the cursor goes to another field.
struct OverwriteCase {
    const char* what;
    const char* mode;
    std::vector<DosKey> keys;
    std::string line1;
    std::string name;
    bool block; // the cursor's shape at the end
};

void PrintTo(const OverwriteCase& c, std::ostream* os) {
    *os << c.what;
}

class FormOverwrite : public FormTest, public ::testing::WithParamInterface<OverwriteCase> {};

TEST_P(FormOverwrite, LastsOverTheFieldsCalls) {
    const OverwriteCase& c = GetParam();
    lines = ActionLines{{"abcdefghij", "two", "", ""}};
    EXPECT_EQ(form(c.mode, c.keys), SessionEnded::ScriptRanOut);
    EXPECT_EQ(lines.Line(1), c.line1);
    EXPECT_EQ(name, c.name);
    // A cursor whose first scan line is 0 fills the character cell from the top: the block that
    // marks overwriting. Inserting shows a lower start.
    EXPECT_EQ(t.console().cursor().firstLine == 0, c.block);
}

// In "Ins again inserts" x replaces a, and y then goes in before b, giving "xybcdefghij". In "Esc
// keeps it" x replaces a, Esc restores the a but leaves the cursor on the second character and the
// mode on, so y replaces b: "aycdefghij". In the last case "sm" turns HUG into SMG, and Enter
// moves to Sender, where inserting and its cursor are back.
INSTANTIATE_TEST_SUITE_P(
    Keys, FormOverwrite,
    ::testing::Values(
        OverwriteCase{"over a line", "CREATE", Keys({{Home, Ins}, Typed("123")}), "123defghij",
                      "HUG", true},
        OverwriteCase{"Ins again inserts",
                      "CREATE",
                      {Ins, Ch('x'), Ins, Ch('y')},
                      "xybcdefghij",
                      "HUG",
                      false},
        OverwriteCase{"another field starts in insert",
                      "CREATE",
                      {Ins, Down, Up, Ch('x')},
                      "xabcdefghij",
                      "HUG",
                      false},
        OverwriteCase{
            "Esc keeps it", "CREATE", {Ins, Ch('x'), Esc, Ch('y')}, "aycdefghij", "HUG", true},
        OverwriteCase{"over the name, then the next field in insert", "EDIT",
                      Keys({{Ins, Home}, Typed("sm\r")}), "abcdefghij", "SMG", false}),
    CaseName<OverwriteCase>);

// Keys typed into an empty Sender line, and the preview and note that must stand below the form
// after the last of them.
struct PreviewCase {
    const char* what;
    std::vector<DosKey> keys;
    std::string preview; // row 16
    std::uint8_t attr;   // of its first character
    int col;             // where in the Sender line the cursor waits
    std::string note{};  // row 17: what Renegade makes of the line differently
};

void PrintTo(const PreviewCase& c, std::ostream* os) {
    *os << c.what;
}

class FormPreview : public FormTest, public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(FormPreview, FollowsEveryChangeWhileTheCursorStaysInTheLine) {
    const PreviewCase& c = GetParam();
    EXPECT_EQ(form("CREATE", c.keys), SessionEnded::ScriptRanOut);
    EXPECT_EQ(t.row(16), c.preview);
    // An empty preview has no first character whose colour could be checked; the 0 in those cases
    // is never compared.
    if (!c.preview.empty()) {
        EXPECT_EQ(t.attr(16, 1), c.attr);
    }
    // Row 17 belongs to the note when there is one, and must be blank otherwise.
    const int blankFrom = c.note.empty() ? 17 : 18;
    if (!c.note.empty()) {
        EXPECT_EQ(t.row(17), c.note);
    }
    EXPECT_TRUE(RowsBlank(t.screen(), blankFrom, ScreenRows));
    // The column counts the characters typed, not those shown: "^1hi" previews as two letters but
    // leaves the cursor in column 5.
    expectEditing(1, c.col);
}

// A lone % gets no note while the cursor stands right behind it, as the code may still be
// completed. Once the cursor is elsewhere it does: in "a%" the a was typed in front, and in "5% %"
// the first % is already followed by a blank while the last one is still open.
INSTANTIATE_TEST_SUITE_P(
    Keys, FormPreview,
    ::testing::Values(
        PreviewCase{"nothing typed", {}, "", 0, 1},
        PreviewCase{"one letter", Typed("h"), "h", TestColors(1), 2},
        PreviewCase{"two letters", Typed("hi"), "hi", TestColors(1), 3},
        PreviewCase{"Backspace", Keys({Typed("hi"), {test::Backspace}}), "h", TestColors(1), 2},
        PreviewCase{"Del under the cursor", Keys({Typed("hi"), {Left, Del}}), "h", TestColors(1),
                    2},
        PreviewCase{"Del of the only letter", Keys({Typed("h"), {Home, Del}}), "", 0, 1},
        PreviewCase{"a colour code is applied, not shown", Typed("^1hi"), "hi", TestColors(2), 5},
        PreviewCase{"a placeholder is replaced", Typed("%s"), "Sender", TestColors(1), 3},
        PreviewCase{"half a placeholder shows as typed", Typed("%"), "%", TestColors(1), 2},
        PreviewCase{"half a placeholder typed before has its note",
                    Keys({Typed("%"), {Home}, Typed("a")}), "a%", TestColors(1), 2,
                    "Renegade drops the % of \"%\"."},
        PreviewCase{"a dropped % before the one being typed has its note", Typed("5% %"), "5% %",
                    TestColors(1), 5, "Renegade drops the % of \"% \"."}),
    CaseName<PreviewCase>);

TEST_F(FormTest, APasswordHasANoteOfItsOwnFirstInTheFailureColour) {
    // %UN stands first in the line, yet the password's note must come before its note. The small p
    // shows that the code is recognised in either case.
    EXPECT_EQ(form("CREATE", Typed("%UN knows %p4")), SessionEnded::ScriptRanOut);
    EXPECT_EQ(t.row(16), "%UN knows %p4");
    EXPECT_EQ(t.row(17), "\"%p4\" shows callers the sysop password!");
    EXPECT_EQ(t.attr(17, 1), 0x8C);
    EXPECT_EQ(t.row(18), "\"%UN\" is one of Renegade's own codes: callers see its value.");
    EXPECT_EQ(t.attr(18, 1), 0x03);
    EXPECT_TRUE(RowsBlank(t.screen(), 19, ScreenRows));
}

// The preview is too long for the rows below the form and must give way to the notes. Three of
// them take rows 23 to 25 here, so the preview has to end on row 22 at the latest.
TEST_F(FormTest, APasswordBehindALongPreviewStaysOnTheScreen) {
    std::string line = "%P5";
    for (int i = 0; i < 126; ++i) {
        line += "%S";
    }
    EXPECT_EQ(form("CREATE", Typed(line)), SessionEnded::ScriptRanOut);
    EXPECT_EQ(t.row(23), "\"%P5\" shows callers the new-user password!");
    EXPECT_EQ(t.attr(23, 1), 0x8C);
    // Just the fixed beginnings of these two notes are compared; their counts are checked in
    // ALongPreviewKeepsToItsRowsAndTheFormStays.
    EXPECT_EQ(t.row(24).substr(0, 20), "The preview is cut: ");
    EXPECT_EQ(t.row(25).substr(0, 22), "Callers lose the last ");
}

TEST_F(FormTest, AShortLineLeavesNothingOfTheLongPreviewBeforeIt) {
    lines = ActionLines{{Letters(200), "b", "", ""}};
    EXPECT_EQ(form("EDIT", {Enter}), SessionEnded::ScriptRanOut);
    // 200 letters without a blank break at 80 columns: rows 16 and 17 take 160 of them, and row 18
    // the last 40.
    EXPECT_EQ(t.row(18), Letters(200).substr(160));
    // The second session passes through the long line again before Down, so its three rows have
    // really been drawn before the one-letter preview replaces them.
    EXPECT_EQ(form("EDIT", {Enter, Down}), SessionEnded::ScriptRanOut);
    EXPECT_EQ(t.row(16), "b");
    EXPECT_TRUE(RowsBlank(t.screen(), 17, ScreenRows));
    expectEditing(2);
}

// A preview taller than the rows under the form (128 %S: ten rows of Sender) is cut there,
// says so, and leaves every row of the form where it was.
TEST_F(FormTest, ALongPreviewKeepsToItsRowsAndTheFormStays) {
    std::string placeholders;
    for (int i = 0; i < 128; ++i) {
        placeholders += "%S";
    }
    name = "HUG";
    lines = ActionLines{{placeholders, "two", "", ""}};
    EXPECT_EQ(form("EDIT", {Enter}), SessionEnded::ScriptRanOut);
    EXPECT_EQ(t.row(1).substr(0, 10), "EDIT: [HUG");
    EXPECT_EQ(t.row(3), "^x = RG color   |xx = Pipe color");
    EXPECT_EQ(t.row(6), "Enter the line the Sender sees.");
    EXPECT_EQ(t.row(8), "Enter the line everyone else sees.");
    EXPECT_EQ(t.row(9).substr(0, 5), "[two\xFA");
    EXPECT_EQ(t.row(12), "Enter the line the Receiver sees.");
    // Read without its trailing blanks, the row ends with the caption's own 25 characters, so the
    // padding is cut off before comparing.
    EXPECT_EQ(t.row(15), std::string(Captions[0]).substr(0, 25));
    // A word is never split: thirteen to a row.
    std::string senders;
    // Thirteen times six letters are 78 columns; a fourteenth Sender would need 84 and moves to
    // the next row.
    for (int i = 0; i < 13; ++i) {
        senders += "Sender";
    }
    for (int row = 16; row <= 23; ++row) {
        EXPECT_EQ(t.row(row), senders) << row;
    }
    // The two notes take rows 24 and 25 and leave rows 16 to 23 to the preview. 128 Senders at
    // thirteen a row need ten rows, eight are shown, and two remain.
    EXPECT_EQ(t.row(24), "The preview is cut: 2 more rows below.");
    // 128 times six are 768 characters, less the 160 kept: 608.
    EXPECT_EQ(t.row(25), "Callers lose the last 608 characters: Renegade keeps 160.");
    EXPECT_EQ(t.attr(24, 1), 0x03);
    expectEditing(1);

    // Down to a short line: nothing of the long preview nor its notes stays.
    EXPECT_EQ(form("EDIT", {Enter, Down}), SessionEnded::ScriptRanOut);
    EXPECT_EQ(t.row(1).substr(0, 10), "EDIT: [HUG");
    EXPECT_EQ(t.row(16), "two");
    EXPECT_TRUE(RowsBlank(t.screen(), 17, ScreenRows));
}

TEST_F(FormTest, TheNameFieldTakesAwayCaptionAndPreview) {
    lines = ActionLines{{Letters(200), "", "", ""}};
    // Enter draws caption and preview for the long Sender line, and Up returns to the name;
    // expectEditing then wants everything from row 14 down blank.
    EXPECT_EQ(form("EDIT", {Enter, Up}), SessionEnded::ScriptRanOut);
    expectEditing(NameField);
}

// Keys given to the name field under EDIT, and whether the form then lets the cursor go on to the
// lines.
struct RenameCase {
    const char* what;
    std::vector<DosKey> keys;
    bool refused;      // "Already exists!!" shown
    int field;         // where the cursor waits
    int col;           // and where in that field
    std::string shown; // the name field's text
};

void PrintTo(const RenameCase& c, std::ostream* os) {
    *os << c.what;
}

class FormRename : public FormTest, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(FormRename, ATakenOrEmptyNameKeepsTheCursorInTheName) {
    const RenameCase& c = GetParam();
    EXPECT_EQ(form("EDIT", c.keys), SessionEnded::ScriptRanOut);
    EXPECT_EQ(messageShown(), c.refused) << t.row(1);
    if (c.refused) {
        EXPECT_TRUE(ShowsAt(t.screen(), 1, 55, "Already exists!!", 3, 0));
    } else {
        // From column 55 to the edge of the screen, so that no part of an earlier message is left
        // either.
        EXPECT_EQ(t.text(1, 55, 26), std::string(26, ' '));
    }
    const std::string window = t.text(1, 8, 15);
    // The text ends at the first filler dot. An emptied name has the dot in front and gives an
    // empty string, as its case expects.
    EXPECT_EQ(window.substr(0, window.find('\xFA')), c.shown);
    expectEditing(c.field, c.col);
}

// EDIT opens with the cursor on the first letter, so three Dels take away H, U and G.
const std::vector<DosKey> ClearName = Repeat(Del, 3);

// A refused name keeps the cursor behind its last letter, column 5 for WAVE, whichever key tried
// to leave; an accepted one moves on to column 1 of Sender. An empty name is refused with the same
// message. HUG typed anew is accepted although the table holds it, being the action's own name. Of
// "g^r%i|n" and "g rin" just the letters arrive. Esc after a refusal brings back HUG and takes the
// message away.
INSTANTIATE_TEST_SUITE_P(
    Names, FormRename,
    ::testing::Values(
        RenameCase{"taken", Keys({ClearName, Typed("wave\r")}), true, NameField, 5, "WAVE"},
        RenameCase{"taken, left by Tab", Keys({ClearName, Typed("wave\t")}), true, NameField, 5,
                   "WAVE"},
        RenameCase{"taken, left by Up", Keys({ClearName, Typed("wave"), {Up}}), true, NameField, 5,
                   "WAVE"},
        RenameCase{"taken, then changed back",
                   Keys({ClearName, Typed("wave\r"), Repeat(test::Backspace, 4), Typed("hug\r")}),
                   false, 1, 1, "HUG"},
        RenameCase{"taken, then Esc", Keys({ClearName, Typed("wave\r"), {Esc}}), false, NameField,
                   1, "HUG"},
        RenameCase{"taken, then a free name",
                   Keys({ClearName, Typed("wave\r"), Repeat(test::Backspace, 4), Typed("grin\r")}),
                   false, 1, 1, "GRIN"},
        RenameCase{"empty", Keys({ClearName, {Enter}}), true, NameField, 1, ""},
        RenameCase{"free", Keys({ClearName, Typed("grin\r")}), false, 1, 1, "GRIN"},
        RenameCase{"the codes cannot be typed", Keys({ClearName, Typed("g^r%i|n\r")}), false, 1, 1,
                   "GRIN"},
        RenameCase{"the blank cannot be typed", Keys({ClearName, Typed("g rin\r")}), false, 1, 1,
                   "GRIN"},
        RenameCase{"unchanged", {Enter}, false, 1, 1, "HUG"}),
    CaseName<RenameCase>);

// Where the Receiver line's cursor and its 77-column window stand after some keys, told by the
// first character in view.
struct PlaceCase {
    const char* what;
    const char* mode;
    std::string line4;
    std::vector<DosKey> keys;
    int col;          // where in the Receiver line the cursor waits
    char windowStart; // the first character the window shows
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.what;
}

class FormPlaces : public FormTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(FormPlaces, AMoveStartsTheFieldAtItsFirstCharacter) {
    const PlaceCase& c = GetParam();
    lines.Line(4) = c.line4;
    EXPECT_EQ(form(c.mode, Keys({ReachField(c.mode, 4), c.keys})), SessionEnded::ScriptRanOut);
    expectEditing(4, c.col);
    // Row 13, column 2 is the first cell of the Receiver field, so this character shows whether
    // the window has scrolled.
    EXPECT_EQ(t.text(13, 2, 1), std::string(1, c.windowStart));
}

// End in 100 letters puts the cursor behind the last one, at position 101. Shown in column 78 of
// the field, this makes the window start at position 101 - 78 + 1 = 24, which is index 23. Typing
// one more character there moves it on to index 24. A second End at the end of the line leaves the
// field for Receiver, that is for itself, which starts it afresh at its first character.
INSTANTIATE_TEST_SUITE_P(
    Keys, FormPlaces,
    ::testing::Values(
        PlaceCase{"typing stays where it was", "CREATE", "", Typed("abc"), 4, 'a'},
        PlaceCase{"End at the end of the Receiver line", "CREATE", "", Keys({Typed("abc"), {End}}),
                  1, 'a'},
        PlaceCase{"away and back", "CREATE", "", Keys({Typed("abc"), {Up, Down}}), 1, 'a'},
        PlaceCase{"End in a long line scrolls", "EDIT", Letters(100), {End}, 78, Letters(100)[23]},
        PlaceCase{"End again scrolls back to the start", "EDIT", Letters(100), {End, End}, 1, 'a'},
        PlaceCase{"a typed key in a scrolled line keeps the place",
                  "EDIT",
                  Letters(100),
                  {End, Ch('!')},
                  78,
                  Letters(100)[24]}),
    CaseName<PlaceCase>);

} // namespace
} // namespace tovik
