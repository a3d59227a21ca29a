// The conventional flags: answered on stdout, nothing else touched.
#include "e2e/subprocess.h"
#include "e2e/tmux_session.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tovik::e2e {
namespace {

TEST(Flags, AnswerWithoutTheScreenOrAnyFile) {
    const struct {
        std::vector<std::string> args;
        int status;
        const char* out;
        const char* err;
    } cases[] = {
        {{"--version"}, 0, "TOVIK 1.01\n", ""},
        {{"--help"}, 0, "Usage: tovik [--help | --version]\n", ""},
        {{"-h"}, 0, "Usage: tovik [--help | --version]\n", ""},
        {{"--verbose"}, 2, "", "tovik: unknown argument '--verbose'; try 'tovik --help'\n"},
        {{"--help", "x"}, 2, "", "tovik: unknown argument 'x'; try 'tovik --help'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        // No terminal and a drive table that would fail: a flag must not get that far.
        const ProcessResult result =
            runProcess(tovikBinary(), c.args, {"TOVIK_DRIVES=C=/nonexistent", "TERM=dumb"});
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out.substr(0, std::string_view(c.out).size()), c.out);
        EXPECT_EQ(result.err, c.err);
    }
}

TEST(Flags, HelpNamesTheDrivesVariableAndTheManualPage) {
    const ProcessResult result = runProcess(tovikBinary(), {"--help"}, {});
    EXPECT_NE(result.out.find("TOVIK_DRIVES"), std::string::npos);
    EXPECT_NE(result.out.find("tovik(1)"), std::string::npos);
}

TEST(Flags, HelpSaysWhereTheConfigurationIsKeptAndHowToStartOver) {
    const ProcessResult result = runProcess(tovikBinary(), {"--help"}, {});
    for (const char* text : {"end of the program file", "~/.config/tovik/config",
                             "$XDG_CONFIG_HOME/tovik/config", "To start over"}) {
        EXPECT_NE(result.out.find(text), std::string::npos) << text;
    }
}

TEST(Flags, BadDrivesVariableEndsWithStatusTwo) {
    const ProcessResult result = runProcess(tovikBinary(), {}, {"TOVIK_DRIVES=C=/nonexistent"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err.find("tovik: TOVIK_DRIVES: "), 0U) << result.err;
    EXPECT_EQ(result.out, "");
}

} // namespace
} // namespace tovik::e2e
