#include "commands/screen_failure.h"
#include "list_fixture.h"
#include "platform/dos/dos_io.h"
#include "platform/files/host_file.h"
#include "store/safe_rewrite.h"
#include "support/file_faults.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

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
using test::ShowsRows;
using test::StoreEnd;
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

class RecoverTest : public ListTest, public ::testing::WithParamInterface<RecoverCase> {
protected:
    void arrange() {
        const RecoverCase& c = GetParam();
        put("ACTIONS.LST", c.before.lst);
        put("ACTIONS.TMP", c.before.tmp);
        put("ACTIONS.BAK", c.before.bak);
    }
};

TEST_P(RecoverTest, FinishesOrUndoes) {
    const RecoverCase& c = GetParam();
    arrange();
    EXPECT_EQ(StoreEnd([&] { RecoverInterruptedRewrite(screen, dos, list.Files); }), std::nullopt);
    std::vector<std::string> said; // the notice, then the wait after it
    if (c.message) {
        said = {c.message, "notices done"};
    }
    EXPECT_EQ(screen.said, said);
    EXPECT_EQ(contents("ACTIONS.LST"), c.after.lst);
    EXPECT_EQ(contents("ACTIONS.TMP"), c.after.tmp);
    EXPECT_EQ(contents("ACTIONS.BAK"), c.after.bak);
    if (!c.message) {
        return;
    }
    // How the commands' screen shows the notice: in the colour start-up leaves, then the key
    // prompt, and the prompt's line ended after the key.
    arrange();
    t.console().setColor(15, 0);
    t.keys({Ch(' ')});
    EXPECT_EQ(
        t.run([&] { RecoverInterruptedRewrite(ScreenFailure(t.console()), dos, list.Files); }),
        TestConsole::Returned);
    EXPECT_TRUE(ShowsRows(t.screen(), {{{c.message, 15}}, {{std::string(KeyPrompt), 10}}}));
    EXPECT_EQ(t.terminal().keysLeft(), 0U);
    EXPECT_EQ(t.console().cursorRow(), 3);
    EXPECT_EQ(t.console().cursorCol(), 1);
}

INSTANTIATE_TEST_SUITE_P(RecoverInterruptedRewrite, RecoverTest, ::testing::ValuesIn(RecoverCases),
                         CaseName<RecoverCase>);

// --- CommitRewrite -------------------------------------------------------------------------

class CommitTest : public ListTest {
protected:
    void commit(const std::string& newList) {
        put("ACTIONS.TMP", newList);
        EXPECT_EQ(StoreEnd([&] { CommitRewrite(screen, dos, list.Files); }), std::nullopt);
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
    EXPECT_EQ(screen.said, std::vector<std::string>{});
}

// Where hard links are refused (on FAT, some network shares, or with protected hard links
// for a list of another account), the former list is copied to ACTIONS.BAK and ACTIONS.LST
// is only ever replaced by a rename onto it: it is never missing.
TEST_F(CommitTest, WithoutHardLinksTheFormerListIsCopied) {
    for (const int refusal : {EPERM, EXDEV, EOPNOTSUPP}) {
        SCOPED_TRACE(std::strerror(refusal));
        put("ACTIONS.LST", Former);
        put("ACTIONS.BAK", Backup);
        ArmFault({.linkError = refusal});
        commit(Updated);
        for (const auto& op : test::FileOperations()) {
            EXPECT_FALSE((op.operation == faults::Operation::Rename ||
                          op.operation == faults::Operation::Delete) &&
                         test::IsHostPath(fs::path(op.path), hostPath("ACTIONS.LST")))
                << test::OperationName(op.operation) << " " << op.path;
        }
        DisarmFaults();
        EXPECT_EQ(contents("ACTIONS.LST"), Updated);
        EXPECT_EQ(contents("ACTIONS.BAK"), Former);
        EXPECT_EQ(contents("ACTIONS.TMP"), std::nullopt);
        EXPECT_EQ(contents("ACTIONS.BK$"), std::nullopt);
    }
}

#ifndef _WIN32
// Whoever could use the former list can use the new one and its backup, whatever the umask
// of the sysop who changed it: mode and group (and, for root, the owner) are kept. Windows
// gives a new file its directory's access.
TEST_F(CommitTest, TheListKeepsItsModeGroupAndOwner) {
    const bool root = ::geteuid() == 0;
    for (const int refusal : {0, EPERM}) {
        SCOPED_TRACE(refusal == 0 ? "by link" : "by copy");
        put("ACTIONS.LST", Former);
        const std::string lst = hostPath("ACTIONS.LST").string();
        ASSERT_EQ(::chmod(lst.c_str(), 0664), 0);
        if (root) {
            ASSERT_EQ(::chown(lst.c_str(), 65534, 65534), 0);
        }
        const mode_t umask = ::umask(077);
        put("ACTIONS.TMP", Updated);
        ArmFault({.linkError = refusal});
        EXPECT_EQ(StoreEnd([&] { CommitRewrite(screen, dos, list.Files); }), std::nullopt);
        DisarmFaults();
        ::umask(umask);
        for (const char* name : {"ACTIONS.LST", "ACTIONS.BAK"}) {
            struct stat st {};
            ASSERT_EQ(::stat(hostPath(name).c_str(), &st), 0) << name;
            EXPECT_EQ(st.st_mode & 07777, 0664U) << name;
            if (root) {
                EXPECT_EQ(st.st_uid, 65534U) << name;
                EXPECT_EQ(st.st_gid, 65534U) << name;
            }
        }
        EXPECT_EQ(contents("ACTIONS.LST"), Updated);
        EXPECT_EQ(contents("ACTIONS.BAK"), Former);
    }
}
#endif

// Another program's change to the list is never replaced unseen: one made since the list
// was read (even with its modification time put back), and one that slips in at the very
// step where the new list takes the name.
TEST_F(CommitTest, AChangeByAnotherProgramIsKept) {
    const std::string theirs = Former + Record("WAVE");
    const std::string lst = hostPath("ACTIONS.LST").string();
    const auto appendInPlace = [&] {
        std::ofstream(lst, std::ios::binary | std::ios::app) << Record("WAVE");
    };
    const auto replaceFile = [&] {
        const std::string aside = lst + ".sed";
        std::ofstream(aside, std::ios::binary) << theirs;
        fs::rename(aside, lst);
    };
    const auto sameLengthTimeKept = [&] {
        const auto modified = fs::last_write_time(lst);
        std::string bytes = Former;
        bytes[0] = 'J';
        std::ofstream(lst, std::ios::binary | std::ios::trunc) << bytes;
        fs::last_write_time(lst, modified);
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        bool atTheSwap; // else before the commit starts
        int linkError;
        // Seen where the host cannot swap two names in one step (Windows): only a change in
        // place shows, through the backup's link to the former list.
        bool seenWithoutSwap = true;
    };
    const Case cases[] = {
        {"appended since it was read", appendInPlace, false, 0},
        {"replaced since it was read", replaceFile, false, 0},
        {"rewritten with its time put back", sameLengthTimeKept, false, 0},
        {"appended at the swap", appendInPlace, true, 0},
        {"replaced at the swap", replaceFile, true, 0, false},
        {"appended at the swap, without links", appendInPlace, true, EPERM, false},
        {"replaced at the swap, without links", replaceFile, true, EPERM, false},
    };
    // Each with the former list read by the commit, and with its bytes handed in.
    for (const bool handedIn : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(handedIn ? "bytes handed in" : "bytes read");
#ifdef _WIN32
            if (!c.seenWithoutSwap) {
                continue;
            }
#endif
            const auto known = [&](const FileStamp& stamp) {
                return handedIn
                           ? std::optional<ListBytes>(ListBytes{.stamp = stamp, .bytes = Former})
                           : std::nullopt;
            };
            put("ACTIONS.LST", Former);
            put("ACTIONS.BAK", std::nullopt);
            FileStamp read;
            IoError error;
            ASSERT_TRUE(DosFileStamp(dos, list.Files.Lst, read, error));
            put("ACTIONS.TMP", Updated);
            // The step where the new list takes the name, found on a dry run.
            int swap = 0;
            if (c.atTheSwap) {
                ArmFault({.linkError = c.linkError});
                (void)StoreEnd([&] { CommitRewrite(screen, dos, list.Files, read, known(read)); });
                const auto& seen = test::FileOperations();
                for (std::size_t i = 0; i < seen.size(); ++i) {
                    if (seen[i].operation == faults::Operation::Rename &&
                        test::IsHostPath(fs::path(seen[i].path), hostPath("ACTIONS.TMP"))) {
                        swap = static_cast<int>(i) + 1;
                    }
                }
                ASSERT_GT(swap, 0);
                put("ACTIONS.LST", Former);
                put("ACTIONS.BAK", std::nullopt);
                ASSERT_TRUE(DosFileStamp(dos, list.Files.Lst, read, error));
                put("ACTIONS.TMP", Updated);
                ArmFault({.at = swap, .linkError = c.linkError, .act = c.change});
            } else {
                c.change();
            }
            CommitOutcome outcome = CommitOutcome::Committed;
            EXPECT_EQ(StoreEnd([&] {
                          outcome = CommitRewrite(screen, dos, list.Files, read, known(read));
                      }),
                      std::nullopt);
            DisarmFaults();
            EXPECT_EQ(outcome, CommitOutcome::ChangedMeanwhile);
            EXPECT_NE(contents("ACTIONS.LST"), Updated);
            EXPECT_NE(contents("ACTIONS.LST"), Former);
            EXPECT_EQ(contents("ACTIONS.TMP"), std::nullopt);
            EXPECT_EQ(contents("ACTIONS.BK$"), std::nullopt);
        }
    }
}

// Bytes handed in stand for the list only under their own stamp, and the swap still checks
// the former list against them.
TEST_F(CommitTest, HandedInBytesAreTakenOnlyUnderTheirStamp) {
    struct Case {
        const char* what;
        std::string bytes;
        bool stale; // the stamp of an earlier list
        CommitOutcome outcome;
    };
    const Case cases[] = {
        {"the list's own", Former, false, CommitOutcome::Committed},
        {"others under the list's stamp", Record("JUG"), false, CommitOutcome::ChangedMeanwhile},
        {"others under an earlier stamp", Record("JUG"), true, CommitOutcome::Committed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put("ACTIONS.LST", c.stale ? Record("JUGGLE") : Former);
        FileStamp stamp;
        IoError error;
        ASSERT_TRUE(DosFileStamp(dos, list.Files.Lst, stamp, error));
        if (c.stale) {
            put("ACTIONS.LST", Former);
        }
        put("ACTIONS.BAK", std::nullopt);
        put("ACTIONS.TMP", Updated);
        CommitOutcome outcome = CommitOutcome::Committed;
        EXPECT_EQ(StoreEnd([&] {
                      outcome = CommitRewrite(screen, dos, list.Files, std::nullopt,
                                              ListBytes{.stamp = stamp, .bytes = c.bytes});
                  }),
                  std::nullopt);
        EXPECT_EQ(outcome, c.outcome);
        const bool committed = c.outcome == CommitOutcome::Committed;
        EXPECT_EQ(contents("ACTIONS.LST"), committed ? Updated : Former);
        EXPECT_EQ(contents("ACTIONS.TMP"), std::nullopt);
    }
}

// The rewrite by link: the former list and the backup are one file, and the new list takes
// the name in one step (no moment without ACTIONS.LST is shown by the end-to-end reader).
TEST_F(CommitTest, TheBackupIsALinkToTheFormerList) {
    put("ACTIONS.LST", Former);
    const auto identity = [&](const char* name) {
        FileStamp stamp;
        IoError error;
        EXPECT_TRUE(hostfs::Stamp(hostPath(name).string(), stamp, error)) << error.message();
        EXPECT_TRUE(stamp.exists) << name;
        return std::pair(stamp.device, stamp.inode);
    };
    const auto before = identity("ACTIONS.LST");
    commit(Updated);
    EXPECT_EQ(identity("ACTIONS.BAK"), before);
}

#ifndef _WIN32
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
#endif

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
