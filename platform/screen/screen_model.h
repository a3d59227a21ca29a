#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace tovik {

inline constexpr int ScreenRows = 25;
inline constexpr int ScreenCols = 80;
inline constexpr int RowBytes = ScreenCols * 2;
inline constexpr int VideoBytes = ScreenRows * RowBytes;

// One character-and-attribute pair of text video memory.
struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
    friend constexpr bool operator==(Cell, Cell) = default;
};

// Attribute byte: bits 0-3 foreground, 4-6 background, 7 blink.
constexpr std::uint8_t makeAttribute(int fg, int bg, bool blink) {
    return static_cast<std::uint8_t>((fg & 0x0F) | ((bg & 0x07) << 4) | (blink ? 0x80 : 0));
}
constexpr int attrForeground(std::uint8_t attr) {
    return attr & 0x0F;
}
constexpr int attrBackground(std::uint8_t attr) {
    return (attr >> 4) & 0x07;
}
constexpr bool attrBlink(std::uint8_t attr) {
    return (attr & 0x80) != 0;
}

// The 80x25 text screen as video memory: a byte array of cells, addressed by byte offset
// (row - 1) * 160 + (col - 1) * 2. Stores past the last cell are dropped.
class ScreenModel {
public:
    ScreenModel() { fill(Cell{}); }

    void store(int offset, std::uint8_t byte) {
        if (offset >= 0 && offset < VideoBytes) {
            bytes_[static_cast<std::size_t>(offset)] = byte;
        }
    }
    std::uint8_t load(int offset) const {
        return offset >= 0 && offset < VideoBytes ? bytes_[static_cast<std::size_t>(offset)] : 0;
    }

    // Rows and columns count from 1.
    Cell cell(int row, int col) const {
        const int offset = cellOffset(row, col);
        return Cell{load(offset), load(offset + 1)};
    }
    void setCell(int row, int col, Cell cell) {
        const int offset = cellOffset(row, col);
        store(offset, cell.ch);
        store(offset + 1, cell.attr);
    }

    void fill(Cell cell);
    // Moves every row up by one; the last row becomes blanks in `attr`.
    void scrollUp(std::uint8_t attr);

    // The characters of one row, as stored (code page 437 bytes).
    std::string rowText(int row) const;
    // One row's cells as stored: character and attribute bytes in turn.
    std::span<const std::uint8_t, RowBytes> rowBytes(int row) const {
        return std::span<const std::uint8_t, RowBytes>(
            bytes_.data() + static_cast<std::size_t>(cellOffset(row, 1)), RowBytes);
    }

    static constexpr int cellOffset(int row, int col) {
        return (row - 1) * RowBytes + (col - 1) * 2;
    }

    friend bool operator==(const ScreenModel&, const ScreenModel&) = default;

private:
    std::array<std::uint8_t, VideoBytes> bytes_{};
};

} // namespace tovik
