#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tovik {

// What one pass over a line, sixteen or thirty-two bytes at a time, tells the reading of a plain
// line: what holds for the whole line, and where the %s and colours of its first 160 bytes stand.
// Bytes past the line's end count as NULs, which are none of the characters that matter.
struct LineMarks {
    bool stops = false;     // a tab, CR, line feed or form feed
    bool maybeCode = false; // a % with a letter and a code's second character behind it
    bool dropped = false;   // a % with no placeholder letter behind it
    // A |24 to |99 starts within the first 160 bytes, or perhaps up to 31 bytes further where
    // the last block of a line starts before the 160: never false where one does.
    bool noColourKept = false;
    // How many more characters show of the whole line than it has bytes: what ActionMCI adds,
    // each name less its %X, less one for each % it drops, less what the ^n and |nn hide.
    std::ptrdiff_t growth = 0;
    // Bit b of word n: a % at 64n + b, within the first 256 bytes.
    std::array<std::uint64_t, 4> percents{};
    // What a ^n (2) or a |nn (3) starting at each of the first 160 bytes hides; past the
    // line's own bytes, what an earlier line left. The last block of a line is stored whole,
    // wherever it starts: room for one of 32 bytes starting at 159.
    std::array<std::uint8_t, 160 + 32> hiddenAt{};
};

// The line's marks into `marks`.
void MarkLine(std::string_view line, LineMarks& marks);

// How many bytes a block of the pass takes: the widest the host has unless MarkAt says
// otherwise. Every width gives the same marks.
enum class MarkWidth { Sixteen, ThirtyTwo };

// Whether the host can mark lines at `width`.
bool HostMarks(MarkWidth width);
// Marks lines at `width` from now on, or at sixteen where the host cannot; for the tests,
// which hold every width to the same notes.
void MarkAt(MarkWidth width);

// What the ^n and |nn wholly within the first `cut` bytes hide, `cut` at most 160.
std::size_t HiddenBefore(const LineMarks& marks, std::size_t cut);

} // namespace tovik
