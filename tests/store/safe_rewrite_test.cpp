#include "list_fixture.h"
#include "store/safe_rewrite.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace tovik {
namespace {

using testing::CaseName;
using testing::Ch;
using testing::KeyPrompt;
using testing::ListTest;
using testing::Record;
using testing::RowsBlank;
using testing::ShowsRows;
using testing::TestConsole;

const std::string Former = Record("HUG");
const std::string Updated = Record("HUG") + Record("KISS");
const std::string Backup = Record("OLD");

struct Files {
    std::optional<std::string> lst, tmp, bak;
};

// --- RecoverInterruptedRewrite -------------------------------------------------------------

struct RecoverCase {
    const char* what;
    Files before;
    const char* message; // none: nothing happens
    Files after;
};
void PrintTo(const RecoverCase& c, std::ostream* os) {
    *os << c.what;
}

const RecoverCase RecoverCases[] = {
    {"no files", {}, nullptr, {}},
    {"list only",
     {Former, std::nullopt, std::nullopt},
     nullptr,
     {Former, std::nullopt, std::nullopt}},
    {"backup left alone", {Former, std::nullopt, Backup}, nullptr, {Former, std::nullopt, Backup}},
    {"stopped before the renames",
     {Former, Updated, Backup},
     "Previous operation failed!  Restoring original ACTIONS.LST!",
     {Former, std::nullopt, Backup}},
    {"stopped between the renames",
     {std::nullopt, Updated, Backup},
     "Previous operation failed!  Restoring updated ACTIONS.LST!",
     {Updated, std::nullopt, Backup}},
    {"stopped between the renames of a first rewrite",
     {std::nullopt, Updated, std::nullopt},
     "Previous operation failed!  Restoring updated ACTIONS.LST!",
     {Updated, std::nullopt, std::nullopt}},
};

class RecoverTest : public ListTest, public ::testing::WithParamInterface<RecoverCase> {};

TEST_P(RecoverTest, FinishesOrUndoes) {
    const RecoverCase& c = GetParam();
    put("ACTIONS.LST", c.before.lst);
    put("ACTIONS.TMP", c.before.tmp);
    put("ACTIONS.BAK", c.before.bak);
    t.console().setColor(15, 0); // as start-up leaves it

    t.keys({Ch(' ')});
    EXPECT_EQ(t.run([&] { RecoverInterruptedRewrite(t.console(), dos, list.Files); }),
              TestConsole::Returned);
    if (c.message) {
        EXPECT_TRUE(ShowsRows(t.screen(), {{{c.message, 15}}, {{std::string(KeyPrompt), 10}}}));
        EXPECT_EQ(t.terminal().keysLeft(), 0U);
        // The prompt's line is ended after the key.
        EXPECT_EQ(t.console().cursorRow(), 3);
        EXPECT_EQ(t.console().cursorCol(), 1);
    } else {
        EXPECT_TRUE(RowsBlank(t.screen(), 1, 25));
        EXPECT_EQ(t.terminal().keysLeft(), 1U);
    }
    EXPECT_EQ(contents("ACTIONS.LST"), c.after.lst);
    EXPECT_EQ(contents("ACTIONS.TMP"), c.after.tmp);
    EXPECT_EQ(contents("ACTIONS.BAK"), c.after.bak);
}

INSTANTIATE_TEST_SUITE_P(RecoverInterruptedRewrite, RecoverTest, ::testing::ValuesIn(RecoverCases),
                         CaseName<RecoverCase>);

// --- CommitRewrite -------------------------------------------------------------------------

class CommitTest : public ListTest {
protected:
    void commit(const std::string& newList) {
        put("ACTIONS.TMP", newList);
        EXPECT_EQ(t.run([&] { CommitRewrite(t.console(), dos, list.Files); }),
                  TestConsole::Returned);
    }
};

TEST_F(CommitTest, FormerListBecomesTheBackup) {
    for (const auto& bak : {std::optional<std::string>(), std::optional<std::string>(Backup)}) {
        SCOPED_TRACE(bak ? "with ACTIONS.BAK" : "without ACTIONS.BAK");
        put("ACTIONS.LST", Former);
        put("ACTIONS.BAK", bak);
        commit(Updated);
        EXPECT_EQ(contents("ACTIONS.LST"), Updated);
        EXPECT_EQ(contents("ACTIONS.BAK"), Former);
        EXPECT_EQ(contents("ACTIONS.TMP"), std::nullopt);
    }
    EXPECT_TRUE(RowsBlank(t.screen(), 1, 25));
}

TEST_F(CommitTest, BackupKeepsOneGeneration) {
    put("ACTIONS.LST", Former);
    commit(Updated);
    const std::string third = Updated + Record("WAVE");
    commit(third);
    EXPECT_EQ(contents("ACTIONS.LST"), third);
    EXPECT_EQ(contents("ACTIONS.BAK"), Updated);
    EXPECT_EQ(contents("ACTIONS.TMP"), std::nullopt);
}

} // namespace
} // namespace tovik
