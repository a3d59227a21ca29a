// The harness itself, with small shell programs in place of tovik.
#include "e2e/tmux_session.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace tovik::e2e {
namespace {

using namespace std::chrono_literals;

// Real programs run in tmux panes here, are driven by keys, and are judged by their screen, exit
// status or failure message. A session is created, started once, then given input and waited on in
// turn; the wait comes before the screen is read because the program runs at its own pace. Scripts
// go through shell(), while plain cat serves where echoed typing is enough. has() looks into the
// messages of waits that are meant to fail.
Launch shell(std::string script) {
    return Launch{.command = {"/bin/sh", "-c", std::move(script)}};
}

bool has(const ::testing::AssertionResult& result, std::string_view text) {
    return std::string_view(result.message()).find(text) != std::string_view::npos;
}

TEST(TmuxSession, TheProgramGetsItsDirectoryAndOnlyTheGivenEnvironment) {
    ::setenv("TOVIK_E2E_FROM_THE_TEST", "leaked", 1);
    TmuxSession session;
    // '#' and a final ';' mean something to tmux; they must arrive as they are.
    const std::filesystem::path dir = session.scratchDir() / "dir #{1};";
    ASSERT_TRUE(std::filesystem::create_directory(dir));
    // `${NAME-unset}` gives the word only when the variable is absent, so an empty value would
    // show as a leak too. `read line` holds the program until Enter, so its screen can be read
    // before it exits.
    Launch launch = shell("pwd; echo \"$TOVIK_DRIVES|$TERM|$LANG|$HOME|"
                          "${TOVIK_E2E_FROM_THE_TEST-unset}\"; read line; exit 3");
    launch.workDir = dir;
    launch.env = {{"TOVIK_DRIVES", "C=/bbs;D=/x y"}};
    ASSERT_TRUE(session.start(launch));

    ASSERT_TRUE(session.waitForText("|unset"));
    const Screen screen = session.screen();
    EXPECT_EQ(screen.line(1), dir.string());
    // The row must fit in 80 columns: 36 characters stand before the scratch path and 6 after it,
    // which leaves 38 for the path.
    EXPECT_EQ(screen.line(2),
              "C=/bbs;D=/x y|tmux-256color|C.UTF-8|" + session.scratchDir().string() + "|unset");
    session.sendKey("Enter");
    EXPECT_EQ(session.waitForExit(), 3);
    ::unsetenv("TOVIK_E2E_FROM_THE_TEST");
}

TEST(TmuxSession, AProgramKilledByASignalEndsWith128PlusTheSignal) {
    TmuxSession session;
    // $$ is the shell's own process id, and signal 9 cannot be caught, so no exit status of its
    // own can replace the expected 137.
    ASSERT_TRUE(session.start(shell("kill -9 $$")));
    EXPECT_EQ(session.waitForExit(), 128 + 9);
    EXPECT_FALSE(session.running());
}

TEST(TmuxSession, TheProgramRunsInThePaneWithoutAShellInBetween) {
    TmuxSession session;
    ASSERT_TRUE(session.start(Launch{.command = {"/bin/sleep", "60"}}));
    EXPECT_TRUE(session.running());
    EXPECT_EQ(session.waitForExit(100ms), std::nullopt);
    // /bin/sleep may be a multi-call binary, so compare with what it reports itself.
    const std::filesystem::path exe =
        std::filesystem::read_symlink("/proc/" + std::to_string(session.pid()) + "/exe");
    // canonical() resolves symlinks as the /proc link does; comparing with plain "/bin/sleep"
    // would fail where that path is a link.
    EXPECT_EQ(exe, std::filesystem::canonical("/bin/sleep"));
}

TEST(TmuxSession, TypedTextArrivesExactly) {
    TmuxSession session;
    ASSERT_TRUE(session.start(Launch{.command = {"/bin/cat"}}));
    // Leading '-', tmux formats, shell syntax, UTF-8 and trailing ';' are all just text.
    const std::string text = "-l a;b ; #{pane_id} $(id) 'q' \"é─\" \\;";
    session.typeText(text);
    session.sendKeys({";", "Enter"});
    // Row 1 is the terminal's echo of the typing, row 2 is cat's copy, written once Enter ends the
    // line. Seeing row 2 means row 1 is complete.
    ASSERT_TRUE(session.waitForTextAt(2, 1, text + ";"));
    EXPECT_EQ(session.screen().line(1), text + ";");
    // C-d on an empty line is end of input, so cat ends by itself with 0.
    session.sendKey("C-d");
    EXPECT_EQ(session.waitForExit(), 0);
}

TEST(TmuxSession, AnUnknownKeyNameFailsAndSendsNothing) {
    TmuxSession session;
    ASSERT_TRUE(session.start(Launch{.command = {"/bin/cat"}}));
    for (const char* name : {"Hmoe", "Entr", "F13", "C-", "M-Esc"}) {
        // The macro turns the expected test failure into a pass, and fails if there is none or its
        // text differs.
        EXPECT_NONFATAL_FAILURE(session.sendKey(name), "unknown key name");
    }
    // The valid "x" comes first: it must be held back as well, so names have to be checked before
    // the first key goes out.
    EXPECT_NONFATAL_FAILURE(session.sendKeys({"x", "Hmoe"}), "unknown key name");
    // Keys that slipped through would be echoed a little later, so the empty screen counts only
    // after the pane has settled.
    ASSERT_TRUE(session.waitForIdle());
    EXPECT_EQ(session.screen().lines(), std::vector<std::string>(25));
}

TEST(TmuxSession, ColoursAndCursorComeBackFromTmux) {
    TmuxSession session;
    ASSERT_TRUE(session.start(shell(
        "printf '\\033[96mA\\033[0m\\033[1;93;44mB\\033[0m\\033[38;5;200mC\\033[0m"
        "\\033[5;7mD\\033[0m\\033[101mE\\033[0m\\n\\033[36m\\342\\224\\214  '; exec sleep 60")));
    ASSERT_TRUE(session.waitForText("┌"));
    const Screen screen = session.screen();
    Cell bright;
    bright.glyph = "B";
    bright.fg = ansi::BrightYellow;
    bright.bg = ansi::Blue;
    bright.bold = true;
    EXPECT_EQ(screen.at(1, 1).fg, ansi::BrightCyan);
    // Comparing the whole cell also catches an attribute that should not be there.
    EXPECT_EQ(screen.at(1, 2), bright);
    EXPECT_EQ(screen.at(1, 3).fg, 200);
    EXPECT_TRUE(screen.at(1, 4).blink && screen.at(1, 4).reverse);
    EXPECT_EQ(screen.at(1, 5).bg, ansi::BrightRed);
    // The cell after the last reset is a default one, so E's background did not run on.
    EXPECT_EQ(screen.at(1, 6), Cell{});
    EXPECT_EQ(screen.at(2, 1).glyph, "┌");
    EXPECT_EQ(screen.at(2, 1).fg, ansi::Cyan);
    // The glyph takes column 1 and two spaces take columns 2 and 3, which leaves the cursor at
    // column 4.
    EXPECT_EQ(screen.cursor(), (Cursor{2, 4, true}));
}

TEST(TmuxSession, WaitingFailsWithTheScreen) {
    TmuxSession session;
    ASSERT_TRUE(session.start(Launch{.command = {"/bin/cat"}}));
    session.typeText("typed");
    const auto missing = session.waitForText("never", 200ms);
    EXPECT_FALSE(missing);
    EXPECT_TRUE(has(missing, "waited 200 ms for \"never\"")) << missing.message();
    EXPECT_TRUE(has(missing, " 1|typed")) << missing.message();
    // The same text one column off must not match.
    EXPECT_FALSE(session.waitForTextAt(1, 2, "typed", 100ms));
    EXPECT_TRUE(session.waitForTextAt(1, 1, "typed"));
}

TEST(TmuxSession, WaitingStopsWhenTheProgramEnds) {
    TmuxSession session;
    // The program ends only once its screen has been seen: output written right before the
    // end can be lost (see Launch).
    ASSERT_TRUE(session.start(shell("echo bye; read line; exit 4")));
    ASSERT_TRUE(session.waitForText("bye"));
    session.sendKey("Enter");
    const auto before = std::chrono::steady_clock::now();
    const auto result = session.waitForText("never", 30s);
    EXPECT_FALSE(result);
    // Far less than the 30 s timeout: the wait has to return because the program ended, not
    // because time ran out.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 10s);
    EXPECT_TRUE(has(result, "ended with status 4")) << result.message();
    EXPECT_FALSE(session.waitForIdle());
    EXPECT_TRUE(session.waitForText("bye")); // the last screen stays readable
}

TEST(TmuxSession, ResizeChangesTheTerminalSize) {
    TmuxSession session;
    // The trap is set before the first `stty size`, so once "25 80" shows, a resize cannot come
    // too early for it. The short sleeps let the shell run the trap soon after the signal.
    ASSERT_TRUE(
        session.start(shell("trap 'stty size' WINCH; stty size; while :; do sleep 0.05; done")));
    ASSERT_TRUE(session.waitForText("25 80"));
    // resize() takes columns first, while stty prints rows first: 100 by 30 shows as "30 100".
    ASSERT_TRUE(session.resize(100, 30));
    EXPECT_TRUE(session.waitForText("30 100"));
    EXPECT_EQ(session.screen().cols(), 100);
    EXPECT_EQ(session.screen().rows(), 30);
}

TEST(TmuxSession, SessionsAreIndependent) {
    TmuxSession first;
    TmuxSession second;
    ASSERT_TRUE(first.start(Launch{.command = {"/bin/cat"}}));
    ASSERT_TRUE(second.start(Launch{.command = {"/bin/cat"}}));
    EXPECT_NE(first.scratchDir(), second.scratchDir());
    first.typeText("first");
    second.typeText("second");
    EXPECT_TRUE(first.waitForTextAt(1, 1, "first"));
    EXPECT_TRUE(second.waitForTextAt(1, 1, "second"));
    // Checked after both texts have arrived; earlier, "second" could be absent merely because it
    // was not typed yet.
    EXPECT_FALSE(first.screen().contains("second"));
}

} // namespace
} // namespace tovik::e2e
