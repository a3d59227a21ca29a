/*
 * Drives ViewCommand with scripted keys and compares the screen it leaves with the expected rows.
 * ViewTest writes the actions to a list file in the test's directory tree and fills the in-memory
 * name table to match, because the command searches the table but reads an action's lines from the
 * file. Scripts that end in Esc at the search prompt let the command return; scripts that stop
 * earlier leave it waiting at a key prompt, so the shown action can be examined there.
 */
#include "command_fixture.h"
#include "commands/view_command.h"
#include "console/banner.h"

#include <array>
#include <gtest/gtest.h>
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
using test::ProgramTest;
using test::RowsBlank;
using test::SearchInstruction;
using test::ShowsAt;
using test::TestConsole;
using test::Typed;

struct Action {
    std::string name;
    std::array<std::string, 4> lines;
};

// HUG is matched by one search, while "at" fits both BAT and CAT and brings up the questions. The
// empty second line of BAT tests an empty row. The order here is the order of the table slots.
const std::vector<Action> Actions = {
    {"HUG", {"You hug %R.", "%S hugs %R.", "%S hugs everybody.", "%S hugs you."}},
    {"BAT", {"bat one", "", "bat three", "bat four"}},
    {"CAT", {"cat one", "cat two", "cat three", "cat four"}},
};

class ViewTest : public ProgramTest {
protected:
    ViewTest() {
        std::string file;
        std::vector<std::string> names;
        for (const auto& action : Actions) {
            // Each action takes five lines in the file, its name and then its four texts, each
            // ended by CR LF.
            file += action.name + "\r\n";
            for (const auto& line : action.lines) {
                file += line + "\r\n";
            }
            names.push_back(action.name);
        }
        // The tree path and the DOS paths below name the same file, so they have to change
        // together.
        install.tree.file("c/RENEGADE/MISC/ACTIONS.LST", file);
        program.List.ListDir = "C:\\RENEGADE\\MISC\\";
        program.List.Files.Lst = "C:\\RENEGADE\\MISC\\ACTIONS.LST";
        Fill(program.List.Table, names);
    }

    int view(const std::vector<DosKey>& keys) {
        return run(keys, [&] { ViewCommand(program); });
    }

    // The prompt's two rows, the field closed again after Esc.
    void expectPromptLeftAt(int row) const {
        EXPECT_EQ(t.row(row), SearchInstruction) << "row " << row;
        EXPECT_EQ(t.row(row + 1), "VIEW:") << "row " << row + 1;
        EXPECT_TRUE(RowsBlank(t.screen(), row + 2, ScreenRows));
    }
};

TEST_F(ViewTest, BannerThenThePromptOnRowFourAndEscReturns) {
    EXPECT_EQ(view({Esc}), TestConsole::Returned);
    TestConsole banner;
    // The banner is drawn on a second console and compared row by row, so the test does not depend
    // on its wording.
    TitleBanner(banner.console());
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(t.screen().rowText(row), banner.screen().rowText(row));
    }
    expectPromptLeftAt(4);
    EXPECT_EQ(program.List.Table.Count, 3);
    EXPECT_EQ(program.List.Entry.Name, "");
}

TEST_F(ViewTest, AUniqueMatchIsShownAndWaitsForAKey) {
    // The script ends with the search, so the run stops at the key prompt with the action still on
    // the screen.
    EXPECT_EQ(view(Typed("hug\r")), SessionEnded::ScriptRanOut);
    EXPECT_EQ(t.row(1), "ACTION: HUG");
    EXPECT_EQ(t.row(3), "The line the Sender sees.");
    EXPECT_EQ(t.row(4), "You hug Receiver.");
    EXPECT_EQ(t.row(6), "Sender hugs Receiver.");
    EXPECT_EQ(t.row(8), "Sender hugs everybody.");
    EXPECT_EQ(t.row(9), "The line the Receiver sees.");
    EXPECT_EQ(t.row(10), "Sender hugs you.");
    EXPECT_TRUE(RowsBlank(t.screen(), 11, 11));
    EXPECT_TRUE(ShowsAt(t.screen(), 12, 1, std::string(KeyPrompt), 10, 0));
    EXPECT_TRUE(RowsBlank(t.screen(), 13, ScreenRows));
    EXPECT_TRUE(t.terminal().shownCursor().visible);
    EXPECT_EQ(program.List.Entry.Name, "HUG");
    // %S and %R are replaced for display; the loaded entry keeps them as they are in the file.
    EXPECT_EQ(program.List.Entry.Line(4), "%S hugs you.");
}

TEST_F(ViewTest, AfterTheKeyThePromptFollowsTheShownAction) {
    EXPECT_EQ(view(Keys({Typed("bat\r"), {Ch(' '), Esc}})), TestConsole::Returned);
    EXPECT_EQ(t.row(1), "ACTION: BAT");
    EXPECT_EQ(t.row(4), "bat one");
    // An empty line is an empty row under its caption.
    EXPECT_EQ(t.row(5), "The line everybody else sees.");
    EXPECT_TRUE(RowsBlank(t.screen(), 6, 6));
    EXPECT_EQ(t.row(7), "The line everybody sees. (No Receiver)");
    EXPECT_EQ(t.row(12), KeyPrompt);
    expectPromptLeftAt(13);
}

TEST_F(ViewTest, NothingFoundIsSaidBelowTheAnswerAndAskedAgain) {
    EXPECT_EQ(view(Keys({Typed("zzz\r"), {Esc}})), TestConsole::Returned);
    EXPECT_EQ(t.row(4), SearchInstruction);
    EXPECT_EQ(t.row(5), "VIEW:  ZZZ");
    EXPECT_TRUE(ShowsAt(t.screen(), 6, 1, "No such action found!", 3, 0));
    EXPECT_EQ(t.row(6), "No such action found!");
    expectPromptLeftAt(7);
}

TEST_F(ViewTest, NoToEveryCandidateIsNothingFound) {
    // Each n answers its question at once, without Enter. The candidates come in table order, and
    // after the second refusal the message takes row 8 as if nothing had matched.
    EXPECT_EQ(view(Keys({Typed("at\rnn"), {Esc}})), TestConsole::Returned);
    EXPECT_EQ(t.row(5), "VIEW:  AT");
    EXPECT_EQ(t.row(6), "Did you mean BAT? No");
    EXPECT_EQ(t.row(7), "Did you mean CAT? No");
    EXPECT_EQ(t.row(8), "No such action found!");
    expectPromptLeftAt(9);
}

TEST_F(ViewTest, ACandidateAcceptedIsShown) {
    EXPECT_EQ(view(Typed("at\rny")), SessionEnded::ScriptRanOut);
    EXPECT_EQ(t.row(1), "ACTION: CAT");
    EXPECT_EQ(t.row(6), "cat two");
    EXPECT_EQ(t.row(12), KeyPrompt);
    // As after a direct match.
    EXPECT_TRUE(t.terminal().shownCursor().visible);
}

TEST_F(ViewTest, QuestionMarkListsTheNamesAndThePromptFollowsTheList) {
    EXPECT_EQ(view(Keys({Typed("?\r"), {Esc}})), TestConsole::Returned);
    EXPECT_TRUE(RowsBlank(t.screen(), 1, 1));
    // Names are padded to 16 columns, so three of them share row 2 and the prompt starts on row 3.
    EXPECT_EQ(t.row(2), "HUG             BAT             CAT");
    expectPromptLeftAt(3);
}

TEST_F(ViewTest, WithAnEmptyTableTheListIsEmptyAndNothingIsFound) {
    // The names stay in their slots and HUG stays in the file; the count alone makes the table
    // empty. The list then leaves the cursor on row 2, where the prompt begins.
    program.List.Table.Count = 0;
    EXPECT_EQ(view(Keys({Typed("?\rhug\r"), {Esc}})), TestConsole::Returned);
    EXPECT_TRUE(RowsBlank(t.screen(), 1, 1));
    EXPECT_EQ(t.row(2), SearchInstruction);
    EXPECT_EQ(t.row(3), "VIEW:  HUG");
    EXPECT_EQ(t.row(4), "No such action found!");
    expectPromptLeftAt(5);
}

TEST_F(ViewTest, ANameTheFileDoesNotHoldEndsTheProgram) {
    // GONE is in the table but not in the file, so the search succeeds and the loading fails. The
    // blank in the script answers the key prompt below the error.
    Fill(program.List.Table, {"HUG", "BAT", "CAT", "GONE"});
    EXPECT_EQ(view(Keys({Typed("gone\r"), {Ch(' ')}})), static_cast<int>(ExitStatus::Failure));
    // Over the answer: the prompt leaves the cursor at the start of its row.
    EXPECT_EQ(t.row(5), "ERROR IN C:\\RENEGADE\\MISC\\ACTIONS.LST");
    EXPECT_EQ(t.row(6), KeyPrompt);
}

} // namespace
} // namespace tovik
