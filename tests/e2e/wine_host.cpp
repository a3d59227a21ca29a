/*
 * Runs a Windows program under wine for end-to-end tests, finds its process and waits for files to
 * appear. A WinePrefix makes a temporary directory and boots wine in it, records a failed boot in
 * failure_, and kills and deletes everything at the end. Its launch methods start nothing: they
 * fill in a command, directory and environment. WindowsProcess searches /proc below the session's
 * pane for the program. A NameWatch has to exist before the action that creates the file, because
 * it sees only later events.
 */
#include "e2e/wine_host.h"

#include "e2e/subprocess.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

#ifndef TOVIK_WINDOWS_EXE
#error "TOVIK_WINDOWS_EXE must name the Windows build's program"
#endif

namespace tovik::e2e {
namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* Wine = TOVIK_WINE;
constexpr const char* WineServer = TOVIK_WINESERVER;
constexpr const char* WineBoot = TOVIK_WINEBOOT;

// Booting a prefix starts wine's services for the first time: well under a minute on an
// idle machine, several on a loaded one.
constexpr auto BootTimeout = 300s;
constexpr auto KillTimeout = 30s;

// No desktop and no dialogs: Mono and Gecko are never offered, nothing waits for X.
const std::map<std::string, std::string>& wineVariables() {
    static const std::map<std::string, std::string> variables = {
        {"WINEDEBUG", "-all"}, {"WINEDLLOVERRIDES", "mscoree,mshtml="}};
    return variables;
}

// Reads the fourth field of /proc/PID/stat. The second field is the command name in parentheses
// and may itself hold blanks or ')', so parsing starts after the last ')': "42 (a) b) S 7" gives
// state S and parent 7. Gives nullopt when the process has already ended.
std::optional<int> parentOf(int pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(file, line) || line.rfind(')') == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    std::string state;
    int parent = 0;
    if (!(rest >> state >> parent)) {
        return std::nullopt;
    }
    return parent;
}

// Empty when the process is gone. Linux keeps at most 15 characters here, so a longer program name
// never compares equal to its full spelling.
std::string commandName(int pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(file, name);
    return name;
}

// Walks up the parents, counting pid as its own descendant. The walk ends at pid 1, so an ancestor
// of 0 or 1 never matches. The step limit bounds it, because each parent is read separately while
// processes come and go.
bool descendsFrom(int pid, int ancestor) {
    for (int at = pid, steps = 0; at > 1 && steps < 64; ++steps) {
        if (at == ancestor) {
            return true;
        }
        const auto parent = parentOf(at);
        if (!parent) {
            return false;
        }
        at = *parent;
    }
    return false;
}

} // namespace

const fs::path& windowsProgram() {
    static const fs::path path = TOVIK_WINDOWS_EXE;
    return path;
}

// Gives the first reason found, the program before the tools. The error_code form makes an
// unreadable path count as a missing program instead of throwing.
std::optional<std::string> wineMissing() {
    std::error_code ec;
    if (!fs::is_regular_file(windowsProgram(), ec)) {
        return "no Windows build at " + windowsProgram().string() +
               ": build it with `cmake --preset windows && cmake --build --preset windows`, or "
               "give its tovik.exe as TOVIK_WINDOWS_EXE";
    }
    for (const char* tool : {Wine, WineServer, WineBoot}) {
        if (::access(tool, X_OK) != 0) {
            return std::string("wine is not installed (") + tool +
                   " was not found when this build was configured)";
        }
    }
    return std::nullopt;
}

// "/tmp/a" becomes "Z:\tmp\a". The path must be absolute, since a drive letter without a following
// backslash is relative to that drive's current directory.
std::string WindowsPath(const fs::path& path) {
    std::string out = "Z:" + path.string();
    for (char& c : out) {
        c = c == '/' ? '\\' : c;
    }
    return out;
}

WinePrefix::WinePrefix() {
    std::error_code ec;
    // A mutable string, because mkdtemp overwrites the X's in place with the name it chose.
    std::string pattern = (fs::temp_directory_path(ec) / "tovik-wine-XXXXXX").string();
    if (ec || ::mkdtemp(pattern.data()) == nullptr) {
        failure_ = "cannot make a directory for the wine prefix";
        return;
    }
    // Set only once the directory exists: an empty root_ tells the destructor that there is
    // nothing to kill or delete.
    root_ = pattern;
    const ProcessResult booted = runProcess(WineBoot, {"-i"}, environment(), BootTimeout);
    if (booted.status != 0 || !fs::exists(root_ / "prefix" / "system.reg", ec)) {
        failure_ = "wineboot failed (status " + std::to_string(booted.status) + "): " + booted.err;
    }
    // Runs after a failed boot too, so that nothing started by wineboot stays behind on the
    // prefix.
    killAll();
}

WinePrefix::~WinePrefix() {
    if (root_.empty()) {
        return;
    }
    // Must come before the removal: a live wine process could still write into the tree while it
    // is being deleted.
    killAll();
    std::error_code ec;
    fs::remove_all(root_, ec);
}

std::vector<std::string> WinePrefix::environment() const {
    // HOME is the temporary root, so what wine stores under the home directory goes away with the
    // prefix.
    std::vector<std::string> env = {"WINEPREFIX=" + (root_ / "prefix").string(),
                                    "HOME=" + root_.string(), "PATH=/usr/local/bin:/usr/bin:/bin",
                                    "LANG=C.UTF-8"};
    for (const auto& [name, value] : wineVariables()) {
        env.push_back(name + "=" + value);
    }
    return env;
}

void WinePrefix::killAll() const {
    // With no server left, -k answers at once; -w waits for one that is still going down.
    runProcess(WineServer, {"-k"}, environment(), KillTimeout);
    runProcess(WineServer, {"-w"}, environment(), KillTimeout);
}

Launch WinePrefix::launch(const fs::path& program, const fs::path& workDir,
                          const std::map<std::string, std::string>& env,
                          const std::vector<std::string>& args) const {
    // Unlike environment(), this sets no HOME, PATH or LANG.
    Launch out{.command = {Wine, program.string()}, .workDir = workDir, .env = wineVariables()};
    out.command.insert(out.command.end(), args.begin(), args.end());
    out.env["WINEPREFIX"] = (root_ / "prefix").string();
    // Applied last, so the caller's values win over the defaults, WINEPREFIX included.
    for (const auto& [name, value] : env) {
        out.env[name] = value;
    }
    return out;
}

Launch WinePrefix::launchNotingTerminal(const fs::path& program, const fs::path& workDir,
                                        const std::map<std::string, std::string>& env,
                                        const fs::path& before, const fs::path& after) const {
    Launch out = launch(program, workDir, env);
    const std::vector<std::string> wine = out.command;
    // The word "sh" after the script becomes $0, then come $1 and $2; after shift 2, "$@" is
    // exactly the wine command, so paths with blanks need no quoting. sed turns "/dev/pts/3" into
    // "pts/3", the form pgrep -t takes. The program's status is saved before the wait and returned
    // at the end.
    out.command = {"/bin/sh",
                   "-c",
                   "before=$1 after=$2; shift 2; stty -g >\"$before\"; \"$@\"; status=$?; "
                   // wine's console goes on writing, and gives the terminal back, after the
                   // program ended: until it is gone too (at most 20 s).
                   "tty=$(tty | sed s,^/dev/,,); n=0; while [ $n -lt 200 ] && "
                   "pgrep -x -t \"$tty\" conhost.exe >/dev/null; do sleep 0.1; n=$((n+1)); "
                   "done; stty -g >\"$after\"; exit $status",
                   "sh",
                   before.string(),
                   after.string()};
    out.command.insert(out.command.end(), wine.begin(), wine.end());
    return out;
}

int WindowsProcess(const TmuxSession& session, const std::string& name,
                   std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator("/proc", ec)) {
            int pid = 0;
            const std::string file = entry.path().filename().string();
            const auto [end, error] = std::from_chars(file.data(), file.data() + file.size(), pid);
            // The entry must be a number to its last character, which skips names like "self". The
            // ancestor check keeps out a program of the same name running elsewhere on the
            // machine.
            if (error == std::errc{} && end == file.data() + file.size() &&
                commandName(pid) == name && descendsFrom(pid, session.pid())) {
                return pid;
            }
        }
        // Tested after a scan, so even a timeout of 0 looks once.
        if (Clock::now() >= deadline) {
            return 0;
        }
        std::this_thread::sleep_for(20ms);
    }
}

NameWatch::NameWatch(const fs::path& dir) {
    fd_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    // IN_CREATE covers new files and hard links, IN_MOVED_TO renames. A newly created file may
    // still be empty when its event arrives. If the watch fails, fd_ goes back to -1 and waitFor
    // returns false at once.
    if (fd_ >= 0 && ::inotify_add_watch(fd_, dir.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

NameWatch::~NameWatch() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

// Events are used up as they are read, including those behind a match in the same read, so use a
// separate watch for each name.
bool NameWatch::waitFor(const std::string& name, std::chrono::milliseconds timeout) const {
    if (fd_ < 0) {
        return false;
    }
    const auto deadline = Clock::now() + timeout;
    // Aligned because the bytes are read in place as inotify_event.
    alignas(inotify_event) std::array<char, 4096> buffer{};
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // Also keeps a negative timeout from poll, which would wait without end.
        if (left.count() <= 0) {
            return false;
        }
        pollfd ready{fd_, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            // Covers both a timeout and a signal; the loop then works out the time left again.
            continue;
        }
        const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            if (event->len > 0 && name == event->name) {
                return true;
            }
            // len counts the name's zero padding: "a.txt" takes 16 bytes after the 16-byte header,
            // so the next event is 32 bytes on.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

} // namespace tovik::e2e
