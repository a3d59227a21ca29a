// `tovik check` on the generated lists and on a file that is no list, its report taken and
// dropped: against reading and splitting the same bytes (floor_bench.cpp).
#include "bench/bench_sizes.h"
#include "bench/generated_list.h"
#include "shell/check_list.h"

#include <benchmark/benchmark.h>

namespace tovik::bench {
namespace {

void CheckOf(benchmark::State& state, const std::string& bytes) {
    Scratch scratch;
    scratch.write("ACTIONS.LST", bytes);
    const std::string path = scratch.host("ACTIONS.LST").string();
    std::size_t written = 0;
    const CheckOutput output{.out =
                                 [&](std::string_view text) {
                                     written += text.size();
                                     return true;
                                 },
                             .err = [](std::string_view) {}};
    for (auto _ : state) {
        written = 0;
        const CheckEnd end = CheckListFile(path, output);
        if (end.status == 2) {
            state.SkipWithError("the list could not be checked");
            return;
        }
    }
    state.counters["report_bytes"] = static_cast<double>(written);
}

void CheckList(benchmark::State& state) {
    CheckOf(state, ListOf(Count(state)).bytes);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(CheckList)->Apply(Sizes);

void CheckJunk(benchmark::State& state) {
    CheckOf(state, JunkLines(Count(state)));
}
BENCHMARK(CheckJunk)->Apply(JunkSize);

} // namespace
} // namespace tovik::bench
