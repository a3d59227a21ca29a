/*
 * Remembers what the display shows, with a known bit for each cell, and works out what must be
 * sent to reach a wanted screen. changes() only plans and alters nothing here. The caller reports
 * what it really sent through shifted() and wrote(), or the next comparison starts from an
 * outdated picture.
 */
#include "platform/screen/screen_diff.h"

#include <cstddef>
#include <cstring>
#include <span>

namespace tovik {
namespace {

// Space and NUL both count as blank, but the attribute must match the last cell's. With an 'X' in
// column 10 and like blanks after it, the result is 11.
int blankTail(const std::array<Cell, ScreenCols>& row) {
    const Cell last = row.back();
    if (last.ch != ' ' && last.ch != 0) {
        return ScreenCols + 1;
    }
    int from = ScreenCols;
    while (from > 1) {
        const Cell cell = row[static_cast<std::size_t>(from - 2)];
        if ((cell.ch != ' ' && cell.ch != 0) || cell.attr != last.attr) {
            break;
        }
        --from;
    }
    return from;
}

} // namespace

// The cells keep their old values; with the bits cleared, changes() lists every cell again
// whatever they hold.
void ShownScreen::forget() {
    for (auto& row : known_) {
        row.reset();
    }
}

// A cell is its character and its attribute, as in a row of the screen model.
static_assert(sizeof(Cell) == 2 && offsetof(Cell, ch) == 0 && offsetof(Cell, attr) == 1);

bool ShownScreen::showsRow(const ScreenModel& wanted, int row) const {
    return known_[static_cast<std::size_t>(row - 1)].all() &&
           std::memcmp(&cells_[index(row, 1)], wanted.rowBytes(row).data(), RowBytes) == 0;
}

std::vector<RowChange> ShownScreen::changes(const ScreenModel& wanted, bool canShift) const {
    std::vector<RowChange> out;
    std::array<Cell, ScreenCols> want{};
    std::array<Cell, ScreenCols> shown{};
    std::array<bool, ScreenCols> sure{};
    for (int row = 1; row <= ScreenRows; ++row) {
        if (showsRow(wanted, row)) {
            continue;
        }
        const bool allKnown = known_[static_cast<std::size_t>(row - 1)].all();
        for (int col = 1; col <= ScreenCols; ++col) {
            const auto c = static_cast<std::size_t>(col - 1);
            want[c] = wanted.cell(row, col);
            shown[c] = at(row, col);
            sure[c] = known(row, col);
        }
        RowChange change;
        change.row = row;
        // An unknown cell holds a leftover value, and a shift worked out from it could move
        // something else on the display.
        if (canShift && allKnown) {
            change.shift = FindRowShift(shown, want);
        }
        if (change.shift) {
            // The shift is played through on the copies, so the runs below list only what still
            // differs after it. The inserted cell becomes unsure and therefore always falls into a
            // run, even when a blank is wanted there.
            ApplyRowShift(std::span<Cell>(shown), *change.shift, Cell{});
            ApplyRowShift(std::span<bool>(sure), *change.shift, false);
        }
        for (int col = 1; col <= ScreenCols; ++col) {
            const auto c = static_cast<std::size_t>(col - 1);
            if (sure[c] && shown[c] == want[c]) {
                continue;
            }
            // Differing columns 3, 4 and 7 give the runs 3 to 4 and 7 to 7.
            if (!change.runs.empty() && change.runs.back().last == col - 1) {
                change.runs.back().last = col;
            } else {
                change.runs.push_back(CellRun{col, col});
            }
        }
        change.blankFrom = blankTail(want);
        out.push_back(std::move(change));
    }
    return out;
}

void ShownScreen::shifted(int row, RowShift shift) {
    const auto cells = std::span<Cell>(cells_).subspan(index(row, 1), ScreenCols);
    ApplyRowShift(cells, shift, Cell{});
    // A bitset offers no span, so the known bits are shifted in a bool array and then written
    // back.
    std::array<bool, ScreenCols> sure{};
    for (int col = 1; col <= ScreenCols; ++col) {
        sure[static_cast<std::size_t>(col - 1)] = known(row, col);
    }
    ApplyRowShift(std::span<bool>(sure), shift, false);
    for (int col = 1; col <= ScreenCols; ++col) {
        known_[static_cast<std::size_t>(row - 1)].set(static_cast<std::size_t>(col - 1),
                                                      sure[static_cast<std::size_t>(col - 1)]);
    }
}

void ShownScreen::wrote(int row, int col, Cell cell) {
    cells_[index(row, col)] = cell;
    known_[static_cast<std::size_t>(row - 1)].set(static_cast<std::size_t>(col - 1));
}

} // namespace tovik
