// Thousands of random keys through the whole program on a copy of the demo installation.
// Whatever the keys do, the program must not fail, and the lists it leaves behind must be
// complete, load again without a report, and agree with what the program holds in memory.
#include "commands/load_action_list.h"
#include "commands/screen_failure.h"
#include "shell/run_program.h"
#include "store/printable_list.h"
#include "support/installation.h"
#include "support/test_console.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#ifndef TOVIK_DEMO_DIR
#error "TOVIK_DEMO_DIR must name the demo installation"
#endif

namespace tovik {
namespace {

namespace fs = std::filesystem;
using test::Installation;
using test::ReadText;
using test::TempTree;
using test::TestConsole;

constexpr std::uint32_t FirstSeed = 1;
constexpr int Sessions = 20;
constexpr int KeysPerSession = 2000;
// Far more than a session needs even under the sanitizers: past it, the program hangs.
constexpr std::chrono::seconds SessionLimit{60};

// --- Keys ---------------------------------------------------------------------------------

// mt19937's output is fixed by the standard, the distributions' is not: draw by modulo so
// that a seed means the same keys everywhere.
std::uint32_t Below(std::mt19937& rng, std::uint32_t n) {
    return rng() % n;
}
char Pick(std::mt19937& rng, std::string_view from) {
    return from[Below(rng, static_cast<std::uint32_t>(from.size()))];
}
DosKey Char(char c) {
    return DosKey::character(static_cast<std::uint8_t>(c));
}
char AnyCase(std::mt19937& rng, char upper) {
    return Below(rng, 2) == 0 ? upper : static_cast<char>(upper - 'A' + 'a');
}

struct KeyKind {
    int weight;
    DosKey (*draw)(std::mt19937&);
};

// Weighted toward what moves the program on: the menu keys, the keys that end fields and
// prompts, answers, and text for the names and lines.
const std::vector<KeyKind>& KeyKinds() {
    static const std::vector<KeyKind> kinds = {
        {150, [](std::mt19937& r) { return Char(AnyCase(r, Pick(r, "MALCED"))); }},
        {8, [](std::mt19937& r) { return Char(AnyCase(r, 'S')); }},
        {5, [](std::mt19937& r) { return Char(AnyCase(r, 'Q')); }},
        {110, [](std::mt19937&) { return DosKey::character(keychar::Enter); }},
        {70, [](std::mt19937&) { return DosKey::character(keychar::Esc); }},
        {35, [](std::mt19937&) { return DosKey::character(keychar::Tab); }},
        {12, [](std::mt19937&) { return DosKey::extended(scan::ShiftTab); }},
        {70,
         [](std::mt19937& r) {
             constexpr std::uint8_t arrows[] = {scan::Up, scan::Down, scan::Left, scan::Right};
             return DosKey::extended(arrows[Below(r, 4)]);
         }},
        {30,
         [](std::mt19937& r) {
             constexpr std::uint8_t others[] = {scan::Home, scan::End,  scan::Del, scan::Ins,
                                                scan::PgUp, scan::PgDn, scan::F1};
             return DosKey::extended(others[Below(r, 7)]);
         }},
        {30, [](std::mt19937&) { return DosKey::character(keychar::Backspace); }},
        {90, [](std::mt19937& r) { return Char(AnyCase(r, Pick(r, "YN"))); }},
        {25, [](std::mt19937& r) { return Char(Pick(r, " +-")); }},
        {170,
         [](std::mt19937& r) { return Char(AnyCase(r, static_cast<char>('A' + Below(r, 26)))); }},
        {30, [](std::mt19937& r) { return Char(static_cast<char>('0' + Below(r, 10))); }},
        {40, [](std::mt19937& r) { return Char(Pick(r, "^|%?")); }},
        {20, [](std::mt19937& r) { return Char(static_cast<char>(33 + Below(r, 94))); }},
        {8,
         [](std::mt19937& r) {
             return DosKey::character(static_cast<std::uint8_t>(127 + Below(r, 129)));
         }},
        {5,
         [](std::mt19937& r) {
             return DosKey::character(static_cast<std::uint8_t>(1 + Below(r, 31)));
         }},
        {2, [](std::mt19937&) { return DosKey::extended(scan::AltX); }},
    };
    return kinds;
}

DosKey RandomKey(std::mt19937& rng) {
    int total = 0;
    for (const auto& kind : KeyKinds()) {
        total += kind.weight;
    }
    int at = static_cast<int>(Below(rng, static_cast<std::uint32_t>(total)));
    for (const auto& kind : KeyKinds()) {
        if (at < kind.weight) {
            return kind.draw(rng);
        }
        at -= kind.weight;
    }
    return DosKey::character(keychar::Enter);
}

// --- The terminal of a session --------------------------------------------------------------

constexpr std::string_view SetupTitle = "Path of Renegade files (RENEGADE.DAT):";
constexpr std::string_view GoodPath = "C:\\RENEGADE\\";
constexpr int PathFieldLength = 67;

// Random keys up to a fixed number, drawn with an eye on the screen shown: a Yes/No
// question is mostly answered, and a Setup path that failed its check is now and then
// typed anew, since no random key finds the way back from a wrong path.
//
// It also watches for the sort question: after Alphabetize is declined the table stays
// sorted while the file keeps its order, so the two are compared in order only until the
// question comes up, and again once a sorted rewrite has followed it.
class SessionTerminal final : public Terminal {
public:
    SessionTerminal(std::uint32_t seed, int keys) : rng_(seed), keysLeft_(keys) {}

    int keysLeft() const { return keysLeft_; }
    bool orderMayDiffer() const { return orderMayDiffer_; }
    void restarted() { orderMayDiffer_ = false; }
    const ScreenModel& shown() const { return shown_; }

    int videoMode() const override { return VideoModeColour; }
    void present(const ScreenModel& screen, const CursorState& cursor) override {
        shown_ = screen;
        cursor_ = cursor;
        for (int row = 4; row <= 8; ++row) {
            const std::string text = screen.rowText(row);
            if (text.starts_with("Save as sorted? ")) {
                orderMayDiffer_ = true;
            } else if (text.find("Reformating ACTIONS.LST") != std::string::npos) {
                orderMayDiffer_ = false;
            }
        }
    }
    std::optional<DosKey> pollKey() override {
        if (keysLeft_ == 0) {
            return std::nullopt;
        }
        --keysLeft_;
        if (pending_.empty()) {
            plan();
        }
        if (!pending_.empty()) {
            const DosKey key = pending_.front();
            pending_.erase(pending_.begin());
            return key;
        }
        return RandomKey(rng_);
    }
    DosKey waitKey() override {
        if (const auto key = pollKey()) {
            return *key;
        }
        throw SessionEnded{};
    }
    [[noreturn]] void exit(int status, const ScreenModel& screen,
                           const CursorState& cursor) override {
        present(screen, cursor);
        throw SessionEnded{status};
    }

private:
    void plan() {
        std::string row = shown_.rowText(cursor_.row);
        row.erase(row.find_last_not_of(' ') + 1);
        if ((row.ends_with("? No") || row.ends_with("? Yes")) && Below(rng_, 3) != 0) {
            pending_.push_back(Char(AnyCase(rng_, Pick(rng_, "YYN"))));
            return;
        }
        const bool setupFailed =
            shown_.rowText(4).starts_with(SetupTitle) && shown_.rowText(6)[0] != ' ';
        if (setupFailed && Below(rng_, 10) == 0) {
            // Overwrite from the start, delete what is left, leave the field.
            pending_.push_back(DosKey::extended(scan::Home));
            for (const char c : GoodPath) {
                pending_.push_back(Char(c));
            }
            pending_.insert(pending_.end(), PathFieldLength, DosKey::extended(scan::Del));
            pending_.push_back(DosKey::character(keychar::Enter));
        }
    }

    std::mt19937 rng_;
    int keysLeft_;
    std::vector<DosKey> pending_;
    bool orderMayDiffer_ = false;
    ScreenModel shown_;
    CursorState cursor_;
};

std::string Dump(const ScreenModel& screen) {
    std::string out;
    for (int row = 1; row <= ScreenRows; ++row) {
        std::string text = screen.rowText(row);
        text.erase(text.find_last_not_of(' ') + 1);
        out += "  |" + text + "\n";
    }
    return out;
}

// Ends the test binary with the seed when a session stops reading keys.
class Watchdog {
public:
    explicit Watchdog(std::uint32_t seed)
        : thread_([this, seed] {
              std::unique_lock lock(mutex_);
              if (!done_.wait_for(lock, SessionLimit, [this] { return finished_; })) {
                  std::fprintf(stderr, "seed %u: the session hangs\n", seed);
                  std::abort();
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_one();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};

// --- Reading a list back, independently of the program --------------------------------------

struct ParsedList {
    std::vector<std::string> names;
    std::string fault; // empty when the list is sound
};

bool CanonicalValidName(std::string_view name) {
    return !name.empty() && name.size() <= 15 && std::none_of(name.begin(), name.end(), [](char c) {
        return c == ' ' || c == '^' || c == '%' || c == '|' || (c >= 'a' && c <= 'z');
    });
}

// Complete five-line records, every line ended by CR LF, valid unique names, lines of at
// most 256 characters, and no byte that a reader would skip or stop at.
ParsedList ParseList(const std::string& bytes) {
    ParsedList parsed;
    if (bytes.find('\0') != std::string::npos || bytes.find('\x1a') != std::string::npos) {
        parsed.fault = "holds a NUL or Ctrl-Z byte";
        return parsed;
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(bytes.substr(start, end - start));
    }
    if (start != bytes.size()) {
        parsed.fault = "does not end with CR LF";
        return parsed;
    }
    if (lines.size() % 5 != 0) {
        parsed.fault = std::to_string(lines.size()) + " lines, not whole five-line records";
        return parsed;
    }
    std::set<std::string> seen;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find('\r') != std::string::npos) {
            parsed.fault = "line " + std::to_string(i + 1) + " holds a carriage return";
            return parsed;
        }
        if (i % 5 != 0) {
            if (lines[i].size() > 256) {
                parsed.fault = "line " + std::to_string(i + 1) + " is too long";
                return parsed;
            }
            continue;
        }
        if (!CanonicalValidName(lines[i])) {
            parsed.fault = "bad name \"" + lines[i] + "\" on line " + std::to_string(i + 1);
            return parsed;
        }
        if (!seen.insert(lines[i]).second) {
            parsed.fault = "duplicate name \"" + lines[i] + "\"";
            return parsed;
        }
        parsed.names.push_back(lines[i]);
    }
    return parsed;
}

std::vector<std::string> TableNames(const ActionTable& table) {
    std::vector<std::string> names;
    for (int slot = 1; slot <= table.Count; ++slot) {
        names.push_back(table.Names(slot));
    }
    return names;
}

ActionTable TableOf(const std::vector<std::string>& names) {
    ActionTable table;
    for (const auto& name : names) {
        table.Names(++table.Count) = name;
    }
    return table;
}

// --- One session ------------------------------------------------------------------------------

// The demo installation as drive C: of a scratch tree, the program file configured for it.
class Session {
public:
    explicit Session(std::uint32_t seed) : seed_(seed), terminal_(seed, KeysPerSession) {
        std::error_code ec;
        fs::create_directories(tree_.root() / "c", ec);
        fs::copy(fs::path(TOVIK_DEMO_DIR) / "RENEGADE", tree_.root() / "c/RENEGADE",
                 fs::copy_options::recursive, ec);
        EXPECT_FALSE(ec) << ec.message();
        tree_.file("bin/TOVIK.EXE",
                   test::ProgramFileBytes(Installation::ImageSize, Installation::Configured()));
    }

    // Runs the program, and again after every quit, until the keys are used up. False when
    // the program failed.
    bool play() {
        Watchdog watchdog(seed_);
        while (terminal_.keysLeft() > 0) {
            program_ = std::make_unique<Program>(console_, view(), exePath());
            terminal_.restarted();
            ++runs_;
            try {
                RunProgram(*program_);
            } catch (const SessionEnded& ended) {
                if (ended.status != SessionEnded::ScriptRanOut && ended.status != 0) {
                    ADD_FAILURE() << "the program ended with status " << ended.status << " after "
                                  << KeysPerSession - terminal_.keysLeft() << " keys; the screen:\n"
                                  << Dump(terminal_.shown());
                    return false;
                }
            }
        }
        return true;
    }

    void checkLists() const;
    std::string misc(const std::string& name) const {
        return ReadText(tree_.root() / "c/RENEGADE/MISC" / name);
    }
    int runs() const { return runs_; }

private:
    DosView view() const { return DosView(DriveTable({Drive{'C', tree_.root() / "c", {}}}, 'C')); }
    std::string exePath() const { return (tree_.root() / "bin/TOVIK.EXE").string(); }

    std::uint32_t seed_;
    TempTree tree_;
    SessionTerminal terminal_;
    Console console_{terminal_};
    std::unique_ptr<Program> program_;
    int runs_ = 0;
};

void Session::checkLists() const {
    const Program& program = *program_;
    const DosView& dos = program.dos;
    for (const char* dir : {"DATA", "MISC"}) {
        const fs::path home = tree_.root() / "c/RENEGADE" / dir;
        EXPECT_FALSE(fs::exists(home / "ACTIONS.TMP")) << dir << " keeps an ACTIONS.TMP";
        for (const char* name : {"ACTIONS.LST", "ACTIONS.BAK"}) {
            if (fs::exists(home / name)) {
                EXPECT_EQ(ParseList(ReadText(home / name)).fault, "") << dir << "\\" << name;
            }
        }
    }
    const std::string programFile = ReadText(exePath());
    EXPECT_EQ(programFile.size(), Installation::ImageSize + ConfigRecordSize);
    EXPECT_EQ(programFile.substr(0, Installation::ImageSize),
              test::ProgramFileBytes(Installation::ImageSize));

    // The list the program works on.
    IoError error;
    const auto lstPath = dos.HostPath(program.List.Files.Lst, error);
    ASSERT_TRUE(lstPath) << program.List.Files.Lst;
    const bool present = fs::exists(*lstPath);
    const std::string before = present ? ReadText(*lstPath) : std::string();
    const ParsedList parsed = ParseList(before);
    ASSERT_EQ(parsed.fault, "") << program.List.Files.Lst;

    // A fresh start loads it without a report and without repairing anything.
    TestConsole fresh;
    ActionList reloaded;
    reloaded.ListDir = program.List.ListDir;
    reloaded.Files = program.List.Files;
    ASSERT_EQ(fresh.run([&] {
        OwedKey owed(fresh.console());
        LoadActionList(fresh.console(), dos, reloaded, owed);
        owed.ask();
    }),
              TestConsole::Returned)
        << "loading the list again ends the program; the screen:\n"
        << Dump(fresh.screen());
    EXPECT_EQ(present ? ReadText(*lstPath) : std::string(), before) << "loading changed it";
    EXPECT_EQ(TableNames(reloaded.Table), parsed.names);

    // What the program holds agrees with the file: in order, unless a declined sort has
    // left the table sorted.
    const std::vector<std::string> held = TableNames(program.List.Table);
    if (terminal_.orderMayDiffer()) {
        std::vector<std::string> a = held;
        std::vector<std::string> b = parsed.names;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b) << "the table holds other names than the file";
    } else {
        EXPECT_EQ(held, parsed.names);
    }

    // The printable list, written from the program's table.
    const int version = program.Config.RenegadeVersion;
    MakeActionList(ScreenFailure(fresh.console()), dos, program.List.Table, program.Dirs.MiscDir,
                   version);
    const auto ascPath = dos.HostPath(program.Dirs.MiscDir + "ACTIONS.ASC", error);
    ASSERT_TRUE(ascPath);
    EXPECT_EQ(ReadText(*ascPath),
              PrintableList(terminal_.orderMayDiffer() ? program.List.Table : TableOf(parsed.names),
                            version));
}

// TOVIK_SESSIONS=first[,count] replays a failed seed, or soaks with many more.
struct SeedRange {
    std::uint32_t first = FirstSeed;
    int count = Sessions;
};
SeedRange Seeds() {
    SeedRange range;
    if (const char* value = std::getenv("TOVIK_SESSIONS")) {
        range.count = 1;
        EXPECT_GE(std::sscanf(value, "%u,%d", &range.first, &range.count), 1)
            << "TOVIK_SESSIONS=" << value;
    }
    return range;
}

TEST(RandomSessions, NeverFailAndLeaveListsThatLoadAgain) {
    const std::string demoList = ReadText(fs::path(TOVIK_DEMO_DIR) / "RENEGADE/MISC/ACTIONS.LST");
    const SeedRange seeds = Seeds();
    int changed = 0;
    for (std::uint32_t seed = seeds.first; seed < seeds.first + seeds.count; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Said beforehand too, for a crash that ends the binary before any report.
        std::printf("session with seed %u\n", seed);
        std::fflush(stdout);
        Session session(seed);
        if (session.play()) {
            session.checkLists();
            changed += session.misc("ACTIONS.LST") != demoList ? 1 : 0;
        }
        if (::testing::Test::HasFailure()) {
            std::fprintf(stderr,
                         "seed %u failed, in run %d of the program; TOVIK_SESSIONS=%u replays it\n",
                         seed, session.runs(), seed);
            return;
        }
    }
    // Keys that never get past the menu would prove nothing.
    EXPECT_GE(changed, seeds.count / 2) << "too few sessions changed the list";
}

} // namespace
} // namespace tovik
