// The list's owner: a change goes ahead on the list as it is on disk when what it changes is
// as the operator saw it, and writes nothing otherwise; copies reaching one list by any path
// exclude each other.
#include "platform/files/list_lock.h"
#include "store/find_action.h"
#include "store/list_owner.h"
#include "support/file_faults.h"
#include "support/list_files.h"
#include "support/recording_screen.h"

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <string>
#include <vector>
#ifdef _WIN32
#include <process.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace tovik {
namespace {

namespace fs = std::filesystem;
using test::Installation;
using test::MiscFiles;
using test::Record;
using test::RecordingScreen;
using test::Records;
using test::TableNames;

const std::string Start = Records({"HUG", "KISS", "WAVE"});

// This test's process, as a holder's note names it.
long thisProcess() {
#ifdef _WIN32
    return _getpid();
#else
    return ::getpid();
#endif
}

class ListOwnerTest : public ::testing::Test, public MiscFiles {
public:
    ListOwnerTest() : MiscFiles(install) {
        list.ListDir = test::ListDir;
        list.Files = test::MiscListFiles();
        start();
    }

    // The start list, loaded as start-up leaves it, nothing said yet.
    void start() {
        put("ACTIONS.LST", Start);
        screen.reload(list);
        owner.noteLoaded();
        screen.said.clear();
    }

    // What the operator saw of `name`, then what another program does before the change.
    ListSnapshot shown(const std::string& name) {
        return FindActionForChange(screen, dos, list, name);
    }
    void append(const std::string& bytes) const {
        std::ofstream(hostPath("ACTIONS.LST"), std::ios::binary | std::ios::app) << bytes;
    }
    void replaceKiss() const {
        std::string bytes = *contents("ACTIONS.LST");
        bytes.replace(bytes.find("KISS one"), 8, "KISS 1st");
        put("ACTIONS.LST", bytes);
    }

    Installation install;
    DosView dos = install.view();
    RecordingScreen screen{dos};
    ActionList list;
    ListOwner owner{screen, dos, list};
};

struct OwnerCase {
    const char* what;
    std::function<void(ListOwnerTest&)> meanwhile; // another program's step, if any
    ChangeOutcome outcome;
    std::vector<std::string> said;
};

// Edit of KISS: its lines, and its name to SMOOCH.
TEST_F(ListOwnerTest, AnEditGoesAheadOnlyOnTheActionAsSeen) {
    const std::string edited = Record("SMOOCH", {"s1", "s2", "s3", "s4"});
    const std::vector<OwnerCase> cases = {
        {"nothing else changed", {}, ChangeOutcome::Done, {}},
        {"another action added",
         [](ListOwnerTest& t) { t.append(Record("ZING")); },
         ChangeOutcome::Done,
         {"changed", "reloaded", "going ahead"}},
        {"the action itself changed",
         [](ListOwnerTest& t) { t.replaceKiss(); },
         ChangeOutcome::ChangedMeanwhile,
         {"changed", "reloaded", "nothing written"}},
        {"the new name taken",
         [](ListOwnerTest& t) { t.append(Record("SMOOCH")); },
         ChangeOutcome::ChangedMeanwhile,
         {"changed", "reloaded", "nothing written"}},
        {"the action deleted",
         [](ListOwnerTest& t) {
             t.put("ACTIONS.LST", Records({"HUG", "WAVE"}));
         },
         ChangeOutcome::ChangedMeanwhile,
         {"changed", "reloaded", "nothing written"}},
    };
    for (const OwnerCase& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        list.Entry.Name = "KISS";
        const ListSnapshot seen = shown("KISS");
        list.Entry = ActionEntry{{{"s1", "s2", "s3", "s4"}}, "SMOOCH"};
        if (c.meanwhile) {
            c.meanwhile(*this);
        }
        const std::string theirs = *contents("ACTIONS.LST");
        EXPECT_EQ(owner.replace(seen, "KISS"), c.outcome);
        EXPECT_EQ(screen.said, c.said);
        EXPECT_EQ(contents("ACTIONS.TMP"), std::nullopt);
        if (c.outcome != ChangeOutcome::Done) {
            EXPECT_EQ(contents("ACTIONS.LST"), theirs) << "their version stays";
            continue;
        }
        std::string expected = theirs;
        expected.replace(expected.find(Record("KISS")), Record("KISS").size(), edited);
        EXPECT_EQ(contents("ACTIONS.LST"), expected);
        const std::vector<std::string> names = TableNames(list.Table);
        EXPECT_EQ(std::count(names.begin(), names.end(), "SMOOCH"), 1);
        EXPECT_EQ(std::count(names.begin(), names.end(), "KISS"), 0);
    }
}

TEST_F(ListOwnerTest, ADeleteGoesAheadOnlyOnTheActionAsSeen) {
    const std::vector<OwnerCase> cases = {
        {"another action added",
         [](ListOwnerTest& t) { t.append(Record("ZING")); },
         ChangeOutcome::Done,
         {"changed", "reloaded", "going ahead"}},
        {"the action itself changed",
         [](ListOwnerTest& t) { t.replaceKiss(); },
         ChangeOutcome::ChangedMeanwhile,
         {"changed", "reloaded", "nothing written"}},
    };
    for (const OwnerCase& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        list.Entry.Name = "KISS";
        const ListSnapshot seen = shown("KISS");
        c.meanwhile(*this);
        const std::string theirs = *contents("ACTIONS.LST");
        EXPECT_EQ(owner.remove(seen), c.outcome);
        EXPECT_EQ(screen.said, c.said);
        if (c.outcome == ChangeOutcome::Done) {
            EXPECT_EQ(contents("ACTIONS.LST"), Records({"HUG", "WAVE", "ZING"}));
            EXPECT_EQ(TableNames(list.Table), (std::vector<std::string>{"HUG", "WAVE", "ZING"}));
        } else {
            EXPECT_EQ(contents("ACTIONS.LST"), theirs);
        }
    }
}

TEST_F(ListOwnerTest, CreateAndSortAfterAnotherProgramsChange) {
    list.Entry = ActionEntry{{{"b1", "b2", "b3", "b4"}}, "BOOP"};
    append(Record("BOOP"));
    EXPECT_EQ(owner.append(), ChangeOutcome::Taken);
    EXPECT_EQ(contents("ACTIONS.LST"), Start + Record("BOOP"));

    list.Entry = ActionEntry{{{"p1", "p2", "p3", "p4"}}, "PECK"};
    append(Record("ZING"));
    EXPECT_EQ(owner.append(), ChangeOutcome::Done);
    EXPECT_EQ(contents("ACTIONS.LST"),
              Start + Record("BOOP") + Record("ZING") + Record("PECK", {"p1", "p2", "p3", "p4"}));

    // The sort was of the table as it was: nothing is written.
    append(Record("AAH"));
    const std::string theirs = *contents("ACTIONS.LST");
    EXPECT_EQ(owner.sort(), ChangeOutcome::ChangedMeanwhile);
    EXPECT_EQ(contents("ACTIONS.LST"), theirs);
}

// A Create on the list as it left the last one reads only its end; a Ctrl-Z that another
// program put inside it meanwhile, the size kept, is still found, and the record is not
// written behind it.
TEST_F(ListOwnerTest, CreateReadsTheListThroughOnlyWhenItChanged) {
    list.Entry = ActionEntry{{{"b1", "b2", "b3", "b4"}}, "BOOP"};
    ASSERT_EQ(owner.append(), ChangeOutcome::Done);

    list.Entry = ActionEntry{{{"p1", "p2", "p3", "p4"}}, "PECK"};
    test::DisarmFaults();
    ASSERT_EQ(owner.append(), ChangeOutcome::Done);
    int reads = 0;
    for (const auto& seen : test::FileOperations()) {
        reads += seen.operation == faults::Operation::Read ? 1 : 0;
    }
    EXPECT_EQ(reads, 1) << "the last bytes alone";

    std::string bytes = *contents("ACTIONS.LST");
    bytes[bytes.find("WAVE\r\n")] = '\x1A'; // the records from WAVE on are gone
    put("ACTIONS.LST", bytes);
    screen.reload(list);
    owner.noteLoaded();
    list.Entry = ActionEntry{{{"z1", "z2", "z3", "z4"}}, "ZING"};
    ASSERT_EQ(owner.append(), ChangeOutcome::Done);
    const std::string after = *contents("ACTIONS.LST");
    EXPECT_EQ(after.find('\x1A'), std::string::npos);
    EXPECT_TRUE(after.ends_with(Record("ZING", {"z1", "z2", "z3", "z4"})));
}

// A list that may be read but not written to: one whose end takes the record refuses it
// with the reason, nothing written; one whose end would swallow it is still rewritten with
// the record behind its others, since the rewrite makes a new file.
TEST_F(ListOwnerTest, AListThatCannotBeWrittenToIsCheckedFirst) {
    const std::string withoutLineEnd = Start.substr(0, Start.size() - 2);
    const struct {
        const char* what;
        const std::string& list;
        bool rewritten;
    } cases[] = {
        {"a clean end", Start, false},
        {"no final line end", withoutLineEnd, true},
    };
    const ActionEntry zing{{{"z1", "z2", "z3", "z4"}}, "ZING"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto loaded = [&] {
            put("ACTIONS.LST", c.list);
            screen.reload(list);
            owner.noteLoaded();
            list.NoCtrlZ.reset();
            list.Entry = zing;
            screen.said.clear();
        };
        // Where the append opens the list, found by one that may write.
        loaded();
        test::DisarmFaults();
        ASSERT_EQ(owner.append(), ChangeOutcome::Done);
        int at = 0;
        const auto& seen = test::FileOperations();
        for (std::size_t i = 0; i < seen.size() && at == 0; ++i) {
            if (seen[i].operation == faults::Operation::Open &&
                seen[i].path.ends_with("ACTIONS.LST")) {
                at = static_cast<int>(i) + 1;
            }
        }
        ASSERT_GT(at, 0);

        loaded();
        test::ArmFault({.at = at, .error = EACCES});
        if (c.rewritten) {
            EXPECT_EQ(owner.append(), ChangeOutcome::Done);
            EXPECT_EQ(contents("ACTIONS.LST"), Start + Record("ZING", {"z1", "z2", "z3", "z4"}));
        } else {
            EXPECT_THROW(owner.append(), test::StoreEnded);
            ASSERT_FALSE(screen.said.empty());
            EXPECT_NE(screen.said.back().find(test::ArmedFailure(EACCES).reason()),
                      std::string::npos)
                << screen.said.back();
            EXPECT_EQ(contents("ACTIONS.LST"), Start);
        }
        test::DisarmFaults();
    }
}

// Another copy holds the list: the change waits, told who holds it, and writes nothing when
// the operator stops waiting.
TEST_F(ListOwnerTest, AHeldListIsWaitedForAndCanBeGivenUp) {
    std::optional<ListLock> held;
    LockHolder holder;
    IoError error;
    ASSERT_EQ(ListLock::tryTake(hostPath("ACTIONS.LST").string(), held, holder, error),
              ListLock::Outcome::Taken);
    list.Entry.Name = "KISS";
    const ListSnapshot seen = shown("KISS");
    screen.giveUp = true;
    EXPECT_EQ(owner.remove(seen), ChangeOutcome::NotWaited);
    ASSERT_EQ(screen.said.size(), 1u);
    EXPECT_TRUE(screen.said[0].starts_with("waiting for "));
    EXPECT_TRUE(screen.said[0].ends_with(" " + std::to_string(thisProcess())));
    EXPECT_EQ(contents("ACTIONS.LST"), Start);

    held.reset();
#ifdef _WIN32
    // Windows keeps the note, emptied: the next copy locks the note file itself.
    EXPECT_EQ(contents(".tovik-lock"), "") << "the holder goes with the lock";
#else
    EXPECT_FALSE(fs::exists(hostPath(".tovik-lock"))) << "the note goes with the lock";
#endif
    EXPECT_EQ(owner.remove(seen), ChangeOutcome::Done);
}

// Two boards whose lists are one file, by a symbolic or a hard link, or one directory
// reached by two paths: a copy on either excludes a copy on the other. On Windows the lock
// is the directory's alone, so a hard link from another directory is not excluded there,
// and only an account with the privilege may make symbolic links.
TEST(ListLock, OneListOneLockWhateverThePath) {
    test::TempTree tree;
    tree.file("a/ACTIONS.LST", Start);
    tree.dir("b");
    const fs::path list = tree.root() / "a/ACTIONS.LST";
    struct Case {
        const char* what;
        std::function<fs::path()> otherPath;
        bool holderKnown = true; // the note lies beside the list, not beside its hard link
        bool excludedOnWindows = true;
    };
    const Case cases[] = {
        {"symbolic link",
         [&] {
             fs::create_symlink(list, tree.root() / "b/ACTIONS.LST");
             return tree.root() / "b/ACTIONS.LST";
         }},
        {"hard link",
         [&] {
             fs::create_hard_link(list, tree.root() / "b/ACTIONS.LST");
             return tree.root() / "b/ACTIONS.LST";
         },
         false, false},
        {"linked directory",
         [&] {
             fs::create_directory_symlink(tree.root() / "a", tree.root() / "b/a");
             return tree.root() / "b/a/ACTIONS.LST";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(tree.root() / "b");
        fs::create_directory(tree.root() / "b");
        fs::path other;
#ifdef _WIN32
        try {
            other = c.otherPath();
        } catch (const fs::filesystem_error& e) {
            std::cout << c.what << " left out: " << e.what() << "\n";
            continue;
        }
#else
        other = c.otherPath();
#endif
        std::optional<ListLock> first, second;
        LockHolder holder;
        IoError error;
        ASSERT_EQ(ListLock::tryTake(list.string(), first, holder, error), ListLock::Outcome::Taken);
#ifdef _WIN32
        if (!c.excludedOnWindows) {
            EXPECT_EQ(ListLock::tryTake(other.string(), second, holder, error),
                      ListLock::Outcome::Taken);
            continue;
        }
#endif
        EXPECT_EQ(ListLock::tryTake(other.string(), second, holder, error),
                  ListLock::Outcome::Busy);
        EXPECT_EQ(holder.pid, c.holderKnown ? thisProcess() : 0);
        first.reset();
        EXPECT_EQ(ListLock::tryTake(other.string(), second, holder, error),
                  ListLock::Outcome::Taken);
        EXPECT_EQ(ListLock::tryTake(list.string(), first, holder, error), ListLock::Outcome::Busy);
    }
}

#ifndef _WIN32
// A note left by a copy that ended while it held the lock, or a link in its place, is
// replaced by the new holder's, never written through, and goes with the lock. (Windows
// keeps its note.)
TEST(ListLock, ANoteLeftBehindIsReplacedAndGoesWithTheLock) {
    test::TempTree tree;
    tree.file("ACTIONS.LST", Start);
    const fs::path list = tree.root() / "ACTIONS.LST";
    const fs::path note = tree.root() / ".tovik-lock";
    const struct {
        const char* what;
        std::function<void()> leave;
    } cases[] = {
        {"no note", [] {}},
        {"a file", [&] { std::ofstream(note) << "sysop2 4242 1000\n"; }},
        {"a link", [&] { fs::create_symlink("sysop2 4242 1000", note); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.leave();
        const std::int64_t before = std::time(nullptr);
        std::optional<ListLock> first, second;
        LockHolder holder;
        IoError error;
        ASSERT_EQ(ListLock::tryTake(list.string(), first, holder, error), ListLock::Outcome::Taken);
        ASSERT_EQ(ListLock::tryTake(list.string(), second, holder, error), ListLock::Outcome::Busy);
        EXPECT_EQ(holder.pid, thisProcess());
        const passwd* self = ::getpwuid(::geteuid());
        EXPECT_EQ(holder.account,
                  self != nullptr ? std::string(self->pw_name) : std::to_string(::geteuid()));
        EXPECT_GE(holder.since, before);
        EXPECT_LE(holder.since, std::time(nullptr));
        first.reset();
        EXPECT_FALSE(fs::exists(fs::symlink_status(note))) << "the note goes with the lock";
        EXPECT_EQ(std::distance(fs::directory_iterator(tree.root()), {}), 1) << "nothing aside";
    }
}
#endif

} // namespace
} // namespace tovik
