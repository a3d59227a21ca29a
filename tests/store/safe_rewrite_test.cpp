#include "commands/screen_failure.h"
#include "list_fixture.h"
#include "store/safe_rewrite.h"
#include "support/file_faults.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tovik {
namespace {

namespace fs = std::filesystem;

using test::ArmFault;
using test::CaseName;
using test::Ch;
using test::DisarmFaults;
using test::KeyPrompt;
using test::ListTest;
using test::Record;
using test::RowsBlank;
using test::ShowsRows;
using test::TestConsole;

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
    EXPECT_EQ(
        t.run([&] { RecoverInterruptedRewrite(ScreenFailure(t.console()), dos, list.Files); }),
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
        EXPECT_EQ(t.run([&] { CommitRewrite(ScreenFailure(t.console()), dos, list.Files); }),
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

// Where hard links are refused (as on FAT or some network shares), the two renames.
TEST_F(CommitTest, WithoutHardLinksTheRenamesDoIt) {
    for (const int refusal : {EPERM, EXDEV, EOPNOTSUPP}) {
        SCOPED_TRACE(std::strerror(refusal));
        put("ACTIONS.LST", Former);
        put("ACTIONS.BAK", Backup);
        ArmFault({.linkError = refusal});
        commit(Updated);
        const auto& seen = test::FileOperations();
        EXPECT_EQ(
            std::count_if(seen.begin(), seen.end(),
                          [](const auto& op) { return op.operation == faults::Operation::Rename; }),
            2);
        DisarmFaults();
        EXPECT_EQ(contents("ACTIONS.LST"), Updated);
        EXPECT_EQ(contents("ACTIONS.BAK"), Former);
        EXPECT_EQ(contents("ACTIONS.TMP"), std::nullopt);
    }
}

// The rewrite by link: the former list and the backup are one file, and the new list takes
// the name in one step (no moment without ACTIONS.LST is shown by the end-to-end reader).
TEST_F(CommitTest, TheBackupIsALinkToTheFormerList) {
    put("ACTIONS.LST", Former);
    struct stat before {};
    ASSERT_EQ(::stat(install.onC("RENEGADE/MISC/ACTIONS.LST").c_str(), &before), 0);
    commit(Updated);
    struct stat bak {};
    ASSERT_EQ(::stat(install.onC("RENEGADE/MISC/ACTIONS.BAK").c_str(), &bak), 0);
    EXPECT_EQ(bak.st_ino, before.st_ino);
}

// A list linked from elsewhere stays a link, and its file receives the new list: with and
// without hard links, and on another file system, where the new list is copied beside it.
TEST_F(CommitTest, ALinkedListStaysALink) {
    const fs::path shm = "/dev/shm";
    struct stat here {
    }, there{};
    const bool otherFileSystem = ::stat(install.tree.root().c_str(), &here) == 0 &&
                                 ::stat(shm.c_str(), &there) == 0 && here.st_dev != there.st_dev;
    const fs::path elsewhere = install.tree.root() / "elsewhere";
    const fs::path apart = shm / ("tovik-test-" + std::to_string(::getpid()));
    const struct {
        const char* what;
        fs::path dir;
        int refusal;
    } cases[] = {{"with hard links", elsewhere, 0},
                 {"without hard links", elsewhere, EPERM},
                 {"on another file system", apart, 0}};
    for (const auto& c : cases) {
        if (c.dir == apart && !otherFileSystem) {
            continue;
        }
        SCOPED_TRACE(c.what);
        fs::create_directories(c.dir);
        const fs::path kept = c.dir / "LIST.TXT";
        std::ofstream(kept, std::ios::binary | std::ios::trunc) << Former;
        const fs::path lst = install.onC("RENEGADE/MISC/ACTIONS.LST");
        fs::remove(lst);
        fs::create_symlink(kept, lst);
        ArmFault({.linkError = c.refusal});
        commit(Updated);
        DisarmFaults();
        EXPECT_TRUE(fs::is_symlink(lst));
        EXPECT_EQ(test::ReadText(kept), Updated);
        EXPECT_EQ(contents("ACTIONS.BAK"), Former);
        EXPECT_EQ(contents("ACTIONS.TMP"), std::nullopt);
        EXPECT_EQ(std::distance(fs::directory_iterator(c.dir), {}), 1) << "nothing beside it";
        fs::remove(lst);
    }
    fs::remove_all(apart);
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
