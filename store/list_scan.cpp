#include "store/list_scan.h"

#include "platform/dos/dos_name.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tovik {

bool ListFinding::fatal() const {
    switch (kind) {
    case FindingKind::NameNotCanonical:
    case FindingKind::LineTooLong:
    case FindingKind::LineNotStorable:
        return false;
    default:
        return true;
    }
}

namespace {

// What one pass over a name line tells.
struct NameLook {
    bool canonical = true;  // the correction would write it as it is: no blank at either
                            // end, no a-z. Nearly every line is, so the canonical form is
                            // only built for the others.
    bool forbidden = false; // a blank, ^, % or |
};

// Each byte's part in a name line, looked up rather than compared: one OR a byte.
constexpr unsigned char LowerBit = 1;
constexpr unsigned char ForbiddenBit = 2;
constexpr std::array<unsigned char, 256> NameByteClass = [] {
    std::array<unsigned char, 256> classes{};
    for (char c = 'a'; c <= 'z'; ++c) {
        classes[static_cast<unsigned char>(c)] = LowerBit;
    }
    for (const char c : ForbiddenNameChars) {
        classes[static_cast<unsigned char>(c)] = ForbiddenBit;
    }
    return classes;
}();

// The same classes for eight bytes at a time, by arithmetic with no carry from one byte into
// the next: a name line may be a whole line of something else.
unsigned wordClasses(std::uint64_t w) {
    constexpr std::uint64_t Ones = 0x0101010101010101ULL;
    constexpr std::uint64_t Tops = 0x8080808080808080ULL;
    constexpr std::uint64_t Lows = ~Tops;
    // Bytes below 0x80 and at least `c`.
    const auto atLeast = [w](unsigned char c) {
        return ((w & Lows) + Ones * (0x80u - c)) & ~w & Tops;
    };
    const auto equal = [w](char c) {
        const std::uint64_t t = w ^ (Ones * static_cast<unsigned char>(c));
        return ~(((t & Lows) + Lows) | t) & Tops;
    };
    std::uint64_t forbidden = 0;
    for (const char c : ForbiddenNameChars) {
        forbidden |= equal(c);
    }
    const std::uint64_t lower = atLeast('a') & ~atLeast('z' + 1);
    return (lower != 0 ? LowerBit : 0u) | (forbidden != 0 ? ForbiddenBit : 0u);
}

NameLook lookAt(std::string_view line) {
    unsigned bits = 0;
    std::size_t i = 0;
    for (; i + 8 <= line.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, line.data() + i, sizeof w);
        bits |= wordClasses(w);
        if (bits == (LowerBit | ForbiddenBit)) {
            break; // nothing more to learn
        }
    }
    for (; i < line.size() && bits != (LowerBit | ForbiddenBit); ++i) {
        bits |= NameByteClass[static_cast<unsigned char>(line[i])];
    }
    const bool blankAtEnd = !line.empty() && (line.front() == ' ' || line.back() == ' ');
    return {.canonical = (bits & LowerBit) == 0 && !blankAtEnd,
            .forbidden = (bits & ForbiddenBit) != 0};
}

// The slot names are at most 15 bytes: two words, multiplied and folded, hash them well
// enough for a table at most half full, at a fraction of a general string hash's cost.
std::uint64_t hashName(std::string_view name) {
    std::uint64_t words[2] = {0, 0};
    std::memcpy(words, name.data(), std::min(name.size(), sizeof words));
    std::uint64_t h =
        (words[0] * 0x9E3779B97F4A7C15ULL) ^ (words[1] * 0xC2B2AE3D27D4EB4FULL) ^ name.size();
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ULL;
    return h ^ (h >> 32);
}

class Scanner {
public:
    Scanner(LineReader& reader, ActionTable& table, const ScannedLineVisitor& visit,
            const ListFindingVisitor& found)
        : reader_(reader), table_(table), visit_(visit), found_(found), entries_(EntryCount),
          seen_(ActionTable::Capacity + 1) {}

    ListScan run() {
        table_.Count = 0;
        while (!atEnd() && !scan_.error) {
            if (!record()) {
                break;
            }
        }
        scan_.lines = lineNumber_;
        return std::move(scan_);
    }

private:
    bool atEnd() {
        bool end = true;
        if (!reader_.atEnd(error_, end)) {
            scan_.error = error_;
        }
        return end;
    }
    // A line is only looked at: a view of the reader's block, valid until the next read.
    bool readLineView(std::string_view& line) {
        if (!reader_.readLineView(line, error_)) {
            scan_.error = error_;
            return false;
        }
        ++lineNumber_;
        return true;
    }
    // A finding but for its name line.
    struct Facts {
        FindingKind kind;
        int lineNumber = 0;
        int number = 0;
        std::size_t length = 0;
        int earlierLine = 0;
    };
    // A finding given to the visitor is built in memory kept from one to the next.
    void add(const Facts& facts, std::string_view nameLine) {
        ListFinding& finding = found_ ? given_ : scan_.findings.emplace_back();
        finding.kind = facts.kind;
        finding.lineNumber = facts.lineNumber;
        finding.nameLine.assign(nameLine);
        finding.number = facts.number;
        finding.length = facts.length;
        finding.earlierLine = facts.earlierLine;
        (finding.fatal() ? scan_.fatal : scan_.correctable) = true;
        if (found_) {
            found_(finding);
        }
    }

    // The name as the correction would write it, cut to a slot's length: kept in the
    // record's table slot, or aside when the table is full.
    std::string_view slotName(std::string_view nameLine, bool canonical, bool fits) {
        std::string& name = fits ? table_.Names(table_.Count + 1) : spare_;
        if (canonical) {
            name.assign(nameLine.substr(0, MaxNameLength));
        } else {
            // CanonicalName cut to a slot: only the bytes that are kept are upper-cased.
            name.clear();
            for (const char c : UnpaddedName(nameLine).substr(0, MaxNameLength)) {
                name += DosUpper(c);
            }
        }
        return name;
    }

    // One record; false when the file ended inside it or could not be read.
    bool record() {
        std::string_view view;
        if (!readLineView(view)) {
            return false;
        }
        const int nameLineNumber = lineNumber_;
        const NameLook look = lookAt(view);
        const bool fits = table_.Count < ActionTable::Capacity;
        const std::string_view name = slotName(view, look.canonical, fits);
        // The text lines that follow are read over the reader's block, so the name line is
        // kept: most often it is the slot's name itself.
        std::string_view nameLine = name;
        if (!look.canonical || view.size() > MaxNameLength) {
            nameLine_.assign(view);
            nameLine = nameLine_;
        }
        // A name with a blank, ^, % or | is bad, which no correction mends.
        if (!look.canonical && !look.forbidden) {
            add({.kind = FindingKind::NameNotCanonical, .lineNumber = nameLineNumber}, nameLine);
        }
        if (!fits && !overCapacity_) {
            add({.kind = FindingKind::OverCapacity, .lineNumber = nameLineNumber}, nameLine);
            overCapacity_ = true;
        }
        if (look.forbidden) {
            add({.kind = FindingKind::BadNameCharacter, .lineNumber = nameLineNumber}, nameLine);
        }
        if (nameLine.empty() || nameLine.size() > MaxNameLength) {
            add({.kind = FindingKind::BadNameLength, .lineNumber = nameLineNumber}, nameLine);
        }
        std::string_view line;
        for (int k = 1; k <= 4; ++k) {
            if (atEnd()) {
                if (!scan_.error) {
                    add({.kind = FindingKind::CutShort,
                         .lineNumber = nameLineNumber,
                         .number = k - 1},
                        nameLine);
                }
                return false;
            }
            if (nameLine.empty()) {
                break; // the next line is read as a name line
            }
            if (!readLineView(line)) {
                return false;
            }
            if (line.size() > MaxLineLength) {
                add({.kind = FindingKind::LineTooLong,
                     .lineNumber = lineNumber_,
                     .number = k,
                     .length = line.size()},
                    nameLine);
            }
            // Only the last line of a file can end in a line feed; written back with its
            // CR LF it would swallow whatever follows it. Repaired silently. (A CR read
            // from the file is always right behind a line feed, so that is all to check.)
            if (!line.empty() && line.back() == '\n') {
                add({.kind = FindingKind::LineNotStorable, .lineNumber = lineNumber_, .number = k},
                    nameLine);
            }
            if (visit_) {
                visit_(ScannedLine{lineNumber_, nameLineNumber, nameLine, k, line});
            }
        }
        // Compared as the correction would write them: names that differ only in case
        // would become two records of one name, which the next start refuses.
        std::uint32_t& entry = lookUp(name);
        const int first = static_cast<int>(entry & SlotMask);
        if (first != 0) {
            const Seen& seen = seen_[static_cast<std::size_t>(first)];
            add({.kind = FindingKind::Duplicate,
                 .lineNumber = nameLineNumber,
                 .number = seen.count,
                 .earlierLine = seen.firstLine},
                nameLine);
        }
        if (fits) {
            ++table_.Count;
            if (first == 0) {
                entry = static_cast<std::uint32_t>(table_.Count) | (hash_ & ~SlotMask);
                seen_[static_cast<std::size_t>(table_.Count)] = {.count = 1,
                                                                 .firstLine = nameLineNumber};
            } else {
                ++seen_[static_cast<std::size_t>(first)].count;
            }
        }
        return true;
    }

    // How many slots hold a name so far, and the first of them: the duplicate test
    // without comparing every pair. Open addressing over the table's own names, so that
    // a record costs one hash and no allocation. An entry is the first slot holding a name
    // (0 for none) and, above it, more bits of the name's hash, so that probing past other
    // names seldom compares strings; the table stays small enough for the nearest cache.
    static constexpr std::size_t EntryCount = 4096; // a power of two, twice the capacity
    static_assert(EntryCount >= 2 * ActionTable::Capacity && (EntryCount & (EntryCount - 1)) == 0);
    static constexpr std::uint32_t SlotMask = 0x7FF;
    static_assert(ActionTable::Capacity <= SlotMask);
    struct Seen {
        int count = 0;     // the slots holding the name
        int firstLine = 0; // the name line of the first
    };

    // The entry of `name`, or the unused one where it would go; its hash kept in hash_.
    std::uint32_t& lookUp(std::string_view name) {
        const std::uint64_t h = hashName(name);
        hash_ = static_cast<std::uint32_t>(h >> 32);
        auto i = static_cast<std::size_t>(h & (EntryCount - 1));
        for (;;) {
            const std::uint32_t entry = entries_[i];
            if (entry == 0 || (((entry ^ hash_) & ~SlotMask) == 0 &&
                               table_.Names(static_cast<int>(entry & SlotMask)) == name)) {
                return entries_[i];
            }
            i = (i + 1) & (EntryCount - 1);
        }
    }

    LineReader& reader_;
    ActionTable& table_;
    const ScannedLineVisitor& visit_;
    const ListFindingVisitor& found_;
    ListScan scan_;
    ListFinding given_{}; // what the visitor was last given
    IoError error_;       // one for every read: most reads fail nothing
    int lineNumber_ = 0;
    bool overCapacity_ = false;
    std::string nameLine_;
    std::string spare_; // the name of a record past the table's capacity
    std::vector<std::uint32_t> entries_;
    std::vector<Seen> seen_; // by the first slot of each name
    std::uint32_t hash_ = 0;
};

} // namespace

ListScan ScanActionList(LineReader& reader, ActionTable& table, const ScannedLineVisitor& visit,
                        const ListFindingVisitor& found) {
    return Scanner(reader, table, visit, found).run();
}

} // namespace tovik
