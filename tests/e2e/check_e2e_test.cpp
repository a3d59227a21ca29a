// What callers will see: `tovik check` from a shell, and the editor form's notes and long
// preview in a real terminal.
#include "e2e/demo_install.h"
#include "e2e/subprocess.h"
#include "e2e/tmux_session.h"
#include "support/temp_tree.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace tovik::e2e {
namespace {
namespace fs = std::filesystem;

using test::ReadText;
using test::TempTree;

// No terminal and a drive table that would fail: a named list needs neither.
const std::vector<std::string> NoScreen = {"TERM=dumb", "TOVIK_DRIVES=C=/nonexistent"};

TEST(CheckE2e, ANamedListIsReportedOnStdoutAndLeftAsItWas) {
    TempTree tree;
    const std::string bytes = "q\r\n100% fun\r\nb\r\nc\r\nd\r\nHUG\r\none\r\n";
    const fs::path list = tree.file("PACK.LST", bytes);
    const ProcessResult result = runProcess(tovikBinary(), {"check", list.string()}, NoScreen);
    // Status 1 means the lists were read and something was found; 2 is for a list that cannot be
    // read.
    EXPECT_EQ(result.status, 1);
    const std::string file = list.string();
    // The loading pass's findings first, then what callers see, line by line.
    EXPECT_EQ(result.out,
              file +
                  ":1: q: name not in upper case or with blanks around it; the correction writes "
                  "it as Q [name-case]\n" +
                  file +
                  ":1: q: /Q in the teleconference will run this action, not its own command "
                  "[command]\n" +
                  file + ":2: q: Renegade drops the % of \"% \" (action line 1) [percent]\n" +
                  file + ":6: HUG: the file ends after 1 action line of 4 (fatal) [cut-short]\n" +
                  file + ": 1 action, 4 findings (1 fatal)\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReadText(list), bytes);
    // The list is still the one entry in its directory, so the check left no backup or temporary
    // file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(tree.root()), {}), 1);
}

TEST(CheckE2e, APasswordIsTaggedAndNeverPrinted) {
    TempTree tree;
    const fs::path list = tree.file("PACK.LST", "PEEK\r\n%P4\r\nb\r\nc\r\nd\r\n");
    const ProcessResult result = runProcess(tovikBinary(), {"check", list.string()}, NoScreen);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, list.string() +
                              ":2: PEEK: \"%P4\" shows callers the sysop password! (action line "
                              "1) [secret]\n" +
                              list.string() + ": 1 action, 1 finding (0 fatal)\n");
}

TEST(CheckE2e, WhatCannotBeReadEndsWithStatusTwo) {
    TempTree tree;
    const std::string missing = (tree.root() / "NONE.LST").string();
    // The last case names two unreadable paths and expects a message for both: the first failure
    // does not end the run.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"check", missing}, "tovik: Cannot open " + missing + ": No such file or directory\n"},
        {{"check", tree.root().string()},
         "tovik: Cannot open " + tree.root().string() + ": not a regular file\n"},
        {{"check", missing, tree.root().string()},
         "tovik: Cannot open " + missing + ": No such file or directory\n" + "tovik: Cannot open " +
             tree.root().string() + ": not a regular file\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const ProcessResult result = runProcess(tovikBinary(), c.args, NoScreen);
        EXPECT_EQ(result.status, 2);
        // With no list read there is no report, not even a summary line; the messages go to
        // standard error alone.
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
    }
}

// The shell's ways of handing lists over: several files, standard input, a full disk.
TEST(CheckE2e, SeveralListsStandardInputAndAReportThatCannotBeWritten) {
    TempTree tree;
    const std::string clean = tree.file("CLEAN.LST", "HUG\r\na\r\nb\r\nc\r\nd\r\n").string();
    const std::string lower = tree.file("LOWER.LST", "hug\r\na\r\nb\r\nc\r\nd\r\n").string();
    const std::string missing = (tree.root() / "NONE.LST").string();
    const std::string tovik = tovikBinary();
    // The two lines expected for the lower-case list. The name is the one given on the command
    // line, so standard input is reported as "-" or "/dev/stdin", whichever was asked for.
    const auto finding = [&](const std::string& name) {
        return name +
               ":1: hug: name not in upper case or with blanks around it; the correction writes "
               "it as HUG [name-case]\n" +
               name + ": 1 action, 1 finding (0 fatal)\n";
    };
    // The statuses rank: an unreadable list gives 2 even when other lists have findings or the
    // report cannot be written, and the lists after it are still checked. A failed write gives 1
    // although the list itself has no findings. /dev/full opens normally and fails on the write,
    // which stands in for a full disk.
    const struct {
        std::string command;
        std::string out;
        std::string err;
        int status;
    } cases[] = {
        {tovik + " check " + clean + " " + lower,
         clean + ": 1 action, no findings\n" + finding(lower), "", 1},
        {tovik + " check " + lower + " " + missing + " " + clean,
         finding(lower) + clean + ": 1 action, no findings\n",
         "tovik: Cannot open " + missing + ": No such file or directory\n", 2},
        {"cat " + lower + " | " + tovik + " check -", finding("-"), "", 1},
        {"cat " + lower + " | " + tovik + " check /dev/stdin", finding("/dev/stdin"), "", 1},
        {tovik + " check - " + clean + " <" + lower,
         finding("-") + clean + ": 1 action, no findings\n", "", 1},
        {tovik + " check " + clean + " >/dev/full", "",
         "tovik: cannot write the report to standard output: No space left on device\n", 1},
        {tovik + " check " + missing + " " + clean + " >/dev/full", "",
         "tovik: Cannot open " + missing +
             ": No such file or directory\ntovik: cannot write the report to standard output: "
             "No space left on device\n",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // The shell is needed for the pipes and redirections. Paths go into the command unquoted,
        // so they must hold no blanks or shell characters. Where there is a pipe, tovik is its
        // last command, so the status seen here is its own.
        const ProcessResult result = runProcess("/bin/sh", {"-c", c.command}, NoScreen);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.status, c.status);
    }
}

// A pipe whose reader has gone: the write fails, and the report says so, as into a full
// disk. The reader closes its end before the program starts and stays until it has ended.
TEST(CheckE2e, AnAnswerIntoAClosedPipeIsSaidOnStandardError) {
    TempTree tree;
    const std::string clean = tree.file("CLEAN.LST", "HUG\r\na\r\nb\r\nc\r\nd\r\n").string();
    const std::string closed = (tree.root() / "closed").string();
    const std::string ended = (tree.root() / "ended").string();
    // Two marker files order the two sides of the pipe. The reader closes its standard input and
    // then creates "closed"; only then does the left side run the command. It writes the command's
    // status to standard error and creates "ended", which lets the reader finish.
    const auto intoClosedPipe = [&](const std::string& command) {
        return "(while [ ! -e " + closed + " ]; do sleep 0.01; done; " + command +
               "; echo \"status $?\" >&2; : >" + ended + ") | (exec 0<&-; : >" + closed +
               "; while [ ! -e " + ended + " ]; do sleep 0.01; done)";
    };
    const std::string tovik = tovikBinary();
    const struct {
        std::string command;
        std::string err;
    } cases[] = {
        {tovik + " check " + clean,
         "tovik: cannot write the report to standard output: Broken pipe\nstatus 1\n"},
        {tovik + " --version", "tovik: cannot write to standard output: Broken pipe\nstatus 1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Markers left by the previous case would let the command start before the new reader has
        // closed its end, and let that reader leave early.
        fs::remove(closed);
        fs::remove(ended);
        const ProcessResult result =
            runProcess("/bin/sh", {"-c", intoClosedPipe(c.command)}, NoScreen);
        EXPECT_EQ(result.err, c.err);
        // This is the status of the reader, the last part of the pipeline. The program's own
        // status is the "status 1" line checked in the error text above.
        EXPECT_EQ(result.status, 0);
    }
}

TEST(CheckE2e, WithoutAFileTheConfiguredBoardsList) {
    TempTree tree;
    const fs::path dir = tree.dir("board");
    InstallDemo(dir, DemoRecord());
    const fs::path list = dir / "RENEGADE/MISC/ACTIONS.LST";
    const std::string before = ReadText(list);
    // No file is named, so the list comes from the record appended to this copy of the program,
    // with C: mapped to the board.
    const ProcessResult result = runProcess((dir / "tovik").string(), {"check"},
                                            {"TERM=dumb", "TOVIK_DRIVES=C=" + dir.string()});
    // The demo list may have findings of its own, so 0 and 1 both pass; 2 would mean that the list
    // was not found or not read.
    EXPECT_LE(result.status, 1) << result.err;
    EXPECT_EQ(result.err, "");
    // Finding lines go on with a line number straight after the colon, as in "LIST:2:", so the
    // path with a colon and a blank picks out the summary line.
    const std::string summary = list.string() + ": ";
    EXPECT_NE(result.out.rfind(summary), std::string::npos) << result.out;
    EXPECT_EQ(ReadText(list), before);
}

TEST(CheckE2e, HelpShowsTheSubcommand) {
    // The general help has to name the subcommand too, so its usage line is looked for in all
    // three.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"check", "--help"}, {"check", "-h"}}) {
        SCOPED_TRACE(args.back());
        const ProcessResult result = runProcess(tovikBinary(), args, NoScreen);
        EXPECT_EQ(result.status, 0);
        EXPECT_NE(result.out.find("tovik check [--] [FILE...]"), std::string::npos);
    }
}

// A preview of ten rows under a form that leaves it nine: cut, said so, the form in place,
// on terminals with and without the row moves a scroll would use.
class FormE2e : public ::testing::TestWithParam<const char*> {};

TEST_P(FormE2e, ALongPreviewKeepsTheFormInPlaceWithItsNotes) {
    TmuxSession session;
    const fs::path dir = session.scratchDir();
    InstallDemo(dir, DemoRecord());
    Launch launch = DemoLaunch(dir);
    // Set after DemoLaunch has built the environment, so that each run gets the terminal type of
    // its parameter.
    launch.env["TERM"] = GetParam();
    ASSERT_TRUE(session.start(launch));
    ASSERT_TRUE(session.waitForText("[Q]uit TOVIK"));
    session.sendKey("c");
    ASSERT_TRUE(session.waitForTextAt(5, 1, "CREATE [···"));
    session.typeText("boop");
    session.sendKey("Enter");
    ASSERT_TRUE(session.waitForTextAt(1, 1, "CREATE: [BOOP"));
    std::string placeholders;
    // 128 times "%S" is 256 characters typed but 768 shown, as each becomes "Sender". At 80
    // columns that takes 10 rows. The note that 608 are lost leaves callers 160 characters.
    for (int i = 0; i < 128; ++i) {
        placeholders += "%S";
    }
    session.typeText(placeholders);
    // The note on the bottom row is awaited first; the screen is then taken once, so that the
    // checks below all look at the same moment.
    ASSERT_TRUE(session.waitForTextAt(25, 1, "Callers lose the last 608 characters"));
    const Screen screen = session.screen();
    EXPECT_EQ(screen.line(1).substr(0, 13), "CREATE: [BOOP");
    EXPECT_EQ(screen.line(3), "^x = RG color   |xx = Pipe color");
    EXPECT_EQ(screen.line(6), "Enter the line the Sender sees.");
    EXPECT_EQ(screen.line(12), "Enter the line the Receiver sees.");
    EXPECT_EQ(screen.line(15), "The line the Sender sees.");
    EXPECT_EQ(screen.line(16).substr(0, 12), "SenderSender");
    EXPECT_EQ(screen.line(23).substr(0, 12), "SenderSender");
    // Rows 16 to 23 hold 8 rows of the preview and this row replaces the ninth, which leaves 2 of
    // the 10 unseen.
    EXPECT_EQ(screen.line(24), "The preview is cut: 2 more rows below.");

    // A short line in the next field: preview and notes go, the form stays.
    session.sendKey("Enter");
    session.typeText("100% fun");
    ASSERT_TRUE(session.waitForTextAt(17, 1, "Renegade drops the % of \"% \"."));
    EXPECT_EQ(session.screen().line(16), "100% fun"); // the preview stays as the sysop knows it
    // Rows 18 and 25 held preview text and a note a moment ago; both must have been erased, not
    // just written over where the shorter text reaches.
    EXPECT_EQ(session.screen().line(18), "");
    EXPECT_EQ(session.screen().line(25), "");
    EXPECT_EQ(session.screen().line(1).substr(0, 13), "CREATE: [BOOP");
}

// A password in a line: its own note in the failure colour under the preview, and a second
// question after the first Yes, No unless the sysop says otherwise.
TEST(SecretE2e, IsFlaggedInTheFormAndAskedAboutOnceMore) {
    TmuxSession session;
    const fs::path dir = session.scratchDir();
    InstallDemo(dir, DemoRecord());
    const fs::path list = dir / "RENEGADE/MISC/ACTIONS.LST";
    const std::string before = ReadText(list);
    ASSERT_TRUE(session.start(DemoLaunch(dir)));
    ASSERT_TRUE(session.waitForText("[Q]uit TOVIK"));
    // No comes first and Yes second, on the same list. Both answers lead back to the name prompt,
    // so the file comparison after the loop is what tells them apart.
    for (const char* second : {"n", "y"}) {
        SCOPED_TRACE(second);
        session.sendKey("c");
        ASSERT_TRUE(session.waitForText("Enter new action name"));
        session.typeText("peek");
        session.sendKey("Enter");
        ASSERT_TRUE(session.waitForTextAt(1, 1, "CREATE: [PEEK"));
        session.typeText("the sysop password is %P4");
        const std::string note = "\"%P4\" shows callers the sysop password!";
        ASSERT_TRUE(session.waitForTextAt(17, 1, note));
        // The first cell of the note stands for its colour; plain text comparison would not notice
        // a note drawn like the rest.
        const Cell first = session.screen().at(17, 1);
        EXPECT_EQ(first.fg, ansi::BrightRed);
        EXPECT_TRUE(first.blink);
        // One Enter for each of the four action lines. The last three stay empty, and the fourth
        // Enter ends the form and brings up the question.
        for (int line = 1; line <= 4; ++line) {
            session.sendKey("Enter");
        }
        ASSERT_TRUE(session.waitForText("Is this what you want?"));
        session.sendKey("y");
        ASSERT_TRUE(session.waitForText("Give the password away all the same? No"));
        EXPECT_TRUE(session.screen().contains("Line 1: " + note));
        session.sendKey(second);
        ASSERT_TRUE(session.waitForText("Enter new action name"));
        session.sendKey("Escape");
        ASSERT_TRUE(session.waitForText("[Q]uit TOVIK"));
    }
    // Saved only on the second Yes.
    EXPECT_EQ(ReadText(list), before + "PEEK\r\nthe sysop password is %P4\r\n\r\n\r\n\r\n");
}

INSTANTIATE_TEST_SUITE_P(Terminals, FormE2e, ::testing::Values("tmux-256color", "xterm", "vt220"),
                         [](const auto& test) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so tmux-256color becomes tmux_256color.
                             std::string name = test.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
} // namespace tovik::e2e
