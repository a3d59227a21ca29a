/*
 * Checks how ShownScreen works out the least to send so that a display matches a ScreenModel. The
 * tests record a screen as shown, alter the model and look at the row changes: an optional shift,
 * runs of cells to write and the column where the blank tail starts. Cells count as known only
 * once they are recorded with wrote, and forget or a shift can make them unknown again. Rows and
 * columns count from 1.
 */
#include "platform/screen/screen_diff.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovik {
namespace {

constexpr int Row = 7;

// Row 7 as `text` from column 1, the rest of the screen as it is.
void PutRow(ScreenModel& screen, const std::string& text, std::uint8_t attr = 0x07) {
    // The loop runs over the full width and pads with blanks, so a shorter text also wipes what a
    // longer one left behind.
    for (int col = 1; col <= ScreenCols; ++col) {
        const auto at = static_cast<std::size_t>(col - 1);
        const char ch = at < text.size() ? text[at] : ' ';
        screen.setCell(Row, col, Cell{static_cast<std::uint8_t>(ch), attr});
    }
}

// A display that shows `screen` exactly.
ShownScreen Showing(const ScreenModel& screen) {
    // Recording every cell makes the whole display known; a cell left out would have to be sent
    // even if the model had not changed.
    ShownScreen shown;
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int col = 1; col <= ScreenCols; ++col) {
            shown.wrote(row, col, screen.cell(row, col));
        }
    }
    return shown;
}

const std::string Field = "[The quick brown fox jumps over the lazy dog]";

// Runs are first and last columns, both included. The blank tail starts at blankFrom, which is
// ScreenCols + 1 when the row has no blank end.
struct DiffCase {
    const char* what;
    std::string before;
    std::string after;
    bool canShift;
    std::optional<RowShift> shift;
    std::vector<CellRun> runs;
    int blankFrom;
};

// When the note is taken away, column 5 was blank before and stays so: the run is 6 to 9, yet the
// tail starts at 5. Without a shift the scrolled window needs all of 2 to 44, since no two
// neighbours in the text are equal and so every cell there differs.
TEST(ScreenDiff, ChoosesShiftsRunsAndTheBlankTail) {
    const DiffCase cases[] = {
        {"a typed character", "[abc", "[abcd", true, std::nullopt, {{5, 5}}, 6},
        {"two changes apart", "[abc def", "[xbc dex", true, std::nullopt, {{2, 2}, {8, 8}}, 9},
        {"a note taken away", "[abc note", "[abc", true, std::nullopt, {{6, 9}}, 5},
        {"a window scrolled: the new cell only",
         Field,
         "[he quick brown fox jumps over the lazy dog!]",
         true,
         RowShift{2, 44},
         {{44, 44}},
         46},
        {"the same without a way to shift",
         Field,
         "[he quick brown fox jumps over the lazy dog!]",
         false,
         std::nullopt,
         {{2, 44}},
         46},
        {"a row filled to its end",
         "",
         std::string(ScreenCols, 'x'),
         true,
         std::nullopt,
         {{1, ScreenCols}},
         ScreenCols + 1},
    };
    for (const DiffCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenModel screen;
        PutRow(screen, c.before);
        // The display has to be recorded between the two PutRow calls, or there would be no
        // difference to find.
        const ShownScreen shown = Showing(screen);
        PutRow(screen, c.after);
        const auto changes = shown.changes(screen, c.canShift);
        // Rows that did not change are left out of the result altogether.
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].row, Row);
        EXPECT_EQ(changes[0].shift, c.shift);
        EXPECT_EQ(changes[0].runs, c.runs);
        EXPECT_EQ(changes[0].blankFrom, c.blankFrom);
    }
}

TEST(ScreenDiff, TheBlankTailIsOfOneAttribute) {
    ScreenModel screen;
    const ShownScreen shown = Showing(screen);
    PutRow(screen, "[abc");
    // This cell is blank too, but on another background, so the tail can only begin after it, at
    // column 71.
    screen.setCell(Row, 70, Cell{' ', 0x17});
    const auto changes = shown.changes(screen, true);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].blankFrom, 71);
}

TEST(ScreenDiff, AnUnknownDisplayIsSentWholeAndNeverShifted) {
    ScreenModel screen;
    PutRow(screen, Field);
    ShownScreen shown = Showing(screen);
    shown.forget();
    // The model is the same as before forget, so these changes come only from not knowing what is
    // displayed.
    const auto changes = shown.changes(screen, true);
    ASSERT_EQ(changes.size(), static_cast<std::size_t>(ScreenRows));
    for (const RowChange& change : changes) {
        EXPECT_EQ(change.shift, std::nullopt);
        EXPECT_EQ(change.runs, (std::vector<CellRun>{{1, ScreenCols}}));
    }
}

TEST(ScreenDiff, AShiftMovesWhatIsKnownWithTheCells) {
    ScreenModel screen;
    PutRow(screen, Field);
    ShownScreen shown = Showing(screen);
    // A cell the display may show otherwise, moved along by the shift, is still sent.
    ShownScreen doubtful;
    for (int col = 1; col <= ScreenCols; ++col) {
        for (int row = 1; row <= ScreenRows; ++row) {
            // Column 20 of the row is the one cell never recorded, which leaves it unknown in an
            // otherwise exact display.
            if (row != Row || col != 20) {
                doubtful.wrote(row, col, screen.cell(row, col));
            }
        }
    }
    PutRow(screen, "[he quick brown fox jumps over the lazy dog!]");
    EXPECT_TRUE(doubtful.changes(screen, true).front().shift == std::nullopt)
        << "a row with an unknown cell is not shifted";

    // The g moves from column 44 to 43 and stays known, while the cell opened at 44 is unknown
    // until it is written. Once the exclamation mark is recorded there, nothing is left to send.
    shown.shifted(Row, RowShift{2, 44});
    EXPECT_FALSE(shown.known(Row, 44));
    EXPECT_EQ(shown.at(Row, 43), (Cell{'g', 0x07}));
    shown.wrote(Row, 44, Cell{'!', 0x07});
    EXPECT_TRUE(shown.changes(screen, true).empty());
}

} // namespace
} // namespace tovik
