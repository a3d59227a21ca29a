// Whole-process figures of the real program on a pseudo-terminal: start-up to the first
// frame of the main menu, bytes sent to the terminal per typed key, processor time while
// waiting at the menu, and peak resident memory.
//
// Usage: tovik_bench_process [--program PATH] [--demo DIR] [--runs N] [--idle SECONDS]
//                            [--terms TERM,TERM...]
// The bytes per key are measured on each terminal entry of --terms (by default the one of
// TOVIK_BENCH_TERM, or xterm-256color); the other figures on the first.
// With TOVIK_BENCH_DUMP set, what each typed key made the program send goes to stderr.
#include "bench/generated_list.h"
#include "state/config_record.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tovik::bench {
namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Shown only once the menu box is drawn: the last item of its last row.
constexpr std::string_view MenuText = "uit TOVIK";
// The terminal type: xterm-256color unless TOVIK_BENCH_TERM names another.
std::string DefaultTerm() {
    const char* term = std::getenv("TOVIK_BENCH_TERM");
    return term != nullptr && *term != '\0' ? term : "xterm-256color";
}
constexpr int FieldWidth = 77; // columns of a line field's window

struct Options {
    fs::path program = TOVIK_BINARY;
    fs::path demo = TOVIK_DEMO_DIR;
    int runs = 10;
    int idleSeconds = 5;
    std::vector<std::string> terms{DefaultTerm()};
};

// The demo installation with a configured copy of the program beside it, as a finished
// Setup leaves it, and `list` as ACTIONS.LST.
class Installation {
public:
    // `others` files beside ACTIONS.LST, as in a board's MISC directory.
    Installation(const Options& options, const std::string& list, int others = 0) {
        fs::copy(options.demo / "RENEGADE", scratch_.root() / "RENEGADE",
                 fs::copy_options::recursive);
        fs::copy_file(options.program, program());
        ConfigRecord record = ConfigRecord::New();
        record.RenegadeVersion = 2; // ACTIONS.LST in the misc directory
        std::ofstream(program(), std::ios::binary | std::ios::app) << record.ToBytes();
        scratch_.write("RENEGADE/MISC/ACTIONS.LST", list);
        for (int n = 0; n < others; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "RENEGADE/MISC/D%07d.ANS", n);
            scratch_.write(name, "display file\r\n");
        }
    }

    fs::path list() const { return scratch_.root() / "RENEGADE/MISC/ACTIONS.LST"; }

    fs::path dir() const { return scratch_.root(); }
    fs::path program() const { return scratch_.root() / "tovik"; }

private:
    Scratch scratch_;
};

// The program on the master side of a pseudo-terminal of 80x25; all it writes is kept.
class Pty {
public:
    // What runs on the pseudo-terminal in place of the program: a floor.
    using Child = std::function<void()>;

    Pty(const Installation& install, const std::string& termType, const Child& child = {}) {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        const std::string drives = "TOVIK_DRIVES=C=" + install.dir().string();
        const std::string home = "HOME=" + install.dir().string();
        const std::string term = "TERM=" + termType;
        const std::string program = install.program().string();
        const std::string dir = install.dir().string();
        started_ = Clock::now();
        pid_ = ::forkpty(&fd_, nullptr, nullptr, &size);
        if (pid_ < 0) {
            throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
        }
        if (pid_ == 0) {
            if (::chdir(dir.c_str()) != 0) {
                ::_exit(127);
            }
            if (child) {
                child();
                ::_exit(0);
            }
            const char* argv[] = {program.c_str(), nullptr};
            const char* envp[] = {term.c_str(),   "LANG=C.UTF-8",       home.c_str(),
                                  drives.c_str(), "PATH=/usr/bin:/bin", nullptr};
            ::execve(program.c_str(), const_cast<char* const*>(argv),
                     const_cast<char* const*>(envp));
            ::_exit(127);
        }
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    ~Pty() {
        if (!reaped_) {
            ::kill(pid_, SIGTERM);
            waitExit(milliseconds(2000));
        }
        if (!reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(fd_);
    }

    pid_t pid() const { return pid_; }
    const std::string& output() const { return out_; }
    Clock::time_point started() const { return started_; }

    // Reads what arrives within `timeout`; false when nothing came.
    bool pump(milliseconds timeout) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) {
            return false;
        }
        char buffer[65536];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) {
            ended_ = true; // EIO once the program has closed its side
            return false;
        }
        out_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    // When `text` first showed in the output after `from`; none within `timeout`.
    std::optional<Clock::time_point> waitFor(std::string_view text, std::size_t from,
                                             milliseconds timeout) {
        const auto deadline = Clock::now() + timeout;
        while (out_.find(text, from) == std::string::npos) {
            if (ended_ || Clock::now() > deadline) {
                return std::nullopt;
            }
            pump(milliseconds(50));
        }
        return Clock::now();
    }

    // Until nothing has arrived for `quiet`.
    void settle(milliseconds quiet) {
        while (pump(quiet)) {
        }
    }

    void send(std::string_view keys) {
        if (::write(fd_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
            throw std::runtime_error("cannot type at the program");
        }
    }

    std::optional<int> waitExit(milliseconds timeout) {
        const auto deadline = Clock::now() + timeout;
        while (Clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                reaped_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            pump(milliseconds(10));
        }
        return std::nullopt;
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    bool ended_ = false;
    bool reaped_ = false;
    std::string out_;
    Clock::time_point started_;
};

// user + system time in clock ticks, fields 14 and 15 of /proc/<pid>/stat.
long cpuTicks(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(file, line);
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::vector<std::string> fields;
    for (std::string field; rest >> field;) {
        fields.push_back(field);
    }
    if (fields.size() < 13) {
        throw std::runtime_error("cannot read /proc/" + std::to_string(pid) + "/stat");
    }
    return std::stol(fields[11]) + std::stol(fields[12]);
}

// A "Vm...:" line of /proc/<pid>/status, in kB.
long statusKb(pid_t pid, std::string_view key) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(file, line);) {
        if (line.starts_with(key)) {
            return std::stol(line.substr(key.size()));
        }
    }
    throw std::runtime_error("no " + std::string(key) + " in /proc/" + std::to_string(pid) +
                             "/status");
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 != 0 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double millisSince(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// When the menu's first frame arrived.
Clock::time_point reachMenu(Pty& pty) {
    const auto shown = pty.waitFor(MenuText, 0, milliseconds(10000));
    if (!shown) {
        throw std::runtime_error("the main menu did not appear; the program wrote:\n" +
                                 pty.output());
    }
    return *shown;
}

void quit(Pty& pty) {
    pty.send("q");
    if (pty.waitExit(milliseconds(5000)) != 0) {
        throw std::runtime_error("the program did not quit with status 0");
    }
}

// Fork to the first frame of the main menu, best and median of `runs` starts.
struct StartUp {
    double best = 0;
    double median = 0;
};

// One start: fork to the menu's first frame, in ms.
double startOnce(const Installation& install, const std::string& term) {
    Pty pty(install, term);
    const auto shown = reachMenu(pty);
    pty.settle(milliseconds(50));
    quit(pty);
    return millisSince(pty.started(), shown);
}

StartUp summary(const std::vector<double>& times) {
    return {*std::min_element(times.begin(), times.end()), median(times)};
}

// Start-ups of the two installations taken in turn, so that a busy spell of the machine
// falls on both alike; the first start of each warms the page cache and is not counted.
std::pair<StartUp, StartUp> measureStartUps(const Installation& first, const Installation& second,
                                            int runs, const std::string& term) {
    std::vector<double> a;
    std::vector<double> b;
    startOnce(first, term);
    startOnce(second, term);
    for (int i = 0; i < runs; ++i) {
        a.push_back(startOnce(first, term));
        b.push_back(startOnce(second, term));
    }
    return {summary(a), summary(b)};
}

// Start-up's floor: a program that starts and writes the same first screen to the same
// terminal, and nothing else. `screen` is what the program sent up to its first frame.
double floorStartOnce(const Installation& install, const fs::path& screen,
                      const std::string& term) {
    const std::string path = screen.string();
    Pty pty(install, term, [&] {
        const char* argv[] = {"/bin/cat", path.c_str(), nullptr};
        ::execv(argv[0], const_cast<char* const*>(argv));
    });
    const auto shown = reachMenu(pty);
    pty.waitExit(milliseconds(2000));
    return millisSince(pty.started(), shown);
}

// What the program sends up to the first frame of its menu, as a file.
fs::path captureFirstScreen(const Installation& install, const std::string& term) {
    Pty pty(install, term);
    reachMenu(pty);
    pty.settle(milliseconds(100));
    const fs::path screen = install.dir() / "first-screen";
    std::ofstream(screen, std::ios::binary) << pty.output();
    quit(pty);
    return screen;
}

// The prompt for an action's name, which CREATE comes back to after each new action.
constexpr std::string_view NamePrompt = "action name";

// One new action per round: from the y that saves it to the name prompt after it, in ms.
// The new actions are numbered from `first`, so that a later session's names are new too.
std::vector<double> measureCreates(const Installation& install, int runs, const std::string& term,
                                   int first) {
    Pty pty(install, term);
    reachMenu(pty);
    pty.settle(milliseconds(100));
    pty.send("c");
    std::vector<double> times;
    for (int i = 0; i <= runs; ++i) { // the first round warms up and is not counted
        if (!pty.waitFor(NamePrompt, 0, milliseconds(5000))) {
            throw std::runtime_error("CREATE did not ask for a name");
        }
        pty.settle(milliseconds(30));
        std::size_t from = pty.output().size();
        char name[32];
        std::snprintf(name, sizeof name, "BENCHNEW%04d\r", (first + i) % 10000);
        pty.send(name);
        if (!pty.waitFor("Sender sees", from, milliseconds(5000))) {
            throw std::runtime_error("the form did not open:\n" + pty.output().substr(from));
        }
        pty.settle(milliseconds(30));
        from = pty.output().size();
        pty.send("one\rtwo\rthree\rfour\r");
        if (!pty.waitFor("want?", from, milliseconds(5000))) {
            throw std::runtime_error("CREATE did not ask to save:\n" + pty.output().substr(from));
        }
        pty.settle(milliseconds(30));
        from = pty.output().size();
        const auto sent = Clock::now();
        pty.send("y");
        const auto answered = pty.waitFor(NamePrompt, from, milliseconds(5000));
        if (!answered) {
            throw std::runtime_error("CREATE did not come back:\n" + pty.output().substr(from));
        }
        if (i > 0) {
            times.push_back(millisSince(sent, *answered));
        }
    }
    pty.settle(milliseconds(30));
    pty.send("\x1b");
    pty.waitFor(MenuText, pty.output().size(), milliseconds(2000));
    pty.settle(milliseconds(30));
    quit(pty);
    return times;
}

// Create's floor: on each y, one record appended to the list and flushed, then an answer
// through the same terminal.
std::vector<double> measureAppendFloor(const Installation& install, int runs,
                                       const std::string& term) {
    const std::string list = install.list().string();
    Pty pty(install, term, [&] {
        termios raw{};
        ::tcgetattr(STDIN_FILENO, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
        const std::string record = "BENCHNEW\r\none\r\ntwo\r\nthree\r\nfour\r\n";
        const std::string answer = "\r\nEnter the action name: ";
        char key = 0;
        while (::read(STDIN_FILENO, &key, 1) == 1 && key != 'q') {
            const int fd = ::open(list.c_str(), O_WRONLY | O_APPEND);
            if (fd < 0 || ::write(fd, record.data(), record.size()) < 0 || ::fsync(fd) != 0 ||
                ::close(fd) != 0 || ::write(STDOUT_FILENO, answer.data(), answer.size()) < 0) {
                ::_exit(1);
            }
        }
    });
    std::vector<double> times;
    for (int i = 0; i <= runs; ++i) {
        const std::size_t from = pty.output().size();
        const auto sent = Clock::now();
        pty.send("y");
        const auto answered = pty.waitFor(NamePrompt, from, milliseconds(5000));
        if (!answered) {
            throw std::runtime_error("the append floor did not answer");
        }
        if (i > 0) {
            times.push_back(millisSince(sent, *answered));
        }
        // As long as Create rests before its y: a process woken after a longer sleep wakes
        // slower, and that is no part of the work.
        pty.settle(milliseconds(30));
    }
    pty.send("q");
    pty.waitExit(milliseconds(2000));
    return times;
}

// Bytes the program sends for each key typed into the Sender line of the CREATE form.
struct Typing {
    std::size_t keys = 0;
    std::size_t bytes = 0;
    std::size_t most = 0;
    double average() const { return keys == 0 ? 0 : static_cast<double>(bytes) / keys; }
};

Typing measureTyping(const Installation& install, const std::string& line,
                     const std::string& term) {
    Pty pty(install, term);
    reachMenu(pty);
    pty.settle(milliseconds(100));
    pty.send("c");
    if (!pty.waitFor("action name", 0, milliseconds(5000))) {
        throw std::runtime_error("CREATE did not ask for a name");
    }
    pty.settle(milliseconds(100));
    const std::size_t form = pty.output().size();
    pty.send("BENCHKEY\r");
    if (!pty.waitFor("Sender sees", form, milliseconds(5000))) {
        throw std::runtime_error("the form did not open:\n" + pty.output().substr(form));
    }
    pty.settle(milliseconds(200));
    Typing typing;
    for (const char c : line) {
        const std::size_t before = pty.output().size();
        pty.send(std::string_view(&c, 1));
        pty.pump(milliseconds(1000)); // the answer begins
        pty.settle(milliseconds(25)); // and is complete
        const std::size_t sent = pty.output().size() - before;
        ++typing.keys;
        typing.bytes += sent;
        typing.most = std::max(typing.most, sent);
        if (std::getenv("TOVIK_BENCH_DUMP") != nullptr) {
            std::fprintf(stderr, "[%zu] %s\n", sent, pty.output().substr(before).c_str());
        }
    }
    return typing;
}

struct Idle {
    long ticks = 0;
    long ticksPerSecond = 0;
    long peakKb = 0;
    long residentKb = 0;
};

Idle measureIdle(const Installation& install, int seconds, const std::string& term) {
    Pty pty(install, term);
    reachMenu(pty);
    pty.settle(milliseconds(300));
    Idle idle;
    idle.ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    const long before = cpuTicks(pty.pid());
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    idle.ticks = cpuTicks(pty.pid()) - before;
    idle.peakKb = statusKb(pty.pid(), "VmHWM:");
    idle.residentKb = statusKb(pty.pid(), "VmRSS:");
    quit(pty);
    return idle;
}

// A realistic line up to `length` characters: words, colour codes and placeholders.
std::string TypedLine(std::size_t length) {
    const std::string piece = "^3You give ^4%R^3 a warm hug. |11%S|03 smiles at %H! ";
    std::string line;
    while (line.size() < length) {
        line += piece;
    }
    line.resize(length);
    return line;
}

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view flag = argv[i];
        if (flag == "--program") {
            options.program = argv[i + 1];
        } else if (flag == "--demo") {
            options.demo = argv[i + 1];
        } else if (flag == "--runs") {
            options.runs = std::max(1, std::atoi(argv[i + 1]));
        } else if (flag == "--idle") {
            options.idleSeconds = std::max(1, std::atoi(argv[i + 1]));
        } else if (flag == "--terms") {
            options.terms.clear();
            std::istringstream list(argv[i + 1]);
            for (std::string term; std::getline(list, term, ',');) {
                if (!term.empty()) {
                    options.terms.push_back(term);
                }
            }
            if (options.terms.empty()) {
                throw std::runtime_error("--terms names no terminal entry");
            }
        } else {
            throw std::runtime_error("unknown argument " + std::string(flag));
        }
    }
    if (argc % 2 == 0) {
        throw std::runtime_error("every option takes a value");
    }
    return options;
}

const char* verdict(bool met) {
    return met ? "met" : "NOT MET";
}

// `tovik check`'s floor as a process of its own: the file read with one fstat and one read
// and split at each CR; prints the number of lines.
int readSplit(const char* path) {
    const int fd = ::open(path, O_RDONLY);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        return 2;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    const auto bytes = std::make_unique_for_overwrite<char[]>(size);
    if (::read(fd, bytes.get(), size) != static_cast<ssize_t>(size)) {
        return 2;
    }
    std::size_t lines = 0;
    for (const char* at = bytes.get(); at < bytes.get() + size; ++lines) {
        const void* cr = std::memchr(at, '\r', static_cast<std::size_t>(bytes.get() + size - at));
        at = cr == nullptr ? bytes.get() + size : static_cast<const char*>(cr) + 2;
    }
    std::printf("%zu\n", lines);
    return 0;
}

// Peak resident memory of a process (its report to /dev/null), in kB, as GNU time tells it:
// a child of this process would start with a copy of its memory, which counts in its peak.
long peakKb(const std::vector<std::string>& args, const fs::path& report) {
    std::vector<std::string> timed = {"/usr/bin/time", "-f", "%M", "-o", report.string()};
    timed.insert(timed.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (const std::string& arg : timed) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    char* const envp[] = {nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error("cannot start " + timed.front() + ": " + std::strerror(spawned));
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) > 1) {
        throw std::runtime_error("cannot measure " + args.front() + " " + args.back());
    }
    // The figure is the last line; one about the exit status may come before it.
    std::ifstream file(report);
    std::string last;
    for (std::string line; std::getline(file, line);) {
        last = line;
    }
    return std::atol(last.c_str());
}

// Best of a few runs each: `tovik check` and its floor on the same file.
int checkMemory(const Options& options, const std::string& what, const std::string& bytes) {
    Scratch scratch;
    scratch.write("CHECK.LST", bytes);
    const std::string path = scratch.host("CHECK.LST").string();
    long check = 0;
    long floor = 0;
    for (int i = 0; i < 3; ++i) {
        const fs::path report = scratch.host("PEAK");
        const long c = peakKb({options.program.string(), "check", path}, report);
        const long f =
            peakKb({fs::read_symlink("/proc/self/exe").string(), "--read-split", path}, report);
        check = i == 0 ? c : std::min(check, c);
        floor = i == 0 ? f : std::min(floor, f);
    }
    const long most = 2 * floor + 8 * 1024;
    const bool met = check <= most;
    std::printf("  %-22s check %6ld kB, read and split %6ld kB  (at most %ld kB)  %s\n",
                what.c_str(), check, floor, most, verdict(met));
    return met ? 0 : 1;
}

// Files beside ACTIONS.LST on a board, and the list Create adds to (room for its rounds).
constexpr int Others = 2000;
constexpr int CreateActions = 1900;

// One bound on the best runs of two figures; 1 when it is missed.
int bound(const char* what, const StartUp& cost, const StartUp& floor, double most) {
    const double ratio = cost.best / floor.best;
    const bool met = ratio <= most;
    std::printf("  %-40s x%.2f (best runs; medians x%.2f; at most x%.2f)  %s\n", what, ratio,
                cost.median / floor.median, most, verdict(met));
    return met ? 0 : 1;
}

int run(const Options& options) {
    int failures = 0;
    const Installation full(options, ListOf(2000).bytes);
    const Installation empty(options, "");
    const std::string& term = options.terms.front();
    std::printf("Program: %s on a %s pseudo-terminal of 80x25\n\n", options.program.c_str(),
                term.c_str());

    // Every bound below is checked on the best of the runs of each side: the runs least
    // disturbed by the rest of the machine, which a busy spell cannot make slower.
    const auto [fullStart, emptyStart] = measureStartUps(full, empty, options.runs, term);
    std::printf("Start-up to the first frame of the main menu (%d runs, best / median):\n",
                options.runs);
    std::printf("  empty list       %7.2f / %7.2f ms\n", emptyStart.best, emptyStart.median);
    std::printf("  2000 actions     %7.2f / %7.2f ms\n", fullStart.best, fullStart.median);
    // Loading 2000 actions may cost at most half of what an empty start costs.
    failures += bound("2000 / empty", fullStart, emptyStart, 1.5);

    const Installation crowded(options, ListOf(2000).bytes, Others);
    const auto [crowdedStart, nearEmptyStart] = measureStartUps(crowded, full, options.runs, term);
    std::printf("  2000 actions and %d other files in MISC  %7.2f / %7.2f ms\n", Others,
                crowdedStart.best, crowdedStart.median);
    failures += bound("other files / none", crowdedStart, nearEmptyStart, 1.2);

    // The floor writes what the program wrote up to its first frame, on the same terminal.
    const fs::path screen = captureFirstScreen(full, term);
    std::vector<double> program;
    std::vector<double> floor;
    floorStartOnce(full, screen, term);
    for (int i = 0; i < options.runs; ++i) {
        program.push_back(startOnce(full, term));
        floor.push_back(floorStartOnce(full, screen, term));
    }
    std::printf("  cat of the same %zu bytes  %7.2f / %7.2f ms\n",
                static_cast<std::size_t>(fs::file_size(screen)), summary(floor).best,
                summary(floor).median);
    failures +=
        bound("2000 actions / the same screen by cat", summary(program), summary(floor), 1.25);

    // Create: from the y that saves to the next name prompt, with room for every round.
    const int creates = std::min(options.runs, 40);
    const Installation roomy(options, ListOf(CreateActions).bytes);
    const Installation roomyCrowded(options, ListOf(CreateActions).bytes, Others);
    const Installation floorList(options, ListOf(CreateActions).bytes);
    // In blocks taken in turn, so that a slow spell of the machine falls on all three alike
    // rather than on one of them.
    constexpr int Blocks = 4;
    std::vector<double> creating, creatingCrowded, appending;
    for (int block = 0; block < Blocks; ++block) {
        const int rounds = creates / Blocks + (block < creates % Blocks ? 1 : 0);
        const int first = block * (creates + 1);
        for (const double t : measureCreates(roomy, rounds, term, first)) {
            creating.push_back(t);
        }
        for (const double t : measureCreates(roomyCrowded, rounds, term, first)) {
            creatingCrowded.push_back(t);
        }
        for (const double t : measureAppendFloor(floorList, rounds, term)) {
            appending.push_back(t);
        }
    }
    const StartUp create = summary(creating);
    const StartUp createCrowded = summary(creatingCrowded);
    const StartUp append = summary(appending);
    std::printf("\nCreate with %d actions, y to the next name prompt (%d rounds, best / median):\n",
                CreateActions, creates);
    std::printf("  near-empty MISC  %7.2f / %7.2f ms\n", create.best, create.median);
    std::printf("  %d other files  %7.2f / %7.2f ms\n", Others, createCrowded.best,
                createCrowded.median);
    std::printf("  floor: append one record, flush, answer  %7.2f / %7.2f ms\n", append.best,
                append.median);
    failures += bound("Create / append floor", create, append, 2);
    failures += bound("Create, other files / none", createCrowded, create, 1.5);
    std::printf("\n");

    // A full list takes no new action; what typing sends does not depend on the list.
    // A line as wide as the field's window; then a line of the longest length, where
    // every key past the window's width scrolls the window one column.
    const struct {
        std::size_t length;
        const char* what;
        int most; // bytes per key on average
    } lines[] = {{FieldWidth, "the field's window", 64},
                 {120, "a 120-character line", 24},
                 {MaxLineLength, "scrolls from key 78", 64}};
    for (const std::string& typedOn : options.terms) {
        std::printf("Bytes sent to the terminal per typed key, Sender line of the CREATE form, "
                    "TERM=%s:\n",
                    typedOn.c_str());
        for (const auto& line : lines) {
            const Typing typing = measureTyping(empty, TypedLine(line.length), typedOn);
            const bool met = typing.average() <= line.most;
            failures += met ? 0 : 1;
            std::printf(
                "  %3zu keys  %6zu bytes  %5.1f per key, most %3zu  (at most %d)  %s   %s\n",
                typing.keys, typing.bytes, typing.average(), typing.most, line.most, verdict(met),
                line.what);
        }
    }

    std::printf("Peak resident memory of tovik check, best of 3 (ru_maxrss):\n");
    failures += checkMemory(options, "2000 actions", ListOf(2000).bytes);
    failures += checkMemory(options, "100000 junk lines", JunkLines(100000));

    const Idle idle = measureIdle(full, options.idleSeconds, term);
    const Idle idleEmpty = measureIdle(empty, 1, term);
    const bool still = idle.ticks == 0;
    failures += still ? 0 : 1;
    std::printf("\nProcessor time at the main menu over %d s: %ld ticks of 1/%ld s  (0)  %s\n",
                options.idleSeconds, idle.ticks, idle.ticksPerSecond, verdict(still));
    std::printf("\nPeak resident memory at the main menu (VmHWM; VmRSS now):\n");
    std::printf("  empty list       %6ld kB; %6ld kB\n", idleEmpty.peakKb, idleEmpty.residentKb);
    std::printf("  2000 actions     %6ld kB; %6ld kB\n", idle.peakKb, idle.residentKb);
    return failures == 0 ? 0 : 1;
}

} // namespace
} // namespace tovik::bench

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--read-split") {
        return tovik::bench::readSplit(argv[2]);
    }
    try {
        return tovik::bench::run(tovik::bench::parse(argc, argv));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tovik_bench_process: %s\n", e.what());
        return 2;
    }
}
