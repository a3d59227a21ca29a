#include "commands/line_marks.h"

#include <algorithm>
#include <bit>
#include <cstring>

// Sixteen bytes are handled as one value of GCC's and Clang's vector types, which become the
// host's vector instructions where it has them (SSE2 on every x86-64) and plain code where it
// has none. A target without them passes such values another way, which nothing here
// depends on: every function taking one is internal.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace tovik {
namespace {

using Bytes = std::uint8_t __attribute__((vector_size(16)));
using Halves = std::uint64_t __attribute__((vector_size(16)));

constexpr std::size_t Width = 16;
constexpr std::size_t Kept = 160;

Bytes load(const char* at) {
    Bytes b;
    std::memcpy(&b, at, sizeof b);
    return b;
}

// All ones in each byte where the test holds.
Bytes equal(Bytes b, unsigned char c) {
    return static_cast<Bytes>(b == c);
}
Bytes below(Bytes b, unsigned char c) {
    return static_cast<Bytes>(b < c);
}
Bytes digits(Bytes b) {
    return below(b - static_cast<unsigned char>('0'), 10);
}
Bytes letters(Bytes lower) {
    return below(lower - static_cast<unsigned char>('a'), 26);
}

bool any(Bytes b) {
    const auto halves = reinterpret_cast<Halves>(b);
    return (halves[0] | halves[1]) != 0;
}

// The sum of the bytes.
std::size_t sum(Bytes b) {
    constexpr std::uint64_t Evens = 0x00FF00FF00FF00FFULL;
    const auto halves = reinterpret_cast<Halves>(b);
    std::size_t total = 0;
    for (const std::uint64_t h : {halves[0], halves[1]}) {
        const std::uint64_t pairs = (h & Evens) + ((h >> 8) & Evens);
        total += static_cast<std::size_t>((pairs * 0x0001000100010001ULL) >> 48);
    }
    return total;
}

// One bit a byte, for bytes all ones or zero: byte n's bit is bit n, as the host keeps them.
std::uint64_t bits(Bytes marks) {
    constexpr std::uint64_t Weights = 0x8040201008040201ULL;
    const auto halves = reinterpret_cast<Halves>(marks);
    const std::uint64_t low = halves[0];
    const std::uint64_t high = halves[1];
    // Each byte keeps its own bit; a multiplication sums them into the top byte.
    const auto gather = [](std::uint64_t h) {
        if constexpr (std::endian::native == std::endian::little) {
            return ((h & Weights) * 0x0101010101010101ULL) >> 56;
        } else {
            return ((h & 0x0102040810204080ULL) * 0x0101010101010101ULL) >> 56;
        }
    };
    return gather(low) | (gather(high) << 8);
}

// What the blocks of a line add up to. A byte of `growth` is a signed sum that takes from -3
// to 6 a block, so they are added up into the total every 16 blocks.
struct Sums {
    Bytes growth{}; // what ActionMCI adds for a % less what a colour hides
    // Whether the tests of the same names held, for each byte.
    Bytes stops{};
    Bytes codes{};
    Bytes dropped{};
    Bytes noColours{}; // within the first 160 bytes
    int blocks = 0;

    void addUp(LineMarks& marks) {
        // Signed bytes, each moved up by 128 to be summed as unsigned ones.
        marks.growth +=
            static_cast<std::ptrdiff_t>(sum(growth ^ static_cast<unsigned char>(0x80))) -
            static_cast<std::ptrdiff_t>(128 * Width);
        growth = Bytes{};
        blocks = 0;
    }
};

// The block of 16 bytes at `at`, the line's byte `i`: the three bytes after it can be read.
[[gnu::always_inline]] inline void markBlock(const char* at, std::size_t i, Sums& sums,
                                             LineMarks& marks) {
    const Bytes here = load(at);
    const Bytes next = load(at + 1);
    const Bytes after = load(at + 2);
    const Bytes percent = equal(here, '%');
    // The placeholder letters, either case: S, R, G and H.
    const Bytes lower = next | static_cast<unsigned char>(0x20);
    const Bytes s = equal(lower, 's');
    const Bytes r = equal(lower, 'r');
    const Bytes gh = equal(lower, 'g') | equal(lower, 'h');
    const Bytes dropped = percent & ~(s | r | gh);
    const Bytes digit = digits(next);
    const Bytes caret = equal(here, '^') & digit;
    const Bytes pipe = equal(here, '|') & digit & digits(after);
    // A name less its %X: "Sender" 4, "Receiver" 6, "his" and "him" 1; a dropped % -1, a ^n
    // -2, a |nn -3. A byte starts one of them at most.
    sums.growth += (percent & ((s & 4) | (r & 6) | (gh & 1))) | dropped |
                   (caret & static_cast<unsigned char>(0xFE)) |
                   (pipe & static_cast<unsigned char>(0xFD));
    // A tab, a line feed, a form feed or a CR: 9 to 13 but 11.
    const Bytes stop = below(here - static_cast<unsigned char>('\t'), 5) & ~equal(here, '\v');
    // A letter behind the %, and behind that a letter, a digit, #, + or - or another byte
    // from # to z: more than MCI's codes, never fewer.
    const Bytes code =
        percent & letters(lower) & below(after - static_cast<unsigned char>('#'), 'z' - '#' + 1);
    sums.stops |= stop;
    sums.codes |= code;
    sums.dropped |= dropped;
    if (i < Width * 4 * marks.percents.size()) {
        const std::size_t block = i / Width;
        marks.percents[block / 4] |= bits(percent) << (Width * (block % 4));
    }
    if (i < Kept) {
        const Bytes hidden = (caret & 2) | (pipe & 3);
        std::memcpy(marks.hiddenAt.data() + i, &hidden, Width);
        const Bytes tens = static_cast<Bytes>(next > static_cast<unsigned char>('2'));
        const Bytes units = static_cast<Bytes>(after > static_cast<unsigned char>('3'));
        sums.noColours |= pipe & (tens | (equal(next, '2') & units));
    }
    if (++sums.blocks == 16) {
        sums.addUp(marks);
    }
}

} // namespace

void MarkLine(std::string_view line, LineMarks& marks) {
    // Only the line's own bytes of hiddenAt count: they are all set.
    marks.growth = 0;
    marks.percents = {};
    Sums sums;
    const std::size_t size = line.size();
    // A block reads up to three bytes after it: the last are copied with NULs behind them.
    constexpr std::size_t After = 3;
    std::size_t i = 0;
    for (; i + Width + After <= size; i += Width) {
        markBlock(line.data() + i, i, sums, marks);
    }
    for (; i < size; i += Width) {
        char padded[Width + After] = {};
        std::memcpy(padded, line.data() + i, std::min(size, i + Width + After) - i);
        markBlock(padded, i, sums, marks);
    }
    sums.addUp(marks);
    marks.stops = any(sums.stops);
    marks.maybeCode = any(sums.codes);
    marks.dropped = any(sums.dropped);
    marks.noColourKept = any(sums.noColours);
}

std::size_t HiddenBefore(const LineMarks& marks, std::size_t cut) {
    if (cut < 2) {
        return 0;
    }
    // A |nn counts only when it ends before the cut, a ^n also when it ends right at it.
    const std::size_t whole = cut - 2;
    std::size_t hidden = marks.hiddenAt[whole] == 2 ? 2 : 0;
    std::size_t i = 0;
    Bytes total{};
    for (; i + Width <= whole; i += Width) {
        Bytes block;
        std::memcpy(&block, marks.hiddenAt.data() + i, Width);
        total += block;
    }
    // The last block whole, its bytes from `whole` on left out.
    constexpr Bytes Places = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    Bytes last;
    std::memcpy(&last, marks.hiddenAt.data() + i, Width);
    total += last & below(Places, static_cast<unsigned char>(whole - i));
    // No more is hidden than there are bytes, at most 160: no byte of the halves' sum
    // carries into the next, and a multiplication sums their bytes into the top one.
    const auto halves = reinterpret_cast<Halves>(total);
    return hidden +
           static_cast<std::size_t>(((halves[0] + halves[1]) * 0x0101010101010101ULL) >> 56);
}

} // namespace tovik
