/*
 * Runs a terminal program inside a private tmux server, so that a test can type into it, read its
 * screen and wait for changes. The constructor makes a temporary directory for the server's socket
 * and configuration, start() launches the program and records its pane id, and the destructor
 * kills the server and removes the directory. tmux() runs one client against that socket; input,
 * resizing and reading are built on it. snapshot() parses the client's output into a Screen and
 * the pane's state, and the waiting methods poll it until their condition holds, the program ends
 * or the time is up.
 */
#include "e2e/tmux_session.h"

#include "e2e/proc_stat.h"
#include "e2e/subprocess.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <iterator>
#include <thread>
#include <unistd.h>

#ifndef TOVIK_BINARY
#error "TOVIK_BINARY must name the program under test"
#endif
#ifndef TOVIK_TMUX
#error "TOVIK_TMUX must name the tmux executable"
#endif

extern char** environ;

namespace tovik::e2e {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds PollInterval{25};
// A fixed name cannot clash between tests, because each session object has a server and socket of
// its own.
constexpr std::string_view SessionName = "tovik";

// Options set before the first pane starts: a program that ends at once still leaves
// its screen and status, and tmux writes no notice of its own into the pane.
constexpr std::string_view ServerConfig = "set -g default-terminal tmux-256color\n"
                                          "set -g remain-on-exit on\n"
                                          "set -g remain-on-exit-format ''\n"
                                          "set -g status off\n"
                                          "set -s escape-time 0\n";

// Passed on to the program so that sanitizer builds behave as under ctest.
constexpr std::array<std::string_view, 4> PassedOn = {"ASAN_OPTIONS", "UBSAN_OPTIONS",
                                                      "LSAN_OPTIONS", "MSAN_OPTIONS"};

// Compared without regard to case. Several entries are synonyms for one key, such as PgUp, PageUp
// and PPage.
constexpr std::array<std::string_view, 22> KeyNames = {
    "Enter",    "Escape", "Tab",  "BTab",   "Space", "BSpace", "Up",    "Down",
    "Left",     "Right",  "Home", "End",    "PgUp",  "PageUp", "PPage", "PgDn",
    "PageDown", "NPage",  "IC",   "Insert", "DC",    "Delete"};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because this form of std::equal takes no end for b and would
    // read past a shorter one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values, which a plain char from UTF-8 text
               // can have.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Characters, not bytes, in UTF-8 text.
int characterCount(std::string_view text) {
    // Continuation bytes have the form 10xxxxxx and are skipped. "é" is C3 A9: C3 & C0 is C0 and
    // counts, A9 & C0 is 80 and does not, so the result is 1.
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    }));
}

// Accepts only text that is a number as a whole: "12" gives 12, while "", "12a" and a value too
// large for int give nullopt. snapshot() relies on this for the fields tmux leaves empty.
std::optional<int> toInt(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Strips the modifiers, then accepts a single character, a keypad key, F1 to F12 or a listed name.
bool knownKey(std::string_view key) {
    // The size test leaves at least one character after a prefix: "C-M-x" shrinks to "M-x" and
    // then "x", "C--" to "-", while a bare "C-" stays whole and is rejected further down.
    while (key.size() > 2 && key[1] == '-' &&
           std::string_view("CMS").find(key[0]) != std::string_view::npos) {
        key.remove_prefix(2);
    }
    // Counted in characters, so that "é", two bytes long, passes as one key.
    if (!key.empty() && characterCount(key) == 1) {
        return true;
    }
    // The keypad: KP0 to KP9, KP/ KP* KP- KP+ KP. and KPEnter.
    if (key.size() > 2 && key.substr(0, 2) == "KP" &&
        (key.size() == 3 || key.substr(2) == "Enter")) {
        return true;
    }
    // A lone "F" has already been accepted as a character; here "F12" passes, and "F0" and "F13"
    // do not.
    if (key.size() >= 2 && (key[0] == 'F' || key[0] == 'f')) {
        const auto number = toInt(key.substr(1));
        if (number && *number >= 1 && *number <= 12) {
            return true;
        }
    }
    return std::any_of(KeyNames.begin(), KeyNames.end(),
                       [key](std::string_view name) { return equalsIgnoringCase(key, name); });
}

// tmux ends a command at an argument that ends with ';' unless a backslash precedes it.
std::string protectSemicolon(std::string arg) {
    if (!arg.empty() && arg.back() == ';') {
        // Inserted before the last character: "ls;" becomes "ls\;", which tmux reads as an
        // argument ending in a plain semicolon.
        arg.insert(arg.size() - 1, 1, '\\');
    }
    return arg;
}

// Keeps empty parts, so n separators give n + 1 parts: "0||x" gives "0", "" and "x". The parts are
// views into the caller's text and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = text.find(separator);
        // When no separator is left, at is npos and substr takes all the rest.
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) {
            return parts;
        }
        text.remove_prefix(at + 1);
    }
}

// Leaves out what marks a process as running inside tmux, so that tests started from a tmux pane
// do not hand that pane's identity to their own clients.
std::vector<std::string> clientEnvironment() {
    std::vector<std::string> out;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        // The '=' belongs to the match: other variables that merely begin with TMUX, such as
        // TMUX_TMPDIR, are kept.
        if (!text.starts_with("TMUX=") && !text.starts_with("TMUX_PANE=")) {
            out.emplace_back(text);
        }
    }
    return out;
}

// The status is missing when withExitStatus() reached its deadline before tmux had reaped the
// program.
std::string describeExit(std::optional<int> status) {
    return status ? "the program ended with status " + std::to_string(*status)
                  : std::string("the program ended");
}

} // namespace

const std::string& tovikBinary() {
    static const std::string path = TOVIK_BINARY;
    return path;
}

struct TmuxSession::PaneState {
    int width = 0;
    int height = 0;
    // The process tmux started is env(1), which replaces itself with the program, so the same pid
    // then belongs to the program.
    int pid = 0;
    // Can be true while exitStatus is still empty; withExitStatus() bridges that gap.
    bool dead = false;
    std::optional<int> exitStatus; // known once tmux has reaped the program
    std::string tty;
};

// Both halves come from one tmux call, so the screen and the pane's state belong together.
struct TmuxSession::Snapshot {
    Screen screen;
    PaneState pane;
};

// Reports no failure itself: root_ stays empty, and start() turns that into a failed assertion.
TmuxSession::TmuxSession() {
    std::error_code error;
    // A modifiable string, because mkdtemp writes the final name over the X's.
    std::string pattern =
        (std::filesystem::temp_directory_path(error) / "tovik-e2e-XXXXXX").string();
    // The error is tested first; without a temporary directory the pattern would be a relative
    // path, and mkdtemp would create it in the working directory.
    if (error || ::mkdtemp(pattern.data()) == nullptr) {
        return;
    }
    // Set only once the directory exists, since the destructor removes whatever root_ names.
    root_ = pattern;
    scratch_ = root_ / "scratch";
    std::filesystem::create_directory(scratch_, error);
    // The unnamed stream is closed at the end of this statement, so the configuration is complete
    // before the first tmux call starts a server that reads it.
    std::ofstream(root_ / "tmux.conf") << ServerConfig;
}

TmuxSession::~TmuxSession() {
    if (!pane_.empty()) {
        // The screen must be fetched before kill-server, as no pane can be read afterwards.
        if (::testing::Test::HasFailure()) {
            if (const auto shot = snapshot()) {
                std::cerr << "The tmux pane at the end of the test:\n" << shot->screen.dump();
            }
        }
        tmux({{"kill-server"}});
        // What outlives the server's hang-up (script(1) stays, and keeps the program under
        // it on a terminal of its own) is ended here, not left behind: every process whose
        // command line names this session's directory.
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
            const auto pid = toInt(entry.path().filename().string());
            // Entries such as "meminfo" are not numbers and drop out here, as does the test's own
            // process. The test of root_ matters because an empty search string is found in every
            // command line, which would match every process.
            if (!pid || *pid <= 0 || *pid == ::getpid() || root_.empty()) {
                continue;
            }
            // Read with plain calls: a process may end while it is read, and the stream
            // library throws on that.
            std::string command;
            const int fd = ::open((entry.path() / "cmdline").c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                std::array<char, 4096> block{};
                for (ssize_t n; (n = ::read(fd, block.data(), block.size())) > 0;) {
                    // The arguments in cmdline are separated by NUL bytes; appending with an
                    // explicit length keeps them and whatever follows.
                    command.append(block.data(), static_cast<std::size_t>(n));
                }
                ::close(fd);
            }
            if (command.find(root_.string()) != std::string::npos) {
                ::kill(*pid, SIGKILL);
            }
        }
    }
    if (!root_.empty()) {
        std::error_code error;
        // The overload with an error code, since an exception must not leave a destructor.
        std::filesystem::remove_all(root_, error);
    }
}

// Joins the commands with ";" into a single client run, so {a} and {b} are passed as "a ; b" and
// their output arrives in that order.
ProcessResult TmuxSession::tmux(std::initializer_list<std::vector<std::string>> commands) const {
    std::vector<std::string> args = {"-u", "-S", (root_ / "tmux.sock").string(), "-f",
                                     (root_ / "tmux.conf").string()};
    for (const auto& command : commands) {
        // Five arguments are there from the start, so a larger size means that a command already
        // precedes this one.
        if (args.size() > 5) {
            args.emplace_back(";");
        }
        // Only the commands' own arguments are protected; the ";" added above must stay bare to
        // separate commands.
        std::transform(command.begin(), command.end(), std::back_inserter(args), protectSemicolon);
    }
    // Built at the first call and shared by all sessions: later changes to the test's environment
    // do not reach the tmux clients.
    static const std::vector<std::string> environment = clientEnvironment();
    return runProcess(TOVIK_TMUX, args, environment);
}

::testing::AssertionResult TmuxSession::start(const Launch& launch) {
    if (root_.empty()) {
        return ::testing::AssertionFailure() << "no temporary directory for the tmux server";
    }
    // pane_ is set before the final checks, so a start that fails in those checks cannot be
    // repeated on the same object either.
    if (!pane_.empty()) {
        return ::testing::AssertionFailure() << "the session has been started already";
    }
    const std::vector<std::string> command =
        launch.command.empty() ? std::vector<std::string>{tovikBinary()} : launch.command;
    // env(1) takes operands containing '=' as assignments until it meets one without.
    if (command[0].find('=') != std::string::npos) {
        return ::testing::AssertionFailure()
               << "env would read '" << command[0] << "' as a variable, not a program";
    }
    // With env -i these are all the variables the program gets, apart from those added below, so
    // the developer's own settings do not change a test's result.
    std::map<std::string, std::string> env = {{"TERM", "tmux-256color"},
                                              {"LANG", "C.UTF-8"},
                                              {"HOME", scratch_.string()},
                                              {"PATH", "/usr/local/bin:/usr/bin:/bin"}};
    for (const std::string_view name : PassedOn) {
        if (const char* value = std::getenv(std::string(name).c_str())) {
            env[std::string(name)] = value;
        }
    }
    // Applied last, so that a test can replace any default, for example TERM.
    for (const auto& [name, value] : launch.env) {
        env[name] = value;
    }
    // env(1) rather than tmux's own -c and -e: tmux would expand '#' in the directory and
    // add variables of its own.
    const std::filesystem::path& dir = launch.workDir.empty() ? scratch_ : launch.workDir;
    // With -P and -F tmux prints the new pane's id, which is the only output start() uses.
    std::vector<std::string> newSession = {"new-session",
                                           "-d",
                                           "-P",
                                           "-F",
                                           "#{pane_id}",
                                           "-s",
                                           std::string(SessionName),
                                           "-x",
                                           std::to_string(launch.cols),
                                           "-y",
                                           std::to_string(launch.rows),
                                           "--",
                                           "/usr/bin/env",
                                           "-i",
                                           "--chdir=" + dir.string()};
    // The assignments have to come before the program's name, because env passes everything after
    // that name to the program.
    for (const auto& [name, value] : env) {
        newSession.push_back(name + "=" + value);
    }
    newSession.insert(newSession.end(), command.begin(), command.end());
    // tmux closes a pane's terminal as soon as it has reaped the program and drops what it
    // has not read from it yet (the last screen of a program that ends at once), unless the
    // pane is piped somewhere: then it reads the terminal to the end first. One client's
    // commands run together, so the pipe is there before tmux can see the program end.
    const ProcessResult started =
        tmux({newSession,
              // Manual size: a client attached for debugging must not change it.
              {"set-option", "-w", "-t", std::string(SessionName), "window-size", "manual"},
              {"pipe-pane", "-O", "-t", std::string(SessionName), "exec cat >/dev/null"}});
    if (started.status != 0) {
        return ::testing::AssertionFailure() << "tmux new-session failed: " << started.err;
    }
    // Keeps the first line without its newline: "%0\n" gives "%0". From here on the session counts
    // as started.
    pane_ = started.out.substr(0, started.out.find('\n'));
    const auto shot = snapshot();
    if (!shot) {
        return ::testing::AssertionFailure() << "cannot read the new tmux pane " << pane_;
    }
    pid_ = shot->pane.pid;
    // With the status line off, the pane has all the window's rows; a status line would leave 23
    // of 24.
    if (shot->pane.width != launch.cols || shot->pane.height != launch.rows) {
        return ::testing::AssertionFailure()
               << "the pane is " << shot->pane.width << "x" << shot->pane.height << ", not "
               << launch.cols << "x" << launch.rows;
    }
    return ::testing::AssertionSuccess();
}

std::optional<TmuxSession::Snapshot> TmuxSession::snapshot() const {
    if (pane_.empty()) {
        return std::nullopt;
    }
    // The output is the captured screen followed by one line of state. -e keeps colours and
    // attributes as escape sequences, and -N keeps trailing spaces.
    const ProcessResult result = tmux({
        {"capture-pane", "-p", "-e", "-N", "-t", pane_},
        {"display-message", "-p", "-t", pane_,
         "#{pane_width}|#{pane_height}|#{cursor_x}|#{cursor_y}|#{cursor_flag}|#{pane_pid}|"
         "#{pane_dead}|#{pane_dead_status}|#{pane_dead_signal}|#{pane_tty}"},
    });
    if (result.status != 0 || result.out.size() < 2 || result.out.back() != '\n') {
        return std::nullopt;
    }
    // Without the final newline, the last one left is the one just before the state line.
    const std::string_view out(result.out.data(), result.out.size() - 1);
    const auto lineStart = out.rfind('\n') + 1; // npos + 1 is 0: no capture at all
    const std::vector<std::string_view> fields = split(out.substr(lineStart), '|');
    // A line such as "80|24|0|0|1|4711|0|||/dev/pts/3" has ten fields even though the exit status
    // and signal are empty.
    if (fields.size() != 10) {
        return std::nullopt;
    }
    std::array<std::optional<int>, 9> numbers;
    std::transform(fields.begin(), fields.begin() + 9, numbers.begin(), toInt);
    const auto [width, height, x, y, visible, pid, dead, status, signal] = numbers;
    // Only these are required; the remaining numbers may be empty and are given defaults or left
    // unset.
    if (!width || !height || !x || !y || !pid) {
        return std::nullopt;
    }
    Snapshot shot;
    shot.pane.width = *width;
    shot.pane.height = *height;
    shot.pane.pid = *pid;
    shot.pane.dead = dead.value_or(0) != 0;
    shot.pane.tty = std::string(fields[9]);
    if (shot.pane.dead && signal) {
        // The shell's convention for a program ended by a signal: signal 9 is reported as 137.
        shot.pane.exitStatus = 128 + *signal;
    } else if (shot.pane.dead && status) {
        shot.pane.exitStatus = status;
    }
    // tmux counts from 0 and reports x first; Cursor is filled from 1 with the row first. With
    // cursor_x 0 and cursor_y 23 it becomes row 24, column 1.
    const Cursor cursor{*y + 1, *x + 1, visible.value_or(1) != 0};
    shot.screen = Screen::fromCapture(out.substr(0, lineStart), *height, *width, cursor);
    return shot;
}

Screen TmuxSession::screen() const {
    auto shot = snapshot();
    if (!shot) {
        // The failure is recorded without ending the test, so the caller goes on with a default
        // Screen.
        ADD_FAILURE() << (pane_.empty() ? "the session has not been started"
                                        : "cannot read the tmux pane");
        return Screen();
    }
    return std::move(shot->screen);
}

void TmuxSession::sendKeys(const std::vector<std::string_view>& keys) {
    // The "--" keeps a key such as "-" from being read as an option.
    std::vector<std::string> command = {"send-keys", "-t", pane_, "--"};
    for (const std::string_view key : keys) {
        // tmux types a name it does not know as text, so "Entr" would send four letters. Returning
        // here means that not even the valid keys before it are sent.
        if (!knownKey(key)) {
            ADD_FAILURE() << "unknown key name '" << key << "'; use typeText() for text";
            return;
        }
        command.emplace_back(key);
    }
    if (const ProcessResult sent = tmux({command}); sent.status != 0) {
        ADD_FAILURE() << "tmux send-keys failed: " << sent.err;
    }
}

void TmuxSession::sendBytes(std::string_view bytes) {
    std::vector<std::string> command = {"send-keys", "-t", pane_, "-H", "--"};
    for (const char c : bytes) {
        constexpr char hex[] = "0123456789abcdef";
        // The unsigned value keeps the index into hex from being negative for bytes above 7f. Byte
        // 1b gives 1 and 11, thus "1b".
        const auto b = static_cast<unsigned char>(c);
        command.push_back(std::string{hex[b >> 4], hex[b & 15]});
    }
    if (const ProcessResult sent = tmux({command}); sent.status != 0) {
        ADD_FAILURE() << "tmux send-keys failed: " << sent.err;
    }
}

void TmuxSession::typeText(std::string_view text) {
    if (text.empty()) {
        return;
    }
    // With -l the text is taken literally: "Enter" types five letters and does not press the key.
    if (const ProcessResult sent =
            tmux({{"send-keys", "-t", pane_, "-l", "--", std::string(text)}});
        sent.status != 0) {
        ADD_FAILURE() << "tmux send-keys failed: " << sent.err;
    }
}

::testing::AssertionResult TmuxSession::waitFor(std::string_view what, const ScreenCheck& ready,
                                                milliseconds timeout) const {
    if (pane_.empty()) {
        return ::testing::AssertionFailure() << "the session has not been started";
    }
    const auto deadline = Clock::now() + timeout;
    std::optional<Screen> last;
    for (;;) {
        // A pane that tmux cannot report for a moment (under load) is asked again.
        if (auto shot = snapshot()) {
            // Tested before the dead flag, so a program that shows the awaited screen and then
            // ends still counts as success.
            if (ready(shot->screen)) {
                return ::testing::AssertionSuccess();
            }
            // The screen of an ended program will not change any more, so there is no use in
            // waiting for the deadline.
            if (shot->pane.dead) {
                const Snapshot end = withExitStatus(std::move(*shot), deadline);
                return ::testing::AssertionFailure()
                       << describeExit(end.pane.exitStatus) << " while waiting for " << what
                       << "; the screen:\n"
                       << end.screen.dump();
            }
            last = std::move(shot->screen);
        }
        // Checked after the snapshot, so the screen is looked at once even with a timeout of zero.
        if (Clock::now() >= deadline) {
            if (!last) {
                return ::testing::AssertionFailure()
                       << "cannot read the tmux pane while waiting for " << what;
            }
            return ::testing::AssertionFailure()
                   << "waited " << timeout.count() << " ms for " << what << "; the screen:\n"
                   << last->dump();
        }
        std::this_thread::sleep_for(PollInterval);
    }
}

::testing::AssertionResult TmuxSession::waitForText(std::string_view text,
                                                    milliseconds timeout) const {
    return waitFor(
        "\"" + std::string(text) + "\"",
        [text](const Screen& screen) { return screen.contains(text); }, timeout);
}

::testing::AssertionResult TmuxSession::waitForTextAt(int row, int col, std::string_view text,
                                                      milliseconds timeout) const {
    // Counted in characters, so that "é" asks the screen for 1 and not for 2.
    const int length = characterCount(text);
    return waitFor(
        "\"" + std::string(text) + "\" at row " + std::to_string(row) + " col " +
            std::to_string(col),
        [=](const Screen& screen) { return screen.text(row, col, length) == text; }, timeout);
}

::testing::AssertionResult TmuxSession::waitForIdle(milliseconds quiet,
                                                    milliseconds timeout) const {
    if (pane_.empty()) {
        return ::testing::AssertionFailure() << "the session has not been started";
    }
    const auto deadline = Clock::now() + timeout;
    // Empty at first and thus unequal to any screen, so the first look always counts as busy and
    // the quiet time starts there.
    std::optional<Screen> previous;
    auto stableSince = Clock::now();
    for (;;) {
        const auto shot = snapshot();
        if (!shot) {
            if (Clock::now() >= deadline) {
                return ::testing::AssertionFailure() << "cannot read the tmux pane while waiting";
            }
            std::this_thread::sleep_for(PollInterval);
            continue;
        }
        if (shot->pane.dead) {
            const Snapshot end = withExitStatus(*shot, deadline);
            return ::testing::AssertionFailure()
                   << describeExit(end.pane.exitStatus)
                   << " while waiting for it to be idle; the screen:\n"
                   << end.screen.dump();
        }
        const auto stat = readProcStat(shot->pane.pid);
        // Idle needs all four at once: no unread input on the terminal, a readable process state,
        // that state being 'S' (sleeping), and an unchanged screen. An unknown amount of input
        // counts as 1, so doubt means busy.
        const bool busy = unreadInput(shot->pane.tty).value_or(1) > 0 || !stat ||
                          stat->state != 'S' || previous != shot->screen;
        const auto now = Clock::now();
        if (busy) {
            // Any sign of activity restarts the quiet time. With quiet at 100 ms and the last
            // activity at 0, looks at 25, 50 and 75 ms are too early, and the first one at 100 ms
            // or later succeeds.
            stableSince = now;
            previous = shot->screen;
        } else if (now - stableSince >= quiet) {
            return ::testing::AssertionSuccess();
        }
        if (now >= deadline) {
            return ::testing::AssertionFailure() << "the program did not settle within "
                                                 << timeout.count() << " ms; the screen:\n"
                                                 << shot->screen.dump();
        }
        std::this_thread::sleep_for(PollInterval);
    }
}

std::optional<int> TmuxSession::waitForExit(milliseconds timeout) const {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (auto shot = snapshot(); shot && shot->pane.dead) {
            // The same deadline covers the wait for the status, so an empty result means either
            // that the program did not end in time or that its status did not arrive.
            return withExitStatus(std::move(*shot), deadline).pane.exitStatus;
        }
        if (Clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(PollInterval);
    }
}

// The pane reads as dead once tmux has closed its terminal, so its screen is the last one,
// but the exit status comes only once tmux has reaped the program, which may be later.
TmuxSession::Snapshot TmuxSession::withExitStatus(Snapshot dead, Clock::time_point deadline) const {
    // May return without a status at the deadline. A failed snapshot leaves the earlier one in
    // place, so the last screen is not lost.
    while (!dead.pane.exitStatus && Clock::now() < deadline) {
        nudgeServer();
        std::this_thread::sleep_for(PollInterval);
        if (auto shot = snapshot(); shot && shot->pane.dead) {
            dead = std::move(*shot);
        }
    }
    return dead;
}

// tmux (with libutempter) can miss the SIGCHLD of a pane that ends right after it started
// or right after its output: the pane reads as dead with no status and the program stays
// a zombie. Another SIGCHLD makes the server reap it.
void TmuxSession::nudgeServer() const {
    const ProcessResult result = tmux({{"display-message", "-p", "#{pid}"}});
    // The pid must be positive, because kill() with 0 or a negative number signals whole groups of
    // processes.
    if (const auto pid = toInt(std::string_view(result.out).substr(0, result.out.find('\n')));
        result.status == 0 && pid && *pid > 0) {
        ::kill(*pid, SIGCHLD);
    }
}

bool TmuxSession::running() const {
    const auto shot = snapshot();
    // Also false when the session has not been started or the pane cannot be read.
    return shot && !shot->pane.dead;
}

::testing::AssertionResult TmuxSession::hangUp() {
    // Removes the pane in spite of remain-on-exit and closes its terminal, which the program
    // notices as a hang-up. snapshot() cannot read the pane after that.
    const ProcessResult killed = tmux({{"kill-pane", "-t", pane_}});
    if (killed.status != 0) {
        return ::testing::AssertionFailure() << "tmux kill-pane failed: " << killed.err;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult TmuxSession::resize(int cols, int rows) {
    const ProcessResult resized = tmux(
        {{"resize-window", "-t", pane_, "-x", std::to_string(cols), "-y", std::to_string(rows)}});
    if (resized.status != 0) {
        return ::testing::AssertionFailure() << "tmux resize-window failed: " << resized.err;
    }
    const auto deadline = Clock::now() + DefaultTimeout;
    for (;;) {
        const auto shot = snapshot();
        // Confirms the size tmux reports, not that the program has redrawn; a test has to wait for
        // the new screen separately.
        if (shot && shot->pane.width == cols && shot->pane.height == rows) {
            return ::testing::AssertionSuccess();
        }
        if (Clock::now() >= deadline) {
            return ::testing::AssertionFailure()
                   << "the pane did not become " << cols << "x" << rows;
        }
        std::this_thread::sleep_for(PollInterval);
    }
}

} // namespace tovik::e2e
