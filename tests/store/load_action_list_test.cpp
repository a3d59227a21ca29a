/*
 * Loads ACTIONS.LST from lists given as bytes and checks the screen, the table, the exit and the
 * files left behind. LoadCases gathers the cases, with Report and FatalEnd composing the rows
 * expected and OverCapacity building the long lists. Each case goes through one test body, which
 * puts its files, fills the table with stale names, loads, then asks the key that loading left
 * owed. Only a corrected list may change the files: it moves the former list to ACTIONS.BAK.
 */
#include "commands/load_action_list.h"
#include "list_fixture.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace tovik {
namespace {

using test::CaseName;
using test::Ch;
using test::KeyPrompt;
using test::Record;
using test::Row;
using test::ShowsRows;
using test::TestConsole;

// The exit status of a fatal end, which t.run gives back in place of TestConsole::Returned when
// loading ends the program.
constexpr int Fatal = 1;

const Row Loading{{"Loading ACTIONS.LST right now!", 11}};
// The key prompt stands on this same row although it is asked only after loading has returned, so
// the screen must be compared after owed.ask().
const Row Correcting{{"Correcting ACTIONS.LST right now!", 11}, {std::string(KeyPrompt), 10}};

// The name is shown as read, not as corrected: a repeated record "hug" is reported as hug while
// its slot in the table holds HUG.
Row Report(const std::string& nameLine, const std::string& text) {
    return {{nameLine, 3}, {text, 11}};
}

// The reports, then what the fatal end adds below them.
std::vector<Row> FatalEnd(std::vector<Row> rows, bool bakExists) {
    rows.push_back({{"An error was found in ACTIONS.LST that requires fixing!", 2}});
    if (bakExists) {
        rows.push_back(
            {{"ACTIONS.BAK exists if you want to exit and replace ACTIONS.LST with it.", 2}});
    }
    rows.push_back({{"Do you wish to exit? ", 3}});
    rows.push_back(
        {{"I'm sorry, the programming hasn't finished.  Correct these problems yourself!", 3}});
    rows.push_back({{std::string(KeyPrompt), 10}});
    return rows;
}

// One list to load and everything it must lead to. An empty `corrected` means that neither file
// may change, which covers clean lists and fatal ends alike.
struct LoadCase {
    const char* what;
    std::optional<std::string> lst; // none: no ACTIONS.LST
    std::optional<std::string> bak;
    std::vector<Row> screen;
    // What the table holds afterwards, checked even after a fatal end: corrected and cut to 15
    // characters, so " HUG" fills its slot as HUG.
    std::vector<std::string> names;
    int outcome; // TestConsole::Returned or the exit status
    // ACTIONS.LST after a correction pass, which also moves the former list to ACTIONS.BAK.
    std::optional<std::string> corrected = std::nullopt;
};
void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.what;
}

std::string Numbered(int n) {
    char name[8];
    std::snprintf(name, sizeof name, "A%04d", n);
    return name;
}

// Only the first record past the 2000 is reported: with 2003 records, A2001 gets the one line,
// A2002 and A2003 get none, and the table keeps A0001 to A2000.
LoadCase OverCapacity(int records) {
    LoadCase c{records == 2001 ? "2001 records" : "2003 records report once",
               "",
               std::nullopt,
               FatalEnd({Loading,
                         Report(Numbered(2001), " is more than the 2000 actions a list can hold!")},
                        false),
               {},
               Fatal};
    for (int n = 1; n <= records; ++n) {
        *c.lst += Record(Numbered(n));
        if (n <= 2000) {
            c.names.push_back(Numbered(n));
        }
    }
    return c;
}

// The record past the capacity has the first record's name: it is still compared.
LoadCase OverCapacityRepeatingTheFirst() {
    // Two reports for record 2001: it is past the capacity, and it matches slot 1. It takes no
    // slot itself, so the names expected stay at 2000.
    LoadCase c{
        "2001st record repeats the first",
        "",
        std::nullopt,
        FatalEnd({Loading, Report(Numbered(1), " is more than the 2000 actions a list can hold!"),
                  Report(Numbered(1), " is duplicated!")},
                 false),
        {},
        Fatal};
    for (int n = 1; n <= 2000; ++n) {
        *c.lst += Record(Numbered(n));
        c.names.push_back(Numbered(n));
    }
    *c.lst += Record(Numbered(1));
    return c;
}

// Duplicates are reported once for each earlier record they match: of three HUG records the second
// gives one report and the third two, three in all. Each fault in a name is reported by itself
// too, so ABCDEFG^IJKLMNOP, with 16 characters and a caret, gives two equal lines and its slot
// keeps the first 15.
std::vector<LoadCase> LoadCases() {
    // 256 characters is the longest action line kept: a256 passes unreported next to b300, which
    // is reported and cut to its first 256.
    const std::string a256(256, 'a');
    const std::string b300(300, 'b');
    const std::string c300(300, 'c');
    const std::string oldBak = Record("OLD");
    return {
        {"no ACTIONS LST", std::nullopt, std::nullopt, {}, {}, TestConsole::Returned},
        {"zero bytes", "", std::nullopt, {Loading}, {}, TestConsole::Returned},
        {"clean list",
         Record("HUG") + Record("KISS"),
         std::nullopt,
         {Loading},
         {"HUG", "KISS"},
         TestConsole::Returned},
        {"lower-case name corrected silently",
         Record("HUG") + Record("kiss\x84"),
         std::nullopt,
         {Loading, Correcting},
         {"HUG", "KISS\x84"},
         TestConsole::Returned,
         Record("HUG") + Record("KISS\x84", {"kiss\x84 one", "kiss\x84 two", "kiss\x84 three",
                                             "kiss\x84 four"})},
        {"line feed at the very end dropped silently",
         Record("HUG") + "KISS\r\none\r\ntwo\r\nthree\r\nfour\n\n",
         std::nullopt,
         {Loading, Correcting},
         {"HUG", "KISS"},
         TestConsole::Returned,
         Record("HUG") + "KISS\r\none\r\ntwo\r\nthree\r\nfour\r\n"},
        {"line of 300 characters cut to 256",
         Record("HUG", {a256, b300, "c", "d"}),
         oldBak,
         {Loading, Report("HUG", " has too long of action 2 !"), Correcting},
         {"HUG"},
         TestConsole::Returned,
         Record("HUG", {a256, std::string(256, 'b'), "c", "d"})},
        {"blank before or after a name is fatal",
         Record(" HUG") + Record("KISS "),
         std::nullopt,
         FatalEnd({Loading, Report(" HUG", " is a bad ACTION name!"),
                   Report("KISS ", " is a bad ACTION name!")},
                  false),
         {"HUG", "KISS"},
         Fatal},
        {"16 characters with a caret give two reports",
         Record("ABCDEFGHIJKLMNO") + Record("ABCDEFG^IJKLMNOP"),
         std::nullopt,
         FatalEnd({Loading, Report("ABCDEFG^IJKLMNOP", " is a bad ACTION name!"),
                   Report("ABCDEFG^IJKLMNOP", " is a bad ACTION name!")},
                  false),
         {"ABCDEFGHIJKLMNO", "ABCDEFG^IJKLMNO"},
         Fatal},
        {"three alike with ACTIONS BAK",
         Record("HUG") + Record("HUG") + Record("HUG"),
         oldBak,
         FatalEnd({Loading, Report("HUG", " is duplicated!"), Report("HUG", " is duplicated!"),
                   Report("HUG", " is duplicated!")},
                  true),
         {"HUG", "HUG", "HUG"},
         Fatal},
        // The slots hold the corrected names, the line is compared as read.
        {"duplicate compared as the correction would write it",
         Record("hug") + Record("HUG") + Record("hug"),
         std::nullopt,
         FatalEnd({Loading, Report("HUG", " is duplicated!"), Report("hug", " is duplicated!"),
                   Report("hug", " is duplicated!")},
                  false),
         {"HUG", "HUG", "HUG"},
         Fatal},
        {"names alike in their first 15 characters are duplicates",
         Record("ABCDEFGHIJKLMNO") + Record("ABCDEFGHIJKLMNOP"),
         std::nullopt,
         FatalEnd({Loading, Report("ABCDEFGHIJKLMNOP", " is a bad ACTION name!"),
                   Report("ABCDEFGHIJKLMNOP", " is duplicated!")},
                  false),
         {"ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO"},
         Fatal},
        {"empty line between records",
         Record("HUG") + "\r\n" + Record("KISS"),
         std::nullopt,
         FatalEnd({Loading, Report("", " is a bad ACTION name!")}, false),
         {"HUG", "", "KISS"},
         Fatal},
        {"empty last line",
         Record("HUG") + "\r\n",
         std::nullopt,
         FatalEnd({Loading, Report("", " is a bad ACTION name!"),
                   Report("", " ends ubruptly with 0 actions lines!")},
                  false),
         {"HUG"},
         Fatal},
        // The short record is no duplicate of the first: it is never compared.
        {"record cut short after two lines",
         Record("HUG") + "HUG\r\none\r\ntwo\r\n",
         std::nullopt,
         FatalEnd({Loading, Report("HUG", " ends ubruptly with 2 actions lines!")}, false),
         {"HUG"},
         Fatal},
        {"fatal and correctable fault together",
         Record("hug", {"a", "b", c300, "d"}) + Record(" KISS"),
         std::nullopt,
         FatalEnd({Loading, Report("hug", " has too long of action 3 !"),
                   Report(" KISS", " is a bad ACTION name!")},
                  false),
         {"HUG", "KISS"},
         Fatal},
        OverCapacity(2001),
        OverCapacity(2003),
        OverCapacityRepeatingTheFirst(),
    };
}

class LoadActionListTest : public test::ListTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadActionListTest, ReportsFillsAndCorrects) {
    const LoadCase& c = GetParam();
    put("ACTIONS.LST", c.lst);
    put("ACTIONS.BAK", c.bak);
    // The table holds something from before that loading must not keep.
    list.Table.Count = 2;
    // With no ACTIONS.LST at all the names expected are none, so the count must be reset even when
    // nothing is read.
    list.Table.Names(1) = "STALE";
    list.Table.Names(2) = "STALE";

    t.keys({Ch(' ')});
    // Loading runs under the list's lock: a repair's key is owed, asked only once the caller
    // has given the lock back. Only a fatal end waits (and ends the program).
    OwedKey owed(t.console());
    std::size_t keysUnderLock = 0;
    EXPECT_EQ(t.run([&] {
        LoadActionList(t.console(), dos, list, owed);
        // Reached only when loading returns; a fatal end skips it and leaves 0, which is why the
        // count is checked for the other outcomes alone.
        keysUnderLock = t.terminal().keysLeft();
        owed.ask();
    }),
              c.outcome);
    EXPECT_TRUE(ShowsRows(t.screen(), c.screen));
    if (c.outcome != Fatal) {
        EXPECT_EQ(keysUnderLock, 1U) << "a key was awaited while the list was locked";
    }
    // One key is supplied: a fatal end or a correction takes it, while a clean load must leave it,
    // since owed.ask() then has nothing to ask.
    const bool waits = c.outcome == Fatal || c.corrected;
    EXPECT_EQ(t.terminal().keysLeft(), waits ? 0U : 1U);
    EXPECT_EQ(names(), c.names);

    EXPECT_EQ(contents("ACTIONS.TMP"), std::nullopt);
    if (c.corrected) {
        EXPECT_EQ(contents("ACTIONS.LST"), c.corrected);
        // The former list replaces any older ACTIONS.BAK, as in the case that starts with the
        // record OLD.
        EXPECT_EQ(contents("ACTIONS.BAK"), c.lst);
    } else {
        // After a fatal end too the file keeps its faults: "hug" with a line too long stays as it
        // was though the table holds HUG.
        EXPECT_EQ(contents("ACTIONS.LST"), c.lst);
        EXPECT_EQ(contents("ACTIONS.BAK"), c.bak);
    }
}

INSTANTIATE_TEST_SUITE_P(LoadActionList, LoadActionListTest, ::testing::ValuesIn(LoadCases()),
                         CaseName<LoadCase>);

} // namespace
} // namespace tovik
