/*
 * Runs each line of a table through StorableLine, IsStorableLine and AppendStorableLine, then
 * through a real file. ListWriter stores the line in one record with a second, fixed record behind
 * it, and ListReader must give both back unchanged and then be at the end. The in-memory answer
 * and the file round trip are held to the same expected text, so the two cannot drift apart.
 */
#include "store/action_list.h"
#include "store/list_io.h"
#include "support/installation.h"
#include "support/recording_screen.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace tovik {
namespace {

using test::Installation;
using test::RecordingScreen;
using test::StoreEnd;

// Lines the reader can give back, as editing around their line feeds may leave them.
struct StoredCase {
    const char* what;
    std::string line;
    std::string stored;
};

TEST(StorableLine, EveryWrittenLineReadsBackAsItselfAndNothingMore) {
    // A CR survives only right after a bare LF, and line feeds at the very end are dropped. In
    // "A\n\r\n\n" the last two LFs go, but the CR stays because an LF still precedes it, which
    // leaves "A\n\r".
    const StoredCase cases[] = {
        {"plain text", "^3You hug %R.", "^3You hug %R."},
        {"a bare LF inside", "A\nB", "A\nB"},
        {"a CR right after a bare LF", "A\n\rB", "A\n\rB"},
        {"a character typed between them", "A\nX\rB", "A\nXB"},
        {"the line feed deleted", "A\rB", "AB"},
        {"a CR at the start", "\rA", "A"},
        {"a line feed at the end", "A\n", "A"},
        {"line feeds and a CR at the end", "A\n\r\n\n", "A\n\r"},
        {"only line feeds", "\n\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(StorableLine(c.line), c.stored);
        EXPECT_EQ(IsStorableLine(c.line), c.stored == c.line);
        // The buffer starts with an LF on purpose: for "\rA" the CR would then follow a line feed
        // and look like one to keep, yet the result must be "\nA".
        std::string appended = "\n";
        AppendStorableLine(appended, c.line);
        EXPECT_EQ(appended, "\n" + c.stored) << "judged apart from what it is appended to";

        Installation install;
        install.tree.dir("c/LIST");
        const DosView dos = install.view();
        const RecordingScreen screen(dos);
        ActionLines lines;
        // The case sits in the first and the fourth line, so a stray line break would displace the
        // lines after it or the name of the next record.
        lines.Line(1) = c.line;
        lines.Line(4) = c.line;
        const ActionLines wave{{"w1", "w2", "w3", "w4"}};
        const std::optional<std::string> written = StoreEnd([&] {
            ListWriter writer(screen, dos, "C:\\LIST\\ACTIONS.LST");
            writer.writeRecord("HUG", lines);
            writer.writeRecord("WAVE", wave);
            writer.finish();
        });
        EXPECT_EQ(written, std::nullopt);
        ActionLines back;
        std::string name;
        int first = 0;
        int second = 0;
        bool atEnd = false;
        const std::optional<std::string> read = StoreEnd([&] {
            ListReader reader(screen, dos, "C:\\LIST\\ACTIONS.LST");
            first = reader.readRecord(name, back);
            EXPECT_EQ(name, "HUG");
            EXPECT_EQ(back.Line(1), c.stored);
            EXPECT_EQ(back.Line(4), c.stored);
            // The same name and back are read into again, so the checks on WAVE below also show
            // that nothing of HUG is left in them.
            second = reader.readRecord(name, back);
            atEnd = reader.atEnd();
        });
        EXPECT_EQ(read, std::nullopt);
        EXPECT_EQ(screen.said, std::vector<std::string>{});
        EXPECT_EQ(first, 4);
        EXPECT_EQ(second, 4);
        EXPECT_EQ(name, "WAVE");
        EXPECT_EQ(back.lines, wave.lines);
        EXPECT_TRUE(atEnd);
    }
}

} // namespace
} // namespace tovik
