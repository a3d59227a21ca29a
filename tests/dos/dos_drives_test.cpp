/*
 * Checks how ParseDriveTable turns a TOVIK_DRIVES value, a start directory and a directory check
 * into a table of DOS drives with a current drive and directory, or into an error. Most tests pass
 * a fake directory check, so their results don't depend on the disk of the machine. The later ones
 * build real directory trees and pass CanonicalDirectory, to cover symbolic links, plain files and
 * Windows short names. Every test looks at the table or the error first, since only one outcome is
 * expected for each input.
 */
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_view.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace tovik {
namespace {

namespace fs = std::filesystem;

// A host with these directories, all of them canonical already.
DirectoryCheck fakeHost() {
    // Works on the path text alone: lexically_normal reads no disk. A directory outside the set
    // gives nullopt, which is how the tests get a missing one such as /nope or /gone.
    return [](const fs::path& dir) -> std::optional<fs::path> {
        static const std::set<fs::path> dirs = {
            "/start",
            "/home/sysop/dosbox",
            "/home/sysop/dosbox/bbs",
            "/home/sysop/dosbox/bbs/data",
            "/home/sysop/dosbox/Long Name/bbs",
            "/srv/bb",
            "/srv/bbs",
            "/srv/bbs/bbs",
        };
        const fs::path normal = dir.lexically_normal();
        return dirs.contains(normal) ? std::optional(normal) : std::nullopt;
    };
}

// The expected directory is relative to the root of the drive, in upper case with backslashes and
// no leading one; an empty string is the root itself.
struct CurrentCase {
    const char* value; // null: TOVIK_DRIVES unset
    const char* start;
    char drive;
    const char* dir;
};

// In the third row C is /home/sysop/dosbox, so the start directory leaves bbs/data below it and
// gives BBS\DATA. The relative row C=bbs is taken from the start directory and becomes
// /home/sysop/dosbox/bbs; the start lies above that, so C is current only as the first drive
// named.
TEST(ParseDriveTable, CurrentDriveAndDirectory) {
    const CurrentCase cases[] = {
        {nullptr, "/start", 'C', ""},
        {nullptr, "/home/sysop/dosbox/bbs/data", 'C', ""},
        {"C=/home/sysop/dosbox;D=/srv/bbs", "/home/sysop/dosbox/bbs/data", 'C', "BBS\\DATA"},
        {"C=/home/sysop/dosbox;D=/srv/bbs", "/srv/bbs/bbs", 'D', "BBS"},
        // the deepest drive wins, whichever comes first
        {"C=/home/sysop/dosbox;E=/home/sysop/dosbox/bbs", "/home/sysop/dosbox/bbs/data", 'E',
         "DATA"},
        {"E=/home/sysop/dosbox/bbs;C=/home/sysop/dosbox", "/home/sysop/dosbox/bbs/data", 'E',
         "DATA"},
        {"C=/home/sysop/dosbox", "/home/sysop/dosbox", 'C', ""},
        // a part that is no DOS name puts us at the root
        {"C=/home/sysop/dosbox", "/home/sysop/dosbox/Long Name/bbs", 'C', ""},
        // no drive holds the start directory: the first one named, at its root
        {"D=/srv/bbs;C=/home/sysop/dosbox", "/start", 'D', ""},
        // whole components only: /srv/bb does not hold /srv/bbs
        {"C=/srv/bb;D=/home/sysop/dosbox", "/srv/bbs/bbs", 'C', ""},
        // lower-case letters, relative directories, stray separators
        {"c=/srv/bbs", "/srv/bbs/bbs", 'C', "BBS"},
        {"C=bbs", "/home/sysop/dosbox", 'C', ""},
        {";C=/srv/bbs;;", "/srv/bbs/bbs", 'C', "BBS"},
    };
    for (const auto& c : cases) {
        // A null pointer must not reach string_view, and unset has to stay distinct from empty:
        // unset gives a C drive, while an empty value is an error.
        const auto value = c.value ? std::optional<std::string_view>(c.value) : std::nullopt;
        const auto result = ParseDriveTable(value, c.start, fakeHost());
        const std::string label = std::string(c.value ? c.value : "(unset)") + " from " + c.start;
        // ASSERT rather than EXPECT, because the next lines dereference the table.
        ASSERT_TRUE(result.table) << label << ": " << result.error;
        EXPECT_EQ(result.table->currentDrive(), c.drive) << label;
        EXPECT_EQ(result.table->currentDirectory(c.drive), c.dir) << label;
    }
}

// C becomes current although D is named first, so the order of the drives and the choice of the
// current one are separate. Lookups accept either letter case. For currentDirectory an empty
// string means a known drive at its root, and nullopt means no such drive.
TEST(ParseDriveTable, DrivesKeepTheirOrderAndOtherDrivesAreAtTheirRoots) {
    const auto result =
        ParseDriveTable("D=/srv/bbs;c=/home/sysop/dosbox", "/home/sysop/dosbox/bbs", fakeHost());
    ASSERT_TRUE(result.table) << result.error;
    const auto& drives = result.table->drives();
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(drives[0].letter, 'D');
    EXPECT_EQ(drives[0].hostDir, "/srv/bbs");
    EXPECT_EQ(drives[1].letter, 'C');
    EXPECT_EQ(result.table->currentDirectory('d'), "");
    EXPECT_EQ(result.table->currentDirectory('C'), "BBS");
    EXPECT_EQ(result.table->currentDirectory('E'), std::nullopt);
    // Compares addresses: find must point at the entry inside drives(), not at a copy.
    EXPECT_EQ(result.table->find('c'), &drives[1]);
    EXPECT_EQ(result.table->find('E'), nullptr);
}

// The start directory itself becomes the root of the single drive, rather than a directory below
// some higher root.
TEST(ParseDriveTable, UnsetMeansTheStartDirectoryAsC) {
    const auto result = ParseDriveTable(std::nullopt, "/srv/bbs/bbs", fakeHost());
    ASSERT_TRUE(result.table) << result.error;
    ASSERT_EQ(result.table->drives().size(), 1u);
    EXPECT_EQ(result.table->drives()[0].hostDir, "/srv/bbs/bbs");
}

// The second member is only a piece of the message, so the rest of the wording can change without
// breaking the test.
struct ErrorCase {
    const char* value;
    const char* says;
};

// A host with drives of its own (Windows): they are the view, and TOVIK_DRIVES moves the
// letters it names elsewhere, as a DOSBox mount does.
TEST(ParseDriveTable, TheHostsOwnDrivesUnlessTheMappingNamesThem) {
    // The named drives come first, in the order given, followed by the native ones whose letters
    // were not named. Mapping C therefore replaces the native C and keeps D, while mapping E gives
    // E, C, D. In that last row the start /srv/bb is still the root of the native C, so C is
    // current and not E.
    const std::vector<Drive> native = {{'C', "/srv/bb", {}}, {'D', "/srv/bbs", {}}};
    const struct {
        const char* value;
        const char* start;
        std::string expected; // letter=directory of each drive in order, then the current one
    } cases[] = {
        {nullptr, "/srv/bbs/bbs", "C=/srv/bb D=/srv/bbs current D:\\BBS"},
        {"C=/home/sysop/dosbox", "/home/sysop/dosbox/bbs",
         "C=/home/sysop/dosbox D=/srv/bbs current C:\\BBS"},
        {"E=/start", "/srv/bb", "E=/start C=/srv/bb D=/srv/bbs current C:\\"},
    };
    for (const auto& c : cases) {
        const auto result =
            ParseDriveTable(c.value ? std::optional<std::string_view>(c.value) : std::nullopt,
                            c.start, fakeHost(), native);
        ASSERT_TRUE(result.table) << result.error;
        std::string shown;
        for (const Drive& drive : result.table->drives()) {
            // generic_string writes forward slashes on Windows too, so the same expected strings
            // hold on each platform.
            shown += std::string(1, drive.letter) + "=" + drive.hostDir.generic_string() + " ";
        }
        const char current = result.table->currentDrive();
        shown +=
            "current " + std::string(1, current) + ":\\" + *result.table->currentDirectory(current);
        EXPECT_EQ(shown, c.expected) << (c.value ? c.value : "unset");
    }
}

// Letters are compared after their case is evened out, so C and c in one value count as the same
// drive named twice. A value made only of separators is treated like an empty one and names no
// drive.
TEST(ParseDriveTable, ErrorsAreOneLineEach) {
    const ErrorCase cases[] = {
        {"C=/nope", "\"/nope\" is not an existing directory"},
        {"C=/srv/bbs;D=/nope", "drive D:"},
        {"1=/srv/bbs", "\"1\" is not a drive letter"},
        {"CC=/srv/bbs", "\"CC\" is not a drive letter"},
        {"=/srv/bbs", "\"\" is not a drive letter"},
        {"C=/srv/bbs;c=/srv/bb", "drive C: is named twice"},
        {"C/srv/bbs", "\"C/srv/bbs\" is not LETTER=DIRECTORY"},
        {"C=", "drive C: has no directory"},
        {"", "names no drive"},
        {";;", "names no drive"},
    };
    for (const auto& c : cases) {
        const auto result = ParseDriveTable(c.value, "/start", fakeHost());
        EXPECT_FALSE(result.table) << c.value;
        EXPECT_NE(result.error.find(c.says), std::string::npos) << c.value << ": " << result.error;
        // rfind with position 0 can match only at the very start, so this requires the prefix
        // instead of merely finding it somewhere.
        EXPECT_EQ(result.error.rfind("TOVIK_DRIVES: ", 0), 0u) << result.error;
        EXPECT_EQ(result.error.find('\n'), std::string::npos) << result.error;
    }
}

// With no mapping the start directory has to serve as drive C, so a missing one leaves nothing to
// build the table from. The message must name the path.
TEST(ParseDriveTable, StartDirectoryThatIsGone) {
    const auto result = ParseDriveTable(std::nullopt, "/gone", fakeHost());
    EXPECT_FALSE(result.table);
    EXPECT_NE(result.error.find("/gone"), std::string::npos) << result.error;
}

// The drive is named through the link and the start directory through the real path, with an extra
// dot and a trailing slash. As plain text neither contains the other; only after both are made
// canonical does bbs/data turn out to lie below the drive.
TEST(ParseDriveTable, PathsAreComparedCanonically) {
    const test::TempTree tree;
    tree.dir("real/bbs/data");
    std::error_code ec;
    // The error_code overload reports a failure instead of throwing, so that Windows can skip the
    // test where links are not permitted. Elsewhere a failure to make the link fails the test.
    fs::create_directory_symlink(tree.root() / "real", tree.root() / "link", ec);
#ifdef _WIN32
    if (ec) {
        GTEST_SKIP() << "this account may make no symbolic links: " << ec.message();
    }
#endif
    ASSERT_FALSE(ec) << ec.message();

    const std::string value = "C=" + (tree.root() / "link").string();
    const auto result =
        ParseDriveTable(value, tree.root() / "real/bbs/./data/", CanonicalDirectory);
    ASSERT_TRUE(result.table) << result.error;
    EXPECT_EQ(result.table->drives()[0].hostDir, tree.root() / "real");
    EXPECT_EQ(result.table->currentDirectory('C'), "BBS\\DATA");

    // A path that exists but is a plain file must be refused as the root of a drive.
    const auto file = ParseDriveTable("C=" + tree.file("real/plain.txt").string(), tree.root(),
                                      CanonicalDirectory);
    EXPECT_FALSE(file.table);
}

#ifdef _WIN32
// A board below a folder of a long name: DOS programs on Windows reach it by the short name,
// and so does the view, from the start directory as from a path typed in.
TEST(ParseDriveTable, ALongNameOnTheWayIsItsShortName) {
    const test::TempTree tree;
    const fs::path board = tree.dir("Long Name Dir/BBS");
    tree.file("Long Name Dir/BBS/RENEGADE.DAT", "x");
    const fs::path shortBoard = ShortHostPath(board);
    // An unchanged path means there is no short name to test with, so the test is skipped rather
    // than failed.
    if (shortBoard == board) {
        GTEST_SKIP() << "this volume makes no short names";
    }
    const auto result = ParseDriveTable("C=" + tree.root().string(), board, CanonicalDirectory);
    ASSERT_TRUE(result.table) << result.error;
    const auto dir = result.table->currentDirectory('C');
    ASSERT_TRUE(dir);
    // The volume picks the short name, so its exact text can't be expected here. The test checks
    // the last component and that the first is not just the long name in upper case.
    EXPECT_TRUE(dir->ends_with("\\BBS")) << *dir;
    EXPECT_NE(*dir, "LONG NAME DIR\\BBS");
    const DosView view(*result.table);
    bool exists = false;
    IoError error;
    // The return value says whether the question could be answered, and exists holds the answer.
    // Asking for the file through the view proves that the short directory leads back to the one
    // created under its long name.
    ASSERT_TRUE(view.FileExists("C:\\" + *dir + "\\RENEGADE.DAT", exists, error))
        << error.message();
    EXPECT_TRUE(exists) << *dir;
}
#endif

} // namespace
} // namespace tovik
