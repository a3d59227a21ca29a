// Key L on the demo list: the partial search, the action in its colours, the name list.
#include "e2e/demo_install.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace tovik::e2e {
namespace {
namespace fs = std::filesystem;

// Key L is driven through two answers to its search prompt: part of a name, narrowed down by
// questions, and ?, which lists the names page by page. Each test has its own session, so its own
// board directory and program. startAtMenu() installs the board, starts the program and waits for
// the menu; the paging test does these steps itself because it must replace the list between the
// first two.
class ViewE2e : public ::testing::Test {
protected:
    ::testing::AssertionResult startAtMenu() {
        InstallDemo(session.scratchDir(), DemoRecord());
        // A failed start is returned with its own message instead of a timeout on a menu that
        // cannot come.
        if (auto started = session.start(DemoLaunch(session.scratchDir())); !started) {
            return started;
        }
        return session.waitForText("[Q]uit TOVIK");
    }

    TmuxSession session;
};

TEST_F(ViewE2e, PartialNameThroughTwoQuestionsShowsTheActionInItsColours) {
    ASSERT_TRUE(startAtMenu());
    session.sendKey("l");
    ASSERT_TRUE(session.waitForTextAt(
        4, 1, "Enter partial search string or ? for a list. Press <ESC> to return."));
    session.typeText("au");
    session.sendKey("Enter");
    // LAUGH and APPLAUD hold "AU": LAUGH is asked about when APPLAUD is found.
    ASSERT_TRUE(session.waitForTextAt(6, 1, "Did you mean LAUGH? No"));
    session.sendKey("n");
    ASSERT_TRUE(session.waitForTextAt(7, 1, "Did you mean APPLAUD? No"));
    // The answered question stays on its row while the next one is asked below it.
    EXPECT_EQ(session.screen().line(6), "Did you mean LAUGH? No");
    session.sendKey("y");
    ASSERT_TRUE(session.waitForTextAt(1, 1, "ACTION: APPLAUD"));
    const Screen shown = session.screen();
    EXPECT_EQ(shown.line(3), "The line the Sender sees.");
    EXPECT_EQ(shown.line(4), "You applaud Receiver.");
    EXPECT_EQ(shown.line(10), "Sender applauds you.");
    // ^3 is scheme colour 4 (11, bright cyan), ^4 colour 5 (9, bright blue).
    EXPECT_EQ(shown.at(4, 1).fg, ansi::BrightCyan);
    // "You applaud " is 12 characters long, so the receiver's name starts at column 13.
    EXPECT_EQ(shown.at(4, 13).fg, ansi::BrightBlue);
    EXPECT_EQ(shown.at(3, 1).fg, ansi::Cyan);
    EXPECT_TRUE(shown.contains("Press the <ANY> key if you can find it ..."));
    session.sendKey("Space");
    ASSERT_TRUE(session.waitForText("VIEW: [···············]"));
    session.sendKey("Escape");
    ASSERT_TRUE(session.waitForText("[Q]uit TOVIK"));
    session.sendKey("q");
    EXPECT_EQ(session.waitForExit(), 0);
}

TEST_F(ViewE2e, NameListPagesAfterOneHundredAndTenNames) {
    std::string list;
    // A page holds 110 names, five to a row in rows 2 to 23, so 113 leave three for the second
    // page.
    for (int i = 1; i <= 113; ++i) {
        list += "ACT" + std::to_string(i) + "\r\n^3a\r\n^3b\r\n^3c\r\n^3d\r\n";
    }
    InstallDemo(session.scratchDir(), DemoRecord());
    // Written after the install, which would otherwise put the demo's list back, and before the
    // start, so the program reads this one.
    std::ofstream(session.scratchDir() / "RENEGADE/MISC/ACTIONS.LST",
                  std::ios::binary | std::ios::trunc)
        << list;
    ASSERT_TRUE(session.start(DemoLaunch(session.scratchDir())));
    ASSERT_TRUE(session.waitForText("[Q]uit TOVIK"));
    session.sendKey("L");
    session.typeText("?");
    session.sendKey("Enter");
    // The prompt stands below the names, so the page is read only once it is up.
    ASSERT_TRUE(session.waitForTextAt(24, 1, "Press the <ANY> key if you can find it ..."));
    Screen page = session.screen();
    EXPECT_EQ(page.line(1), "");
    EXPECT_EQ(page.text(2, 1, 16), "ACT1            ");
    // Columns are 16 wide, so the fifth starts at 4 * 16 + 1 = 65.
    EXPECT_EQ(page.text(23, 65, 6), "ACT110");
    session.sendKey("Space");
    ASSERT_TRUE(session.waitForTextAt(2, 1, "ACT111          ACT112          ACT113"));
    // The last page needs no key: the search prompt follows right below its names.
    EXPECT_TRUE(session.waitForTextAt(3, 1, "Enter partial search string"));
}

} // namespace
} // namespace tovik::e2e
