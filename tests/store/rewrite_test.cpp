// A rewrite commits only a new list holding exactly the names its change means; otherwise
// ACTIONS.LST stays as it was and no ACTIONS.TMP is left.
#include "list_fixture.h"
#include "store/list_io.h"
#include "store/rewrite.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace tovik {
namespace {

using test::CaseName;
using test::ListTest;
using test::Record;
using test::Records;
using test::StoreEnd;

const std::string Former = Records({"HUG", "KISS", "WAVE"});

struct RewriteCase {
    const char* what;
    // What the change does to the table's names; left empty, as for a sort, the same names are
    // expected back.
    ListChange change;
    std::string written; // what the rewrite puts in ACTIONS.TMP
    bool committed;      // else refused with a report
};
void PrintTo(const RewriteCase& c, std::ostream* os) {
    *os << c.what;
}

// Names are compared without regard to order or case, but each must be there as often as it
// should. HUG, HUG, WAVE is refused although it has three names, because KISS is missing; a KISS
// to PECK rename that still holds KISS is refused because PECK is. Three names written where four
// are expected, as when BOOP is left out, fail too, and so does a whole list followed by a record
// of one line.
const RewriteCase RewriteCases[] = {
    {"sorted", {}, Records({"WAVE", "KISS", "HUG"}), true},
    {"one deleted", {.removed = "KISS"}, Records({"HUG", "WAVE"}), true},
    {"one renamed", {.removed = "KISS", .added = "PECK"}, Records({"HUG", "PECK", "WAVE"}), true},
    {"one renamed and moved",
     {.removed = "KISS", .added = "PECK"},
     Records({"HUG", "WAVE", "PECK"}),
     true},
    {"one added", {.added = "BOOP"}, Former + Record("BOOP"), true},
    {"in lower case as read", {}, Records({"hug", "kiss", "wave"}), true},
    // A source taken for empty or absent: the fault that would empty the list.
    {"nothing", {}, "", false},
    {"one lost", {}, Records({"HUG", "KISS"}), false},
    {"one too many", {.removed = "KISS"}, Former, false},
    {"the change left out", {.added = "BOOP"}, Former, false},
    {"another name", {.removed = "KISS", .added = "PECK"}, Records({"HUG", "KISS", "WAVE"}), false},
    {"a name twice", {}, Records({"HUG", "HUG", "WAVE"}), false},
    {"a record cut short", {}, Former + "BOOP\r\none\r\n", false},
};

class RewriteTest : public ListTest, public ::testing::WithParamInterface<RewriteCase> {};

TEST_P(RewriteTest, CommitsOnlyTheNamesTheChangeMeans) {
    const RewriteCase& c = GetParam();
    put("ACTIONS.LST", Former);
    for (const char* name : {"HUG", "KISS", "WAVE"}) {
        // NamesAfter works from the table, not from ACTIONS.LST, so the table must match Former
        // for the expected names to be right.
        list.Table.Names(++list.Table.Count) = name;
    }
    const std::optional<std::string> end = StoreEnd([&] {
        // RewriteList runs the callback to fill ACTIONS.TMP, then holds the names found there
        // against those of NamesAfter before the file may take the list's place. For the rename
        // the expected names are HUG, WAVE and PECK.
        RewriteList(screen, dos, list.Files, std::nullopt, NamesAfter(list.Table, c.change),
                    [&](const StoreFailure& failure) {
                        ListWriter writer(failure, dos, list.Files.Tmp);
                        writer.writeWritten(c.written);
                        writer.finish();
                        return true;
                    });
    });
    EXPECT_EQ(contents("ACTIONS.TMP"), std::nullopt);
    if (c.committed) {
        EXPECT_EQ(end, std::nullopt);
        EXPECT_EQ(screen.said, std::vector<std::string>{});
        EXPECT_EQ(contents("ACTIONS.LST"), c.written);
        EXPECT_EQ(contents("ACTIONS.BAK"), Former);
        return;
    }
    const std::string refusal = "Cannot commit C:\\RENEGADE\\MISC\\ACTIONS.TMP: it does not hold "
                                "the actions it should; ACTIONS.LST is unchanged";
    EXPECT_EQ(end, refusal);
    EXPECT_EQ(screen.said, std::vector<std::string>{"ended: " + refusal});
    EXPECT_EQ(contents("ACTIONS.LST"), Former);
    // A refusal comes before the former list is moved, so no ACTIONS.BAK appears.
    EXPECT_EQ(contents("ACTIONS.BAK"), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Changes, RewriteTest, ::testing::ValuesIn(RewriteCases),
                         CaseName<RewriteCase>);

// What a write tells of the file it made stands in for reading it back only while the file
// is as the write left it; the file read back has the last word.
TEST_F(ListTest, WhatAWriteTellsCountsOnlyForTheFileItLeft) {
    struct Case {
        const char* what;
        std::vector<std::string_view> told;
        std::optional<std::string> afterwards; // the file as another hand leaves it
        bool committed;
    };
    // The names told wrongly lack KISS, yet the file holds it: reading the file back settles it
    // and the rewrite commits. In the last case the names told were right, but the file has been
    // cut to two records since, so its size no longer fits and what was told may not be used.
    const Case cases[] = {
        {"told truly", {"HUG", "kiss", "WAVE"}, std::nullopt, true},
        {"told wrongly of a right file", {"HUG", "WAVE"}, std::nullopt, true},
        {"told truly of a file cut since",
         {"HUG", "KISS", "WAVE"},
         Records({"HUG", "KISS"}),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A round that commits leaves its own list and an ACTIONS.BAK; files and table are set
        // afresh so that no round leans on the one before.
        put("ACTIONS.LST", Former);
        put("ACTIONS.BAK", std::nullopt);
        list.Table.Count = 0;
        for (const char* name : {"HUG", "KISS", "WAVE"}) {
            list.Table.Names(++list.Table.Count) = name;
        }
        std::optional<WrittenList> written;
        const std::optional<std::string> end = StoreEnd([&] {
            RewriteList(
                screen, dos, list.Files, std::nullopt, NamesAfter(list.Table),
                [&](const StoreFailure& failure) {
                    ListWriter writer(failure, dos, list.Files.Tmp);
                    writer.writeWritten(Records({"HUG", "kiss", "WAVE"}));
                    writer.finish();
                    // Size and stamp are taken once the file is finished and before the other hand
                    // touches it, so they describe the file the write left. RewriteList gets the
                    // address of `written` while it is still empty and can use it only after this
                    // callback has filled it.
                    written = WrittenList{
                        .names = c.told, .size = writer.size(), .stamp = writer.stamp()};
                    if (c.afterwards) {
                        put("ACTIONS.TMP", *c.afterwards);
                    }
                    return true;
                },
                std::nullopt, &written);
        });
        EXPECT_EQ(end.has_value(), !c.committed);
        EXPECT_EQ(contents("ACTIONS.LST"), c.committed ? Records({"HUG", "kiss", "WAVE"}) : Former);
        EXPECT_EQ(contents("ACTIONS.TMP"), std::nullopt);
    }
}

// A rewrite that cannot go on, whether it finds the list not as the table says or fails
// while writing, takes its half-made ACTIONS.TMP with it.
TEST_F(ListTest, ARewriteThatStopsLeavesNoTemporaryFile) {
    put("ACTIONS.LST", Former);
    // Starts as the opposite of what is expected, so that Refused can only come from the call.
    RewriteOutcome outcome = RewriteOutcome::Committed;
    const std::optional<std::string> refused = StoreEnd([&] {
        outcome = RewriteList(screen, dos, list.Files, std::nullopt, {},
                              [&](const StoreFailure& failure) {
                                  ListWriter writer(failure, dos, list.Files.Tmp);
                                  writer.writeWritten(Record("HUG"));
                                  writer.finish();
                                  // False gives the rewrite up quietly: nothing is said and the
                                  // program goes on, unlike a file with the wrong names, which
                                  // ends it with a report.
                                  return false;
                              });
    });
    EXPECT_EQ(refused, std::nullopt);
    EXPECT_EQ(outcome, RewriteOutcome::Refused);
    EXPECT_EQ(screen.said, std::vector<std::string>{});
    EXPECT_EQ(contents("ACTIONS.TMP"), std::nullopt);

    const IoError readFault{"read", "ACTIONS.LST", EIO};
    const std::optional<std::string> ended = StoreEnd([&] {
        RewriteList(screen, dos, list.Files, std::nullopt, {},
                    [&](const StoreFailure& failure) -> bool {
                        ListWriter writer(failure, dos, list.Files.Tmp);
                        writer.writeWritten(Record("HUG"));
                        writer.finish();
                        // Ends the program from inside the callback, with the new file already
                        // finished; ACTIONS.TMP must still be removed on the way out.
                        failure.ioError(readFault);
                        return true; // not reached
                    });
    });
    EXPECT_EQ(ended, readFault.message());
    EXPECT_EQ(screen.said, std::vector<std::string>{"ended: " + readFault.message()});
    EXPECT_EQ(contents("ACTIONS.TMP"), std::nullopt);
    EXPECT_EQ(contents("ACTIONS.LST"), Former);
}

} // namespace
} // namespace tovik
