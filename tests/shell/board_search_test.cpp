// Setup's proposal of a board on the mapped drives, and what it passes over.
#include "shell/board_search.h"
#include "shell/setup.h"
#include "support/installation.h"
#include "support/temp_tree.h"
#include "support/test_console.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

using test::TempTree;
using test::TestConsole;

TEST(BoardSearch, TheCurrentDriveFirstThenTheOthers) {
    const struct {
        const char* what;
        std::vector<const char*> boards; // host directories below the tree holding RENEGADE.DAT
        const char* currentDir;          // of F:, the current drive
        const char* found;               // none: nullptr
    } cases[] = {
        {"only F: has one", {"f/RENEGADE"}, "", "F:\\RENEGADE\\"},
        {"the current directory before the root's", {"f/RENEGADE", "f/BBS"}, "BBS", "F:\\BBS\\"},
        {"the current directory's \\RENEGADE\\ next",
         {"f/RENEGADE", "f/BBS/RENEGADE"},
         "BBS",
         "F:\\BBS\\RENEGADE\\"},
        {"the root before \\RENEGADE\\", {"f", "f/RENEGADE"}, "", "F:\\"},
        {"the current drive before C:", {"c/RENEGADE", "f/RENEGADE"}, "", "F:\\RENEGADE\\"},
        {"another drive when the current has none", {"c/RENEGADE"}, "", "C:\\RENEGADE\\"},
        {"deeper than a drive's \\RENEGADE\\ is not looked at", {"f/A/RENEGADE"}, "", nullptr},
        {"none", {}, "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        tree.dir("c");
        tree.dir("f/BBS");
        for (const char* board : c.boards) {
            tree.file(std::string(board) + "/RENEGADE.DAT", std::string(100, '\0'));
        }
        const DosView dos(DriveTable(
            {Drive{'C', tree.root() / "c", {}}, Drive{'F', tree.root() / "f", c.currentDir}}, 'F'));
        const auto found = FindRenegadeDirectory(dos);
        EXPECT_EQ(found.value_or("none"), c.found ? c.found : "none");
    }
}

// Started on F:, with only F: mapped: Setup of a new record offers F:'s board, and a path
// the sysop configured stays as it is.
TEST(BoardSearch, SetupProposesItForTheNewRecordsPathOnly) {
    for (const bool configured : {false, true}) {
        SCOPED_TRACE(configured ? "configured C:\\BBS\\" : "new record");
        TempTree tree;
        tree.file("f/RENEGADE/RENEGADE.DAT", std::string(100, '\0'));
        TestConsole t;
        Program program(t.console(), DosView(DriveTable({Drive{'F', tree.root() / "f", {}}}, 'F')),
                        (tree.root() / "tovik").string());
        if (configured) {
            program.Config.SetRenegadePath("C:\\BBS\\");
        }
        EXPECT_EQ(t.run([&] { tovik::Setup(program); }), SessionEnded::ScriptRanOut);
        const std::string expected = configured ? "[C:\\BBS\\" : "[F:\\RENEGADE\\";
        EXPECT_EQ(t.row(5).substr(0, expected.size() + 1), expected + "\xFA");
    }
}

} // namespace
} // namespace tovik
