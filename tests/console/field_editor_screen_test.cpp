/*
 * Runs FieldEditor on a scripted TestConsole and compares 16 cells of one row, their colours and
 * the cursor with what each step should leave there. A fixture first fills the row with X, then
 * queues keys, runs the editor and reads the screen back. Runs whose keys run out stop in mid-edit
 * and show the open field, while those ending in Enter or Esc show what remains after closing. The
 * parameterised test at the end draws the same field on two consoles, once by editing and once by
 * show only, and requires equal screens.
 */
#include "console/exit_codes.h"
#include "console/field_editor.h"
#include "support/test_console.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovik {
namespace {

using test::Backspace;
using test::Ch;
using test::Enter;
using test::Esc;
using test::Ext;
using test::TestConsole;

constexpr int Row = 5;
// FrameAttr and TextAttr must match the frame and text colours set in Field(), because colours()
// recognises cells by comparing with them.
constexpr std::uint8_t FrameAttr = makeAttribute(3, 1, false);
constexpr std::uint8_t TextAttr = makeAttribute(14, 4, false);

std::string Dots(int count) {
    return std::string(static_cast<std::size_t>(count), '\xFA');
}
std::string Blanks(int count) {
    return std::string(static_cast<std::size_t>(count), ' ');
}

// A field whose bracket is in column 3, on a row filled with X so that every cell the
// field touches shows.
class FieldScreen : public ::testing::Test {
protected:
    FieldScreen() { MarkRow(t); }

    // Colour 7 on 0 differs from both field colours, so an untouched cell reads as 'o' in
    // colours() as well as X in cells(). The console is a parameter because the show-only test
    // prepares a second one.
    static void MarkRow(TestConsole& console) {
        console.console().setColor(7, 0);
        console.console().locate(Row, 1);
        console.console().write(std::string(ScreenCols, 'X'));
    }

    // With brackets, the ten text cells are columns 4 to 13. A maxLength of 20 exceeds the width,
    // so the marker takes column 14 and the closing bracket column 15; a maxLength of 10 needs no
    // marker and the bracket moves to column 14.
    static FieldEditorParams Field(std::string text, std::string options, int maxLength = 20) {
        return {.row = Row,
                .column = 3,
                .maxLength = maxLength,
                .width = 10,
                .frameFg = 3,
                .frameBg = 1,
                .textFg = 14,
                .textBg = 4,
                .options = std::move(options),
                .escapeText = "old",
                .text = std::move(text)};
    }

    // Returns how the run ended: Returned if FieldEditor came back by itself, ScriptRanOut if it
    // still wanted a key. With no keys the screen therefore stays as editing drew it. The field is
    // passed by reference so that tests can read the text and exit code written to it.
    int edit(FieldEditorParams& field, const std::vector<DosKey>& keys = {}) {
        t.keys(keys);
        return t.run([&] { FieldEditor(t.console(), field); });
    }

    // The first 16 cells of the row.
    std::string cells() const { return t.text(Row, 1, 16); }
    // Their colours: F frame, T text, o untouched.
    std::string colours() const {
        std::string codes;
        for (int col = 1; col <= 16; ++col) {
            const std::uint8_t attr = t.attr(Row, col);
            codes += attr == FrameAttr ? 'F' : attr == TextAttr ? 'T' : 'o';
        }
        return codes;
    }
    const CursorState& shownCursor() { return t.terminal().shownCursor(); }

    TestConsole t;
};

TEST_F(FieldScreen, EditingShowsBracketsTextDotsAndTheScrollMarker) {
    FieldEditorParams field = Field("abc", "");
    EXPECT_EQ(edit(field), SessionEnded::ScriptRanOut);
    EXPECT_EQ(cells(), "XX[abc" + Dots(7) + ">]X");
    EXPECT_EQ(colours(), "ooFTTTFFFFFFFFFo");
    EXPECT_TRUE(shownCursor().visible);
    EXPECT_EQ(shownCursor().row, Row);
    EXPECT_EQ(shownCursor().col, 4);
    EXPECT_EQ(shownCursor().firstLine, 6) << "insert mode shows a low bar";
    EXPECT_EQ(shownCursor().lastLine, 7);
}

TEST_F(FieldScreen, NoScrollMarkerWhenTheWindowHoldsTheWholeText) {
    FieldEditorParams field = Field("abc", "", 10);
    edit(field);
    EXPECT_EQ(cells(), "XX[abc" + Dots(7) + "]XX");
    EXPECT_EQ(colours(), "ooFTTTFFFFFFFFoo");
}

// Without a bracket the text starts in column 3 itself, so cursorCol 2 lands in screen column 4.
TEST_F(FieldScreen, PlainFieldStartsAtItsColumnWithoutBrackets) {
    FieldEditorParams field = Field("abc", "p");
    field.cursorCol = 2;
    edit(field);
    EXPECT_EQ(cells(), "XXabc" + Dots(7) + "XXXX");
    EXPECT_EQ(colours(), "ooTTTFFFFFFFoooo");
    EXPECT_EQ(shownCursor().col, 4);
}

// The text has 15 letters and the window ten, so End scrolls to f, the sixth letter, and o fills
// column 13. The cursor goes one place past the last letter, which is column 14.
TEST_F(FieldScreen, ScrolledWindowShowsTheTextFromFirstVisible) {
    FieldEditorParams field = Field("abcdefghijklmno", "");
    edit(field, {Ext(scan::End)});
    EXPECT_EQ(cells(), "XX[fghijklmno>]X");
    EXPECT_EQ(shownCursor().col, 14) << "the cursor stands on the scroll marker";
}

TEST_F(FieldScreen, OverwriteShowsABlockAndInsTogglesIt) {
    FieldEditorParams field = Field("abc", "I");
    edit(field);
    EXPECT_EQ(shownCursor().firstLine, 0);
    edit(field, {Ext(scan::Ins)});
    EXPECT_EQ(shownCursor().firstLine, 6);
}

// cursorCol 4 is the place just after c, so Backspace removes c, one more dot appears and the
// cursor moves from column 7 to 6.
TEST_F(FieldScreen, WindowIsRedrawnAfterEachKey) {
    FieldEditorParams field = Field("abc", "");
    field.cursorCol = 4;
    edit(field, {Backspace});
    EXPECT_EQ(cells(), "XX[ab" + Dots(8) + ">]X");
    EXPECT_EQ(shownCursor().col, 6);
}

TEST_F(FieldScreen, EndingTakesTheFrameDownInFrameColours) {
    FieldEditorParams field = Field("abc", "I");
    EXPECT_EQ(edit(field, {Enter}), TestConsole::Returned);
    EXPECT_EQ(cells(), "XX abc" + Blanks(9) + "X");
    EXPECT_EQ(colours(), "ooFTTTFFFFFFFFFo");
    EXPECT_FALSE(t.console().cursorVisible());
    EXPECT_EQ(t.console().cursor().firstLine, 6) << "the low bar is back for the next field";
    EXPECT_EQ(t.console().foreground(), 3);
    EXPECT_EQ(t.console().background(), 1);
}

// Eight blanks here, seven dots and one bracket: column 15 was never part of this field and must
// keep its X.
TEST_F(FieldScreen, EndingWithoutScrollMarkerErasesOneBracket) {
    FieldEditorParams field = Field("abc", "", 10);
    edit(field, {Enter});
    EXPECT_EQ(cells(), "XX abc" + Blanks(8) + "XX");
    EXPECT_EQ(colours(), "ooFTTTFFFFFFFFoo");
}

TEST_F(FieldScreen, PlainEndingBlanksOnlyTheWindow) {
    FieldEditorParams field = Field("abc", "P");
    edit(field, {Enter});
    EXPECT_EQ(cells(), "XXabc" + Blanks(7) + "XXXX");
    EXPECT_EQ(colours(), "ooTTTFFFFFFFoooo");
}

TEST_F(FieldScreen, KeepFrameLeavesBracketsAndDots) {
    FieldEditorParams field = Field("abc", "s");
    edit(field, {Enter});
    EXPECT_EQ(cells(), "XX[abc" + Dots(7) + ">]X");
    EXPECT_EQ(colours(), "ooFTTTFFFFFFFFFo");
    EXPECT_FALSE(t.console().cursorVisible());
    EXPECT_EQ(t.console().foreground(), 3);
}

// The x is inserted in front of abc. Esc puts escapeText into the field, but the row keeps the
// typed text and only loses its frame.
TEST_F(FieldScreen, EscLeavesTheAbandonedTextOnScreen) {
    FieldEditorParams field = Field("abc", "");
    edit(field, {Ch('x'), Esc});
    EXPECT_EQ(field.text, "old");
    EXPECT_EQ(cells(), "XX xabc" + Blanks(8) + "X");
}

// One starting state for the show-only test, with the cursor and scroll positions expected back
// after FieldEditor has checked them.
struct ShowCase {
    const char* what;
    std::string options; // editing; show only adds "S" in front
    std::string text;
    int maxLength;
    int cursorCol;
    int firstVisible;
    int repairedCursorCol;
    int repairedFirstVisible;
};

void PrintTo(const ShowCase& c, std::ostream* os) {
    *os << c.what;
}

class FieldShowOnly : public FieldScreen, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(FieldShowOnly, DrawsWhatEditingDrawsAndReturnsAtOnce) {
    const ShowCase& c = GetParam();
    FieldEditorParams editing = Field(c.text, c.options, c.maxLength);
    editing.cursorCol = c.cursorCol;
    editing.firstVisible = c.firstVisible;
    TestConsole editConsole;
    MarkRow(editConsole);
    // No keys are queued, so this run stops with the field still open, which is the picture show
    // only has to match.
    editConsole.run([&] { FieldEditor(editConsole.console(), editing); });

    FieldEditorParams shown = Field(c.text, "S;" + c.options, c.maxLength);
    shown.cursorCol = c.cursorCol;
    shown.firstVisible = c.firstVisible;
    // A value other than the expected one, so the check below proves that FieldEditor sets
    // exitCode.
    shown.exitCode = 99;
    // This Enter must still be waiting afterwards; edit() adds no keys of its own, so a count of 1
    // shows that show only read nothing.
    t.keys({Enter});
    EXPECT_EQ(edit(shown), TestConsole::Returned);
    EXPECT_EQ(t.terminal().keysLeft(), 1u);
    EXPECT_EQ(t.screen(), editConsole.screen());
    EXPECT_EQ(shown.text, c.text) << "show only never writes the text";
    EXPECT_EQ(shown.exitCode, exitcode::Enter);
    EXPECT_FALSE(t.console().cursorVisible());
    EXPECT_EQ(t.console().cursor().firstLine, editConsole.console().cursor().firstLine);
    EXPECT_EQ(shown.cursorCol, c.repairedCursorCol);
    EXPECT_EQ(shown.firstVisible, c.repairedFirstVisible);
}

// Position 11 is valid after ten letters and stays, whereas position 10 after only three letters
// is put back to 1. The trimmed case has 19 characters against a maxLength of 12, and its text
// must still come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    FieldScreen, FieldShowOnly,
    ::testing::Values(ShowCase{"empty", "", "", 20, 1, 1, 1, 1},
                      ShowCase{"scrolled", "", "abcdefghijklmno", 20, 11, 6, 11, 6},
                      ShowCase{"whole text", "", "abcdefghij", 10, 11, 1, 11, 1},
                      ShowCase{"plain", "P", "abc", 20, 2, 1, 2, 1},
                      ShowCase{"trimmed and cut", "T", "   abcdefghijklmn  ", 12, 1, 1, 1, 1},
                      ShowCase{"overwrite", "I", "abc", 20, 1, 1, 1, 1},
                      ShowCase{"cursor repaired", "", "abc", 20, 10, 1, 1, 1}),
    test::CaseName<ShowCase>);

} // namespace
} // namespace tovik
