// The floors the store's costs are judged against: the same bytes handled with plain system
// calls and nothing of the program's. A cost near its floor has nothing left to win.
#include "bench/bench_sizes.h"
#include "bench/generated_list.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tovik::bench {
namespace {

int OpenOrSkip(benchmark::State& state, const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
        state.SkipWithError(("cannot open " + path).c_str());
    }
    return fd;
}

// The whole file into one buffer of its size: its size asked once, one read, nothing
// filled in before.
struct WholeFile {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    std::string_view view() const { return {bytes.get(), size}; }
};

bool ReadWhole(int fd, WholeFile& file) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return false;
    }
    file.size = static_cast<std::size_t>(st.st_size);
    file.bytes = std::make_unique_for_overwrite<char[]>(file.size);
    return ::read(fd, file.bytes.get(), file.size) == static_cast<ssize_t>(file.size);
}

// The whole file at `path` into `bytes`; false (the benchmark skipped) when it cannot be.
bool ReadFileOrSkip(benchmark::State& state, const std::string& path, WholeFile& bytes) {
    const int fd = OpenOrSkip(state, path, O_RDONLY);
    if (fd < 0) {
        return false;
    }
    const bool read = ReadWhole(fd, bytes);
    ::close(fd);
    if (!read) {
        state.SkipWithError("read failed");
    }
    return read;
}

// Each line of a clean list as a view: up to its CR, the LF behind it skipped.
template <typename Each> void SplitLines(std::string_view bytes, Each each) {
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    while (at < end) {
        const auto* cr = static_cast<const char*>(std::memchr(at, '\r', end - at));
        const char* lineEnd = cr == nullptr ? end : cr;
        each(std::string_view(at, static_cast<std::size_t>(lineEnd - at)));
        at = cr == nullptr ? end : cr + 2;
    }
}

// Read and split a file, keep nothing; false (the benchmark skipped) when the split does
// not give `expected` lines.
void ReadSplit(benchmark::State& state, const std::string& bytes, std::size_t expected) {
    Scratch scratch;
    scratch.write("ACTIONS.LST", bytes);
    const std::string path = scratch.host("ACTIONS.LST").string();
    WholeFile file;
    std::size_t lines = 0;
    for (auto _ : state) {
        if (!ReadFileOrSkip(state, path, file)) {
            return;
        }
        lines = 0;
        SplitLines(file.view(), [&](std::string_view line) {
            benchmark::DoNotOptimize(line);
            ++lines;
        });
    }
    if (lines != expected) {
        state.SkipWithError("the split did not give every line");
    }
}

// Loading's floor, and `tovik check`'s: read and split the file, keep nothing.
void ReadSplitFloor(benchmark::State& state) {
    ReadSplit(state, ListOf(Count(state)).bytes, 5 * static_cast<std::size_t>(Count(state)));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(ReadSplitFloor)->Apply(Sizes);

void ReadSplitJunkFloor(benchmark::State& state) {
    ReadSplit(state, JunkLines(Count(state)), static_cast<std::size_t>(Count(state)));
}
BENCHMARK(ReadSplitJunkFloor)->Apply(JunkSize);

// The last steps of every rewrite: the new list written whole, flushed, the old one kept
// as ACTIONS.BAK, the new one renamed in, the directory flushed.
bool SafeWrite(benchmark::State& state, const Scratch& scratch, std::string_view bytes) {
    const std::string tmp = scratch.host("ACTIONS.TMP").string();
    const int fd = OpenOrSkip(state, tmp, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0) {
        return false;
    }
    const bool written =
        ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
        ::fsync(fd) == 0;
    ::close(fd);
    const std::string lst = scratch.host("ACTIONS.LST").string();
    const std::string bak = scratch.host("ACTIONS.BAK").string();
    ::unlink(bak.c_str());
    const int dir = ::open(scratch.root().c_str(), O_RDONLY | O_DIRECTORY);
    const bool swapped = ::rename(lst.c_str(), bak.c_str()) == 0 &&
                         ::rename(tmp.c_str(), lst.c_str()) == 0 && dir >= 0 && ::fsync(dir) == 0;
    if (dir >= 0) {
        ::close(dir);
    }
    if (!written || !swapped) {
        state.SkipWithError("the safe write failed");
        return false;
    }
    return true;
}

// A safe write of the list's bytes alone, held in memory: what every rewrite ends with.
void SafeWriteFloor(benchmark::State& state) {
    Scratch scratch;
    const std::string& bytes = ListOf(Count(state)).bytes;
    scratch.write("ACTIONS.LST", bytes);
    for (auto _ : state) {
        if (!SafeWrite(state, scratch, bytes)) {
            return;
        }
    }
    if (scratch.read("ACTIONS.LST") != bytes) {
        state.SkipWithError("the safe write did not put the list in place");
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(SafeWriteFloor)->Apply(Sizes);

// Edit's and Delete's floor: what a change of one record cannot do without. The list read
// as in ReadSplitFloor and split up to the record to change (the last, as EditLast and
// DeleteLast change it), the list with it written safely (Delete writes one record fewer,
// 0.05% of the file at 2000). The list is put back before each pass, as those put it back.
void EditWriteFloor(benchmark::State& state) {
    Scratch scratch;
    const std::string& bytes = ListOf(Count(state)).bytes;
    const std::string path = scratch.host("ACTIONS.LST").string();
    WholeFile file;
    std::size_t recordStart = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scratch.write("ACTIONS.LST", bytes);
        state.ResumeTiming();
        if (!ReadFileOrSkip(state, path, file)) {
            return;
        }
        const std::string_view list = file.view();
        int line = 0;
        SplitLines(list, [&](std::string_view text) {
            if (line++ % 5 == 0) {
                recordStart = static_cast<std::size_t>(text.data() - list.data());
            }
        });
        benchmark::DoNotOptimize(recordStart);
        if (!SafeWrite(state, scratch, list)) {
            return;
        }
    }
    if (scratch.read("ACTIONS.LST") != bytes || recordStart == 0) {
        state.SkipWithError("the change did not find its record or put the list in place");
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(EditWriteFloor)->Apply(Sizes);

// Alphabetize's floor: read the list, split it into records, sort them by name, write the
// sorted list safely. The list in file order is put back before each pass, as
// AlphabetizeSave puts it and its table back.
void SortWriteFloor(benchmark::State& state) {
    Scratch scratch;
    const GeneratedList& list = ListOf(Count(state));
    scratch.write("ACTIONS.LST", list.bytes);
    const std::string path = scratch.host("ACTIONS.LST").string();
    WholeFile file;
    std::string sorted;
    std::vector<std::pair<std::string_view, std::string_view>> records; // name, record
    for (auto _ : state) {
        state.PauseTiming();
        scratch.write("ACTIONS.LST", list.bytes);
        state.ResumeTiming();
        if (!ReadFileOrSkip(state, path, file)) {
            return;
        }
        const std::string_view bytes = file.view();
        records.clear();
        int line = 0;
        const char* start = bytes.data();
        SplitLines(bytes, [&](std::string_view text) {
            if (line == 0) {
                records.emplace_back(text, std::string_view());
            }
            if (++line == 5) {
                const char* end = text.data() + text.size() + 2;
                records.back().second =
                    std::string_view(start, static_cast<std::size_t>(end - start));
                start = end;
                line = 0;
            }
        });
        std::stable_sort(records.begin(), records.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        sorted.clear();
        for (const auto& record : records) {
            sorted += record.second;
        }
        if (!SafeWrite(state, scratch, sorted)) {
            return;
        }
    }
    if (records.size() != static_cast<std::size_t>(Count(state))) {
        state.SkipWithError("the split did not give every record");
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(SortWriteFloor)->Apply(Sizes);

} // namespace
} // namespace tovik::bench
