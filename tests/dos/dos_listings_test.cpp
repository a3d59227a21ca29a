// The listings the DOS view keeps: each answer is the one a fresh listing would give, whatever
// another program or the program itself changed in between.
#include "platform/dos/dos_io.h"
#include "platform/dos/dos_listings.h"
#include "platform/dos/dos_view.h"
#include "support/file_faults.h"
#include "support/temp_tree.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace tovik {
namespace {

namespace fs = std::filesystem;
using test::TempTree;

constexpr std::int64_t Ms = 1000000;
constexpr std::int64_t Second = 1000 * Ms;

struct ProofCase {
    const char* what;
    std::int64_t modifiedNs;
    std::int64_t changedNs;
    bool proves;
};

TEST(StampProvesListing, OnlyTimesNoLaterChangeCanBearAgain) {
    const std::int64_t now = 1800000000 * Second + 500 * Ms + 123456;
    const std::int64_t whole = now / Second * Second; // as a file system of seconds keeps it
    const std::int64_t tick = 4 * Ms;
    const ProofCase cases[] = {
        {"older than a tick", now - 20 * Ms - 7, now - 20 * Ms - 7, true},
        {"within the tick", now - 2 * Ms - 7, now - 2 * Ms - 7, false},
        {"changed within the tick, modified long ago", now - 60 * Second - 7, now - Ms - 7, false},
        {"modified in the future", now + Second + 7, now - 20 * Ms - 7, false},
        {"whole seconds, a second ago", whole - Second, whole - Second, false},
        {"whole seconds, long ago", whole - 3 * Second, whole - 3 * Second, true},
        {"hundredths, within two seconds", whole - 630 * Ms, whole - 630 * Ms, false},
    };
    for (const auto& c : cases) {
        const FileStamp stamp{.exists = true, .modifiedNs = c.modifiedNs, .changedNs = c.changedNs};
        EXPECT_EQ(StampProvesListing(stamp, now, tick), c.proves) << c.what;
    }
    EXPECT_FALSE(StampProvesListing(FileStamp{}, now, tick)) << "no directory";
}

std::int64_t nowNs() {
    struct timespec t {};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<std::int64_t>(t.tv_sec) * Second + t.tv_nsec;
}

// Drive C: at c/; its BBS directory full enough to be worth keeping.
class DosListingsTest : public ::testing::Test {
protected:
    DosListingsTest() : view_(makeView()) {
        for (int i = 0; i < 50; ++i) {
            tree_.file("c/bbs/F" + std::to_string(i) + ".ANS");
        }
    }

    DosView makeView() {
        tree_.dir("c/bbs");
        auto result = ParseDriveTable("C=" + (tree_.root() / "c").string(), tree_.root() / "c",
                                      CanonicalDirectory);
        EXPECT_TRUE(result.table) << result.error;
        return DosView(std::move(*result.table));
    }

    // Until the directories' times are old enough to prove a listing of them.
    void settle() const {
        for (int tries = 0; tries < 300; ++tries) {
            bool proven = true;
            for (const fs::path& dir : {onC(""), onC("bbs")}) {
                FileStamp stamp;
                IoError error;
                proven = proven && hostfs::Stamp(dir.string(), stamp, error) &&
                         StampProvesListing(stamp, nowNs(), 10 * Ms);
            }
            if (proven) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        FAIL() << "the directories' times never became old enough";
    }

    // How many directory listings a call makes.
    int listings(const std::function<void()>& call) const {
        test::DisarmFaults();
        call();
        const auto& seen = test::FileOperations();
        return static_cast<int>(std::count_if(seen.begin(), seen.end(), [](const auto& op) {
            return op.operation == faults::Operation::OpenDirectory;
        }));
    }

    std::optional<fs::path> hostPath(std::string_view dos) const {
        IoError error;
        auto host = view_.HostPath(dos, error);
        EXPECT_TRUE(host) << dos << ": " << error.message();
        return host;
    }
    bool exists(std::string_view spec) const {
        bool found = false;
        IoError error;
        EXPECT_TRUE(view_.FileExists(spec, found, error)) << spec << ": " << error.message();
        return found;
    }

    fs::path onC(const std::string& relative) const {
        return relative.empty() ? tree_.root() / "c" : tree_.root() / "c" / relative;
    }

    TempTree tree_;
    DosView view_;
};

TEST_F(DosListingsTest, ADirectoryIsListedOnceWhileItsStampHolds) {
    settle();
    EXPECT_EQ(listings([&] { hostPath("C:\\BBS\\ACTIONS.TMP"); }), 2); // c/ for BBS, then bbs/
    EXPECT_EQ(listings([&] { hostPath("C:\\BBS\\ACTIONS.TMP"); }), 0);
    EXPECT_EQ(listings([&] { exists("C:\\BBS\\*.TMP"); }), 0);
    // An upper-case spelling that is there needs no listing at all.
    tree_.file("c/bbs/SCHEME.DAT");
    EXPECT_EQ(listings([&] { EXPECT_EQ(hostPath("C:\\BBS\\SCHEME.DAT"), onC("bbs/SCHEME.DAT")); }),
              0);
}

struct ChangeCase {
    const char* what;
    std::function<void(const TempTree&)> before; // what is there when the listing is kept
    std::function<void(const TempTree&)> change; // another program's change, behind the view
    const char* dos;
    const char* hostAfter; // below c/
    const char* pattern;   // a find-first pattern, and whether it matches after the change
    bool matchesAfter;
};

void Rename(const TempTree& tree, const char* from, const char* to) {
    fs::rename(tree.root() / from, tree.root() / to);
}

TEST_F(DosListingsTest, AnotherProgramsChangeIsSeenAtTheNextUse) {
    const auto none = [](const TempTree&) {};
    const ChangeCase cases[] = {
        {"a lower-case spelling added", none, [](const TempTree& t) { t.file("c/bbs/scheme.dat"); },
         "C:\\BBS\\SCHEME.DAT", "bbs/scheme.dat", "C:\\BBS\\SCHEME.*", true},
        {"the only spelling removed", [](const TempTree& t) { t.file("c/bbs/scheme.dat"); },
         [](const TempTree& t) { fs::remove(t.root() / "c/bbs/scheme.dat"); },
         "C:\\BBS\\SCHEME.DAT", "bbs/SCHEME.DAT", "C:\\BBS\\SCHEME.*", false},
        {"renamed to another spelling", [](const TempTree& t) { t.file("c/bbs/scheme.dat"); },
         [](const TempTree& t) { Rename(t, "c/bbs/scheme.dat", "c/bbs/Scheme.dat"); },
         "C:\\BBS\\SCHEME.DAT", "bbs/Scheme.dat", "C:\\BBS\\S*.DAT", true},
        {"a spelling first in byte order added",
         [](const TempTree& t) { t.file("c/bbs/Scheme.dat"); },
         [](const TempTree& t) { t.file("c/bbs/SCHEME.dat"); }, "C:\\BBS\\SCHEME.DAT",
         "bbs/SCHEME.dat", "C:\\BBS\\*.DAT", true},
        {"renamed to a name DOS cannot see", [](const TempTree& t) { t.file("c/bbs/scheme.dat"); },
         [](const TempTree& t) { Rename(t, "c/bbs/scheme.dat", "c/bbs/scheme.data"); },
         "C:\\BBS\\SCHEME.DAT", "bbs/SCHEME.DAT", "C:\\BBS\\SCHEME.*", false},
        {"a directory on the way respelt", none,
         [](const TempTree& t) { Rename(t, "c/bbs", "c/Bbs"); }, "C:\\BBS\\F1.ANS", "Bbs/F1.ANS",
         "C:\\BBS\\F1.*", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.before(tree_);
        view_ = DosView(DriveTable(view_.drives()));
        settle();
        hostPath(c.dos);
        exists(c.pattern);
        c.change(tree_);
        // Right away: within the same tick of the clock as the kept listings were taken.
        EXPECT_EQ(hostPath(c.dos), onC(c.hostAfter));
        EXPECT_EQ(exists(c.pattern), c.matchesAfter);
        // Put back for the next case.
        for (const char* name :
             {"bbs/scheme.dat", "bbs/Scheme.dat", "bbs/SCHEME.dat", "bbs/scheme.data"}) {
            fs::remove(onC(name));
        }
        if (fs::exists(onC("Bbs"))) {
            Rename(tree_, "c/Bbs", "c/bbs");
        }
    }
}

TEST_F(DosListingsTest, TheProgramsOwnRenameAndDeleteAreSeen) {
    tree_.file("c/bbs/actions.tmp", "new");
    settle();
    EXPECT_EQ(hostPath("C:\\BBS\\ACTIONS.TMP"), onC("bbs/actions.tmp"));
    EXPECT_FALSE(exists("C:\\BBS\\ACTIONS.LST"));
    IoError error;
    ASSERT_TRUE(view_.Rename("C:\\BBS\\ACTIONS.TMP", "C:\\BBS\\ACTIONS.LST", error))
        << error.message();
    EXPECT_FALSE(exists("C:\\BBS\\ACTIONS.TMP"));
    EXPECT_EQ(hostPath("C:\\BBS\\ACTIONS.TMP"), onC("bbs/ACTIONS.TMP"));
    EXPECT_TRUE(exists("C:\\BBS\\ACTIONS.*"));
    EXPECT_EQ(hostPath("C:\\BBS\\ACTIONS.LST"), onC("bbs/ACTIONS.LST"));

    settle();
    ASSERT_TRUE(exists("C:\\BBS\\ACTIONS.LST"));
    ASSERT_TRUE(view_.Delete("C:\\BBS\\ACTIONS.LST", error)) << error.message();
    EXPECT_FALSE(exists("C:\\BBS\\ACTIONS.*"));
    IoError gone;
    EXPECT_FALSE(view_.Delete("C:\\BBS\\ACTIONS.LST", gone));
    EXPECT_EQ(gone.code, ENOENT);
}

// A kept listing never stands in for one that fails: after another program's change each
// look the call makes fails in turn, and the call fails with that reason.
TEST_F(DosListingsTest, AListingThatFailsAfterOneThatWorkedIsAFailure) {
    settle();
    ASSERT_FALSE(exists("C:\\NEW*.*"));
    const auto call = [&](IoError& error) {
        bool found = false;
        return view_.FileExists("C:\\NEW*.*", found, error) && found;
    };
    int step = 0;
    for (const int code : {EIO, EACCES}) {
        for (int at = 1; at <= 3; ++at) { // the directory's stamp, its opening, its reading
            tree_.file("c/new" + std::to_string(++step) + ".txt");
            test::ArmFault({.at = at, .error = code});
            IoError failed;
            EXPECT_FALSE(call(failed)) << "look " << at;
            EXPECT_EQ(failed.code, code) << "look " << at;
            test::DisarmFaults();
            IoError error;
            EXPECT_TRUE(call(error)) << "look " << at << ": " << error.message();
        }
    }
    // With nothing changed, the look at the stamp failing fails the call too.
    settle();
    IoError error;
    ASSERT_TRUE(call(error)) << error.message();
    test::ArmFault({.at = 1, .error = EIO});
    IoError failed;
    EXPECT_FALSE(call(failed));
    EXPECT_EQ(failed.code, EIO);
    test::DisarmFaults();
}

} // namespace
} // namespace tovik
