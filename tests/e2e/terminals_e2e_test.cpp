// The program on each terminal type a sysop is likely to have: the cursor shows exactly
// when a field or question waits, keys of every kind reach the program as their DOS keys,
// and a terminal it cannot drive is refused.
#include "e2e/demo_install.h"
#include "support/temp_tree.h"
#include "support/version_texts.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tovik::e2e {
namespace {
namespace fs = std::filesystem;

using test::ReadText;

struct TerminalType {
    const char* term;
    bool cursorShapes; // the entry has Ss and Se
};

const TerminalType TerminalTypes[] = {
    {"tmux-256color", true}, {"screen", false}, {"xterm-256color", true},
    {"putty", false},        {"vt220", false},
};

void PrintTo(const TerminalType& t, std::ostream* out) {
    *out << t.term;
}

std::string CaseName(const ::testing::TestParamInfo<TerminalType>& info) {
    std::string name = info.param.term;
    for (char& c : name) {
        if (c == '-') {
            c = '_';
        }
    }
    return name;
}

class Terminals : public ::testing::TestWithParam<TerminalType> {
protected:
    // The configured demo on this terminal type. Under `script`, every byte the program
    // writes is kept in output.log as well.
    ::testing::AssertionResult start(bool recorded = false, const char* lang = "C.UTF-8") {
        InstallDemo(dir, DemoRecord());
        Launch launch = DemoLaunch(dir);
        launch.env["TERM"] = GetParam().term;
        launch.env["LANG"] = lang;
        if (recorded) {
            launch.command = {"/usr/bin/script",
                              "-q",
                              "-f",
                              "-e",
                              "-c",
                              launch.command.front(),
                              (dir / "output.log").string()};
        }
        if (auto started = session.start(launch); !started) {
            return started;
        }
        return session.waitForText("[Q]uit TOVIK");
    }

    ::testing::AssertionResult cursorShown(bool visible) {
        return session.waitFor(
            visible ? "the cursor shown" : "the cursor hidden",
            [visible](const Screen& screen) { return screen.cursor().visible == visible; });
    }

    TmuxSession session;
    fs::path dir = session.scratchDir();
};

TEST_P(Terminals, CursorShowsInSetupsPathFieldAndAfterAResizeInOverwrite) {
    ASSERT_TRUE(start(true));
    ASSERT_TRUE(session.waitForIdle());
    EXPECT_FALSE(session.screen().cursor().visible);
    session.sendKey("s");
    ASSERT_TRUE(session.waitForText("Path of Renegade files (RENEGADE.DAT):"));
    ASSERT_TRUE(session.waitForIdle());
    EXPECT_TRUE(cursorShown(true));
    // The path field starts in overwrite (a block); Ins gives insert (a low bar) and back.
    session.sendKey("IC");
    ASSERT_TRUE(session.waitForIdle());
    EXPECT_TRUE(cursorShown(true));
    session.sendKey("IC");
    ASSERT_TRUE(session.waitForIdle());
    EXPECT_TRUE(cursorShown(true));
    ASSERT_TRUE(session.resize(60, 20));
    ASSERT_TRUE(session.waitForText("TOVIK needs a terminal of at least 80x25"));
    EXPECT_TRUE(cursorShown(false));
    ASSERT_TRUE(session.resize(80, 25));
    ASSERT_TRUE(session.waitForText("Path of Renegade files (RENEGADE.DAT):"));
    ASSERT_TRUE(session.waitForIdle());
    EXPECT_TRUE(cursorShown(true));
    session.typeText("X");
    ASSERT_TRUE(session.waitForTextAt(5, 1, "[X:\\RENEGADE\\"));
    EXPECT_TRUE(cursorShown(true));
    session.sendKey("M-x");
    ASSERT_TRUE(session.waitForExit());

    const std::string output = ReadText(dir / "output.log");
    if (GetParam().cursorShapes) {
        const auto block = output.find("\x1b[1 q");
        const auto bar = output.find("\x1b[3 q", block);
        const auto blockAgain = output.find("\x1b[1 q", bar);
        const auto reset = output.rfind("\x1b[2 q");
        EXPECT_NE(block, std::string::npos) << "overwrite mode shows a block";
        EXPECT_NE(bar, std::string::npos) << "insert mode shows a low bar";
        EXPECT_NE(blockAgain, std::string::npos) << "overwrite again";
        EXPECT_NE(reset, std::string::npos) << "the terminal's own cursor at the end";
        EXPECT_GT(reset, blockAgain);
    } else {
        EXPECT_EQ(output.find(" q"), std::string::npos) << "no cursor shape it cannot take";
    }
}

// Into the Sender line of HUG's editor form, at the end of its text.
::testing::AssertionResult IntoSenderLine(TmuxSession& session) {
    session.sendKey("e");
    session.typeText("HUG");
    session.sendKey("Enter");
    if (auto form = session.waitForTextAt(1, 1, "EDIT: [HUG"); !form) {
        return form;
    }
    session.sendKeys({"Enter", "End"});
    return session.waitForIdle();
}

constexpr std::string_view SenderLine = "You hug Receiver warmly.";

TEST_P(Terminals, CursorShowsInTheEditorFormAndItsQuestionAndNotAtTheMenu) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(session.waitForIdle());
    EXPECT_FALSE(session.screen().cursor().visible);
    ASSERT_TRUE(IntoSenderLine(session));
    EXPECT_TRUE(cursorShown(true));
    session.sendKeys({"Enter", "Enter", "Enter", "Enter"});
    ASSERT_TRUE(session.waitForText("Is this what you want? "));
    ASSERT_TRUE(session.waitForIdle());
    EXPECT_TRUE(cursorShown(true));
    session.sendKey("n");
    ASSERT_TRUE(session.waitForIdle());
    session.sendKey("Escape");
    ASSERT_TRUE(session.waitForText("[Q]uit TOVIK"));
    ASSERT_TRUE(session.waitForIdle());
    EXPECT_TRUE(cursorShown(false));
}

// The form calls the field editor again after every typed key; overwrite stays on.
TEST_P(Terminals, OverwriteLastsOverSeveralKeys) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(IntoSenderLine(session));
    session.sendKeys({"Home", "IC"});
    session.typeText("123");
    EXPECT_TRUE(session.waitForTextAt(7, 1, "[123ou hug ^4%R^3 warmly.\u00b7"));
    EXPECT_EQ(session.screen().cursor().col, 5);
    session.sendKeys({"IC"});
    session.typeText("4");
    EXPECT_TRUE(session.waitForTextAt(7, 1, "[1234ou hug ^4%R^3 warmly.\u00b7"));
}

TEST_P(Terminals, KeypadKeysTypeTheirCharacters) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(IntoSenderLine(session));
    session.sendKeys({"KP1", "KP2", "KP.", "KP/", "KP*", "KP-", "KP+", "KP0", "KP9"});
    EXPECT_TRUE(session.waitForText(std::string(SenderLine) + "12./*-+09"));
    // Keypad Enter is Enter: on to the next line, the text kept.
    session.sendKey("KPEnter");
    EXPECT_TRUE(session.waitForTextAt(7, 1, "[^3You hug ^4%R^3 warmly.12./*-+09"));
    EXPECT_TRUE(session.waitForText("Enter the line everyone else sees."));
    EXPECT_EQ(session.screen().cursor().row, 9);
}

// The keypad is never switched to its application mode (ESC =): with NumLock on it types
// digits, with NumLock off it gives the editing keys, as on a PC.
TEST_P(Terminals, TheKeypadStaysNumeric) {
    ASSERT_TRUE(start(true));
    ASSERT_TRUE(IntoSenderLine(session));
    session.sendKeys({"KP7", "KP1"});
    ASSERT_TRUE(session.waitForText(std::string(SenderLine) + "71"));
    ASSERT_TRUE(session.waitForIdle());
    EXPECT_EQ(ReadText(dir / "output.log").find("\x1b="), std::string::npos);
}

TEST_P(Terminals, KeypadPlusAndMinusStepTheColourScheme) {
    ASSERT_TRUE(start());
    session.sendKey("s");
    ASSERT_TRUE(session.waitForText("Path of Renegade files (RENEGADE.DAT):"));
    session.sendKeys({"Tab", "Tab"});
    ASSERT_TRUE(session.waitForIdle());
    session.sendKey("KP+");
    EXPECT_TRUE(session.waitForText("RG ^# color scheme:  2"));
    session.sendKey("KP-");
    EXPECT_TRUE(session.waitForText("RG ^# color scheme:  1"));
}

TEST_P(Terminals, ShiftTabGoesBackAFieldInEachForm) {
    ASSERT_TRUE(start());
    session.sendKey("s");
    ASSERT_TRUE(session.waitForText("Path of Renegade files (RENEGADE.DAT):"));
    ASSERT_TRUE(session.waitForIdle());
    const int pathRow = session.screen().cursor().row;
    session.sendKey("Tab");
    ASSERT_TRUE(session.waitForIdle());
    ASSERT_NE(session.screen().cursor().row, pathRow);
    session.sendKey("BTab");
    ASSERT_TRUE(session.waitForIdle());
    EXPECT_EQ(session.screen().cursor().row, pathRow);
    // As the Linux console and others send it, whatever the entry says.
    session.sendKey("Tab");
    ASSERT_TRUE(session.waitForIdle());
    session.sendBytes("\x1b[Z");
    ASSERT_TRUE(session.waitForIdle());
    EXPECT_EQ(session.screen().cursor().row, pathRow);
}

TEST_P(Terminals, UnknownSequencesAreSwallowedWhole) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(IntoSenderLine(session));
    session.typeText("!");
    // rxvt's Ctrl-Up, an SS3 and a CSI key of no PC key, and a modified key.
    for (const std::string_view bytes :
         {"\x1bOa", "\x1bO5E", "\x1b[99~", "\x1b[25;2~", "\x1b[1;5Q"}) {
        session.sendBytes(bytes);
    }
    session.typeText("?");
    ASSERT_TRUE(session.waitForIdle());
    EXPECT_TRUE(session.screen().contains(std::string(SenderLine) + "!?"));
}

TEST_P(Terminals, AKeyWhoseBytesArriveApartIsOneKey) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(IntoSenderLine(session));
    session.typeText("!");
    session.sendKey("Left");
    ASSERT_TRUE(session.waitForIdle());
    // Right arrow over a slow link: 60 ms between its bytes.
    session.sendBytes("\x1b");
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    session.sendBytes("[");
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    session.sendBytes("C");
    session.typeText("?");
    ASSERT_TRUE(session.waitForIdle());
    EXPECT_TRUE(session.screen().contains(std::string(SenderLine) + "!?"));
}

// Alt with a letter as most terminals send it, Esc and the letter in one go: no Esc that
// drops what was typed or leaves the prompt, and no letter that then acts on its own.
TEST_P(Terminals, AltWithALetterIsNeitherEscNorTheLetter) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(IntoSenderLine(session));
    session.typeText("!");
    session.sendBytes("\x1b"
                      "a");
    session.typeText("?");
    ASSERT_TRUE(session.waitForIdle());
    EXPECT_TRUE(session.screen().contains(std::string(SenderLine) + "!?"));
    // At the name prompt Alt-Q neither leaves View nor then quits from the menu.
    session.sendKeys({"Enter", "Enter", "Enter", "Enter"});
    ASSERT_TRUE(session.waitForText("Is this what you want? No"));
    session.sendKeys({"Enter", "Escape"});
    ASSERT_TRUE(session.waitForText("[Q]uit TOVIK"));
    session.sendKey("l");
    ASSERT_TRUE(session.waitForText("VIEW: ["));
    session.typeText("HU");
    session.sendBytes("\x1b"
                      "q");
    session.typeText("G");
    EXPECT_TRUE(session.waitForText("VIEW: [HUG"));
}

// ESCDELAY, as for every ncurses program, sets the wait instead: 20 ms is too short for the
// same bytes, which are then Esc and two characters.
TEST(EscDelayE2e, TheEnvironmentSetsTheWait) {
    TmuxSession session;
    const fs::path dir = session.scratchDir();
    InstallDemo(dir, DemoRecord());
    Launch launch = DemoLaunch(dir);
    launch.env["ESCDELAY"] = "20";
    ASSERT_TRUE(session.start(launch));
    ASSERT_TRUE(session.waitForText("[Q]uit TOVIK"));
    ASSERT_TRUE(IntoSenderLine(session));
    session.typeText("!");
    session.sendKey("Left");
    ASSERT_TRUE(session.waitForIdle());
    session.sendBytes("\x1b");
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    session.sendBytes("[C");
    session.typeText("?");
    ASSERT_TRUE(session.waitForIdle());
    EXPECT_FALSE(session.screen().contains(std::string(SenderLine) + "!?"));
}

TEST_P(Terminals, AltXAsTheMetaBitLeavesSetup) {
    ASSERT_TRUE(start());
    session.sendKey("s");
    ASSERT_TRUE(session.waitForText("Path of Renegade files (RENEGADE.DAT):"));
    ASSERT_TRUE(session.waitForIdle());
    session.typeText("\u00f8"); // Alt-x as xterm sends it with eightBitInput, in UTF-8
    EXPECT_EQ(session.waitForExit(), 0);
}

// As xterm sends it by default outside a UTF-8 locale: one byte. The keys after it count.
TEST_P(Terminals, AltXAsTheMetaBitByteLeavesSetupInAnEightBitLocale) {
    ASSERT_TRUE(start(false, "C"));
    session.sendKey("s");
    ASSERT_TRUE(session.waitForText("Path of Renegade files (RENEGADE.DAT):"));
    session.sendBytes("\xe9");
    session.typeText("Q");
    ASSERT_TRUE(session.waitForTextAt(5, 1, "[eQ\\RENEGADE\\"));
    session.sendBytes("\xf8");
    EXPECT_EQ(session.waitForExit(), 0);
}

TEST_P(Terminals, QuitLeavesTheLastScreenInTheTerminalsOwnCodes) {
    ASSERT_TRUE(start(true));
    session.sendKey("q");
    ASSERT_EQ(session.waitForExit(), 0);
    const Screen screen = session.screen();
    EXPECT_TRUE(screen.contains(test::BannerTitle())) << screen.dump();
    EXPECT_EQ(screen.cursor().row, 4);
    EXPECT_EQ(screen.cursor().col, 1);
    // No colour the entry lacks, in the frames or in the reprint.
    const std::string output = ReadText(dir / "output.log");
    if (std::string_view(GetParam().term) == "vt220") {
        EXPECT_FALSE(std::regex_search(output, std::regex("\x1b\\[([0-9]+;)*[34][0-9]m")));
    }
}

INSTANTIATE_TEST_SUITE_P(Types, Terminals, ::testing::ValuesIn(TerminalTypes), CaseName);

// PuTTY's keypad. In its numeric mode with NumLock off it sends the editing keys as its
// Home, End, Ins and Del keys do; in its application mode (set in PuTTY's configuration) the
// keys' SS3 forms, whatever NumLock says, which are digits. Its NumLock, /, * and - send
// SS3 P to S, which the xterm entry gives to F1 to F4 and the putty entry does not.
struct PuttyCase {
    const char* term;
    const char* pfText; // what SS3 Q, R and S type
};
void PrintTo(const PuttyCase& c, std::ostream* out) {
    *out << c.term;
}

class PuttyKeypad : public ::testing::TestWithParam<PuttyCase> {};

TEST_P(PuttyKeypad, EditsInNumericModeAndTypesDigitsInApplicationMode) {
    TmuxSession session;
    const fs::path dir = session.scratchDir();
    InstallDemo(dir, DemoRecord());
    Launch launch = DemoLaunch(dir);
    launch.env["TERM"] = GetParam().term;
    ASSERT_TRUE(session.start(launch));
    ASSERT_TRUE(session.waitForText("[Q]uit TOVIK"));
    ASSERT_TRUE(IntoSenderLine(session));
    // Home, then Left onto the character typed, Ins and one over it.
    session.sendBytes("\x1b[1~");
    session.typeText(">");
    session.sendBytes("\x1bOD\x1b[2~");
    session.typeText("<");
    // End, Left, Del.
    session.sendBytes("\x1b[4~\x1bOD\x1b[3~");
    ASSERT_TRUE(session.waitForTextAt(7, 1, "[<^3You hug ^4%R^3 warmly\u00b7"));
    // 7 1 8 4 0 . in application mode; then NumLock / * -.
    session.sendBytes("\x1bOw\x1bOq\x1bOx\x1bOt\x1bOp\x1bOn");
    session.sendBytes("\x1bOP\x1bOQ\x1bOR\x1bOS");
    session.typeText("!");
    EXPECT_TRUE(session.waitForTextAt(
        7, 1, std::string("[<^3You hug ^4%R^3 warmly71840.") + GetParam().pfText + "!\u00b7"));
}

const PuttyCase PuttyCases[] = {{"xterm", ""}, {"putty", "/*-"}, {"putty-256color", "/*-"}};

INSTANTIATE_TEST_SUITE_P(Types, PuttyKeypad, ::testing::ValuesIn(PuttyCases),
                         [](const ::testing::TestParamInfo<PuttyCase>& test) {
                             std::string name = test.param.term;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

struct WaitCase {
    const char* term;
    const char* name;
    std::string_view key;   // a tmux key name, or
    std::string_view bytes; // bytes as some other terminal sends them
};
void PrintTo(const WaitCase& c, std::ostream* out) {
    *out << c.term << " " << c.name;
}

const WaitCase WaitCases[] = {
    {"tmux-256color", "F11", "F11", {}},
    {"tmux-256color", "F12", "F12", {}},
    {"tmux-256color", "CtrlUp", "C-Up", {}},
    {"tmux-256color", "ShiftF3", "S-F3", {}},
    {"tmux-256color", "AltLeft", "M-Left", {}},
    {"tmux-256color", "CtrlF5", "C-F5", {}},
    {"tmux-256color", "F13", {}, "\x1b[25~"},
    {"tmux-256color", "KeypadFive", {}, "\x1bOE"},
    {"screen", "F11", "F11", {}},
    {"xterm-256color", "CtrlUp", "C-Up", {}},
    {"putty", "F12", "F12", {}},
    {"putty", "KeypadNumLock", {}, "\x1bOP"},
    {"vt220", "AltLeft", "M-Left", {}},
};

class KeyWait : public ::testing::TestWithParam<WaitCase> {};

// The wait after a message ends on any key, one press of an extended key included.
TEST_P(KeyWait, EndsOnOnePress) {
    const WaitCase& c = GetParam();
    TmuxSession session;
    const fs::path dir = session.scratchDir();
    ConfigRecord record = DemoRecord();
    record.SetRenegadePath("C:\\NOWHERE\\");
    InstallDemo(dir, record);
    Launch launch = DemoLaunch(dir);
    launch.env["TERM"] = c.term;
    ASSERT_TRUE(session.start(launch));
    ASSERT_TRUE(session.waitForText("Press the <ANY> key if you can find it ..."));
    ASSERT_TRUE(session.waitForIdle());
    if (!c.key.empty()) {
        session.sendKey(c.key);
    } else {
        session.sendBytes(c.bytes);
    }
    EXPECT_TRUE(session.waitForTextAt(5, 1, "[C:\\NOWHERE\\"));
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyWait, ::testing::ValuesIn(WaitCases),
                         [](const ::testing::TestParamInfo<WaitCase>& test) {
                             std::string name =
                                 std::string(test.param.term) + "_" + test.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

struct Refused {
    const char* term;
    const char* reason;
};
void PrintTo(const Refused& r, std::ostream* out) {
    *out << r.term;
}

class Unusable : public ::testing::TestWithParam<Refused> {};

// A terminal that cannot place the cursor is refused before anything is drawn: one line on
// the screen, and status 1.
TEST_P(Unusable, IsRefusedWithOneLine) {
    TmuxSession session;
    const fs::path dir = session.scratchDir();
    InstallDemo(dir, DemoRecord());
    Launch launch = DemoLaunch(dir);
    launch.env["TERM"] = GetParam().term;
    ASSERT_TRUE(session.start(launch));
    EXPECT_EQ(session.waitForExit(), 1);
    const Screen screen = session.screen();
    const auto lines = screen.lines();
    EXPECT_NE(lines[0].find(GetParam().reason), std::string::npos) << screen.dump();
    EXPECT_TRUE(std::all_of(lines.begin() + 1, lines.end(), [](const std::string& line) {
        return line.empty();
    })) << screen.dump();
}

const Refused RefusedTerminals[] = {
    {"dumb", "cannot place the cursor"},
    {"no-such-terminal", "unknown terminal type"},
};

INSTANTIATE_TEST_SUITE_P(Types, Unusable, ::testing::ValuesIn(RefusedTerminals),
                         [](const ::testing::TestParamInfo<Refused>& test) {
                             std::string name = test.param.term;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// A host path in a message: its characters as the screen's code page shows them.
TEST(HostTextE2e, APathWithAccentsIsShownInGlyphs) {
    TmuxSession session;
    const fs::path dir = session.scratchDir() / "b\u00fcn";
    fs::create_directories(dir);
    InstallDemo(dir, DemoRecord());
    std::ofstream(dir / "tovik", std::ios::binary | std::ios::app) << "not a record";
    ASSERT_TRUE(session.start(DemoLaunch(dir)));
    EXPECT_TRUE(session.waitForText("b\u00fcn/tovik CONTAINS INVALID CONFIG DATA."));
}

// TERM=ansi maps its line drawing to code page 437 bytes: the glyphs follow the locale.
TEST(AnsiTerminal, DrawsTheLocalesGlyphs) {
    const struct {
        const char* lang;
        const char* corner;
    } locales[] = {{"C.UTF-8", "\u250c"}, {"C", "+"}};
    for (const auto& locale : locales) {
        SCOPED_TRACE(locale.lang);
        TmuxSession session;
        const fs::path dir = session.scratchDir();
        InstallDemo(dir, DemoRecord());
        Launch launch = DemoLaunch(dir);
        launch.env["TERM"] = "ansi";
        launch.env["LANG"] = locale.lang;
        ASSERT_TRUE(session.start(launch));
        EXPECT_TRUE(session.waitForTextAt(4, 14, locale.corner));
        EXPECT_TRUE(
            session.waitForTextAt(5, 14,
                                  std::string(locale.corner == std::string("+") ? "|" : "\u2502") +
                                      "  [L]ist/View actions"));
    }
}

} // namespace
} // namespace tovik::e2e
