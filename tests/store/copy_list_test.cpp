/*
 * Rewrites an action list into ACTIONS.TMP with CopyListPicking and checks the bytes that come
 * out. The parameterised test does this twice per case, first from the snapshot
 * FindActionForChange took and then from an empty ListSnapshot, and wants equal results. In both
 * runs a callback gets a record's name line and returns its fate, while list.Entry supplies the
 * replacement. The last two tests use lists of their own: one is changed after the lookup, the
 * other breaks off inside a record.
 */
#include "list_fixture.h"
#include "store/copy_list.h"
#include "store/find_action.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace tovik {
namespace {

using test::CaseName;
using test::ListTest;
using test::Record;
using test::StoreEnd;
using namespace std::string_literals;

struct CopyCase {
    const char* what;
    std::string file; // holds a complete HUG record
    RecordFate hugFate;
};
// GoogleTest picks this up by argument-dependent lookup when it prints a parameter; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const CopyCase& c, std::ostream* os) {
    *os << c.what;
}

// A literal with a NUL in it needs the s suffix: as a plain char pointer "KI\0SS" would end at
// "KI" and the case would lose its point.
const CopyCase CopyCases[] = {
    {"clean list, kept", Record("KISS") + Record("HUG") + Record("WAVE"), RecordFate::Keep},
    {"clean list, HUG left out", Record("KISS") + Record("HUG") + Record("WAVE"), RecordFate::Drop},
    {"clean list, HUG replaced", Record("KISS") + Record("HUG") + Record("WAVE"),
     RecordFate::Replace},
    {"last record left out", Record("KISS") + Record("HUG"), RecordFate::Drop},
    {"NULs, a bare CR ending and a line feed inside a line",
     "KI\0SS\r\none\rtwo\r\nthr\nee\r\nfour\r\n"s + Record("HUG") + "WAVE\r\n1\r\n2\r\n3\r\n4\r",
     RecordFate::Drop},
    {"CR behind a line feed is text, a trailing line feed dropped",
     Record("HUG", {"a\n\rb", "c", "d", "e"}) + "WAVE\r\n1\r\n2\r\n3\r\n4\n", RecordFate::Replace},
    {"nothing behind Ctrl-Z", Record("HUG") + Record("KISS") + "\x1AWAVE\r\n", RecordFate::Keep},
    {"block-sized list",
     [] {
         std::string file;
         // Each record has a line of 200 x's, so 400 of them pass 80,000 bytes, and HUG lies
         // behind the first 64 KiB of the file.
         for (int n = 0; n < 400; ++n) {
             file += Record("A" + std::to_string(n), {std::string(200, 'x'), "b", "c", "d"});
         }
         return file + Record("HUG");
     }(),
     RecordFate::Drop},
};

// Rewrites through the snapshot and through a second read of the file give the same bytes.
class CopyListPickingTest : public ListTest, public ::testing::WithParamInterface<CopyCase> {
protected:
    std::optional<std::string> rewrite(const ListSnapshot& snapshot) {
        bool picked = false;
        // Set anew on each run, because the lookup before the first one leaves HUG's old lines in
        // list.Entry. The name HUGS differs from HUG, so a replacement shows in the name line too.
        list.Entry.Name = "HUGS";
        list.Entry.lines = {"new one", "new two", "new three", "new four"};
        const std::optional<std::string> end = StoreEnd([&] {
            CopyListPicking(
                screen, dos, list, snapshot,
                [&](std::string_view nameLine) {
                    // Only the first HUG gets the case's fate; a later record of the same name
                    // would be kept.
                    if (!picked && nameLine == "HUG") {
                        picked = true;
                        return GetParam().hugFate;
                    }
                    return RecordFate::Keep;
                },
                list.Entry);
        });
        EXPECT_EQ(end, std::nullopt);
        EXPECT_EQ(screen.said, std::vector<std::string>{});
        return contents("ACTIONS.TMP");
    }
};

TEST_P(CopyListPickingTest, SnapshotWritesWhatASecondReadWrites) {
    put("ACTIONS.LST", GetParam().file);
    std::optional<ListSnapshot> snapshot;
    // StoreEnd gives nullopt when the lookup runs through, otherwise the text it ended with. This
    // has to be an ASSERT, since the snapshot is dereferenced next.
    ASSERT_EQ(StoreEnd([&] { snapshot = FindActionForChange(screen, dos, list, "HUG"); }),
              std::nullopt);
    ASSERT_TRUE(snapshot->stamp && snapshot->complete);
    const auto fromSnapshot = rewrite(*snapshot);
    // Clears the first run's output, so that a second run which writes nothing can't pass with
    // bytes left over from the first.
    put("ACTIONS.TMP", std::nullopt);
    const auto fromFile = rewrite(ListSnapshot{}); // stands for no file: the file is read
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromSnapshot, fromFile);
    // Both rewrites go to ACTIONS.TMP alone; the list itself must still hold its old bytes.
    EXPECT_EQ(contents("ACTIONS.LST"), GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(CopyListPicking, CopyListPickingTest, ::testing::ValuesIn(CopyCases),
                         CaseName<CopyCase>);

class CopyListAfterAChangeTest : public ListTest {};

// Another program's change after the record was shown: the list is read again, so the
// change is kept, never overwritten with what was read before.
TEST_F(CopyListAfterAChangeTest, ChangedFileIsReadAgain) {
    put("ACTIONS.LST", Record("KISS") + Record("HUG"));
    std::optional<ListSnapshot> snapshot;
    ASSERT_EQ(StoreEnd([&] { snapshot = FindActionForChange(screen, dos, list, "HUG"); }),
              std::nullopt);
    // The new list is longer by a whole record, so it differs from the one read before in size and
    // not just in time.
    put("ACTIONS.LST", Record("KISS") + Record("HUG") + Record("WAVE"));
    const std::optional<std::string> end = StoreEnd([&] {
        CopyListPicking(
            screen, dos, list, *snapshot,
            [](std::string_view nameLine) {
                return nameLine == "HUG" ? RecordFate::Drop : RecordFate::Keep;
            },
            list.Entry);
    });
    EXPECT_EQ(end, std::nullopt);
    EXPECT_EQ(screen.said, std::vector<std::string>{});
    // WAVE is the proof of the second read: written from the old snapshot, the result would be
    // KISS alone.
    EXPECT_EQ(contents("ACTIONS.TMP"), Record("KISS") + Record("WAVE"));
}

// A record cut short behind the one shown ends the rewrite as a second read of it would.
TEST_F(CopyListAfterAChangeTest, RecordCutShortBehindTheShownOneEndsTheRewrite) {
    // KISS has its name line and one of four text lines. HUG stands in front of it, so the lookup
    // still succeeds and only the snapshot's complete flag tells of the damage.
    put("ACTIONS.LST", Record("HUG") + "KISS\r\none\r\n");
    std::optional<ListSnapshot> snapshot;
    ASSERT_EQ(StoreEnd([&] { snapshot = FindActionForChange(screen, dos, list, "HUG"); }),
              std::nullopt);
    EXPECT_FALSE(snapshot->complete);
    const std::optional<std::string> end = StoreEnd([&] {
        CopyListPicking(
            screen, dos, list, *snapshot, [](std::string_view) { return RecordFate::Keep; },
            list.Entry);
    });
    EXPECT_EQ(end, "ERROR IN C:\\RENEGADE\\MISC\\ACTIONS.LST");
    EXPECT_EQ(screen.said,
              std::vector<std::string>{"ended: ERROR IN C:\\RENEGADE\\MISC\\ACTIONS.LST"});
    EXPECT_EQ(contents("ACTIONS.LST"), Record("HUG") + "KISS\r\none\r\n");
}

} // namespace
} // namespace tovik
