// The program on each terminal type a sysop is likely to have: the cursor shows exactly
// when a field or question waits, keys of every kind reach the program as their DOS keys,
// and a terminal it cannot drive is refused.
#include "e2e/demo_install.h"
#include "support/temp_tree.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace tovik::e2e {
namespace {
namespace fs = std::filesystem;

using testing::ReadText;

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
    ::testing::AssertionResult start(bool recorded = false) {
        InstallDemo(dir, DemoRecord());
        Launch launch = DemoLaunch(dir);
        launch.env["TERM"] = GetParam().term;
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

INSTANTIATE_TEST_SUITE_P(Types, Terminals, ::testing::ValuesIn(TerminalTypes), CaseName);

} // namespace
} // namespace tovik::e2e
