/*
 * Builds a real directory tree in a temporary place, maps drives C: and D: onto it and checks what
 * DosView makes of DOS names there. The fixture sets up tree and view; the tests put files
 * straight onto the host, ask the view for existence, host paths, renames or deletes, and compare
 * the answers with the disk. One test fails each file operation of a call in turn, so that an
 * error is told apart from a missing name. A last test stands alone and checks the path of the
 * running program.
 */
#include "platform/dos/dos_exe_path.h"
#include "platform/dos/dos_io.h"
#include "platform/dos/dos_view.h"
#include "support/file_faults.h"
#include "support/temp_tree.h"

#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace tovik {
namespace {

namespace fs = std::filesystem;
using test::ReadText;
using test::TempTree;

// Drive C: at c/, started in c/bbs so that C:\BBS is current; drive D: an empty root.
class DosViewTest : public ::testing::Test {
protected:
    DosViewTest() : view_(makeView()) {}

    // Runs while view_ is being initialised, so it may use tree_ but nothing declared after it.
    // The directories are made first, because the drive table is parsed against directories that
    // have to be there.
    DosView makeView() {
        tree_.dir("c/bbs");
        tree_.dir("d");
        const std::string value =
            "C=" + (tree_.root() / "c").string() + ";D=" + (tree_.root() / "d").string();
        auto result = ParseDriveTable(value, tree_.root() / "c/bbs", CanonicalDirectory);
        EXPECT_TRUE(result.table) << result.error;
        return DosView(std::move(*result.table));
    }

    // Whether anything matches the pattern, where every directory on the way could be read.
    bool exists(std::string_view spec) const {
        bool found = false;
        IoError error;
        EXPECT_TRUE(view_.FileExists(spec, found, error)) << spec << ": " << error.message();
        return found;
    }
    // Drops the error and leaves success unchecked, unlike exists(), because some rows expect no
    // host path at all.
    std::optional<fs::path> hostPath(std::string_view dos) const {
        IoError error;
        return view_.HostPath(dos, error);
    }

    fs::path onC(const std::string& relative) const {
        // Joining an empty relative path would leave a trailing separator on the result, so the
        // root of C: is returned without joining.
        return relative.empty() ? tree_.root() / "c" : tree_.root() / "c" / relative;
    }

    // Must stay declared before view_: members are initialised in this order, and makeView()
    // already needs the tree.
    TempTree tree_;
    DosView view_;
};

// The start directory lies on C: only, so D: has its root as current directory and "d:x" becomes
// "D:\X".
TEST_F(DosViewTest, QualifiesAgainstTheStartDirectory) {
    EXPECT_EQ(view_.QualifyPath("scheme.dat"), "C:\\BBS\\SCHEME.DAT");
    EXPECT_EQ(view_.QualifyPath("d:x"), "D:\\X");
}

struct ExistsCase {
    const char* spec;
    bool exists;
};

// ONLYLONG holds nothing but names DOS cannot show, so its "*.*" is true through "." and ".."
// alone. Names are hidden rather than cut short: "long.text" does not answer to LONG.TEX.
TEST_F(DosViewTest, FileExists) {
    tree_.dir("c/bbs/empty");
    tree_.file("c/bbs/Scheme.dat");
    tree_.file("c/bbs/onlylong/averylongname.txt");
    tree_.file("c/bbs/onlylong/.hidden");
    tree_.file("c/bbs/onlylong/a b.txt");
    tree_.file("c/bbs/onlylong/long.text");
    tree_.file("c/bbs/onlylong/\xc3\xa9t\xc3\xa9.txt");
    const ExistsCase cases[] = {
        {"C:\\BBS\\EMPTY\\*.*", true}, // its "." and ".."
        {"C:\\BBS\\EMPTY\\*", true},
        {"C:\\BBS\\EMPTY\\A*.*", false},
        {"D:\\*.*", false}, // an empty root has neither
        {"C:\\BBS\\SCHEME.DAT", true},
        {"c:\\bbs\\scheme.dat", true},
        {"scheme.dat", true},
        {"C:\\BBS\\SCH*.*", true},
        {"C:\\BBS\\*.DAT", true},
        {"C:\\BBS\\S?HEME.D?T", true},
        {"C:\\BBS\\*.TXT", false},
        {"C:\\BBS\\SCHEME", false},
        {"C:\\BBS\\ONLYLONG\\*.*", true},
        {"C:\\BBS\\ONLYLONG\\*.T*", false}, // long, hidden and non-ASCII names are invisible
        {"C:\\BBS\\ONLYLONG\\A*.*", false},
        {"C:\\BBS\\ONLYLONG\\LONG.TEX", false},
        {"C:\\BBS\\EMPTY", true}, // a directory by its name
        {"C:\\BBS", true},
        {"C:\\B?S", true},
        {"C:\\BBS\\", false},
        {"C:\\BBS\\MISSING\\*.*", false},
        {"C:\\BBS\\SCHEME.DAT\\*.*", false},
        {"C:\\BBS\\*X", false}, // rejected by QualifyPath
        {"Q:\\*.*", false},
        {"Q:*.*", false},
    };
    for (const auto& c : cases) {
        // exists() also expects the call itself to succeed, so a bad pattern, an unknown drive and
        // a missing directory all have to come back as "not found" without an error.
        EXPECT_EQ(exists(c.spec), c.exists) << c.spec;
    }
}

// The first answer, that the name is absent, must not be remembered once the file has been made.
TEST_F(DosViewTest, LooksAtTheDiskAfreshEveryTime) {
    EXPECT_FALSE(exists("C:\\BBS\\NEW.TXT"));
    tree_.file("c/bbs/new.txt");
    EXPECT_TRUE(exists("C:\\BBS\\NEW.TXT"));
    EXPECT_TRUE(test::IsHostPath(hostPath("C:\\BBS\\NEW.TXT"), onC("bbs/new.txt")));
}

struct HostCase {
    const char* dos;
    const char* host; // below c/; null: no host path
};

// Each part of the path is matched to a spelling on the disk, and a part that is not there keeps
// DOS's upper case: "new" below Renegade gives "Renegade/NEW/ACTIONS.LST". In mixed/, "Scheme.dat"
// wins because "S" sorts before "s" in byte order.
TEST_F(DosViewTest, HostPath) {
    tree_.file("c/bbs/scheme.dat");
    tree_.file("c/two/scheme.dat");
    tree_.file("c/two/SCHEME.DAT");
    tree_.file("c/mixed/scheme.dat");
    tree_.file("c/mixed/Scheme.dat");
    tree_.dir("c/Renegade/data");
    const HostCase cases[] = {
        {"C:\\BBS\\SCHEME.DAT", "bbs/scheme.dat"}, // reused in its own case
        {"scheme.dat", "bbs/scheme.dat"},
        {"C:\\TWO\\SCHEME.DAT", "two/SCHEME.DAT"},     // the upper-case spelling first
        {"C:\\MIXED\\SCHEME.DAT", "mixed/Scheme.dat"}, // then byte order
        {"C:\\RENEGADE\\DATA\\ACTIONS.LST", "Renegade/data/ACTIONS.LST"},
        {"c:\\renegade\\new\\actions.lst", "Renegade/NEW/ACTIONS.LST"},
        {"C:\\RENEGADE\\DATA.\\", "Renegade/data"},
        {"C:\\RENEGADE.\\DATA", nullptr}, // eight letters and a dot is a bad name
        {"C:\\RENEGADE\\", "Renegade"},
        {"C:\\", ""},
        {"Q:\\X", nullptr},
        {"C:\\*.*", nullptr},
        {"C:\\A B", nullptr},
    };
    for (const auto& c : cases) {
        const auto host = hostPath(c.dos);
        // Null and "" are different rows: null expects no host path, while "" expects c/ itself.
        if (c.host == nullptr) {
            EXPECT_EQ(host, std::nullopt) << c.dos;
        } else {
            EXPECT_TRUE(test::IsHostPath(host, onC(c.host))) << c.dos;
        }
    }
}

// The target exists only in lower case, so on a host whose names have case a plain rename to
// ACTIONS.LST would not collide. The refusal has to come from comparing names as DOS does.
TEST_F(DosViewTest, RenameRefusesAnExistingTarget) {
    tree_.file("c/work/actions.lst", "list");
    tree_.file("c/work/ACTIONS.TMP", "new list");

    IoError refused;
    EXPECT_FALSE(view_.Rename("C:\\WORK\\ACTIONS.TMP", "C:\\WORK\\ACTIONS.LST", refused));
    const IoError exists =
        IoError::Of(IoFault::Exists, "rename", "C:\\WORK\\ACTIONS.TMP to C:\\WORK\\ACTIONS.LST");
    EXPECT_EQ(refused.code, exists.code);
    // The message names both paths in their DOS form, joined by "to", and not the host's paths.
    EXPECT_EQ(refused.message(), exists.message());
    EXPECT_EQ(ReadText(onC("work/actions.lst")), "list");
    EXPECT_EQ(ReadText(onC("work/ACTIONS.TMP")), "new list");

    IoError error;
    // Moving the old list away frees its name, and only then can the new list take it. The order
    // matters, since the second rename would otherwise be refused as above.
    EXPECT_TRUE(view_.Rename("C:\\WORK\\ACTIONS.LST", "C:\\WORK\\ACTIONS.BAK", error));
    EXPECT_TRUE(view_.Rename("C:\\WORK\\ACTIONS.TMP", "C:\\WORK\\ACTIONS.LST", error));
    EXPECT_EQ(ReadText(onC("work/ACTIONS.BAK")), "list");
    EXPECT_EQ(ReadText(onC("work/ACTIONS.LST")), "new list");
    // Each file under its new name alone, spelt as DOS named it.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(onC("work"))) {
        names.insert(entry.path().filename().string());
    }
    // Comparing the whole set also shows that no lower-case "actions.lst" was left beside the new
    // names.
    EXPECT_EQ(names, (std::set<std::string>{"ACTIONS.BAK", "ACTIONS.LST"}));
}

TEST_F(DosViewTest, RenameAndDeleteFailures) {
    tree_.dir("c/bbs/empty");
    const auto rename = [&](std::string_view from, std::string_view to) {
        IoError error;
        EXPECT_FALSE(view_.Rename(from, to, error)) << from;
        return error;
    };
    const auto remove = [&](std::string_view path) {
        IoError error;
        EXPECT_FALSE(view_.Delete(path, error)) << path;
        return error;
    };
    // The rename's error is held against one built for "delete", so only code and reason are
    // compared; the full messages name different operations.
    const IoError missing = rename("C:\\BBS\\NONE.TXT", "C:\\BBS\\OTHER.TXT");
    const IoError none = IoError::Of(IoFault::Missing, "delete", "C:\\BBS\\NONE.TXT");
    EXPECT_EQ(missing.code, none.code);
    EXPECT_EQ(missing.reason(), none.reason());
    EXPECT_EQ(rename("C:\\BBS\\A B", "C:\\BBS\\X").reason(), "Bad file name");
    // The source does not exist either, yet the fault reported is the target's missing drive: both
    // paths are resolved before the source is looked for.
    EXPECT_EQ(rename("C:\\BBS\\X", "Q:\\X").fault(), IoFault::NoDrive);
    EXPECT_EQ(remove("C:\\BBS\\NONE.TXT").message(), none.message());
    // Delete is for files: the directory is refused even though it is empty, and the next line
    // makes sure it is still there.
    remove("C:\\BBS\\EMPTY");
    EXPECT_TRUE(fs::is_directory(onC("bbs/empty")));
    // A wildcard is refused as a bad name and not expanded, so one call cannot delete several
    // files.
    EXPECT_EQ(remove("C:\\BBS\\*.*").reason(), "Bad file name");
}

// A relative lower-case name goes through the current directory C:\BBS to the host's own spelling.
TEST_F(DosViewTest, DeleteByDosName) {
    tree_.file("c/bbs/actions.bak");
    IoError error;
    EXPECT_TRUE(view_.Delete("actions.bak", error));
    EXPECT_FALSE(fs::exists(onC("bbs/actions.bak")));
}

// Each look at the disk that one call makes, failed in turn: the call fails with that
// reason, and never answers as if the name were not there.
TEST_F(DosViewTest, AFailureToLookIsNeverTakenForAbsence) {
    // The mixed and lower-case spellings make the upper-case DOS path differ from the disk, so the
    // lookup has to go through directory listings where names have case.
    tree_.file("c/Renegade/misc/actions.lst", "list");
    const std::string lst = "C:\\RENEGADE\\MISC\\ACTIONS.LST";
    struct Call {
        const char* what;
        // Returns true only if the call succeeded and also gave the right answer, so a wrong
        // answer without an error counts as a failure too.
        std::function<bool(IoError&)> call;
    };
    const Call calls[] = {
        {"FileExists",
         [&](IoError& error) {
             bool found = false;
             return view_.FileExists(lst, found, error) && found;
         }},
        {"FileExists of a missing name",
         [&](IoError& error) {
             // Starts as the opposite of the expected answer, so the call has to set it to false
             // itself.
             bool found = true;
             return view_.FileExists("C:\\RENEGADE\\MISC\\ACTIONS.TMP", found, error) && !found;
         }},
        {"HostPath",
         [&](IoError& error) {
             return static_cast<bool>(
                 test::IsHostPath(view_.HostPath(lst, error), onC("Renegade/misc/actions.lst")));
         }},
        {"DosFileStamp",
         [&](IoError& error) {
             FileStamp stamp;
             return DosFileStamp(view_, lst, stamp, error) && stamp.exists;
         }},
        {"RegularOrAbsent", [&](IoError& error) { return RegularOrAbsent(view_, lst, error); }},
        {"DosNameInUse",
         [&](IoError& error) {
             bool inUse = false;
             return DosNameInUse(view_, lst, inUse, error) && inUse;
         }},
    };
    // Every run from a view that has kept no listing, so that each makes all the looks.
    const auto afresh = [&] { view_ = DosView(DriveTable(view_.drives())); };
    for (const Call& c : calls) {
        IoError error;
        test::DisarmFaults();
        afresh();
        ASSERT_TRUE(c.call(error)) << c.what << ": " << error.message();
        // The run without a fault tells how many looks there are to fail. With 4 looks, the loops
        // below make 4 * 3 = 12 runs, one for each look and error code.
        const int looks = test::FileOperationCount();
        // With a count of zero the loop would not run and the test would pass without checking
        // anything.
        ASSERT_GT(looks, 0) << c.what;
        for (int at = 1; at <= looks; ++at) {
            for (const int code : {EIO, EACCES, ENOMEM}) {
                // A listing kept from the run before could save a look, and then the fault at a
                // late position might never be reached.
                afresh();
                test::ArmFault({.at = at, .error = code});
                IoError failed;
                EXPECT_FALSE(c.call(failed)) << c.what << ", look " << at;
                const IoError armed = test::ArmedFailure(code);
                EXPECT_EQ(failed.code, armed.code) << c.what << ", look " << at;
                EXPECT_EQ(failed.reason(), armed.reason());
            }
        }
        // Leaves no fault armed for whatever runs after the last call.
        test::DisarmFaults();
    }
}

TEST(ExePath, IsThisTestProgram) {
    const fs::path path = ExePath();
    EXPECT_TRUE(path.is_absolute()) << path;
    // stem() drops the last extension, so one expected name serves both platforms.
    EXPECT_EQ(path.stem().string(), "dos_tests"); // "dos_tests.exe" on Windows
    EXPECT_EQ(path, path.lexically_normal());
}

} // namespace
} // namespace tovik
