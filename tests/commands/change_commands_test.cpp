/*
 * Plays scripted keys through the Create, Edit and Delete commands and checks what is left on
 * disk, in the table and on the screen. Many cases start from a list read by the real loader, so
 * that file and table agree; failure cases then change the file or make a file operation fail. How
 * a script ends matters: with Esc at the prompt the command returns, while a script that stops
 * earlier ends the run at the next wait for a key, with the screen as it stood. A backup in
 * ACTIONS.BAK tells a rewrite of the list from a plain append.
 */
#include "command_fixture.h"
#include "commands/change_commands.h"
#include "commands/load_action_list.h"
#include "support/file_faults.h"

#include <array>
#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace tovik {
namespace {

using test::CaseName;
using test::Ch;
using test::Del;
using test::Enter;
using test::Esc;
using test::Fill;
using test::KeyPrompt;
using test::Keys;
using test::ListProgramTest;
using test::Record;
using test::Records;
using test::Repeat;
using test::RowStartingWith;
using test::TestConsole;
using test::Typed;

const std::string ListPath = std::string(test::ListDir) + "ACTIONS.LST";
constexpr std::string_view NewNamePrompt =
    "Enter new action name or ? for a list. Press <ESC> to return.";
constexpr std::string_view SearchPrompt =
    "Enter partial search string or ? for a list. Press <ESC> to return.";

// The name typed at the prompt, then Enter.
std::vector<DosKey> Name(std::string_view name) {
    return Keys({Typed(name), {Enter}});
}
// The four lines of a CREATE form, each typed and left with Enter.
std::vector<DosKey> CreateLines(const std::array<std::string, 4>& lines) {
    std::vector<DosKey> keys;
    for (const auto& line : lines) {
        // The parts are joined into a new vector before it replaces keys, so keys itself may be
        // the first part.
        keys = Keys({keys, Typed(line), {Enter}});
    }
    return keys;
}
// Through an EDIT form from the name field to its end without changing anything.
const std::vector<DosKey> ThroughEditForm = Repeat(Enter, 5);

class ChangeTest : public ListProgramTest {
protected:
    // The list on disk and the table as start-up leaves them.
    void loadBytes(const std::string& bytes) {
        put("ACTIONS.LST", bytes);
        // A console of its own keeps the loader's output off t, whose rows the tests count. It has
        // no keys scripted, so a loader that waited for one would not come back as Returned.
        TestConsole loader;
        ASSERT_EQ(loader.run([&] {
            OwedKey owed(loader.console());
            LoadActionList(loader.console(), program.dos, program.List, owed);
            owed.ask();
        }),
                  TestConsole::Returned);
    }
    void load(const std::vector<std::string>& names) { loadBytes(Records(names)); }

    int create(const std::vector<DosKey>& keys) {
        return run(keys, [&] { CreateCommand(program); });
    }
    int edit(const std::vector<DosKey>& keys) {
        return run(keys, [&] { EditCommand(program); });
    }
    int remove(const std::vector<DosKey>& keys) {
        return run(keys, [&] { DeleteCommand(program); });
    }

    // The row below the Yes/No answer: where the command goes on.
    int rowAfter(std::string_view question) const {
        const int row = RowStartingWith(t.screen(), question);
        // Rows count from 1, which leaves 0 to say that the question is not on the screen.
        return row == 0 ? 0 : row + 1;
    }
};

// --- Create ----------------------------------------------------------------------------

using CreateTest = ChangeTest;

TEST_F(CreateTest, IntoAMissingListMakesItWithTheOneRecord) {
    const std::array<std::string, 4> lines = {"^1You hug %R.", "|12%S hugs %R.", "%S hugs all.",
                                              "%S hugs you."};
    // No Esc follows the y, so the run stops while the command waits for the next name, and the
    // rows below can be checked as they stand.
    EXPECT_EQ(create(Keys({Name("hug"), CreateLines(lines), {Ch('y')}})),
              SessionEnded::ScriptRanOut);
    // The name was typed as hug and is stored as HUG, while the colour codes and the % codes go
    // into the file just as typed.
    EXPECT_EQ(contents("ACTIONS.LST"), Record("HUG", lines));
    EXPECT_EQ(names(), std::vector<std::string>{"HUG"});
    EXPECT_EQ(contents("ACTIONS.BAK"), std::nullopt);
    EXPECT_EQ(contents("ACTIONS.TMP"), std::nullopt);
    // No word about the save: the prompt again, right below the answer.
    const int row = rowAfter("Is this what you want? Yes");
    ASSERT_NE(row, 0);
    EXPECT_EQ(t.row(row), NewNamePrompt);
    EXPECT_EQ(t.row(row + 1).substr(0, 8), "CREATE [");
}

TEST_F(CreateTest, LinesLeftEmptyStillMakeAFiveLineRecord) {
    load({"HUG"});
    EXPECT_EQ(create(Keys({Name("WAVE"), Repeat(Enter, 4), {Ch('y'), Esc}})),
              TestConsole::Returned);
    // Each empty line still gets its CR LF. With fewer than four, the name of the next record
    // would be read as a text line of this one.
    EXPECT_EQ(contents("ACTIONS.LST"), Record("HUG") + "WAVE\r\n\r\n\r\n\r\n\r\n");
    EXPECT_EQ(names(), (std::vector<std::string>{"HUG", "WAVE"}));
}

TEST_F(CreateTest, TheNameFieldTakesNoCharacterANameMayNotHold) {
    // The ^, %, | and the space never get into the field, and the rest is stored in upper case, so
    // these eight characters leave HUGS.
    EXPECT_EQ(create(Keys({Name("h^u%g| s"), Repeat(Enter, 4), {Ch('y'), Esc}})),
              TestConsole::Returned);
    // The empty braces stand for four empty lines. Record with a name alone is different: it fills
    // in lines made from the name, such as HUG one.
    EXPECT_EQ(contents("ACTIONS.LST"), Record("HUGS", {}));
    EXPECT_EQ(names(), std::vector<std::string>{"HUGS"});
}

TEST_F(CreateTest, NoLeavesTheListByteForByte) {
    load({"HUG", "WAVE"});
    EXPECT_EQ(create(Keys({Name("SMILE"), CreateLines({"a", "b", "c", "d"}), {Ch('n')}})),
              SessionEnded::ScriptRanOut);
    EXPECT_EQ(contents("ACTIONS.LST"), Records({"HUG", "WAVE"}));
    // A No must leave no trace in the directory either: a backup or a temporary file here would
    // mean that a save had begun.
    EXPECT_EQ(contents("ACTIONS.BAK"), std::nullopt);
    EXPECT_EQ(contents("ACTIONS.TMP"), std::nullopt);
    EXPECT_EQ(names(), (std::vector<std::string>{"HUG", "WAVE"}));
    const int row = rowAfter("Is this what you want? No");
    ASSERT_NE(row, 0);
    EXPECT_EQ(t.row(row), NewNamePrompt);
}

TEST_F(CreateTest, ATakenNameIsRefusedBeforeTheForm) {
    load({"HUG"});
    EXPECT_EQ(create(Keys({Name("HUG"), {Esc}})), TestConsole::Returned);
    EXPECT_EQ(t.row(6), "That action already exist!");
    // The prompt stands right under the message, so the form was never opened, and the Esc in the
    // script goes to this prompt.
    EXPECT_EQ(t.row(7), NewNamePrompt);
    EXPECT_EQ(contents("ACTIONS.LST"), Record("HUG"));
    EXPECT_EQ(names(), std::vector<std::string>{"HUG"});
}

// The check is for the whole name: one that merely contains, or is contained in, a taken
// name is new.
struct NearName {
    const char* what;
    const char* taken;
    const char* created;
};

// Lets GoogleTest print the label of a case instead of the raw bytes of the struct; the parameter
// types below have the same.
void PrintTo(const NearName& c, std::ostream* os) {
    *os << c.what;
}

class CreateNearNameTest : public ChangeTest, public ::testing::WithParamInterface<NearName> {};

TEST_P(CreateNearNameTest, IsAccepted) {
    const NearName& c = GetParam();
    load({c.taken});
    // Edit and Delete find an action by part of its name. Used here, that kind of match would
    // refuse HUG where only HUGS is taken.
    EXPECT_EQ(create(Keys({Name(c.created), CreateLines({"1", "2", "3", "4"}), {Ch('y'), Esc}})),
              TestConsole::Returned);
    EXPECT_EQ(RowStartingWith(t.screen(), "That action already exist!"), 0);
    EXPECT_EQ(contents("ACTIONS.LST"), Record(c.taken) + Record(c.created, {"1", "2", "3", "4"}));
    EXPECT_EQ(names(), (std::vector<std::string>{c.taken, c.created}));
}

INSTANTIATE_TEST_SUITE_P(Names, CreateNearNameTest,
                         ::testing::Values(NearName{"a trailing letter more", "HUG", "HUGS"},
                                           NearName{"a trailing letter less", "HUGS", "HUG"}),
                         CaseName<NearName>);

// Where the new record goes: behind a list that ends cleanly it is appended; a list whose
// end would swallow it is rewritten with the record behind the others.
struct ListEnd {
    const char* what;
    // nullopt means that there is no file at all, which is a different case from a file without
    // bytes.
    std::optional<std::string> before;
    bool rewritten;
};

void PrintTo(const ListEnd& c, std::ostream* os) {
    *os << c.what;
}

const std::string Hug = Record("HUG");
// HUG's record without its last two bytes, the CR LF behind the fourth line.
const std::string HugUnended = Hug.substr(0, Hug.size() - 2);

class CreateListEndTest : public ChangeTest, public ::testing::WithParamInterface<ListEnd> {};

TEST_P(CreateListEndTest, TheRecordStartsOnALineOfItsOwn) {
    const ListEnd& c = GetParam();
    // Without a list nothing is loaded: the file stays missing and the table empty, as on a first
    // start.
    if (c.before) {
        loadBytes(*c.before);
    }
    const std::vector<std::string> before = names();
    // The typed lines are the ones Record makes by itself for WAVE, so the expected file can be
    // built from the name alone.
    EXPECT_EQ(create(Keys({Name("WAVE"),
                           CreateLines({"WAVE one", "WAVE two", "WAVE three", "WAVE four"}),
                           {Ch('y'), Esc}})),
              TestConsole::Returned);
    // An append keeps the old bytes and adds the record. A rewrite writes whole records only, so a
    // missing line end is supplied, and a Ctrl-Z is dropped together with whatever followed it.
    const std::string clean =
        c.rewritten ? Records({"HUG", "WAVE"}) : c.before.value_or("") + Record("WAVE");
    EXPECT_EQ(contents("ACTIONS.LST"), clean);
    // An append makes no backup, so this line also shows which way was taken. After a rewrite the
    // backup still has the old end of the list, Ctrl-Z and all.
    EXPECT_EQ(contents("ACTIONS.BAK"), c.rewritten ? c.before : std::nullopt);
    EXPECT_EQ(contents("ACTIONS.TMP"), std::nullopt);
    std::vector<std::string> after = before;
    after.push_back("WAVE");
    EXPECT_EQ(names(), after);

    // And the next start reads both records.
    ActionList reloaded;
    // The file paths must be in place before loading. The table starts empty and is filled from
    // disk alone, so it proves what was written and not what Create kept in memory.
    reloaded.Files = program.List.Files;
    TestConsole loader;
    EXPECT_EQ(loader.run([&] {
        OwedKey owed(loader.console());
        LoadActionList(loader.console(), program.dos, reloaded, owed);
        owed.ask();
    }),
              TestConsole::Returned);
    EXPECT_EQ(reloaded.Table.Count, static_cast<int>(after.size()));
    EXPECT_EQ(loader.row(2), "");
}

// The last case puts the very name being created behind the Ctrl-Z. Those bytes are no part of the
// list, so WAVE must still be accepted as new.
INSTANTIATE_TEST_SUITE_P(
    Lists, CreateListEndTest,
    ::testing::Values(ListEnd{"no list yet", std::nullopt, false},
                      ListEnd{"an empty list", "", false},
                      ListEnd{"a list ending in CR LF", Hug, false},
                      ListEnd{"no line end after the last line", HugUnended, true},
                      ListEnd{"a bare CR after the last line", HugUnended + "\r", true},
                      ListEnd{"a Ctrl-Z at the end", Hug + "\x1A", true},
                      ListEnd{"bytes behind a Ctrl-Z", Hug + "\x1AWAVE\r\n", true}),
    CaseName<ListEnd>);

// The loader repairs a last line that ends in a line feed; a list changed so behind
// our back still gets the record on a line of its own: after a bare LF the CR is text.
TEST_F(ChangeTest, CreateBehindALineFeedAddedBehindOurBack) {
    load({"HUG"});
    // These bytes do end in CR LF, so a look at the last two alone would suggest a plain append.
    // The LF before them is what makes the difference.
    const std::string altered = HugUnended + "\n\r\n";
    put("ACTIONS.LST", altered);
    EXPECT_EQ(create(Keys({Name("WAVE"),
                           CreateLines({"WAVE one", "WAVE two", "WAVE three", "WAVE four"}),
                           {Ch('y'), Esc}})),
              TestConsole::Returned);
    // The backup shows that the list was rewritten, since an append leaves none.
    EXPECT_EQ(contents("ACTIONS.BAK"), altered);
    ActionList reloaded;
    reloaded.Files = program.List.Files;
    TestConsole loader;
    EXPECT_EQ(loader.run([&] {
        OwedKey owed(loader.console());
        LoadActionList(loader.console(), program.dos, reloaded, owed);
        owed.ask();
    }),
              TestConsole::Returned);
    // An ASSERT, because slot 2 is read next and means nothing unless two records were loaded.
    ASSERT_EQ(reloaded.Table.Count, 2);
    EXPECT_EQ(reloaded.Table.Names(2), "WAVE");
}

TEST_F(CreateTest, AFullTableTakesNoMoreAndWritesNothing) {
    std::vector<std::string> full;
    for (int i = 1; i <= ActionTable::Capacity; ++i) {
        full.push_back("A" + std::to_string(i));
    }
    // The table is filled directly and the file holds a single record: the refusal has to come
    // from the number of slots in use, not from the file.
    Fill(program.List.Table, full);
    put("ACTIONS.LST", Record("A1"));
    EXPECT_EQ(create(Keys({Name("NEW"), {Esc}})), TestConsole::Returned);
    EXPECT_EQ(t.row(5), "CREATE  NEW");
    // The message follows the name at once, so a full table is noticed before four lines are typed
    // in vain.
    EXPECT_EQ(t.row(6), "The list is full: it holds 2000 actions, as many as it can!");
    EXPECT_EQ(t.row(7), NewNamePrompt);
    EXPECT_EQ(contents("ACTIONS.LST"), Record("A1"));
    EXPECT_EQ(names(), full);
}

// A write that fails leaves the list as it was and ends the program at once.
struct FailedWrite {
    const char* what;
    std::optional<std::string> before;
};

void PrintTo(const FailedWrite& c, std::ostream* os) {
    *os << c.what;
}

class CreateFailedWriteTest : public ChangeTest, public ::testing::WithParamInterface<FailedWrite> {
protected:
    // The destructor runs after a failed ASSERT too, so a fault still armed cannot reach the tests
    // that follow.
    ~CreateFailedWriteTest() override { test::DisarmFaults(); }

    // The number of the first flush of ACTIONS.LST in the same Create on a second copy
    // of the installation.
    int listFlush(const std::vector<DosKey>& keys) {
        // The number found here is used on the real run, so both must do the same file work in the
        // same order. The copy therefore gets the same list bytes, file names, table and keys.
        test::Installation copy;
        if (GetParam().before) {
            copy.tree.file("c/RENEGADE/MISC/ACTIONS.LST", *GetParam().before);
        }
        TestConsole console;
        Program dryRun(console.console(), copy.view(), copy.programFile().string());
        dryRun.List.Files = program.List.Files;
        dryRun.List.Table = program.List.Table;
        test::DisarmFaults();
        console.keys(keys);
        console.run([&] { CreateCommand(dryRun); });
        const auto& seen = test::FileOperations();
        for (std::size_t i = 0; i < seen.size(); ++i) {
            // The path check passes over flushes of other files. The index counts from 0 and the
            // armed number from 1, hence the + 1 below; 0 is left to say that no such flush was
            // seen.
            if (seen[i].operation == faults::Operation::Flush &&
                seen[i].path.ends_with("ACTIONS.LST")) {
                return static_cast<int>(i) + 1;
            }
        }
        return 0;
    }
};

TEST_P(CreateFailedWriteTest, LeavesTheListAsItWas) {
    const FailedWrite& c = GetParam();
    if (c.before) {
        loadBytes(*c.before);
    }
    const auto keys = Keys({Name("WAVE"), Repeat(Enter, 4), {Ch('y'), Esc}});
    const int flush = listFlush(keys);
    ASSERT_NE(flush, 0);
    // ENOSPC is the error of a full disk. It strikes at the flush of the list itself, which
    // belongs to the save, so the name, the form and the question have all gone through by then.
    test::ArmFault({.at = flush, .error = ENOSPC});
    // The program ends with 1 at this point, so the Esc still in the script is not used.
    EXPECT_EQ(create(keys), 1);
    // Where a list was there, its former bytes must be back; where none was, the file must be
    // missing again, not left empty or half written.
    EXPECT_EQ(contents("ACTIONS.LST"), c.before);
    EXPECT_EQ(contents("ACTIONS.BAK"), std::nullopt);
    // WAVE must not be in the table either, or it would name a record that the file does not have.
    EXPECT_EQ(names(), c.before ? std::vector<std::string>{"HUG"} : std::vector<std::string>{});
    // One line of report below the answer, and the end without waiting for a key.
    const int row = rowAfter("Is this what you want? Yes");
    ASSERT_NE(row, 0);
    EXPECT_TRUE(t.row(row).starts_with("Cannot flush ")) << t.row(row);
    EXPECT_TRUE(test::RowsBlank(t.screen(), row + 2, ScreenRows)); // a long path wraps
    EXPECT_EQ(RowStartingWith(t.screen(), KeyPrompt), 0);
}

INSTANTIATE_TEST_SUITE_P(Lists, CreateFailedWriteTest,
                         ::testing::Values(FailedWrite{"a list there", Hug},
                                           FailedWrite{"no list yet", std::nullopt}),
                         CaseName<FailedWrite>);

// The note on a name the teleconference takes as its own command: on the line above the
// question, only where the name is new.
struct CommandNameCase {
    const char* what;
    std::vector<std::string> list;
    std::vector<DosKey> keys; // up to the question
    bool create;
    std::string warning; // empty: none
};

void PrintTo(const CommandNameCase& c, std::ostream* os) {
    *os << c.what;
}

class CommandNameWarning : public ChangeTest,
                           public ::testing::WithParamInterface<CommandNameCase> {};

TEST_P(CommandNameWarning, ComesBeforeTheQuestionAndTheNameStaysAllowed) {
    const CommandNameCase& c = GetParam();
    load(c.list);
    // The script ends at the question: the name was taken.
    EXPECT_EQ(c.create ? create(c.keys) : edit(c.keys), SessionEnded::ScriptRanOut);
    const int question = RowStartingWith(t.screen(), "Is this what you want?");
    // The row above the question is read next, so the question has to stand below row 1.
    ASSERT_GT(question, 1);
    if (c.warning.empty()) {
        EXPECT_EQ(t.row(question - 1), "");
    } else {
        EXPECT_EQ(t.row(question - 1), c.warning);
        // The low four bits of a DOS text attribute are the foreground colour, and 11 is light
        // cyan. The mask leaves background and blinking out of the comparison.
        EXPECT_EQ(t.attr(question - 1, 1) & 0x0F, 11);
    }
}

// In the rename, WAV finds WAVE, four Del empty the name field, and five Enters pass the new name
// and the four lines, which brings the script to the question. The action L keeps its name, so it
// gets no note although it is a command name.
INSTANTIATE_TEST_SUITE_P(
    Names, CommandNameWarning,
    ::testing::Values(
        CommandNameCase{"create q",
                        {"HUG"},
                        Keys({Name("q"), Repeat(Enter, 4)}),
                        true,
                        "/Q in the teleconference will run this action, not its own command."},
        CommandNameCase{
            "create an ordinary name", {"HUG"}, Keys({Name("WAVE"), Repeat(Enter, 4)}), true, ""},
        CommandNameCase{"rename to echo",
                        {"HUG", "WAVE"},
                        Keys({Name("WAV"), Repeat(Del, 4), Typed("echo"), Repeat(Enter, 5)}),
                        false,
                        "/ECHO in the teleconference will run this action, not its own command."},
        CommandNameCase{"an unchanged command name",
                        {"HUG", "L"},
                        Keys({Name("L"), Repeat(Enter, 5)}),
                        false,
                        ""}),
    CaseName<CommandNameCase>);

// --- A line that gives a password away -----------------------------------------------

struct SecretCase {
    const char* what;
    bool create;
    std::vector<DosKey> answers; // to "Is this what you want?" and to the second question
    std::string asked;           // the second question as answered
    bool saved;
};

void PrintTo(const SecretCase& c, std::ostream* os) {
    *os << c.what;
}

class SecretQuestion : public ChangeTest, public ::testing::WithParamInterface<SecretCase> {};

TEST_P(SecretQuestion, ComesAfterYesNamesTheDangerAndSavesOnlyOnAnotherYes) {
    const SecretCase& c = GetParam();
    load({"HUG"});
    const std::vector<DosKey> keys =
        c.create
            ? Keys({Name("PEEK"), CreateLines({"a", "b", "you see %P4", "d"}), c.answers})
            : Keys({Name("HUG"), Repeat(Enter, 3), Typed("%p4 "), Repeat(Enter, 2), c.answers});
    EXPECT_EQ(c.create ? create(keys) : edit(keys), SessionEnded::ScriptRanOut);
    const std::string saved =
        c.create ? Record("HUG") + Record("PEEK", {"a", "b", "you see %P4", "d"})
                 : Record("HUG", {"HUG one", "HUG two", "%p4 HUG three", "HUG four"});
    // Without the second Yes the list must still be HUG's record alone, with nothing added for
    // Create and nothing changed for Edit.
    EXPECT_EQ(contents("ACTIONS.LST"), c.saved ? saved : Record("HUG"));
    if (!c.create && c.saved) {
        return; // a saved edit starts over on a fresh screen
    }
    const int warning = rowAfter("Is this what you want? Yes");
    ASSERT_NE(warning, 0);
    // The code counts in either case of the letter and is quoted as it was typed.
    EXPECT_EQ(t.row(warning), c.create ? "Line 3: \"%P4\" shows callers the sysop password!"
                                       : "Line 3: \"%p4\" shows callers the sysop password!");
    EXPECT_EQ(t.attr(warning, 1), 0x8C); // blinking light red, as every failure
    EXPECT_EQ(t.row(warning + 1), "Give the password away all the same? " + c.asked);
    // Create returns to its name prompt after either answer. Edit gets this far only after a No,
    // and then returns to its search prompt.
    EXPECT_EQ(t.row(warning + 2), c.create ? NewNamePrompt : SearchPrompt);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SecretQuestion,
    ::testing::Values(SecretCase{"create, yes twice", true, {Ch('y'), Ch('y')}, "Yes", true},
                      SecretCase{"create, then no", true, {Ch('y'), Ch('n')}, "No", false},
                      SecretCase{
                          "create, then enter takes the no", true, {Ch('y'), Enter}, "No", false},
                      SecretCase{"edit, yes twice", false, {Ch('y'), Ch('y')}, "Yes", true},
                      SecretCase{"edit, then no", false, {Ch('y'), Ch('n')}, "No", false}),
    CaseName<SecretCase>);

TEST_F(ChangeTest, NoSecondQuestionAfterNoOrWithoutAPassword) {
    load({"HUG"});
    // The form does hold %P4, but the first No already throws it away, so there is nothing left to
    // warn about.
    EXPECT_EQ(create(Keys({Name("PEEK"), CreateLines({"%P4", "", "", ""}), {Ch('n')}})),
              SessionEnded::ScriptRanOut);
    EXPECT_EQ(t.row(rowAfter("Is this what you want? No")), NewNamePrompt);
    EXPECT_EQ(RowStartingWith(t.screen(), "Give the password"), 0);
    EXPECT_EQ(contents("ACTIONS.LST"), Record("HUG"));
}

// --- Edit ------------------------------------------------------------------------------

class EditTest : public ChangeTest {
protected:
    // The ASSERT behind load() sits in a function returning void. Written directly in a
    // constructor it would not compile, and when it fails it leaves only that helper, not the
    // test.
    EditTest() { load({"HUG", "WAVE", "SMILE"}); }
};

TEST_F(EditTest, ARenameKeepsThePlaceInFileAndTable) {
    // WAV is enough to find WAVE. Four Del empty the name field, bye takes its place, and five
    // Enters go through the name and the four lines.
    EXPECT_EQ(
        edit(Keys({Name("WAV"), Repeat(Del, 4), Typed("bye"), ThroughEditForm, {Ch('y'), Esc}})),
        TestConsole::Returned);
    // Only the name line changes. The text lines keep the word WAVE, and the record stays second
    // instead of moving to the end as a new one would.
    EXPECT_EQ(contents("ACTIONS.LST"),
              Record("HUG") + Record("BYE", {"WAVE one", "WAVE two", "WAVE three", "WAVE four"}) +
                  Record("SMILE"));
    EXPECT_EQ(names(), (std::vector<std::string>{"HUG", "BYE", "SMILE"}));
}

TEST_F(EditTest, ChangedLinesOnlyKeepTheNameAndBackUpTheFormerList) {
    EXPECT_EQ(edit(Keys({Name("HUG"),
                         {Enter},
                         Typed("X"),
                         Repeat(Enter, 3),
                         Typed("Y"),
                         {Enter, Ch('y'), Esc}})),
              TestConsole::Returned);
    EXPECT_EQ(contents("ACTIONS.LST"),
              Record("HUG", {"XHUG one", "HUG two", "HUG three", "YHUG four"}) +
                  Records({"WAVE", "SMILE"}));
    EXPECT_EQ(contents("ACTIONS.BAK"), Records({"HUG", "WAVE", "SMILE"}));
    EXPECT_EQ(contents("ACTIONS.TMP"), std::nullopt);
    EXPECT_EQ(names(), (std::vector<std::string>{"HUG", "WAVE", "SMILE"}));
}

TEST_F(EditTest, NoChangesNothing) {
    // With an older backup in place, the check below notices a No that replaces or deletes it,
    // which a missing file could not show.
    put("ACTIONS.BAK", "an older list");
    EXPECT_EQ(edit(Keys({Name("HUG"),
                         Repeat(Del, 3),
                         Typed("BYE"),
                         {Enter},
                         Typed("X"),
                         Repeat(Enter, 4),
                         {Ch('n')}})),
              SessionEnded::ScriptRanOut);
    EXPECT_EQ(contents("ACTIONS.LST"), Records({"HUG", "WAVE", "SMILE"}));
    EXPECT_EQ(contents("ACTIONS.BAK"), "an older list");
    EXPECT_EQ(contents("ACTIONS.TMP"), std::nullopt);
    EXPECT_EQ(names(), (std::vector<std::string>{"HUG", "WAVE", "SMILE"}));
    // Back to the prompt below the display, without a fresh screen.
    const int row = rowAfter("Is this what you want? No");
    ASSERT_NE(row, 0);
    EXPECT_EQ(t.row(row), SearchPrompt);
}

TEST_F(EditTest, OfTwoRecordsOfOneNameOnlyTheFirstIsReplaced) {
    // This replaces the list loaded by the constructor. File and table are both set by hand, so
    // slots 1 and 3 stand for the first and the second HUG.
    put("ACTIONS.LST", Record("HUG", {"a1", "a2", "a3", "a4"}) + Record("WAVE") +
                           Record("HUG", {"b1", "b2", "b3", "b4"}));
    Fill(program.List.Table, {"HUG", "WAVE", "HUG"});
    // Two slots match: the first is offered, and Yes takes it.
    EXPECT_EQ(edit(Keys({Name("HUG"),
                         {Ch('y')},
                         Repeat(Del, 3),
                         Typed("BYE"),
                         {Enter},
                         Typed("X"),
                         Repeat(Enter, 4),
                         {Ch('y'), Esc}})),
              TestConsole::Returned);
    EXPECT_EQ(contents("ACTIONS.LST"), Record("BYE", {"Xa1", "a2", "a3", "a4"}) + Record("WAVE") +
                                           Record("HUG", {"b1", "b2", "b3", "b4"}));
    // The renamed slot has to belong to the rewritten record. With BYE in slot 3 instead, the
    // order of the table would no longer match that of the file.
    EXPECT_EQ(names(), (std::vector<std::string>{"BYE", "WAVE", "HUG"}));
}

TEST_F(EditTest, AListCutShortBehindItsBackEndsTheProgramUntouched) {
    // The action itself is still whole; a record behind it lost its last two lines.
    const std::string cut = Records({"HUG", "WAVE"}) + "SMILE\r\nSMILE one\r\nSMILE two\r\n";
    put("ACTIONS.LST", cut);
    // The space answers the key prompt that follows the error. After that the program ends with 1,
    // so no Esc is needed.
    EXPECT_EQ(edit(Keys({Name("HUG"), {Enter}, Typed("X"), Repeat(Enter, 4), {Ch('y'), Ch(' ')}})),
              1);
    const int row = rowAfter("Is this what you want? Yes");
    ASSERT_NE(row, 0);
    EXPECT_EQ(t.row(row), "ERROR IN " + ListPath);
    EXPECT_EQ(t.row(row + 1), KeyPrompt);
    EXPECT_EQ(contents("ACTIONS.LST"), cut);
    EXPECT_EQ(contents("ACTIONS.BAK"), std::nullopt);
    EXPECT_EQ(names(), (std::vector<std::string>{"HUG", "WAVE", "SMILE"}));
}

TEST_F(EditTest, AConfirmedEditStartsOverOnAFreshScreen) {
    EXPECT_EQ(edit(Keys({Name("HUG"), ThroughEditForm, {Ch('y')}})), SessionEnded::ScriptRanOut);
    TestConsole fresh;
    // The expected screen comes from a second program that enters Edit for the first time on the
    // same installation. Both scripts run out at the search prompt, so cells and cursor can be
    // compared directly.
    Program entered(fresh.console(), install.view(), install.programFile().string());
    EXPECT_EQ(fresh.run([&] { EditCommand(entered); }), SessionEnded::ScriptRanOut);
    EXPECT_EQ(t.screen(), fresh.screen());
    EXPECT_EQ(cursorRow(), fresh.console().cursorRow());
    EXPECT_EQ(cursorCol(), fresh.console().cursorCol());
}

// --- Delete ----------------------------------------------------------------------------

struct Removal {
    const char* what;
    std::vector<std::string> list;
    const char* search;
    std::vector<std::string> left;
};

void PrintTo(const Removal& c, std::ostream* os) {
    *os << c.what;
}

class DeleteTest : public ChangeTest, public ::testing::WithParamInterface<Removal> {};

TEST_P(DeleteTest, TakesTheRecordOutAndTheRestMovesUp) {
    const Removal& c = GetParam();
    load(c.list);
    // The search matches one action in each of these lists, so a single y is enough: it answers
    // the question about deleting.
    EXPECT_EQ(remove(Keys({Name(c.search), {Ch('y'), Esc}})), TestConsole::Returned);
    // When the only action goes, this expects an empty file, not a missing one.
    EXPECT_EQ(contents("ACTIONS.LST"), Records(c.left));
    EXPECT_EQ(contents("ACTIONS.BAK"), Records(c.list));
    EXPECT_EQ(contents("ACTIONS.TMP"), std::nullopt);
    EXPECT_EQ(names(), c.left);
    // The slot that was last before must be emptied, so that no old name stays behind the end. For
    // the list of four that is slot 4, after BOW has moved up to slot 3.
    EXPECT_EQ(program.List.Table.Names(static_cast<int>(c.list.size())), "");
}

INSTANTIATE_TEST_SUITE_P(
    Lists, DeleteTest,
    ::testing::Values(Removal{"the only action", {"HUG"}, "HUG", {}},
                      Removal{"the first", {"HUG", "WAVE", "SMILE"}, "HUG", {"WAVE", "SMILE"}},
                      Removal{"one in the middle",
                              {"HUG", "WAVE", "SMILE", "BOW"},
                              "AV",
                              {"HUG", "SMILE", "BOW"}},
                      Removal{"the last", {"HUG", "WAVE", "SMILE"}, "SMILE", {"HUG", "WAVE"}}),
    CaseName<Removal>);

using DeleteOneTest = ChangeTest;

TEST_F(DeleteOneTest, OfTwoRecordsOfOneNameOnlyTheFirstGoes) {
    const std::string second = Record("HUG", {"b1", "b2", "b3", "b4"});
    put("ACTIONS.LST", Record("HUG", {"a1", "a2", "a3", "a4"}) + Record("WAVE") + second);
    Fill(program.List.Table, {"HUG", "WAVE", "HUG"});
    // Two slots match HUG, so the first y takes the one offered and the second y confirms the
    // deletion.
    EXPECT_EQ(remove(Keys({Name("HUG"), {Ch('y'), Ch('y'), Esc}})), TestConsole::Returned);
    EXPECT_NE(RowStartingWith(t.screen(), "a1"), 0); // the first one was shown
    EXPECT_EQ(contents("ACTIONS.LST"), Record("WAVE") + second);
    // The slot removed is the first as well, so WAVE moves up to slot 1 and the remaining HUG goes
    // with the b lines.
    EXPECT_EQ(names(), (std::vector<std::string>{"WAVE", "HUG"}));
}

TEST_F(DeleteOneTest, NoChangesNothing) {
    load({"HUG", "WAVE"});
    // An older backup is put there so that a No which touched it would be noticed.
    put("ACTIONS.BAK", "an older list");
    EXPECT_EQ(remove(Keys({Name("WAVE"), {Ch('n')}})), SessionEnded::ScriptRanOut);
    EXPECT_EQ(contents("ACTIONS.LST"), Records({"HUG", "WAVE"}));
    EXPECT_EQ(contents("ACTIONS.BAK"), "an older list");
    EXPECT_EQ(contents("ACTIONS.TMP"), std::nullopt);
    EXPECT_EQ(names(), (std::vector<std::string>{"HUG", "WAVE"}));
    // The search prompt comes directly under the No, so the action shown above it stays on the
    // screen.
    const int row = rowAfter("Delete this action, permanently!? No");
    ASSERT_NE(row, 0);
    EXPECT_EQ(t.row(row), SearchPrompt);
}

} // namespace
} // namespace tovik
