// Loading, correcting and refusing ACTIONS.LST, and key M, in the real program.
#include "e2e/demo_install.h"
#include "support/temp_tree.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace tovik::e2e {
namespace {
namespace fs = std::filesystem;

using test::ReadText;

// Binary mode keeps each \r\n as given. The stream is a temporary that closes at the end of the
// statement, before the program is started.
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A record whose name line is `nameLine` and whose text lines do not depend on it.
std::string record(const std::string& nameLine) {
    // Five lines ending in CR LF: the name, then four texts. As only the name varies, a corrected
    // list can be written as the same call with the other spelling.
    return nameLine +
           "\r\n^3You poke %R.\r\n^4%S^3 pokes %R.\r\n^4%S^3 pokes.\r\n^4%S^3 pokes you.\r\n";
}

class StoreE2e : public ::testing::Test {
protected:
    void SetUp() override { InstallDemo(dir, DemoRecord()); }

    fs::path misc(const std::string& name) const { return dir / "RENEGADE" / "MISC" / name; }

    TmuxSession session;
    // Declared after session because its initializer calls session, and members are built in
    // declaration order.
    fs::path dir = session.scratchDir();
};

TEST_F(StoreE2e, LowerCaseNameIsCorrectedAndTheOldListKept) {
    const std::string old = record("hug") + record("WAVE");
    writeBytes(misc("ACTIONS.LST"), old);
    ASSERT_TRUE(session.start(DemoLaunch(dir)));
    ASSERT_TRUE(session.waitForTextAt(4, 1, "Loading ACTIONS.LST right now!"));
    ASSERT_TRUE(session.waitForTextAt(
        5, 1, "Correcting ACTIONS.LST right now!Press the <ANY> key if you can find it ..."));
    // Compared while the program still waits for a key, so the rewrite has to be complete before
    // the key press. The backup must hold the lower-case bytes.
    EXPECT_EQ(ReadText(misc("ACTIONS.LST")), record("HUG") + record("WAVE"));
    EXPECT_EQ(ReadText(misc("ACTIONS.BAK")), old);
    EXPECT_FALSE(fs::exists(misc("ACTIONS.TMP")));
    session.sendKey("Space");
    EXPECT_TRUE(session.waitForText("[Q]uit TOVIK"));
}

TEST_F(StoreE2e, DuplicateEndsTheProgramAndLeavesTheFileAsItWas) {
    // The two HUG records stand apart with WAVE between them, so a check of neighbours alone would
    // miss the pair.
    const std::string old = record("HUG") + record("WAVE") + record("HUG");
    writeBytes(misc("ACTIONS.LST"), old);
    ASSERT_TRUE(session.start(DemoLaunch(dir)));
    ASSERT_TRUE(session.waitForTextAt(5, 1, "HUG is duplicated!"));
    ASSERT_TRUE(
        session.waitForTextAt(6, 1, "An error was found in ACTIONS.LST that requires fixing!"));
    EXPECT_EQ(session.screen().at(5, 1).fg, ansi::Cyan);
    // Column 1 is the H of the name; column 4 is the first cell after its three letters, where the
    // colour changes.
    EXPECT_EQ(session.screen().at(5, 4).fg, ansi::BrightCyan);
    EXPECT_TRUE(session.waitForTextAt(7, 1, "Do you wish to exit?"));
    EXPECT_TRUE(session.waitForTextAt(
        8, 1, "I'm sorry, the programming hasn't finished.  Correct these problems yourself!"));
    session.sendKey("Space");
    EXPECT_EQ(session.waitForExit(), 1);
    EXPECT_EQ(ReadText(misc("ACTIONS.LST")), old);
    EXPECT_FALSE(fs::exists(misc("ACTIONS.TMP")));
    EXPECT_FALSE(fs::exists(misc("ACTIONS.BAK")));
}

TEST_F(StoreE2e, InterruptedRewriteIsFinishedAtTheNextStart) {
    const std::string updated = record("HUG");
    // With the list removed, only ACTIONS.TMP can supply the record expected below.
    fs::remove(misc("ACTIONS.LST"));
    writeBytes(misc("ACTIONS.TMP"), updated);
    ASSERT_TRUE(session.start(DemoLaunch(dir)));
    ASSERT_TRUE(
        session.waitForTextAt(4, 1, "Previous operation failed!  Restoring updated ACTIONS.LST!"));
    EXPECT_EQ(ReadText(misc("ACTIONS.LST")), updated);
    EXPECT_FALSE(fs::exists(misc("ACTIONS.TMP")));
    session.sendKey("Space");
    EXPECT_TRUE(session.waitForText("[Q]uit TOVIK"));
}

TEST_F(StoreE2e, KeyMWritesThePrintableListAndStaysInTheMenu) {
    writeBytes(misc("ACTIONS.LST"), record("HUG") + record("WAVE"));
    ASSERT_TRUE(session.start(DemoLaunch(dir)));
    ASSERT_TRUE(session.waitForText("[Q]uit TOVIK"));
    const Screen menu = session.screen();
    session.sendKey("m");
    // The key puts up no new text to wait for, so the screen must settle before it is compared and
    // the file is read.
    ASSERT_TRUE(session.waitForIdle());
    EXPECT_EQ(session.screen(), menu);
    const std::string title =
        "|16%CL" + std::string(24, ' ') + "|14TOVIK v1.00 Exp. List of Actions|03\r\n";
    // Each name is padded to 16 columns: HUG with 13 spaces, WAVE with 12.
    EXPECT_EQ(ReadText(misc("ACTIONS.ASC")),
              title + "\r\nHUG" + std::string(13, ' ') + "WAVE" + std::string(12, ' ') +
                  "\r\n\r\n    |11To use a listed action, type |14/|15[ACTION] [USER]\r\n"
                  "       |11 where |15[USER] |11is who to direct the action to.\r\n");
}

} // namespace
} // namespace tovik::e2e
