// A board shared as sysops meet it: two accounts and a group under a tight umask, hard links
// refused by the kernel, two boards reaching one list, another program at each step of a
// change's commit, and a copy of the program next to a per-user record.
#include "e2e/demo_install.h"
#include "e2e/proc_stat.h"
#include "e2e/subprocess.h"
#include "support/temp_tree.h"
#include "support/version_texts.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <iostream>
#include <iterator>
#include <new>
#include <optional>
#include <ostream>
#include <pwd.h>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace tovik::e2e {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

using test::ReadText;
using test::TempTree;

constexpr const char* ToolPath =
    "PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";

std::optional<std::string> FindTool(const std::string& name) {
    for (const char* dir :
         {"/usr/local/sbin", "/usr/local/bin", "/usr/sbin", "/usr/bin", "/sbin", "/bin"}) {
        const std::string path = std::string(dir) + "/" + name;
        if (::access(path.c_str(), X_OK) == 0) {
            return path;
        }
    }
    return std::nullopt;
}

ProcessResult RunTool(const std::string& tool, const std::vector<std::string>& args) {
    return runProcess(tool, args, {ToolPath}, 30s);
}

// The lines of a list, without their CR LF.
std::vector<std::string> Lines(const std::string& list) {
    std::vector<std::string> out;
    for (std::size_t at = 0, end; (end = list.find("\r\n", at)) != std::string::npos;
         at = end + 2) {
        out.push_back(list.substr(at, end - at));
    }
    return out;
}

std::vector<std::string> Names(const std::string& list) {
    std::vector<std::string> out;
    const auto lines = Lines(list);
    for (std::size_t at = 0; at < lines.size(); at += 5) {
        out.push_back(lines[at]);
    }
    return out;
}

bool HoldsName(const std::string& list, const std::string& name) {
    const auto names = Names(list);
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The list with the record of that name taken out.
std::string Without(const std::string& list, const std::string& name) {
    const auto lines = Lines(list);
    std::string out;
    for (std::size_t at = 0; at < lines.size(); ++at) {
        if (at % 5 == 0 && lines[at] == name) {
            at += 4;
            continue;
        }
        out += lines[at] + "\r\n";
    }
    return out;
}

std::vector<std::string> NamesWithout(std::vector<std::string> names,
                                      const std::vector<std::string>& gone) {
    std::erase_if(names, [&](const std::string& name) {
        return std::find(gone.begin(), gone.end(), name) != gone.end();
    });
    return names;
}

// The lines one list holds and the other does not: a short failure message.
std::string Difference(const std::string& actual, const std::string& expected) {
    auto a = Lines(actual);
    auto e = Lines(expected);
    std::sort(a.begin(), a.end());
    std::sort(e.begin(), e.end());
    std::vector<std::string> missing;
    std::vector<std::string> extra;
    std::set_difference(e.begin(), e.end(), a.begin(), a.end(), std::back_inserter(missing));
    std::set_difference(a.begin(), a.end(), e.begin(), e.end(), std::back_inserter(extra));
    std::string text;
    for (const auto& line : missing) {
        text += "\n  missing: " + line;
    }
    for (const auto& line : extra) {
        text += "\n  extra:   " + line;
    }
    return text.empty() ? "\n  the same lines in another order" : text;
}

struct Access {
    unsigned uid = 0;
    unsigned gid = 0;
    unsigned mode = 0;
};
Access AccessOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path << ": " << std::strerror(errno);
    return Access{st.st_uid, st.st_gid, st.st_mode & 07777u};
}

// What the other accounts of the board need of a file: its group and mode.
struct Shared {
    unsigned gid = 0;
    unsigned mode = 0;
    friend bool operator==(const Shared&, const Shared&) = default;
};
void PrintTo(const Shared& s, std::ostream* os) {
    *os << "group " << s.gid << ", mode 0" << std::oct << s.mode << std::dec;
}
Shared SharedOf(const fs::path& path) {
    const Access a = AccessOf(path);
    return Shared{a.gid, a.mode};
}

::testing::AssertionResult StartAtMenu(TmuxSession& copy, const Launch& launch) {
    if (auto started = copy.start(launch); !started) {
        return started;
    }
    return copy.waitForText("[Q]uit TOVIK");
}

// The notice that the list was read again, given when a command begins after another
// copy's change.
void AcknowledgeReading(TmuxSession& copy) {
    ASSERT_TRUE(copy.waitForText("ACTIONS.LST was changed by another program"));
    ASSERT_TRUE(copy.waitForText("Press the <ANY> key"));
    copy.sendKey("Space");
}

// Key C, the name and four lines, Yes; back at the menu.
void Create(TmuxSession& copy, const std::string& name, bool stale) {
    copy.sendKey("c");
    if (stale) {
        ASSERT_NO_FATAL_FAILURE(AcknowledgeReading(copy));
    }
    ASSERT_TRUE(copy.waitForText("CREATE [···"));
    copy.typeText(name);
    copy.sendKey("Enter");
    ASSERT_TRUE(copy.waitForText("CREATE: ["));
    for (const char* line :
         {"^3You zap ^4%R^3.", "^4%S^3 zaps ^4%R^3.", "^4%S^3 zaps.", "^4%S^3 zaps you."}) {
        copy.typeText(line);
        copy.sendKey("Enter");
    }
    ASSERT_TRUE(copy.waitForText("Is this what you want? No"));
    copy.sendKey("y");
    ASSERT_TRUE(copy.waitForText("CREATE [···"));
    copy.sendKey("Escape");
    ASSERT_TRUE(copy.waitForText("[Q]uit TOVIK"));
}

// Key E with the name, `addition` typed at the end of the last line, Yes; back at the menu.
void Edit(TmuxSession& copy, const std::string& name, const std::string& addition, bool stale) {
    copy.sendKey("e");
    if (stale) {
        ASSERT_NO_FATAL_FAILURE(AcknowledgeReading(copy));
    }
    ASSERT_TRUE(copy.waitForText("EDIT: [···"));
    copy.typeText(name);
    copy.sendKey("Enter");
    ASSERT_TRUE(copy.waitForText("EDIT: [" + name));
    copy.sendKeys({"Up", "End"});
    copy.typeText(addition);
    copy.sendKey("Enter");
    ASSERT_TRUE(copy.waitForText("Is this what you want? No"));
    copy.sendKey("y");
    ASSERT_TRUE(copy.waitForText("EDIT: [···"));
    copy.sendKey("Escape");
    ASSERT_TRUE(copy.waitForText("[Q]uit TOVIK"));
}

// Key D with the name, up to the question.
void AskToDelete(TmuxSession& copy, const std::string& name, bool stale) {
    copy.sendKey("d");
    if (stale) {
        ASSERT_NO_FATAL_FAILURE(AcknowledgeReading(copy));
    }
    ASSERT_TRUE(copy.waitForText("DELETE: [···"));
    copy.typeText(name);
    copy.sendKey("Enter");
    ASSERT_TRUE(copy.waitForText("Delete this action, permanently!? No"));
}

void Delete(TmuxSession& copy, const std::string& name, bool stale) {
    ASSERT_NO_FATAL_FAILURE(AskToDelete(copy, name, stale));
    copy.sendKey("y");
    ASSERT_TRUE(copy.waitForText("DELETE: [···"));
    copy.sendKey("Escape");
    ASSERT_TRUE(copy.waitForText("[Q]uit TOVIK"));
}

// Why strace cannot hold a program here, if it cannot.
std::optional<std::string> WhyNoStrace() {
    const auto strace = FindTool("strace");
    if (!strace) {
        return "strace is not installed";
    }
    const ProcessResult probe =
        RunTool(*strace, {"-f", "-o", "/dev/null", "--seccomp-bpf", "-e", "trace=fsync", "-e",
                          "inject=fsync:delay_enter=1000:when=1", "/bin/true"});
    if (probe.status != 0) {
        return "strace cannot trace here (ptrace refused?): " + probe.err;
    }
    return std::nullopt;
}

// `program` under strace, held at its first entry into each of `calls` for `delay`.
std::vector<std::string> HeldAt(const std::string& calls, std::chrono::microseconds delay,
                                const fs::path& program) {
    return {FindTool("strace").value_or("strace"),
            "-f",
            "-o",
            "/dev/null",
            "--seccomp-bpf",
            "-e",
            "trace=" + calls,
            "-e",
            "inject=" + calls + ":delay_enter=" + std::to_string(delay.count()) + ":when=1",
            program.string()};
}

// The first line of a file of /proc, empty where the process has gone meanwhile: read
// through a stream, which takes the failed read as its end rather than throwing it.
std::string ProcLine(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The one child of `parent`: the program that strace started.
std::optional<int> ChildOf(int parent) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const std::string stat = ProcLine(entry.path() / "stat"); // other processes come and go
        const auto close = stat.rfind(')');
        std::istringstream rest(close == std::string::npos ? "" : stat.substr(close + 1));
        std::string state;
        int ppid = 0;
        if (rest >> state >> ppid && ppid == parent) {
            return std::stoi(name);
        }
    }
    return std::nullopt;
}

// The system call a process is in (or stopped at), and its first argument; nothing while it
// runs in user space.
struct InCall {
    long number = -1;
    unsigned long long first = 0;
};
std::optional<InCall> CallOf(int pid) {
    std::istringstream text(ProcLine("/proc/" + std::to_string(pid) + "/syscall"));
    InCall call;
    std::string first;
    if (!(text >> call.number >> first)) {
        return std::nullopt;
    }
    call.first = std::stoull(first, nullptr, 16);
    return call;
}

// Whether strace holds `pid` entering one of `calls` (as `also` tells of it).
bool HeldAtCall(int pid, const std::vector<long>& calls,
                const std::function<bool(const InCall&)>& also) {
    const auto stat = readProcStat(pid);
    const auto call = CallOf(pid);
    return stat && stat->state == 't' && call &&
           std::find(calls.begin(), calls.end(), call->number) != calls.end() &&
           (!also || also(*call));
}

::testing::AssertionResult WaitUntilHeld(int pid, const std::vector<long>& calls,
                                         const std::function<bool(const InCall&)>& also = {},
                                         std::chrono::milliseconds timeout = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!HeldAtCall(pid, calls, also)) {
        if (std::chrono::steady_clock::now() > deadline) {
            const auto call = CallOf(pid);
            return ::testing::AssertionFailure()
                   << "process " << pid << " never stopped at the system call; it is in "
                   << (call ? std::to_string(call->number) : std::string("user space"));
        }
        std::this_thread::sleep_for(5ms);
    }
    return ::testing::AssertionSuccess();
}

struct Account {
    std::string name;
    unsigned uid = 0;
    unsigned gid = 0;
};

// Two sysops and the BBS's own account, all in the board's group, made for one test and
// removed after it however it ends; a run cut short leaves them to the next, which removes
// them first. One test at a time holds these names, across processes.
class Accounts {
public:
    static constexpr const char* GroupName = "tovik-bbs";
    static constexpr std::array<const char*, 3> UserNames = {"tovik-sysop1", "tovik-sysop2",
                                                             "tovik-node"};

    Accounts() {
        lock_ = ::open("/tmp/tovik-e2e-accounts.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock_ < 0 || ::flock(lock_, LOCK_EX) != 0) {
            problem_ = std::string("cannot lock the accounts' names: ") + std::strerror(errno);
            return;
        }
        remove();
        if (const auto made = RunTool(*FindTool("groupadd"), {"--system", GroupName});
            made.status != 0) {
            problem_ = "groupadd " + std::string(GroupName) + ": " + made.err;
            return;
        }
        for (const char* name : UserNames) {
            const ProcessResult made =
                RunTool(*FindTool("useradd"),
                        {"--system", "--no-create-home", "--home-dir", "/nonexistent", "--shell",
                         "/usr/sbin/nologin", "--user-group", "--groups", GroupName, name});
            const passwd* entry = ::getpwnam(name);
            if (made.status != 0 || entry == nullptr) {
                problem_ = "useradd " + std::string(name) + ": " + made.err;
                return;
            }
            users_.push_back(Account{name, entry->pw_uid, entry->pw_gid});
        }
        const group* board = ::getgrnam(GroupName);
        if (board == nullptr) {
            problem_ = "no group " + std::string(GroupName) + " after groupadd";
            return;
        }
        gid_ = board->gr_gid;
    }
    Accounts(const Accounts&) = delete;
    Accounts& operator=(const Accounts&) = delete;
    ~Accounts() {
        remove();
        if (lock_ >= 0) {
            ::close(lock_);
        }
    }

    const std::optional<std::string>& problem() const { return problem_; }
    const Account& sysop(int n) const { return users_.at(static_cast<std::size_t>(n - 1)); }
    const Account& node() const { return users_.at(2); }
    unsigned boardGroup() const { return gid_; }

private:
    static void remove() {
        for (const char* name : UserNames) {
            // userdel refuses while a program of the account still ends.
            for (int tries = 0; ::getpwnam(name) != nullptr && tries < 20; ++tries) {
                if (RunTool(*FindTool("userdel"), {name}).status == 0) {
                    break;
                }
                std::this_thread::sleep_for(100ms);
            }
            if (::getgrnam(name) != nullptr) {
                RunTool(*FindTool("groupdel"), {name});
            }
        }
        if (::getgrnam(GroupName) != nullptr) {
            RunTool(*FindTool("groupdel"), {GroupName});
        }
    }

    int lock_ = -1;
    std::optional<std::string> problem_;
    std::vector<Account> users_;
    unsigned gid_ = 0;
};

// A command run as `who`, with its groups, from a shell that set a umask first.
std::vector<std::string> As(const Account& who, const std::string& umask,
                            std::vector<std::string> command) {
    std::vector<std::string> out = {"/bin/sh",
                                    "-c",
                                    "umask " + umask + "; exec \"$@\"",
                                    "sh",
                                    FindTool("setpriv").value_or("setpriv"),
                                    "--reuid=" + std::to_string(who.uid),
                                    "--regid=" + std::to_string(who.gid),
                                    "--init-groups",
                                    "--"};
    out.insert(out.end(), command.begin(), command.end());
    return out;
}

// The board of two sysops: a tree owned by root and the board's group, the directories
// setgid and group-writable, each sysop with a configured copy of the program of their
// own, run under umask 077.
class SysopBoardE2e : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "needs root to make the sysops' accounts";
        }
        for (const char* tool : {"useradd", "userdel", "groupadd", "groupdel", "setpriv"}) {
            if (!FindTool(tool)) {
                GTEST_SKIP() << tool << " is not installed";
            }
        }
        accounts.emplace();
        if (accounts->problem()) {
            GTEST_SKIP() << "cannot make the accounts: " << *accounts->problem();
        }
        fs::permissions(tree.root(), fs::perms(0755));
        board = tree.dir("board");
        ASSERT_NO_FATAL_FAILURE(InstallDemo(board, DemoRecord()));
        for (int n = 1; n <= 2; ++n) {
            const Account& who = accounts->sysop(n);
            const fs::path own = tree.dir(who.name);
            fs::copy_file(board / "tovik", own / "tovik");
            for (const fs::path& path : {own, own / "tovik"}) {
                ASSERT_EQ(::chown(path.c_str(), who.uid, who.gid), 0) << path;
            }
        }
        fs::remove(board / "tovik");
        const unsigned gid = accounts->boardGroup();
        ASSERT_EQ(::chown(board.c_str(), 0, gid), 0);
        fs::permissions(board, fs::perms(02775));
        for (const auto& entry : fs::recursive_directory_iterator(board)) {
            ASSERT_EQ(::chown(entry.path().c_str(), 0, gid), 0) << entry.path();
            fs::permissions(entry.path(), fs::perms(entry.is_directory() ? 02775 : 0664));
        }
    }

    fs::path misc(const std::string& name) const { return board / "RENEGADE/MISC" / name; }

    Launch sysop(int n) const {
        const Account& who = accounts->sysop(n);
        const fs::path own = tree.root() / who.name;
        return Launch{.command = As(who, "077", {(own / "tovik").string()}),
                      .workDir = own,
                      .env = {{"TOVIK_DRIVES", "C=" + board.string()}, {"HOME", own.string()}}};
    }

    // What the BBS's account reads of a file.
    std::string readAsNode(const fs::path& path) const {
        const auto command = As(accounts->node(), "022", {"/bin/cat", path.string()});
        const ProcessResult read =
            RunTool(command[0], std::vector<std::string>(command.begin() + 1, command.end()));
        EXPECT_EQ(read.status, 0) << "the BBS cannot read " << path << ": " << read.err;
        return read.out;
    }

    std::optional<Accounts> accounts;
    TempTree tree;
    fs::path board;
};

// Each sysop changes the list the other changed last, under umask 077: the rewrite keeps
// the group and mode the others need, and nobody is refused the list.
TEST_F(SysopBoardE2e, EachSysopsChangeLeavesTheListWritableToTheOthers) {
    const Shared boardShared{accounts->boardGroup(), 0664};
    TmuxSession one;
    TmuxSession two;
    ASSERT_TRUE(StartAtMenu(one, sysop(1)));
    ASSERT_TRUE(StartAtMenu(two, sysop(2)));
    const std::string original = ReadText(misc("ACTIONS.LST"));

    // A rewrite by sysop 2: the new list and the former one keep what the board needs.
    ASSERT_NO_FATAL_FAILURE(Edit(two, "HUG", " Ouch!", false));
    EXPECT_NE(ReadText(misc("ACTIONS.LST")).find("hugs you warmly. Ouch!"), std::string::npos);
    EXPECT_EQ(SharedOf(misc("ACTIONS.LST")), boardShared);
    EXPECT_EQ(SharedOf(misc("ACTIONS.BAK")), boardShared);
    EXPECT_EQ(ReadText(misc("ACTIONS.BAK")), original);

    // Sysop 1 adds to the list sysop 2 wrote: it opens it for writing.
    ASSERT_NO_FATAL_FAILURE(Create(one, "ZAPPO", true));
    EXPECT_TRUE(HoldsName(ReadText(misc("ACTIONS.LST")), "ZAPPO"));
    EXPECT_EQ(SharedOf(misc("ACTIONS.LST")), boardShared);

    // And the other way round: a rewrite by sysop 1, then sysop 2 adds to it.
    ASSERT_NO_FATAL_FAILURE(Delete(one, "WAVE", false));
    EXPECT_EQ(SharedOf(misc("ACTIONS.LST")), boardShared);
    EXPECT_EQ(SharedOf(misc("ACTIONS.BAK")), boardShared);
    ASSERT_NO_FATAL_FAILURE(Create(two, "ZAPPA", true));

    const std::string list = ReadText(misc("ACTIONS.LST"));
    std::vector<std::string> expected = NamesWithout(Names(original), {"WAVE"});
    expected.insert(expected.end(), {"ZAPPO", "ZAPPA"});
    EXPECT_EQ(Names(list), expected);
    EXPECT_NE(list.find("hugs you warmly. Ouch!"), std::string::npos);
    EXPECT_EQ(SharedOf(misc("ACTIONS.LST")), boardShared);
    EXPECT_EQ(readAsNode(misc("ACTIONS.LST")), list);
    EXPECT_EQ(readAsNode(misc("ACTIONS.BAK")), ReadText(misc("ACTIONS.BAK")));
    EXPECT_FALSE(fs::exists(misc("ACTIONS.TMP")));
}

// A Renegade node: a process of the BBS's account that opens and reads the list as fast as
// it can, counting the opens that failed and the reads that were no whole list.
class NodeReading {
public:
    struct Counts {
        long opens = 0;
        long failed = 0;
        long partial = 0;
    };

    NodeReading(const fs::path& list, const Account& node, unsigned boardGroup) : list_(list) {
        void* memory = ::mmap(nullptr, sizeof(State), PROT_READ | PROT_WRITE,
                              MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) {
            ADD_FAILURE() << "mmap: " << std::strerror(errno);
            return;
        }
        state_ = new (memory) State{};
        pid_ = ::fork();
        if (pid_ == 0) {
            readInALoop(node, boardGroup);
        }
        if (pid_ < 0) {
            ADD_FAILURE() << "fork: " << std::strerror(errno);
        }
    }
    NodeReading(const NodeReading&) = delete;
    NodeReading& operator=(const NodeReading&) = delete;
    ~NodeReading() {
        stop();
        if (state_ != nullptr) {
            ::munmap(state_, sizeof(State));
        }
    }

    Counts stop() {
        if (pid_ > 0) {
            state_->stop = true;
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = 0;
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "the node could not take the BBS's account";
        }
        return state_ == nullptr ? Counts{}
                                 : Counts{state_->opens, state_->failed, state_->partial};
    }

private:
    struct State {
        std::atomic<bool> stop{false};
        std::atomic<long> opens{0};
        std::atomic<long> failed{0};
        std::atomic<long> partial{0};
    };

    // In the child: system calls only, then _exit.
    [[noreturn]] void readInALoop(const Account& node, unsigned boardGroup) {
        const gid_t groups[] = {node.gid, boardGroup};
        if (::setgroups(2, groups) != 0 || ::setgid(node.gid) != 0 || ::setuid(node.uid) != 0) {
            ::_exit(2);
        }
        static char buffer[1 << 16];
        while (!state_->stop) {
            const int fd = ::open(list_.c_str(), O_RDONLY | O_CLOEXEC);
            ++state_->opens;
            if (fd < 0) {
                ++state_->failed;
                continue;
            }
            std::size_t size = 0;
            for (ssize_t n; size < sizeof buffer &&
                            (n = ::read(fd, buffer + size, sizeof buffer - size)) > 0;) {
                size += static_cast<std::size_t>(n);
            }
            ::close(fd);
            const auto lines = std::count(buffer, buffer + size, '\n');
            state_->partial +=
                size < 2 || buffer[size - 2] != '\r' || buffer[size - 1] != '\n' || lines % 5 != 0;
        }
        ::_exit(0);
    }

    std::string list_;
    State* state_ = nullptr;
    pid_t pid_ = 0;
};

// The kernel refuses a sysop a hard link to a list they may read but not write (protected
// hard links): the former list is copied to ACTIONS.BAK instead, and the new list replaces
// ACTIONS.LST by one rename, so that the BBS, reading it all the while, never misses it.
TEST_F(SysopBoardE2e, RefusedLinksNeverLeaveTheBoardWithoutAList) {
    if (ReadText("/proc/sys/fs/protected_hardlinks") != "1\n") {
        GTEST_SKIP() << "fs.protected_hardlinks is not 1 here: no link would be refused";
    }
    // Group read-only: the kernel links a file of another account only for one who may
    // read and write it. Each rewrite leaves a list of its sysop's, which the other may
    // not link either.
    fs::permissions(misc("ACTIONS.LST"), fs::perms(0644));
    const Shared readOnly{accounts->boardGroup(), 0644};
    TmuxSession one;
    TmuxSession two;
    ASSERT_TRUE(StartAtMenu(one, sysop(1)));
    ASSERT_TRUE(StartAtMenu(two, sysop(2)));

    NodeReading node(misc("ACTIONS.LST"), accounts->node(), accounts->boardGroup());
    struct Turn {
        int sysop;
        const char* action;
    };
    constexpr Turn Turns[] = {{1, "HUG"}, {2, "WAVE"}, {1, "GRIN"}, {2, "BOW"}, {1, "LAUGH"}};
    bool first = true;
    for (const Turn& turn : Turns) {
        SCOPED_TRACE(std::string("sysop ") + std::to_string(turn.sysop) + " deletes " +
                     turn.action);
        const std::string former = ReadText(misc("ACTIONS.LST"));
        // Every copy but the first finds the list the other one left.
        ASSERT_NO_FATAL_FAILURE(Delete(turn.sysop == 1 ? one : two, turn.action, !first));
        first = false;
        EXPECT_FALSE(HoldsName(ReadText(misc("ACTIONS.LST")), turn.action));
        EXPECT_EQ(ReadText(misc("ACTIONS.BAK")), former);
        EXPECT_EQ(AccessOf(misc("ACTIONS.BAK")).uid, accounts->sysop(turn.sysop).uid)
            << "ACTIONS.BAK is no copy of the sysop's: the former list was linked";
        EXPECT_EQ(SharedOf(misc("ACTIONS.LST")), readOnly);
        EXPECT_EQ(SharedOf(misc("ACTIONS.BAK")), readOnly);
    }
    const NodeReading::Counts reads = node.stop();
    std::cout << "The BBS during " << std::size(Turns) << " rewrites: " << reads.opens << " opens, "
              << reads.failed << " failed, " << reads.partial << " not a whole list\n";
    EXPECT_GT(reads.opens, 0);
    EXPECT_EQ(reads.failed, 0);
    EXPECT_EQ(reads.partial, 0);
    EXPECT_FALSE(fs::exists(misc("ACTIONS.TMP")));
    EXPECT_FALSE(fs::exists(misc("ACTIONS.BK$")));
}

// The account name the program notes for the lock when it runs as the test does.
std::string OwnAccount() {
    const passwd* entry = ::getpwuid(::geteuid());
    return entry != nullptr ? entry->pw_name : std::to_string(::geteuid());
}

// Two boards reaching one list.
enum class Reach { SymbolicLinks, HardLink, DriveThroughALink };
struct LinkedCase {
    const char* name;
    Reach reach;
};
void PrintTo(const LinkedCase& c, std::ostream* os) {
    *os << c.name;
}

class LinkedBoardsE2e : public ::testing::TestWithParam<LinkedCase> {
protected:
    void SetUp() override {
        if (const auto why = WhyNoStrace()) {
            GTEST_SKIP() << *why;
        }
        ASSERT_NO_FATAL_FAILURE(InstallDemo(first, DemoRecord()));
        ASSERT_NO_FATAL_FAILURE(InstallDemo(second, DemoRecord()));
        original = ReadText(listOf(first));
        switch (GetParam().reach) {
        case Reach::SymbolicLinks: {
            const fs::path kept = tree.dir("lists") / "ACTIONS.LST";
            fs::rename(listOf(first), kept);
            fs::remove(listOf(second));
            fs::create_symlink(kept, listOf(first));
            fs::create_symlink(kept, listOf(second));
            break;
        }
        case Reach::HardLink:
            fs::remove(listOf(second));
            fs::create_hard_link(listOf(first), listOf(second));
            break;
        case Reach::DriveThroughALink:
            // The second copy's drive C: is the first board, by another path.
            secondDrive = tree.root() / "first-again";
            fs::create_directory_symlink(first, secondDrive);
            break;
        }
    }

    static fs::path listOf(const fs::path& drive) { return drive / "RENEGADE/MISC/ACTIONS.LST"; }

    TempTree tree;
    fs::path first = tree.dir("first");
    fs::path second = tree.dir("second");
    fs::path secondDrive = second;
    std::string original;
};

// The first copy is held at its swap; the second, saving meanwhile, says who holds the list
// and waits, then puts its change into the list the first left.
TEST_P(LinkedBoardsE2e, ACopyWaitsForTheOtherAndBothChangesGoIn) {
    Launch held = DemoLaunch(first);
    held.command = HeldAt("renameat2", 1500ms, first / "tovik");
    Launch other = DemoLaunch(second);
    other.env["TOVIK_DRIVES"] = "C=" + secondDrive.string();
    TmuxSession a;
    TmuxSession b;
    ASSERT_TRUE(StartAtMenu(a, held));
    ASSERT_TRUE(StartAtMenu(b, other));
    const auto program = ChildOf(a.pid());
    ASSERT_TRUE(program) << "no program under strace";

    ASSERT_NO_FATAL_FAILURE(AskToDelete(b, "HUG", false));
    ASSERT_NO_FATAL_FAILURE(AskToDelete(a, "WAVE", false));
    a.sendKey("y");
    ASSERT_TRUE(WaitUntilHeld(*program, {SYS_renameat2}));
    b.sendKey("y");
    EXPECT_TRUE(b.waitForText("Another TOVIK is changing the action list in C:\\RENEGADE\\MISC\\"));
    // Beside a hard link there is no note: the kernel's record of the lock names the holder.
    const bool hardLink = GetParam().reach == Reach::HardLink;
    EXPECT_TRUE(b.waitForText("(" + OwnAccount() + ", process " + std::to_string(*program) +
                              (hardLink ? ")" : ", since ")));
    const std::string meanwhile = ReadText(listOf(secondDrive));
    if (HeldAtCall(*program, {SYS_renameat2}, {})) {
        EXPECT_TRUE(HoldsName(meanwhile, "HUG")) << "the second copy wrote while the first held";
    }

    ASSERT_TRUE(a.waitForText("DELETE: [···"));
    ASSERT_TRUE(b.waitForText("Your change goes into the list as it is now."));
    b.sendKey("Space");
    ASSERT_TRUE(b.waitForText("DELETE: [···"));
    const auto both = NamesWithout(Names(original), {"WAVE", "HUG"});
    if (hardLink) {
        // A rewrite makes a new file, as it must to keep a whole list at every moment: the
        // first one parts the hard link, and each board keeps its own change (README says so).
        EXPECT_EQ(Names(ReadText(listOf(first))), NamesWithout(Names(original), {"WAVE"}));
        EXPECT_EQ(Names(ReadText(listOf(secondDrive))), NamesWithout(Names(original), {"HUG"}));
        return;
    }
    EXPECT_EQ(Names(ReadText(listOf(first))), both) << "the first board's list";
    EXPECT_EQ(Names(ReadText(listOf(secondDrive))), both) << "the second board's list";
    if (GetParam().reach == Reach::SymbolicLinks) {
        EXPECT_TRUE(fs::is_symlink(listOf(first)));
        EXPECT_TRUE(fs::is_symlink(listOf(second)));
    }
}

const LinkedCase LinkedCases[] = {
    {"symbolic_links", Reach::SymbolicLinks},
    {"hard_link", Reach::HardLink},
    {"drive_through_a_link", Reach::DriveThroughALink},
};
INSTANTIATE_TEST_SUITE_P(Boards, LinkedBoardsE2e, ::testing::ValuesIn(LinkedCases),
                         [](const auto& test) { return std::string(test.param.name); });

// A step of a change's commit, where strace holds the program.
struct CommitStep {
    const char* name;
    const char* calls;
    std::vector<long> numbers;
    bool tmpFlush; // only the flush of ACTIONS.TMP
};
void PrintTo(const CommitStep& s, std::ostream* os) {
    *os << s.name;
}

// Another program changing the list: $1 the list, $2 a file of its own.
struct OutsideWriter {
    const char* name;
    const char* script;
};
void PrintTo(const OutsideWriter& w, std::ostream* os) {
    *os << w.name;
}

const CommitStep CommitSteps[] = {
    {"flush_of_the_new_list", "fsync", {SYS_fsync}, true},
#ifdef SYS_link
    {"link_of_the_backup", "link,linkat", {SYS_link, SYS_linkat}, false},
#else
    {"link_of_the_backup", "linkat", {SYS_linkat}, false},
#endif
    {"swap", "renameat2", {SYS_renameat2}, false},
};

const OutsideWriter OutsideWriters[] = {
    {"append", "printf 'ZING\\r\\nYou zing.\\r\\nS zings R.\\r\\nS zings.\\r\\nS zings you.\\r\\n' "
               ">> \"$1\""},
    {"sed_in_place", "sed -i 's/You hug/You squeeze/' \"$1\""},
    {"same_length_time_put_back",
     "sed 's/You hug/You HUG/' \"$1\" > \"$2\" && touch -r \"$1\" \"$2\" && cp -p \"$2\" \"$1\""},
};

class OutsideWriterE2e : public ::testing::TestWithParam<std::tuple<CommitStep, OutsideWriter>> {
protected:
    void SetUp() override {
        if (const auto why = WhyNoStrace()) {
            GTEST_SKIP() << *why;
        }
        ASSERT_NO_FATAL_FAILURE(InstallDemo(dir, DemoRecord()));
    }

    fs::path misc(const std::string& name) const { return dir / "RENEGADE/MISC" / name; }

    TmuxSession session;
    fs::path dir = session.scratchDir();
};

// Held at one step of its commit, the program finds the list changed by another program
// in that moment: ACTIONS.LST is theirs, the sysop is told, and nothing of the change is
// left behind; offered again, the change goes into their list.
TEST_P(OutsideWriterE2e, TheOtherProgramsChangeIsKeptAndTheSysopTold) {
    const auto& [step, writer] = GetParam();
    Launch launch = DemoLaunch(dir);
    launch.command = HeldAt(step.calls, 1s, dir / "tovik");
    ASSERT_TRUE(StartAtMenu(session, launch));
    const auto program = ChildOf(session.pid());
    ASSERT_TRUE(program) << "no program under strace";
    ASSERT_NO_FATAL_FAILURE(AskToDelete(session, "WAVE", false));
    const std::string before = ReadText(misc("ACTIONS.LST"));

    // The list is flushed through a descriptor of its own; the directory's comes later.
    const bool tmpFlush = step.tmpFlush;
    const int pid = *program;
    const auto atThisStep = [tmpFlush, pid, this](const InCall& call) {
        std::error_code ec;
        const fs::path fd = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(call.first);
        return !tmpFlush || fs::read_symlink(fd, ec) == misc("ACTIONS.TMP");
    };
    session.sendKey("y");
    ASSERT_TRUE(WaitUntilHeld(pid, step.numbers, atThisStep));
    const ProcessResult wrote =
        RunTool("/bin/sh", {"-c", writer.script, "sh", misc("ACTIONS.LST").string(),
                            (dir / "theirs.tmp").string()});
    ASSERT_EQ(wrote.status, 0) << wrote.err;
    ASSERT_TRUE(HeldAtCall(pid, step.numbers, atThisStep))
        << "the program went on before the other program was done: hold it longer";
    const std::string theirs = ReadText(misc("ACTIONS.LST"));
    ASSERT_NE(theirs, before);

    ASSERT_TRUE(session.waitFor("the program's answer", [](const Screen& s) {
        return s.contains("changed by another program") || s.contains("DELETE: [···");
    }));
    const bool told = session.screen().contains(
        "ACTIONS.LST was changed by another program since TOVIK read it.");
    EXPECT_TRUE(told) << "the sysop was not told";
    const std::string now = ReadText(misc("ACTIONS.LST"));
    EXPECT_TRUE(now == theirs) << "ACTIONS.LST is not the other program's list:"
                               << Difference(now, theirs) << "\nACTIONS.BAK "
                               << (ReadText(misc("ACTIONS.BAK")) == theirs ? "is" : "is not")
                               << " the other program's list";
    EXPECT_FALSE(fs::exists(misc("ACTIONS.TMP")));
    if (!told) {
        return;
    }
    ASSERT_TRUE(session.waitForText("Press the <ANY> key"));
    session.sendKey("Space");
    ASSERT_TRUE(session.waitForText("DELETE: [···"));
    if (HoldsName(ReadText(misc("ACTIONS.LST")), "WAVE")) {
        session.typeText("WAVE");
        session.sendKey("Enter");
        ASSERT_TRUE(session.waitForText("Delete this action, permanently!? No"));
        session.sendKey("y");
        ASSERT_TRUE(session.waitForText("DELETE: [···"));
    }
    const std::string after = ReadText(misc("ACTIONS.LST"));
    EXPECT_TRUE(after == Without(theirs, "WAVE")) << Difference(after, Without(theirs, "WAVE"));
    EXPECT_FALSE(fs::exists(misc("ACTIONS.TMP")));
}

INSTANTIATE_TEST_SUITE_P(Steps, OutsideWriterE2e,
                         ::testing::Combine(::testing::ValuesIn(CommitSteps),
                                            ::testing::ValuesIn(OutsideWriters)),
                         [](const auto& test) {
                             return std::string(std::get<0>(test.param).name) + "_" +
                                    std::get<1>(test.param).name;
                         });

// Where a per-user record is kept.
struct RecordPlace {
    const char* name;
    const char* variable; // HOME or XDG_CONFIG_HOME
    const char* file;     // below the directory the variable names
};
void PrintTo(const RecordPlace& p, std::ostream* os) {
    *os << p.name;
}

class PerUserRecordE2e : public ::testing::TestWithParam<RecordPlace> {};

// A record in the per-user file for another board: a fresh copy that may be written never
// reads it (it welcomes and sets up), and its save leaves it as it was and goes into the
// copy itself.
TEST_P(PerUserRecordE2e, AWritableCopyNeitherReadsNorWritesIt) {
    const RecordPlace& place = GetParam();
    TempTree tree;
    const fs::path board = tree.dir("board");
    const fs::path other = tree.dir("other");
    const fs::path home = tree.dir("home");
    const fs::path configHome = tree.dir("config");
    ASSERT_NO_FATAL_FAILURE(InstallDemo(board));
    ASSERT_NO_FATAL_FAILURE(InstallDemo(other));
    fs::remove(other / "tovik");
    ConfigRecord elsewhere = DemoRecord();
    elsewhere.SetRenegadePath("D:\\RENEGADE\\");
    const bool xdg = std::string(place.variable) == "XDG_CONFIG_HOME";
    const fs::path record = (xdg ? configHome : home) / place.file;
    fs::create_directories(record.parent_path());
    std::ofstream(record, std::ios::binary) << elsewhere.ToBytes();
    const auto recordTime = fs::last_write_time(record);
    const std::string fresh = ReadText(board / "tovik");

    Launch launch = DemoLaunch(board);
    launch.env["TOVIK_DRIVES"] = "C=" + board.string() + ";D=" + other.string();
    launch.env["HOME"] = home.string();
    if (xdg) {
        launch.env["XDG_CONFIG_HOME"] = configHome.string();
    }
    TmuxSession first;
    ASSERT_TRUE(first.start(launch));
    ASSERT_TRUE(first.waitForTextAt(4, 1, test::WelcomeLine()));
    first.sendKey("Space");
    ASSERT_TRUE(first.waitForTextAt(10, 1, "RG ^# color scheme:  1   Renegade default"));
    first.sendKeys({"Tab", "Tab", "Enter"});
    ASSERT_TRUE(first.waitForTextAt(22, 23, "Save this configuration info? No"));
    first.sendKey("y");
    ASSERT_TRUE(first.waitForText("[Q]uit TOVIK"));
    first.sendKey("q");
    ASSERT_EQ(first.waitForExit(), 0);

    EXPECT_EQ(ReadText(board / "tovik"), fresh + DemoRecord().ToBytes());
    EXPECT_EQ(ReadText(record), elsewhere.ToBytes());
    EXPECT_EQ(fs::last_write_time(record), recordTime);
    std::vector<fs::path> beside;
    for (const auto& entry : fs::directory_iterator(record.parent_path())) {
        beside.push_back(entry.path());
    }
    EXPECT_EQ(beside, std::vector<fs::path>{record}) << "nothing written beside the record";

    // Started again, the copy goes by its own record.
    TmuxSession again;
    ASSERT_TRUE(again.start(launch));
    EXPECT_TRUE(again.waitForText("[Q]uit TOVIK"));
    EXPECT_FALSE(again.screen().contains("Welcome"));
    again.sendKey("q");
    EXPECT_EQ(again.waitForExit(), 0);
}

const RecordPlace RecordPlaces[] = {
    {"home", "HOME", ".config/tovik/config"},
    {"xdg_config_home", "XDG_CONFIG_HOME", "tovik/config"},
};
INSTANTIATE_TEST_SUITE_P(Places, PerUserRecordE2e, ::testing::ValuesIn(RecordPlaces),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace tovik::e2e
