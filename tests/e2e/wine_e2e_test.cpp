// tovik.exe of the Windows build under wine, in a tmux pane: what the sysop sees and what
// lands on disk, as the Linux program's end-to-end tests check it.
#include "e2e/demo_install.h"
#include "e2e/wine_host.h"
#include "support/temp_tree.h"
#include "support/version_texts.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tovik::e2e {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ReadText;

// Wine is slow to start a program, the first time on a prefix above all, and slower on a
// loaded machine: every wait is generous, and bounded.
constexpr auto StartTimeout = 90s;
constexpr auto StepTimeout = 20s;

constexpr const char* Program = "tovik.exe";

// tmux types End as ESC [ 4 ~, which wine's console does not take for a key; xterm's End
// it does.
constexpr std::string_view XtermEnd = "\x1b[F";

// One prefix for the whole run: booting one takes many seconds.
WinePrefix& prefix() {
    static WinePrefix shared;
    return shared;
}

std::string record(const std::string& name, const std::string& verb) {
    return name + "\r\n^3You " + verb + " ^4%R^3.\r\n^4%S^3 " + verb + "s ^4%R^3.\r\n^4%S^3 " +
           verb + "s.\r\n^4%S^3 " + verb + "s you.\r\n";
}

// A list long enough that its rewrite takes a while: records N0000 to N1999, as many as a
// list may hold, with long lines, in descending order; and the same sorted.
std::string longRecord(int number) {
    std::string name = std::to_string(number);
    name = "N" + std::string(4 - name.size(), '0') + name;
    return name + "\r\n" + std::string(200, 'x') + record(name, "poke").substr(name.size() + 2);
}
struct LongList {
    std::string descending;
    std::string ascending;
};
LongList longList() {
    constexpr int Count = 2000;
    LongList list;
    for (int i = 0; i < Count; ++i) {
        list.ascending += longRecord(i);
        list.descending += longRecord(Count - 1 - i);
    }
    return list;
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class WineE2e : public ::testing::Test {
protected:
    void SetUp() override {
        if (const auto missing = wineMissing()) {
            GTEST_SKIP() << "tovik.exe is not run under wine: " << *missing;
        }
        ASSERT_EQ(prefix().failure(), "");
    }

    // Every wine program this test started ends with it.
    void TearDown() override {
        if (!wineMissing()) {
            prefix().killAll();
        }
    }

    static fs::path misc(const fs::path& board, const std::string& name) {
        return board / "RENEGADE" / "MISC" / name;
    }

    // The demo board with the Windows program beside it, configured or fresh.
    static void install(const fs::path& board, const std::optional<ConfigRecord>& record) {
        ASSERT_NO_FATAL_FAILURE(InstallDemoBoard(board));
        std::error_code ec;
        fs::copy_file(windowsProgram(), board / Program, ec);
        ASSERT_FALSE(ec) << ec.message();
        if (record) {
            std::ofstream(board / Program, std::ios::binary | std::ios::app) << record->ToBytes();
        }
    }

    // C: is the board's directory, as a DOSBox mount would make it.
    static std::map<std::string, std::string> drives(const fs::path& board) {
        return {{"TOVIK_DRIVES", "C=" + WindowsPath(board)}};
    }

    static Launch launch(const fs::path& board) {
        return prefix().launch(board / Program, board, drives(board));
    }

    static ::testing::AssertionResult startAtMenu(TmuxSession& copy, const fs::path& board) {
        if (auto started = copy.start(launch(board)); !started) {
            return started;
        }
        return copy.waitForText("[Q]uit TOVIK", StartTimeout);
    }

    // A start on the same files reaches the menu with no report, and Q ends it with 0.
    static void expectCleanRestart(const fs::path& board) {
        TmuxSession again;
        ASSERT_TRUE(startAtMenu(again, board));
        EXPECT_FALSE(again.screen().contains("Previous operation failed"));
        again.sendKey("q");
        EXPECT_EQ(again.waitForExit(StepTimeout), 0);
    }

    TmuxSession session;
    fs::path dir = session.scratchDir();
};

TEST_F(WineE2e, FreshCopyIsWelcomedConfiguredAndStartsAtTheMenuNextTime) {
    ASSERT_NO_FATAL_FAILURE(install(dir, std::nullopt));
    const std::string fresh = ReadText(dir / Program);
    const fs::path before = dir / "stty.before";
    const fs::path after = dir / "stty.after";
    ASSERT_TRUE(session.start(
        prefix().launchNotingTerminal(dir / Program, dir, drives(dir), before, after)));
    ASSERT_TRUE(session.waitForTextAt(4, 1, test::WelcomeLine(), StartTimeout));
    session.sendKey("Space");
    ASSERT_TRUE(session.waitForTextAt(5, 1, "[C:\\RENEGADE\\", StepTimeout));
    ASSERT_TRUE(session.waitForTextAt(8, 1, "Renegade version: 12-25 Exp and later", StepTimeout));
    ASSERT_TRUE(
        session.waitForTextAt(10, 1, "RG ^# color scheme:  1   Renegade default", StepTimeout));
    session.sendKeys({"Tab", "Tab", "Enter"});
    ASSERT_TRUE(session.waitForTextAt(22, 23, "Save this configuration info? No", StepTimeout));
    session.sendKey("y");
    ASSERT_TRUE(session.waitForText("[Q]uit TOVIK", StepTimeout));

    // The running program cannot be replaced: the new one takes its name, the old one
    // steps aside until the next start.
    const std::string saved = ReadText(dir / Program);
    ASSERT_EQ(saved.size(), fresh.size() + 126);
    EXPECT_EQ(saved.substr(0, fresh.size()), fresh);
    EXPECT_EQ(saved.substr(fresh.size()), DemoRecord().ToBytes());
    EXPECT_NE(ReadText(dir / "tovik.exe.drives").find("C=" + WindowsPath(dir)), std::string::npos);

    // Q leaves the banner, the cursor below it, and the terminal as it was before.
    session.sendKey("q");
    ASSERT_EQ(session.waitForExit(StepTimeout), 0);
    const Screen last = session.screen();
    std::vector<std::string> expected = {std::string(13, ' ') + test::BannerTitle(),
                                         "                     For BBS sysops, by the TOVIK team "
                                         "2026"};
    expected.resize(25);
    EXPECT_EQ(last.lines(), expected);
    EXPECT_EQ(last.at(1, 14).fg, ansi::BrightCyan);
    // tmux tells no cursor shown or hidden for a pane whose program ended: its place alone.
    EXPECT_EQ(last.cursor().row, 4);
    EXPECT_EQ(last.cursor().col, 1);
    EXPECT_NE(ReadText(before), "");
    EXPECT_EQ(ReadText(after), ReadText(before)) << "the terminal's settings after the program";

    TmuxSession again;
    ASSERT_TRUE(startAtMenu(again, dir));
    EXPECT_FALSE(again.screen().contains("Welcome"));
    EXPECT_FALSE(fs::exists(dir / "tovik.exe.old")) << "the replaced program is removed";
    again.sendKey("q");
    EXPECT_EQ(again.waitForExit(StepTimeout), 0);
}

// Without TOVIK_DRIVES the drives are Windows' own: the demo board in C:\RENEGADE\ of the
// prefix is found there by Setup, and the program kept in C:\TOVIK starts at the menu next
// time from any directory.
TEST_F(WineE2e, WithoutAMappingTheDrivesAreWindowsOwn) {
    const fs::path c = prefix().driveC();
    std::error_code ec;
    fs::remove_all(c / "RENEGADE", ec);
    fs::remove_all(c / "TOVIK", ec);
    ASSERT_TRUE(fs::create_directory(c / "TOVIK", ec)) << ec.message();
    ASSERT_NO_FATAL_FAILURE(install(c, std::nullopt));
    fs::rename(c / Program, c / "TOVIK" / Program, ec);
    ASSERT_FALSE(ec) << ec.message();
    const fs::path program = c / "TOVIK" / Program;
    ASSERT_TRUE(session.start(prefix().launch(program, program.parent_path())));
    ASSERT_TRUE(session.waitForTextAt(4, 1, test::WelcomeLine(), StartTimeout));
    session.sendKey("Space");
    ASSERT_TRUE(session.waitForTextAt(5, 1, "[C:\\RENEGADE\\·", StepTimeout));
    session.sendKeys({"Tab", "Tab", "Enter"});
    ASSERT_TRUE(session.waitForTextAt(22, 23, "Save this configuration info? No", StepTimeout));
    session.sendKey("y");
    ASSERT_TRUE(session.waitForText("[Q]uit TOVIK", StepTimeout));
    const std::string saved = ReadText(program);
    EXPECT_EQ(saved.substr(saved.size() - 126), DemoRecord().ToBytes());
    session.sendKey("q");
    EXPECT_EQ(session.waitForExit(StepTimeout), 0);

    TmuxSession again;
    ASSERT_TRUE(again.start(prefix().launch(program, again.scratchDir())));
    EXPECT_TRUE(again.waitForText("[Q]uit TOVIK", StartTimeout));
    again.sendKey("q");
    EXPECT_EQ(again.waitForExit(StepTimeout), 0);
    prefix().killAll();
    fs::remove_all(c / "RENEGADE", ec);
    fs::remove_all(c / "TOVIK", ec);
}

TEST_F(WineE2e, CreateEditDeleteAndAlphabetizeReachTheDisk) {
    ASSERT_NO_FATAL_FAILURE(install(dir, DemoRecord()));
    const fs::path list = misc(dir, "ACTIONS.LST");
    const std::string original = ReadText(list);
    ASSERT_TRUE(startAtMenu(session, dir));

    session.sendKey("c");
    ASSERT_TRUE(session.waitForTextAt(5, 1, "CREATE [···", StepTimeout));
    session.typeText("boop");
    session.sendKey("Enter");
    ASSERT_TRUE(session.waitForTextAt(1, 1, "CREATE: [BOOP", StepTimeout));
    session.typeText("^3You boop ^4%R^3.");
    ASSERT_TRUE(session.waitForTextAt(16, 1, "You boop Receiver.", StepTimeout));
    session.sendKey("Enter");
    for (const char* line : {"^4%S^3 boops ^4%R^3.", "^4%S^3 boops.", "^4%S^3 boops you."}) {
        session.typeText(line);
        session.sendKey("Enter");
    }
    ASSERT_TRUE(session.waitForTextAt(12, 1, "Is this what you want? No", StepTimeout));
    session.sendKey("y");
    ASSERT_TRUE(session.waitForText("CREATE [···", StepTimeout));
    const std::string boop = record("BOOP", "boop");
    EXPECT_EQ(ReadText(list), original + boop);
    session.sendKey("Escape");
    ASSERT_TRUE(session.waitForText("[Q]uit TOVIK", StepTimeout));

    // Edit: a new name and more on the receiver's line.
    session.sendKey("e");
    ASSERT_TRUE(session.waitForTextAt(5, 1, "EDIT: [···", StepTimeout));
    session.typeText("BOOP");
    session.sendKey("Enter");
    ASSERT_TRUE(session.waitForTextAt(1, 1, "EDIT: [BOOP", StepTimeout));
    session.sendBytes(XtermEnd);
    session.sendKeys({"BSpace", "BSpace"});
    session.typeText("NK");
    session.sendKey("Up");
    session.sendBytes(XtermEnd);
    session.typeText(" Ouch!");
    session.sendKey("Enter");
    ASSERT_TRUE(session.waitForText("Is this what you want? No", StepTimeout));
    session.sendKey("y");
    ASSERT_TRUE(session.waitForTextAt(5, 1, "EDIT: [···", StepTimeout));
    const std::string bonk = "BONK" + boop.substr(4, boop.size() - 6) + " Ouch!\r\n";
    EXPECT_EQ(ReadText(list), original + bonk);
    EXPECT_EQ(ReadText(misc(dir, "ACTIONS.BAK")), original + boop);
    EXPECT_FALSE(fs::exists(misc(dir, "ACTIONS.TMP")));
    session.sendKey("Escape");
    ASSERT_TRUE(session.waitForText("[Q]uit TOVIK", StepTimeout));

    session.sendKey("d");
    ASSERT_TRUE(session.waitForText("DELETE: [···", StepTimeout));
    session.typeText("BONK");
    session.sendKey("Enter");
    ASSERT_TRUE(session.waitForText("Delete this action, permanently!? No", StepTimeout));
    session.sendKey("y");
    ASSERT_TRUE(session.waitForText("DELETE: [···", StepTimeout));
    EXPECT_EQ(ReadText(list), original);
    EXPECT_EQ(ReadText(misc(dir, "ACTIONS.BAK")), original + bonk);
    session.sendKey("Escape");
    ASSERT_TRUE(session.waitForText("[Q]uit TOVIK", StepTimeout));

    session.sendKey("a");
    ASSERT_TRUE(session.waitForTextAt(5, 1, "Save as sorted? No", StepTimeout));
    session.sendKey("y");
    ASSERT_TRUE(
        session.waitForTextAt(7, 1, "Press the <ANY> key if you can find it ...", StepTimeout));
    std::vector<std::string> sorted = ListNames(original);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(ListNames(ReadText(list)), sorted);
    EXPECT_EQ(ReadText(list).size(), original.size());
    EXPECT_EQ(ReadText(misc(dir, "ACTIONS.BAK")), original);
    session.sendKey("Space");
    ASSERT_TRUE(session.waitForText("[Q]uit TOVIK", StepTimeout));
    session.sendKey("q");
    EXPECT_EQ(session.waitForExit(StepTimeout), 0);
    expectCleanRestart(dir);
}

TEST_F(WineE2e, KeyMWritesThePrintableListAndStaysInTheMenu) {
    ASSERT_NO_FATAL_FAILURE(install(dir, DemoRecord()));
    writeBytes(misc(dir, "ACTIONS.LST"), record("HUG", "hug") + record("WAVE", "wave"));
    ASSERT_TRUE(startAtMenu(session, dir));
    const Screen menu = session.screen();
    const std::string title =
        "|16%CL" + std::string(24, ' ') + "|14TOVIK v1.00 Exp. List of Actions|03\r\n";
    const std::string expected =
        title + "\r\nHUG" + std::string(13, ' ') + "WAVE" + std::string(12, ' ') +
        "\r\n\r\n    |11To use a listed action, type |14/|15[ACTION] [USER]\r\n"
        "       |11 where |15[USER] |11is who to direct the action to.\r\n";
    session.sendKey("m");
    const fs::path printable = misc(dir, "ACTIONS.ASC");
    const auto deadline = std::chrono::steady_clock::now() + StepTimeout;
    while (ReadText(printable) != expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(ReadText(printable), expected);
    EXPECT_FALSE(fs::exists(misc(dir, "ACTIONS.$$$")));
    ASSERT_TRUE(session.waitForIdle(500ms, StepTimeout));
    EXPECT_EQ(session.screen(), menu);
    session.sendKey("q");
    EXPECT_EQ(session.waitForExit(StepTimeout), 0);
}

// The program killed in the middle of a rewrite, at the moment a file of the rewrite
// appears: the list is whole, old or new, and the next start finishes the job.
TEST_F(WineE2e, AKillDuringARewriteLeavesAWholeListAndTheNextStartRecovers) {
    const LongList list = longList();
    const struct {
        const char* appears;
        bool alwaysCutShort; // the rewrite is surely not done when the name appears
    } points[] = {{"ACTIONS.TMP", true}, {"ACTIONS.BAK", false}};
    for (const auto& [appears, alwaysCutShort] : points) {
        SCOPED_TRACE(appears);
        TmuxSession copy;
        const fs::path board = copy.scratchDir();
        ASSERT_NO_FATAL_FAILURE(install(board, DemoRecord()));
        const fs::path lst = misc(board, "ACTIONS.LST");
        writeBytes(lst, list.descending);
        ASSERT_TRUE(startAtMenu(copy, board));
        const int pid = WindowsProcess(copy, Program);
        ASSERT_NE(pid, 0);

        const NameWatch watch(lst.parent_path());
        copy.sendKey("a");
        ASSERT_TRUE(copy.waitForTextAt(5, 1, "Save as sorted? No", StepTimeout));
        copy.sendKey("y");
        ASSERT_TRUE(watch.waitFor(appears, StepTimeout)) << appears << " never appeared";
        ::kill(pid, SIGKILL);
        EXPECT_EQ(copy.waitForExit(StepTimeout), 128 + SIGKILL);
        const bool cutShort = fs::exists(misc(board, "ACTIONS.TMP"));
        if (alwaysCutShort) {
            EXPECT_TRUE(cutShort) << "killed after the rewrite was done";
        }
        const std::string left = ReadText(lst);
        EXPECT_TRUE(left == list.descending || left == list.ascending)
            << "ACTIONS.LST is neither the old list nor the new one (" << left.size() << " bytes)";
        prefix().killAll();

        TmuxSession next;
        ASSERT_TRUE(next.start(launch(board)));
        // The killed copy's lock went with it: nothing waits for it.
        if (cutShort) {
            ASSERT_TRUE(next.waitForTextAt(
                4, 1, "Previous operation failed!  Restoring original ACTIONS.LST!", StartTimeout));
            ASSERT_TRUE(next.waitForText("Press the <ANY> key", StepTimeout));
            next.sendKey("Space");
        }
        ASSERT_TRUE(next.waitForText("[Q]uit TOVIK", cutShort ? StepTimeout : StartTimeout));
        EXPECT_FALSE(next.screen().contains("Another TOVIK"));
        EXPECT_EQ(ReadText(lst), cutShort ? list.descending : list.ascending);
        EXPECT_FALSE(fs::exists(misc(board, "ACTIONS.TMP")));
        next.sendKey("q");
        EXPECT_EQ(next.waitForExit(StepTimeout), 0);
        expectCleanRestart(board);
        prefix().killAll();
    }
}

// The list's lock as another copy in the middle of a change holds it: Windows' lock on its
// byte, which wine takes as a Unix lock on the same byte, and the note saying who it is.
class LockHolder {
public:
    explicit LockHolder(const fs::path& note) {
        fd_ = ::open(note.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        const std::string text = "sysop2 4242 " + std::to_string(std::time(nullptr)) + "\r\n";
        struct flock byte {};
        byte.l_type = F_WRLCK;
        byte.l_whence = SEEK_SET;
        byte.l_start = static_cast<off_t>(0x7FFFFFFF) << 32; // the byte tovik.exe locks
        byte.l_len = 1;
        held_ = fd_ >= 0 && ::write(fd_, text.data(), text.size()) == ssize_t(text.size()) &&
                ::fcntl(fd_, F_SETLK, &byte) == 0;
    }
    ~LockHolder() { release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool held() const { return held_; }
    // As the holder ending does: the note emptied, the lock gone.
    void release() {
        if (fd_ >= 0) {
            EXPECT_EQ(::ftruncate(fd_, 0), 0);
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_ = -1;
    bool held_ = false;
};

// Two copies on one board: neither waits while the other is at a prompt; while a change is
// written, another copy's change waits and says who holds the list, a copy started then
// waits before it touches the list (Esc ends it), and the waiting change goes in after.
TEST_F(WineE2e, CopiesWaitOnlyWhileAnotherWritesTheList) {
    ASSERT_NO_FATAL_FAILURE(install(dir, DemoRecord()));
    const fs::path lst = misc(dir, "ACTIONS.LST");
    TmuxSession other;
    ASSERT_TRUE(startAtMenu(session, dir));
    ASSERT_TRUE(startAtMenu(other, dir));
    other.sendKey("e");
    ASSERT_TRUE(other.waitForText("EDIT: [···", StepTimeout));
    session.sendKey("d");
    ASSERT_TRUE(session.waitForText("DELETE: [···", StepTimeout))
        << "no wait on the other's prompt";
    session.sendKey("Escape");
    ASSERT_TRUE(session.waitForText("[Q]uit TOVIK", StepTimeout));
    other.sendKey("Escape");
    ASSERT_TRUE(other.waitForText("[Q]uit TOVIK", StepTimeout));

    LockHolder holder(misc(dir, ".tovik-lock"));
    ASSERT_TRUE(holder.held());
    const std::string before = ReadText(lst);
    session.sendKey("d");
    ASSERT_TRUE(session.waitForText("DELETE: [···", StepTimeout));
    session.typeText("WAVE");
    session.sendKey("Enter");
    ASSERT_TRUE(session.waitForText("Delete this action, permanently!? No", StepTimeout));
    session.sendKey("y");
    ASSERT_TRUE(session.waitForText(
        "Another TOVIK is changing the action list in C:\\RENEGADE\\MISC\\", StepTimeout));
    ASSERT_TRUE(session.waitForText("(sysop2, process 4242, since ", StepTimeout));
    ASSERT_TRUE(session.waitForText("Waiting until it is done", StepTimeout));
    EXPECT_EQ(ReadText(lst), before);

    TmuxSession third;
    ASSERT_TRUE(third.start(launch(dir)));
    ASSERT_TRUE(third.waitForText("Another TOVIK is changing", StartTimeout));
    third.sendKey("Escape");
    ASSERT_TRUE(third.waitForText("Nothing was changed.", StepTimeout));
    EXPECT_EQ(third.waitForExit(StepTimeout), 1);
    EXPECT_EQ(ReadText(lst), before);

    holder.release();
    ASSERT_TRUE(session.waitForText("DELETE: [···", StepTimeout));
    const std::string after = ReadText(lst);
    std::vector<std::string> expected = ListNames(before);
    std::erase(expected, "WAVE");
    EXPECT_EQ(ListNames(after), expected);
    EXPECT_EQ(ReadText(misc(dir, "ACTIONS.BAK")), before);
    EXPECT_FALSE(fs::exists(misc(dir, "ACTIONS.TMP")));
    EXPECT_EQ(ReadText(misc(dir, ".tovik-lock")), "") << "the note is emptied with the lock";

    // The other copy learns of it before its own change.
    other.sendKey("d");
    ASSERT_TRUE(other.waitForText("ACTIONS.LST was changed by another program", StepTimeout));
    other.sendKey("Space");
    ASSERT_TRUE(other.waitForText("DELETE: [···", StepTimeout));
    other.typeText("WAVE");
    other.sendKey("Enter");
    ASSERT_TRUE(other.waitForText("No such action found!", StepTimeout));
    EXPECT_EQ(ReadText(lst), after);
}

} // namespace
} // namespace tovik::e2e
