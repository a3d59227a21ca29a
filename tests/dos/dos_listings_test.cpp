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
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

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
    const std::int64_t whole = now / Second * Second; // as FAT keeps it, in 2 seconds
    const std::int64_t tick = 4 * Ms;
    const ProofCase cases[] = {
        {"left alone for three seconds", now - 3 * Second, now - 3 * Second, true},
        {"changed a second ago", now - Second, now - Second, false},
        {"changed within the tick, modified long ago", now - 60 * Second, now - Ms, false},
        {"modified in the future", now + Second, now - 3 * Second, false},
        {"FAT's granule not yet over", whole - 1 * Second, whole - 1 * Second, false},
        {"FAT's granule over", whole - 2 * Second, whole - 2 * Second, true},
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
        test::KeepListings(true);
    }
    ~DosListingsTest() override { test::KeepListings(false); }

    DosView makeView() {
        tree_.dir("c/bbs");
        auto result = ParseDriveTable("C=" + (tree_.root() / "c").string(), tree_.root() / "c",
                                      CanonicalDirectory);
        EXPECT_TRUE(result.table) << result.error;
        return DosView(std::move(*result.table));
    }

    // Until the directories' times are old enough to prove a listing of them, with the
    // host's own time grain as the program takes it (15.6 ms on Windows).
    void settle() const {
        for (int tries = 0; tries < 500; ++tries) {
            bool proven = true;
            std::vector<fs::path> dirs = {onC("")};
            for (const auto& entry : fs::directory_iterator(onC(""))) {
                dirs.push_back(entry.path());
            }
            for (const fs::path& dir : dirs) {
                FileStamp stamp;
                IoError error;
                proven = proven && hostfs::Stamp(dir.string(), stamp, error) &&
                         StampProvesListing(stamp, nowNs(), hostfs::TimeGrainNs());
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
    // c/ for BBS, then bbs/; where names have no case, BBS is found by its upper-case spelling.
    EXPECT_EQ(listings([&] { hostPath("C:\\BBS\\ACTIONS.TMP"); }), test::NamesHaveCase ? 2 : 1);
    EXPECT_EQ(listings([&] { hostPath("C:\\BBS\\ACTIONS.TMP"); }), 0);
    EXPECT_EQ(listings([&] { exists("C:\\BBS\\*.TMP"); }), 0);
    // An upper-case spelling that is there needs no listing at all.
    tree_.file("c/bbs/SCHEME.DAT");
    EXPECT_EQ(listings([&] {
                  EXPECT_TRUE(
                      test::IsHostPath(hostPath("C:\\BBS\\SCHEME.DAT"), onC("bbs/SCHEME.DAT")));
              }),
              0);
}

struct ChangeCase {
    const char* what;
    std::function<void(const fs::path&)> before; // in the case's directory, kept listed
    std::function<void(const fs::path&)> change; // another program's change, behind the view
    const char* name;                            // looked up in the case's directory
    const char* hostAfter;                       // below the case's directory
    const char* pattern; // a find-first pattern, and whether it matches after the change
    bool matchesAfter;
};

void Put(const fs::path& path) {
    std::ofstream(path) << "x";
}

TEST_F(DosListingsTest, AnotherProgramsChangeIsSeenAtTheNextUse) {
    const auto none = [](const fs::path&) {};
    const ChangeCase cases[] = {
        {"a lower-case spelling added", none, [](const fs::path& d) { Put(d / "scheme.dat"); },
         "SCHEME.DAT", "scheme.dat", "SCHEME.*", true},
        {"the only spelling removed", [](const fs::path& d) { Put(d / "scheme.dat"); },
         [](const fs::path& d) { fs::remove(d / "scheme.dat"); }, "SCHEME.DAT", "SCHEME.DAT",
         "SCHEME.*", false},
        {"renamed to another spelling", [](const fs::path& d) { Put(d / "scheme.dat"); },
         [](const fs::path& d) { fs::rename(d / "scheme.dat", d / "Scheme.dat"); }, "SCHEME.DAT",
         "Scheme.dat", "S*.DAT", true},
        {"a spelling first in byte order added", [](const fs::path& d) { Put(d / "Scheme.dat"); },
         [](const fs::path& d) { Put(d / "SCHEME.dat"); }, "SCHEME.DAT", "SCHEME.dat", "*.DAT",
         true},
        {"renamed to a name DOS cannot see", [](const fs::path& d) { Put(d / "scheme.dat"); },
         [](const fs::path& d) { fs::rename(d / "scheme.dat", d / "scheme.data"); }, "SCHEME.DAT",
         "SCHEME.DAT", "SCHEME.*", false},
    };
    const auto dirOf = [&](std::size_t i) { return onC("case" + std::to_string(i)); };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        tree_.dir("c/case" + std::to_string(i));
        cases[i].before(dirOf(i));
    }
    tree_.file("c/way/F1.ANS");
    settle();
    const auto dos = [](std::size_t i, const char* name) {
        return "C:\\CASE" + std::to_string(i) + "\\" + name;
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        hostPath(dos(i, cases[i].name));
        exists(dos(i, cases[i].pattern));
    }
    hostPath("C:\\WAY\\F1.ANS");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        cases[i].change(dirOf(i));
        // Right away: within the same tick of the clock as the kept listing was taken.
        EXPECT_TRUE(
            test::IsHostPath(hostPath(dos(i, cases[i].name)), dirOf(i) / cases[i].hostAfter));
        EXPECT_EQ(exists(dos(i, cases[i].pattern)), cases[i].matchesAfter);
    }
    // A directory on the way respelt.
    fs::rename(onC("way"), onC("Way"));
    EXPECT_TRUE(test::IsHostPath(hostPath("C:\\WAY\\F1.ANS"), onC("Way/F1.ANS")));
}

TEST_F(DosListingsTest, TheProgramsOwnRenameAndDeleteAreSeen) {
    tree_.file("c/bbs/actions.tmp", "new");
    settle();
    EXPECT_TRUE(test::IsHostPath(hostPath("C:\\BBS\\ACTIONS.TMP"), onC("bbs/actions.tmp")));
    EXPECT_FALSE(exists("C:\\BBS\\ACTIONS.LST"));
    IoError error;
    ASSERT_TRUE(view_.Rename("C:\\BBS\\ACTIONS.TMP", "C:\\BBS\\ACTIONS.LST", error))
        << error.message();
    EXPECT_FALSE(exists("C:\\BBS\\ACTIONS.TMP"));
    EXPECT_TRUE(test::IsHostPath(hostPath("C:\\BBS\\ACTIONS.TMP"), onC("bbs/ACTIONS.TMP")));
    EXPECT_TRUE(exists("C:\\BBS\\ACTIONS.*"));
    EXPECT_TRUE(test::IsHostPath(hostPath("C:\\BBS\\ACTIONS.LST"), onC("bbs/ACTIONS.LST")));

    settle();
    ASSERT_TRUE(exists("C:\\BBS\\ACTIONS.LST"));
    ASSERT_TRUE(view_.Delete("C:\\BBS\\ACTIONS.LST", error)) << error.message();
    EXPECT_FALSE(exists("C:\\BBS\\ACTIONS.*"));
    IoError gone;
    EXPECT_FALSE(view_.Delete("C:\\BBS\\ACTIONS.LST", gone));
    EXPECT_EQ(gone.code, IoError::Of(IoFault::Missing, "delete", "").code);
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
            EXPECT_EQ(failed.code, test::ArmedFailure(code).code) << "look " << at;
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
    EXPECT_EQ(failed.code, test::ArmedFailure(EIO).code);
    test::DisarmFaults();
}

// One step answers its names from one listing, even of a directory it has just changed; a
// change another program makes that moves the directory's stamp is still seen, and so is
// the step's end.
TEST_F(DosListingsTest, AStepListsAChangedDirectoryOnce) {
    tree_.file("c/bbs/ACTIONS.LST", "list");
    // Changed just now: no listing of it is kept between steps. c/ for BBS, then bbs/, as
    // above.
    const int both = test::NamesHaveCase ? 2 : 1;
    EXPECT_EQ(listings([&] { hostPath("C:\\BBS\\ACTIONS.TMP"); }), both);
    EXPECT_EQ(listings([&] { hostPath("C:\\BBS\\ACTIONS.TMP"); }), both);
    {
        const DosView::Step step(view_);
        EXPECT_EQ(listings([&] {
                      hostPath("C:\\BBS\\ACTIONS.TMP");
                      hostPath("C:\\BBS\\ACTIONS.BAK");
                      EXPECT_TRUE(exists("C:\\BBS\\ACTIONS.*"));
                  }),
                  both);
    }
    EXPECT_EQ(listings([&] { hostPath("C:\\BBS\\ACTIONS.BAK"); }), both);

    settle();
    const DosView::Step step(view_);
    hostPath("C:\\BBS\\ACTIONS.BAK");
    Put(onC("bbs/actions.bak")); // the directory's times move on from settled ones
    EXPECT_TRUE(test::IsHostPath(hostPath("C:\\BBS\\ACTIONS.BAK"), onC("bbs/actions.bak")));
}

TEST_F(DosListingsTest, AStepAnswersFromAListingForAMomentOnly) {
    tree_.file("c/bbs/ACTIONS.LST", "list");
    const DosView::Step step(view_);
    hostPath("C:\\BBS\\ACTIONS.TMP");
    EXPECT_EQ(listings([&] { hostPath("C:\\BBS\\ACTIONS.TMP"); }), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(listings([&] { hostPath("C:\\BBS\\ACTIONS.TMP"); }),
              test::NamesHaveCase ? 2 : 1); // c/ and bbs/ again
}

// Within a step the program removes its own file by its host path: the name is gone at once,
// whatever the kept listing says.
TEST_F(DosListingsTest, AStepSeesItsOwnFileGone) {
    tree_.file("c/bbs/ACTIONS.TMP", "new");
    const DosView::Step step(view_);
    EXPECT_FALSE(exists("C:\\BBS\\ACTIONS.BAK"));
    IoError error;
    ASSERT_TRUE(hostfs::Remove(onC("bbs/ACTIONS.TMP").string(), error)) << error.message();
    EXPECT_FALSE(exists("C:\\BBS\\ACTIONS.TMP"));
    EXPECT_TRUE(test::IsHostPath(hostPath("C:\\BBS\\ACTIONS.TMP"), onC("bbs/ACTIONS.TMP")));
}

// What the program makes itself within a step joins the step's listing.
TEST_F(DosListingsTest, AStepKeepsItsListingAcrossAFileItMakes) {
    const DosView::Step step(view_);
    const auto tmp = hostPath("C:\\BBS\\ACTIONS.TMP");
    ASSERT_TRUE(tmp);
    tree_.file("c/bbs/ACTIONS.TMP", "new");
    view_.Made(*tmp);
    EXPECT_EQ(listings([&] {
                  EXPECT_FALSE(exists("C:\\BBS\\ACTIONS.BAK"));
                  EXPECT_TRUE(exists("C:\\BBS\\ACTIONS.*"));
              }),
              0);
}

} // namespace
} // namespace tovik
