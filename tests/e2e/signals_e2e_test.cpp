// Signals that end the program while it waits for a key: the terminal is given back and
// no file has been touched. A terminal that goes away ends it as a SIGHUP does. A stop
// gives the terminal back and a continue takes it again as it was.
#include "e2e/demo_install.h"
#include "e2e/proc_stat.h"
#include "support/temp_tree.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tovik::e2e {
namespace {
namespace fs = std::filesystem;

using test::ReadText;

// The program under a shell that outlives it, so that the terminal can be looked at after
// the program has gone: the shell notes the terminal settings before and after, and the
// program's pid and exit status.
Launch UnderShell(const fs::path& dir) {
    Launch launch = DemoLaunch(dir);
    // The shell's own notice of the signal goes nowhere; the program keeps its stderr.
    const std::string script = "stty -g > stty.before; exec 3>&2 2>/dev/null; "
                               "sh -c 'echo $$ > tovik.pid; exec \"$0\" 2>&3 3>&-' \"$0\"; "
                               "echo $? > tovik.status; stty -g > stty.after; exec sleep 600";
    launch.command = {"/bin/sh", "-c", script, launch.command.front()};
    return launch;
}

// A file the shell writes, once it is complete.
std::optional<std::string> awaitLine(const fs::path& path) {
    const auto deadline = std::chrono::steady_clock::now() + TmuxSession::DefaultTimeout;
    for (;;) {
        const std::string text = ReadText(path);
        if (!text.empty() && text.back() == '\n') {
            return text.substr(0, text.size() - 1);
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

// Brings the program to a place where it waits for a key.
using Approach = std::function<::testing::AssertionResult(TmuxSession&)>;

struct Place {
    const char* name;
    Approach approach;
};

const std::vector<Place>& Places() {
    static const std::vector<Place> places = {
        {"MainMenu", [](TmuxSession&) { return ::testing::AssertionSuccess(); }},
        {"EditorForm",
         [](TmuxSession& s) {
             s.sendKey("e");
             s.typeText("HUG");
             s.sendKey("Enter");
             if (auto form = s.waitForTextAt(1, 1, "EDIT: [HUG"); !form) {
                 return form;
             }
             // Into the Sender line, with an edit that exists only in memory.
             s.sendKeys({"Enter", "End"});
             s.typeText(" Twice!");
             return s.waitForText("You hug Receiver warmly. Twice!");
         }},
        {"EditQuestion",
         [](TmuxSession& s) {
             s.sendKey("e");
             s.typeText("WAVE");
             s.sendKey("Enter");
             if (auto form = s.waitForTextAt(1, 1, "EDIT: [WAVE"); !form) {
                 return form;
             }
             s.sendKeys({"Enter", "End"});
             s.typeText("!");
             s.sendKeys({"Enter", "Enter", "Enter", "Enter"});
             return s.waitForText("Is this what you want? No");
         }},
        {"SetupPathField",
         [](TmuxSession& s) {
             s.sendKey("s");
             if (auto setup = s.waitForText("Path of Renegade files (RENEGADE.DAT):"); !setup) {
                 return setup;
             }
             s.typeText("D:\\ELSEWHERE");
             return s.waitForTextAt(5, 1, "[D:\\ELSEWHERE");
         }},
    };
    return places;
}

struct SignalCase {
    const Place* place;
    int signal;
    const char* signalName;
};

void PrintTo(const SignalCase& c, std::ostream* out) {
    *out << c.place->name << " " << c.signalName;
}

std::vector<SignalCase> Cases() {
    std::vector<SignalCase> cases;
    for (const Place& place : Places()) {
        cases.push_back({&place, SIGTERM, "SIGTERM"});
        cases.push_back({&place, SIGHUP, "SIGHUP"});
        cases.push_back({&place, SIGINT, "SIGINT"});
    }
    // Every other signal that ends a process by default does the same, wherever it comes.
    const SignalCase others[] = {
        {&Places().front(), SIGPIPE, "SIGPIPE"},
        {&Places().front(), SIGUSR1, "SIGUSR1"},
        {&Places().front(), SIGUSR2, "SIGUSR2"},
        {&Places().front(), SIGALRM, "SIGALRM"},
        {&Places().front(), SIGXFSZ, "SIGXFSZ"},
        {&Places().front(), SIGVTALRM, "SIGVTALRM"},
        {&Places().back(), SIGXCPU, "SIGXCPU"},
        {&Places().back(), SIGPROF, "SIGPROF"},
        {&Places().back(), SIGIO, "SIGIO"},
        {&Places().back(), SIGPWR, "SIGPWR"},
        {&Places().back(), SIGSYS, "SIGSYS"},
        {&Places().back(), SIGTRAP, "SIGTRAP"},
        {&Places().back(), SIGRTMIN + 1, "SIGRTMIN1"},
    };
    cases.insert(cases.end(), std::begin(others), std::end(others));
    return cases;
}

class SignalE2e : public ::testing::TestWithParam<SignalCase> {
protected:
    fs::path file(const std::string& relative) const { return dir / relative; }

    TmuxSession session;
    fs::path dir = session.scratchDir();
};

TEST_P(SignalE2e, EndsTheProgramAndLeavesTerminalAndFilesAsTheyWere) {
    const SignalCase& c = GetParam();
    InstallDemo(dir, DemoRecord());
    const std::string list = ReadText(file("RENEGADE/MISC/ACTIONS.LST"));
    const std::string program = ReadText(file("tovik"));
    ASSERT_TRUE(session.start(UnderShell(dir)));
    ASSERT_TRUE(session.waitForText("[Q]uit TOVIK"));
    const auto pid = awaitLine(file("tovik.pid"));
    ASSERT_TRUE(pid);
    ASSERT_TRUE(c.place->approach(session));
    ASSERT_TRUE(session.waitForIdle());

    ASSERT_EQ(::kill(std::stoi(*pid), c.signal), 0);
    EXPECT_EQ(awaitLine(file("tovik.status")), std::to_string(128 + c.signal));

    // The settings as the program found them, out of the alternate screen and back on the
    // empty one the pane started with, the cursor showing.
    const auto after = awaitLine(file("stty.after"));
    ASSERT_TRUE(after);
    EXPECT_EQ(*after, awaitLine(file("stty.before")).value_or("none"));
    ASSERT_TRUE(session.waitFor("the screen the program found", [](const Screen& screen) {
        const auto lines = screen.lines();
        return std::all_of(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.empty(); }) &&
               screen.cursor().visible;
    }));

    EXPECT_EQ(ReadText(file("RENEGADE/MISC/ACTIONS.LST")), list);
    EXPECT_FALSE(fs::exists(file("RENEGADE/MISC/ACTIONS.TMP")));
    EXPECT_FALSE(fs::exists(file("RENEGADE/MISC/ACTIONS.BAK")));
    EXPECT_EQ(ReadText(file("tovik")), program);
}

// A file size limit (ulimit -f) stops the rewrite of the list: the kernel's SIGXFSZ does
// not end the program; the refused write is reported as a full disk is, the list intact.
TEST(FileSizeLimitE2e, IsReportedOnOneLineWithTheListIntact) {
    TmuxSession session;
    const fs::path dir = session.scratchDir();
    InstallDemo(dir, DemoRecord());
    const std::string list = ReadText(dir / "RENEGADE/MISC/ACTIONS.LST");
    Launch launch = DemoLaunch(dir);
    const std::string script =
        "ulimit -f 2; stty -g > stty.before; \"$0\"; echo $? > tovik.status; "
        "stty -g > stty.after; exec sleep 600";
    launch.command = {"/bin/sh", "-c", script, launch.command.front()};
    ASSERT_TRUE(session.start(launch));
    ASSERT_TRUE(session.waitForText("[Q]uit TOVIK"));
    ASSERT_TRUE(Places()[2].approach(session)); // an edit, at "Is this what you want?"
    session.sendKey("y");
    EXPECT_EQ(awaitLine(dir / "tovik.status"), "1");
    EXPECT_TRUE(session.waitForText("ACTIONS.TMP: File too l")); // "large" wraps
    EXPECT_EQ(awaitLine(dir / "stty.after"), awaitLine(dir / "stty.before").value_or("none"));
    EXPECT_EQ(ReadText(dir / "RENEGADE/MISC/ACTIONS.LST"), list);
}

INSTANTIATE_TEST_SUITE_P(Places, SignalE2e, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<SignalCase>& test) {
                             return std::string(test.param.place->name) + "_" +
                                    test.param.signalName;
                         });

bool Alive(int pid) {
    const auto stat = readProcStat(pid);
    return stat && stat->state != 'Z';
}

// The terminal closed under the program (a window closed, an SSH link dropped), with
// SIGHUP at its default or ignored (nohup, trap '' HUP, a launcher that ignores it).
struct HangUpCase {
    const Place* place;
    const char* term;
    bool ignored;
};

void PrintTo(const HangUpCase& c, std::ostream* out) {
    *out << c.place->name << " " << c.term << (c.ignored ? " SIGHUP ignored" : "");
}

std::vector<HangUpCase> HangUpCases() {
    std::vector<HangUpCase> cases;
    for (const char* term : {"tmux-256color", "xterm-256color"}) {
        for (std::size_t place = 0; place < 3; ++place) { // the menu, a form, a question
            cases.push_back({&Places()[place], term, true});
        }
    }
    cases.push_back({&Places()[1], "xterm-256color", false});
    cases.push_back({&Places()[2], "tmux-256color", false});
    return cases;
}

class HangUpE2e : public ::testing::TestWithParam<HangUpCase> {};

// The program ends at once with the status of a hang-up, wherever it waits, and lets go of
// the list: a second copy gets to its menu.
TEST_P(HangUpE2e, EndsWithinASecondAndLetsASecondCopyIn) {
    const HangUpCase& c = GetParam();
    TmuxSession first;
    const fs::path dir = first.scratchDir();
    InstallDemo(dir, DemoRecord());
    const std::string list = ReadText(dir / "RENEGADE/MISC/ACTIONS.LST");
    Launch launch = DemoLaunch(dir);
    launch.env["TERM"] = c.term;
    // The shell outlives the terminal to note the status; the program keeps SIGHUP as the
    // shell had it (a trap is undone for it, an ignored signal stays ignored).
    const std::string script = std::string("trap ") + (c.ignored ? "''" : ":") +
                               " HUP; sh -c 'echo $$ > tovik.pid; exec \"$0\"' \"$0\"; "
                               "echo $? > tovik.status";
    launch.command = {"/bin/sh", "-c", script, launch.command.front()};
    ASSERT_TRUE(first.start(launch));
    ASSERT_TRUE(first.waitForText("[Q]uit TOVIK"));
    const auto pid = awaitLine(dir / "tovik.pid");
    ASSERT_TRUE(pid);
    ASSERT_TRUE(c.place->approach(first));
    ASSERT_TRUE(first.waitForIdle());

    ASSERT_TRUE(first.hangUp());
    const int program = std::stoi(*pid);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (Alive(program) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const bool ended = !Alive(program);
    if (!ended) {
        ::kill(program, SIGKILL); // nothing spins on after the test
    }
    EXPECT_TRUE(ended) << "still running a second after the hang-up";
    EXPECT_EQ(awaitLine(dir / "tovik.status"), std::to_string(128 + SIGHUP));
    EXPECT_EQ(ReadText(dir / "RENEGADE/MISC/ACTIONS.LST"), list);
    EXPECT_FALSE(fs::exists(dir / "RENEGADE/MISC/ACTIONS.TMP"));

    TmuxSession second;
    ASSERT_TRUE(second.start(DemoLaunch(dir)));
    EXPECT_TRUE(second.waitForText("[Q]uit TOVIK"));
}

INSTANTIATE_TEST_SUITE_P(Places, HangUpE2e, ::testing::ValuesIn(HangUpCases()),
                         [](const ::testing::TestParamInfo<HangUpCase>& test) {
                             std::string name = std::string(test.param.place->name) + "_" +
                                                test.param.term +
                                                (test.param.ignored ? "_ignored" : "");
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Every glyph, the colours of all but blanks and the cursor: blanks go by their glyph, since
// tmux's capture leaves out a row's trailing blanks and a blank's foreground cannot be seen.
bool LooksTheSame(const Screen& a, const Screen& b) {
    for (int row = 1; row <= a.rows(); ++row) {
        for (int col = 1; col <= a.cols(); ++col) {
            const Cell& x = a.at(row, col);
            const Cell& y = b.at(row, col);
            if (x.glyph != y.glyph || (x.glyph != " " && x != y)) {
                return false;
            }
        }
    }
    return a.cursor() == b.cursor();
}

// A stop, by Ctrl-Z or by SIGTSTP, under a shell with job control: the shell has the
// terminal back as it left it, and after fg the form is there again as it was, cell for
// cell, with the next key going where the cursor waits.
struct SuspendCase {
    const char* term;
    bool byKey; // Ctrl-Z, else kill -TSTP
};

void PrintTo(const SuspendCase& c, std::ostream* out) {
    *out << c.term << (c.byKey ? " Ctrl-Z" : " SIGTSTP");
}

class SuspendE2e : public ::testing::TestWithParam<SuspendCase> {};

TEST_P(SuspendE2e, GivesTheShellItsTerminalAndTheFormComesBackAsItWas) {
    const SuspendCase& c = GetParam();
    TmuxSession session;
    const fs::path dir = session.scratchDir();
    InstallDemo(dir, DemoRecord());
    Launch launch = DemoLaunch(dir);
    launch.env["TERM"] = c.term;
    launch.env["PS1"] = "SHELL> ";
    launch.command = {"/bin/sh", "-i"};
    ASSERT_TRUE(session.start(launch));
    ASSERT_TRUE(session.waitForText("SHELL> "));
    ASSERT_TRUE(session.waitForIdle());
    session.typeText("stty -g > stty.before; sh -c 'echo $$ > tovik.pid; exec ./tovik'\r");
    ASSERT_TRUE(session.waitForText("[Q]uit TOVIK"));
    const auto pid = awaitLine(dir / "tovik.pid");
    ASSERT_TRUE(pid);
    ASSERT_TRUE(Places()[1].approach(session)); // text typed into the Sender line
    ASSERT_TRUE(session.waitForIdle());
    const Screen form = session.screen();

    if (c.byKey) {
        session.sendKey("C-z");
    } else {
        ASSERT_EQ(::kill(std::stoi(*pid), SIGTSTP), 0);
    }
    ASSERT_TRUE(session.waitForText("Stopped"));
    ASSERT_TRUE(session.waitForText("SHELL> ", std::chrono::milliseconds(2000)));
    // The shell's own screen, and the settings it started the program with.
    EXPECT_FALSE(session.screen().contains("EDIT: [HUG"));
    session.typeText("stty -g > stty.stopped\r");
    EXPECT_EQ(awaitLine(dir / "stty.stopped"), awaitLine(dir / "stty.before").value_or("none"));

    session.typeText("fg\r");
    EXPECT_TRUE(session.waitFor("the form as it was", [&form](const Screen& screen) {
        return LooksTheSame(screen, form);
    }));
    session.typeText("!");
    EXPECT_TRUE(session.waitForText("You hug Receiver warmly. Twice!!"));
    EXPECT_TRUE(session.waitForTextAt(7, 1, "[^3You hug ^4%R^3 warmly. Twice!!\u00b7"));
    EXPECT_EQ(session.screen().cursor().col, form.cursor().col + 1);
}

const SuspendCase SuspendCases[] = {
    {"tmux-256color", true},   {"tmux-256color", false}, {"xterm-256color", true},
    {"xterm-256color", false}, {"putty", true},          {"vt220", true},
};

INSTANTIATE_TEST_SUITE_P(Terminals, SuspendE2e, ::testing::ValuesIn(SuspendCases),
                         [](const ::testing::TestParamInfo<SuspendCase>& test) {
                             std::string name = std::string(test.param.term) +
                                                (test.param.byKey ? "_CtrlZ" : "_SIGTSTP");
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Where no shell can continue the program (it runs as its pane's only process), Ctrl-Z and
// SIGTSTP change nothing: the program goes on, and the kernel would not stop it either.
TEST(SuspendE2e, WithoutJobControlNothingHappens) {
    TmuxSession session;
    const fs::path dir = session.scratchDir();
    InstallDemo(dir, DemoRecord());
    ASSERT_TRUE(session.start(DemoLaunch(dir)));
    ASSERT_TRUE(session.waitForText("[Q]uit TOVIK"));
    ASSERT_TRUE(Places()[1].approach(session));
    ASSERT_TRUE(session.waitForIdle());
    session.sendKey("C-z");
    ASSERT_EQ(::kill(session.pid(), SIGTSTP), 0);
    session.typeText("!");
    EXPECT_TRUE(session.waitForTextAt(7, 1, "[^3You hug ^4%R^3 warmly. Twice!!\u00b7"));
    EXPECT_TRUE(session.waitForIdle());
}

} // namespace
} // namespace tovik::e2e
