// The list store: loading, the correction pass, a lookup and the sorted rewrite.
#include "bench/bench_sizes.h"
#include "bench/generated_list.h"
#include "commands/load_action_list.h"
#include "platform/dos/dos_name.h"
#include "store/alphabetize.h"
#include "store/find_action.h"
#include "store/line_reader.h"
#include "store/list_io.h"
#include "store/safe_rewrite.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <utility>
#include <vector>

namespace tovik::bench {
namespace {

// The floor for loading: every line of the same file through the same reader, kept
// nowhere.
void ReadLines(benchmark::State& state) {
    Scratch scratch;
    scratch.write("ACTIONS.LST", ListOf(Count(state)).bytes);
    const std::string path = scratch.host("ACTIONS.LST").string();
    std::size_t lines = 0;
    for (auto _ : state) {
        IoError error;
        auto file = HostFile::open(path, HostFile::Mode::Read, error);
        if (!file) {
            state.SkipWithError(error.message().c_str());
            return;
        }
        LineReader reader(std::move(*file));
        std::string_view line;
        lines = 0;
        bool end = false;
        while (reader.atEnd(error, end) && !end && reader.readLineView(line, error)) {
            ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
    if (lines != 5 * static_cast<std::size_t>(Count(state))) {
        state.SkipWithError("the reader did not give five lines per action");
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(ReadLines)->Apply(Sizes);

void LoadClean(benchmark::State& state) {
    Session s;
    s.writeList(ListOf(Count(state)).bytes);
    for (auto _ : state) {
        s.load();
    }
    if (s.program->List.Table.Count != Count(state)) {
        state.SkipWithError("the table does not hold every action");
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(LoadClean)->Apply(Sizes);

// Every name line in lower case: the check, then the rewrite through ACTIONS.TMP.
void LoadCorrecting(benchmark::State& state) {
    Session s;
    const std::string& lower = ListOf(Count(state), NameCase::Lower).bytes;
    const std::string& upper = ListOf(Count(state)).bytes;
    for (auto _ : state) {
        state.PauseTiming();
        s.writeList(lower);
        s.terminal.addKeys({DosKey::character(' ')}); // the key after the correction
        state.ResumeTiming();
        s.load();
    }
    if (s.terminal.keysLeft() != 0 || s.scratch.read("ACTIONS.LST") != upper) {
        state.SkipWithError("the correction did not give the upper-case list");
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(LoadCorrecting)->Apply(Sizes);

void FindLastAction(benchmark::State& state) {
    Session s;
    const GeneratedList& list = ListOf(Count(state));
    s.writeList(list.bytes);
    s.load();
    const std::string& last = list.names.back();
    for (auto _ : state) {
        FindActionInFile(s.failure, s.program->dos, s.program->List, last);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(FindLastAction)->Apply(Sizes);

void SortNamesOnly(benchmark::State& state) {
    Session s;
    s.writeList(ListOf(Count(state)).bytes);
    s.load();
    ActionTable& table = s.program->List.Table;
    const std::vector<std::string> fileOrder = SavedNames(table);
    for (auto _ : state) {
        state.PauseTiming();
        RestoreNames(table, fileOrder);
        state.ResumeTiming();
        SortNames(table);
    }
    // The same order by a counting comparator: shows whether growth beyond n log n is more
    // comparisons or dearer ones (a table past the first-level cache).
    std::vector<std::string> names = fileOrder;
    std::size_t compares = 0;
    std::stable_sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        ++compares;
        return a < b; // byte order, shorter first on a common start, as SortNames
    });
    state.counters["compares"] = static_cast<double>(compares);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(SortNamesOnly)->Apply([](benchmark::internal::Benchmark* b) {
    ListSizes(b, benchmark::oNLogN);
});

// The rebuild as the plain reading of it goes: for each name, read from the top of the
// file until its record comes by.
bool WriteSortedStraightforward(const StoreFailure& failure, const DosView& dos, ActionList& list,
                                const std::string& target) {
    ListWriter writer(failure, dos, target);
    ListReader reader(failure, dos, list.Files.Lst);
    std::string nameLine;
    for (int i = 1; i <= list.Table.Count; ++i) {
        const std::string& name = list.Table.Names(i);
        reader.seek(0);
        bool found = false;
        while (!found && !reader.atEnd()) {
            if (reader.readRecord(nameLine, list.Entry) < 4) {
                return false;
            }
            found = DosUpper(nameLine) == name;
        }
        if (!found) {
            return false;
        }
        writer.writeRecord(name, list.Entry);
    }
    writer.finish();
    return true;
}

constexpr const char* StraightforwardTmp = "C:\\STRAIGHT.TMP";

// The generated records in name order, worked out without the store's reader.
std::string SortedInMemory(const GeneratedList& list) {
    std::vector<std::pair<std::string, std::string>> records;
    std::size_t start = 0;
    for (const auto& name : list.names) {
        std::size_t end = start;
        for (int line = 0; line < 5; ++line) {
            end = list.bytes.find("\r\n", end) + 2;
        }
        records.emplace_back(name, list.bytes.substr(start, end - start));
        start = end;
    }
    std::sort(records.begin(), records.end());
    std::string sorted;
    for (const auto& record : records) {
        sorted += record.second;
    }
    return sorted;
}

void AlphabetizeRebuild(benchmark::State& state) {
    Session s;
    const GeneratedList& generated = ListOf(Count(state));
    s.writeList(generated.bytes);
    s.load();
    ActionList& list = s.program->List;
    SortNames(list.Table);
    for (auto _ : state) {
        if (!WriteSortedList(s.failure, s.program->dos, list)) {
            state.SkipWithError("WriteSortedList failed");
            return;
        }
    }
    if (s.scratch.read("ACTIONS.TMP") != SortedInMemory(generated)) {
        state.SkipWithError("WriteSortedList did not write the records in name order");
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(AlphabetizeRebuild)->Apply(Sizes);

// What Alphabetize and Yes to "Save as sorted?" cost: the table sorted, the sorted list
// written and put in place. The list and the table in file order are put back before each
// pass; with `others` files beside the list.
void AlphabetizeSaveOf(benchmark::State& state, int count, int others) {
    Session s;
    s.scratch.crowd(others);
    const GeneratedList& generated = ListOf(count);
    s.writeList(generated.bytes);
    s.load();
    ActionList& list = s.program->List;
    const std::vector<std::string> fileOrder = SavedNames(list.Table);
    for (auto _ : state) {
        state.PauseTiming();
        s.writeList(generated.bytes);
        RestoreNames(list.Table, fileOrder);
        state.ResumeTiming();
        SortNames(list.Table);
        if (!WriteSortedList(s.failure, s.program->dos, list)) {
            state.SkipWithError("WriteSortedList failed");
            return;
        }
        CommitRewrite(s.failure, s.program->dos, list.Files);
    }
    if (s.scratch.read("ACTIONS.LST") != SortedInMemory(generated)) {
        state.SkipWithError("the saved list is not the records in name order");
    }
}

void AlphabetizeSave(benchmark::State& state) {
    AlphabetizeSaveOf(state, Count(state), 0);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(AlphabetizeSave)->Apply(Sizes);

void AlphabetizeCrowded(benchmark::State& state) {
    AlphabetizeSaveOf(state, 2000, state.range(0) == 0 ? 0 : 2000);
}
BENCHMARK(AlphabetizeCrowded)->Apply(Crowds);

void AlphabetizeStraightforward(benchmark::State& state) {
    Session s;
    s.writeList(ListOf(Count(state)).bytes);
    s.load();
    ActionList& list = s.program->List;
    SortNames(list.Table);
    for (auto _ : state) {
        if (!WriteSortedStraightforward(s.failure, s.program->dos, list, StraightforwardTmp)) {
            state.SkipWithError("the straightforward rebuild failed");
            return;
        }
    }
    // Both versions on the same sorted table must write the very same file.
    if (!WriteSortedList(s.failure, s.program->dos, list) ||
        s.scratch.read("STRAIGHT.TMP") != s.scratch.read("ACTIONS.TMP")) {
        state.SkipWithError("WriteSortedList and the straightforward rebuild differ");
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(AlphabetizeStraightforward)->Apply([](benchmark::internal::Benchmark* b) {
    ListSizes(b, benchmark::oNSquared, benchmark::kMillisecond);
});

} // namespace
} // namespace tovik::bench
