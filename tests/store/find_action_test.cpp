/*
 * Checks what the lookups find in an action list and how they end when they find nothing.
 * FindActionInFile and FindActionForChange run through the same cases, handed to expectFinds as a
 * function that takes the StoreFailure to report to. A failing case runs twice, once against the
 * recording screen for the message and once against ScreenFailure for what the console shows. The
 * last test takes snapshots with ReadListSnapshot and checks when they count as verbatim.
 */
#include "commands/screen_failure.h"
#include "list_fixture.h"
#include "store/find_action.h"

#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace tovik {
namespace {

using test::CaseName;
using test::Ch;
using test::KeyPrompt;
using test::ListTest;
using test::Record;
using test::ShowsRows;
using test::StoreEnd;

using namespace std::string_literals;

using Lines = std::array<std::string, 4>;
// Four different texts, so lines returned in the wrong order don't pass.
const Lines HugLines{"You hug %R.", "%S hugs %R.", "%S hugs everybody.", "%S hugs you."};

struct FindCase {
    const char* what;
    std::string file;
    std::optional<Lines> found; // none: the search fails
};
void PrintTo(const FindCase& c, std::ostream* os) {
    *os << c.what;
}

// The search is for "HUG". Case makes no difference, so "hug" matches, but blanks count, so " HUG"
// and "HUG " don't. A record needs its name and four lines: HUG with two lines before the file's
// end is an error, not a short record.
const FindCase FindCases[] = {
    {"lower-case name line, blanks skipped",
     Record(" HUG") + Record("HUG ") + Record("hug", HugLines), HugLines},
    {"first of two alike", Record("KISS") + Record("HUG", HugLines) + Record("HUG"), HugLines},
    {"empty text lines", Record("HUG", {"", "", "", ""}), Lines{"", "", "", ""}},
    {"leading blank only", Record(" HUG", HugLines), std::nullopt},
    {"name missing", Record("KISS") + Record("HUGS"), std::nullopt},
    {"empty file", "", std::nullopt},
    {"file ends inside the record", Record("KISS") + "HUG\r\none\r\ntwo\r\n", std::nullopt},
};

class FindActionTest : public ListTest, public ::testing::WithParamInterface<FindCase> {
protected:
    using Find = std::function<void(const StoreFailure&)>;

    // The same record, or the same end, whichever of the lookups runs.
    void expectFinds(const Find& find) {
        const FindCase& c = GetParam();
        put("ACTIONS.LST", c.file);
        // Marks the entry, so a lookup that leaves it alone is caught. Without this the case of
        // four empty lines could pass on an entry that was empty from the start.
        list.Entry.lines = {"stale", "stale", "stale", "stale"};
        const std::optional<std::string> end = StoreEnd([&] { find(screen); });
        if (c.found) {
            EXPECT_EQ(end, std::nullopt);
            EXPECT_EQ(list.Entry.lines, *c.found);
            EXPECT_EQ(screen.said, std::vector<std::string>{});
        } else {
            EXPECT_EQ(end, "ERROR IN C:\\RENEGADE\\MISC\\ACTIONS.LST");
            EXPECT_EQ(screen.said,
                      std::vector<std::string>{"ended: ERROR IN C:\\RENEGADE\\MISC\\ACTIONS.LST"});
            expectShownEnd(find);
        }
        // Found or not, a lookup must leave the list as it was.
        EXPECT_EQ(contents("ACTIONS.LST"), c.file);
    }

    // How the commands' screen shows that end: in the colour it found, then the key prompt,
    // one key taken.
    void expectShownEnd(const Find& find) {
        // 14 is set beforehand only to be found again: the message must appear in it, while the
        // key prompt has its own colour, 10.
        t.console().setColor(14, 0);
        // One key is queued and none may be left at the end, which shows that the prompt waited
        // for a key and took it.
        t.keys({Ch(' ')});
        EXPECT_EQ(t.run([&] { find(ScreenFailure(t.console())); }), 1);
        EXPECT_TRUE(ShowsRows(t.screen(), {{{"ERROR IN C:\\RENEGADE\\MISC\\ACTIONS.LST", 14}},
                                           {{std::string(KeyPrompt), 10}}}));
        EXPECT_EQ(t.terminal().keysLeft(), 0U);
    }
};

TEST_P(FindActionTest, FirstRecordOfTheName) {
    expectFinds([&](const StoreFailure& failure) { FindActionInFile(failure, dos, list, "HUG"); });
}

TEST_P(FindActionTest, ForAChangeFindsTheSameRecord) {
    expectFinds(
        [&](const StoreFailure& failure) { FindActionForChange(failure, dos, list, "HUG"); });
}

INSTANTIATE_TEST_SUITE_P(FindActionInFile, FindActionTest, ::testing::ValuesIn(FindCases),
                         CaseName<FindCase>);

// A snapshot says it holds the file's own bytes only where it does: what the writer would
// change, or what the reader skips, makes it read again at the commit.
TEST_F(ListTest, ASnapshotIsVerbatimOnlyWhenItHoldsTheFilesBytes) {
    const std::string hug = Record("HUG", HugLines);
    std::string long_;
    // With five line ends a record takes at least 64 bytes, so 1200 of them come to more than
    // 76,800 and run past 64 KiB.
    for (int i = 0; i < 1200; ++i) { // past the reader's blocks, lines across their seams
        long_ += Record("A" + std::to_string(i), HugLines);
    }
    struct Case {
        const char* what;
        std::string file;
        bool verbatim;
    };
    // The case of the same size shows why comparing lengths isn't enough: dropping the NUL takes
    // one byte away, and writing the lone CR as CR LF adds one. In the case of a CR as text,
    // "1\n\r2" is a single line, so KISS still has exactly four text lines.
    const Case cases[] = {
        {"as written", Record("KISS") + hug, true},
        {"across the reader's blocks", long_ + hug, true},
        {"a NUL in a line", Record("KI\0SS"s) + hug, false},
        {"a line ended by CR alone", "KISS\r1\r\n2\r3\r\n4\r\n" + hug, false},
        {"a NUL and a CR alone: the same size", "KI\0SS\r\n1\r2\r\n3\r\n4\r\n"s + hug, false},
        {"no line end at the end", hug.substr(0, hug.size() - 2), false},
        {"a Ctrl-Z and more behind it", hug + "\x1A" + Record("KISS"), false},
        {"a CR as text behind a line feed", "KISS\r\n1\n\r2\r\n3\r\n4\r\n5\r\n" + hug, true},
        {"a record cut short behind it", hug + "KISS\r\n1\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put("ACTIONS.LST", c.file);
        const ListSnapshot snapshot = ReadListSnapshot(screen, dos, list, "HUG");
        // HUG is found in each case, also where the snapshot isn't verbatim; the two answers don't
        // depend on each other.
        EXPECT_TRUE(snapshot.found);
        EXPECT_EQ(snapshot.shown.lines, HugLines);
        EXPECT_EQ(snapshot.verbatim, c.verbatim);
        if (snapshot.verbatim) {
            EXPECT_EQ(snapshot.written, c.file);
        }
    }
}

} // namespace
} // namespace tovik
