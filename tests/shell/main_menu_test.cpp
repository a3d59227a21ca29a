/*
 * Drives the main menu with scripted keys and compares the screen afterwards. A script that runs
 * out ends the session with ScriptRanOut, which shows that the program was still waiting for a
 * key; only leaving the menu itself makes the run return 0. Program gets its console, drives and
 * program file from the test's own objects, so these must be created before it.
 */
#include "commands/list_guard.h"
#include "console/banner.h"
#include "console/crunched_screen.h"
#include "shell/main_menu.h"
#include "support/installation.h"
#include "support/test_console.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tovik {
namespace {

using test::Ch;
using test::Ext;
using test::Installation;
using test::TestConsole;

// The menu screen as it must look: the banner and the box.
ScreenModel menuScreen() {
    // Drawn on a console of its own, so the expected screen owes nothing to the one under test.
    TestConsole t;
    TitleBanner(t.console());
    ShowCrunched(t.console(), MenuImage(), 480);
    return t.screen();
}

TEST(MainMenu, QuitLeavesOnlyTheBannerWithTheCursorAtRowFour) {
    for (const char key : {'Q', 'q'}) {
        TestConsole t;
        t.keys({Ch(key)});
        Installation install;
        Program program(t.console(), install.view(), install.programFile().string());
        EXPECT_EQ(t.run([&] { MainMenu(program); }), 0);
        TestConsole banner;
        TitleBanner(banner.console());
        EXPECT_EQ(t.terminal().shown(), banner.screen());
        EXPECT_EQ(t.terminal().shownCursor().row, 4);
        EXPECT_EQ(t.terminal().shownCursor().col, 1);
        EXPECT_TRUE(t.terminal().shownCursor().visible);
    }
}

TEST(MainMenu, OtherKeysChangeNothingAndKeepTheCursorHidden) {
    TestConsole t;
    // Escape and Enter are among them: neither may leave the menu. Had any key done so, the run
    // would have returned 0 and not run out of script.
    t.keys({Ch('x'), Ch('Z'), Ch(' '), Ch('1'), Ext(scan::F1), Ext(scan::Up), Ext(scan::Down),
            Ext(scan::AltX), Ext(scan::Del), Ch(27), Ch(13), DosKey::character(0xE1)});
    Installation install;
    Program program(t.console(), install.view(), install.programFile().string());
    EXPECT_EQ(t.run([&] { MainMenu(program); }), SessionEnded::ScriptRanOut);
    EXPECT_EQ(t.screen(), menuScreen());
    EXPECT_FALSE(t.console().cursorVisible());
}

// Each key of the box opens its own screen; what the screen shows first tells which.
TEST(MainMenu, EveryKeyOpensItsCommand) {
    const struct {
        char key;
        int row;
        const char* text;
    } commands[] = {
        {'l', 5, "VIEW:"},
        {'c', 5, "CREATE"},
        {'e', 5, "EDIT:"},
        {'d', 5, "DELETE:"},
        {'a', 5, "Save as sorted? No"},
        {'s', 4, "Path of Renegade files (RENEGADE.DAT):"},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.key);
        Installation install;
        TestConsole t;
        // One key and no more: the command opens, waits for input and the script ends there, which
        // leaves its first prompt on the screen to be read.
        t.keys({Ch(c.key)});
        Program program(t.console(), install.view(), install.programFile().string());
        NoteListLoaded(program.console, program.dos, program.List); // as start-up leaves it
        EXPECT_EQ(t.run([&] { MainMenu(program); }), SessionEnded::ScriptRanOut);
        EXPECT_EQ(t.row(c.row).substr(0, std::string_view(c.text).size()), c.text);
    }
}

TEST(MainMenu, MakeWritesThePrintableListAndShowsTheMenuAgain) {
    Installation install;
    TestConsole t;
    t.keys({Ch('m')});
    Program program(t.console(), install.view(), install.programFile().string());
    program.Dirs.MiscDir = "C:\\RENEGADE\\MISC\\";
    NoteListLoaded(program.console, program.dos, program.List); // as start-up leaves it
    // Needs no second key: the list is written and the menu drawn again before the next key is
    // asked for.
    EXPECT_EQ(t.run([&] { MainMenu(program); }), SessionEnded::ScriptRanOut);
    EXPECT_TRUE(std::filesystem::exists(install.onC("RENEGADE/MISC/ACTIONS.ASC")));
    EXPECT_EQ(t.screen(), menuScreen());
}

} // namespace
} // namespace tovik
