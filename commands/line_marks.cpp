#include "commands/line_marks.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <utility>

// A pass of thirty-two bytes where an x86-64 host has AVX2. The host's answer comes from
// glibc, which asked the processor once as the program was loaded: libgcc's own probe would
// run at every start, and each CPUID traps to the hypervisor on a virtual machine (about 6 us
// each, twenty of them).
#if defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__) && __has_include(<sys/platform/x86.h>)
#define TOVIK_WIDE_MARKS 1
// glibc's header is written in C; GCC takes its _Bool in C++ too, Clang does not.
#if defined(__clang__)
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#endif

// Sixteen bytes (thirty-two where the host has AVX2) are handled as one value of GCC's and
// Clang's vector types, which become the host's vector instructions where it has them (SSE2
// on every x86-64) and plain code where it has none. A target without them passes such values
// another way, which nothing here depends on: every function taking one is internal.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace tovik {
namespace {

constexpr std::size_t Kept = 160;

// The vector types of each width, spelt out: GCC takes a vector_size that depends on a
// template's argument for a scalar's.
template <std::size_t Width> struct Vectors;
template <> struct Vectors<16> {
    using Bytes = std::uint8_t __attribute__((vector_size(16)));
    using Halves = std::uint64_t __attribute__((vector_size(16)));
};
template <> struct Vectors<32> {
    using Bytes = std::uint8_t __attribute__((vector_size(32)));
    using Halves = std::uint64_t __attribute__((vector_size(32)));
};

// Every byte value spread over a vector of each width. GCC 12 builds each such constant from
// a general register at every use in an AVX2 loop; taken from this table through a pointer it
// cannot see into, they stay operands in memory.
template <std::size_t Width> struct Spread { std::array<typename Vectors<Width>::Bytes, 256> of; };
template <std::size_t Width>
constexpr Spread<Width> SpreadBytes = [] {
    Spread<Width> spread{};
    for (std::size_t c = 0; c < 256; ++c) {
        spread.of[c] = typename Vectors<Width>::Bytes{} + static_cast<std::uint8_t>(c);
    }
    return spread;
}();

// A block of `Width` bytes of a line, and the tests on it. Every function is inlined into the
// pass of its width, so that a pass built for a wider vector unit is that unit's code alone.
template <std::size_t Width> struct Block {
    using Bytes = typename Vectors<Width>::Bytes;
    using Halves = typename Vectors<Width>::Halves;
    static constexpr std::size_t Words = Width / 8;

    const Spread<Width>& spread;

    // `c` in every byte.
    [[gnu::always_inline]] Bytes all(unsigned char c) const { return spread.of[c]; }

    [[gnu::always_inline]] static Bytes load(const char* at) {
        Bytes b;
        std::memcpy(&b, at, sizeof b);
        return b;
    }

    // All ones in each byte where the test holds.
    [[gnu::always_inline]] Bytes equal(Bytes b, unsigned char c) const {
        return static_cast<Bytes>(b == all(c));
    }
    [[gnu::always_inline]] Bytes below(Bytes b, unsigned char c) const {
        return static_cast<Bytes>(b < all(c));
    }
    // Whether each byte is from `first` to `last`.
    [[gnu::always_inline]] Bytes within(Bytes b, unsigned char first, unsigned char last) const {
        return below(b - all(first), static_cast<unsigned char>(last - first + 1));
    }
    [[gnu::always_inline]] Bytes digits(Bytes b) const { return within(b, '0', '9'); }

    [[gnu::always_inline]] static bool any(Bytes b) {
        const Halves halves = reinterpret_cast<Halves>(b);
        std::uint64_t all = 0;
        for (std::size_t h = 0; h < Words; ++h) {
            all |= halves[h];
        }
        return all != 0;
    }

    // The sum of the bytes.
    [[gnu::always_inline]] static std::size_t sum(Bytes b) {
        constexpr std::uint64_t Evens = 0x00FF00FF00FF00FFULL;
        const Halves halves = reinterpret_cast<Halves>(b);
        std::size_t total = 0;
        for (std::size_t h = 0; h < Words; ++h) {
            const std::uint64_t pairs = (halves[h] & Evens) + ((halves[h] >> 8) & Evens);
            total += static_cast<std::size_t>((pairs * 0x0001000100010001ULL) >> 48);
        }
        return total;
    }

    // Each byte's own bit of a word of bytes all ones or zero; a multiplication sums them
    // into the top byte.
    [[gnu::always_inline]] static std::uint64_t gather(std::uint64_t h) {
        if constexpr (std::endian::native == std::endian::little) {
            return ((h & 0x8040201008040201ULL) * 0x0101010101010101ULL) >> 56;
        } else {
            return ((h & 0x0102040810204080ULL) * 0x0101010101010101ULL) >> 56;
        }
    }

    // One bit a byte, for bytes all ones or zero: byte n's bit is bit n, as the host keeps
    // them.
    [[gnu::always_inline]] static std::uint64_t bits(Bytes marks) {
        const Halves halves = reinterpret_cast<Halves>(marks);
        std::uint64_t all = 0;
        for (std::size_t h = 0; h < Words; ++h) {
            all |= gather(halves[h]) << (8 * h);
        }
        return all;
    }
};

// What the blocks of a line add up to. A byte of `growth` is a signed sum that takes from -3
// to 6 a block, so they are added up into the total every 16 blocks.
template <std::size_t Width> struct Sums {
    using B = Block<Width>;
    typename B::Bytes growth{}; // what ActionMCI adds for a % less what a colour hides
    // Whether the tests of the same names held, for each byte.
    typename B::Bytes stops{};
    typename B::Bytes codes{};
    typename B::Bytes dropped{};
    typename B::Bytes noColours{}; // in blocks starting within the first 160 bytes
    int blocks = 0;

    [[gnu::always_inline]] void addUp(LineMarks& marks) {
        // Signed bytes, each moved up by 128 to be summed as unsigned ones.
        marks.growth +=
            static_cast<std::ptrdiff_t>(B::sum(growth ^ static_cast<unsigned char>(0x80))) -
            static_cast<std::ptrdiff_t>(128 * Width);
        growth = typename B::Bytes{};
        blocks = 0;
    }
};

// A block's bytes, and the bytes one and two places behind each.
template <std::size_t Width> struct Lanes {
    typename Vectors<Width>::Bytes here;
    typename Vectors<Width>::Bytes next;
    typename Vectors<Width>::Bytes after;
};

// Each lane's place in the block.
template <std::size_t Width, std::size_t... K>
constexpr typename Vectors<Width>::Bytes placesOf(std::index_sequence<K...>) {
    return typename Vectors<Width>::Bytes{static_cast<std::uint8_t>(K)...};
}
template <std::size_t Width>
constexpr
    typename Vectors<Width>::Bytes Places = placesOf<Width>(std::make_index_sequence<Width>());

// The bytes `By` places on, NULs coming in behind.
template <std::size_t By, std::size_t Width, std::size_t... K>
[[gnu::always_inline]] inline typename Vectors<Width>::Bytes
shiftedBy(typename Vectors<Width>::Bytes v, std::index_sequence<K...>) {
    return __builtin_shufflevector(v, typename Vectors<Width>::Bytes{}, (K + By)...);
}

// The %s of the block at `at`, `width` bits, into their places among the marks: `at` need
// not be a multiple of the width.
inline void markPercents(LineMarks& marks, std::uint64_t bits, std::size_t at, std::size_t width) {
    const std::size_t word = at / 64;
    const std::size_t shift = at % 64;
    if (word < marks.percents.size()) {
        marks.percents[word] |= bits << shift;
        if (shift + width > 64 && word + 1 < marks.percents.size()) {
            marks.percents[word + 1] |= bits >> (64 - shift);
        }
    }
}

// The block at the line's byte `at`, of which only the lanes in `fresh` have not been marked
// before. Everything but the growth holds alike for a lane marked twice.
template <std::size_t Width>
[[gnu::always_inline]] inline void markBlock(const Block<Width>& b, const Lanes<Width>& lanes,
                                             std::size_t at, typename Vectors<Width>::Bytes fresh,
                                             Sums<Width>& sums, LineMarks& marks) {
    using B = Block<Width>;
    using Bytes = typename B::Bytes;
    const Bytes here = lanes.here;
    const Bytes next = lanes.next;
    const Bytes after = lanes.after;
    const Bytes percent = b.equal(here, '%');
    // The placeholder letters, either case: S, R, G and H.
    const Bytes lower = next | b.all(0x20);
    const Bytes s = b.equal(lower, 's');
    const Bytes r = b.equal(lower, 'r');
    const Bytes gh = b.equal(lower, 'g') | b.equal(lower, 'h');
    const Bytes dropped = percent & ~(s | r | gh);
    const Bytes digit = b.digits(next);
    const Bytes caret = b.equal(here, '^') & digit;
    const Bytes pipe = b.equal(here, '|') & digit & b.digits(after);
    // A name less its %X: "Sender" 4, "Receiver" 6, "his" and "him" 1; a dropped % -1, a ^n
    // -2, a |nn -3. A byte starts one of them at most.
    sums.growth += fresh & ((percent & ((s & b.all(4)) | (r & b.all(6)) | (gh & b.all(1)))) |
                            dropped | (caret & b.all(0xFE)) | (pipe & b.all(0xFD)));
    // A tab, a line feed, a form feed or a CR: 9 to 13 but 11.
    const Bytes stop = b.within(here, '\t', '\r') & ~b.equal(here, '\v');
    // A letter behind the %, and behind that a letter, a digit, #, + or - or another byte
    // from # to z: more than MCI's codes, never fewer.
    const Bytes code = percent & b.within(lower, 'a', 'z') & b.within(after, '#', 'z');
    sums.stops |= stop;
    sums.codes |= code;
    sums.dropped |= dropped;
    markPercents(marks, B::bits(percent), at, Width);
    if (at < Kept) {
        const Bytes hidden = (caret & b.all(2)) | (pipe & b.all(3));
        std::memcpy(marks.hiddenAt.data() + at, &hidden, Width);
        const Bytes tens = static_cast<Bytes>(next > b.all('2'));
        const Bytes units = static_cast<Bytes>(after > b.all('3'));
        sums.noColours |= pipe & (tens | (b.equal(next, '2') & units));
    }
    if (++sums.blocks == 16) {
        sums.addUp(marks);
    }
}

template <std::size_t Width>
[[gnu::always_inline]] inline void markLineBy(std::string_view line, LineMarks& marks) {
    using B = Block<Width>;
    using Bytes = typename B::Bytes;
    static const Spread<Width>* volatile spread = &SpreadBytes<Width>;
    const B b{*spread};
    constexpr auto Lane = std::make_index_sequence<Width>();
    constexpr Bytes every = ~Bytes{};
    marks.growth = 0;
    marks.percents = {};
    Sums<Width> sums;
    const char* const data = line.data();
    const std::size_t size = line.size();
    static_assert(Kept % Width == 0, "a whole block lies within the first 160 bytes or none");
    // A block reads the two bytes after it.
    std::size_t i = 0;
    for (; i + Width + 2 <= size; i += Width) {
        markBlock(b, {B::load(data + i), B::load(data + i + 1), B::load(data + i + 2)}, i, every,
                  sums, marks);
    }
    if (i + Width + 1 == size) {
        const Bytes next = B::load(data + i + 1);
        markBlock(b, {B::load(data + i), next, shiftedBy<1, Width>(next, Lane)}, i, every, sums,
                  marks);
        i += Width;
    }
    if (i < size && size >= Width) {
        // The last block is the line's last bytes, NULs behind them: read from the line itself
        // (a copy would stall the loads on its stores), some of it marked already.
        const std::size_t at = size - Width;
        const Bytes here = B::load(data + at);
        const Bytes fresh = ~b.below(Places<Width>, static_cast<unsigned char>(i - at));
        markBlock(b, {here, shiftedBy<1, Width>(here, Lane), shiftedBy<2, Width>(here, Lane)}, at,
                  fresh, sums, marks);
    } else if (i < size) {
        // A line shorter than a block, copied with NULs behind it.
        char padded[Width] = {};
        std::memcpy(padded, data, size);
        const Bytes here = B::load(padded);
        markBlock(b, {here, shiftedBy<1, Width>(here, Lane), shiftedBy<2, Width>(here, Lane)}, 0,
                  every, sums, marks);
    }
    sums.addUp(marks);
    marks.stops = B::any(sums.stops);
    marks.maybeCode = B::any(sums.codes);
    marks.dropped = B::any(sums.dropped);
    marks.noColourKept = B::any(sums.noColours);
}

void markLine16(std::string_view line, LineMarks& marks) {
    markLineBy<16>(line, marks);
}

// Thirty-two bytes a block where an x86-64 host has AVX2, chosen when the program runs: the
// same code as above, built for that unit in this function alone.
#ifdef TOVIK_WIDE_MARKS
__attribute__((target("avx2"))) void markLine32(std::string_view line, LineMarks& marks) {
    markLineBy<32>(line, marks);
}
#endif

using MarkPass = void (*)(std::string_view, LineMarks&);

MarkPass passFor(MarkWidth width) {
#ifdef TOVIK_WIDE_MARKS
    if (width == MarkWidth::ThirtyTwo && HostMarks(MarkWidth::ThirtyTwo)) {
        return markLine32;
    }
#else
    (void)width;
#endif
    return markLine16;
}

// The first line marked chooses the pass, the widest the host has; set before any other
// code runs, so that no order of start-up can find it unset.
void chooseAndMark(std::string_view line, LineMarks& marks);
std::atomic<MarkPass> Pass{chooseAndMark};

void chooseAndMark(std::string_view line, LineMarks& marks) {
    const MarkPass pass = passFor(MarkWidth::ThirtyTwo);
    Pass.store(pass, std::memory_order_relaxed);
    pass(line, marks);
}

} // namespace

bool HostMarks(MarkWidth width) {
#ifdef TOVIK_WIDE_MARKS
    if (width == MarkWidth::ThirtyTwo) {
        return CPU_FEATURE_ACTIVE(AVX2);
    }
#endif
    return width == MarkWidth::Sixteen;
}

void MarkAt(MarkWidth width) {
    Pass.store(passFor(width), std::memory_order_relaxed);
}

void MarkLine(std::string_view line, LineMarks& marks) {
    Pass.load(std::memory_order_relaxed)(line, marks);
}

std::size_t HiddenBefore(const LineMarks& marks, std::size_t cut) {
    using B = Block<16>;
    using Bytes = B::Bytes;
    constexpr std::size_t Width = 16;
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
    total += last & static_cast<Bytes>(Places < static_cast<unsigned char>(whole - i));
    // No more is hidden than there are bytes, at most 160: no byte of the halves' sum
    // carries into the next, and a multiplication sums their bytes into the top one.
    const auto halves = reinterpret_cast<B::Halves>(total);
    return hidden +
           static_cast<std::size_t>(((halves[0] + halves[1]) * 0x0101010101010101ULL) >> 56);
}

} // namespace tovik
