// The main menu of the real program, in a real terminal.
#include "e2e/demo_install.h"
#include "e2e/proc_stat.h"
#include "e2e/tmux_session.h"
#include "support/version_texts.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace tovik::e2e {
namespace {

using namespace std::chrono_literals;

// The thirteen blanks put the title at column 14, where the colour checks below expect to find it.
const std::string BannerTop = std::string(13, ' ') + test::BannerTitle();
const std::string BannerBottom = "                     For BBS sysops, by the TOVIK team 2026";

// The whole screen as Screen::lines() reports it: trailing blanks are stripped, so an empty row
// compares as "". The banner fills rows 1 and 2 and the box rows 4 to 9.
std::vector<std::string> menuLines() {
    std::vector<std::string> lines = {
        BannerTop,
        BannerBottom,
        "",
        "             ┌───────────────────────────────────────────────────┐",
        "             │  [L]ist/View actions          [A]lphabetize       │",
        "             │  [E]dit actions               [M]ake action list  │",
        "             │  [C]reate actions             [S]etup TOVIK       │",
        "             │  [D]elete actions             [Q]uit TOVIK        │",
        "             └───────────────────────────────────────────────────┘",
    };
    // Vectors of different length never compare equal, and lines() gives one string for each of
    // the 25 rows, so the nine lines are padded with empty ones.
    lines.resize(25);
    return lines;
}

// A configured copy of the program on the demo installation goes straight to the menu.
::testing::AssertionResult startAtMenu(TmuxSession& session) {
    // The demo files and the configuration record must be in place before the program starts, or
    // it would not open at the menu.
    InstallDemo(session.scratchDir(), DemoRecord());
    if (auto started = session.start(DemoLaunch(session.scratchDir())); !started) {
        return started;
    }
    // Matching all 25 rows, rather than one word of the menu, keeps a half-drawn screen from
    // ending the wait early.
    return session.waitFor("the main menu",
                           [](const Screen& screen) { return screen.lines() == menuLines(); });
}

// GoogleTest builds a new fixture object for each test, so no test sees a session that another has
// typed into. A fatal failure in SetUp keeps the test body from running without a menu.
class MainMenu : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(startAtMenu(session)); }

    TmuxSession session;
};

// find() returns the first match from the top, so a command that also appeared higher up would
// fail here too. The left column follows from the box: its border is at 14, then two blanks, then
// the bracket at 17.
TEST_F(MainMenu, ShowsTheEightCommandsInTheirPlaces) {
    const struct {
        int row;
        int col;
        std::string text;
    } commands[] = {
        {5, 17, "[L]ist/View actions"}, {5, 46, "[A]lphabetize"},    {6, 17, "[E]dit actions"},
        {6, 46, "[M]ake action list"},  {7, 17, "[C]reate actions"}, {7, 46, "[S]etup TOVIK"},
        {8, 17, "[D]elete actions"},    {8, 46, "[Q]uit TOVIK"},
    };
    const Screen screen = session.screen();
    for (const auto& [row, col, text] : commands) {
        EXPECT_EQ(screen.find(text), (Position{row, col})) << text;
    }
    EXPECT_FALSE(screen.cursor().visible);
}

// Only the letter inside the brackets is bright yellow: "[L]ist" starts at column 17, so L is at
// 18 and "ist" begins at 20.
TEST_F(MainMenu, DrawsInTheProgramsColours) {
    const struct {
        int row;
        int col;
        std::string text;
        int fg;
        int bg;
    } spans[] = {
        {1, 14, "TOVIK", ansi::BrightCyan, ansi::Black},
        {1, 20, "version", ansi::Cyan, ansi::Black},
        {1, 28, std::string(ProgramVersion), ansi::BrightYellow, ansi::Black},
        {5, 18, "L", ansi::BrightYellow, ansi::Blue},
        {5, 20, "ist/View", ansi::BrightWhite, ansi::Blue},
        {8, 47, "Q", ansi::BrightYellow, ansi::Blue},
        {8, 49, "uit", ansi::BrightWhite, ansi::Blue},
    };
    const Screen screen = session.screen();
    for (const auto& [row, col, text, fg, bg] : spans) {
        SCOPED_TRACE(text);
        // The text is checked first and fatally, because colours read from the wrong place would
        // say nothing. Its size in bytes serves as a number of cells, which holds since these
        // texts are plain ASCII.
        ASSERT_EQ(screen.text(row, col, static_cast<int>(text.size())), text);
        for (int c = col; c < col + static_cast<int>(text.size()); ++c) {
            EXPECT_EQ(screen.at(row, c).fg, fg) << "col " << c;
            EXPECT_EQ(screen.at(row, c).bg, bg) << "col " << c;
        }
    }
    // The blue covers the border and the blanks as well as the words: 51 cells inside plus two
    // border cells make columns 14 to 66.
    for (int row = 4; row <= 9; ++row) {
        for (int col = 14; col <= 66; ++col) {
            EXPECT_EQ(screen.at(row, col).bg, ansi::Blue) << "row " << row << " col " << col;
        }
    }
}

// Screens are compared as a whole, so a changed colour or a moved cursor counts as a change, not
// only different text.
TEST_F(MainMenu, KeysThatAreNoCommandChangeNothing) {
    const Screen before = session.screen();
    const struct {
        const char* what;
        std::vector<std::string_view> keys;
    } groups[] = {
        {"letters and digits", {"x", "z", "B", "1", "Space"}},
        {"function keys", {"F1", "F2", "F10"}},
        {"cursor keys", {"Up", "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn", "IC", "DC"}},
        {"control keys", {"Enter", "Tab", "BTab", "BSpace", "M-x", "Escape"}},
    };
    for (const auto& [what, keys] : groups) {
        SCOPED_TRACE(what);
        session.sendKeys(keys);
        // An unchanged screen proves nothing while keys are still on their way, so each group is
        // let settle before the comparison. It also parts the final Escape from the Q below;
        // terminals send Alt plus a letter as ESC followed by that letter.
        ASSERT_TRUE(session.waitForIdle());
        EXPECT_EQ(session.screen(), before);
    }
    // Still in the menu: Quit works.
    session.sendKey("Q");
    EXPECT_EQ(session.waitForExit(), 0);
}

// Quitting ends the program, so each key needs a session of its own. The expected screen has the
// two banner lines and 23 empty rows, which means the menu box has to be gone.
TEST(MainMenuQuit, LeavesTheBannerWithTheCursorBelowAndStatusZero) {
    for (const char* key : {"Q", "q"}) {
        SCOPED_TRACE(key);
        TmuxSession session;
        ASSERT_TRUE(startAtMenu(session));
        session.sendKey(key);
        ASSERT_EQ(session.waitForExit(), 0) << session.screen().dump();

        const Screen screen = session.screen();
        std::vector<std::string> expected = {BannerTop, BannerBottom};
        expected.resize(25);
        EXPECT_EQ(screen.lines(), expected);
        // The banner must keep its colours too; lines() compares text alone and would miss their
        // loss.
        EXPECT_EQ(screen.at(1, 14).fg, ansi::BrightCyan);
        EXPECT_EQ(screen.cursor().row, 4);
        EXPECT_EQ(screen.cursor().col, 1);
    }
}

// 79x25 is one column short and 80x24 one row short, so each dimension is tested by itself; 70x20
// fails both.
TEST(MainMenuTerminal, TooSmallATerminalEndsWithStatusOneAndNamesTheSize) {
    const struct {
        int cols;
        int rows;
    } sizes[] = {{70, 20}, {79, 25}, {80, 24}};
    for (const auto& [cols, rows] : sizes) {
        SCOPED_TRACE(std::to_string(cols) + "x" + std::to_string(rows));
        TmuxSession session;
        ASSERT_TRUE(session.start(Launch{.cols = cols, .rows = rows}));
        EXPECT_EQ(session.waitForExit(), 1);
        EXPECT_TRUE(session.screen().contains("80x25")) << session.screen().dump();
    }
}

// Compares the processor time used before and after one second at the menu. A loop that polled
// without sleeping would use nearly all the ticks of that second; with 100 ticks per second, the
// limit of 2 is 20 ms.
TEST_F(MainMenu, WaitsWithoutUsingTheProcessor) {
    const auto before = readProcStat(session.pid());
    // The optional must hold a value before the next line reads through it, hence the fatal
    // assertion.
    ASSERT_TRUE(before);
    ASSERT_EQ(before->name, "tovik"); // the pane's process is the program, not a shell
    std::this_thread::sleep_for(1s);  // the span measured, not a wait for the program
    const auto after = readProcStat(session.pid());
    ASSERT_TRUE(after);
    EXPECT_LE(after->cpuTicks - before->cpuTicks, 2)
        << "in ticks of 1/" << ticksPerSecond() << " s";
}

} // namespace
} // namespace tovik::e2e
