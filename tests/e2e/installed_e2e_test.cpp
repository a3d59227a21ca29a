// The program installed as the package installs it: a root-owned, read-only file that an
// ordinary user runs, and the package's own build that not even root's Setup changes.
#include "e2e/demo_install.h"
#include "e2e/subprocess.h"
#include "support/temp_tree.h"
#include "support/version_texts.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tovik::e2e {
namespace {
namespace fs = std::filesystem;

using test::ReadText;
using test::TempTree;

// Sets up a program file with a chosen owner and mode, takes a demo board through the welcome and
// Setup in tmux, then checks which file received the configuration record. Snapshots of bytes,
// owner and mode taken before the first start show whether the program file changed. Trees must be
// filled before they are handed to the other user, and handed over before the program starts. Each
// test skips itself unless it runs as root.
constexpr unsigned Nobody = 65534;

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper it would end
// only the helper. It comes first in a test, before anything is created.
#define TOVIK_NEEDS_ROOT()                                                                         \
    if (::geteuid() != 0) {                                                                        \
        GTEST_SKIP() << "needs root to run the program as another user";                           \
    }

// lchown and symlink_status act on a link itself, so a link in the tree never passes ownership to
// its target. The uid serves as the group id too. Files created after the call keep their creator
// as owner.
void GiveTo(const fs::path& path, unsigned uid) {
    ASSERT_EQ(::lchown(path.c_str(), uid, uid), 0) << path;
    if (fs::is_directory(fs::symlink_status(path))) {
        for (const auto& entry : fs::recursive_directory_iterator(path)) {
            ASSERT_EQ(::lchown(entry.path().c_str(), uid, uid), 0) << entry.path();
        }
    }
}

struct FileState {
    std::string bytes;
    unsigned uid = 0;
    unsigned mode = 0;
    friend bool operator==(const FileState&, const FileState&) = default;
};
// Unlike GiveTo this follows links. The mask drops the file type and keeps the permission bits: a
// regular file's 0100555 becomes 0555. A failed stat is reported, but the caller still gets a
// value, as ASSERT cannot be used in a function that returns one.
FileState StateOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return FileState{ReadText(path), static_cast<unsigned>(st.st_uid),
                     static_cast<unsigned>(st.st_mode & 07777)};
}

// `cmake --install` of this build into `prefix`, the program made root's and read-only.
fs::path InstallInto(const fs::path& prefix) {
    // cmake --install wants the build directory, taken here as the one that holds the program.
    const std::string build = fs::path(tovikBinary()).parent_path().string();
    const ProcessResult installed =
        runProcess(TOVIK_CMAKE, {"--install", build, "--prefix", prefix.string()},
                   {"PATH=/usr/bin:/bin"}, std::chrono::seconds(60));
    EXPECT_EQ(installed.status, 0) << installed.out << installed.err;
    const fs::path binary = prefix / "bin/tovik";
    EXPECT_EQ(::chown(binary.c_str(), 0, 0), 0);
    // Everyone may run the file and no one has a write bit, though root is not bound by that.
    EXPECT_EQ(::chmod(binary.c_str(), 0555), 0);
    return binary;
}

// setpriv changes the ids and then becomes the program, so the exit status is the program's own.
// Clearing the groups keeps root's supplementary groups from granting access. The ids repeat the
// value of Nobody and must change with it. HOME is set because setpriv leaves it alone.
Launch AsNobody(const fs::path& binary, const fs::path& board, const fs::path& home) {
    return Launch{.command = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                              "--clear-groups", "--", binary.string()},
                  .workDir = board,
                  .env = {{"TOVIK_DRIVES", "C=" + board.string()}, {"HOME", home.string()}}};
}

// The welcome, then Setup's proposals saved as they are.
::testing::AssertionResult WelcomeAndSave(TmuxSession& session) {
    // Each key waits for the screen that asks for it; a failed wait is returned with its own
    // message.
    if (auto shown = session.waitForTextAt(4, 1, test::WelcomeLine()); !shown) {
        return shown;
    }
    session.sendKey("Space");
    if (auto shown = session.waitForTextAt(10, 1, "RG ^# color scheme:  1   Renegade default");
        !shown) {
        return shown;
    }
    session.sendKeys({"Tab", "Tab", "Enter"});
    if (auto shown = session.waitForTextAt(22, 23, "Save this configuration info? No"); !shown) {
        return shown;
    }
    // What comes after the answer is left to the caller: the main menu, or the report of a failed
    // save.
    session.sendKey("y");
    return ::testing::AssertionSuccess();
}

// A scratch tree that another user may walk through.
struct Scratch {
    Scratch() { fs::permissions(tree.root(), fs::perms(0755)); }
    TempTree tree;
    // Members are initialised in this order, so the tree must stay declared above the directories
    // made in it.
    fs::path board = tree.dir("board");
    fs::path home = tree.dir("home");
};

TEST(InstalledE2e, OrdinaryUserKeepsTheRecordInTheirOwnFile) {
    TOVIK_NEEDS_ROOT();
    Scratch s;
    const fs::path binary = InstallInto(s.tree.root() / "prefix");
    const FileState installed = StateOf(binary);
    InstallDemo(s.board);
    GiveTo(s.board, Nobody);
    GiveTo(s.home, Nobody);

    TmuxSession first;
    ASSERT_TRUE(first.start(AsNobody(binary, s.board, s.home)));
    ASSERT_TRUE(WelcomeAndSave(first));
    ASSERT_TRUE(first.waitForText("[Q]uit TOVIK"));
    first.sendKey("q");
    ASSERT_EQ(first.waitForExit(), 0);

    const fs::path record = s.home / ".config/tovik/config";
    EXPECT_EQ(StateOf(record), (FileState{DemoRecord().ToBytes(), Nobody, 0600}));
    EXPECT_EQ(StateOf(binary), installed);
    // No half-made replacement may stay beside the program; symlink_status would notice even a
    // dangling link.
    EXPECT_FALSE(fs::exists(fs::symlink_status(binary.string() + ".new")));

    TmuxSession again;
    ASSERT_TRUE(again.start(AsNobody(binary, s.board, s.home)));
    EXPECT_TRUE(again.waitForText("[Q]uit TOVIK"));
    EXPECT_FALSE(again.screen().contains("Welcome"));
    again.sendKey("q");
    EXPECT_EQ(again.waitForExit(), 0);
}

TEST(InstalledE2e, DamagedRecordOfTheUserIsNamed) {
    TOVIK_NEEDS_ROOT();
    Scratch s;
    const fs::path binary = InstallInto(s.tree.root() / "prefix");
    InstallDemo(s.board);
    const fs::path record = s.home / ".config/tovik/config";
    fs::create_directories(record.parent_path());
    // Dropping the first byte leaves the record one byte short and every other byte one place
    // early. The temporary stream closes at the semicolon, so the file is complete before the
    // program starts.
    std::ofstream(record, std::ios::binary) << DemoRecord().ToBytes().substr(1);
    GiveTo(s.board, Nobody);
    GiveTo(s.home, Nobody);

    TmuxSession session;
    ASSERT_TRUE(session.start(AsNobody(binary, s.board, s.home)));
    // The message runs on into the next row.
    ASSERT_TRUE(session.waitForTextAt(4, 1, record.string() + " CONTAINS INVALID CONFIG"));
    EXPECT_TRUE(session.waitForText("Get original!"));
    session.sendKey("Space");
    EXPECT_EQ(session.waitForExit(), 1);
}

TEST(InstalledE2e, SaveWithNowhereToGoSaysWhereItTriedAndTheWayOut) {
    TOVIK_NEEDS_ROOT();
    Scratch s;
    const fs::path binary = InstallInto(s.tree.root() / "prefix");
    InstallDemo(s.board);
    GiveTo(s.board, Nobody);
    // The user's home stays root's.

    TmuxSession session;
    ASSERT_TRUE(session.start(AsNobody(binary, s.board, s.home)));
    ASSERT_TRUE(WelcomeAndSave(session));
    ASSERT_TRUE(session.waitForText("Cannot save in " + binary.string() + ": it is read-only"));
    EXPECT_TRUE(session.waitForText("Cannot make the directory " + (s.home / ".config").string() +
                                    ": Permission denied"));
    EXPECT_TRUE(session.waitForText(
        "Not saved. Set XDG_CONFIG_HOME to a writable directory, or run a writable copy."));
    EXPECT_TRUE(session.waitForTextAt(23, 1, "Press the <ANY> key if you can find it ..."));
    EXPECT_TRUE(session.waitForTextAt(1, 14, "TOVIK version " + std::string(ProgramVersion)))
        << "nothing scrolled";
    EXPECT_TRUE(session.waitForTextAt(22, 23, "Save this configuration info? Yes"));
    // A key starts again from the welcome; Alt-X leaves.
    session.sendKey("Space");
    ASSERT_TRUE(session.waitForTextAt(4, 1, test::WelcomeLine()));
    session.sendKey("Space");
    ASSERT_TRUE(session.waitForText("Press Alt-X to abort"));
    session.sendKey("M-x");
    EXPECT_EQ(session.waitForExit(), 0);
}

TEST(InstalledE2e, RootsSetupLeavesThePackagedProgramFileAsItWas) {
    TOVIK_NEEDS_ROOT();
    Scratch s;
    // The package's build, at the one place it knows as its own.
    const fs::path binary = TOVIK_PACKAGED_BINARY;
    fs::create_directories(binary.parent_path());
    // A run that stops at an ASSERT never reaches the removal at the end, so a leftover file must
    // be overwritten.
    fs::copy_file(TOVIK_PACKAGED_BUILD, binary, fs::copy_options::overwrite_existing);
    // The owner may write here, so permissions are not what keeps the file unchanged.
    fs::permissions(binary, fs::perms(0755));
    const FileState installed = StateOf(binary);
    InstallDemo(s.board);
    const Launch launch{
        .command = {binary.string()},
        .workDir = s.board,
        .env = {{"TOVIK_DRIVES", "C=" + s.board.string()}, {"HOME", s.home.string()}}};

    TmuxSession first;
    ASSERT_TRUE(first.start(launch));
    ASSERT_TRUE(WelcomeAndSave(first));
    ASSERT_TRUE(first.waitForText("[Q]uit TOVIK"));
    first.sendKey("q");
    ASSERT_EQ(first.waitForExit(), 0);
    EXPECT_EQ(StateOf(binary), installed);
    EXPECT_EQ(ReadText(s.home / ".config/tovik/config"), DemoRecord().ToBytes());

    TmuxSession again;
    ASSERT_TRUE(again.start(launch));
    EXPECT_TRUE(again.waitForText("[Q]uit TOVIK"));
    again.sendKey("q");
    EXPECT_EQ(again.waitForExit(), 0);
    // Three steps up from /a/b/c/d is /a, and everything below it goes, so the configured path
    // must lie under a directory that belongs to this test alone.
    fs::remove_all(binary.parent_path().parent_path().parent_path());
}

TEST(InstalledE2e, RootsSaveKeepsAUsersCopyTheirs) {
    TOVIK_NEEDS_ROOT();
    Scratch s;
    InstallDemo(s.board);
    const fs::path copy = s.board / "tovik";
    GiveTo(copy, Nobody);
    fs::permissions(copy, fs::perms(0750));
    const FileState fresh = StateOf(copy);

    TmuxSession session;
    Launch launch = DemoLaunch(s.board);
    // Points HOME at the scratch directory, so that the final check looks where a per-user record
    // would have gone.
    launch.env["HOME"] = s.home.string();
    ASSERT_TRUE(session.start(launch));
    ASSERT_TRUE(WelcomeAndSave(session));
    ASSERT_TRUE(session.waitForText("[Q]uit TOVIK"));
    session.sendKey("q");
    ASSERT_EQ(session.waitForExit(), 0);
    // The record is appended to the program's old bytes. Owner and mode must survive as well,
    // although root did the writing.
    EXPECT_EQ(StateOf(copy), (FileState{fresh.bytes + DemoRecord().ToBytes(), Nobody, fresh.mode}));
    EXPECT_FALSE(fs::exists(s.home / ".config"));
}

} // namespace
} // namespace tovik::e2e
