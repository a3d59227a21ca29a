/*
 * Checks the search for a one-column shift that turns a shown row into a wanted one, as a terminal
 * does by deleting one character and inserting another. Each shift that FindRowShift returns is
 * also played back with ApplyRowShift, so the columns are tested by their effect as well as by
 * their numbers. Rows are vectors of cells, while the columns in a RowShift count from 1.
 */
#include "platform/screen/row_shift.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovik {
namespace {

std::vector<Cell> Row(const std::string& text, std::uint8_t attr = 0x07) {
    std::vector<Cell> row;
    for (const char c : text) {
        row.push_back(Cell{static_cast<std::uint8_t>(c), attr});
    }
    return row;
}

// The text is 45 cells long with its brackets in columns 1 and 45, so a window scrolling between
// them moves columns 2 to 44.
const std::string Field = "[The quick brown fox jumps over the lazy dog]";

struct ShiftCase {
    const char* what;
    std::string shown;
    std::string wanted;
    std::optional<RowShift> shift;
};

// In the first case the T in column 2 is deleted, columns 3 to 44 move left and the new cell opens
// at 44, which leaves the closing bracket in column 45 where it was. An empty shift means that the
// row is better rewritten.
TEST(RowShift, FindsOneColumnShiftsWorthMaking) {
    const ShiftCase cases[] = {
        {"window scrolls left as a key is typed at its end", Field,
         "[he quick brown fox jumps over the lazy dog!]", RowShift{2, 44}},
        {"window scrolls right", Field, "[xThe quick brown fox jumps over the lazy do]",
         RowShift{44, 2}},
        {"a character inserted in the middle", Field,
         "[The quick brown fox jumps ovxer the lazy do]", RowShift{44, 30}},
        {"a character deleted in the middle", Field,
         "[The quick brown fox jumps ove the lazy dog ]", RowShift{31, 44}},
        {"the shift reaches the row's end", "abcdefghijklmnopqrst", "bcdefghijklmnopqrst ",
         RowShift{1, 20}},
        {"unchanged", Field, Field, std::nullopt},
        {"one cell changed", Field, "[The quick brown fox jumps over the lazy cog]", std::nullopt},
        {"too short a shift to be worth it", Field, "[The quick brown fox jumps over the lazy og!]",
         std::nullopt},
        {"shifted by two", Field, "[e quick brown fox jumps over the lazy dog!!]", std::nullopt},
        {"a different row", Field, "[Pack my box with five dozen liquor jugs....]", std::nullopt},
    };
    for (const ShiftCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto shown = Row(c.shown);
        const auto wanted = Row(c.wanted);
        const auto shift = FindRowShift(shown, wanted);
        EXPECT_EQ(shift, c.shift);
        if (shift) {
            // The terminal's result differs from what is wanted only in the inserted cell.
            auto result = shown;
            // The filler has attribute 0, which no row here uses, so finding it at insertCol
            // proves that the gap opened there and nowhere else.
            ApplyRowShift(std::span<Cell>(result), *shift, Cell{'?', 0x00});
            EXPECT_EQ(result[static_cast<std::size_t>(shift->insertCol - 1)], (Cell{'?', 0x00}));
            result[static_cast<std::size_t>(shift->insertCol - 1)] =
                wanted[static_cast<std::size_t>(shift->insertCol - 1)];
            EXPECT_EQ(result, wanted);
        }
    }
}

// Index 5 in the shown row and index 4 in the wanted one are the same q, before and after the
// move. A shift has to match attributes as well as characters.
TEST(RowShift, ColoursMoveWithTheirCharacters) {
    auto shown = Row(Field);
    auto wanted = Row("[he quick brown fox jumps over the lazy dog!]");
    shown[5].attr = 0x1E;
    wanted[4].attr = 0x1E;
    EXPECT_EQ(FindRowShift(shown, wanted), (RowShift{2, 44}));
    wanted[4].attr = 0x07; // the character moved but its colour did not
    EXPECT_EQ(FindRowShift(shown, wanted), std::nullopt);
}

} // namespace
} // namespace tovik
