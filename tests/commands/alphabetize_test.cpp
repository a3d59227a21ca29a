/*
 * Checks the sort of the action table and the command that offers to save the list in that order.
 * Scripted keys go to the command, and screen rows, file bytes and table names are compared
 * afterwards. Fixed cases cover the order itself, both answers and lists that cannot be rebuilt.
 * The last part gives random lists to WriteSortedList and to a slow lookup written here as the
 * reference, and asks both for the same success and the same bytes. Both read program.List, whose
 * table has to be filled and sorted before either runs.
 */
#include "command_fixture.h"
#include "commands/alphabetize_command.h"
#include "commands/change_commands.h"
#include "commands/screen_failure.h"
#include "platform/dos/dos_name.h"
#include "store/alphabetize.h"
#include "store/list_io.h"

#include <array>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace tovik {
namespace {

using test::CaseName;
using test::Ch;
using test::Enter;
using test::Esc;
using test::Fill;
using test::KeyPrompt;
using test::Keys;
using test::ListProgramTest;
using test::Record;
using test::Records;
using test::Repeat;
using test::ShowsAt;
using test::TableNames;
using test::TestConsole;
using test::Typed;

const std::string ListPath = std::string(test::ListDir) + "ACTIONS.LST";

class AlphabetizeTest : public ListProgramTest {
protected:
    // The list on disk, and the table holding `names` (in canonical form, as loaded).
    void have(const std::string& bytes, const std::vector<std::string>& names) {
        put("ACTIONS.LST", bytes);
        // The table is set by hand, not loaded from the bytes, so a case can name records the file
        // lacks or leave out records it has.
        Fill(program.List.Table, names);
    }

    int alphabetize(const std::vector<DosKey>& keys) {
        return run(keys, [&] {
            AlphabetizeCommand(program.console, program.dos, program.List, program.Prompts);
        });
    }
};

// --- the order -------------------------------------------------------------------------

TEST(SortNames, OrdersByUnsignedBytesWithAPrefixFirst) {
    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::vector<std::string> sorted;
    };
    // Bytes compare as unsigned: taken as signed, 0x80 and 0xE1 would be negative and come before
    // A instead of after ZZ. A name that runs out first is the smaller one. In the punctuation
    // case the second byte decides: ! is 0x21, - is 0x2D, 0 is 0x30 and _ is 0x5F.
    const std::vector<Case> cases = {
        {"no names", {}, {}},
        {"one name", {"HUG"}, {"HUG"}},
        {"already in order", {"BOW", "HUG", "WAVE"}, {"BOW", "HUG", "WAVE"}},
        {"reversed", {"WAVE", "HUG", "BOW"}, {"BOW", "HUG", "WAVE"}},
        {"digits before letters", {"HUG", "A", "1UP", "9"}, {"1UP", "9", "A", "HUG"}},
        {"a name before the longer ones it begins",
         {"HUGS", "HUG2", "HUG", "HU"},
         {"HU", "HUG", "HUG2", "HUGS"}},
        {"bytes from 0x80 after Z", {"\x80X", "ZZ", "\xE1", "A"}, {"A", "ZZ", "\x80X", "\xE1"}},
        {"punctuation by its code", {"A-B", "A!B", "A_B", "A0B"}, {"A!B", "A-B", "A0B", "A_B"}},
        {"equal names stay together", {"HUG", "BOW", "HUG", "ACT"}, {"ACT", "BOW", "HUG", "HUG"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ActionTable table;
        Fill(table, c.names);
        SortNames(table);
        EXPECT_EQ(TableNames(table), c.sorted);
    }
}

// --- the command -----------------------------------------------------------------------

TEST_F(AlphabetizeTest, AsksWithTheDefaultNoAndKeepsTheFileOnNo) {
    const std::string before = Records({"WAVE", "HUG", "BOW"});
    have(before, {"WAVE", "HUG", "BOW"});
    // A lone Enter takes the answer already offered, which row 5 then shows as No. Row 6 stays
    // blank because no rebuild is started.
    EXPECT_EQ(alphabetize({Enter}), TestConsole::Returned);
    EXPECT_TRUE(ShowsAt(t.screen(), 4, 1, "ALPHABETIZE preparing ...", 3, 0));
    EXPECT_TRUE(ShowsAt(t.screen(), 5, 1, "Save as sorted? ", 3, 0));
    EXPECT_EQ(t.row(5), "Save as sorted? No");
    EXPECT_EQ(t.row(6), "");
    // The table stays sorted; the file keeps its order.
    EXPECT_EQ(names(), (std::vector<std::string>{"BOW", "HUG", "WAVE"}));
    EXPECT_EQ(contents("ACTIONS.LST"), before);
    // nullopt stands for a missing file; one that was created and left empty would compare as an
    // empty string and fail here.
    EXPECT_EQ(contents("ACTIONS.BAK"), std::nullopt);
    EXPECT_EQ(contents("ACTIONS.TMP"), std::nullopt);
}

// The first two data fields are the input, the last two the expected file and table. The field
// before is used twice, since the backup must equal it.
struct Sorting {
    const char* what;
    std::string before;
    std::vector<std::string> table;
    std::string after;
    std::vector<std::string> sorted;
};

// GoogleTest finds this overload by argument type and prints the short label for a parameter
// instead of dumping the bytes of the struct.
void PrintTo(const Sorting& c, std::ostream* os) {
    *os << c.what;
}

class AlphabetizeYesTest : public AlphabetizeTest, public ::testing::WithParamInterface<Sorting> {};

TEST_P(AlphabetizeYesTest, RewritesTheListInTheTablesOrder) {
    const Sorting& c = GetParam();
    have(c.before, c.table);
    // The y answers the save question. The space is for the key prompt on row 7; without it the
    // script would run out before the command returned.
    EXPECT_EQ(alphabetize({Ch('y'), Ch(' ')}), TestConsole::Returned);
    EXPECT_EQ(t.row(5), "Save as sorted? Yes");
    EXPECT_EQ(t.row(6), "Reformating ACTIONS.LST ...");
    EXPECT_EQ(t.row(7), KeyPrompt);
    EXPECT_EQ(contents("ACTIONS.LST"), c.after);
    // The former list is kept byte for byte, with its own spelling and the records that were left
    // out. With no names the backup is an empty file, not a missing one.
    EXPECT_EQ(contents("ACTIONS.BAK"), c.before);
    EXPECT_EQ(contents("ACTIONS.TMP"), std::nullopt);
    EXPECT_EQ(names(), c.sorted);
}

// Same name but different lines, so the output shows which record went to which slot. Equal names
// keep their file order: HUG, BOW, HUG sorts to BOW, HUG, HUG, and the two HUG slots take HugA,
// then HugB.
const std::string HugA = Record("HUG", {"a1", "a2", "a3", "a4"});
const std::string HugB = Record("HUG", {"b1", "b2", "b3", "b4"});

// The name line is written from the table, the four text lines from the file. So a record hug with
// a1 to a4 comes out equal to HugA, and SMILE, which has no slot, remains only in the backup.
INSTANTIATE_TEST_SUITE_P(
    Lists, AlphabetizeYesTest,
    ::testing::Values(
        Sorting{"no names", "", {}, "", {}},
        Sorting{"one name", Record("HUG"), {"HUG"}, Record("HUG"), {"HUG"}},
        Sorting{"already in order",
                Records({"BOW", "HUG", "WAVE"}),
                {"BOW", "HUG", "WAVE"},
                Records({"BOW", "HUG", "WAVE"}),
                {"BOW", "HUG", "WAVE"}},
        Sorting{"out of order",
                Records({"WAVE", "HUGS", "1UP", "HUG"}),
                {"WAVE", "HUGS", "1UP", "HUG"},
                Records({"1UP", "HUG", "HUGS", "WAVE"}),
                {"1UP", "HUG", "HUGS", "WAVE"}},
        Sorting{"name lines take the table's spelling",
                Record("wave", {"1", "2", "3", "4"}) + Record("Hug", {"5", "6", "7", "8"}),
                {"WAVE", "HUG"},
                Record("HUG", {"5", "6", "7", "8"}) + Record("WAVE", {"1", "2", "3", "4"}),
                {"HUG", "WAVE"}},
        Sorting{"records the table does not name are left out",
                Records({"WAVE", "SMILE", "HUG"}),
                {"WAVE", "HUG"},
                Records({"HUG", "WAVE"}),
                {"HUG", "WAVE"}},
        Sorting{"each of two equal names takes its own record",
                HugA + Record("BOW") + HugB,
                {"HUG", "BOW", "HUG"},
                Record("BOW") + HugA + HugB,
                {"BOW", "HUG", "HUG"}},
        Sorting{"equal names found through a lower-case line",
                Record("hug", {"a1", "a2", "a3", "a4"}) + Record("BOW") + HugB,
                {"HUG", "BOW", "HUG"},
                Record("BOW") + HugA + HugB,
                {"BOW", "HUG", "HUG"}}),
    CaseName<Sorting>);

TEST_F(AlphabetizeTest, AnOrderedListIsBackedUpUnchanged) {
    have(Records({"BOW", "HUG", "WAVE"}), {"BOW", "HUG", "WAVE"});
    EXPECT_EQ(alphabetize({Ch('y'), Ch(' ')}), TestConsole::Returned);
    EXPECT_EQ(contents("ACTIONS.BAK"), contents("ACTIONS.LST"));
}

TEST_F(AlphabetizeTest, WithoutAListYesWritesNothing) {
    // One key is enough here: with no list to write, no key prompt follows the Yes.
    EXPECT_EQ(alphabetize({Ch('y')}), TestConsole::Returned);
    EXPECT_EQ(t.row(5), "Save as sorted? Yes");
    EXPECT_TRUE(test::RowsBlank(t.screen(), 6, ScreenRows));
    for (const char* file : {"ACTIONS.LST", "ACTIONS.TMP", "ACTIONS.BAK"}) {
        EXPECT_EQ(contents(file), std::nullopt) << file;
    }
}

struct Broken {
    const char* what;
    std::string list;
    std::vector<std::string> table;
};

void PrintTo(const Broken& c, std::ostream* os) {
    *os << c.what;
}

class AlphabetizeBrokenTest : public AlphabetizeTest,
                              public ::testing::WithParamInterface<Broken> {};

TEST_P(AlphabetizeBrokenTest, EndsTheProgramWithTheListIntact) {
    const Broken& c = GetParam();
    have(c.list, c.table);
    // 1 instead of Returned means that the failure ended the program from inside the command,
    // after the space had answered the key prompt on row 8.
    EXPECT_EQ(alphabetize({Ch('y'), Ch(' ')}), 1);
    EXPECT_EQ(t.row(6), "Reformating ACTIONS.LST ...");
    EXPECT_EQ(t.row(7), ListPath + " has an error!");
    EXPECT_EQ(t.row(8), KeyPrompt);
    EXPECT_EQ(contents("ACTIONS.LST"), c.list);
    // No backup either: the files are exchanged only after a complete rebuild, so a failure on the
    // way cannot cost the old list.
    EXPECT_EQ(contents("ACTIONS.BAK"), std::nullopt);
}

// A record serves one slot only: sorted, the second case has slots HUG, HUG, WAVE but the file
// holds one HUG. In the last case HUG has one text line where four are needed.
INSTANTIATE_TEST_SUITE_P(
    Lists, AlphabetizeBrokenTest,
    ::testing::Values(
        Broken{"a name without a record", Records({"HUG", "WAVE"}), {"HUG", "SMILE", "WAVE"}},
        Broken{"two slots for one record", Records({"HUG", "WAVE"}), {"HUG", "WAVE", "HUG"}},
        Broken{"a record cut short", Record("WAVE") + "HUG\r\nHUG one\r\n", {"WAVE", "HUG"}}),
    CaseName<Broken>);

TEST_F(AlphabetizeTest, AfterNoEditAndDeleteStillFindTheirRecords) {
    // After a No the orders differ: WAVE is slot 3 in the table but the first record in the file.
    // Edit and Delete have to go by name, as the third record is BOW.
    have(Records({"WAVE", "HUG", "BOW"}), {"WAVE", "HUG", "BOW"});
    EXPECT_EQ(alphabetize({Ch('n')}), TestConsole::Returned);
    ASSERT_EQ(names(), (std::vector<std::string>{"BOW", "HUG", "WAVE"}));

    // The first Enter ends the search and the second leaves the name field. X goes in front of
    // line one, four Enters pass the four lines, y saves and Esc leaves the command.
    EXPECT_EQ(
        run(Keys({Typed("HUG"), {Enter, Enter}, Typed("X"), Repeat(Enter, 4), {Ch('y'), Esc}}),
            [&] { EditCommand(program); }),
        TestConsole::Returned);
    EXPECT_EQ(contents("ACTIONS.LST"),
              Record("WAVE") + Record("HUG", {"XHUG one", "HUG two", "HUG three", "HUG four"}) +
                  Record("BOW"));

    EXPECT_EQ(run(Keys({Typed("WAVE"), {Enter, Ch('y'), Esc}}), [&] { DeleteCommand(program); }),
              TestConsole::Returned);
    EXPECT_EQ(contents("ACTIONS.LST"),
              Record("HUG", {"XHUG one", "HUG two", "HUG three", "HUG four"}) + Record("BOW"));
    EXPECT_EQ(names(), (std::vector<std::string>{"BOW", "HUG"}));
}

// --- the rebuild against looking every name up ---------------------------------------

// The rebuild done the plain way: for every slot go back to the start of the list and
// read records until the one whose name line, upper-cased, is the slot's name (the k-th
// such record for the k-th slot of a name). Nothing when the list ends first or inside a
// record.
std::optional<std::string> RebuildByLookingUp(Console& console, const DosView& dos,
                                              const ActionList& list) {
    std::string written;
    // operator[] starts a new name at 0, so the first slot of a name skips no matching record, the
    // second skips one, and so on.
    std::map<std::string, int> slotsSoFar;
    for (int i = 1; i <= list.Table.Count; ++i) {
        const std::string& name = list.Table.Names(i);
        int skip = slotsSoFar[name]++;
        const ScreenFailure failure(console);
        // A new reader for each slot is what takes the search back to the start of the file. The
        // work therefore grows with slots times records.
        ListReader reader(failure, dos, list.Files.Lst);
        std::string nameLine;
        ActionLines lines;
        for (;;) {
            // A record cut short counts only when some lookup reads that far. Behind the last
            // record needed it goes unnoticed, and the one-pass rebuild has to agree on that too.
            if (reader.atEnd() || reader.readRecord(nameLine, lines) < 4) {
                return std::nullopt;
            }
            // The name is compared first, so skip drops only on a match. With skip at 1, the first
            // HUG lowers it to 0 and is passed over, and the second one ends the loop.
            if (DosUpper(nameLine) == name && skip-- == 0) {
                break;
            }
        }
        written += Record(name, lines.lines);
    }
    return written;
}

// Lists made to trip a rebuild that jumps to remembered places: line ends of every kind
// DOS reads, NULs, bare line feeds, bytes above 0x7F, colour codes, names in any case
// that repeat or begin one another, a Ctrl-Z with bytes behind it, a record cut short;
// `big` ones run over several of the reader's 64 KiB chunks.
class RandomList {
public:
    // The engine yields the same numbers for a seed everywhere, but the distribution used in pick
    // need not, so the same lists are certain only with the same standard library.
    explicit RandomList(unsigned seed) : random_(seed) {}

    struct Made {
        std::string bytes;
        std::vector<std::string> table; // the complete records' names, as loading gives them
    };

    Made make(bool big) {
        Made made;
        std::vector<std::string> names;
        // Must be set before the first text() call below, which reads it.
        longest_ = big ? 2500 : 12; // a few long lines keep the lookups cheap
        const int records = big ? pick(16, 24) : pick(0, 25);
        for (int r = 0; r < records; ++r) {
            const std::string name = newName(names);
            names.push_back(name);
            const std::string nameLine = anyCase(name);
            made.bytes += nameLine + lineEnd();
            for (int k = 0; k < 4; ++k) {
                made.bytes += text() + lineEnd();
            }
            // Upper-cased by the same function the lookup applies to name lines, so both agree on
            // bytes above 0x7F as well.
            made.table.push_back(DosUpper(nameLine));
        }
        switch (pick(0, 5)) {
        // A list ending in CR NUL LF matches neither suffix and stays whole, as does an empty one.
        case 0: // the last line end missing
            if (made.bytes.ends_with("\r\n")) {
                made.bytes.resize(made.bytes.size() - 2);
            } else if (made.bytes.ends_with("\r")) {
                made.bytes.pop_back();
            }
            break;
        case 1:
            // The bytes behind the Ctrl-Z begin like a record and may repeat an earlier name, so a
            // rebuild that looked past the mark could find a false match.
            made.bytes += "\x1A" + newName(names) + "\r\nbehind\r\n";
            break;
        case 2: { // a record cut short: its name never reaches the table
            made.bytes += anyCase(newName(names)) + lineEnd();
            const int lines = pick(0, 3);
            for (int k = 0; k < lines; ++k) {
                made.bytes += text() + lineEnd();
            }
            break;
        }
        default:
            break;
        }
        return made;
    }

    // The table changed the ways that make a rebuild fail or leave records out.
    void disturb(std::vector<std::string>& table) {
        // Three picks in eight change the table. Where the slot taken out had a name that occurs
        // more than once, the last record of that name is the one left over, whichever slot went,
        // because equal slots look alike after sorting.
        switch (pick(0, 7)) {
        case 0:
            table.push_back(newName(table)); // a name without a record
            break;
        case 1:
            if (!table.empty()) {
                // push_back copes with an element of its own vector even when it has to
                // reallocate, so no copy is made first.
                table.push_back(table[pickIndex(table)]); // one record, two slots
            }
            break;
        case 2:
            if (!table.empty()) {
                table.erase(table.begin() + static_cast<std::ptrdiff_t>(pickIndex(table)));
            }
            break;
        default:
            break;
        }
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution(low, high)(random_); }
    // v must not be empty, or pick would be asked for a number from 0 to -1; the callers test for
    // that.
    std::size_t pickIndex(const std::vector<std::string>& v) {
        return static_cast<std::size_t>(pick(0, static_cast<int>(v.size()) - 1));
    }
    // A view made from a literal stops at the first NUL, so NUL cannot be among the choices;
    // text() adds it in a branch of its own.
    char oneOf(std::string_view chars) {
        return chars[static_cast<std::size_t>(pick(0, static_cast<int>(chars.size()) - 1))];
    }

    // Often one met before, or one that begins or extends it.
    std::string newName(const std::vector<std::string>& earlier) {
        if (!earlier.empty()) {
            const std::string& other = earlier[pickIndex(earlier)];
            // Half the picks derive the name from an earlier one: HUG may give HUG, HU or HUGS.
            // The size checks keep a name between 1 and 15 characters long.
            switch (pick(0, 5)) {
            case 0:
                return other;
            case 1:
                return other.size() > 1 ? other.substr(0, other.size() - 1) : other;
            case 2:
                return other.size() < 15 ? other + oneOf("AS1") : other;
            default:
                break;
            }
        }
        std::string name;
        const int length = pick(1, 5);
        for (int i = 0; i < length; ++i) {
            name += oneOf("ABGHSU019\x80\xE1");
        }
        return name;
    }
    std::string anyCase(std::string name) {
        for (char& c : name) {
            if (c >= 'A' && c <= 'Z' && pick(0, 2) == 0) {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        return name;
    }
    std::string lineEnd() {
        switch (pick(0, 5)) {
        case 0:
            return "\r";
        case 1:
            // The length is given because the string would otherwise end at the NUL, leaving a
            // bare CR.
            return std::string("\r\0\n", 3);
        default:
            return "\r\n";
        }
    }
    // Any text a line may hold; a bare line feed never last, where it would take the CR.
    std::string text() {
        std::string line;
        // This counts pieces, not characters: a colour code such as |12 is one piece of three
        // characters.
        const int length = pick(0, longest_);
        for (int i = 0; i < length; ++i) {
            const int kind = pick(0, 9);
            if (kind == 0) {
                line += "^" + std::string(1, oneOf("0123456789"));
            } else if (kind == 1) {
                line += "|" + std::to_string(pick(10, 23));
            } else if (kind == 2) {
                line += "%" + std::string(1, oneOf("SRGH"));
            } else if (kind == 3) {
                line += std::string(1, '\0');
            } else if (kind == 4 && i + 1 < length) {
                line += "\nx";
            } else {
                line += oneOf(" abcXYZ\xB0\xDB\xFF.!");
            }
        }
        return line;
    }

    std::mt19937 random_;
    int longest_ = 12;
};

TEST_F(AlphabetizeTest, TheOnePassRebuildWritesWhatLookingEveryNameUpWrites) {
    RandomList lists(20240611);
    int rebuilt = 0;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Rounds 0, 60, 120, 180 and 240 get the big lists.
        RandomList::Made made = lists.make(round % 60 == 0);
        lists.disturb(made.table);
        put("ACTIONS.LST", made.bytes);
        // Emptied every round, so that output from the round before cannot pass for this one's.
        put("ACTIONS.TMP", "");
        Fill(program.List.Table, made.table);
        SortNames(program.List.Table);

        TestConsole plain;
        std::optional<std::string> expected;
        const int plainEnd = plain.run(
            [&] { expected = RebuildByLookingUp(plain.console(), program.dos, program.List); });
        ASSERT_EQ(plainEnd, TestConsole::Returned);
        TestConsole onePass;
        bool written = false;
        const int onePassEnd = onePass.run([&] {
            written = WriteSortedList(ScreenFailure(onePass.console()), program.dos, program.List);
        });
        ASSERT_EQ(onePassEnd, TestConsole::Returned);

        // Success has to agree before bytes are compared. After a refused rebuild, whatever is in
        // ACTIONS.TMP is left unchecked.
        ASSERT_EQ(written, expected.has_value());
        if (written) {
            ASSERT_EQ(contents("ACTIONS.TMP"), expected);
            ++rebuilt;
        }
    }
    // Both outcomes must have been tried often enough to mean something.
    EXPECT_GT(rebuilt, 100);
    // Of the 300 rounds, these bounds ask for at least 101 rebuilt lists and at least 11 refused
    // ones.
    EXPECT_LT(rebuilt, 290);
}

} // namespace
} // namespace tovik
