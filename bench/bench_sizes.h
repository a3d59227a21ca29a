#pragma once

#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace tovik::bench {

// The repetitions least and most disturbed by whatever else the machine runs: the summary
// shows their spread around the median.
inline double Fastest(const std::vector<double>& times) {
    return times.empty() ? 0 : *std::min_element(times.begin(), times.end());
}
inline double Slowest(const std::vector<double>& times) {
    return times.empty() ? 0 : *std::max_element(times.begin(), times.end());
}

inline benchmark::internal::Benchmark* Shared(benchmark::internal::Benchmark* b) {
    return b->ComputeStatistics("min", Fastest)->ComputeStatistics("max", Slowest);
}

// Lists of 100, 500 and 2000 actions, with the fitted growth.
inline void ListSizes(benchmark::internal::Benchmark* b, benchmark::BigO shape = benchmark::oAuto,
                      benchmark::TimeUnit unit = benchmark::kMicrosecond) {
    Shared(b->Arg(100)->Arg(500)->Arg(2000)->Complexity(shape)->Unit(unit));
}

// The lines of the file that is no list.
inline void JunkSize(benchmark::internal::Benchmark* b) {
    Shared(b->Arg(100000)->Unit(benchmark::kMillisecond));
}

// The 2000 actions with 2000 other files in the list's directory (1) and without (0).
inline void Crowds(benchmark::internal::Benchmark* b) {
    Shared(b->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond));
}

inline void Sizes(benchmark::internal::Benchmark* b) {
    ListSizes(b);
}

inline int Count(const benchmark::State& state) {
    return static_cast<int>(state.range(0));
}

} // namespace tovik::bench
