// Calls on the list's directory and files failed from outside by strace, one at a time, the
// way a sysop would reproduce a flaky disk: whatever call fails, ACTIONS.LST is the old list
// or the changed one, and the program either reports the failure or has made the change.
#include "e2e/demo_install.h"
#include "e2e/subprocess.h"
#include "support/temp_tree.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tovik::e2e {
namespace {
namespace fs = std::filesystem;

using test::ReadText;

constexpr const char* Strace = "/usr/bin/strace";
constexpr int SideBySide = 2;

// Why strace cannot be used here, or empty.
const std::string& straceMissing() {
    static const std::string reason = [] {
        if (!fs::exists(Strace)) {
            return std::string("strace is not installed");
        }
        const ProcessResult traced =
            runProcess(Strace, {"-o", "/dev/null", "/bin/true"}, {"PATH=/usr/bin:/bin"});
        return traced.status == 0
                   ? std::string()
                   : "strace cannot trace here (is ptrace permitted?): " + traced.err;
    }();
    return reason;
}

using Drive = std::function<::testing::AssertionResult(TmuxSession&)>;

// Each step waits for the screen it answers; the first that does not come ends the drive.
struct Step {
    std::string awaited;
    std::string typed{};
    std::vector<std::string_view> keys{};
};

Drive steps(std::vector<Step> all) {
    return [all = std::move(all)](TmuxSession& session) {
        for (const Step& step : all) {
            if (auto shown = session.waitForText(step.awaited); !shown) {
                return shown;
            }
            session.typeText(step.typed);
            session.sendKeys(step.keys);
        }
        return ::testing::AssertionSuccess();
    };
}

std::string record(const std::string& nameLine) {
    return nameLine +
           "\r\n^3You poke %R.\r\n^4%S^3 pokes %R.\r\n^4%S^3 pokes.\r\n^4%S^3 pokes you.\r\n";
}

struct Change {
    const char* name;
    // The ACTIONS.LST it starts from; empty: the demo's.
    std::string list;
    // From the start to the main menu, the change made.
    Drive make;
};

const Drive AtMenu = steps({{"[Q]uit TOVIK"}});

// Each with the start-up before it: a failure there that goes unnoticed is seen only in what
// the change does with it.
const std::vector<Change>& Changes() {
    static const std::vector<Change> changes = {
        {"CorrectAtStartUp", record("hug") + record("WAVE"),
         steps({{"Correcting ACTIONS.LST right now!"},
                {"Press the <ANY> key", "", {"Space"}},
                {"[Q]uit TOVIK"}})},
        {"Alphabetize", "",
         [](TmuxSession& session) {
             auto menu = AtMenu(session);
             return menu ? SortAndSave(session) : menu;
         }},
        {"Edit", "",
         steps({{"[Q]uit TOVIK", "", {"e"}},
                {"EDIT: [···", "WAVE", {"Enter"}},
                {"EDIT: [WAVE", "", {"Up", "End"}},
                {"EDIT: [WAVE", " Hi!", {"Enter"}},
                {"Is this what you want? No", "", {"y"}},
                {"EDIT: [···", "", {"Escape"}},
                {"[Q]uit TOVIK"}})},
        {"Delete", "",
         steps({{"[Q]uit TOVIK", "", {"d"}},
                {"DELETE: [···", "WAVE", {"Enter"}},
                {"Delete this action, permanently!? No", "", {"y"}},
                {"DELETE: [···", "", {"Escape"}},
                {"[Q]uit TOVIK"}})},
        {"Create", "",
         steps({{"[Q]uit TOVIK", "", {"c"}},
                {"CREATE [···", "boop", {"Enter"}},
                {"CREATE: [BOOP", "^3You boop ^4%R^3.", {"Enter"}},
                {"CREATE: [BOOP", "^4%S^3 boops ^4%R^3.", {"Enter"}},
                {"CREATE: [BOOP", "^4%S^3 boops.", {"Enter"}},
                {"CREATE: [BOOP", "^4%S^3 boops you.", {"Enter"}},
                {"Is this what you want? No", "", {"y"}},
                {"CREATE [···", "", {"Escape"}},
                {"[Q]uit TOVIK"}})},
    };
    return changes;
}

struct Call {
    const char* name;
    // A listing takes a second getdents64 only to learn that it has ended; failing the first
    // fails the listing.
    bool listingStartsOnly;
};

constexpr Call Calls[] = {{"getdents64", true}, {"fcntl", false}};

// What a failed call returns, and the words that end the report of it.
struct Errno {
    const char* name;
    const char* message;
};

constexpr Errno Errnos[] = {{"EIO", "Input/output error"}, {"ENOSPC", "No space left on device"}};

struct Case {
    const Change* change;
    const Call* call;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.change->name << " " << c.call->name;
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const Change& change : Changes()) {
        for (const Call& call : Calls) {
            cases.push_back({&change, &call});
        }
    }
    return cases;
}

fs::path misc(const fs::path& dir) {
    return dir / "RENEGADE" / "MISC";
}

// strace in front of the copy in `dir`, counting only calls of `call` on the list's files
// and directory, as the sysop's command line would. The program stops only at those calls,
// so that it runs at nearly its own speed. strace knows a descriptor by its resolved path,
// so `dir` is canonical.
Launch traced(const fs::path& dir, const std::string& call,
              const std::vector<std::string>& options) {
    Launch launch = DemoLaunch(dir);
    std::vector<std::string> command = {Strace, "-f", "--seccomp-bpf", "-e", "trace=" + call};
    command.insert(command.end(), options.begin(), options.end());
    for (const char* name : {"ACTIONS.LST", "ACTIONS.TMP", "ACTIONS.BAK"}) {
        command.insert(command.end(), {"-P", (misc(dir) / name).string()});
    }
    command.insert(command.end(), {"-P", misc(dir).string()});
    command.insert(command.end(), launch.command.begin(), launch.command.end());
    launch.command = std::move(command);
    return launch;
}

// Whether each call of `name` in an strace log returned 0, in order.
std::vector<bool> returnedZero(const fs::path& log, const std::string& name) {
    std::vector<bool> calls;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.find(name + "(") != std::string::npos) {
            calls.push_back(line.ends_with(" = 0"));
        }
    }
    return calls;
}

// Every file under RENEGADE, by path, with its bytes.
std::map<fs::path, std::string> filesOf(const fs::path& dir) {
    std::map<fs::path, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir / "RENEGADE")) {
        if (entry.is_regular_file()) {
            files[entry.path().lexically_relative(dir)] = ReadText(entry.path());
        }
    }
    return files;
}

// The rows a long line wrapped onto follow it with nothing between, as it was written.
std::string written(const Screen& screen) {
    std::string text;
    for (int row = 1; row <= screen.rows(); ++row) {
        text += screen.text(row, 1, screen.cols());
    }
    return text;
}

class TracedFaultE2e : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        if (!straceMissing().empty()) {
            GTEST_SKIP() << straceMissing();
        }
        InstallDemo(board.root(), DemoRecord());
        if (const std::string& list = GetParam().change->list; !list.empty()) {
            std::ofstream(misc(board.root()) / "ACTIONS.LST", std::ios::binary | std::ios::trunc)
                << list;
        }
    }

    // The board as it was before any session, in `dir`. The program is linked rather than
    // copied: a session started while it was being written would hold it open for writing,
    // and it could not be run.
    void install(const fs::path& dir) const {
        std::error_code error;
        fs::copy(board.root() / "RENEGADE", dir / "RENEGADE", fs::copy_options::recursive, error);
        ASSERT_FALSE(error) << error.message();
        fs::create_hard_link(board.root() / "tovik", dir / "tovik", error);
        ASSERT_FALSE(error) << error.message();
    }

    // A fresh start without strace reaches the main menu without a report and quits.
    void expectCleanStart(const fs::path& dir) const {
        TmuxSession again;
        ASSERT_TRUE(again.start(DemoLaunch(dir)));
        ASSERT_TRUE(again.waitFor("the main menu or a key wait", [](const Screen& screen) {
            return screen.contains("[Q]uit TOVIK") || screen.contains("Press the <ANY> key");
        }));
        if (!again.screen().contains("[Q]uit TOVIK")) {
            // Only a list left uncorrected holds it up, to be corrected now.
            ASSERT_TRUE(again.screen().contains("Correcting ACTIONS.LST right now!"))
                << "a fresh start stops on the way to the main menu";
            again.sendKey("Space");
            ASSERT_TRUE(again.waitForText("[Q]uit TOVIK"));
        }
        again.sendKey("q");
        EXPECT_EQ(again.waitForExit(), 0);
    }

    test::TempTree board;
};

TEST_P(TracedFaultE2e, TheListIsTheOldOrTheChangedOne) {
    const Change& change = *GetParam().change;
    const std::string call = GetParam().call->name;

    // Without a fault: the changed list, and which calls the session makes.
    std::string original;
    std::string changed;
    std::vector<bool> calls;
    {
        TmuxSession session;
        const fs::path dir = fs::canonical(session.scratchDir());
        install(dir);
        original = ReadText(misc(dir) / "ACTIONS.LST");
        const fs::path log = dir / "calls";
        ASSERT_TRUE(session.start(traced(dir, call, {"-o", log.string()})));
        ASSERT_TRUE(change.make(session));
        session.sendKey("q");
        ASSERT_EQ(session.waitForExit(), 0);
        changed = ReadText(misc(dir) / "ACTIONS.LST");
        calls = returnedZero(log, call);
    }
    std::vector<std::size_t> failing;
    for (std::size_t n = 1; n <= calls.size(); ++n) {
        if (!GetParam().call->listingStartsOnly || n == 1 || calls[n - 2]) {
            failing.push_back(n);
        }
    }
    ASSERT_FALSE(failing.empty()) << "the session makes no " << call << " call";

    std::mutex startedOnMutex;
    std::set<std::map<fs::path, std::string>> startedOn;
    std::atomic<std::size_t> next = 0;
    const auto sweep = [&] {
        for (std::size_t i; !HasFailure() && (i = next++) < failing.size();) {
            // The error only changes the words of the report: the first half of the calls
            // fail with one, the rest with the other.
            const Errno& error = Errnos[i * std::size(Errnos) / failing.size()];
            const std::string when = std::to_string(failing[i]);
            SCOPED_TRACE(call + " call " + when + " fails with " + error.name);
            TmuxSession session;
            const fs::path dir = fs::canonical(session.scratchDir());
            install(dir);
            const std::string inject = "inject=" + call + ":error=" + error.name + ":when=" + when;
            ASSERT_TRUE(session.start(traced(dir, call, {"-o", "/dev/null", "-e", inject})));
            // Made to the end, or ended on the way: nothing else keeps it from the menu.
            const auto made = change.make(session);
            if (made) {
                session.sendKey("q");
            } else {
                ASSERT_FALSE(session.running()) << "neither ended nor went on: " << made.message();
            }
            EXPECT_EQ(session.waitForExit(), made ? 0 : 1);
            const bool reported =
                written(session.screen()).find(std::string(": ") + error.message) !=
                std::string::npos;
            EXPECT_TRUE(made || reported) << "ended without a report";

            const std::string list = ReadText(misc(dir) / "ACTIONS.LST");
            EXPECT_TRUE(list == original || list == changed)
                << "ACTIONS.LST is neither list, " << list.size() << " bytes";
            EXPECT_TRUE(reported || list == changed) << "no report, and the list is not changed";
            EXPECT_FALSE(fs::exists(misc(dir) / "ACTIONS.TMP"));
            // A fresh start depends only on the files, so each outcome is started once.
            bool firstOfItsKind = false;
            {
                const std::lock_guard lock(startedOnMutex);
                firstOfItsKind = startedOn.insert(filesOf(dir)).second;
            }
            if (firstOfItsKind) {
                expectCleanStart(dir);
            }
        }
    };
    // A session mostly waits for the screen, so a few run side by side.
    std::vector<std::thread> sweeps;
    for (int i = 0; i < SideBySide; ++i) {
        sweeps.emplace_back(sweep);
    }
    for (std::thread& each : sweeps) {
        each.join();
    }
}

std::string caseName(const ::testing::TestParamInfo<Case>& param) {
    return std::string(param.param.change->name) + "_" + param.param.call->name;
}

INSTANTIATE_TEST_SUITE_P(Calls, TracedFaultE2e, ::testing::ValuesIn(Cases()), caseName);

} // namespace
} // namespace tovik::e2e
