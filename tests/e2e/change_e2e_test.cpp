// Changing the demo list through the real program: create, edit, delete, alphabetize.
#include "e2e/demo_install.h"
#include "support/temp_tree.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovik::e2e {
namespace {
namespace fs = std::filesystem;

using test::ReadText;

// The name lines of a list of five-line records.
std::vector<std::string> names(const std::string& list) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // An unterminated tail is not pushed, and start stays short of the end: for "A\r\nb" the loop
    // stops with start at 3 of 4 bytes, which the size check below reports.
    for (std::size_t end; (end = list.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(list.substr(start, end - start));
    }
    EXPECT_EQ(start, list.size()) << "the list ends with CR LF";
    EXPECT_EQ(lines.size() % 5, 0U) << "five lines per record";
    std::vector<std::string> result;
    for (std::size_t i = 0; i < lines.size(); i += 5) {
        result.push_back(lines[i]);
    }
    return result;
}

class ChangeE2e : public ::testing::Test {
protected:
    // The list is read before the program starts, so original is the baseline the later
    // comparisons add to. A fatal failure in here keeps the test body from running.
    void SetUp() override {
        InstallDemo(dir, DemoRecord());
        original = ReadText(list());
        ASSERT_TRUE(session.start(DemoLaunch(dir)));
        ASSERT_TRUE(session.waitForText("[Q]uit TOVIK"));
    }

    fs::path list() const { return dir / "RENEGADE/MISC/ACTIONS.LST"; }

    // The form is filled line by line; Enter in the Receiver line ends it.
    void fillLines(const std::vector<std::string>& lines) {
        for (const auto& line : lines) {
            session.typeText(line);
            session.sendKey("Enter");
        }
    }

    // A fresh start on the same files must reach the menu without a report.
    void expectCleanRestart() {
        // A separate terminal session on the same directory. At the first two calls the main
        // session is still running at its menu; at the last one it has already ended.
        TmuxSession again;
        ASSERT_TRUE(again.start(DemoLaunch(dir)));
        ASSERT_TRUE(again.waitForText("[Q]uit TOVIK"));
        again.sendKey("q");
        EXPECT_EQ(again.waitForExit(), 0);
    }

    // Must stay declared before dir: members are initialised in declaration order, and dir asks
    // the session for its scratch directory.
    TmuxSession session;
    fs::path dir = session.scratchDir();
    std::string original;
};

TEST_F(ChangeE2e, CreateEditDeleteAndAlphabetize) {
    // Create.
    session.sendKey("c");
    ASSERT_TRUE(session.waitForTextAt(5, 1, "CREATE [···"));
    // Typed in lower case; the form that opens shows it as BOOP.
    session.typeText("boop");
    session.sendKey("Enter");
    ASSERT_TRUE(session.waitForTextAt(1, 1, "CREATE: [BOOP"));
    session.typeText("^3You boop ^4%R^3.");
    // The live preview drops the colour codes and puts Receiver in place of %R.
    ASSERT_TRUE(session.waitForTextAt(16, 1, "You boop Receiver."));
    session.sendKey("Enter");
    fillLines({"^4%S^3 boops ^4%R^3.", "^4%S^3 boops.", "^4%S^3 boops you."});
    ASSERT_TRUE(session.waitForTextAt(12, 1, "Is this what you want? No"));
    session.sendKey("y");
    // Saving leads back to the name prompt. Waiting for it before reading the list keeps the
    // comparison from running while the save is still under way.
    ASSERT_TRUE(session.waitForText("CREATE [···"));
    const std::string boop = "BOOP\r\n^3You boop ^4%R^3.\r\n^4%S^3 boops ^4%R^3.\r\n"
                             "^4%S^3 boops.\r\n^4%S^3 boops you.\r\n";
    EXPECT_EQ(ReadText(list()), original + boop);
    session.sendKey("Escape");
    ASSERT_TRUE(session.waitForText("[Q]uit TOVIK"));

    // View finds it.
    session.sendKey("l");
    // Part of a name is enough for the search: OOP finds BOOP.
    session.typeText("OOP");
    session.sendKey("Enter");
    ASSERT_TRUE(session.waitForTextAt(1, 1, "ACTION: BOOP"));
    EXPECT_EQ(session.screen().line(6), "Sender boops Receiver.");
    session.sendKey("Space");
    session.sendKey("Escape");
    ASSERT_TRUE(session.waitForText("[Q]uit TOVIK"));
    expectCleanRestart();

    // Edit: a new name and a new Receiver line.
    session.sendKey("e");
    session.typeText("BOOP");
    session.sendKey("Enter");
    ASSERT_TRUE(session.waitForTextAt(1, 1, "EDIT: [BOOP"));
    // Two characters go from the end, BOOP to BO, and the NK typed next makes BONK.
    session.sendKeys({"End", "BSpace", "BSpace"});
    session.typeText("NK");
    // Up from the name field wraps round to the last one, the Receiver line, so the Enter after
    // the new text ends the form.
    session.sendKeys({"Up", "End"});
    session.typeText(" Ouch!");
    session.sendKey("Enter");
    ASSERT_TRUE(session.waitForText("Is this what you want? No"));
    session.sendKey("y");
    ASSERT_TRUE(session.waitForTextAt(5, 1, "EDIT: [···"));
    const std::string bonk = "BONK\r\n^3You boop ^4%R^3.\r\n^4%S^3 boops ^4%R^3.\r\n"
                             "^4%S^3 boops.\r\n^4%S^3 boops you. Ouch!\r\n";
    EXPECT_EQ(ReadText(list()), original + bonk);
    // The backup holds the list as it was just before this save, with BOOP still in it.
    EXPECT_EQ(ReadText(dir / "RENEGADE/MISC/ACTIONS.BAK"), original + boop);
    session.sendKey("Escape");
    ASSERT_TRUE(session.waitForText("[Q]uit TOVIK"));
    expectCleanRestart();

    // Delete.
    session.sendKey("d");
    session.typeText("BONK");
    session.sendKey("Enter");
    ASSERT_TRUE(session.waitForText("Delete this action, permanently!? No"));
    session.sendKey("y");
    ASSERT_TRUE(session.waitForText("DELETE: [···"));
    EXPECT_EQ(ReadText(list()), original);
    session.sendKey("Escape");
    ASSERT_TRUE(session.waitForText("[Q]uit TOVIK"));

    // Alphabetize with Yes.
    session.sendKey("a");
    ASSERT_TRUE(session.waitForTextAt(5, 1, "Save as sorted? No"));
    session.sendKey("y");
    ASSERT_TRUE(session.waitForTextAt(6, 1, "Reformating ACTIONS.LST ..."));
    ASSERT_TRUE(session.waitForTextAt(7, 1, "Press the <ANY> key if you can find it ..."));
    std::vector<std::string> sorted = names(original);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names(ReadText(list())), sorted);
    // Sorting only moves whole records, so the byte count must not change; this catches lost or
    // added bytes that comparing names alone would miss.
    EXPECT_EQ(ReadText(list()).size(), original.size());
    session.sendKey("Space");
    ASSERT_TRUE(session.waitForText("[Q]uit TOVIK"));
    session.sendKey("q");
    EXPECT_EQ(session.waitForExit(), 0);
    expectCleanRestart();
}

} // namespace
} // namespace tovik::e2e
