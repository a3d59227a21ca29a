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
    using Find = std::function<void(const StoreFailure&)>;

    // The same record, or the same end, whichever of the lookups runs.
    void expectFinds(const Find& find) {
        const FindCase& c = GetParam();
        put("ACTIONS.LST", c.file);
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
        EXPECT_EQ(contents("ACTIONS.LST"), c.file);
    }

    // How the commands' screen shows that end: in the colour it found, then the key prompt,
    // one key taken.
    void expectShownEnd(const Find& find) {
        t.console().setColor(14, 0);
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

} // namespace
} // namespace tovik
