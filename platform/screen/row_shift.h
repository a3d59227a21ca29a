#pragma once

#include "platform/screen/screen_model.h"

#include <algorithm>
#include <optional>
#include <span>

namespace tovik {

// A row whose changed cells all moved one column sideways, as a scrolled line field's do
// on every key. The terminal can move them itself: delete one character at `deleteCol`,
// then insert a blank at `insertCol`; after that only the cell at `insertCol` is new.
struct RowShift {
    int deleteCol = 0; // columns count from 1
    int insertCol = 0;
    friend constexpr bool operator==(RowShift, RowShift) = default;
};

// Fewer changed cells than this are cheaper to send again than to shift.
inline constexpr int MinShiftedCells = 10;

// The shift that turns `shown` into `wanted` (two rows of the same width), if there is one
// worth making.
std::optional<RowShift> FindRowShift(std::span<const Cell> shown, std::span<const Cell> wanted);

// What the terminal does to a row for `shift`; `blank` stands for the inserted cell, and for
// the one that briefly enters at the right edge.
template <typename T> void ApplyRowShift(std::span<T> row, RowShift shift, const T& blank) {
    const auto at = [&row](int col) { return row.begin() + (col - 1); };
    std::move(at(shift.deleteCol) + 1, row.end(), at(shift.deleteCol));
    row.back() = blank;
    std::move_backward(at(shift.insertCol), row.end() - 1, row.end());
    *at(shift.insertCol) = blank;
}

} // namespace tovik
