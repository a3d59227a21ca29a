// Where the drives come from when TOVIK is started outside the board: a DOSBox
// configuration's mount lines, the mapping Setup remembered, TOVIK_DRIVES above both.
#include "e2e/demo_install.h"
#include "e2e/subprocess.h"
#include "e2e/tmux_session.h"
#include "support/temp_tree.h"
#include "support/version_texts.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace tovik::e2e {
namespace {
namespace fs = std::filesystem;

using test::TempTree;

// `tovik check` of the configured board, run from the test's own directory (never the
// board's) with HOME in the tree and only the variables given.
ProcessResult CheckBoard(const fs::path& board, const fs::path& home,
                         std::vector<std::string> env = {}) {
    // TOVIK_DRIVES is absent unless the caller passes it, so by default the mapping has to come
    // from files below home.
    env.push_back("TERM=dumb");
    env.push_back("HOME=" + home.string());
    return runProcess((board / "tovik").string(), {"check"}, env);
}

// Creates the folders on the way, since the configurations lie in places such as .config/dosbox
// that a new home does not have.
void WriteConf(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

TEST(DriveMappingE2e, DosboxMountLinesFromTheConfigurationsInOrder) {
    TempTree tree;
    const fs::path board = tree.dir("dos");
    InstallDemo(board, DemoRecord());
    // Must stay a sibling of dos: the second case mounts ~/../dos, which leads from home up to the
    // tree and down to the board.
    const fs::path home = tree.dir("home");
    const std::string list = board.string() + "/RENEGADE/MISC/ACTIONS.LST: ";
    // The first case also has a mount of /nowhere under [sdl], which must be passed over for the
    // one under [autoexec]. The third has the right directory but only under [dosbox], so no
    // mapping results and the status is 2.
    const struct {
        const char* what;
        const char* file; // below HOME
        std::string conf;
        int status;
    } cases[] = {
        {"quoted, with an option", ".dosbox/dosbox-0.74-3.conf",
         "[sdl]\nmount c /nowhere\n[autoexec]\n@echo off\nMOUNT C \"" + board.string() +
             "\" -freesize 100\nc:\n",
         0},
        {"~ for HOME", ".dosbox/dosbox-0.74-3.conf", "[autoexec]\nmount c ~/../dos\n", 0},
        {"only other sections mount", ".dosbox/dosbox-0.74-3.conf",
         "[dosbox]\nmount c " + board.string() + "\n", 2},
        {"the XDG folder after ~/.dosbox", ".config/dosbox/dosbox-staging.conf",
         "[autoexec]\nmount c " + board.string() + "\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty home; a configuration left by an earlier one could
        // otherwise answer in its place.
        fs::remove_all(home);
        fs::create_directories(home);
        WriteConf(home / c.file, c.conf);
        const ProcessResult result = CheckBoard(board, home);
        EXPECT_EQ(result.status, c.status) << result.out << result.err;
        // Finding the summary prefix shows that this board's list was checked; with status 2 there
        // is no summary to look for.
        if (c.status == 0) {
            EXPECT_NE(result.out.find(list), std::string::npos) << result.out;
        }
    }
}

TEST(DriveMappingE2e, WithoutAMappingTheFailureSaysHowToGiveIt) {
    TempTree tree;
    const fs::path board = tree.dir("dos");
    InstallDemo(board, DemoRecord());
    // The home is empty and no variable is given, so none of the sources of a mapping is there.
    const ProcessResult result = CheckBoard(board, tree.dir("home"));
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("start TOVIK in the directory DOSBox mounts as C:"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("TOVIK_DRIVES"), std::string::npos) << result.err;
}

TEST(DriveMappingE2e, TovikDrivesOverridesTheConfiguration) {
    TempTree tree;
    const fs::path board = tree.dir("dos");
    InstallDemo(board, DemoRecord());
    const fs::path home = tree.dir("home");
    const fs::path elsewhere = tree.dir("elsewhere");
    WriteConf(home / ".dosbox/dosbox-0.74-3.conf", "[autoexec]\nmount c " + board.string() + "\n");
    // Shows first that the configuration works by itself, so the failure that follows can only
    // come from the variable.
    EXPECT_EQ(CheckBoard(board, home).status, 0);
    const ProcessResult wrong = CheckBoard(board, home, {"TOVIK_DRIVES=C=" + elsewhere.string()});
    // The directory named by the variable exists but is empty. Status 2 shows that the program
    // does not fall back to the working configuration.
    EXPECT_EQ(wrong.status, 2) << wrong.out;
    EXPECT_NE(wrong.err.find("C: is " + elsewhere.string()), std::string::npos) << wrong.err;
}

TEST(DriveMappingE2e, SetupRemembersTheMappingForItsProgramFile) {
    TmuxSession session;
    const fs::path board = session.scratchDir() / "dos";
    // Copying the board creates RENEGADE itself but not the directories above it.
    fs::create_directories(board);
    // Without a record the program opens with Setup instead of the main menu.
    InstallDemo(board);
    Launch launch = DemoLaunch(board);
    // Has to be the same directory that CheckBoard gets as home below, or the remembered mapping
    // would not be found.
    launch.env["HOME"] = session.scratchDir().string();
    ASSERT_TRUE(session.start(launch));
    ASSERT_TRUE(session.waitForTextAt(4, 1, test::WelcomeLine()));
    session.sendKey("Space");
    ASSERT_TRUE(session.waitForText("Renegade default"));
    session.sendKeys({"Tab", "Tab", "Enter"});
    ASSERT_TRUE(session.waitForText("Save this configuration info?"));
    session.sendKey("y");
    ASSERT_TRUE(session.waitForText("[Q]uit TOVIK"));
    session.sendKey("q");
    ASSERT_EQ(session.waitForExit(), 0);

    // Started elsewhere without TOVIK_DRIVES, this copy finds its board; another copy
    // has no mapping remembered.
    const ProcessResult remembered = CheckBoard(board, session.scratchDir());
    EXPECT_EQ(remembered.status, 0) << remembered.err;
    const fs::path other = session.scratchDir() / "other";
    fs::create_directories(other);
    InstallDemo(other, DemoRecord());
    // This copy has a finished record and the same HOME, yet it fails: the mapping is tied to the
    // program file that ran Setup, not to the user.
    EXPECT_EQ(CheckBoard(other, session.scratchDir()).status, 2);
}

} // namespace
} // namespace tovik::e2e
