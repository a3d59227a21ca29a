// The list as a real board shares it: a second copy in another session, a list changed
// behind the program's back, odd files where the list's files belong, a linked list.
#include "e2e/demo_install.h"
#include "support/temp_tree.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace tovik::e2e {
namespace {
namespace fs = std::filesystem;

using test::ReadText;

std::string record(const std::string& name, const std::string& verb) {
    return name + "\r\n^3You " + verb + " ^4%R^3.\r\n^4%S^3 " + verb + "s ^4%R^3.\r\n^4%S^3 " +
           verb + "s.\r\n^4%S^3 " + verb + "s you.\r\n";
}

bool holdsName(const std::string& list, const std::string& name) {
    return list.starts_with(name + "\r\n") || list.find("\n" + name + "\r\n") != std::string::npos;
}

// A check for a report that may wrap: read across the rows, blanks aside.
TmuxSession::ScreenCheck wraps(std::string text) {
    const auto squeezed = [](std::string t) {
        std::erase(t, ' ');
        return t;
    };
    return [wanted = squeezed(std::move(text)), squeezed](const Screen& s) {
        std::string all;
        for (const auto& row : s.lines()) {
            all += row;
        }
        return squeezed(all).find(wanted) != std::string::npos;
    };
}

class SharedListE2e : public ::testing::Test {
protected:
    void SetUp() override { InstallDemo(dir, DemoRecord()); }

    fs::path misc(const std::string& name) const { return dir / "RENEGADE/MISC" / name; }

    ::testing::AssertionResult startAtMenu(TmuxSession& copy) {
        if (auto started = copy.start(DemoLaunch(dir)); !started) {
            return started;
        }
        return copy.waitForText("[Q]uit TOVIK");
    }

    // Key C, the name and four lines typed, Yes; back at the menu.
    void create(TmuxSession& copy, const std::string& name) {
        copy.sendKey("c");
        ASSERT_TRUE(copy.waitForText("CREATE [···"));
        copy.typeText(name);
        copy.sendKey("Enter");
        ASSERT_TRUE(copy.waitForText("CREATE: ["));
        for (const char* line :
             {"^3You zap ^4%R^3.", "^4%S^3 zaps ^4%R^3.", "^4%S^3 zaps.", "^4%S^3 zaps you."}) {
            copy.typeText(line);
            copy.sendKey("Enter");
        }
        ASSERT_TRUE(copy.waitForText("Is this what you want? No"));
        copy.sendKey("y");
        ASSERT_TRUE(copy.waitForText("CREATE [···"));
        copy.sendKey("Escape");
        ASSERT_TRUE(copy.waitForText("[Q]uit TOVIK"));
    }

    // Key D with the name, Yes, back at the menu; `stale` when the copy must first say
    // that the list changed behind it.
    void remove(TmuxSession& copy, const std::string& name, bool stale) {
        copy.sendKey("d");
        if (stale) {
            ASSERT_TRUE(copy.waitForText("ACTIONS.LST was changed by another program"));
            ASSERT_TRUE(copy.waitForText("Press the <ANY> key"));
            copy.sendKey("Space");
        }
        ASSERT_TRUE(copy.waitForText("DELETE: [···"));
        copy.typeText(name);
        copy.sendKey("Enter");
        ASSERT_TRUE(copy.waitForText("Delete this action, permanently!? No"));
        copy.sendKey("y");
        ASSERT_TRUE(copy.waitForText("DELETE: [···"));
        copy.sendKey("Escape");
        ASSERT_TRUE(copy.waitForText("[Q]uit TOVIK"));
    }

    TmuxSession a;
    TmuxSession b;
    fs::path dir = a.scratchDir();
};

// Copy B, started before A created ZZA, deletes and sorts: ZZA is kept, since B reads the
// list again before it changes anything.
TEST_F(SharedListE2e, ACopyStartedEarlierKeepsWhatTheOtherCreated) {
    ASSERT_TRUE(startAtMenu(b));
    ASSERT_TRUE(startAtMenu(a));
    ASSERT_NO_FATAL_FAILURE(create(a, "zza"));
    ASSERT_NO_FATAL_FAILURE(remove(b, "WAVE", true));
    std::string list = ReadText(misc("ACTIONS.LST"));
    EXPECT_TRUE(holdsName(list, "ZZA"));
    EXPECT_FALSE(holdsName(list, "WAVE"));

    ASSERT_TRUE(SortAndSave(b));
    list = ReadText(misc("ACTIONS.LST"));
    EXPECT_TRUE(holdsName(list, "ZZA"));
    const auto sorted = ListNames(list);
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));

    // A learns of B's changes in turn, and its Delete finds the sorted list.
    ASSERT_NO_FATAL_FAILURE(remove(a, "ZZA", true));
    EXPECT_FALSE(holdsName(ReadText(misc("ACTIONS.LST")), "ZZA"));
}

// A copy viewing an action the other deleted finds it gone, instead of an error in the
// list that ends it.
TEST_F(SharedListE2e, ViewingStartsFromWhatTheOtherCopyLeft) {
    ASSERT_TRUE(startAtMenu(b));
    ASSERT_TRUE(startAtMenu(a));
    ASSERT_NO_FATAL_FAILURE(remove(a, "WAVE", false));
    b.sendKey("l");
    ASSERT_TRUE(b.waitForText("ACTIONS.LST was changed by another program"));
    b.sendKey("Space");
    ASSERT_TRUE(b.waitForText("VIEW: [···"));
    b.typeText("WAVE");
    b.sendKey("Enter");
    ASSERT_TRUE(b.waitForText("No such action found!"));
    EXPECT_TRUE(b.running());
}

// While one copy is in a change, another says so and waits; it goes on by itself once the
// first is done, and Esc gives up without writing.
// Two sysops at work at once: neither waits while the other types. Only while a change is
// written does the list belong to one copy; another change then waits, told who holds it,
// and Esc gives it up with nothing changed.
TEST_F(SharedListE2e, CopiesWaitOnlyWhileTheOtherWrites) {
    ASSERT_TRUE(startAtMenu(a));
    ASSERT_TRUE(startAtMenu(b));
    a.sendKey("e");
    ASSERT_TRUE(a.waitForText("EDIT: [···"));
    b.sendKey("d");
    ASSERT_TRUE(b.waitForText("DELETE: [···")) << "no wait on the other's prompt";
    b.sendKey("Escape");
    ASSERT_TRUE(b.waitForText("[Q]uit TOVIK"));
    a.sendKey("Escape");
    ASSERT_TRUE(a.waitForText("[Q]uit TOVIK"));

    // Another copy in the middle of a change: it holds the list's lock, and its note says
    // who it is.
    std::ofstream(misc(".tovik-lock")) << "sysop2 4242 " << std::time(nullptr) << "\n";
    TmuxSession holder;
    ASSERT_TRUE(holder.start(
        Launch{.command = {"flock", "--exclusive", misc("").string(), "sleep", "60"}}));
    const std::string before = ReadText(misc("ACTIONS.LST"));
    b.sendKey("d");
    ASSERT_TRUE(b.waitForText("DELETE: [···"));
    b.typeText("WAVE");
    b.sendKey("Enter");
    ASSERT_TRUE(b.waitForText("Delete this action, permanently!? No"));
    b.sendKey("y");
    ASSERT_TRUE(b.waitForText("Another TOVIK is changing the action list in C:\\RENEGADE\\MISC\\"));
    ASSERT_TRUE(b.waitForText("(sysop2, process 4242, since "));
    ASSERT_TRUE(b.waitForText("Waiting until it is done"));
    b.sendKey("Escape");
    ASSERT_TRUE(b.waitForText("DELETE: [···"));
    EXPECT_EQ(ReadText(misc("ACTIONS.LST")), before);

    // A copy started meanwhile waits before its start-up may touch the list; Esc ends it.
    TmuxSession c;
    ASSERT_TRUE(c.start(DemoLaunch(dir)));
    ASSERT_TRUE(c.waitForText("Another TOVIK is changing"));
    c.sendKey("Escape");
    ASSERT_TRUE(c.waitForText("Nothing was changed."));
    EXPECT_EQ(c.waitForExit(), 1);

    // The holder dies: the kernel drops its lock, and the waiting change goes in.
    b.typeText("WAVE");
    b.sendKey("Enter");
    ASSERT_TRUE(b.waitForText("Delete this action, permanently!? No"));
    b.sendKey("y");
    ASSERT_TRUE(b.waitForText("Waiting until it is done"));
    ::kill(holder.pid(), SIGKILL);
    ASSERT_TRUE(b.waitForText("DELETE: [···"));
    EXPECT_FALSE(holdsName(ReadText(misc("ACTIONS.LST")), "WAVE"));
    EXPECT_FALSE(fs::exists(misc(".tovik-lock"))) << "the note goes with the lock";
}

// A copy waiting for its operator's key after telling of another program's change holds
// no lock: the other copy's changes go through meanwhile, without a word of waiting.
TEST_F(SharedListE2e, AKeyPromptNeverHoldsTheList) {
    ASSERT_TRUE(startAtMenu(a));
    ASSERT_TRUE(startAtMenu(b));
    std::ofstream(misc("ACTIONS.LST"), std::ios::binary | std::ios::app) << record("ZING", "zing");

    // The notice before a command.
    a.sendKey("d");
    ASSERT_TRUE(a.waitForText("ACTIONS.LST was changed by another program"));
    ASSERT_TRUE(a.waitForText("Press the <ANY> key"));
    ASSERT_NO_FATAL_FAILURE(remove(b, "WAVE", true));
    EXPECT_FALSE(b.screen().contains("Another TOVIK"));
    a.sendKey("Space");
    ASSERT_TRUE(a.waitForText("DELETE: [···"));

    // The notice in a change that goes ahead on the list as it is now: written, then asked.
    a.typeText("HUG");
    a.sendKey("Enter");
    ASSERT_TRUE(a.waitForText("Delete this action, permanently!? No"));
    ASSERT_NO_FATAL_FAILURE(remove(b, "ZING", false));
    a.sendKey("y");
    ASSERT_TRUE(a.waitForText("Your change goes into the list as it is now."));
    ASSERT_TRUE(a.waitForText("Press the <ANY> key"));
    EXPECT_FALSE(holdsName(ReadText(misc("ACTIONS.LST")), "HUG"));
    ASSERT_NO_FATAL_FAILURE(remove(b, "GRIN", true));
    EXPECT_FALSE(b.screen().contains("Another TOVIK"));
    a.sendKey("Space");
    ASSERT_TRUE(a.waitForText("DELETE: [···"));

    const std::string list = ReadText(misc("ACTIONS.LST"));
    for (const char* gone : {"WAVE", "HUG", "ZING", "GRIN"}) {
        EXPECT_FALSE(holdsName(list, gone)) << gone;
    }
    EXPECT_TRUE(holdsName(list, "BOW"));
}

// A list that needs a repair by hand: the copy that reports it waits for its last key with
// the list given back, and leaves no note of a holder behind when it ends.
TEST_F(SharedListE2e, AFaultyListIsReportedWithTheListGivenBack) {
    std::ofstream(misc("ACTIONS.LST"), std::ios::binary | std::ios::app) << record("HUG", "hug");
    ASSERT_TRUE(a.start(DemoLaunch(dir)));
    ASSERT_TRUE(a.waitForText("HUG is duplicated!"));
    ASSERT_TRUE(a.waitForText("Press the <ANY> key"));
    EXPECT_FALSE(fs::exists(misc(".tovik-lock")));

    ASSERT_TRUE(b.start(DemoLaunch(dir)));
    ASSERT_TRUE(b.waitForText("HUG is duplicated!"));
    EXPECT_FALSE(b.screen().contains("Another TOVIK"));
    for (TmuxSession* copy : {&a, &b}) {
        copy->sendKey("Space");
        EXPECT_EQ(copy->waitForExit(), 1);
    }
    EXPECT_FALSE(fs::exists(misc(".tovik-lock")));
}

// A failure that ends the program in the middle of a change leaves no note either.
TEST_F(SharedListE2e, AChangeEndedByAFailureLeavesNoNote) {
    ASSERT_TRUE(startAtMenu(a));
    fs::create_directory(misc("ACTIONS.TMP")); // in the way of the rewrite
    a.sendKey("a");
    ASSERT_TRUE(a.waitForText("Save as sorted? No"));
    a.sendKey("y");
    EXPECT_EQ(a.waitForExit(), 1);
    EXPECT_TRUE(a.screen().contains("ACTIONS.TMP"));
    EXPECT_FALSE(fs::exists(misc(".tovik-lock")));
}

// The editor leaves a fault that needs a repair by hand while the operator is asked: the
// program ends as at a start, saying that the change was not written, and the list is the
// editor's.
TEST_F(SharedListE2e, AListMadeFaultyWhileTheOperatorIsAskedEndsWithTheChangeUnwritten) {
    ASSERT_TRUE(startAtMenu(a));
    a.sendKey("d");
    a.typeText("WAVE");
    a.sendKey("Enter");
    ASSERT_TRUE(a.waitForText("Delete this action, permanently!? No"));
    std::ofstream(misc("ACTIONS.LST"), std::ios::binary | std::ios::app) << record("HUG", "hug");
    const std::string theirs = ReadText(misc("ACTIONS.LST"));
    a.sendKey("y");
    ASSERT_TRUE(a.waitForText("HUG is duplicated!"));
    ASSERT_TRUE(a.waitForText("Press the <ANY> key"));
    EXPECT_TRUE(a.screen().contains("Your change was not written."));
    a.sendKey("Space");
    EXPECT_EQ(a.waitForExit(), 1);
    EXPECT_EQ(ReadText(misc("ACTIONS.LST")), theirs);
    EXPECT_FALSE(fs::exists(misc("ACTIONS.TMP")));
}

// A text editor changing the list while the program sits at its menu.
TEST_F(SharedListE2e, AListEditedBehindTheProgramIsReadAgain) {
    ASSERT_TRUE(startAtMenu(a));
    std::ofstream(misc("ACTIONS.LST"), std::ios::binary | std::ios::app) << record("ZING", "zing");
    a.sendKey("d");
    ASSERT_TRUE(a.waitForText("ACTIONS.LST was changed by another program"));
    a.sendKey("Space");
    ASSERT_TRUE(a.waitForText("DELETE: [···"));
    a.typeText("ZING");
    a.sendKey("Enter");
    ASSERT_TRUE(a.waitForText("Delete this action, permanently!? No"));
}

// The list filled up behind the program while an action was being created: the action is
// refused, never written past the table's 2000 slots.
TEST_F(SharedListE2e, AListFilledWhileCreatingRefusesTheNewAction) {
    std::string full;
    for (int i = 1; i < 2000; ++i) {
        full += record("A" + std::to_string(i), "zing");
    }
    std::ofstream(misc("ACTIONS.LST"), std::ios::binary | std::ios::trunc) << full;
    ASSERT_TRUE(startAtMenu(a));
    a.sendKey("c");
    ASSERT_TRUE(a.waitForText("CREATE [···"));
    a.typeText("ZZZ");
    a.sendKey("Enter");
    ASSERT_TRUE(a.waitForText("CREATE: ["));
    for (int line = 0; line < 4; ++line) {
        a.typeText("x");
        a.sendKey("Enter");
    }
    ASSERT_TRUE(a.waitForText("Is this what you want? No"));
    std::ofstream(misc("ACTIONS.LST"), std::ios::binary | std::ios::app) << record("LAST", "zing");
    a.sendKey("y");
    ASSERT_TRUE(a.waitForText("ACTIONS.LST was changed by another program"));
    a.sendKey("Space");
    ASSERT_TRUE(a.waitForText("The list is full"));
    const std::string after = ReadText(misc("ACTIONS.LST"));
    EXPECT_EQ(ListNames(after).size(), 2000u);
    EXPECT_FALSE(holdsName(after, "ZZZ"));
}

// The editor strikes while the operator is being asked: the change is not written from the
// table read before, and what the editor added stays.
TEST_F(SharedListE2e, AListEditedWhileTheOperatorIsAskedIsReadAgainFirst) {
    ASSERT_TRUE(startAtMenu(a));
    const auto appendByHand = [&](const std::string& name) {
        std::ofstream(misc("ACTIONS.LST"), std::ios::binary | std::ios::app)
            << record(name, "zing");
    };
    a.sendKey("d");
    a.typeText("WAVE");
    a.sendKey("Enter");
    ASSERT_TRUE(a.waitForText("Delete this action, permanently!? No"));
    appendByHand("ZING");
    a.sendKey("y");
    // Another action changed: the delete goes ahead on the list as it is now.
    ASSERT_TRUE(a.waitForText("ACTIONS.LST was changed by another program"));
    ASSERT_TRUE(a.waitForText("Your change goes into the list as it is now."));
    a.sendKey("Space");
    ASSERT_TRUE(a.waitForText("DELETE: [···"));
    EXPECT_FALSE(holdsName(ReadText(misc("ACTIONS.LST")), "WAVE"));
    EXPECT_TRUE(holdsName(ReadText(misc("ACTIONS.LST")), "ZING"));

    // The very action changed meanwhile: nothing is written, and it is offered again.
    a.typeText("ZING");
    a.sendKey("Enter");
    ASSERT_TRUE(a.waitForText("Delete this action, permanently!? No"));
    {
        std::string changed = ReadText(misc("ACTIONS.LST"));
        changed.replace(changed.find("^3You zing"), 10, "^3You ZING");
        std::ofstream(misc("ACTIONS.LST"), std::ios::binary | std::ios::trunc) << changed;
    }
    const std::string theirs = ReadText(misc("ACTIONS.LST"));
    a.sendKey("y");
    ASSERT_TRUE(a.waitForText("Nothing was written; the list is read again before any change."));
    EXPECT_EQ(ReadText(misc("ACTIONS.LST")), theirs);
    a.sendKey("Space");
    ASSERT_TRUE(a.waitForText("DELETE: [···"));
    a.sendKey("Escape");
    ASSERT_TRUE(a.waitForText("[Q]uit TOVIK"));

    a.sendKey("a");
    ASSERT_TRUE(a.waitForText("Save as sorted? No"));
    appendByHand("ZONK");
    const std::string before = ReadText(misc("ACTIONS.LST"));
    a.sendKey("y");
    ASSERT_TRUE(a.waitForText("ACTIONS.LST was changed by another program"));
    a.sendKey("Space");
    ASSERT_TRUE(a.waitForText("[Q]uit TOVIK"));
    EXPECT_EQ(ReadText(misc("ACTIONS.LST")), before);

    // Sorted now, from the list as it is: both additions are kept.
    a.sendKey("a");
    ASSERT_TRUE(a.waitForText("Save as sorted? No"));
    a.sendKey("y");
    ASSERT_TRUE(a.waitForText("Press the <ANY> key"));
    const std::string sorted = ReadText(misc("ACTIONS.LST"));
    EXPECT_TRUE(holdsName(sorted, "ZING"));
    EXPECT_TRUE(holdsName(sorted, "ZONK"));
}

// Create keeps the typed action through such a reading, if its name is still free.
TEST_F(SharedListE2e, ACreateInterruptedByAnEditorStillGoesIn) {
    ASSERT_TRUE(startAtMenu(a));
    for (const char* name : {"ZZA", "ZZB"}) {
        SCOPED_TRACE(name);
        a.sendKey("c");
        ASSERT_TRUE(a.waitForText("CREATE [···"));
        a.typeText(name);
        a.sendKey("Enter");
        for (int line = 0; line < 4; ++line) {
            a.typeText("^3Zap.");
            a.sendKey("Enter");
        }
        ASSERT_TRUE(a.waitForText("Is this what you want? No"));
        // The editor adds ZING, then (the second time) the very name being created.
        std::ofstream(misc("ACTIONS.LST"), std::ios::binary | std::ios::app)
            << record(std::string(name) == "ZZA" ? "ZING" : "ZZB", "zing");
        a.sendKey("y");
        ASSERT_TRUE(a.waitForText("ACTIONS.LST was changed by another program"));
        a.sendKey("Space");
        if (std::string(name) == "ZZB") {
            ASSERT_TRUE(a.waitForText("That action already exist!"));
        }
        ASSERT_TRUE(a.waitForText("CREATE [···"));
        a.sendKey("Escape");
        ASSERT_TRUE(a.waitForText("[Q]uit TOVIK"));
    }
    const std::string list = ReadText(misc("ACTIONS.LST"));
    EXPECT_TRUE(holdsName(list, "ZING"));
    EXPECT_TRUE(holdsName(list, "ZZA"));
    const auto all = ListNames(list);
    EXPECT_EQ(all.back(), "ZZB") << "the editor's";
    EXPECT_EQ(std::count(all.begin(), all.end(), "ZZB"), 1);
}

// Something other than a regular file under one of the names: one line naming it, an end
// within the time limit, never a hang.
struct OddFileCase {
    const char* name;
    const char* path; // in the installation
    const char* keys; // typed once the program waits at its menu; empty: refused at start
};
void PrintTo(const OddFileCase& c, std::ostream* os) {
    *os << c.name;
}

class OddFile : public SharedListE2e, public ::testing::WithParamInterface<OddFileCase> {};

TEST_P(OddFile, IsRefusedWithOneLineNamingIt) {
    const OddFileCase& c = GetParam();
    const fs::path path = dir / c.path;
    fs::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    ASSERT_TRUE(a.start(DemoLaunch(dir)));
    if (*c.keys) {
        ASSERT_TRUE(a.waitForText("[Q]uit TOVIK"));
        a.sendKey(c.keys);
    }
    ASSERT_TRUE(
        a.waitFor("the refusal naming the file", wraps(path.string() + ": not a regular file")));
    EXPECT_EQ(a.waitForExit(std::chrono::seconds(5)), 1);
    EXPECT_EQ(fs::status(path).type(), fs::file_type::fifo) << "left as it was";
}

const OddFileCase OddFileCases[] = {
    {"list", "RENEGADE/MISC/ACTIONS.LST", ""},
    {"temporary list", "RENEGADE/MISC/ACTIONS.TMP", ""},
    {"backup", "RENEGADE/MISC/ACTIONS.BAK", ""},
    {"printable list", "RENEGADE/MISC/ACTIONS.ASC", "m"},
    {"renegade dat", "RENEGADE/RENEGADE.DAT", ""},
    {"scheme dat", "RENEGADE/DATA/SCHEME.DAT", ""},
};

INSTANTIATE_TEST_SUITE_P(Names, OddFile, ::testing::ValuesIn(OddFileCases), [](const auto& test) {
    std::string name = test.param.name;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
});

TEST_F(SharedListE2e, ADeviceAsTheListIsRefused) {
    fs::remove(misc("ACTIONS.LST"));
    fs::create_symlink("/dev/zero", misc("ACTIONS.LST"));
    ASSERT_TRUE(a.start(DemoLaunch(dir)));
    ASSERT_TRUE(a.waitFor("the refusal", wraps("ACTIONS.LST: not a regular file")));
    EXPECT_EQ(a.waitForExit(std::chrono::seconds(5)), 1);
}

// Links planted where the program makes its own files never make it write elsewhere.
TEST_F(SharedListE2e, PlantedLinksNeverRedirectASave) {
    const fs::path victim = dir / "victim.txt";
    std::ofstream(victim) << "precious";
    ASSERT_TRUE(startAtMenu(a));
    fs::create_symlink(victim, misc("ACTIONS.TMP"));
    fs::create_symlink(victim, misc("ACTIONS.$$$"));
    ASSERT_NO_FATAL_FAILURE(remove(a, "WAVE", false));
    a.sendKey("m");
    ASSERT_TRUE(a.waitForIdle());
    EXPECT_EQ(ReadText(victim), "precious");
    EXPECT_FALSE(holdsName(ReadText(misc("ACTIONS.LST")), "WAVE"));
    EXPECT_FALSE(fs::is_symlink(misc("ACTIONS.ASC")));
    EXPECT_TRUE(ReadText(misc("ACTIONS.ASC")).find("List of Actions") != std::string::npos);
    EXPECT_FALSE(fs::exists(misc("ACTIONS.TMP")) || fs::is_symlink(misc("ACTIONS.TMP")));
}

// A list kept elsewhere and linked in: every change reaches the file the link leads to,
// and the link stays a link.
TEST_F(SharedListE2e, ALinkedListStaysALinkAndEveryChangeReachesItsFile) {
    const fs::path kept = dir / "lists" / "board.lst";
    fs::create_directories(kept.parent_path());
    const std::string original = ReadText(misc("ACTIONS.LST"));
    fs::rename(misc("ACTIONS.LST"), kept);
    fs::create_symlink(kept, misc("ACTIONS.LST"));
    ASSERT_TRUE(startAtMenu(a));

    ASSERT_NO_FATAL_FAILURE(create(a, "zza"));
    EXPECT_TRUE(holdsName(ReadText(kept), "ZZA"));
    ASSERT_NO_FATAL_FAILURE(remove(a, "WAVE", false));
    ASSERT_NO_FATAL_FAILURE(remove(a, "ZZA", false));
    EXPECT_TRUE(fs::is_symlink(misc("ACTIONS.LST")));
    EXPECT_EQ(fs::read_symlink(misc("ACTIONS.LST")), kept);
    const std::string now = ReadText(kept);
    EXPECT_FALSE(holdsName(now, "WAVE"));
    EXPECT_FALSE(holdsName(now, "ZZA"));
    EXPECT_TRUE(holdsName(ReadText(misc("ACTIONS.BAK")), "ZZA")) << "the list before the last";
    EXPECT_FALSE(fs::exists(misc("ACTIONS.TMP")));
    EXPECT_FALSE(fs::exists(kept.parent_path() / "ACTIONS.TMP"));
    EXPECT_EQ(fs::directory_iterator(kept.parent_path())->path(), kept) << "nothing beside it";
    EXPECT_NE(now, original);
}

} // namespace
} // namespace tovik::e2e
