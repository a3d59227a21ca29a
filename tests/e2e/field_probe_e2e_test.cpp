// The field editor on a real terminal: typing, scrolling, editing keys and the result.
#include "e2e/tmux_session.h"

#include <gtest/gtest.h>

namespace tovik::e2e {
namespace {

TEST(FieldEditorE2e, TypedTextScrollsIsEditedAndComesBack) {
    TmuxSession session;
    ASSERT_TRUE(session.start(Launch{.command = {TOVIK_FIELD_PROBE}}));
    ASSERT_TRUE(session.waitForTextAt(5, 1, "[··········>]"));
    session.typeText("hello world");
    // Twenty fit, ten show: the window has scrolled and the cursor stands on the ">".
    ASSERT_TRUE(session.waitForTextAt(5, 1, "[ELLO WORLD>]"));
    EXPECT_EQ(session.screen().at(5, 2).fg, ansi::BrightWhite);
    session.sendKeys({"Home", "DC", "Right", "Right", "Right", "Right", "BSpace"});
    session.typeText("ab");
    session.sendKey("Enter");
    ASSERT_TRUE(session.waitForTextAt(7, 1, "RESULT=[ELLAB WORLD] EXIT=0"));
    EXPECT_EQ(session.waitForExit(), 0);
}

TEST(FieldEditorE2e, EscapeAndAltXEndTheEditWithTheirCodes) {
    const struct {
        const char* key;
        const char* result;
    } cases[] = {{"Escape", "RESULT=[] EXIT=-1"},
                 {"M-x", "RESULT=[ABC] EXIT=45"},
                 {"BTab", "RESULT=[ABC] EXIT=15"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        TmuxSession session;
        ASSERT_TRUE(session.start(Launch{.command = {TOVIK_FIELD_PROBE, "U;E"}}));
        ASSERT_TRUE(session.waitForTextAt(5, 1, "["));
        session.typeText("abc");
        ASSERT_TRUE(session.waitForTextAt(5, 2, "ABC"));
        session.sendKey(c.key);
        EXPECT_TRUE(session.waitForTextAt(7, 1, c.result));
    }
}

} // namespace
} // namespace tovik::e2e
