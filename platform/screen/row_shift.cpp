/*
 * Tests whether a row's changes amount to a move by one column. It narrows the rows to the span
 * from the first to the last differing cell, then counts changes and checks both directions in one
 * pass.
 */
#include "platform/screen/row_shift.h"

#include <cstddef>

namespace tovik {

std::optional<RowShift> FindRowShift(std::span<const Cell> shown, std::span<const Cell> wanted) {
    if (shown.size() != wanted.size()) {
        return std::nullopt;
    }
    std::size_t first = 0;
    while (first < shown.size() && shown[first] == wanted[first]) {
        ++first;
    }
    if (first == shown.size()) {
        return std::nullopt;
    }
    std::size_t last = shown.size() - 1;
    // Needs no lower bound: the cell at `first` differs and stops it.
    while (shown[last] == wanted[last]) {
        --last;
    }
    int changed = 0;
    bool left = true;  // wanted[c] == shown[c + 1] on [first, last)
    bool right = true; // wanted[c + 1] == shown[c] on [first, last)
    for (std::size_t c = first; c <= last; ++c) {
        changed += shown[c] == wanted[c] ? 0 : 1;
        if (c < last) {
            left = left && wanted[c] == shown[c + 1];
            right = right && wanted[c + 1] == shown[c];
        }
    }
    if (changed < MinShiftedCells) {
        return std::nullopt;
    }
    const int from = static_cast<int>(first) + 1;
    const int to = static_cast<int>(last) + 1;
    // Changes in columns 5 to 20 that moved left delete at 5 and insert at 20.
    if (left) {
        return RowShift{.deleteCol = from, .insertCol = to};
    }
    if (right) {
        return RowShift{.deleteCol = to, .insertCol = from};
    }
    return std::nullopt;
}

} // namespace tovik
