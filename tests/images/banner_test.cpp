/*
 * Checks the title banner, the key prompt and program exit on a test console, through the text,
 * attributes, cursor and colours they leave behind.
 */
#include "console/banner.h"
#include "support/test_console.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

using test::Ext;
using test::TestConsole;

TEST(TitleBanner, ClearsDrawsTheTitleAndPlacesTheCursor) {
    TestConsole t;
    // Colour, cursor and text start out different from the expected result, so the checks below
    // show that each was reset.
    t.console().setColor(12, 4);
    t.console().locate(20, 20);
    t.console().write("old");
    TitleBanner(t.console());
    EXPECT_EQ(t.text(1, 14, 5), "TOVIK");
    for (int row = 3; row <= 25; ++row) {
        EXPECT_EQ(t.row(row), "") << row;
    }
    // 0x0F is foreground 15 on background 0, here in the last cell of the screen.
    EXPECT_EQ(t.attr(25, 80), 0x0F);
    EXPECT_EQ(t.console().cursorRow(), 4);
    EXPECT_EQ(t.console().cursorCol(), 1);
    EXPECT_EQ(t.console().foreground(), 15);
    EXPECT_EQ(t.console().background(), 0);
}

TEST(TitleBanner, TwiceIsLikeOnce) {
    TestConsole once;
    TestConsole twice;
    TitleBanner(once.console());
    TitleBanner(twice.console());
    TitleBanner(twice.console());
    EXPECT_EQ(once.screen(), twice.screen());
}

TEST(PressAnyKey, PromptsInGreenAndTakesOneKey) {
    for (const DosKey key : {DosKey::character('x'), Ext(scan::F1)}) {
        TestConsole t;
        // The second key must remain in the queue, which shows that only one was taken.
        t.keys({key, DosKey::character('z')});
        t.console().locate(6, 5);
        t.console().hideCursor();
        PressAnyKey(t.console());
        EXPECT_TRUE(t.terminal().shownCursor().visible);
        EXPECT_EQ(t.row(6), "    Press the <ANY> key if you can find it ...");
        EXPECT_EQ(t.attr(6, 5), 0x0A);
        EXPECT_EQ(t.console().foreground(), 10);
        // The prompt is 42 characters long and starts in column 5.
        EXPECT_EQ(t.console().cursorCol(), 5 + 42);
        EXPECT_EQ(t.terminal().keysLeft(), 1u) << "an extended key is one press";
    }
}

TEST(ExitProgram, EndsWithTheScreenAsItIs) {
    TestConsole t;
    TitleBanner(t.console());
    t.console().write("last words");
    const int status = t.run([&] { ExitProgram(t.console(), ExitStatus::Failure); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(t.terminal().shown(), t.screen());
    // Ten characters written from column 1 leave the cursor in column 11.
    EXPECT_EQ(t.terminal().shownCursor().col, 11);
}

} // namespace
} // namespace tovik
