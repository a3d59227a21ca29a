// The conventional flags: answered on stdout, nothing else touched.
#include "console/program_version.h"
#include "e2e/demo_install.h"
#include "e2e/subprocess.h"
#include "e2e/tmux_session.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tovik::e2e {
namespace {

// Runs the built program as a child process without a terminal and holds its exit status, stdout
// and stderr against expected values. Two tables drive it: this one passes arguments straight to
// the program, the next hands whole lines to /bin/sh so that redirections and pipes count too. The
// drive table pointing at /nonexistent acts as a tripwire, since its error shows that a run got
// past the arguments. The remaining tests search the help text for its pieces and set that error
// off directly.
TEST(Flags, AnswerWithoutTheScreenOrAnyFile) {
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {{"--version"}, 0, "TOVIK " + std::string(ProgramVersion) + "\n", ""},
        {{"--help"}, 0, "Usage: tovik [--]\n", ""},
        {{"-h"}, 0, "Usage: tovik [--]\n", ""},
        {{"--verbose"}, 2, "", "tovik: unknown argument '--verbose'; try 'tovik --help'\n"},
        {{"--help", "x"}, 2, "", "tovik: unknown argument 'x'; try 'tovik --help'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        // No terminal and a drive table that would fail: a flag must not get that far.
        const ProcessResult result =
            runProcess(tovikBinary(), c.args, {"TOVIK_DRIVES=C=/nonexistent", "TERM=dumb"});
        EXPECT_EQ(result.status, c.status);
        // Only the start is compared, because the help goes on after its first line: the usage
        // line has 18 characters with its newline, so the first 18 of stdout count.
        EXPECT_EQ(result.out.substr(0, c.out.size()), c.out);
        EXPECT_EQ(result.err, c.err);
    }
}

// The shell's conventions, as command lines a user types. TOVIK is this build's program,
// LIST a clean list, and the drive table one that fails, so that what reaches the
// full-screen program shows as that failure.
TEST(Flags, CommandLinesOfTheShell) {
    const std::string version = "TOVIK " + std::string(ProgramVersion) + "\n";
    // /dev/full opens like an ordinary file and fails each write with ENOSPC, whose text ends the
    // message. The status is then 1, where bad arguments give 2.
    const std::string unwritable =
        "tovik: cannot write to standard output: No space left on device\n";
    const std::string drives = "tovik: TOVIK_DRIVES: ";
    const struct {
        const char* line;
        int status;
        std::string out; // its start
        std::string err; // its start
    } cases[] = {
        {"tovik --version", 0, version, ""},
        {"tovik --version >/dev/full", 1, "", unwritable},
        {"tovik --help >/dev/full", 1, "", unwritable},
        {"tovik -h >/dev/full", 1, "", unwritable},
        {"tovik --version | cat", 0, version, ""},
        {"tovik --", 2, "", drives},
        {"tovik -- --version", 2, "", "tovik: unknown argument '--version'; try 'tovik --help'\n"},
        {"tovik -- -- check", 2, "", "tovik: unknown argument '--'; try 'tovik --help'\n"},
        {"tovik -- check \"$LIST\"", 0, "", ""},
        {"tovik check \"$LIST\"", 0, "", ""},
        {"tovik --version --", 2, "", "tovik: unknown argument '--'; try 'tovik --help'\n"},
    };
    TmuxSession scratch; // for its directory only
    const std::filesystem::path list = scratch.scratchDir() / "ACTIONS.LST";
    InstallDemo(scratch.scratchDir());
    std::filesystem::copy_file(scratch.scratchDir() / "RENEGADE/MISC/ACTIONS.LST", list);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Puts the quoted variable in place of the first five characters, so each line must begin
        // with tovik: tovik -- --version reaches sh as "$TOVIK" -- --version. The quotes keep a
        // path with spaces in one piece.
        const std::string line = std::string("\"$TOVIK\"") + (c.line + std::string("tovik").size());
        // PATH is there for cat. In the piped case sh reports the status of cat, the last command
        // of the pipe.
        const ProcessResult result =
            runProcess("/bin/sh", {"-c", line},
                       {"TOVIK=" + tovikBinary(), "LIST=" + list.string(),
                        "TOVIK_DRIVES=C=/nonexistent", "TERM=dumb", "PATH=/usr/bin:/bin"});
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_EQ(result.out.substr(0, c.out.size()), c.out);
        EXPECT_EQ(result.err.substr(0, c.err.size()), c.err);
        // An empty prefix matches whatever was written, so a case that wants silence needs the
        // whole of stderr compared.
        if (c.err.empty()) {
            EXPECT_EQ(result.err, "");
        }
    }
}

TEST(Flags, HelpListsEveryForm) {
    const ProcessResult result = runProcess(tovikBinary(), {"--help"}, {});
    // A newline in a form pins it to the end of its line; the order of the forms is left free.
    for (const char* form : {"Usage: tovik [--]\n", "tovik check [--] [FILE...]\n",
                             "tovik --help | -h\n", "tovik --version\n", "- for standard input"}) {
        EXPECT_NE(result.out.find(form), std::string::npos) << form;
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
    // Position 0 means the message opens stderr; what follows the prefix is left free.
    EXPECT_EQ(result.err.find("tovik: TOVIK_DRIVES: "), 0U) << result.err;
    EXPECT_EQ(result.out, "");
}

} // namespace
} // namespace tovik::e2e
