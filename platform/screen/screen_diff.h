#pragma once

#include "platform/screen/row_shift.h"
#include "platform/screen/screen_model.h"

#include <array>
#include <bitset>
#include <optional>
#include <vector>

namespace tovik {

// Cells next to each other in one row, all to be sent; columns count from 1.
struct CellRun {
    int first = 0;
    int last = 0;
    friend constexpr bool operator==(CellRun, CellRun) = default;
};

// What one row needs to show what is wanted: first the shift, if any, which the display
// makes itself; then the runs of cells that still differ (the shift's new cell among them).
struct RowChange {
    int row = 0;
    std::optional<RowShift> shift;
    std::vector<CellRun> runs;
    // The first column of the blanks of one attribute that end the row, which clearing to
    // the row's end would also give; ScreenCols + 1 when the row ends otherwise.
    int blankFrom = ScreenCols + 1;
    friend bool operator==(const RowChange&, const RowChange&) = default;
};

// What a display shows, as far as it is known, and what changes bring it to another screen.
// Shared by every backend; each one turns the changes into its own codes or calls.
class ShownScreen {
public:
    // Nothing is known of the display.
    void forget();
    bool known(int row, int col) const {
        return known_[static_cast<std::size_t>(row - 1)].test(static_cast<std::size_t>(col - 1));
    }
    Cell at(int row, int col) const { return cells_[index(row, col)]; }

    // The rows that differ from `wanted`, top to bottom. A row shift is offered only where
    // the display can make one and everything in the row is known.
    std::vector<RowChange> changes(const ScreenModel& wanted, bool canShift) const;

    // The display made `shift` in `row`: the cell it inserted is not known.
    void shifted(int row, RowShift shift);
    // The display shows `cell` there now.
    void wrote(int row, int col, Cell cell);

private:
    static constexpr std::size_t index(int row, int col) {
        return static_cast<std::size_t>((row - 1) * ScreenCols + (col - 1));
    }
    // Whether the display shows `wanted`'s row, every cell of it known: compared as bytes.
    bool showsRow(const ScreenModel& wanted, int row) const;

    std::array<Cell, ScreenRows * ScreenCols> cells_{};
    std::array<std::bitset<ScreenCols>, ScreenRows> known_{}; // by row
};

} // namespace tovik
