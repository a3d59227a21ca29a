/*
 * Runs ShowNameList and ShowAction against a scripted TestConsole and then reads back its text,
 * colours and cursor. Scribble dirties the screen first where clearing is part of the check.
 * ListNames fills the table and ListRow derives the expected screen rows from the same slot
 * numbers, so a list case needs little more than a count and a number of keys. The value of run()
 * tells a normal return from a wait for a key that the script did not hold.
 */
#include "command_fixture.h"
#include "commands/show_action.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovik {
namespace {

using test::CaseName;
using test::Ch;
using test::Fill;
using test::KeyPrompt;
using test::RowsBlank;
using test::ShowsAt;
using test::TestColors;
using test::TestConsole;

// Something for the clearing to take away.
void Scribble(TestConsole& t) {
    t.console().setColor(12, 0);
    for (const int row : {1, 2, 12, 24, 25}) {
        t.console().locate(row, 1);
        t.console().write(std::string(80, '#'));
    }
    // Parks the cursor away from column 1 and from the rows the tests expect, so output that
    // relies on where the cursor happened to be shows up.
    t.console().locate(20, 30);
}

// Slot 3 holds a name of the full fifteen characters.
std::string ListName(int slot) {
    return slot == 3 ? "ABCDEFGHIJKLMNO" : "N" + std::to_string(slot);
}

std::vector<std::string> ListNames(int count) {
    std::vector<std::string> names;
    for (int slot = 1; slot <= count; ++slot) {
        names.push_back(ListName(slot));
    }
    return names;
}

// Screen row `row` of a page that starts with slot `first`: five names of 16 columns.
std::string ListRow(int first, int count, int row) {
    std::string text;
    // Row 2 is the first row of a page: with first = 1 it covers slots 1 to 5, and row 23 covers
    // 106 to 110. The count bound cuts the last row short, so 7 names leave N6 and N7 on row 3.
    for (int slot = first + (row - 2) * 5; slot <= count && slot < first + (row - 1) * 5; ++slot) {
        std::string name = ListName(slot);
        name.resize(16, ' ');
        text += name;
    }
    // The expected row must end without padding because row() drops trailing blanks. With no slots
    // the search gives npos, and npos + 1 wraps to 0, a valid position in the empty string.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

struct ListCase {
    const char* what;
    int count;
    int keys;      // pages waited through
    int promptRow; // where the cursor stands afterwards, at column 1
};

void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.what;
}

class NameListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(NameListTest, ListsFiveNamesARowAndLeavesTheCursorBelow) {
    const ListCase& c = GetParam();
    TestConsole t;
    Scribble(t);
    ActionTable table;
    Fill(table, ListNames(c.count));
    t.keys(std::vector<DosKey>(static_cast<std::size_t>(c.keys), Ch(' ')));
    EXPECT_EQ(t.run([&] { ShowNameList(t.console(), table); }), TestConsole::Returned);
    // A key left over would mean that a full page went by without waiting.
    EXPECT_EQ(t.terminal().keysLeft(), 0u);

    // A page holds 22 rows of five names, so each key moves the first slot on by 110. With 110
    // names and one key, first is 111 and no rows remain; with 7 names and no key, (7 - 1) / 5 + 1
    // gives 2 rows.
    const int first = c.keys * 110 + 1;
    const int rows = first > c.count ? 0 : (c.count - first) / 5 + 1;
    EXPECT_TRUE(RowsBlank(t.screen(), 1, 1));
    for (int row = 2; row < 2 + rows; ++row) {
        EXPECT_EQ(t.row(row), ListRow(first, c.count, row)) << "row " << row;
    }
    EXPECT_TRUE(RowsBlank(t.screen(), 2 + rows, ScreenRows));
    if (rows > 0) {
        // The expected text is read from the screen itself, so this checks the colour, not the
        // names.
        EXPECT_TRUE(ShowsAt(t.screen(), 2, 1, t.row(2, false), 15, 0));
    }
    EXPECT_EQ(t.console().cursorRow(), c.promptRow);
    EXPECT_EQ(t.console().cursorCol(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, NameListTest,
    ::testing::Values(ListCase{"empty table", 0, 0, 2}, ListCase{"one name", 1, 0, 3},
                      ListCase{"one full row", 5, 0, 3}, ListCase{"a row and two", 7, 0, 4},
                      ListCase{"two full rows", 10, 0, 4},
                      ListCase{"a full page waits and leaves an empty one", 110, 1, 2},
                      ListCase{"the last name on the second page", 111, 1, 3}),
    CaseName<ListCase>);

TEST(NameList, AFullPageWaitsWithTheKeyPromptOnRow24) {
    TestConsole t;
    ActionTable table;
    Fill(table, ListNames(111));
    EXPECT_EQ(t.run([&] { ShowNameList(t.console(), table); }), SessionEnded::ScriptRanOut);
    EXPECT_TRUE(RowsBlank(t.screen(), 1, 1));
    for (int row = 2; row <= 23; ++row) {
        EXPECT_EQ(t.row(row), ListRow(1, 111, row)) << "row " << row;
    }
    // The fifth column starts behind 4 * 16 = 64 characters.
    EXPECT_EQ(t.row(23).substr(64), "N110");
    EXPECT_TRUE(ShowsAt(t.screen(), 24, 1, std::string(KeyPrompt), 10, 0));
    EXPECT_EQ(t.row(24), KeyPrompt);
    EXPECT_TRUE(RowsBlank(t.screen(), 25, 25));
}

TEST(NameList, AFifteenCharacterNameIsFollowedByOneBlank) {
    TestConsole t;
    ActionTable table;
    Fill(table, ListNames(4));
    EXPECT_EQ(t.run([&] { ShowNameList(t.console(), table); }), TestConsole::Returned);
    // Slot 3 starts at column 2 * 16 + 1 = 33, and 17 characters take in its name, the blank and
    // the N of slot 4.
    EXPECT_EQ(t.text(2, 33, 17), "ABCDEFGHIJKLMNO N");
}

TEST(ShowAction, CaptionsAndLinesAsCallersSeeThem) {
    TestConsole t;
    Scribble(t);
    ActionEntry entry;
    entry.Name = "WAVE";
    std::string longLine;
    // 100 characters fill a row of 80 and put 20 on the next, which moves the Receiver caption
    // down to row 10.
    for (int i = 0; i < 100; ++i) {
        longLine.push_back(static_cast<char>('a' + i % 26));
    }
    entry.Line(1) = "You wave.";
    entry.Line(2) = "";
    entry.Line(3) = longLine;
    entry.Line(4) = "^1Hi %R";
    EXPECT_EQ(t.run([&] { ShowAction(t.console(), TestColors, entry); }), TestConsole::Returned);
    const ScreenModel& screen = t.screen();

    EXPECT_TRUE(ShowsAt(screen, 1, 1, "ACTION: ", 3, 0));
    EXPECT_TRUE(ShowsAt(screen, 1, 9, "WAVE", 15, 0));
    EXPECT_EQ(t.row(1), "ACTION: WAVE");
    EXPECT_TRUE(RowsBlank(screen, 2, 2));
    EXPECT_TRUE(ShowsAt(screen, 3, 1, "The line the Sender sees.", 3, 0));
    EXPECT_EQ(t.row(3), "The line the Sender sees.");
    EXPECT_EQ(t.row(4), "You wave.");
    EXPECT_EQ(t.attr(4, 1), TestColors(1));
    EXPECT_EQ(t.row(5), "The line everybody else sees.");
    EXPECT_TRUE(RowsBlank(screen, 6, 6));
    EXPECT_EQ(t.row(7), "The line everybody sees. (No Receiver)");
    EXPECT_EQ(t.row(8), longLine.substr(0, 80));
    EXPECT_EQ(t.row(9), longLine.substr(80));
    EXPECT_TRUE(ShowsAt(screen, 10, 1, "The line the Receiver sees.", 3, 0));
    EXPECT_EQ(t.row(10), "The line the Receiver sees.");
    EXPECT_EQ(t.row(11), "Hi Receiver");
    // The ^1 is not shown but switches the colour, while a line without a code gets TestColors(1).
    EXPECT_EQ(t.attr(11, 1), TestColors(2));
    EXPECT_TRUE(RowsBlank(screen, 12, ScreenRows));
    EXPECT_EQ(t.console().cursorRow(), 13);
    EXPECT_EQ(t.console().cursorCol(), 1);
    EXPECT_EQ(t.console().foreground(), 3);
}

} // namespace
} // namespace tovik
