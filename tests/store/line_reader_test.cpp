/*
 * Writes given bytes to a temporary file, reads them back through LineReader and compares the
 * lines. The rules under test: a CR ends a line and takes a following LF with it, a CR behind a
 * bare LF is text, NULs are skipped, and Ctrl-Z ends the reading. The cases run through both
 * readLine and readLineView, with atEnd asked before each read. A second set puts the same rules
 * across the seam between two blocks, where the reader has to carry its state over. The last test
 * asks what the reader knows about a Ctrl-Z once it has reached the end.
 */
#include "store/line_reader.h"
#include "support/temp_tree.h"
#include "support/test_console.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace tovik {
namespace {

using test::CaseName;
using test::TempTree;

// Must equal the size of the reader's blocks. With another size the boundary cases would still
// pass, but no seam would lie where they put it.
constexpr std::size_t Chunk = 64 * 1024;

struct LineCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
};
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.what;
}

std::vector<LineCase> LineCases() {
    using namespace std::string_literals;
    const std::string longLine(Chunk + 4000, 'x');
    // The CR falls on offset 65,535 and its LF on 65,536, the first byte of the next block.
    const std::string beforeSplit(Chunk - 1, 'y'); // its CR is the chunk's last byte
    // Literals are split behind \x1A where a hex digit follows: a hex escape takes in as many
    // digits as it can, so "\x1AB" would not be Ctrl-Z and a B.
    return {
        {"CR LF", "HUG\r\nKISS\r\n", {"HUG", "KISS"}},
        {"empty lines", "\r\nA\r\n\r\n", {"", "A", ""}},
        {"CR only", "HUG\rKISS\r", {"HUG", "KISS"}},
        {"LF only is one long line", "HUG\nKISS\n", {"HUG\nKISS\n"}},
        {"CR right after a bare LF is text", "A\n\rB\rC\r\n", {"A\n\rB", "C"}},
        {"NUL inside a line and between CR and LF", "A\0B\r\0\nC\r\n"s, {"AB", "C"}},
        {"NULs after the last line end", "A\r\n\0\0"s, {"A"}},
        {"Ctrl-Z in the middle",
         "A\r\nB\x1A"
         "C\r\nD\r\n",
         {"A", "B"}},
        {"Ctrl-Z at the start",
         "\x1A"
         "A\r\nB\r\n",
         {}},
        {"no final line end", "A\r\nB", {"A", "B"}},
        {"empty file", "", {}},
        {"line longer than a read chunk", longLine + "\r\nB\r\n", {longLine, "B"}},
        {"CR LF split across chunks", beforeSplit + "\r\nB\r\n", {beforeSplit, "B"}},
    };
}

// Every line of the file through readLine, or through readLineView; at most `most` lines.
std::vector<std::string> ReadAll(const std::filesystem::path& path, bool views, std::size_t most) {
    IoError error;
    auto file = HostFile::open(path.string(), HostFile::Mode::Read, error);
    EXPECT_TRUE(file) << error.message();
    std::vector<std::string> lines;
    // EXPECT_TRUE doesn't leave the function, and ASSERT_TRUE can't be used in one that returns a
    // value, so the missing file is handled here before it is dereferenced.
    if (!file) {
        return lines;
    }
    LineReader reader(std::move(*file));
    for (;;) {
        bool end = false;
        EXPECT_TRUE(reader.atEnd(error, end)) << error.message();
        // Stops a reader that never reports the end. With most = 2 a third line is still taken,
        // and the loop then returns three, one more than expected.
        if (end || lines.size() > most) {
            return lines; // too many lines fail the comparison
        }
        std::string line;
        std::string_view view;
        EXPECT_TRUE(views ? reader.readLineView(view, error) : reader.readLine(line, error))
            << error.message();
        // The view owns no characters, so its text is copied before the reader is used again.
        lines.push_back(views ? std::string(view) : line);
    }
}

class LineReaderTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineReaderTest, GivesTheLines) {
    const LineCase& c = GetParam();
    TempTree tree;
    const auto path = tree.file("ACTIONS.LST", c.bytes);
    // ReadAll opens the file itself, so the second pass starts from the first byte again.
    EXPECT_EQ(ReadAll(path, false, c.lines.size()), c.lines);
    EXPECT_EQ(ReadAll(path, true, c.lines.size()), c.lines) << "as views";
}

INSTANTIATE_TEST_SUITE_P(LineReader, LineReaderTest, ::testing::ValuesIn(LineCases()),
                         CaseName<LineCase>);

// The reading rules where one block of the file ends and the next begins: `before` fills
// the first block to its last byte (behind a run of 'y' that starts the first line),
// `after` starts the second.
struct BoundaryCase {
    const char* what;
    std::string before;
    std::string after;
    std::vector<std::string> lines; // the first one without the leading run
};
void PrintTo(const BoundaryCase& c, std::ostream* os) {
    *os << c.what;
}

// The cases come in pairs that differ in what the next block brings. After "A\r" an LF belongs to
// the line end and disappears, also with NULs in between, while a B starts a new line. After "A\n"
// the CR is text, so "A\n\rB" stays one line. The reader therefore has to remember the last byte
// that wasn't a NUL when it loads a block.
std::vector<BoundaryCase> BoundaryCases() {
    using namespace std::string_literals;
    const std::string third(Chunk + 10, 'z'); // runs into a third block
    return {
        {"CR ends a block, LF starts the next", "A\r", "\nB\r\n", {"A", "B"}},
        {"CR ends a block, the next starts with text", "A\r", "B\r\n", {"A", "B"}},
        {"CR ends a block, NULs then LF start the next", "A\r", "\0\0\nB\r\n"s, {"A", "B"}},
        {"CR then NUL end a block, LF starts the next", "A\r\0"s, "\nB\r\n", {"A", "B"}},
        {"bare LF ends a block, CR starts the next", "A\n", "\rB\r\n", {"A\n\rB"}},
        {"bare LF and NUL end a block, CR starts the next", "A\n\0"s, "\rB\r\n", {"A\n\rB"}},
        {"NUL ends a block inside a line", "A\0"s, "B\r\n", {"AB"}},
        {"NUL starts a block inside a line", "A", "\0B\r\n"s, {"AB"}},
        {"Ctrl-Z ends a block", "A\r\n\x1A", "B\r\n", {"A"}},
        {"Ctrl-Z starts a block",
         "A\r\n",
         "\x1A"
         "B\r\n",
         {"A"}},
        {"Ctrl-Z starts a block after a CR", "A\r", "\x1A\nB\r\n", {"A"}},
        {"the file ends with its first block after a CR", "A\r", "", {"A"}},
        {"the file ends with its first block after a bare LF", "A\n", "", {"A\n"}},
        {"the file ends with its first block inside a line", "A", "", {"A"}},
        {"a line through three blocks", "A", third + "\r\nB", {"A" + third, "B"}},
        {"an empty line starts the next block", "A\r\n", "\r\nB\r\n", {"A", "", "B"}},
    };
}

class LineReaderBoundaryTest : public ::testing::TestWithParam<BoundaryCase> {};

TEST_P(LineReaderBoundaryTest, GivesTheLines) {
    const BoundaryCase& c = GetParam();
    // Pads the first block to its last byte. For "A\r" that is 65,534 y's, with A at offset 65,534
    // and the CR at 65,535, so `after` begins exactly at 65,536.
    const std::string run(Chunk - c.before.size(), 'y');
    TempTree tree;
    const auto path = tree.file("ACTIONS.LST", run + c.before + c.after);
    std::vector<std::string> expected = c.lines;
    // The padding has no line end of its own and so becomes part of the first line. Each case must
    // therefore expect at least one line, or front() would have nothing to return.
    expected.front() = run + expected.front();
    EXPECT_EQ(ReadAll(path, false, expected.size()), expected);
    EXPECT_EQ(ReadAll(path, true, expected.size()), expected) << "as views";
}

INSTANTIATE_TEST_SUITE_P(LineReader, LineReaderBoundaryTest, ::testing::ValuesIn(BoundaryCases()),
                         CaseName<BoundaryCase>);

// Where a Ctrl-Z stands and what lies behind it, also where a block ends beside it.
TEST(LineReader, SaysWhereACtrlZStoodAndWhatLiesBehindIt) {
    struct CtrlZCase {
        const char* what;
        std::string before; // the end of the first block
        std::string after;  // the file's rest
        // True only if a line had just ended: after "A\r" it did, after "A\n\r" it didn't, because
        // that CR is text.
        bool startsALine;
        // Whether there is more behind the Ctrl-Z than line ends and further Ctrl-Zs: a B counts,
        // "\r\n\x1A" doesn't.
        bool text;
        // Counts the bytes after the Ctrl-Z without the Ctrl-Z itself, line ends included: "B\r\n"
        // gives 3.
        std::uint64_t behind;
    };
    const CtrlZCase cases[] = {
        {"after CR LF, in the block", "A\r\n\x1A", "B\r\n", true, true, 3},
        {"after CR LF, starting the next block", "A\r\n",
         "\x1A"
         "B",
         true, true, 1},
        {"after a lone CR, which ends a line", "A\r", "\x1A\nB", true, true, 2},
        {"inside a line", "A", "\x1A\r\n\x1A", false, false, 3},
        {"after a bare LF and a CR, which are text", "A\n\r",
         "\x1A"
         "B",
         false, true, 1},
        {"none", "A\r\n", "B\r\n", false, false, 0},
    };
    for (const CtrlZCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        const std::string run(Chunk - c.before.size(), 'y');
        const auto path = tree.file("ACTIONS.LST", run + c.before + c.after);
        IoError error;
        auto file = HostFile::open(path.string(), HostFile::Mode::Read, error);
        ASSERT_TRUE(file) << error.message();
        LineReader reader(std::move(*file));
        // Reads up to the end first, since the questions below are about the Ctrl-Z at which the
        // reading stopped. The lines themselves don't matter here.
        for (bool end = false; reader.atEnd(error, end) && !end;) {
            std::string_view line;
            ASSERT_TRUE(reader.readLineView(line, error)) << error.message();
        }
        bool text = false;
        std::uint64_t behind = 0;
        ASSERT_TRUE(reader.restBehindCtrlZ(text, behind, error)) << error.message();
        EXPECT_EQ(reader.ctrlZStartsALine(), c.startsALine);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(behind, c.behind);
    }
}

} // namespace
} // namespace tovik
