/*
 * Runs StartUp against a temporary installation and a scripted console, then checks the screen,
 * how the run ended and what was stored in the Program. The cases follow the order in which
 * StartUp stops: first the program file and its configuration record, then RENEGADE.DAT, the
 * directories, SCHEME.DAT and the scheme number, and last the runs where nothing is wrong. A fault
 * is run twice on the same fixture: once without keys, so that the screen stays as it is while the
 * prompt waits, and once with a key, to see whether the program goes on to Setup or ends with
 * status 1.
 */
#include "console/banner.h"
#include "shell/drive_advice.h"
#include "shell/startup.h"
#include "support/installation.h"
#include "support/screen_checks.h"
#include "support/test_console.h"
#include "support/version_texts.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovik {
namespace {

namespace fs = std::filesystem;
using test::CaseName;
using test::Ch;
using test::Installation;
using test::RowsBlank;
using test::RowStartingWith;
using test::SchemeDat;
using test::ShowsAt;
using test::TestConsole;

constexpr std::string_view KeyPrompt = "Press the <ANY> key if you can find it ...";

// The record every case starts from: odd signature and reserved bytes, which only the
// file's length may decide about.
ConfigRecord StoredRecord(int version = 2, int scheme = 2) {
    ConfigRecord record = Installation::Configured(version, scheme);
    const std::string_view signature = "SOMETHING ELS";
    // Writes 13 characters straight into the record, so Signature must have room for at least that
    // many.
    std::copy(signature.begin(), signature.end(), record.Signature.begin());
    for (std::size_t i = 0; i < record.Reserved.size(); ++i) {
        // Counts up from 1, so no reserved byte is zero and no two are alike.
        record.Reserved[i] = static_cast<std::uint8_t>(i + 1);
    }
    return record;
}

// The cases share one installation, console and Program per test. Files must be arranged before
// startUp() is called, and the screen must be checked before it is called again, because the
// second run uses the same console.
class StartUpTest : public ::testing::Test {
protected:
    // Queues the keys, then runs StartUp inside the console's session. The return value tells how
    // the session ended: Returned, ScriptRanOut when a key was wanted and none was left, or the
    // exit status. The result member is assigned when StartUp returns; if the session ends earlier
    // it keeps its former value, so check the return value first.
    int startUp(const std::vector<DosKey>& keys = {}) {
        t.keys(keys);
        return t.run([&] { result = StartUp(program); });
    }

    // The key prompt on the row behind a message, in bright green.
    ::testing::AssertionResult promptOn(int row) const {
        // Finds the row by its text first, so that a prompt in the wrong place is reported with
        // what stands on the expected row instead of a bare mismatch.
        if (RowStartingWith(t.screen(), KeyPrompt, 4) != row) {
            return ::testing::AssertionFailure() << "the key prompt is not on row " << row << "\n"
                                                 << t.row(row);
        }
        return ShowsAt(t.screen(), row, 1, KeyPrompt, 10, 0);
    }

    Installation install;
    TestConsole t;
    // Built from install and t, so both must stay declared above it: members are initialised in
    // the order of declaration.
    Program program{t.console(), install.view(), install.programFile().string()};
    StartUpResult result = StartUpResult::MainMenu;
};

// --- The program file and its record -------------------------------------------------------

enum class RecordOutcome { Welcome, Corrupt, Invalid, Read };

struct RecordCase {
    const char* what;
    std::string bytes;
    RecordOutcome outcome;
};
// GoogleTest calls this to describe a parameter in its output, which keeps the raw file bytes out
// of failure messages.
void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << c.what;
}

// Cuts off bytes for a negative count and appends zeros for a positive one. The sum is done in
// signed arithmetic so that -1 shortens the string; the count must not take away more than there
// is.
std::string Resized(std::string bytes, std::int64_t by) {
    bytes.resize(static_cast<std::size_t>(static_cast<std::int64_t>(bytes.size()) + by), '\0');
    return bytes;
}

// An MZ header of 3 pages whose last holds 100 bytes: an image of 1124 bytes.
std::string PartialLastPage(bool withRecord) {
    // Two full pages of 512 bytes plus 100 bytes of the third give 1124.
    std::string bytes(1124, '\x90');
    // The two header words are stored low byte first: 100, 0 for the bytes in the last page and 3,
    // 0 for the pages. The braces build the string from single characters, so the zeros do not end
    // it as they would in a literal.
    bytes.replace(0, 6, std::string{'M', 'Z', 100, 0, 3, 0});
    return withRecord ? bytes + StoredRecord().ToBytes() : bytes;
}

std::vector<RecordCase> RecordCases() {
    const std::string bare = test::ProgramFileBytes(Installation::ImageSize);
    const std::string full = test::ProgramFileBytes(Installation::ImageSize, StoredRecord());
    // Has the length of a good file with a record, so the first letter alone makes it fail.
    std::string notExe = full;
    notExe[0] = 'X';
    return {
        {"image only", bare, RecordOutcome::Welcome},
        {"image with partial last page only", PartialLastPage(false), RecordOutcome::Welcome},
        {"one byte short of the image", Resized(bare, -1), RecordOutcome::Corrupt},
        {"half the image", Resized(bare, -512), RecordOutcome::Corrupt},
        {"not a DOS program", notExe, RecordOutcome::Corrupt},
        {"one byte behind the image", Resized(bare, 1), RecordOutcome::Invalid},
        {"record one byte short", Resized(full, -1), RecordOutcome::Invalid},
        {"record one byte long", Resized(full, 1), RecordOutcome::Invalid},
        {"two records", full + StoredRecord().ToBytes(), RecordOutcome::Invalid},
        {"record present", full, RecordOutcome::Read},
        {"record behind partial last page", PartialLastPage(true), RecordOutcome::Read},
    };
}

// Takes each file of RecordCases() through the same test body, which picks its expectations by
// outcome.
class RecordStates : public StartUpTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(RecordStates, OnlyTheLengthDecides) {
    const RecordCase& c = GetParam();
    install.tree.file("bin/TOVIK.EXE", c.bytes);
    // Whatever an earlier pass left in memory must not survive a record that is read anew.
    program.Config = Installation::Configured(1, 3);

    switch (c.outcome) {
    case RecordOutcome::Welcome:
        EXPECT_EQ(startUp(), SessionEnded::ScriptRanOut) << "waits for a key";
        EXPECT_TRUE(ShowsAt(t.screen(), 4, 1, test::WelcomeLine(), 3, 0));
        EXPECT_TRUE(RowsBlank(t.screen(), 5, 6));
        EXPECT_TRUE(promptOn(7));
        // The second run starts from the beginning again and finds the same file, so the message
        // comes back and the key answers its prompt.
        EXPECT_EQ(startUp({Ch('x')}), TestConsole::Returned);
        EXPECT_EQ(result, StartUpResult::Setup);
        EXPECT_EQ(program.Config, ConfigRecord::New());
        break;
    case RecordOutcome::Corrupt:
    case RecordOutcome::Invalid: {
        EXPECT_EQ(startUp(), SessionEnded::ScriptRanOut) << "waits for a key";
        const std::string message =
            program.ProgramPath + (c.outcome == RecordOutcome::Corrupt
                                       ? " APPEARS TO BE CORRUPT.  Get original!"
                                       : " CONTAINS INVALID CONFIG DATA.  Get original!");
        // The expected message was built from ProgramPath, so the path itself has to be checked
        // against the installation too.
        EXPECT_EQ(program.ProgramPath, install.programFile().string());
        EXPECT_TRUE(ShowsAt(t.screen(), 4, 1, message, 3, 0));
        // A message that fills its last row exactly still ends the line after the wrap.
        EXPECT_TRUE(promptOn(5 + static_cast<int>(message.size()) / 80));
        EXPECT_EQ(startUp({Ch('x')}), 1);
        break;
    }
    case RecordOutcome::Read:
        EXPECT_EQ(startUp(), TestConsole::Returned);
        EXPECT_EQ(result, StartUpResult::MainMenu);
        EXPECT_EQ(program.Config, StoredRecord());
        // A record takes 126 bytes and the rest is the image: the file with the partial last page
        // has 1250 bytes, which leaves 1124.
        EXPECT_EQ(program.ImageSize, static_cast<std::int64_t>(c.bytes.size() - 126));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(StartUp, RecordStates, ::testing::ValuesIn(RecordCases()),
                         CaseName<RecordCase>);

// --- Renegade's files ----------------------------------------------------------------------

constexpr const char* PathNoGood =
    "C:\\RENEGADE\\RENEGADE.DAT - Path no good, Please correct configuration!";
constexpr const char* ErrorIn = "ERROR IN C:\\RENEGADE\\RENEGADE.DAT";
constexpr const char* NoSchemeDat = "No C:\\RENEGADE\\DATA\\SCHEME.DAT exists!";
constexpr const char* SchemeDatCorrupt = "C:\\RENEGADE\\DATA\\SCHEME.DAT is corrupt!";
// Stands for the line that says what the drive mapping is and how to give another.
constexpr const char* DriveAdviceLine = "<drive advice>";

// One arrangement of faulty files and what it must lead to. A null arrange leaves the installation
// as it is, and an empty string in lines stands for a blank row. The path is both the one stored
// in the record and the one expected to be unchanged in Setup.
struct FailureCase {
    const char* what;
    void (*arrange)(const Installation&);
    int scheme;                     // in the record
    std::vector<const char*> lines; // from row 4, before the key prompt
    bool toSetup;                   // otherwise the end, status 1
    int schemeAfter = 0;            // for Setup: the scheme it opens with
    const char* path = "C:\\RENEGADE\\";
};
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.what;
}

void NoRenegadeDat(const Installation& i) {
    fs::remove(i.onC("RENEGADE/RENEGADE.DAT"));
}
void NoSchemeDatFile(const Installation& i) {
    fs::remove(i.onC("RENEGADE/DATA/SCHEME.DAT"));
}
void NoMiscDir(const Installation& i) {
    fs::remove_all(i.onC("RENEGADE/MISC"));
}
// The content is filler, since these cases turn on the size. A scheme takes 231 bytes: 462 passes
// as two schemes, while 230, 463 and 0 count as corrupt.
void SchemeDatOf(const Installation& i, std::size_t size) {
    i.tree.file("c/RENEGADE/DATA/SCHEME.DAT", std::string(size, '\x01'));
}

// Several cases hold more than one fault to pin down the order of the checks: the path, then the
// directories, then SCHEME.DAT, then the scheme number. Scheme 9 stays 9 when an earlier check
// fails, but becomes 1 once the scheme itself is found missing. In that message the sign has its
// own place before the number, so 3 gives "# 3" and -1 gives "#-1".
std::vector<FailureCase> FailureCases() {
    return {
        {"RENEGADE DAT missing", NoRenegadeDat, 2, {PathNoGood, DriveAdviceLine, ""}, true, 2},
        {"record names a directory without RENEGADE DAT",
         nullptr,
         2,
         {"C:\\RENEGADE\\DATA\\RENEGADE.DAT - Path no good, Please correct configuration!",
          DriveAdviceLine, ""},
         true,
         2,
         "C:\\RENEGADE\\DATA\\"},
        {"path first of three faults",
         [](const Installation& i) {
             NoRenegadeDat(i);
             NoSchemeDatFile(i);
         },
         9,
         {PathNoGood, DriveAdviceLine, ""},
         true,
         9},
        {"data directory missing",
         [](const Installation& i) {
             i.tree.file("c/RENEGADE/RENEGADE.DAT",
                         test::RenegadeDat("C:\\RENEGADE\\GONE\\", "C:\\RENEGADE\\MISC\\"));
         },
         2,
         {ErrorIn},
         false},
        {"misc directory missing", NoMiscDir, 2, {ErrorIn}, false},
        {"RENEGADE DAT of 81 bytes",
         [](const Installation& i) {
             // Both directories exist here, so the shortened file is what has to cause the error.
             i.tree.file("c/RENEGADE/RENEGADE.DAT",
                         test::RenegadeDat("C:\\RENEGADE\\DATA\\", "C:\\RENEGADE\\MISC\\", 81));
         },
         2,
         {ErrorIn},
         false},
        {"directories before a corrupt SCHEME DAT",
         [](const Installation& i) {
             NoMiscDir(i);
             SchemeDatOf(i, 230);
         },
         9,
         {ErrorIn},
         false},
        {"SCHEME DAT missing", NoSchemeDatFile, 2, {NoSchemeDat, ""}, true, 2},
        {"missing SCHEME DAT before a lost scheme", NoSchemeDatFile, 9, {NoSchemeDat, ""}, true, 9},
        {"SCHEME DAT of 230 bytes",
         [](const Installation& i) { SchemeDatOf(i, 230); },
         1,
         {SchemeDatCorrupt, ""},
         false},
        {"SCHEME DAT of 463 bytes before a lost scheme",
         [](const Installation& i) { SchemeDatOf(i, 463); },
         9,
         {SchemeDatCorrupt, ""},
         false},
        {"empty SCHEME DAT",
         [](const Installation& i) { SchemeDatOf(i, 0); },
         1,
         {SchemeDatCorrupt, ""},
         false},
        {"scheme 3 of two",
         [](const Installation& i) { SchemeDatOf(i, 462); },
         3,
         {"Color scheme # 3  no longer exists!", ""},
         true,
         1},
        {"scheme 12 of three", nullptr, 12, {"Color scheme # 12  no longer exists!", ""}, true, 1},
        {"scheme 0", nullptr, 0, {"Color scheme # 0  no longer exists!", ""}, true, 1},
        {"negative scheme", nullptr, -1, {"Color scheme #-1  no longer exists!", ""}, true, 1},
    };
}

class RenegadeFileFaults : public StartUpTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RenegadeFileFaults, FirstFaultIsReportedInBrightWhite) {
    const FailureCase& c = GetParam();
    if (c.arrange != nullptr) {
        c.arrange(install);
    }
    ConfigRecord record = StoredRecord(2, c.scheme);
    record.SetRenegadePath(c.path);
    // Written after arrange has run; the record carries the scheme and path of the case into the
    // file that StartUp reads.
    install.writeProgramFile(record);

    EXPECT_EQ(startUp(), SessionEnded::ScriptRanOut) << "waits for a key";
    EXPECT_TRUE(RowsBlank(t.screen(), 3, 3));
    int row = 4;
    for (const char* line : c.lines) {
        // The string_view makes this compare the text; two plain pointers would be compared by
        // address.
        if (line == std::string_view(DriveAdviceLine)) {
            // C: is the start directory here; the line wraps as long as the path is.
            const std::string advice = DriveAdvice(program.dos, c.path, "");
            // Rounds up to whole rows: with 80 columns, 80 characters take one row and 81 take
            // two.
            const int rows = static_cast<int>(advice.size() + ScreenCols - 1) / ScreenCols;
            std::string shown;
            for (int r = row; r < row + rows; ++r) {
                shown += t.text(r, 1, ScreenCols);
            }
            EXPECT_EQ(shown.substr(0, advice.size()), advice);
            // The expected text comes from DriveAdvice itself, so this checks separately that it
            // really speaks of drive C:.
            EXPECT_NE(advice.find("C: is "), std::string::npos) << advice;
            row += rows;
            continue;
        }
        EXPECT_EQ(t.row(row), line) << "row " << row;
        EXPECT_TRUE(ShowsAt(t.screen(), row, 1, line, 15, 0));
        ++row;
    }
    const int promptRow = row;
    EXPECT_TRUE(promptOn(promptRow));
    EXPECT_TRUE(RowsBlank(t.screen(), promptRow + 1, ScreenRows));

    // Draws the title on a console of its own, to have something to compare the first two rows
    // with.
    TestConsole banner;
    TitleBanner(banner.console());
    for (int bannerRow = 1; bannerRow <= 2; ++bannerRow) {
        EXPECT_EQ(t.row(bannerRow), banner.row(bannerRow)) << "the title is drawn afresh";
    }

    if (c.toSetup) {
        EXPECT_EQ(startUp({Ch(' ')}), TestConsole::Returned);
        EXPECT_EQ(result, StartUpResult::Setup);
        // The file still holds the scheme of the case, so a changed number here was set by StartUp
        // while reporting the fault.
        EXPECT_EQ(program.Config.SchemeNumber, c.schemeAfter);
        EXPECT_EQ(program.Config.RenegadePathText(), c.path);
    } else {
        EXPECT_EQ(startUp({Ch(' ')}), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(StartUp, RenegadeFileFaults, ::testing::ValuesIn(FailureCases()),
                         CaseName<FailureCase>);

// --- Everything in place -------------------------------------------------------------------

struct ReadyCase {
    const char* what;
    int version;
    const char* listDir;
};
void PrintTo(const ReadyCase& c, std::ostream* os) {
    *os << c.what;
}

class Ready : public StartUpTest, public ::testing::WithParamInterface<ReadyCase> {};

// No keys are queued, so a prompt anywhere would end the run with ScriptRanOut instead of
// Returned.
TEST_P(Ready, ListFilesAndColoursAreSetWithoutAKey) {
    const ReadyCase& c = GetParam();
    install.writeProgramFile(StoredRecord(c.version, 2));
    // A value that no case expects, so the check below fails unless StartUp sets the directory
    // itself.
    program.List.ListDir = "stale";

    EXPECT_EQ(startUp(), TestConsole::Returned);
    EXPECT_EQ(result, StartUpResult::MainMenu);
    EXPECT_EQ(program.ProgramPath, install.programFile().string());
    EXPECT_EQ(program.ImageSize, static_cast<std::int64_t>(Installation::ImageSize));
    EXPECT_EQ(program.Config, StoredRecord(c.version, 2));
    // The outer parentheses are needed because the macro would otherwise split its arguments at
    // the comma inside the braces.
    EXPECT_EQ(program.Dirs, (RenegadeDirs{"C:\\RENEGADE\\DATA\\", "C:\\RENEGADE\\MISC\\"}));
    EXPECT_EQ(program.List.ListDir, c.listDir);
    EXPECT_EQ(program.List.Files.Tmp, std::string(c.listDir) + "ACTIONS.TMP");
    EXPECT_EQ(program.List.Files.Bak, std::string(c.listDir) + "ACTIONS.BAK");
    EXPECT_EQ(program.List.Files.Lst, std::string(c.listDir) + "ACTIONS.LST");
    // Scheme 2 of the installation.
    EXPECT_EQ(program.Colors, SchemeColors({9, 1, 11, 3, 9, 1, 11, 3, 9, 1}));

    TestConsole banner;
    TitleBanner(banner.console());
    // Compares the whole screen, so any message or prompt besides the title would fail.
    EXPECT_EQ(t.screen(), banner.screen());
}

// Version 1 keeps the list files in the data directory, while versions 2 and 0 use the misc
// directory.
INSTANTIATE_TEST_SUITE_P(StartUp, Ready,
                         ::testing::Values(ReadyCase{"version 1", 1, "C:\\RENEGADE\\DATA\\"},
                                           ReadyCase{"version 2", 2, "C:\\RENEGADE\\MISC\\"},
                                           ReadyCase{"version 0", 0, "C:\\RENEGADE\\MISC\\"}),
                         CaseName<ReadyCase>);

// Scheme numbers count from 1, so number 3 of three is the highest that is accepted; the case
// "scheme 3 of two" covers the first one past the end. The colour 255 checks that the largest byte
// value is read unchanged.
TEST_F(StartUpTest, LastSchemeOfTheFileIsRead) {
    install.tree.file("c/RENEGADE/DATA/SCHEME.DAT",
                      SchemeDat({{"One"}, {"Two"}, {"Last", {1, 2, 3, 4, 5, 6, 7, 8, 9, 255}}}));
    install.writeProgramFile(StoredRecord(2, 3));
    EXPECT_EQ(startUp(), TestConsole::Returned);
    EXPECT_EQ(result, StartUpResult::MainMenu);
    EXPECT_EQ(program.Colors, SchemeColors({1, 2, 3, 4, 5, 6, 7, 8, 9, 255}));
}

} // namespace
} // namespace tovik
