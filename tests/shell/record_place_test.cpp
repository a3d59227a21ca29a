// Where the record is kept: the program file when it may be replaced, else a file of the
// user's own; how start-up finds it there, and what a save that cannot be made says.
#include "platform/files/replace_file.h"
#include "shell/config_save.h"
#include "shell/program_file.h"
#include "shell/startup.h"
#include "shell/user_record.h"
#include "support/installation.h"
#include "support/test_console.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tovik {
namespace {

namespace fs = std::filesystem;
using test::Installation;
using test::ReadText;
using test::TestConsole;

// Serves as both user and group id where a test run by root has to give a file to somebody else.
constexpr unsigned Nobody = 65534;

// The record that gets saved or planted here. It differs from Configured(2, 2), which one start-up
// test puts in the program file, so comparing records tells which of the two files was read.
ConfigRecord Saved() {
    return Installation::Configured(1, 3);
}

// An installation in a temporary tree and a Program whose user's file lies inside that same tree,
// so a save that goes to the user's file never touches the home directory of whoever runs the
// tests.
struct Place : ::testing::Test {
    Place() {
        program.ProgramPath = install.programFile().string();
        program.ImageSize = Installation::ImageSize;
        program.UserRecordPath = userFile().string();
    }
    // Builds the name only. Neither the file nor its directory is made here, because several cases
    // check that the save makes them, and with which permissions.
    fs::path userFile() const { return install.tree.root() / "home/.config/tovik/config"; }

    // The order of these three members matters: program is built from the console of t and the
    // view of install, so both must be declared, and thus constructed, before it.
    Installation install;
    TestConsole t;
    Program program{t.console(), install.view(), install.programFile().string()};
};

struct PlaceCase {
    const char* what;
    RecordHome recordIn;
    std::function<void(Place&)> prepare;
    bool inProgramFile; // else in the user's file
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of a dump
// of the struct's bytes.
void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.what;
}

// Place already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class SavedWhere : public Place, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(SavedWhere, OnePlaceGetsTheRecordAndTheOtherStaysAsItWas) {
    const PlaceCase& c = GetParam();
    // Set before prepare runs, so that a case could still override it.
    program.RecordIn = c.recordIn;
    c.prepare(*this);
    const std::string before = install.programBytes();

    // SaveConfiguration returns the lines to show the user, so an empty vector is how it reports
    // success.
    EXPECT_EQ(SaveConfiguration(program, Saved()), std::vector<std::string>{});
    if (c.inProgramFile) {
        // Cutting the old bytes at ImageSize drops any record that stood there. The expected file
        // is therefore the untouched image with exactly one record behind it, never two in a row.
        EXPECT_EQ(install.programBytes(),
                  before.substr(0, Installation::ImageSize) + Saved().ToBytes());
        EXPECT_FALSE(fs::exists(userFile()));
    } else {
        EXPECT_EQ(install.programBytes(), before);
        EXPECT_EQ(ReadText(userFile()), Saved().ToBytes());
        // The mask keeps the set-id and sticky bits as well as the nine permission bits, so the
        // file must have exactly mode 0600: readable and writable by its owner and closed to
        // others.
        EXPECT_EQ(fs::status(userFile()).permissions() & fs::perms::mask, fs::perms(0600));
        EXPECT_EQ(fs::status(userFile().parent_path()).permissions() & fs::perms::mask,
                  fs::perms(0700));
        // The new contents are first written beside the target under this name. Nothing may remain
        // of it once the save has succeeded.
        EXPECT_FALSE(fs::exists(userFile().string() + ".new"));
    }
}

// The program file gets the record when it may be replaced and is not the packaged one. Being
// packaged is a matter of path: the same writable file changes sides when PackagedPath equals its
// own ProgramPath. A record that was found in the user's file goes back there, even though the
// program file is writable.
const PlaceCase PlaceCases[] = {
    {"writable program file without a record", RecordHome::None, [](Place&) {}, true},
    {"writable program file with its record", RecordHome::ProgramFile, [](Place&) {}, true},
    {"read-only program file", RecordHome::None,
     [](Place& p) { fs::permissions(p.install.programFile(), fs::perms(0555)); }, false},
    {"the packaged program file", RecordHome::None,
     [](Place& p) { p.program.PackagedPath = p.program.ProgramPath; }, false},
    {"a copy of the packaged program file", RecordHome::None,
     [](Place& p) { p.program.PackagedPath = "/usr/bin/tovik"; }, true},
    {"record found in the user's file", RecordHome::UserFile, [](Place&) {}, false},
};
INSTANTIATE_TEST_SUITE_P(RecordPlace, SavedWhere, ::testing::ValuesIn(PlaceCases),
                         test::CaseName<PlaceCase>);

struct FailureCase {
    const char* what;
    RecordHome recordIn;
    std::function<void(Place&)> prepare;
    // "@" stands for the program file, "~" for the user's directory.
    std::vector<std::string> lines;
};
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.what;
}

// Runs each case on a program file that starts out read-only, the opposite of the fixture above.
class SaveFails : public Place, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SaveFails, SaysWhereItTriedWhyAndTheWayOut) {
    const FailureCase& c = GetParam();
    program.RecordIn = c.recordIn;
    // Comes before prepare on purpose: the cases about a writable copy undo it with mode 0755, the
    // others rely on it.
    fs::permissions(install.programFile(), fs::perms(0555));
    c.prepare(*this);
    const std::string before = install.programBytes();

    std::vector<std::string> expected;
    // Taken by value, since the marks are replaced in the line and the parameter itself is const.
    for (std::string line : c.lines) {
        // Both pairs must have the same type for the list to be deduced, hence the string() on the
        // second path. Each mark is replaced once per line, so a line may hold each of them at
        // most once.
        for (const auto& [mark, path] : {std::pair{'@', program.ProgramPath},
                                         std::pair{'~', userFile().parent_path().string()}}) {
            if (const auto at = line.find(mark); at != std::string::npos) {
                // Replaces the mark alone and keeps what follows: "@.new: not a regular file"
                // becomes the program file's path with ".new: not a regular file" behind it.
                line.replace(at, 1, path);
            }
        }
        expected.push_back(line);
    }
    const std::vector<std::string> lines = SaveConfiguration(program, Saved());
    EXPECT_EQ(lines, expected);
    // Stops the test here on an empty result, because back() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_LE(lines.back().size(), 80u) << "the way out fits its row";
    EXPECT_EQ(install.programBytes(), before);
}

// The last line of each message depends on why the save failed, so the cases pair every cause with
// its own way out. In the last case a regular file stands where home/.config should be a
// directory, which makes the system answer "Not a directory".
const FailureCase FailureCases[] = {
    // A copy that may be written never falls back on the user's file, which every other
    // copy (and the packaged program) would then read.
    {"a writable copy whose replacement cannot be made",
     RecordHome::None,
     [](Place& p) {
         fs::permissions(p.install.programFile(), fs::perms(0755));
         // A directory occupies the name the new contents need. The entry inside keeps it from
         // being empty, so a plain remove cannot clear it away either.
         p.install.tree.dir("bin/TOVIK.EXE.new/keep");
     },
     {"Cannot open for writing @.new: not a regular file",
      "Not saved. A copy that may be written keeps its record in its own program file."}},
    // Its own record too: the way out is never to make writable what is writable.
    {"a writable copy with a record whose replacement cannot be made",
     RecordHome::ProgramFile,
     [](Place& p) {
         fs::permissions(p.install.programFile(), fs::perms(0755));
         p.install.tree.dir("bin/TOVIK.EXE.new/keep");
     },
     {"Cannot open for writing @.new: not a regular file",
      "Not saved. A copy that may be written keeps its record in its own program file."}},
    {"record kept in a read-only program file",
     RecordHome::ProgramFile,
     [](Place&) {},
     {"Cannot save in @: it is read-only",
      "Not saved. Make the program file writable, or run a copy without a record."}},
    {"no user's file can be named",
     RecordHome::None,
     [](Place& p) {
         // An empty path means that no user's file could be named. The text in UserRecordProblem
         // then has to appear word for word behind "Cannot save in a file of your own: ".
         p.program.UserRecordPath.clear();
         p.program.UserRecordProblem = "neither XDG_CONFIG_HOME nor HOME names a directory";
     },
     {"Cannot save in @: it is read-only",
      "Cannot save in a file of your own: neither XDG_CONFIG_HOME nor HOME names a directory",
      "Not saved. Set XDG_CONFIG_HOME to a writable directory, or run a writable copy."}},
    {"the user's directory cannot be made",
     RecordHome::None,
     [](Place& p) { p.install.tree.file("home/.config", "a file where the directory must go"); },
     {"Cannot save in @: it is read-only", "Cannot make the directory ~: Not a directory",
      "Not saved. Set XDG_CONFIG_HOME to a writable directory, or run a writable copy."}},
};
INSTANTIATE_TEST_SUITE_P(RecordPlace, SaveFails, ::testing::ValuesIn(FailureCases),
                         test::CaseName<FailureCase>);

// --- Start-up ------------------------------------------------------------------------------

TEST_F(Place, StartUpReadsTheUsersFileWhenTheProgramFileHasNoRecord) {
    install.tree.file("home/.config/tovik/config", Saved().ToBytes());
    fs::permissions(install.programFile(), fs::perms(0555));
    // Starts with the value the test does not expect, so the check below cannot pass unless
    // StartUp has really assigned a result.
    StartUpResult result = StartUpResult::Setup;
    EXPECT_EQ(t.run([&] { result = StartUp(program); }), TestConsole::Returned);
    EXPECT_EQ(result, StartUpResult::MainMenu);
    EXPECT_EQ(program.Config, Saved());
    EXPECT_EQ(program.RecordIn, RecordHome::UserFile);
}

TEST_F(Place, ARecordInTheProgramFileComesFirst) {
    // Both files now hold a valid record with different contents. Config must equal the one
    // written here, and RecordIn must name the program file, as later saves depend on it.
    install.writeProgramFile(Installation::Configured(2, 2));
    install.tree.file("home/.config/tovik/config", Saved().ToBytes());
    EXPECT_EQ(t.run([&] { StartUp(program); }), TestConsole::Returned);
    EXPECT_EQ(program.Config, Installation::Configured(2, 2));
    EXPECT_EQ(program.RecordIn, RecordHome::ProgramFile);
}

// A copy that may hold its own record never reads the user's file: it welcomes and sets
// itself up, and its save stays in its own program file.
TEST_F(Place, AWritableCopyWithoutARecordIgnoresTheUsersFile) {
    install.tree.file("home/.config/tovik/config", Saved().ToBytes());
    // The one key that the welcome waits for. Start-up that took the user's file would go to the
    // main menu and leave result at its initial value.
    t.keys({test::Ch(' ')});
    StartUpResult result = StartUpResult::MainMenu;
    EXPECT_EQ(t.run([&] { result = StartUp(program); }), TestConsole::Returned);
    EXPECT_EQ(result, StartUpResult::Setup);
    EXPECT_EQ(program.RecordIn, RecordHome::None);
    EXPECT_EQ(program.Config, ConfigRecord::New());
    EXPECT_EQ(ReadText(userFile()), Saved().ToBytes());
}

TEST_F(Place, DamagedUsersFileIsNamedInTheMessage) {
    // A record is valid at exactly ConfigRecordSize bytes, so an empty file and one byte too few
    // or too many cover both sides of that length.
    for (const std::size_t size : {std::size_t{0}, ConfigRecordSize - 1, ConfigRecordSize + 1}) {
        SCOPED_TRACE(size);
        install.tree.file("home/.config/tovik/config", std::string(size, 'x'));
        // Each size gets its own console and Program, so neither the screen nor a record of the
        // previous round can satisfy the checks.
        TestConsole console;
        fs::permissions(install.programFile(), fs::perms(0555));
        Program damaged{console.console(), install.view(), install.programFile().string()};
        damaged.UserRecordPath = userFile().string();
        console.keys({test::Ch(' ')});
        // The value 1 in place of Returned shows that StartUp ended the session itself and did not
        // come back to its caller.
        EXPECT_EQ(console.run([&] { StartUp(damaged); }), 1);
        // A long name runs on into the next row.
        EXPECT_EQ(console.row(4, false) + console.row(5),
                  userFile().string() + " CONTAINS INVALID CONFIG DATA.  Get original!");
    }
}

// --- Replacing a file ----------------------------------------------------------------------

TEST(ReplaceFile, PlantedOrStaleNewFileNeverRedirectsTheSave) {
    struct Case {
        const char* what;
        // Receives the name the save will use for its new contents and a file that must survive
        // whatever is planted there.
        std::function<void(const fs::path& next, const fs::path& victim)> plant;
    };
    const Case cases[] = {
        {"link to another file",
         [](const fs::path& next, const fs::path& victim) { fs::create_symlink(victim, next); }},
        {"dangling link",
         [](const fs::path& next, const fs::path& victim) {
             // The target does not exist. Opening the link for writing would create it, which the
             // last check of the loop would notice.
             fs::create_symlink(victim.string() + "x", next);
         }},
        {"stale new file",
         [](const fs::path& next, const fs::path&) { std::ofstream(next) << "half"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempTree tree;
        const fs::path file = tree.file("TOVIK.EXE", test::ProgramFileBytes(1024));
        const fs::path victim = tree.file("victim", "keep me");
        c.plant(fs::path(file.string() + ".new"), victim);

        IoError error;
        ASSERT_TRUE(WriteConfigRecord(file.string(), 1024, Saved(), error)) << error.message();
        // The 1024 bytes of the image followed by the record, with nothing of the planted "half"
        // left in between.
        EXPECT_EQ(ReadText(file), test::ProgramFileBytes(1024, Saved()));
        EXPECT_EQ(ReadText(victim), "keep me");
        // Looks at the link itself. A plain exists() follows links and would report a dangling one
        // as absent although it still lies there.
        EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path(file.string() + ".new"))));
        EXPECT_FALSE(fs::exists(victim.string() + "x"));
    }
}

TEST(ReplaceFile, KeepsOwnerGroupAndMode) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file to another user";
    }
    test::TempTree tree;
    const fs::path file = tree.file("TOVIK.EXE", test::ProgramFileBytes(1024));
    ASSERT_EQ(::chown(file.c_str(), Nobody, Nobody), 0);
    // Must follow the chown, since changing the owner can clear the set-user-ID bit. Mode 04750
    // contains that bit, so losing it in the replacement would show.
    ASSERT_EQ(::chmod(file.c_str(), 04750), 0);

    IoError error;
    ASSERT_TRUE(WriteConfigRecord(file.string(), 1024, Saved(), error)) << error.message();
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, Nobody);
    EXPECT_EQ(st.st_gid, Nobody);
    // Masks out the file type that st_mode also carries and leaves the twelve mode bits for the
    // comparison.
    EXPECT_EQ(st.st_mode & 07777, 04750u);
    EXPECT_EQ(ReadText(file), test::ProgramFileBytes(1024, Saved()));
}

// No value means that the file may be replaced; otherwise the result is the reason, worded to
// follow "Cannot save in ...: ". Root could write to a file of mode 0555 all the same, so the
// answer has to come from the mode bits and not from trying to open it.
TEST(WhyNotReplaceable, ModeBitsHoldForRootToo) {
    test::TempTree tree;
    const fs::path file = tree.file("TOVIK.EXE", "x");
    EXPECT_EQ(hostaccess::WhyNotReplaceable(file.string()), std::nullopt);
    fs::permissions(file, fs::perms(0555));
    EXPECT_EQ(hostaccess::WhyNotReplaceable(file.string()), "it is read-only");
    EXPECT_EQ(hostaccess::WhyNotReplaceable(tree.dir("dir").string()), "it is not a regular file");
    if (::geteuid() == 0) {
        fs::permissions(file, fs::perms(0755));
        ASSERT_EQ(::chown(file.c_str(), Nobody, Nobody), 0);
        EXPECT_EQ(hostaccess::WhyNotReplaceable(file.string()), std::nullopt)
            << "root keeps a user's copy its owner's";
    }
}

} // namespace
} // namespace tovik
