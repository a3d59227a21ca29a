/*
 * The whole-row and whole-screen operations on the video bytes.
 */
#include "platform/screen/screen_model.h"

#include <algorithm>

namespace tovik {

void ScreenModel::fill(Cell cell) {
    for (int offset = 0; offset < VideoBytes; offset += 2) {
        store(offset, cell.ch);
        store(offset + 1, cell.attr);
    }
}

void ScreenModel::scrollUp(std::uint8_t attr) {
    // The ranges overlap, but the target starts before the source, so copying forwards is right.
    // The last row keeps its old cells until the loop blanks it.
    std::copy(bytes_.begin() + RowBytes, bytes_.end(), bytes_.begin());
    for (int col = 1; col <= ScreenCols; ++col) {
        setCell(ScreenRows, col, Cell{' ', attr});
    }
}

std::string ScreenModel::rowText(int row) const {
    std::string text;
    text.reserve(ScreenCols);
    for (int col = 1; col <= ScreenCols; ++col) {
        text.push_back(static_cast<char>(cell(row, col).ch));
    }
    return text;
}

} // namespace tovik
