#include "commands/screen_failure.h"
#include "list_fixture.h"
#include "store/find_action.h"

#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace tovik {
namespace {

using test::CaseName;
using test::Ch;
using test::KeyPrompt;
using test::ListTest;
using test::Record;
using test::RowsBlank;
using test::ShowsRows;
using test::TestConsole;

using Lines = std::array<std::string, 4>;
const Lines HugLines{"You hug %R.", "%S hugs %R.", "%S hugs everybody.", "%S hugs you."};

struct FindCase {
    const char* what;
    std::string file;
    std::optional<Lines> found; // none: the search fails
};
void PrintTo(const FindCase& c, std::ostream* os) {
    *os << c.what;
}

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
    // The same record, or the same end, whichever of the lookups runs.
    void expectFinds(const std::function<void()>& find) {
        const FindCase& c = GetParam();
        put("ACTIONS.LST", c.file);
        list.Entry.lines = {"stale", "stale", "stale", "stale"};
        t.console().setColor(14, 0);

        t.keys({Ch(' ')});
        const int outcome = t.run(find);
        if (c.found) {
            EXPECT_EQ(outcome, TestConsole::Returned);
            EXPECT_EQ(list.Entry.lines, *c.found);
            EXPECT_TRUE(RowsBlank(t.screen(), 1, 25));
            EXPECT_EQ(t.terminal().keysLeft(), 1U);
        } else {
            EXPECT_EQ(outcome, 1);
            EXPECT_TRUE(ShowsRows(t.screen(), {{{"ERROR IN C:\\RENEGADE\\MISC\\ACTIONS.LST", 14}},
                                               {{std::string(KeyPrompt), 10}}}));
            EXPECT_EQ(t.terminal().keysLeft(), 0U);
        }
        EXPECT_EQ(contents("ACTIONS.LST"), c.file);
    }
};

TEST_P(FindActionTest, FirstRecordOfTheName) {
    expectFinds([&] { FindActionInFile(ScreenFailure(t.console()), dos, list, "HUG"); });
}

TEST_P(FindActionTest, ForAChangeFindsTheSameRecord) {
    expectFinds([&] { FindActionForChange(ScreenFailure(t.console()), dos, list, "HUG"); });
}

INSTANTIATE_TEST_SUITE_P(FindActionInFile, FindActionTest, ::testing::ValuesIn(FindCases),
                         CaseName<FindCase>);

} // namespace
} // namespace tovik
