/*
 * Checks the report on an action list: its lines, their order and the status it ends with, for
 * lists written into temporary trees. A table of lists runs through one parameterized test, which
 * puts the file's path before every expected line and compares the whole output. The tests after
 * it cover what the table does not: files that cannot be opened, a report handed out in blocks to
 * callbacks, and the board's own list reached through a configuration record. Status 0 stands for
 * no findings, 1 for findings, fatal or not, and 2 for no list to read.
 */
#include "shell/check_list.h"
#include "support/installation.h"
#include "support/list_files.h"
#include "support/temp_tree.h"
#include "support/test_console.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tovik {
namespace {

using test::CaseName;
using test::Record;
using test::Records;
using test::TempTree;

// One list and the complete report it must give. An expected line begins right behind the path and
// its colon, so a finding starts with its line number and the summary, which has none, with a
// blank.
struct CheckCase {
    const char* what;
    std::string list;
    std::vector<std::string> lines; // after "FILE:", the summary included
    // A single finding makes it 1 even when the summary says "0 fatal"; only "no findings" goes
    // with 0.
    int status;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CheckCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.what;
}

// Cuts a report into lines without their line feeds. The result no longer shows whether the last
// line was ended, so that is checked here and not by the caller.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // start stands one past the last line feed found: "a\nb\n" gives the pieces at 0 and 2 and
    // leaves start at 4, the size of the text.
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         start = end + 1, end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
    }
    // For "a\nb" start stops at 2 while the size is 3, and the b would be missing from the lines
    // without a word. An empty text passes with 0 on both sides.
    EXPECT_EQ(start, text.size()) << "the last line is not ended";
    return lines;
}

// 2001 records A0001 to A2001: one more than a list holds.
std::string OverCapacity() {
    std::string bytes;
    for (int n = 1; n <= 2001; ++n) {
        char name[8];
        std::snprintf(name, sizeof name, "A%04d", n);
        bytes += Record(name);
    }
    return bytes;
}

class CheckListTest : public ::testing::TestWithParam<CheckCase> {};

// The list goes to disk byte for byte, since the cases depend on exact line ends and Ctrl-Zs, and
// is checked through the overload that collects the whole report in a CheckResult.
TEST_P(CheckListTest, ReportsEveryFindingAndEndsWithItsStatus) {
    const CheckCase& c = GetParam();
    TempTree tree;
    const auto path = tree.file("ACTIONS.LST", c.list);
    const CheckResult result = CheckListFile(path.string());
    std::vector<std::string> expected;
    // The tree's path is known only at run time, so the table leaves it out and it is added here,
    // to the summary as well as to the findings.
    for (const std::string& line : c.lines) {
        expected.push_back(path.string() + ":" + line);
    }
    // Comparing whole vectors fixes the number and the order of the lines too, so a finding too
    // many fails a case just as a missing one does.
    EXPECT_EQ(SplitLines(result.out), expected);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, c.status);
    // Nothing written, nothing made beside it.
    EXPECT_EQ(test::ReadText(path), c.list);
    // A default-made directory_iterator is the end, so the distance counts the entries of the
    // tree's root: the list and nothing else.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree.root()), {}), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, CheckListTest,
    ::testing::Values(
        CheckCase{"clean", Records({"HUG", "WAVE"}), {" 2 actions, no findings"}, 0},
        CheckCase{"empty file", "", {" 0 actions, no findings"}, 0},
        // A DOS copy of two lists can leave one's Ctrl-Z between them.
        CheckCase{"records behind a Ctrl-Z",
                  Records({"HUG"}) + "\x1A" + Records({"WAVE"}),
                  {"6: a Ctrl-Z ends the list: nothing of the 49 bytes behind it is read, by "
                   "Renegade or by TOVIK, and TOVIK's next rewrite of the list drops them "
                   "[ctrl-z]",
                   " 1 action, 1 finding (0 fatal)"},
                  1},
        CheckCase{"a Ctrl-Z inside the last line",
                  "HUG\r\none\r\ntwo\r\nthree\r\nfour\x1A more",
                  {"5: a Ctrl-Z ends the list: nothing of the 5 bytes behind it is read, by "
                   "Renegade or by TOVIK, and TOVIK's next rewrite of the list drops them "
                   "[ctrl-z]",
                   " 1 action, 1 finding (0 fatal)"},
                  1},
        CheckCase{"only line ends and Ctrl-Zs behind a Ctrl-Z",
                  Records({"HUG"}) + "\x1A\r\n\x1A",
                  {" 1 action, no findings"},
                  0},
        CheckCase{"lower case name",
                  Records({"HUG"}) + Record("kiss"),
                  {"6: kiss: name not in upper case or with blanks around it; the correction "
                   "writes it as KISS [name-case]",
                   " 2 actions, 1 finding (0 fatal)"},
                  1},
        CheckCase{"line too long",
                  Record("HUG", {"a", std::string(300, 'b'), "c", "d"}),
                  {"3: HUG: action line 2 has 300 characters; the correction cuts it to 256 "
                   "[too-long]",
                   "3: HUG: Callers lose the last 142 characters: Renegade keeps 160 (action "
                   "line 2) [cut]",
                   " 1 action, 2 findings (0 fatal)"},
                  1},
        CheckCase{"line feed at the very end",
                  "HUG\r\none\r\ntwo\r\nthree\r\nfour\n\n",
                  {"5: HUG: action line 4 holds a CR or ends in a line feed that would run into "
                   "the next record; the correction drops it [line-end]",
                   " 1 action, 1 finding (0 fatal)"},
                  1},
        CheckCase{"blanks around a name are a bad name, not a correction",
                  Record(" HUG"),
                  {"1:  HUG: bad action name: it holds a blank, ^, % or | (fatal) [name-char]",
                   " 1 action, 1 finding (1 fatal)"},
                  1},
        CheckCase{"16 characters with a caret",
                  Record("ABCDEFG^IJKLMNOP"),
                  {"1: ABCDEFG^IJKLMNOP: bad action name: it holds a blank, ^, % or | (fatal) "
                   "[name-char]",
                   "1: ABCDEFG^IJKLMNOP: bad action name: longer than 15 characters (fatal) "
                   "[name-length]",
                   " 1 action, 2 findings (2 fatal)"},
                  1},
        CheckCase{"three alike",
                  Records({"HUG", "HUG", "HUG"}),
                  {"6: HUG: duplicated: the name of the record on line 1 (fatal) [duplicate]",
                   "11: HUG: duplicated: the name of the record on line 1 and 1 more (fatal) "
                   "[duplicate]",
                   " 3 actions, 2 findings (2 fatal)"},
                  1},
        CheckCase{"a duplicate, found at the record's end, comes before its lines' notes",
                  Records({"HUG"}) + Record("HUG", {"100% fun", "", "", "|25hi"}),
                  {"6: HUG: duplicated: the name of the record on line 1 (fatal) [duplicate]",
                   "7: HUG: Renegade drops the % of \"% \" (action line 1) [percent]",
                   "10: HUG: Renegade sets no colour for \"|25\": the colour stays as it was "
                   "(action line 4) [pipe]",
                   " 2 actions, 3 findings (1 fatal)"},
                  1},
        CheckCase{"empty line between records",
                  Record("HUG") + "\r\n" + Record("KISS"),
                  {"6: : bad action name: the name line is empty (fatal) [name-length]",
                   " 3 actions, 1 finding (1 fatal)"},
                  1},
        CheckCase{"record cut short",
                  Record("HUG") + "WAVE\r\none\r\ntwo\r\n",
                  {"6: WAVE: the file ends after 2 action lines of 4 (fatal) [cut-short]",
                   " 1 action, 1 finding (1 fatal)"},
                  1},
        CheckCase{"empty last line",
                  Record("HUG") + "\r\n",
                  {"6: : bad action name: the name line is empty (fatal) [name-length]",
                   "6: : the file ends after 0 action lines of 4 (fatal) [cut-short]",
                   " 1 action, 2 findings (2 fatal)"},
                  1},
        CheckCase{"more records than a list holds",
                  OverCapacity(),
                  {"10001: A2001: more than the 2000 actions a list can hold (fatal) [capacity]",
                   " 2000 actions, 1 finding (1 fatal)"},
                  1},
        CheckCase{"a teleconference command as name",
                  Record("Q"),
                  {"1: Q: /Q in the teleconference will run this action, not its own command "
                   "[command]",
                   " 1 action, 1 finding (0 fatal)"},
                  1},
        CheckCase{"Renegade's notes, each on its line",
                  Record("HUG", {":EXEC Dgame", "100% fun", "|25hi", "a\tb"}),
                  {"2: HUG: Renegade runs a door (:EXEC) instead of showing this line (action "
                   "line 1) [exec]",
                   "3: HUG: Renegade drops the % of \"% \" (action line 2) [percent]",
                   "4: HUG: Renegade sets no colour for \"|25\": the colour stays as it was "
                   "(action line 3) [pipe]",
                   "5: HUG: Renegade sends a tab as it is: callers' terminals move to the next "
                   "tab stop (action line 4) [tab]",
                   " 1 action, 4 findings (0 fatal)"},
                  1},
        CheckCase{"what callers lose comes first, before the line it is about",
                  Record("HUG", {"", "", std::string(160, 'x') + "|07abc", ""}),
                  {"4: HUG: Callers lose the last 5 characters: Renegade keeps 160 (action line "
                   "3) [cut]",
                   " 1 action, 1 finding (0 fatal)"},
                  1},
        CheckCase{"passwords, codes and a split code",
                  Record("QUIT", {"%p4 %P5", "%PD", "", std::string(158, 'x') + "%SN"}),
                  {"1: QUIT: /QUIT in the teleconference will run this action, not its own "
                   "command [command]",
                   "2: QUIT: \"%p4\" shows callers the sysop password! (action line 1) [secret]",
                   "2: QUIT: \"%P5\" shows callers the new-user password! (action line 1) "
                   "[secret]",
                   "3: QUIT: \"%PD\" is one of Renegade's own codes: callers see a path of the "
                   "board (action line 2) [code]",
                   "5: QUIT: Callers lose the last 1 character: Renegade keeps 160 (action line "
                   "4) [cut]",
                   "5: QUIT: Renegade's 160 cuts \"%SN\" in two: callers see Sender in its place "
                   "(action line 4) [split]",
                   " 1 action, 6 findings (0 fatal)"},
                  1},
        CheckCase{"a control byte quoted in a note is shown as its glyph",
                  Record("HUG", {"%\x1B", "", "", ""}),
                  {"2: HUG: Renegade drops the % of \"%\xE2\x86\x90\" (action line 1) [percent]",
                   " 1 action, 1 finding (0 fatal)"},
                  1},
        CheckCase{"a name past 40 characters is cut, its length said",
                  Record(std::string(39, 'x') + "yz" + std::string(59, 'x')),
                  {"1: " + std::string(39, 'x') +
                       "y... (100 characters): bad action name: longer than 15 characters "
                       "(fatal) [name-length]",
                   "1: " + std::string(39, 'x') +
                       "y... (100 characters): name not in upper case or with blanks around it; "
                       "the correction writes it as " +
                       std::string(15, 'X') + " [name-case]",
                   " 1 action, 2 findings (1 fatal)"},
                  1},
        CheckCase{"control bytes and code page 437 are shown as glyphs",
                  Record("k\x84ss\x1B", {"", "", "", ""}),
                  {"1: k\xC3\xA4ss\xE2\x86\x90: name not in upper case or with blanks around it; "
                   "the correction writes it as K\xC3\xA4SS\xE2\x86\x90 [name-case]",
                   " 1 action, 1 finding (0 fatal)"},
                  1}),
    CaseName<CheckCase>);

// Each path that cannot be read gives status 2, an empty report and one line on err with the
// reason, so a caller can tell it from a list with findings, which gives 1.
TEST(CheckList, AMissingFileOrADirectoryIsNotReadable) {
    TempTree tree;
    const std::string missing = (tree.root() / "ACTIONS.LST").string();
    const CheckResult none = CheckListFile(missing);
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "tovik: Cannot open " + missing + ": No such file or directory\n");

    const std::string dir = tree.dir("LISTS").string();
    const CheckResult directory = CheckListFile(dir);
    EXPECT_EQ(directory.status, 2);
    EXPECT_EQ(directory.out, "");
    EXPECT_EQ(directory.err, "tovik: Cannot open " + dir + ": not a regular file\n");

    // The link exists but its target does not. The message has to name the target as the link
    // stores it, since a plain "No such file" would seem wrong to someone who sees the name in the
    // directory.
    const std::string dangling = (tree.root() / "LINKED.LST").string();
    ASSERT_EQ(symlink("GONE.LST", dangling.c_str()), 0);
    const CheckResult gone = CheckListFile(dangling);
    EXPECT_EQ(gone.status, 2);
    EXPECT_EQ(gone.err,
              "tovik: Cannot open " + dangling + ": a link to GONE.LST, which is not there\n");

    // A FIFO is refused at once: opening it for reading would wait for a writer.
    const std::string fifo = (tree.root() / "FIFO.LST").string();
    // Nobody opens the other end here, so a check that opened the FIFO for reading would hang this
    // test and not merely fail it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const CheckResult pipe = CheckListFile(fifo);
    EXPECT_EQ(pipe.status, 2);
    EXPECT_EQ(pipe.err, "tovik: Cannot open " + fifo + ": not a regular file\n");
}

// Lines go out as records are read, in blocks; a block that cannot be written ends the check.
TEST(CheckList, TheReportGoesOutAsItIsFoundAndStopsWhereItCannotBeWritten) {
    TempTree tree;
    std::vector<std::string> names;
    for (int n = 0; n < 1500; ++n) {
        // A lower case name gives exactly one finding, which makes 1500 findings out of 1500
        // records and a report long enough for several blocks.
        names.push_back("hug" + std::to_string(n));
    }
    const std::string path = tree.file("ACTIONS.LST", Records(names)).string();
    std::vector<std::string> blocks;
    std::string err;
    const CheckEnd whole =
        CheckListFile(path, {.out =
                                 [&](std::string_view text) {
                                     // Every call is kept apart: joined into one string, the text
                                     // would no longer show how the report was split.
                                     blocks.emplace_back(text);
                                     return true;
                                 },
                             .err = [&](std::string_view text) { err += text; }});
    EXPECT_EQ(whole.status, 1);
    EXPECT_TRUE(whole.written);
    EXPECT_EQ(whole.findings, 1500);
    // A second block proves that the report is not held back until the end. The assertion stops
    // the test here, as front() and back() below need blocks to look at.
    ASSERT_GT(blocks.size(), 1U);
    // Searching backwards from position 0 can match only there, so this tests for a prefix: the
    // first finding opens the first block.
    EXPECT_EQ(blocks.front().rfind(path + ":1: hug0: ", 0), 0U) << blocks.front().substr(0, 80);
    // The summary needs the totals, so it cannot be known yet when the first block goes out.
    EXPECT_EQ(blocks.front().find(": 1500 actions"), std::string::npos);
    EXPECT_TRUE(blocks.back().ends_with(path + ": 1500 actions, 1500 findings (0 fatal)\n"));
    EXPECT_EQ(err, "");

    int calls = 0;
    const CheckEnd refused =
        CheckListFile(path, {.out =
                                 [&](std::string_view) {
                                     ++calls;
                                     // The very first block is refused. One call in all shows that
                                     // nothing more is tried after that, not even the summary.
                                     return false;
                                 },
                             .err = [&](std::string_view text) { err += text; }});
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(refused.written);
    // The status alone does not tell a broken-off check from a finished one with findings, as both
    // give 1; written does.
    EXPECT_EQ(refused.status, 1);
    // err still holds what the first check added, which was nothing, so this covers both runs.
    EXPECT_EQ(err, "");
}

// Text out of the list is turned from code page 437 into UTF-8, but the path already is what the
// shell uses. Converting it as well would turn the two bytes C3 BC of one letter into two wrong
// glyphs.
TEST(CheckList, AHostPathIsPrintedAsTheShellGaveIt) {
    TempTree tree;
    const std::string path = tree.file("b\xC3\xBCn/ACTIONS.LST", Record("HUG")).string();
    EXPECT_EQ(CheckListFile(path).out, path + ": 1 action, no findings\n");
}

// Nothing is written into the program file here, so the board's path can only come from the record
// in the file passed as third argument.
TEST(CheckList, TheUsersOwnRecordWhenTheProgramFileHasNone) {
    test::Installation board;
    const std::string exe = board.programFile().string();
    const std::string own =
        board.tree.file("home/config", test::Installation::Configured().ToBytes()).string();
    board.tree.file("c/RENEGADE/MISC/ACTIONS.LST", Record("HUG"));
    const CheckResult found = CheckBoardList(board.view(), exe, own);
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(found.out,
              board.onC("RENEGADE/MISC/ACTIONS.LST").string() + ": 1 action, no findings\n");

    // With neither place holding a record, the message has to name the second one too, so that the
    // user learns where a configuration was looked for.
    const CheckResult missing = CheckBoardList(board.view(), exe, own + ".none");
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find(" or " + own + ".none"), std::string::npos) << missing.err;
}

// Takes one installation through three states, each adding what the one before lacked: no record,
// a record without a list, then a list with one finding. The files stay from step to step, so the
// order cannot be changed. The empty third argument leaves only the program file as a source.
TEST(CheckList, WithoutAFileTheBoardsListFromTheConfiguration) {
    test::Installation board;
    const std::string exe = board.programFile().string();
    const CheckResult unconfigured = CheckBoardList(board.view(), exe, "");
    EXPECT_EQ(unconfigured.status, 2);
    EXPECT_NE(unconfigured.err.find("no configuration"), std::string::npos) << unconfigured.err;

    board.writeProgramFile(test::Installation::Configured());
    const CheckResult noList = CheckBoardList(board.view(), exe, "");
    EXPECT_EQ(noList.status, 2);
    EXPECT_NE(noList.err.find("MISC/ACTIONS.LST"), std::string::npos) << noList.err;

    board.tree.file("c/RENEGADE/MISC/ACTIONS.LST", Record("hug"));
    const CheckResult found = CheckBoardList(board.view(), exe, "");
    EXPECT_EQ(found.status, 1);
    EXPECT_EQ(found.err, "");
    const std::string path = board.onC("RENEGADE/MISC/ACTIONS.LST").string();
    EXPECT_EQ(found.out, path +
                             ":1: hug: name not in upper case or with blanks around it; the "
                             "correction writes it as HUG [name-case]\n" +
                             path + ": 1 action, 1 finding (0 fatal)\n");
}

} // namespace
} // namespace tovik
