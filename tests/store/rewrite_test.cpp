// A rewrite commits only a new list holding exactly the names its change means; otherwise
// ACTIONS.LST stays as it was and no ACTIONS.TMP is left.
#include "commands/screen_failure.h"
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
using test::Ch;
using test::ListTest;
using test::Record;
using test::Records;
using test::TestConsole;

const std::string Former = Records({"HUG", "KISS", "WAVE"});

struct RewriteCase {
    const char* what;
    ListChange change;
    std::string written; // what the rewrite puts in ACTIONS.TMP
    bool committed;      // else refused with a report
};
void PrintTo(const RewriteCase& c, std::ostream* os) {
    *os << c.what;
}

const RewriteCase RewriteCases[] = {
    {"sorted", {}, Records({"WAVE", "KISS", "HUG"}), true},
    {"one deleted", {.removed = "KISS"}, Records({"HUG", "WAVE"}), true},
    {"one renamed", {.removed = "KISS", .added = "PECK"}, Records({"HUG", "PECK", "WAVE"}), true},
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
        list.Table.Names(++list.Table.Count) = name;
    }
    t.keys({Ch(' ')});
    const int status = t.run([&] {
        RewriteList(ScreenFailure(t.console()), dos, list.Files, std::nullopt,
                    NamesAfter(list.Table, c.change), [&](const StoreFailure& failure) {
                        ListWriter writer(failure, dos, list.Files.Tmp);
                        writer.writeWritten(c.written);
                        writer.finish();
                        return true;
                    });
    });
    EXPECT_EQ(contents("ACTIONS.TMP"), std::nullopt);
    if (c.committed) {
        EXPECT_EQ(status, TestConsole::Returned);
        EXPECT_EQ(contents("ACTIONS.LST"), c.written);
        EXPECT_EQ(contents("ACTIONS.BAK"), Former);
        return;
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(contents("ACTIONS.LST"), Former);
    EXPECT_EQ(contents("ACTIONS.BAK"), std::nullopt);
    const std::string report = t.screen().rowText(1) + t.screen().rowText(2);
    EXPECT_NE(report.find("Cannot commit C:\\RENEGADE\\MISC\\ACTIONS.TMP: it does not hold the "
                          "actions it should; ACTIONS.LST is unchanged"),
              std::string::npos)
        << report;
}

INSTANTIATE_TEST_SUITE_P(Changes, RewriteTest, ::testing::ValuesIn(RewriteCases),
                         CaseName<RewriteCase>);

// A rewrite that cannot go on, whether it finds the list not as the table says or fails
// while writing, takes its half-made ACTIONS.TMP with it.
TEST_F(ListTest, ARewriteThatStopsLeavesNoTemporaryFile) {
    put("ACTIONS.LST", Former);
    EXPECT_EQ(t.run([&] {
        EXPECT_EQ(RewriteList(ScreenFailure(t.console()), dos, list.Files, std::nullopt, {},
                              [&](const StoreFailure& failure) {
                                  ListWriter writer(failure, dos, list.Files.Tmp);
                                  writer.writeWritten(Record("HUG"));
                                  writer.finish();
                                  return false;
                              }),
                  RewriteOutcome::Refused);
    }),
              TestConsole::Returned);
    EXPECT_EQ(contents("ACTIONS.TMP"), std::nullopt);

    t.keys({Ch(' ')});
    EXPECT_EQ(t.run([&] {
        RewriteList(ScreenFailure(t.console()), dos, list.Files, std::nullopt, {},
                    [&](const StoreFailure& failure) -> bool {
                        ListWriter writer(failure, dos, list.Files.Tmp);
                        writer.writeWritten(Record("HUG"));
                        writer.finish();
                        failure.ioError(IoError{"read", "ACTIONS.LST", EIO});
                        return true; // not reached
                    });
    }),
              1);
    EXPECT_EQ(contents("ACTIONS.TMP"), std::nullopt);
    EXPECT_EQ(contents("ACTIONS.LST"), Former);
}

} // namespace
} // namespace tovik
