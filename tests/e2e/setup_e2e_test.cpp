// A fresh copy of the program is welcomed, configured in Setup, and keeps its record.
#include "e2e/demo_install.h"
#include "support/temp_tree.h"
#include "support/version_texts.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace tovik::e2e {
namespace {
namespace fs = std::filesystem;

using test::ReadText;

// Follows one installation through two runs: the first has no record and has to go through Setup,
// the second must find the record that the first one saved.
TEST(SetupE2e, FreshCopyIsWelcomedConfiguredAndStartsAtTheMenuNextTime) {
    TmuxSession session;
    const fs::path dir = session.scratchDir();
    InstallDemo(dir);
    // The program's bytes are taken before it runs, as the measure for what saving may change.
    const std::string fresh = ReadText(dir / "tovik");
    ASSERT_TRUE(session.start(DemoLaunch(dir)));
    ASSERT_TRUE(session.waitForTextAt(4, 1, test::WelcomeLine()));
    session.sendKey("Space");
    ASSERT_TRUE(session.waitForTextAt(5, 1, "[C:\\RENEGADE\\"));
    ASSERT_TRUE(session.waitForTextAt(8, 1, "Renegade version: 12-25 Exp and later"));
    ASSERT_TRUE(session.waitForTextAt(10, 1, "RG ^# color scheme:  1   Renegade default"));
    session.sendKeys({"Tab", "Tab", "Enter"});
    ASSERT_TRUE(session.waitForTextAt(22, 23, "Save this configuration info? No"));
    session.sendKey("y");
    // The saved file is read only after the menu has appeared, so that Setup is finished by then.
    ASSERT_TRUE(session.waitForText("[Q]uit TOVIK"));

    const std::string saved = ReadText(dir / "tovik");
    // The record is appended to the program file itself: 126 bytes more at the end, and every byte
    // before them as it was.
    ASSERT_EQ(saved.size(), fresh.size() + 126);
    EXPECT_EQ(saved.substr(0, fresh.size()), fresh);
    EXPECT_EQ(saved.substr(fresh.size()), DemoRecord().ToBytes());
    session.sendKey("q");
    ASSERT_EQ(session.waitForExit(), 0);

    // The second run uses the first session's directory, so that session has to stay in scope
    // until the end of the test.
    TmuxSession again;
    ASSERT_TRUE(again.start(DemoLaunch(dir)));
    EXPECT_TRUE(again.waitForText("[Q]uit TOVIK"));
    // The menu has been waited for just above, so a missing welcome is not merely one that has yet
    // to be drawn.
    EXPECT_FALSE(again.screen().contains("Welcome"));
}

// The record is present but names a directory without RENEGADE.DAT, so the program complains
// instead of welcoming the user.
TEST(SetupE2e, BrokenPathIsReportedAndLeadsToSetup) {
    TmuxSession session;
    const fs::path dir = session.scratchDir();
    ConfigRecord record = DemoRecord();
    record.SetRenegadePath("C:\\NOWHERE\\");
    InstallDemo(dir, record);
    ASSERT_TRUE(session.start(DemoLaunch(dir)));
    ASSERT_TRUE(session.waitForTextAt(
        4, 1, "C:\\NOWHERE\\RENEGADE.DAT - Path no good, Please correct configuration!"));
    session.sendKey("Space");
    ASSERT_TRUE(session.waitForTextAt(6, 1, "RENEGADE.DAT does not exist on this path."));
    // Mend the path: the checks pass and the version field opens.
    session.sendKeys(
        {"End", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace"});
    // The eight backspaces removed "NOWHERE" and its closing backslash, which leaves "C:\" in
    // front of what is typed here.
    session.typeText("RENEGADE");
    session.sendKey("Enter");
    ASSERT_TRUE(session.waitForTextAt(10, 1, "RG ^# color scheme:  1   Renegade default"));
    // Row 6 held the complaint about the missing file; it must be cleared once the path is good.
    EXPECT_EQ(session.screen().line(6), "");
    session.sendKey("M-x");
    EXPECT_EQ(session.waitForExit(), 0);
    // The program leaves its cursor on row 21; the shell prompt goes on the row below.
    EXPECT_EQ(session.screen().cursor().row, 22);
    // The end of the file still equals the record with the broken path: leaving with Alt-X must
    // not save the mended one.
    EXPECT_EQ(ReadText(dir / "tovik").substr(ReadText(dir / "tovik").size() - 126),
              record.ToBytes());
}

} // namespace
} // namespace tovik::e2e
