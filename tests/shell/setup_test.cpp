/*
 * Drives the configuration screen with scripted keys and compares what it leaves on the screen, in
 * the in-memory record and in the program file. Each test arranges an installation in a temporary
 * tree, queues keys and then runs Setup; a script that runs out leaves the screen as it stood
 * while waiting for the next key. The groups follow a user's way through it: layout, moves between
 * the fields, checks of the path, version, scheme, saving and Alt-X. The last tests go through
 * RunProgram to see where a save or a refusal leads afterwards.
 */
#include "console/banner.h"
#include "console/crunched_screen.h"
#include "shell/run_program.h"
#include "shell/setup.h"
#include "shell/startup.h"
#include "support/installation.h"
#include "support/screen_checks.h"
#include "support/test_console.h"
#include "support/version_texts.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace tovik {
namespace {

namespace fs = std::filesystem;
using test::AltX;
using test::CaseName;
using test::Ch;
using test::Down;
using test::Enter;
using test::Esc;
using test::Ext;
using test::Installation;
using test::Left;
using test::Right;
using test::RowsBlank;
using test::SchemeDat;
using test::SchemeFixture;
using test::ShiftTab;
using test::ShowsAt;
using test::Tab;
using test::TestConsole;
using test::Up;

using Colours = std::array<std::uint8_t, 10>;
// The installation's three schemes.
constexpr Colours DefaultColours{15, 7, 13, 11, 9, 14, 31, 12, 142, 10};
// Colours of schemes 2 and 3 as the installation stores them. The stepping cases rely on this
// order as well as on the values.
constexpr Colours BlueColours{9, 1, 11, 3, 9, 1, 11, 3, 9, 1};
constexpr Colours GreenColours{10, 2, 10, 2, 10, 2, 10, 2, 10, 2};

// Del at the start of the path field until nothing is left.
std::vector<DosKey> ClearPath() {
    // The field is 67 columns wide, so this many Dels empty it whatever it holds; surplus ones
    // meet an empty field. The cursor must stand at the first character, as it does when Setup
    // opens.
    return std::vector<DosKey>(67, Ext(scan::Del));
}

// The path field's text, without the fill dots.
std::string FieldText(const TestConsole& t) {
    const std::string window = t.text(5, 2, 67);
    // Everything before the first fill dot. When the text fills the whole field there is no dot,
    // find returns npos and substr yields all 67 columns.
    return window.substr(0, window.find('\xFA'));
}

// Pads with blanks on the right and never shortens: a text already wider than width comes back
// unchanged.
std::string Padded(std::string text, std::size_t width) {
    text.resize(std::max(text.size(), width), ' ');
    return text;
}

// The preview row shows digit d in the colour of ^d, background and blink included.
::testing::AssertionResult PreviewIn(const ScreenModel& screen, const Colours& colours) {
    for (int d = 0; d <= 9; ++d) {
        // Digit 0 stands in column 4 and digit 9 in column 31, each with two blanks before it.
        const int col = 3 * d + 4;
        const Cell cell = screen.cell(12, col);
        // Compares the whole attribute byte, not just the foreground. Colour 142, for instance, is
        // 128 + 14, yellow with the blink bit, and 31 is 16 + 15, white on blue.
        if (cell.ch != '0' + d || cell.attr != colours[static_cast<std::size_t>(d)]) {
            return ::testing::AssertionFailure()
                   << "digit " << d << " at column " << col << " shows '" << cell.ch
                   << "' in attribute " << int(cell.attr) << ", not "
                   << int(colours[static_cast<std::size_t>(d)]);
        }
    }
    return ::testing::AssertionSuccess();
}

// Starts from a record of version 2 and scheme 1 whose path passes the checks, so without further
// arrangement Setup opens with every field shown.
class SetupTest : public ::testing::Test {
protected:
    SetupTest() {
        program.ProgramPath = install.programFile().string();
        program.ImageSize = Installation::ImageSize;
        program.Config = Installation::Configured(2, 1);
    }

    // Adds the keys to those already queued, which is why many tests queue theirs first and then
    // call this without arguments. The result tells how it ended: ScriptRanOut when Setup still
    // waited for a key, Returned when it came back to its caller.
    int setup(const std::vector<DosKey>& keys = {}) {
        t.keys(keys);
        // The namespace is needed: ::testing::Test declares a member named Setup to catch misspelt
        // SetUp functions, and the unqualified name would find that one.
        return t.run([&] { tovik::Setup(program); });
    }

    std::string pathShown() const { return FieldText(t); }
    int cursorRow() { return t.console().cursorRow(); }
    int cursorCol() { return t.console().cursorCol(); }

    // Declared in the order of their dependence, since program is constructed from both members
    // above it.
    Installation install;
    TestConsole t;
    Program program{t.console(), install.view(), install.programFile().string()};
};

TEST_F(SetupTest, ScreenLayout) {
    EXPECT_EQ(setup(), SessionEnded::ScriptRanOut);
    const ScreenModel& screen = t.screen();

    // The banner is drawn alone on a second console and serves as the expected picture, so a
    // change to the banner itself does not break this test.
    TestConsole banner;
    TitleBanner(banner.console());
    for (int row = 1; row <= 3; ++row) {
        for (int col = 1; col <= ScreenCols; ++col) {
            EXPECT_EQ(screen.cell(row, col), banner.screen().cell(row, col)) << row << "," << col;
        }
    }
    EXPECT_TRUE(ShowsAt(screen, 4, 1, "Path of Renegade files (RENEGADE.DAT):", 3, 0));
    EXPECT_EQ(t.row(4), "Path of Renegade files (RENEGADE.DAT):");
    EXPECT_TRUE(ShowsAt(screen, 5, 1, "[", 3, 0));
    EXPECT_TRUE(ShowsAt(screen, 5, 2, "C:\\RENEGADE\\", 15, 0));
    // The path takes 12 columns from 2 to 13, and 55 dots fill the field up to column 68. Together
    // that is the field's width of 67, with the closing bracket right after it.
    EXPECT_TRUE(ShowsAt(screen, 5, 14, std::string(55, '\xFA'), 3, 0));
    EXPECT_TRUE(ShowsAt(screen, 5, 69, "]", 3, 0));
    // The row is read without trailing blanks, so a length of 69 shows that nothing stands behind
    // the bracket.
    EXPECT_EQ(t.row(5).size(), 69u);
    EXPECT_TRUE(RowsBlank(screen, 6, 7));
    EXPECT_TRUE(ShowsAt(screen, 8, 1, "Renegade version: ", 3, 0));
    // The trailing blank counts: the other version text is one character longer, and the blank
    // wipes its last letter after a switch.
    EXPECT_TRUE(ShowsAt(screen, 8, 19, "12-25 Exp and later ", 15, 0));
    EXPECT_EQ(t.row(8), "Renegade version: 12-25 Exp and later");
    EXPECT_TRUE(RowsBlank(screen, 9, 9));
    EXPECT_TRUE(ShowsAt(screen, 10, 1, "RG ^# color scheme: ", 3, 0));
    EXPECT_TRUE(ShowsAt(screen, 10, 21, " 1   Renegade default", 15, 0));
    EXPECT_EQ(t.row(10), "RG ^# color scheme:  1   Renegade default");
    EXPECT_TRUE(RowsBlank(screen, 11, 11));
    EXPECT_TRUE(ShowsAt(screen, 12, 1, "  ", 7, 0));
    EXPECT_EQ(t.row(12), "   0  1  2  3  4  5  6  7  8  9");
    EXPECT_TRUE(PreviewIn(screen, DefaultColours));
    EXPECT_TRUE(RowsBlank(screen, 13, 19));
    EXPECT_TRUE(ShowsAt(screen, 20, 1, "                            Press Alt-X to abort", 14, 0));
    EXPECT_EQ(t.row(20), "                            Press Alt-X to abort");
    EXPECT_TRUE(RowsBlank(screen, 21, 25));

    // Editing starts in the path field, at its first character.
    EXPECT_EQ(cursorRow(), 5);
    EXPECT_EQ(cursorCol(), 2);
    EXPECT_TRUE(t.console().cursorVisible());
    // Showing a scheme also loads its colours into the program, without waiting for a save.
    EXPECT_EQ(program.Colors, SchemeColors(DefaultColours));
}

// --- Moving between the fields -------------------------------------------------------------

struct MoveCase {
    const char* what;
    // Played from the path field, where Setup puts the cursor when it opens.
    std::vector<DosKey> keys;
    int row; // where the cursor waits: 5 path, 8 version, 10 scheme
    int col;
};
void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.what;
}

// The version text "12-25 Exp and later" ends in column 37.
constexpr int VersionEnd = 38;

// The fields form a ring of path, version and scheme. Going back from the path therefore lands in
// the scheme, which is also the shortest way for a test to get there. Keys that mean nothing to a
// field leave the cursor where it was. In the scheme field it waits in column 23, right behind the
// two columns of the number.
const std::vector<MoveCase> MoveCases{
    {"path enter", {Enter}, 8, VersionEnd},
    {"path tab", {Tab}, 8, VersionEnd},
    {"path down", {Down}, 8, VersionEnd},
    {"path shift tab", {ShiftTab}, 10, 23},
    {"path up", {Up}, 10, 23},
    {"path esc stays", {Esc}, 5, 2},
    {"path home at the edge stays", {Ext(scan::Home)}, 5, 2},
    {"path function key stays", {Ext(scan::F1)}, 5, 2},
    {"version enter", {Enter, Enter}, 10, 23},
    {"version tab", {Enter, Tab}, 10, 23},
    {"version down", {Enter, Down}, 10, 23},
    {"version right", {Enter, Right}, 10, 23},
    {"version shift tab", {Enter, ShiftTab}, 5, 2},
    {"version up", {Enter, Up}, 5, 2},
    {"version left", {Enter, Left}, 5, 2},
    {"version function key stays", {Enter, Ext(scan::F1)}, 8, VersionEnd},
    {"scheme tab", {ShiftTab, Tab}, 5, 2},
    {"scheme down", {ShiftTab, Down}, 5, 2},
    {"scheme shift tab", {ShiftTab, ShiftTab}, 8, VersionEnd},
    {"scheme up", {ShiftTab, Up}, 8, VersionEnd},
    {"scheme other key stays", {ShiftTab, Ch('x')}, 10, 23},
    {"scheme esc stays", {ShiftTab, Esc}, 10, 23},
    {"scheme function key stays", {ShiftTab, Ext(scan::F1)}, 10, 23},
    {"path entered again starts at column one", {Ext(scan::End), Enter, ShiftTab}, 5, 2},
};

class FieldMoves : public SetupTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(FieldMoves, KeyPicksTheNextField) {
    // Scheme 2 and not the first, so that a move which resets the scheme becomes visible in row
    // 10.
    program.Config = Installation::Configured(2, 2);
    EXPECT_EQ(setup(GetParam().keys), SessionEnded::ScriptRanOut);
    EXPECT_EQ(cursorRow(), GetParam().row);
    EXPECT_EQ(cursorCol(), GetParam().col);
    // No move may lose the other fields' values.
    EXPECT_EQ(t.row(8), "Renegade version: 12-25 Exp and later");
    EXPECT_EQ(t.row(10), "RG ^# color scheme:  2   Blue");
}

INSTANTIATE_TEST_SUITE_P(Setup, FieldMoves, ::testing::ValuesIn(MoveCases), CaseName<MoveCase>);

// --- The checks ----------------------------------------------------------------------------

struct CheckCase {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything and must work
    // through the installation they are given.
    void (*arrange)(const Installation&);
    const char* message;
};
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.what;
}

// Replaces SCHEME.DAT by a file where the length alone matters: the sizes used are 0, one byte
// short of a record and one byte more than two records.
void SchemeDatOf(const Installation& i, std::size_t size) {
    i.tree.file("c/RENEGADE/DATA/SCHEME.DAT", std::string(size, '\x01'));
}

// Listed in the order in which Setup checks. Two cases break two things at once to pin that order:
// a missing data directory is reported before a missing misc directory, and that one before a
// missing SCHEME.DAT.
const std::vector<CheckCase> CheckCases{
    {"RENEGADE DAT missing",
     [](const Installation& i) { fs::remove(i.onC("RENEGADE/RENEGADE.DAT")); },
     "RENEGADE.DAT does not exist on this path."},
    {"RENEGADE DAT of 81 bytes",
     [](const Installation& i) {
         // One byte too short: the two directory fields of the older layout take 41 bytes each, 82
         // together.
         i.tree.file("c/RENEGADE/RENEGADE.DAT",
                     test::RenegadeDat("C:\\RENEGADE\\DATA\\", "C:\\RENEGADE\\MISC\\", 81));
     },
     "RENEGADE.DAT is currupt!"},
    {"data directory missing",
     [](const Installation& i) {
         // The file itself is fine and names a directory that the installation does not have.
         i.tree.file("c/RENEGADE/RENEGADE.DAT",
                     test::RenegadeDat("C:\\RENEGADE\\GONE\\", "C:\\RENEGADE\\MISC\\"));
     },
     "Data directory does not exist!"},
    {"data directory before misc directory",
     [](const Installation& i) {
         i.tree.file("c/RENEGADE/RENEGADE.DAT",
                     test::RenegadeDat("C:\\RENEGADE\\GONE\\", "C:\\RENEGADE\\LOST\\"));
     },
     "Data directory does not exist!"},
    {"misc directory missing",
     [](const Installation& i) { fs::remove_all(i.onC("RENEGADE/MISC")); },
     "Misc directory does not exist!"},
    {"SCHEME DAT missing",
     [](const Installation& i) { fs::remove(i.onC("RENEGADE/DATA/SCHEME.DAT")); },
     "SCHEME.DAT does not exists!"},
    {"misc directory before SCHEME DAT",
     [](const Installation& i) {
         fs::remove_all(i.onC("RENEGADE/MISC"));
         fs::remove(i.onC("RENEGADE/DATA/SCHEME.DAT"));
     },
     "Misc directory does not exist!"},
    {"SCHEME DAT of 230 bytes", [](const Installation& i) { SchemeDatOf(i, 230); },
     "SCHEME.DAT is currupt!"},
    {"SCHEME DAT of 463 bytes", [](const Installation& i) { SchemeDatOf(i, 463); },
     "SCHEME.DAT is currupt!"},
    {"empty SCHEME DAT", [](const Installation& i) { SchemeDatOf(i, 0); },
     "SCHEME.DAT is currupt!"},
};

class FailedChecks : public SetupTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(FailedChecks, MessageBlinksAndOnlyThePathIsOffered) {
    GetParam().arrange(install);
    // Leaving the path field checks again, and fails again.
    EXPECT_EQ(setup({Enter, ShiftTab}), SessionEnded::ScriptRanOut);
    // The foreground of 28 is 12 with 16 added for blinking, so both the colour and the blinking
    // are checked.
    EXPECT_TRUE(ShowsAt(t.screen(), 6, 1, GetParam().message, 28, 0));
    EXPECT_EQ(t.row(6), GetParam().message);
    // With a bad path nothing below it can be shown. Version, scheme and preview must be gone and
    // not left over from an earlier, good path.
    EXPECT_TRUE(RowsBlank(t.screen(), 7, 19));
    EXPECT_EQ(t.row(20), "                            Press Alt-X to abort");
    EXPECT_EQ(pathShown(), "C:\\RENEGADE\\");
    EXPECT_EQ(cursorRow(), 5);
    EXPECT_EQ(cursorCol(), 2);
}

INSTANTIATE_TEST_SUITE_P(Setup, FailedChecks, ::testing::ValuesIn(CheckCases), CaseName<CheckCase>);

TEST_F(SetupTest, PathDosRejectsStaysAsTyped) {
    // Esc afterwards brings back the text as typed, not the last path that passed.
    t.keys(ClearPath()).type("c:\\re:negade").keys({Enter}).type("XX").keys({Esc});
    EXPECT_EQ(setup(), SessionEnded::ScriptRanOut);
    // The text is shown in capitals but gets no closing backslash, since a name that cannot be
    // qualified is left alone. The typed XX had overwritten its first two characters until Esc
    // brought them back.
    EXPECT_EQ(pathShown(), "C:\\RE:NEGADE");
    EXPECT_TRUE(ShowsAt(t.screen(), 6, 1, "Bad file name!", 28, 0));
    EXPECT_EQ(t.row(6), "Bad file name!");
    EXPECT_TRUE(RowsBlank(t.screen(), 7, 19));
    EXPECT_EQ(cursorRow(), 5);
}

struct TypedCase {
    const char* what;
    const char* startPath;
    const char* typed;
    const char* shown;
    const char* message; // empty when the checks pass
};
void PrintTo(const TypedCase& c, std::ostream* os) {
    *os << c.what;
}

// Leaving the field turns the text into a full path in capitals with a single closing backslash.
// The bare "renegade" is completed from the current directory, here the root of C.
const std::vector<TypedCase> TypedCases{
    {"lower case without backslash", "C:\\NOWHERE\\", "c:\\renegade", "C:\\RENEGADE\\", ""},
    {"trailing backslash kept single", "C:\\NOWHERE\\", "c:\\renegade\\", "C:\\RENEGADE\\", ""},
    {"relative to the current directory", "C:\\NOWHERE\\", "renegade", "C:\\RENEGADE\\", ""},
    {"good path made bad", "C:\\RENEGADE\\", "c:\\rg", "C:\\RG\\",
     "RENEGADE.DAT does not exist on this path."},
};

class TypedPaths : public SetupTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedPaths, PathIsQualifiedWhenTheFieldIsLeft) {
    const TypedCase& c = GetParam();
    program.Config.SetRenegadePath(c.startPath);
    // Empties the field first, because typing in overwrite mode would leave the tail of a longer
    // start path behind.
    t.keys(ClearPath()).type(c.typed).keys({Enter});
    EXPECT_EQ(setup(), SessionEnded::ScriptRanOut);
    EXPECT_EQ(pathShown(), c.shown);
    EXPECT_EQ(t.row(6), c.message);
    // An empty message means that the checks passed: the other fields appear and the cursor moves
    // on. Otherwise it stays in the path field.
    if (*c.message == '\0') {
        EXPECT_EQ(t.row(8), "Renegade version: 12-25 Exp and later");
        EXPECT_EQ(cursorRow(), 8);
    } else {
        EXPECT_TRUE(RowsBlank(t.screen(), 7, 19));
        EXPECT_EQ(cursorRow(), 5);
    }
}

INSTANTIATE_TEST_SUITE_P(Setup, TypedPaths, ::testing::ValuesIn(TypedCases), CaseName<TypedCase>);

TEST_F(SetupTest, EscInThePathFieldRestoresTheTextOfThisEdit) {
    program.Config.SetRenegadePath("C:\\NOWHERE\\");
    // Overwrites the first three characters without leaving the field, so Esc has to bring back
    // the text the edit began with.
    t.type("XYZ").keys({Esc});
    EXPECT_EQ(setup(), SessionEnded::ScriptRanOut);
    EXPECT_EQ(pathShown(), "C:\\NOWHERE\\");
    EXPECT_EQ(cursorRow(), 5);

    // Setup once more: after a rebuild the text to go back to is the rebuilt screen's.
    t.keys(ClearPath()).type("c:\\renegade").keys({Enter, ShiftTab}).type("ZZ").keys({Esc});
    EXPECT_EQ(setup(), SessionEnded::ScriptRanOut);
    EXPECT_EQ(pathShown(), "C:\\RENEGADE\\");
    EXPECT_EQ(cursorRow(), 5);
}

// The path field starts in overwrite; Home at its start ends the field editor's call, and
// the next call keeps the mode Ins chose.
TEST_F(SetupTest, ThePathFieldKeepsItsModeOverTheEditorsCalls) {
    // Typing X right after Home shows the mode: it replaces the C in overwrite and pushes it aside
    // in insert. In the third case Ins is pressed once before and once after the editor's call
    // ends, and the two must cancel out.
    const struct {
        std::vector<DosKey> keys;
        const char* shown;
    } cases[] = {
        {{Ext(scan::Home), Ch('X')}, "X:\\RENEGADE\\"},
        {{Ext(scan::Ins), Ext(scan::Home), Ch('X')}, "XC:\\RENEGADE\\"},
        {{Ext(scan::Ins), Ext(scan::Home), Ext(scan::Ins), Ch('X')}, "X:\\RENEGADE\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // Every round opens Setup anew and must begin in overwrite. Were the insert mode of the
        // second case carried over, the third would end with XC.
        EXPECT_EQ(setup(c.keys), SessionEnded::ScriptRanOut);
        EXPECT_EQ(pathShown(), c.shown);
        // No key may be left, otherwise the X could have gone unread and the text would prove
        // nothing about the mode.
        EXPECT_EQ(t.terminal().keysLeft(), 0u);
    }
}

// --- Version -------------------------------------------------------------------------------

struct VersionCase {
    const char* what;
    int recordVersion;
    const char* listAt; // where an ACTIONS.LST lies, or null
    const char* shown;
    // Showing the field already fills in a version that was found, before anything is saved.
    int versionAfter; // in the in-memory record
};
void PrintTo(const VersionCase& c, std::ostream* os) {
    *os << c.what;
}

// A version of 1 or 2 is taken as the user's choice and kept. Any other value, such as 0 in a new
// record or a damaged 7, is determined anew: 2 when ACTIONS.LST lies in the misc directory,
// otherwise 1. A list in the data directory therefore gives the same answer as no list.
const std::vector<VersionCase> VersionCases{
    {"new record without a list", 0, nullptr, "7-17 Beta and before", 1},
    {"new record with the list in misc", 0, "c/RENEGADE/MISC/ACTIONS.LST", "12-25 Exp and later",
     2},
    {"new record with the list in data", 0, "c/RENEGADE/DATA/ACTIONS.LST", "7-17 Beta and before",
     1},
    {"chosen version is kept", 1, "c/RENEGADE/MISC/ACTIONS.LST", "7-17 Beta and before", 1},
    {"damaged version is found again", 7, "c/RENEGADE/MISC/ACTIONS.LST", "12-25 Exp and later", 2},
};

class VersionShown : public SetupTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionShown, NewRecordTakesTheVersionTheFilesSuggest) {
    const VersionCase& c = GetParam();
    program.Config.RenegadeVersion = static_cast<std::int16_t>(c.recordVersion);
    if (c.listAt != nullptr) {
        // An empty file is enough, as it is the presence of the list that decides.
        install.tree.file(c.listAt, "");
    }
    EXPECT_EQ(setup(), SessionEnded::ScriptRanOut);
    EXPECT_EQ(t.row(8), std::string("Renegade version: ") + c.shown);
    EXPECT_EQ(program.Config.RenegadeVersion, c.versionAfter);
}

INSTANTIATE_TEST_SUITE_P(Setup, VersionShown, ::testing::ValuesIn(VersionCases),
                         CaseName<VersionCase>);

struct VersionKeysCase {
    const char* what;
    int recordVersion;
    bool listInMisc;
    std::vector<DosKey> keys; // in the version field
    // Includes the trailing blank of the shorter text, so a letter left over from the longer one
    // makes the comparison fail.
    const char* shown;        // 20 columns from column 19
};
void PrintTo(const VersionKeysCase& c, std::ostream* os) {
    *os << c.what;
}

// There are two versions, so plus, minus and blank all do the same: they switch to the other one.
// Esc returns to the version the field opened with, which for a new record is the one that was
// found and not the stored 0.
const std::vector<VersionKeysCase> VersionKeysCases{
    {"plus switches", 1, false, {Ch('+')}, "12-25 Exp and later "},
    {"blank switches back", 2, false, {Ch(' '), Ch(' ')}, "12-25 Exp and later "},
    {"minus switches", 2, false, {Ch('-')}, "7-17 Beta and before"},
    {"esc shows the saved version", 1, false, {Ch('+'), Esc}, "7-17 Beta and before"},
    {"esc shows the version found for a new record",
     0,
     true,
     {Ch('-'), Esc},
     "12-25 Exp and later "},
};

class VersionKeys : public SetupTest, public ::testing::WithParamInterface<VersionKeysCase> {};

TEST_P(VersionKeys, PromptStaysOpen) {
    const VersionKeysCase& c = GetParam();
    program.Config.RenegadeVersion = static_cast<std::int16_t>(c.recordVersion);
    if (c.listInMisc) {
        install.tree.file("c/RENEGADE/MISC/ACTIONS.LST", "");
    }
    // Enter leaves the path field first; the keys of the case then go to the version.
    t.keys({Enter}).keys(c.keys);
    EXPECT_EQ(setup(), SessionEnded::ScriptRanOut);
    EXPECT_TRUE(ShowsAt(t.screen(), 8, 19, c.shown, 15, 0));
    EXPECT_EQ(cursorRow(), 8);
}

INSTANTIATE_TEST_SUITE_P(Setup, VersionKeys, ::testing::ValuesIn(VersionKeysCases),
                         CaseName<VersionKeysCase>);

// --- Scheme --------------------------------------------------------------------------------

struct StepCase {
    const char* what;
    int start;
    std::string keys;
    const char* row10;
    Colours colours;
};
void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.what;
}

// Stepping runs in a circle through the three schemes. In "round and back" two pluses go from 2 to
// 3 and on to 1, and the minus returns to 3. An unknown key draws the same scheme once more.
const std::vector<StepCase> StepCases{
    {"plus steps on", 1, "+", "RG ^# color scheme:  2   Blue", BlueColours},
    {"blank steps on", 2, " ", "RG ^# color scheme:  3   Green", GreenColours},
    {"plus wraps to the first", 3, "+", "RG ^# color scheme:  1   Renegade default",
     DefaultColours},
    {"blank wraps to the first", 3, " ", "RG ^# color scheme:  1   Renegade default",
     DefaultColours},
    {"minus steps back", 3, "-", "RG ^# color scheme:  2   Blue", BlueColours},
    {"minus wraps to the last", 1, "-", "RG ^# color scheme:  3   Green", GreenColours},
    {"round and back", 2, "++-", "RG ^# color scheme:  3   Green", GreenColours},
    {"other key shows the same scheme", 2, "x", "RG ^# color scheme:  2   Blue", BlueColours},
};

class SchemeSteps : public SetupTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(SchemeSteps, NameAndPreviewFollowTheNumber) {
    const StepCase& c = GetParam();
    // Changes the record before Setup reads it, so each case opens on its own scheme.
    program.Config.SchemeNumber = static_cast<std::int16_t>(c.start);
    t.keys({ShiftTab}).type(c.keys);
    EXPECT_EQ(setup(), SessionEnded::ScriptRanOut);
    // A shorter name leaves nothing of a longer one behind.
    EXPECT_EQ(t.row(10), c.row10);
    // Checks the full 35 columns from 21 on: two for the number, three blanks and thirty for the
    // name. Blanks that are drawn in colour 15 are what wipes out a longer name.
    EXPECT_TRUE(ShowsAt(t.screen(), 10, 21, Padded(t.row(10).substr(20), 35), 15, 0));
    EXPECT_TRUE(RowsBlank(t.screen(), 11, 11));
    EXPECT_TRUE(PreviewIn(t.screen(), c.colours));
    // The program's colours must follow each step along with the preview, since they are set while
    // choosing.
    EXPECT_EQ(program.Colors, SchemeColors(c.colours));
    EXPECT_EQ(cursorRow(), 10);
    EXPECT_EQ(cursorCol(), 23);
}

INSTANTIATE_TEST_SUITE_P(Setup, SchemeSteps, ::testing::ValuesIn(StepCases), CaseName<StepCase>);

// Puts the number into the name as well. The screen shows no more than two digits, so the name is
// what proves which record was read.
std::string NumberedSchemes(int count) {
    std::vector<SchemeFixture> schemes;
    for (int k = 1; k <= count; ++k) {
        schemes.push_back({"Scheme " + std::to_string(k)});
    }
    return SchemeDat(schemes);
}

struct NumberCase {
    const char* what;
    int schemeCount;
    int recordScheme;
    std::string keys; // in the scheme field
    const char* row10;
};
void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.what;
}

// The number is right-aligned in two columns, and a larger one loses its leading digits: 123
// appears as 23 and 100 as 00. A saved number above the count is lowered to the last scheme, so 7
// of 5 becomes 5, and a plus from there wraps to 1.
const std::vector<NumberCase> NumberCases{
    {"one digit", 5, 3, "", "RG ^# color scheme:  3   Scheme 3"},
    {"two digits", 12, 12, "", "RG ^# color scheme: 12   Scheme 12"},
    {"three digits show the last two", 123, 123, "", "RG ^# color scheme: 23   Scheme 123"},
    {"stepping past 99", 123, 99, "+", "RG ^# color scheme: 00   Scheme 100"},
    {"wrap from the last of many", 123, 123, "+", "RG ^# color scheme:  1   Scheme 1"},
    {"saved scheme above the count is lowered", 5, 7, "", "RG ^# color scheme:  5   Scheme 5"},
    {"lowered scheme wraps on", 5, 7, "+", "RG ^# color scheme:  1   Scheme 1"},
};

class SchemeNumbers : public SetupTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(SchemeNumbers, TwoColumnsHoldTheNumber) {
    const NumberCase& c = GetParam();
    // Replaces the installation's three schemes; it has to happen before Setup reads the file.
    install.tree.file("c/RENEGADE/DATA/SCHEME.DAT", NumberedSchemes(c.schemeCount));
    program.Config.SchemeNumber = static_cast<std::int16_t>(c.recordScheme);
    t.keys({ShiftTab}).type(c.keys);
    EXPECT_EQ(setup(), SessionEnded::ScriptRanOut);
    EXPECT_EQ(t.row(10), c.row10);
}

INSTANTIATE_TEST_SUITE_P(Setup, SchemeNumbers, ::testing::ValuesIn(NumberCases),
                         CaseName<NumberCase>);

TEST_F(SetupTest, SchemeNameLongerThanThirtyShowsItsStoredPart) {
    install.tree.file("c/RENEGADE/DATA/SCHEME.DAT",
                      SchemeDat({{"Short"}, {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"}}));
    t.keys({ShiftTab}).type("+");
    EXPECT_EQ(setup(), SessionEnded::ScriptRanOut);
    // The name has 36 characters and its field in the record holds 30, so the last six are not
    // stored and cannot be shown.
    EXPECT_EQ(t.row(10), "RG ^# color scheme:  2   ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
}

// --- Saving --------------------------------------------------------------------------------

TEST_F(SetupTest, NoWritesNothing) {
    // Enter belongs here because No is what the question offers: leaving without a choice must not
    // save.
    for (const DosKey answer : {Ch('N'), Ch('n'), Enter}) {
        // Each answer gets its own console and Program, as a run changes the configuration in
        // memory and would hand that on to the next.
        TestConsole console;
        Program run(console.console(), install.view(), install.programFile().string());
        run.ProgramPath = program.ProgramPath;
        run.ImageSize = program.ImageSize;
        run.Config = program.Config;
        const std::string before = install.programBytes();
        // Enter goes to the version, plus changes it, Enter goes to the scheme, plus changes it,
        // and Enter opens the question. Both values now differ from the stored ones, so an
        // unwanted save would show in the file.
        console.keys({Enter, Ch('+'), Enter, Ch('+'), Enter, answer});
        EXPECT_EQ(console.run([&] { tovik::Setup(run); }), TestConsole::Returned);
        EXPECT_EQ(install.programBytes(), before);
        EXPECT_FALSE(fs::exists(install.programFile().string() + ".new"));
        EXPECT_TRUE(ShowsAt(console.screen(), 22, 23, "Save this configuration info? ", 3, 0));
        EXPECT_TRUE(ShowsAt(console.screen(), 22, 53, "No", 11, 0));
        EXPECT_EQ(console.row(22), "                      Save this configuration info? No");
    }
}

// A record with a foreign signature and reserved bytes that count down from 0xF0. A save that
// filled these parts from defaults would be noticed, which an ordinary record could not reveal.
ConfigRecord OddRecord() {
    ConfigRecord record = Installation::Configured(2, 2);
    const std::string_view signature = "SOMETHING ELS";
    // Copies without a terminator or padding, so Signature must hold at least the 13 characters of
    // the text.
    std::copy(signature.begin(), signature.end(), record.Signature.begin());
    for (std::size_t i = 0; i < record.Reserved.size(); ++i) {
        record.Reserved[i] = static_cast<std::uint8_t>(0xF0 - i);
    }
    return record;
}

struct SaveCase {
    const char* what;
    // Without a value the program file consists of the image alone.
    std::optional<ConfigRecord> stored; // in the program file before Setup
    ConfigRecord inMemory;
    std::vector<DosKey> keys;
    ConfigRecord saved;
};
void PrintTo(const SaveCase& c, std::ostream* os) {
    *os << c.what;
}

// Works on its own copy and returns it, so the record passed in stays as it was. The casts fit the
// numbers to the record's 16-bit fields.
ConfigRecord With(ConfigRecord record, int version, int scheme) {
    record.RenegadeVersion = static_cast<std::int16_t>(version);
    record.SchemeNumber = static_cast<std::int16_t>(scheme);
    return record;
}

// The new record starts without a version, finds 1 and is switched to 2 by the plus. The odd
// record goes from version 2 and scheme 2 down to 1 and 1. The third changes nothing by key, yet
// must be saved with another path than it had.
std::vector<SaveCase> SaveCases() {
    ConfigRecord otherPath = With(OddRecord(), 1, 3);
    otherPath.SetRenegadePath("C:\\RENEGADE\\DATA\\..\\");
    return {
        {"fresh program file gets the record",
         std::nullopt,
         ConfigRecord::New(),
         {Enter, Ch('+'), Enter, Ch('+'), Enter, Ch('Y')},
         With(ConfigRecord::New(), 2, 2)},
        {"record replaced with signature and reserved bytes kept",
         OddRecord(),
         OddRecord(),
         {Enter, Ch('-'), Tab, Ch('-'), Enter, Ch('y')},
         With(OddRecord(), 1, 1)},
        {"path is stored qualified and padded",
         otherPath,
         otherPath,
         {Enter, Enter, Enter, Ch('Y')},
         With(OddRecord(), 1, 3)},
    };
}

class SaveYes : public SetupTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveYes, RecordFollowsTheImageAndStartUpReadsIt) {
    const SaveCase& c = GetParam();
    install.writeProgramFile(c.stored);
    program.Config = c.inMemory;
    // Taken after the program file is written and before Setup runs, to prove that the save leaves
    // the image alone.
    const std::string image = install.programBytes().substr(0, Installation::ImageSize);

    EXPECT_EQ(setup(c.keys), TestConsole::Returned);
    EXPECT_EQ(t.row(22), "                      Save this configuration info? Yes");
    const std::string bytes = install.programBytes();
    // Has to stop the test on a mismatch: with a file shorter than the image, the substr calls
    // below would throw.
    ASSERT_EQ(bytes.size(), Installation::ImageSize + ConfigRecordSize);
    EXPECT_EQ(bytes.substr(0, Installation::ImageSize), image);
    EXPECT_EQ(ConfigRecord::FromBytes(bytes.substr(Installation::ImageSize)), c.saved);
    // Repeats the comparison on the raw bytes, so that padding behind the path is covered as well
    // as the parsed values.
    EXPECT_EQ(bytes.substr(Installation::ImageSize), c.saved.ToBytes());
    EXPECT_FALSE(fs::exists(install.programFile().string() + ".new"));

    // The restart reads what was saved.
    TestConsole restart;
    // A new Program that knows nothing of the run before, so its configuration can only come from
    // the file.
    Program again(restart.console(), install.view(), install.programFile().string());
    StartUpResult result = StartUpResult::Setup;
    EXPECT_EQ(restart.run([&] { result = StartUp(again); }), TestConsole::Returned);
    EXPECT_EQ(result, StartUpResult::MainMenu);
    EXPECT_EQ(again.Config, c.saved);
}

INSTANTIATE_TEST_SUITE_P(Setup, SaveYes, ::testing::ValuesIn(SaveCases()), CaseName<SaveCase>);

TEST_F(SetupTest, SchemesPastTheRecordsSixteenBitsAreNeverOffered) {
    // More records than the record's field can number; the file is sparse.
    const fs::path schemes = install.onC("RENEGADE/DATA/SCHEME.DAT");
    // Extending fills the file with zero bytes, so the added schemes have empty names. With 32770
    // records it holds three more than a signed 16-bit number can count.
    fs::resize_file(schemes, 231u * 32770u);
    program.Config = Installation::Configured(2, 1);

    // ShiftTab reaches the scheme field, and minus steps back from 1 to the last scheme offered.
    // That is 32767 and not 32770, of which the screen shows the final 67.
    EXPECT_EQ(setup({Ext(scan::ShiftTab), Ch('-'), Enter, Ch('Y')}), TestConsole::Returned);
    EXPECT_EQ(t.row(10), "RG ^# color scheme: 67"); // its name is empty
    const std::string bytes = install.programBytes();
    ASSERT_EQ(bytes.size(), Installation::ImageSize + ConfigRecordSize);
    EXPECT_EQ(ConfigRecord::FromBytes(bytes.substr(Installation::ImageSize)).SchemeNumber, 32767);
}

TEST_F(SetupTest, FailedSaveSaysWhyBelowTheQuestionAndLeavesTheFile) {
    install.writeProgramFile(OddRecord());
    program.Config = OddRecord();
    // Tells the save that its record came from the program file, so that is where it must try to
    // put it.
    program.RecordIn = RecordHome::ProgramFile;
    const std::string before = install.programBytes();
    // The replacement cannot be made where it must go.
    install.tree.dir("bin/TOVIK.EXE.new");

    // The last key, the blank, is meant for the prompt below the message. Setup returns after a
    // failed save just as it does after a good one.
    EXPECT_EQ(setup({Enter, Ch('+'), Enter, Enter, Ch('Y'), Ch(' ')}), TestConsole::Returned);
    EXPECT_EQ(t.terminal().keysLeft(), 0u) << "the key prompt took the last key";
    TestConsole banner;
    TitleBanner(banner.console());
    EXPECT_EQ(t.row(1), banner.row(1)) << "nothing scrolled";
    EXPECT_EQ(t.row(22), "                      Save this configuration info? Yes");
    // Below the question when it fits there, else under the colour bar.
    const int first = t.row(23).starts_with("Cannot ") ? 23 : 14;
    ASSERT_TRUE(t.row(first).starts_with("Cannot ")) << t.row(first);
    // The message can take several rows, depending on the length of the temporary path, so its end
    // is found by looking for the prompt. A result of 0 means that there is none.
    const int promptRow = test::RowStartingWith(t.screen(), "Press the <ANY> key", first + 1);
    ASSERT_NE(promptRow, 0);
    std::string message;
    for (int row = first; row < promptRow; ++row) {
        if (row == 20 || row == 22) {
            continue; // the abort line and the question
        }
        // Rows are joined at full width, because a long path may break at the end of a row and has
        // to be found in one piece again.
        message += t.row(row, false);
    }
    EXPECT_NE(message.find(install.programFile().string()), std::string::npos) << message;
    EXPECT_EQ(install.programBytes(), before);
}

// --- Alt-X ---------------------------------------------------------------------------------

struct AbortCase {
    const char* what;
    std::vector<DosKey> keys; // to reach the field
    // Without the frame, row 5 differs from the screen before Alt-X and needs an expectation of
    // its own.
    bool pathField;           // the path editor takes its frame down as it ends
    int col;                  // where the cursor stands on row 21
    // Has a default, so the cases that use the good path can leave it out.
    const char* path = "C:\\RENEGADE\\";
};
void PrintTo(const AbortCase& c, std::ostream* os) {
    *os << c.what;
}

// In the version and scheme fields the cursor keeps its column and just moves to row 21. The path
// field gives 70, the column behind its closing bracket.
const std::vector<AbortCase> AbortCases{
    {"path field", {}, true, 70},
    {"path field after a failed check", {}, true, 70, "C:\\NOWHERE\\"},
    {"path field while typing", {Ch('x')}, true, 70},
    {"version field", {Enter}, false, VersionEnd},
    {"scheme field", {ShiftTab}, false, 23},
    {"scheme field after a step", {ShiftTab, Ch('+')}, false, 23},
};

class AltXEnds : public ::testing::TestWithParam<AbortCase> {
protected:
    // One session with its own console and program. The test needs two of them on the same
    // installation, which is why it holds a reference; install and t come first because program is
    // built from them.
    struct Run {
        Installation& install;
        TestConsole t;
        Program program{t.console(), install.view(), install.programFile().string()};
        explicit Run(Installation& installation, const char* path) : install(installation) {
            program.ProgramPath = install.programFile().string();
            program.ImageSize = Installation::ImageSize;
            program.Config = Installation::Configured(2, 2);
            program.Config.SetRenegadePath(path);
        }
    };
    Installation install;
};

TEST_P(AltXEnds, EndsWithTheScreenLeftAndTheCursorOnRow21) {
    const AbortCase& c = GetParam();
    // The same keys without Alt-X give the picture to compare with, so the test needs no fixed
    // screen for each field.
    Run before(install, c.path);
    before.t.keys(c.keys);
    EXPECT_EQ(before.t.run([&] { tovik::Setup(before.program); }), SessionEnded::ScriptRanOut);

    Run ended(install, c.path);
    ended.t.keys(c.keys).keys({AltX});
    // Ends the session with code 0 and does not return to the caller, which would give Returned.
    EXPECT_EQ(ended.t.run([&] { tovik::Setup(ended.program); }), 0);
    const ScreenModel& shown = ended.t.terminal().shown();
    for (int row = 1; row <= ScreenRows; ++row) {
        if (row == 5 && c.pathField) {
            // Brackets and fill dots are gone: a blank in column 1, then the text padded to the
            // remaining 79 of the 80 columns.
            EXPECT_EQ(shown.rowText(5), " " + Padded(FieldText(before.t), 79));
            continue;
        }
        EXPECT_EQ(shown.rowText(row), before.t.screen().rowText(row)) << "row " << row;
    }
    EXPECT_EQ(ended.t.terminal().shownCursor().row, 21);
    EXPECT_EQ(ended.t.terminal().shownCursor().col, c.col);
    // The scheme had been changed in one of the cases, but the file must still be the bare image
    // without a record.
    EXPECT_EQ(install.programBytes(), test::ProgramFileBytes(Installation::ImageSize));
}

INSTANTIATE_TEST_SUITE_P(Setup, AltXEnds, ::testing::ValuesIn(AbortCases), CaseName<AbortCase>);

// --- Round trips through start-up ----------------------------------------------------------

TEST(SetupRestart, NoOnAFreshFileLeadsBackToTheWelcome) {
    Installation install;
    TestConsole t;
    Program program(t.console(), install.view(), install.programFile().string());
    // The blank passes the welcome, three Enters go through path, version and scheme to the
    // question, and N refuses. With nothing saved, the next start finds no record and welcomes
    // again, where the script runs out.
    t.keys({Ch(' '), Enter, Enter, Enter, Ch('N')});
    EXPECT_EQ(t.run([&] { RunProgram(program); }), SessionEnded::ScriptRanOut);
    EXPECT_EQ(t.row(4), test::WelcomeLine());
    EXPECT_EQ(install.programBytes(), test::ProgramFileBytes(Installation::ImageSize));
}

// The same keys up to the question, but Y stores a record, so the program goes on with its menu
// instead of the welcome.
TEST(SetupRestart, YesOnAFreshFileLeadsToTheMainMenu) {
    Installation install;
    TestConsole t;
    Program program(t.console(), install.view(), install.programFile().string());
    t.keys({Ch(' '), Enter, Enter, Enter, Ch('Y')});
    EXPECT_EQ(t.run([&] { RunProgram(program); }), SessionEnded::ScriptRanOut);

    TestConsole menu;
    TitleBanner(menu.console());
    // Builds the expected screen from the banner and the menu's image on a separate console, then
    // compares it as a whole.
    ShowCrunched(menu.console(), MenuImage(), 480);
    EXPECT_EQ(t.screen(), menu.screen());
    EXPECT_EQ(program.List.ListDir, "C:\\RENEGADE\\DATA\\") << "version 1 found, no list in misc";
}

} // namespace
} // namespace tovik
